/*
 * Carries out ExitWindowsEx requests through blocking calls to the logind manager on the system
 * bus, while the other Windows-style calls only return fixed values. ExitWindowsEx takes EWX_FORCE
 * off the flags, picks a method from what is left and hands it to endSession or stopSystem. Both
 * go through callManager, and outcomeOf turns each reply into an ExitRequestResult: 1 when
 * accepted, 0 with a reason when refused. An unforced stop runs checkInhibitors first and passes
 * its refusal on unchanged. A rejected WithFlags call is tried once more under the old method name
 * when mayFallBack allows it.
 */
#include "LogindExitPlatform.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QStringList>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString busService = QStringLiteral("org.freedesktop.DBus");

// Asks logind to honour block locks even when the caller is root.
constexpr quint64 SD_LOGIND_ROOT_CHECK_INHIBITORS = 1;

// One entry of the ListInhibitors reply, with the fields in the order of its a(ssssuu) signature:
// what, who, why, mode, uid, pid.
struct Inhibitor {
    QString what;
    QString who;
    QString why;
    QString mode;
    uint uid = 0;
    uint pid = 0;

    // what holds lock types separated by colons, so "sleep:shutdown" counts and "shutdown-extra"
    // does not; a lock in any mode other than block never counts.
    bool blocksShutdown() const {
        return mode == QLatin1String("block") &&
               what.split(QLatin1Char(':')).contains(QLatin1String("shutdown"));
    }

    QString description() const {
        return QStringLiteral("\"%1\" (PID %2) blocks shutdown: %3").arg(who).arg(pid).arg(why);
    }
};

QList<Inhibitor> inhibitorsIn(const QDBusMessage &reply) {
    QList<Inhibitor> inhibitors;
    // checkInhibitors calls this only after the reply's signature matched a(ssssuu), so the first
    // argument is that array.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Inhibitor inhibitor;
        list.beginStructure();
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >>
            inhibitor.uid >> inhibitor.pid;
        list.endStructure();
        inhibitors.append(inhibitor);
    }
    list.endArray();
    return inhibitors;
}

// result carries the Windows-style success value: 1 when the request was taken, 0 together with a
// reason when it was refused.
ExitPlatform::ExitRequestResult accepted() {
    return {1, QString()};
}

ExitPlatform::ExitRequestResult refused(const QString &reason) {
    return {0, reason};
}

} // namespace

LogindExitPlatform::LogindExitPlatform(int timeoutMs) : m_timeoutMs(timeoutMs) {
}

std::int32_t LogindExitPlatform::GetVersionEx(OsVersionInfo &info) {
    info.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    return 1;
}

ExitPlatform::Handle LogindExitPlatform::GetCurrentProcess() {
    return 0;
}

std::int32_t LogindExitPlatform::OpenProcessToken(Handle, std::uint32_t, Handle &token) {
    token = 0;
    return 0;
}

std::int32_t LogindExitPlatform::LookupPrivilegeValue(const char *, const char *, Luid &) {
    return 0;
}

std::int32_t LogindExitPlatform::AdjustTokenPrivileges(Handle, bool, const TokenPrivileges &,
                                                       std::uint32_t, TokenPrivileges *,
                                                       std::uint32_t *) {
    return 0;
}

std::int32_t LogindExitPlatform::CloseHandle(Handle) {
    return 0;
}

ExitPlatform::ExitRequestResult LogindExitPlatform::ExitWindowsEx(std::uint32_t flags,
                                                                  std::uint32_t) {
    // Example: EWX_REBOOT | EWX_FORCE gives forced true and leaves EWX_REBOOT for the switch; any
    // bit left over besides the listed values falls to default and is refused.
    const bool forced = (flags & EWX_FORCE) != 0;
    switch (flags & ~EWX_FORCE) {
    case EWX_LOGOFF:
        return endSession();
    case EWX_SHUTDOWN:
    case EWX_POWEROFF:
        // Linux has no "halted but still powered" state worth asking for, so a
        // shutdown powers the machine off as well.
        return stopSystem(QStringLiteral("PowerOffWithFlags"), QStringLiteral("PowerOff"), forced);
    case EWX_REBOOT:
        return stopSystem(QStringLiteral("RebootWithFlags"), QStringLiteral("Reboot"), forced);
    default:
        return refused(QStringLiteral("Unsupported exit flags %1").arg(flags));
    }
}

