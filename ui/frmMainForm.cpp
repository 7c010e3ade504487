// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMainForm.h"

#include "addin/AddinIcon.h"
#include "addin/MessageAddin.h"
#include "core/ExitMode.h"
#include "core/ExitReservationMonitor.h"
#include "core/MonitorStatus.h"
#include "core/Options.h"
#include "core/StatusLine.h"
#include "exit/CountDownLogic.h"
#include "exit/CountDownRecord.h"
#include "exit/RefusalText.h"
#include "exit/clsExitWindows.h"
#include "platform/session/SleepAvailability.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"
#include "ui/AddinTexts.h"
#include "ui/CaptionText.h"
#include "ui/FrameBox.h"
#include "ui/ReachablePosition.h"
#include "ui/ScreenCentring.h"
#include "ui/SetupServices.h"
#include "ui/SleepOffReason.h"
#include "ui/Twips.h"
#include "ui/UiLog.h"
#include "ui/frmAbout.h"
#include "ui/frmCountDown.h"
#include "ui/frmSetup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

using platform::ExitOutcome;
using platform::SleepAvailability;

namespace {

const QString builtInIconPath = QStringLiteral(":/icons/zelk.png");

// The window's own texts while a session manager ends the session.
const QString appTitle = QStringLiteral("Zelk");
const QString waitingTitle = QStringLiteral("Zelk - 終了待ち");
const QString waitingToolTip =
    QStringLiteral("%1 が終了を受け付け、アプリケーションを閉じています。Zelk もセッションと"
                   "一緒に終わります。セッションが続くようなら、しばらくしてお知らせします。");

// The built-in icon is a PNG. Naming the format keeps Qt from loading every
// image format plugin to guess it from the content, which costs start-up time
// and memory for nothing.
QIcon builtInIcon() {
    QImageReader reader(builtInIconPath, "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

frmMainForm::frmMainForm(const MainFormServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_options(services.options), m_activity(services.activity), m_settings(services.settings),
      m_addin(services.addin), m_files(services.files),
      m_home(services.appFolder.isEmpty()
                 ? SettingsHome::forThisProgram(m_files)
                 : SettingsHome(m_files, services.appFolder,
                                SettingsHome::userFolderFromEnvironment())),
      m_beep(services.beep ? services.beep : [] { QApplication::beep(); }),
      m_windowing(services.windowing),
      m_countDownServices{
          services.addin,
          services.exitPlatform,
          services.endProgramNow,
          services.desktopNotice,
          services.windowing,
          &services.suspendClock,
          services.resume,
          [this](std::unique_ptr<clsExitWindows> request) { awaitSessionEnd(std::move(request)); },
          [this] { setCheckExitRsv(false); },
          [this](double secondsLeft) { countDownCounted(secondsLeft); },
          [this] { countDownRequestSent(); }},
      m_sleep(services.sleep) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(appTitle);
    setWindowIcon(builtInIcon());
    setFixedSize(Twips::size(2040, 1275));
    createControls();
    createPopupMenu();
    m_monitor = std::make_unique<ExitReservationMonitor>(m_options, m_activity, *this,
                                                         services.suspendClock);
    Form_Load();
}

frmMainForm::~frmMainForm() = default;

void frmMainForm::createControls() {
    fraCPUusage = new FrameBox(CaptionText::literal(QStringLiteral("CPU使用率")), this);
    fraCPUusage->setObjectName(QStringLiteral("fraCPUusage"));
    fraCPUusage->setGeometry(Twips::rect(120, 120, 1815, 615));

    LblCPUusageRate = new QLabel(fraCPUusage);
    LblCPUusageRate->setObjectName(QStringLiteral("LblCPUusageRate"));
    LblCPUusageRate->setTextFormat(Qt::PlainText);
    LblCPUusageRate->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LblCPUusageRate->setGeometry(Twips::rect(720, 240, 615, 255));
    LblCPUusageRate->setAutoFillBackground(true);

    lblPercent = new QLabel(QStringLiteral("%"), fraCPUusage);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setTextFormat(Qt::PlainText);
    lblPercent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPercent->setGeometry(Twips::rect(1440, 240, 135, 255));
    // 135 twips hold a "%" in the fonts the layout was drawn for; wider fonts
    // get the room they need, of which the frame has plenty.
    lblPercent->resize(std::max(lblPercent->width(),
                                lblPercent->fontMetrics().horizontalAdvance(lblPercent->text())),
                       lblPercent->height());

    cmdStartExitRsv = new QPushButton(this);
    cmdStartExitRsv->setObjectName(QStringLiteral("cmdStartExitRsv"));
    cmdStartExitRsv->setGeometry(Twips::rect(120, 840, 1095, 375));
    CmdSetup = new QPushButton(CaptionText::literal(QStringLiteral("設定")), this);
    CmdSetup->setObjectName(QStringLiteral("CmdSetup"));
    CmdSetup->setGeometry(Twips::rect(1320, 840, 615, 375));
    for (QPushButton *button : {cmdStartExitRsv, CmdSetup}) {
        // Enter presses the button that has the focus; a right press on a
        // button stays with the button instead of opening the window's menu.
        button->setAutoDefault(true);
        button->setAttribute(Qt::WA_NoMousePropagation);
    }
    setTabOrder(cmdStartExitRsv, CmdSetup);
    cmdStartExitRsv->setFocus();

    connect(cmdStartExitRsv, &QPushButton::clicked, this,
            [this] { m_monitor->reserveButtonClicked(); });
    connect(CmdSetup, &QPushButton::clicked, this, &frmMainForm::show_SetupForm);
}

void frmMainForm::createPopupMenu() {
    Menu_popupmenu = new QMenu(QStringLiteral("ポップアップメニュー"), this);
    Menu_popupmenu->setObjectName(QStringLiteral("Menu_popupmenu"));

    Menu_setup =
        Menu_popupmenu->addAction(QStringLiteral("設定..."), this, &frmMainForm::show_SetupForm);
    Menu_setup->setObjectName(QStringLiteral("Menu_setup"));
    Menu_VerInfo = Menu_popupmenu->addAction(QStringLiteral("バージョン情報..."), this,
                                             &frmMainForm::showVersion);
    Menu_VerInfo->setObjectName(QStringLiteral("Menu_VerInfo"));
    Menu_popupmenu->addSeparator()->setObjectName(QStringLiteral("Menu_popup_haifun1"));

    Menu_popup_now = Menu_popupmenu->addMenu(QStringLiteral("今すぐに実行"));
    Menu_popup_now->setObjectName(QStringLiteral("Menu_popup_now"));
    const QString captions[6] = {{}, QStringLiteral("Windows終了"), QStringLiteral("再起動"),
                                 {}, QStringLiteral("スリープ"),    QStringLiteral("休止状態")};
    for (int index : {1, 2, 4, 5}) {
        Menu_popup_now_cmd[index] = Menu_popup_now->addAction(
            captions[index], this, [this, index] { Menu_popup_now_cmd_Click(index); });
        Menu_popup_now_cmd[index]->setObjectName(
            QStringLiteral("Menu_popup_now_cmd(%1)").arg(index));
    }
    // A disabled sleep item says why.
    Menu_popup_now->setToolTipsVisible(true);
    showSleepAvailability();
    if (m_sleep) {
        connect(m_sleep, &SleepAvailability::changed, this, &frmMainForm::showSleepAvailability);
        connect(Menu_popupmenu, &QMenu::aboutToShow, m_sleep, &SleepAvailability::refresh);
        m_sleep->refresh();
    }
}

void frmMainForm::showSleepAvailability() {
    const SleepAvailability::Answer answer =
        m_sleep ? m_sleep->answer() : SleepAvailability::Answer();
    const std::pair<int, QString> items[2] = {{4, answer.canSuspend}, {5, answer.canHibernate}};
    for (const auto &[index, word] : items) {
        QAction *item = Menu_popup_now_cmd[index];
        const std::optional<QString> whyOff = SleepOffReason::text(word, m_addin);
        item->setEnabled(!whyOff);
        item->setToolTip(whyOff.value_or(item->text()));
    }
}

QString frmMainForm::mainText(int messageNumber, const QString &builtIn) const {
    return m_addin.textOr(messageNumber, MessageAddin::MainWindow, builtIn);
}

// The start-up. The order matters: the add-in captions come before the
// reservation shows its caption, the window needs its final size before the
// settings place it (its centred default depends on it), and the reading the
// first tick compares with is taken with the settings read.
void frmMainForm::Form_Load() {
    m_addin.InitMessages(m_home);
    if (m_addin.msgFileLoaded()) {
        m_addin.ApplyMessages(MessageAddin::MainWindow, *this);
        m_monitor->setReserveCaptions(m_addin.rsvIdleCaption(), m_addin.rsvArmedCaption());
    } else {
        m_monitor->setReserveCaptions(QStringLiteral("予約開始待"), QStringLiteral("終了予約中"));
    }
    m_options.activityTexts = AddinTexts::activityTexts(m_addin);
    setCheckExitRsv(false);
    LoadAddinIcon();
    MakeIniFileName();
    setFile2Options();
    setOptions2Real();
    m_monitor->takeStartReading();
}

// The monitor rests while the dialog is open; the interval is applied again
// afterwards, also after Cancel.
void frmMainForm::show_SetupForm() {
    setMonitoringEnabled(false);
    pauseFor(QStringLiteral("setup"));
    setOptions2Form();
    m_setup->exec();
    m_setup.reset();
    setOptions2Real();
    pauseFor(QString());
    setMonitoringEnabled(true);
}

void frmMainForm::pauseFor(const QString &dialog) {
    m_paused = dialog;
    tellStatus();
}

void frmMainForm::setMonitoringEnabled(bool enabled) {
    m_monitor->setMonitoringEnabled(enabled);
}

void frmMainForm::setOptions2Form() {
    if (!m_setup) {
        const SetupServices services{m_options, m_addin, [this] { SetOptions2File(); }, m_beep,
                                     m_sleep};
        m_setup = std::make_unique<frmSetup>(services, this);
    }
    m_setup->setOptions2Form();
}

void frmMainForm::setOptions2Real() {
    m_monitor->setOptions2Real();
}

void frmMainForm::setFile2Options() {
    WindowPlacement placement;
    placement.screenWidth = static_cast<float>(Twips::screenWidth());
    placement.screenHeight = static_cast<float>(Twips::screenHeight());
    const QSize outer = ScreenCentring::outerSize(this);
    placement.windowWidth = static_cast<float>(Twips::fromPixelsX(outer.width()));
    placement.windowHeight = static_cast<float>(Twips::fromPixelsY(outer.height()));
    m_settings.setFile2Options(m_options, placement);
    m_positionInFile = QPointF(placement.left, placement.top);
    if (m_windowing.placesWindows()) {
        placeReachably(Twips::point(placement.left, placement.top));
    }
}

// Only where the window goes is decided here: the file keeps the saved value
// until the window closes and saves where it really is.
void frmMainForm::placeReachably(const QPoint &saved) {
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    const QSize outer = ScreenCentring::outerSize(this);
    const int titleBarHeight = outer.height() > height() ? outer.height() - height()
                                                         : ReachablePosition::assumedTitleBarHeight;
    if (ReachablePosition::titleBarOnAScreen(QRect(saved, outer), titleBarHeight, screens)) {
        move(saved);
    } else {
        ScreenCentring::centre(this);
    }
}

void frmMainForm::setCheckExitRsv(bool Flag) {
    m_monitor->setCheckExitRsv(Flag);
}

// Two countdowns on top of each other would leave one running unseen after
// the other is cancelled: the one that shows stays the only one.
void frmMainForm::startCountDown() {
    if (openCountDown()) {
        qCWarning(uiLog, "a countdown shows already: the monitor's does not open");
        return;
    }
    stopWaitingForSessionEnd();
    const ExitReservationMonitor::Grounds &grounds = m_monitor->lastGrounds();
    CountDownRecord::started(m_options.CountDownSec, m_options.HowToExit, m_options.ForceExit,
                             CountDownRecord::byMonitor(grounds.lowSeconds, m_options.StartExitRate,
                                                        grounds.lastSample));
    runCountDown(m_options.HowToExit, m_options.ForceExit, frmCountDown::OpenedBy::Monitor);
}

bool frmMainForm::withdrawCountDown() {
    frmCountDown *countDown = openCountDown();
    return countDown && countDown->withdraw();
}

void frmMainForm::runCountDown(double how, bool force, frmCountDown::OpenedBy openedBy) {
    const bool byMonitor = openedBy == frmCountDown::OpenedBy::Monitor;
    m_countdown =
        MonitorStatus::Countdown{m_options.CountDownSec, how, force,
                                 byMonitor ? QStringLiteral("monitor") : QStringLiteral("run-now")};
    tellStatus();
    frmCountDown::startSequence(this, m_countDownServices, m_options.CountDownSec, how, force,
                                openedBy);
    m_countdown.reset();
    tellStatus();
}

void frmMainForm::countDownCounted(double secondsLeft) {
    if (m_countdown) {
        m_countdown->secondsLeft = secondsLeft;
        tellStatus();
    }
}

void frmMainForm::countDownRequestSent() {
    if (m_countdown && m_countdown->openedBy == QLatin1String("monitor")) {
        m_monitor->countDownRequestSent();
    }
}

frmCountDown *frmMainForm::openCountDown() const {
    return findChild<frmCountDown *>(QString(), Qt::FindDirectChildrenOnly);
}

platform::ReservationControl::Answer frmMainForm::armFromOutside(bool arm) {
    using Answer = platform::ReservationControl::Answer;
    frmCountDown *countDown = openCountDown();
    if (arm) {
        if (countDown) {
            CountDownRecord::armRefused();
            return Answer::CountdownRunning;
        }
        setCheckExitRsv(true);
        return Answer::Done;
    }
    const bool requestOut =
        countDown && countDown->cancelFromCommandLine() == frmCountDown::StopResult::RequestOut;
    setCheckExitRsv(false);
    if (requestOut) {
        CountDownRecord::disarmedAfterRequest();
        return Answer::RequestSent;
    }
    return Answer::Done;
}

void frmMainForm::showVersion() {
    setMonitoringEnabled(false);
    pauseFor(QStringLiteral("version"));
    {
        frmAbout about(m_addin, this);
        about.exec();
    }
    pauseFor(QString());
    setMonitoringEnabled(true);
}

// The saved position is the outer window's, frame included. Where the window
// system places the window, Zelk does not know where it is (a Wayland client
// sees 0, 0), and the file keeps the position it has.
void frmMainForm::SetOptions2File() {
    WindowPlacement placement;
    if (m_windowing.placesWindows()) {
        const QPoint position = frameGeometry().topLeft();
        placement.left = static_cast<float>(Twips::fromPixelsX(position.x()));
        placement.top = static_cast<float>(Twips::fromPixelsY(position.y()));
    } else {
        placement.left = static_cast<float>(m_positionInFile.x());
        placement.top = static_cast<float>(m_positionInFile.y());
    }
    m_settings.SetOptions2File(m_options, placement);
}

void frmMainForm::MakeIniFileName() {
    const platform::FilePath file = m_home.prepareSettingsFile();
    m_settings.setIniFileName(file);
    m_settings.setReadOnly(!m_home.maySave(file));
}

// A file that is there but holds no picture leaves the built-in icon.
void frmMainForm::LoadAddinIcon() {
    const QIcon icon = AddinIcon(m_files).load(m_home);
    if (!icon.isNull()) {
        setWindowIcon(icon);
    }
}

// In the test mode the chosen exit is only pretended, as every other.
void frmMainForm::startCountDownNow(int howToExit) {
    if (openCountDown()) {
        qCWarning(uiLog, "a countdown shows already: the run-now one does not open");
        return;
    }
    stopWaitingForSessionEnd();
    const double mode = runNowMode(static_cast<ExitMode>(howToExit), m_options.HowToExit);
    CountDownRecord::started(m_options.CountDownSec, mode, false,
                             CountDownRecord::fromRunNowMenu(howToExit));
    runCountDown(mode, false, frmCountDown::OpenedBy::Person);
}

void frmMainForm::awaitSessionEnd(std::unique_ptr<clsExitWindows> request) {
    if (!request) {
        return;
    }
    m_sessionEnd = std::move(request);
    m_sessionEnd->whenAnswered([this] { sessionEndAnswered(); });
    const ExitOutcome &answer = m_sessionEnd->lastOutcome();
    setWindowTitle(mainText(12, waitingTitle));
    setToolTip(mainText(13, waitingToolTip).replace(QLatin1String("%1"), answer.provider));
}

// The request answers for the last time here, so it may go.
void frmMainForm::sessionEndAnswered() {
    if (!m_sessionEnd || m_sessionEnd->pending()) {
        return;
    }
    const CountDownLogic::EndResult result = CountDownLogic::resultOf(*m_sessionEnd);
    stopWaitingForSessionEnd();
    const RefusalTexts texts = AddinTexts::refusalTexts(m_addin);
    const QString heading = RefusalText::heading(result.answer, texts);
    qCWarning(uiLog, "%s", qUtf8Printable(heading + QLatin1Char('\n') + result.refusalReason));
    QMessageBox notice(QMessageBox::Warning, appTitle,
                       heading + QLatin1Char('\n') + RefusalText::explain(result.answer, texts),
                       QMessageBox::Ok, this);
    notice.setTextFormat(Qt::PlainText);
    notice.setWindowFlag(Qt::WindowStaysOnTopHint);
    notice.exec();
}

void frmMainForm::stopWaitingForSessionEnd() {
    m_sessionEnd.reset();
    setWindowTitle(appTitle);
    setToolTip(QString());
}

// Run now: the reservation is dropped and the monitor rests while this
// countdown is open.
void frmMainForm::Menu_popup_now_cmd_Click(int index) {
    setCheckExitRsv(false);
    setMonitoringEnabled(false);
    startCountDownNow(index);
    setMonitoringEnabled(true);
}

void frmMainForm::showReserveCaption(const QString &caption) {
    cmdStartExitRsv->setText(CaptionText::literal(caption));
}

// A label repaints when its text is set, also to the same text: an idle
// machine shows the same figure tick after tick.
void frmMainForm::showUsage(const QString &usageText) {
    if (LblCPUusageRate->text() != usageText) {
        LblCPUusageRate->setText(usageText);
    }
}

void frmMainForm::showStatus(const MonitorStatus &status) {
    m_monitorStatus = status;
    tellStatus();
    const QString line = StatusLine::text(status, m_options.activityTexts);
    if (LblCPUusageRate->toolTip() != line) {
        LblCPUusageRate->setToolTip(line);
        LblCPUusageRate->setAccessibleDescription(line);
    }
}

void frmMainForm::tellStatus() {
    MonitorStatus status = m_monitorStatus;
    status.countdown = m_countdown;
    status.paused = m_paused;
    Q_EMIT statusChanged(status);
}

void frmMainForm::applyCaption(int messageNumber, const QString &text) {
    switch (messageNumber) {
    case 1:
        fraCPUusage->setTitle(CaptionText::literal(text));
        break;
    case 2:
        CmdSetup->setText(CaptionText::literal(text));
        break;
    case 5:
        Menu_setup->setText(CaptionText::literal(text));
        break;
    case 6:
        Menu_VerInfo->setText(CaptionText::literal(text));
        break;
    case 7:
        Menu_popup_now->setTitle(CaptionText::literal(text));
        break;
    case 8:
    case 9:
        Menu_popup_now_cmd[messageNumber - 7]->setText(CaptionText::literal(text));
        break;
    case 10:
    case 11:
        Menu_popup_now_cmd[messageNumber - 6]->setText(CaptionText::literal(text));
        showSleepAvailability();
        break;
    default:
        break;
    }
}

// Presses on the frame and the labels arrive here too: neither takes mouse
// presses of its own, so Qt hands them on to this window.
void frmMainForm::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        Menu_popupmenu->popup(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

// A reading under way is dropped: nothing may act on it once the window has
// closed.
void frmMainForm::closeEvent(QCloseEvent *event) {
    m_closed = true;
    setMonitoringEnabled(false);
    saveSettingsNow();
    event->accept();
    QCoreApplication::quit();
}

// A zelk.ini that could not be read at start-up is left alone: its values are
// unknown, and the defaults in use must not replace them unasked. The setup
// dialog's OK still saves, since the user asks for that.
void frmMainForm::saveSettingsNow() {
    if (!m_settings.wasUnreadable()) {
        SetOptions2File();
    }
}

// Dialogs are closed from the top down: a notice over a countdown goes first.
// Closing as Cancel means the setup dialog stores nothing. A dialog with
// something running of its own ends in its own way.
void frmMainForm::closeOnRequest() {
    if (m_closed) {
        return;
    }
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *own = dynamic_cast<ClosesOnRequest *>(modal)) {
            own->closeOnRequest();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->done(QDialog::Rejected);
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget() == modal) {
            break; // it would not close; do not spin
        }
    }
    close();
}
