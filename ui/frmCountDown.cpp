// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "exit/ExitJob.h"
#include "exit/RefusalNotice.h"
#include "platform/kernel/SuspendClock.h"
#include "platform/session/ResumeSignal.h"
#include "ui/AddinTexts.h"
#include "ui/CaptionText.h"
#include "ui/CountDownNoticeText.h"
#include "ui/CountDownSentence.h"
#include "ui/FixedDialog.h"
#include "ui/JapaneseGothic.h"
#include "ui/ScreenCentring.h"
#include "ui/Twips.h"
#include "ui/UiLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

using platform::ResumeSignal;

namespace {

const QString appTitle = QStringLiteral("Zelk");
const QString builtInCancelMessage = QStringLiteral("中止しました");
const QString pretendMessage = QStringLiteral("終了します。");
const QString pretendTitle = QStringLiteral("終了テスト");
const QString invalidModeMessage = QStringLiteral("終了方法内部パラメタが不正");
// The second line of the cancel notice after a sleep, and the third when the
// request had gone out already.
const QString resumedMessage = QStringLiteral("スリープから復帰したため、終了を取りやめました。");
const QString requestOutMessage =
    QStringLiteral("すでに出した終了の要求は取り消せないため、システムが実行することがあります。");
// The second line of the cancel notice when the command line disarmed.
const QString commandLineMessage =
    QStringLiteral("コマンドラインから予約が解除されたため、終了を取りやめました。");

constexpr int tickIntervalMs = 1000;

QLabel *plainLabel(const QString &text, Qt::Alignment alignment, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setText(text);
    return label;
}

} // namespace

frmCountDown::frmCountDown(const CountDownServices &services, QWidget *mainWindow)
    : QDialog(mainWindow, FixedDialog::flags | Qt::WindowStaysOnTopHint), m_services(services),
      m_mainWindow(mainWindow), m_attention(*this, mainWindow, services.desktopNotice) {
    cdTimer.setParent(this);
    cdTimer.setObjectName(QStringLiteral("cdTimer"));
    connect(&cdTimer, &QTimer::timeout, this, &frmCountDown::cdTimer_Timer);
    m_sleepWatch.setInterval(tickIntervalMs);
    connect(&m_sleepWatch, &QTimer::timeout, this, &frmCountDown::checkForSleep);
    if (m_services.resume) {
        connect(m_services.resume, &ResumeSignal::resumed, this, &frmCountDown::machineResumed);
    }
    FixedDialog::keepOnScreen(*this);
    createControls();

    MessageAddin &addin = m_services.addin;
    if (addin.msgFileLoaded()) {
        addin.ApplyMessages(MessageAddin::CountDownDialog, *this);
    }
    setWindowIcon(m_mainWindow ? m_mainWindow->windowIcon() : QApplication::windowIcon());
    m_logic.fillToDoText(addin.msgFileLoaded(), addin.toDoShutdownText(), addin.toDoRebootText(),
                         addin.optionalMessage(9, MessageAddin::CountDownDialog),
                         addin.optionalMessage(10, MessageAddin::CountDownDialog));
    if (const std::optional<QString> pretend =
            addin.optionalMessage(11, MessageAddin::CountDownDialog)) {
        m_logic.setPretendText(*pretend);
    }
    centreOnScreen();
}

frmCountDown::~frmCountDown() = default;