// "auto" is the caller's own session, or the user's graphical session when
// the caller runs outside one. Logging off has no locks to honour.
ExitPlatform::ExitRequestResult LogindExitPlatform::endSession() {
    return outcomeOf(callManager(QStringLiteral("TerminateSession"), {QStringLiteral("auto")}));
}

ExitPlatform::ExitRequestResult LogindExitPlatform::stopSystem(const QString &methodWithFlags,
                                                               const QString &fallbackMethod,
                                                               bool forced) {
    if (!forced) {
        const ExitRequestResult check = checkInhibitors();
        // A refusal from the check, including a failed or unanswered ListInhibitors, ends the
        // request before any stop method is called.
        if (check.result == 0) {
            return check;
        }
    }
    // Forced requests send 0, so logind does not check block locks for root; unforced ones send
    // the flag, so logind checks them as well as the list read above.
    const quint64 flags = forced ? 0 : SD_LOGIND_ROOT_CHECK_INHIBITORS;
    QDBusMessage reply = callManager(methodWithFlags, {QVariant::fromValue(flags)});
    // The fallback passes false as the old methods' interactive argument, in line with the message
    // flag set in callManager; only one retry is made.
    if (mayFallBack(reply)) {
        // The locks were checked above already, which is all the flags add.
        reply = callManager(fallbackMethod, {false});
    }
    return outcomeOf(reply);
}

ExitPlatform::ExitRequestResult LogindExitPlatform::checkInhibitors() {
    const QDBusMessage reply = callManager(QStringLiteral("ListInhibitors"));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Without the list nobody can tell whether an application objects;
        // an unforced request must not go ahead on a guess.
        return outcomeOf(reply);
    }
    // A reply of any other shape is refused rather than read, since inhibitorsIn assumes this
    // exact layout.
    if (reply.signature() != QLatin1String("a(ssssuu)")) {
        return refused(
            QStringLiteral("Unexpected reply to ListInhibitors: %1").arg(reply.signature()));
    }
    QStringList blockers;
    for (const Inhibitor &inhibitor : inhibitorsIn(reply)) {
        if (inhibitor.blocksShutdown()) {
            blockers.append(inhibitor.description());
        }
    }
    // Every holder is named: two blocking locks give one reason with both descriptions joined by
    // "; ".
    return blockers.isEmpty() ? accepted() : refused(blockers.join(QLatin1String("; ")));
}

QDBusMessage LogindExitPlatform::callManager(const QString &method,
                                             const QList<QVariant> &arguments) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus the connection's last error becomes an error message, so outcomeOf
    // refuses it like any failed call.
    if (!bus.isConnected()) {
        return QDBusMessage::createError(bus.lastError());
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, managerInterface, method);
    call.setArguments(arguments);
    call.setInteractiveAuthorizationAllowed(false);
    // QDBus::Block waits at most m_timeoutMs; when no answer comes in time, Qt returns an error
    // message, so outcomeOf refuses it with that error's name.
    return bus.call(call, QDBus::Block, m_timeoutMs);
}

// Logind before version 248 has no ...WithFlags methods; some distributions'
// bus policies still list only the old names, and then the bus itself, not
// logind, answers AccessDenied. A denial from logind (polkit) stands.
bool LogindExitPlatform::mayFallBack(const QDBusMessage &reply) {
    // Only error replies may lead to the fallback; a success or any other reply stands as it is.
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        return true;
    }
    return error == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") &&
           reply.service() == busService;
}

ExitPlatform::ExitRequestResult LogindExitPlatform::outcomeOf(const QDBusMessage &reply) {
    switch (reply.type()) {
    case QDBusMessage::ReplyMessage:
        return accepted();
    // Example: a polkit denial reads as the error name, a colon and logind's own message.
    case QDBusMessage::ErrorMessage:
        return refused(reply.errorName() + QLatin1String(": ") + reply.errorMessage());
    // Any other message type, such as an invalid message, is reported as no answer.
    default:
        return refused(QStringLiteral("No answer from systemd-logind"));
    }
}
