// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMockObject.h"

#include <QDBusArgument>

#include <cstdio>
#include <cstdlib>

namespace {

// Interface of the mock's own steering methods; every callMock sends to it on this object's
// service and path.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Upper bound in milliseconds on each blocking steering call before it counts as failed.
constexpr int fixtureTimeoutMs = 10000;

// A Python string literal holding the text, whatever it contains.
QString pythonString(const QString &text) {
    QString literal = QStringLiteral("'");
    // A backslash or a quote gets a backslash before it, and a newline becomes the two characters
    // \n; e.g. it's becomes 'it\'s'. Every other character passes through as it is.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c == QLatin1Char('\n')) {
            literal += QLatin1String("\\n");
        } else {
            literal += c;
        }
    }
    return literal + QLatin1Char('\'');
}

// Plain values as Qt prints them; structures and arrays by their signature.
QString argumentText(const QVariant &argument) {
    // Structures and arrays arrive as QDBusArgument and show as their signature, e.g. an array of
    // strings as <as>.
    if (argument.userType() == qMetaTypeId<QDBusArgument>()) {
        return QStringLiteral("<%1>").arg(argument.value<QDBusArgument>().currentSignature());
    }
    return argument.toString();
}

} // namespace

DBusMockObject::DBusMockObject(const QDBusConnection &bus, const QString &service,
                               const QString &path, const QString &fixture)
    : m_bus(bus), m_service(service), m_path(path), m_fixture(fixture) {
}

QDBusMessage DBusMockObject::callMock(const QString &method, const QVariantList &arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, mockInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, fixtureTimeoutMs);
    // Any answer other than a reply, whether a D-Bus error or a timed-out call, ends the program
    // through fixtureBroken, so callers never see a failed reply.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fixtureBroken(QStringLiteral("Mock.") + method,
                      reply.errorName() + QLatin1Char(' ') + reply.errorMessage());
    }
    return reply;
}

void DBusMockObject::addMethod(const QString &interface, const QString &method,
                               const QString &inSignature, const QString &outSignature,
                               const QString &pythonCode) const {
    callMock(QStringLiteral("AddMethod"),
             {interface, method, inSignature, outSignature, pythonCode});
}

void DBusMockObject::addFailingMethod(const QString &interface, const QString &method,
                                      const QString &inSignature, const QString &errorName,
                                      const QString &errorMessage) const {
    // The out signature is empty, and both texts go through pythonString so that quotes or
    // newlines in them stay inside the Python literals.
    addMethod(interface, method, inSignature, QString(),
              QStringLiteral("raise dbus.exceptions.DBusException(%1, name=%2)")
                  .arg(pythonString(errorMessage), pythonString(errorName)));
}

QList<DBusMockObject::Call> DBusMockObject::calls() const {
    const QDBusMessage reply = callMock(QStringLiteral("GetCalls"));
    QList<Call> calls;
    // GetCalls answers with an array of structures of timestamp, method name and arguments; the
    // timestamp is read only to move past it.
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 timestamp = 0;
        Call call;
        list.beginStructure();
        list >> timestamp >> call.method >> call.arguments;
        list.endStructure();
        calls.append(call);
    }
    list.endArray();
    return calls;
}

QStringList DBusMockObject::callTexts() const {
    QStringList texts;
    for (const Call &call : calls()) {
        QStringList arguments;
        for (const QVariant &argument : call.arguments) {
            arguments << argumentText(argument);
        }
        // E.g. a call Inhibit with sleep and app becomes Inhibit(sleep,app); the arguments are not
        // quoted.
        texts << call.method + QLatin1Char('(') + arguments.join(QLatin1Char(',')) +
                     QLatin1Char(')');
    }
    return texts;
}

bool DBusMockObject::hasCall(const QString &method) const {
    // Fetches the whole call list from the mock on each use.
    for (const Call &call : calls()) {
        if (call.method == method) {
            return true;
        }
    }
    return false;
}

void DBusMockObject::clearCalls() const {
    callMock(QStringLiteral("ClearCalls"));
}

void DBusMockObject::fixtureBroken(const QString &what, const QString &detail) const {
    std::fprintf(stderr, "*** FATAL: %s fixture: %s failed: %s\n", qUtf8Printable(m_fixture),
                 qUtf8Printable(what), qUtf8Printable(detail));
    // Aborts instead of failing the test, so no later test runs against a fixture in an unknown
    // state.
    std::abort();
}