void frmCountDown::createControls() {
    const QScreen *screen = targetScreen();
    setWindowTitle(QStringLiteral("カウントダウン"));
    setFixedSize(Twips::size(7080, 780, screen));

    lblCaptions[0] = plainLabel(QStringLiteral("あと"), Qt::AlignRight, this);
    lblCaptions[0]->setGeometry(Twips::rect(120, 300, 495, 255, screen));
    lblCountTime = plainLabel(QString(), Qt::AlignHCenter, this);
    lblCountTime->setGeometry(Twips::rect(720, 120, 855, 495, screen));
    lblCountTime->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblCaptions[1] = plainLabel(QStringLiteral("秒で"), Qt::AlignLeft, this);
    lblCaptions[1]->setGeometry(Twips::rect(1680, 300, 375, 255, screen));
    lblToDo = plainLabel(QString(), Qt::AlignHCenter, this);
    lblToDo->setGeometry(Twips::rect(2160, 180, 2535, 435, screen));
    lblCaptions[2] = plainLabel(QStringLiteral("します"), Qt::AlignLeft, this);
    lblCaptions[2]->setGeometry(Twips::rect(4800, 300, 735, 255, screen));
    btnCancel = new QPushButton(m_cancelCaption, this);
    btnCancel->setGeometry(Twips::rect(5640, 180, 1215, 435, screen));
    connect(btnCancel, &QPushButton::clicked, this, &frmCountDown::btnCancel_Click);
    if (m_services.windowing.keepsCountdownAside()) {
        makeCancelReady();
    } else {
        // Whether Cancel may be ready depends on who opens the countdown
        // (callForAttention). Until then, and after, no key makes it ready by
        // itself: a dialog makes its first such button the default as it shows.
        btnCancel->setAutoDefault(false);
    }
    // Watched to tell, in the log, a click from a key, and to let Enter press
    // Cancel where it is not the default button.
    btnCancel->installEventFilter(this);

    lblCaptions[0]->setObjectName(QStringLiteral("lblCaptions0"));
    lblCaptions[1]->setObjectName(QStringLiteral("lblCaptions1"));
    lblCaptions[2]->setObjectName(QStringLiteral("lblCaptions2"));
    lblCountTime->setObjectName(QStringLiteral("lblCountTime"));
    lblToDo->setObjectName(QStringLiteral("lblToDo"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setControlFonts();
}

// The one control that takes the keyboard: once the person comes to the
// window, Enter and Space press Cancel.
void frmCountDown::makeCancelReady() {
    btnCancel->setDefault(true);
    btnCancel->setFocus();
}

// The window may get the keyboard of a person typing elsewhere, so the window
// itself holds the focus, and no key presses Cancel until the person tabs to
// it; then Space presses it, and Enter too (eventFilter).
void frmCountDown::leaveNoButtonReady() {
    setFocus();
}

void frmCountDown::setControlFonts() {
    lblCountTime->setFont(JapaneseGothic::font(lblCountTime->font(), 20.25));
    lblToDo->setFont(JapaneseGothic::font(lblToDo->font(), 15.75));
}

void frmCountDown::applyCaption(int messageNumber, const QString &text) {
    switch (messageNumber) {
    case 1:
        setWindowTitle(CaptionText::title(text));
        break;
    case 2:
    case 3:
    case 4:
        lblCaptions.at(messageNumber - 2)->setText(text);
        break;
    case 5:
        m_cancelCaption = text;
        btnCancel->setText(CaptionText::literal(text));
        break;
    default:
        break;
    }
}

void frmCountDown::doCountDown(double val, const ExitWay &way) {
    m_stage = Stage::Counting;
    if (m_services.suspendClock) {
        m_sleepCheck.emplace(*m_services.suspendClock);
    }
    cdTimer.setInterval(tickIntervalMs);
    cdTimer.start();
    m_logic.start(val, way);
    lblCountTime->setText(m_logic.countText());
    lblToDo->setText(m_logic.actionText());
    tellCount();
}

void frmCountDown::tellCount() {
    if (m_services.counted) {
        m_services.counted(m_logic.countSec());
    }
}

// A sleep is looked for before the second is counted: an exit must not follow
// a resume, however the count stood.
void frmCountDown::cdTimer_Timer() {
    if (checkForSleep()) {
        return;
    }
    const bool ranOut = m_logic.tick();
    lblCountTime->setText(m_logic.countText());
    tellCount();
    if (ranOut) {
        stopTimer(); // and the notice goes
        endProc();
    } else if (m_attention.noticeShown()) {
        m_attention.updateNotice(noticeText());
    }
}

void frmCountDown::endProc() {
    const CountDownLogic::EndResult result =
        m_logic.end(m_services.exitPlatform,
                    [this](const CountDownLogic::EndResult &answer) { exitAnswered(answer); });
    switch (result.outcome) {
    case CountDownLogic::Outcome::ExitRequested:
        // The window stays, and keeps answering, until the answer comes. The
        // request cannot be called back, so Cancel would promise too much.
        if (m_stage == Stage::Counting) {
            m_stage = Stage::RequestPending;
            btnCancel->setEnabled(false);
            if (m_sleepCheck) {
                m_sleepWatch.start();
            }
            if (m_services.requestSent) {
                m_services.requestSent();
            }
        }
        return;
    case CountDownLogic::Outcome::PretendNotice:
        m_stage = Stage::Done;
        showNotice(addinText(12, pretendMessage), addinText(13, pretendTitle), QMessageBox::NoIcon);
        break;
    default:
        m_stage = Stage::Done;
        showNotice(addinText(14, invalidModeMessage), appTitle, QMessageBox::NoIcon);
        break;
    }
    unload();
}

void frmCountDown::exitAnswered(const CountDownLogic::EndResult &answer) {
    m_stage = Stage::Done;
    m_sleepWatch.stop();
    switch (answer.outcome) {
    case CountDownLogic::Outcome::ExitAccepted:
        // The session is ending: the program ends now, without closing a
        // window or saving anything. In the program this does not return.
        m_services.endProgramNow();
        break;
    case CountDownLogic::Outcome::SleepAccepted:
        sleepAccepted();
        break;
    case CountDownLogic::Outcome::SessionEnding:
        // The session manager closes the program along with the session. The
        // main window waits for that, usable, and tells if the session goes
        // on after all.
        if (m_services.awaitSessionEnd) {
            m_services.awaitSessionEnd(m_logic.takeRequest());
        }
        break;
    default:
        reportFailure(answer);
        break;
    }
    unload();
}

// The machine goes to sleep and wakes with Zelk running, the countdown closed
// and the reservation disarmed: nothing waits for a session to end.
void frmCountDown::sleepAccepted() {
    CountDownRecord::sleepAccepted(m_logic.exitWay());
    m_logic.abandonRequest();
    if (m_services.sleepAccepted) {
        m_services.sleepAccepted();
    }
}

// The system stays up (or may not), so the user must learn that and why; the
// program goes on, with the reservation already disarmed, as after the test
// notice. The answer in the words of the bus goes to standard error.
void frmCountDown::reportFailure(const CountDownLogic::EndResult &answer) {
    const RefusalNotice notice =
        RefusalNotice::of(answer.answer, AddinTexts::refusalTexts(m_services.addin));
    qCWarning(uiLog, "%s", qUtf8Printable(notice.logLine));
    showNotice(notice.text, appTitle, QMessageBox::Warning);
}

void frmCountDown::btnCancel_Click() {
    // Stopped before the notice shows, so that no tick can come while it is open.
    stopTimer();
    m_stage = Stage::Done;
    CountDownRecord::cancelled(m_cancelBy);
    showNotice(cancelMessage(), appTitle, QMessageBox::Information);
    unload();
}

frmCountDown::StopResult frmCountDown::stopCounting() {
    switch (m_stage) {
    case Stage::Counting:
        stopTimer();
        m_stage = Stage::Done;
        return StopResult::Stopped;
    case Stage::RequestPending:
        return StopResult::RequestOut;
    case Stage::Done:
        break;
    }
    return StopResult::AlreadyOver;
}

// The caller waits for its answer, so the notice shows once this has
// returned; the count has stopped before.
frmCountDown::StopResult frmCountDown::cancelFromCommandLine() {
    const StopResult result = stopCounting();
    if (result == StopResult::Stopped) {
        CountDownRecord::cancelled(CountDownRecord::CancelledBy::CommandLine);
        QTimer::singleShot(0, this, [this] {
            showNotice(cancelMessage() + QLatin1Char('\n') + addinText(17, commandLineMessage),
                       appTitle, QMessageBox::Information);
            unload();
        });
    }
    return result;
}

bool frmCountDown::withdraw() {
    if (stopCounting() != StopResult::Stopped) {
        return false;
    }
    unload();
    return true;
}

QString frmCountDown::addinText(int messageNumber, const QString &builtIn) const {
    return m_services.addin.textOr(messageNumber, MessageAddin::CountDownDialog, builtIn);
}

QString frmCountDown::cancelMessage() const {
    const MessageAddin &addin = m_services.addin;
    return addin.msgFileLoaded() ? addin.cancelMessage() : builtInCancelMessage;
}

// While counting, the count stops as by Cancel. While the request is pending,
// nobody waits for its answer any more: no further step is taken for it
// (no other way of ending is tried), though one already sent cannot be
// called back.
void frmCountDown::machineResumed(const QString &how) {
    if (m_stage == Stage::Done) {
        return;
    }
    const bool requestOut = m_stage == Stage::RequestPending;
    m_stage = Stage::Done;
    // logind tells of the sleep before it answers the request: the machine
    // slept as asked, which is no reason to call anything off.
    if (requestOut && m_logic.exitWay().isSleep()) {
        m_sleepWatch.stop();
        sleepAccepted();
        unload();
        return;
    }
    stopTimer();
    m_sleepWatch.stop();
    CountDownRecord::cancelled(CountDownRecord::CancelledBy::Resume, how);
    m_logic.abandonRequest();
    QString text = cancelMessage() + QLatin1Char('\n') + addinText(15, resumedMessage);
    if (requestOut) {
        text += QLatin1Char('\n') + addinText(16, requestOutMessage);
    }
    showNotice(text, appTitle, QMessageBox::Information);
    unload();
}

bool frmCountDown::checkForSleep() {
    if (!m_sleepCheck) {
        return false;
    }
    const std::optional<std::chrono::milliseconds> slept = m_sleepCheck->sleptSinceLastLook();
    if (!slept) {
        return false;
    }
    machineResumed(QStringLiteral("the boot-time clock: asleep for %1 s")
                       .arg(std::chrono::duration<double>(*slept).count()));
    return true;
}

// The count is over either way, and the desktop notice with it.
void frmCountDown::stopTimer() {
    cdTimer.setInterval(0);
    cdTimer.stop();
    m_attention.withdrawNotice();
}

void frmCountDown::callForAttention(OpenedBy openedBy) {
    const bool keepKeyboard = openedBy == OpenedBy::Monitor;
    if (!m_services.windowing.keepsCountdownAside()) {
        if (keepKeyboard) {
            leaveNoButtonReady();
        } else {
            makeCancelReady();
        }
    }
    m_attention.callFor(keepKeyboard);
    // Picked there, the action cancels as the button does.
    m_attention.showNotice({appTitle, noticeText(), m_cancelCaption}, [this] {
        m_cancelBy = CountDownRecord::CancelledBy::Notification;
        btnCancel->click();
    });
}

// Tells, in the log, a click from a key, and lets Enter press Cancel where it
// is not the default button.
bool frmCountDown::eventFilter(QObject *watched, QEvent *event) {
    if (watched == btnCancel) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_cancelBy = CountDownRecord::CancelledBy::Button;
        } else if (event->type() == QEvent::KeyPress) {
            m_cancelBy = CountDownRecord::CancelledBy::Key;
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                btnCancel->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString frmCountDown::noticeText() const {
    return CountDownNoticeText::compose({lblCaptions[0]->text(), lblCountTime->text(),
                                         lblCaptions[1]->text(), lblToDo->text(),
                                         lblCaptions[2]->text()},
                                        m_logic.builtInActionText());
}

QString frmCountDown::sentence() const {
    return CountDownSentence::join({lblCaptions[0]->text(), lblCountTime->text(),
                                    lblCaptions[1]->text(), lblToDo->text(),
                                    lblCaptions[2]->text()});
}

// Above other windows, as the countdown was: the result must not hide behind
// the window the person works in.
void frmCountDown::showNotice(const QString &text, const QString &title, QMessageBox::Icon icon) {
    QMessageBox notice(icon, title, text, QMessageBox::Ok, this);
    notice.setTextFormat(Qt::PlainText);
    notice.setWindowFlag(Qt::WindowStaysOnTopHint);
    notice.exec();
}

void frmCountDown::unload() {
    done(QDialog::Rejected);
}

void frmCountDown::reject() {
}

void frmCountDown::closeOnRequest() {
    if (m_stage == Stage::Counting) {
        CountDownRecord::endedWithTheProgram();
    }
    m_stage = Stage::Done;
    cdTimer.stop();
    m_sleepWatch.stop();
    done(QDialog::Rejected);
}

void frmCountDown::closeEvent(QCloseEvent *event) {
    event->ignore();
}

void frmCountDown::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (frameMargins() != m_centredWithMargins) {
        centreOnScreen();
    }
}

// The window manager reports the frame after the window first appears; the
// window is centred again once, with the frame included.
void frmCountDown::moveEvent(QMoveEvent *event) {
    QDialog::moveEvent(event);
    if (isVisible() && frameMargins() != m_centredWithMargins) {
        centreOnScreen();
    }
}

void frmCountDown::centreOnScreen() {
    m_centredWithMargins = frameMargins();
    ScreenCentring::centreOn(this, targetScreen()->geometry(), m_centredWithMargins);
}

QMargins frmCountDown::frameMargins() const {
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

QScreen *frmCountDown::targetScreen() const {
    if (m_mainWindow && m_mainWindow->screen()) {
        return m_mainWindow->screen();
    }
    return QGuiApplication::primaryScreen();
}

void frmCountDown::startSequence(QWidget *mainWindow, const CountDownServices &services, double val,
                                 const ExitWay &way, OpenedBy openedBy) {
    if (mainWindow && mainWindow->isMinimized()) {
        if (openedBy == OpenedBy::Monitor) {
            CountDownAttention::keepFromKeyboard(*mainWindow);
        }
        mainWindow->showNormal();
    }
    frmCountDown dialog(services, mainWindow);
    dialog.doCountDown(val, way);
    dialog.callForAttention(openedBy);
    dialog.exec();
}
