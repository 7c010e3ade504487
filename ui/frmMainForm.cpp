// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMainForm.h"

#include "addin/AddinIcon.h"
#include "addin/MessageAddin.h"
#include "core/ExitReservationMonitor.h"
#include "core/ExitWay.h"
#include "core/MonitorStatus.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "core/StatusLine.h"
#include "exit/CountDownRecord.h"
#include "exit/ExitJob.h"
#include "exit/ExitModeTexts.h"
#include "exit/RefusalNotice.h"
#include "platform/desktop/ScreenBlanking.h"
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
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

using platform::ExitOutcome;
using platform::ScreenBlanking;
using platform::SleepAvailability;

namespace {

const QString builtInIconPath = QStringLiteral(":/icons/zelk.png");

// The run-now menu's items, in their order, as MainForm msg8 to msg11 name
// them.
constexpr ExitMode runNowModes[] = {ExitMode::ShutDown, ExitMode::Restart, ExitMode::Suspend,
                                    ExitMode::Hibernate};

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

frmMainForm::frmMainForm(const MainFormServices &services, Reservation &reservation,
                         QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_options(services.options), m_reservation(reservation), m_settings(services.settings),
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
          [this](std::unique_ptr<ExitJob> request) { awaitSessionEnd(std::move(request)); },
          [this] { m_reservation.disarm(); },
          [this](double secondsLeft) { m_reservation.countdownCounted(secondsLeft); },
          [this] { m_reservation.countdownRequestSent(); }},
      m_sleep(services.sleep), m_screen(services.screen) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(appTitle);
    setWindowIcon(builtInIcon());
    setFixedSize(Twips::size(2040, 1275));
    createControls();
    createPopupMenu();
    connectReservation();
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

    connect(cmdStartExitRsv, &QPushButton::clicked, &m_reservation, &Reservation::toggle);
    connect(CmdSetup, &QPushButton::clicked, this, &frmMainForm::show_SetupForm);
}

// The countdown opens inside the monitor's tick, and the monitor goes on
// once it has closed: a direct call.
void frmMainForm::connectReservation() {
    connect(&m_reservation, &Reservation::armedChanged, this, &frmMainForm::showReserveCaption);
    connect(&m_reservation, &Reservation::usageChanged, this, &frmMainForm::showUsage);
    connect(&m_reservation, &Reservation::statusChanged, this, &frmMainForm::showStatus);
    connect(&m_reservation, &Reservation::countdownDue, this, &frmMainForm::startCountDown,
            Qt::DirectConnection);
    if (m_screen) {
        connect(m_screen, &ScreenBlanking::blankedChanged, this, &frmMainForm::catchUpWithTheUsage);
    }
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
    for (ExitMode mode : runNowModes) {
        QAction *&item = Menu_popup_now_cmd[static_cast<int>(mode)];
        item = Menu_popup_now->addAction(ExitModeTexts::builtIn(mode).menuItem, this,
                                         [this, mode] { Menu_popup_now_cmd_Click(mode); });
        item->setObjectName(QStringLiteral("Menu_popup_now_cmd(%1)").arg(static_cast<int>(mode)));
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
    const std::pair<ExitMode, QString> items[2] = {{ExitMode::Suspend, answer.canSuspend},
                                                   {ExitMode::Hibernate, answer.canHibernate}};
    for (const auto &[mode, word] : items) {
        QAction *item = runNowItem(mode);
        const std::optional<QString> whyOff = SleepOffReason::text(word, m_addin);
        item->setEnabled(!whyOff);
        item->setToolTip(whyOff.value_or(item->text()));
    }
}

QAction *frmMainForm::runNowItem(ExitMode mode) const {
    return Menu_popup_now_cmd[static_cast<int>(mode)];
}

QString frmMainForm::mainText(int messageNumber, const QString &builtIn) const {
    return m_addin.textOr(messageNumber, MessageAddin::MainWindow, builtIn);
}

// The start-up. The order matters: the add-in captions come before the
// reserve button shows its caption, the window needs its final size before
// the settings place it (its centred default depends on it), and the reading
// the first tick compares with is taken with the settings read.
void frmMainForm::Form_Load() {
    m_addin.InitMessages(m_home);
    if (m_addin.msgFileLoaded()) {
        m_addin.ApplyMessages(MessageAddin::MainWindow, *this);
        m_rsvIdleCaption = m_addin.rsvIdleCaption();
        m_rsvArmedCaption = m_addin.rsvArmedCaption();
    } else {
        m_rsvIdleCaption = QStringLiteral("予約開始待");
        m_rsvArmedCaption = QStringLiteral("終了予約中");
    }
    m_options.activityTexts = AddinTexts::activityTexts(m_addin);
    m_reservation.disarm();
    showReserveCaption(m_reservation.isArmed());
    LoadAddinIcon();
    MakeIniFileName();
    setFile2Options();
    m_reservation.applyOptions();
    m_reservation.takeStartReading();
}

// The monitor rests while the dialog is open; the interval is applied again
// afterwards, also after Cancel.
void frmMainForm::show_SetupForm() {
    m_reservation.pause(QStringLiteral("setup"));
    setOptions2Form();
    m_setup->exec();
    m_setup.reset();
    m_reservation.applyOptions();
    m_reservation.resume();
}

void frmMainForm::setOptions2Form() {
    if (!m_setup) {
        const SetupServices services{m_options, m_addin, [this] { SetOptions2File(); }, m_beep,
                                     m_sleep};
        m_setup = std::make_unique<frmSetup>(services, this);
    }
    m_setup->setOptions2Form();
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

// Two countdowns on top of each other would leave one running unseen after
// the other is cancelled: the one that shows stays the only one.
void frmMainForm::startCountDown() {
    if (openCountDown()) {
        qCWarning(uiLog, "a countdown shows already: the monitor's does not open");
        return;
    }
    stopWaitingForSessionEnd();
    const ExitReservationMonitor::Grounds &grounds = m_reservation.monitor().lastGrounds();
    const ExitWay way = ExitWay::fromHowToExit(m_options.HowToExit, m_options.ForceExit);
    CountDownRecord::started(m_options.CountDownSec, way,
                             CountDownRecord::byMonitor(grounds.lowSeconds, m_options.StartExitRate,
                                                        grounds.lastSample));
    runCountDown(way, frmCountDown::OpenedBy::Monitor);
}

void frmMainForm::runCountDown(const ExitWay &way, frmCountDown::OpenedBy openedBy) {
    const bool byMonitor = openedBy == frmCountDown::OpenedBy::Monitor;
    m_reservation.countdownShown(
        MonitorStatus::Countdown{m_options.CountDownSec, way.howToExit(), way.forced(),
                                 byMonitor ? QStringLiteral("monitor") : QStringLiteral("run-now")},
        m_openCountDown);
    frmCountDown::startSequence(this, m_countDownServices, m_options.CountDownSec, way, openedBy);
    m_reservation.countdownClosed();
}

frmCountDown *frmMainForm::openCountDown() const {
    return findChild<frmCountDown *>(QString(), Qt::FindDirectChildrenOnly);
}

bool frmMainForm::OpenCountDown::withdraw() {
    frmCountDown *countDown = m_window.openCountDown();
    return countDown && countDown->withdraw();
}

bool frmMainForm::OpenCountDown::cancelFromOutside() {
    frmCountDown *countDown = m_window.openCountDown();
    return countDown && countDown->cancelFromCommandLine() == frmCountDown::StopResult::RequestOut;
}

void frmMainForm::showVersion() {
    m_reservation.pause(QStringLiteral("version"));
    {
        frmAbout about(m_addin, this);
        about.exec();
    }
    m_reservation.resume();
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
void frmMainForm::startCountDownNow(ExitMode chosen) {
    if (openCountDown()) {
        qCWarning(uiLog, "a countdown shows already: the run-now one does not open");
        return;
    }
    stopWaitingForSessionEnd();
    const ExitWay way = ExitWay::fromHowToExit(m_options.HowToExit).runNow(chosen);
    CountDownRecord::started(m_options.CountDownSec, way, CountDownRecord::fromRunNowMenu(chosen));
    runCountDown(way, frmCountDown::OpenedBy::Person);
}

void frmMainForm::awaitSessionEnd(std::unique_ptr<ExitJob> request) {
    if (!request) {
        return;
    }
    m_sessionEnd = std::move(request);
    connect(m_sessionEnd.get(), &ExitJob::finished, this, &frmMainForm::sessionEndAnswered);
    const ExitOutcome &answer = m_sessionEnd->lastOutcome();
    setWindowTitle(mainText(12, waitingTitle));
    setToolTip(mainText(13, waitingToolTip).replace(QLatin1String("%1"), answer.provider));
}

// The request answers for the last time here; it goes before the notice
// shows, since it is its own sender.
void frmMainForm::sessionEndAnswered(const ExitOutcome &answer) {
    const RefusalNotice refusal = RefusalNotice::of(answer, AddinTexts::refusalTexts(m_addin));
    m_sessionEnd.release()->deleteLater();
    stopWaitingForSessionEnd();
    qCWarning(uiLog, "%s", qUtf8Printable(refusal.logLine));
    QMessageBox notice(QMessageBox::Warning, appTitle, refusal.text, QMessageBox::Ok, this);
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
void frmMainForm::Menu_popup_now_cmd_Click(ExitMode chosen) {
    m_reservation.disarm();
    m_reservation.pause(QString());
    startCountDownNow(chosen);
    m_reservation.resume();
}

void frmMainForm::showReserveCaption(bool armed) {
    cmdStartExitRsv->setText(CaptionText::literal(armed ? m_rsvArmedCaption : m_rsvIdleCaption));
}

// A repaint nobody can see is put off until the window shows again; the
// label then shows the latest figure.
void frmMainForm::showUsage(const QString &usageText) {
    m_usageText = usageText;
    if (usageCanBeSeen()) {
        catchUpWithTheUsage();
    }
}

// A window not made yet paints nothing and waits for no expose: it takes
// the text at once.
bool frmMainForm::usageCanBeSeen() const {
    const QWindow *window = windowHandle();
    const bool exposed = !window || window->isExposed();
    return exposed && !(m_screen && m_screen->isBlanked());
}

// A label repaints when its text is set, also to the same text: an idle
// machine shows the same figure tick after tick.
void frmMainForm::catchUpWithTheUsage() {
    if (usageCanBeSeen() && LblCPUusageRate->text() != m_usageText) {
        LblCPUusageRate->setText(m_usageText);
    }
}

void frmMainForm::showStatus(const MonitorStatus &status) {
    const QString line = StatusLine::text(status, m_options.activityTexts);
    if (LblCPUusageRate->toolTip() != line) {
        LblCPUusageRate->setToolTip(line);
        LblCPUusageRate->setAccessibleDescription(line);
    }
}

// The window is made on its first show; from then on its expose events
// tell when it can be seen again.
void frmMainForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_watchesExposure && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_watchesExposure = true;
    }
    catchUpWithTheUsage();
}

bool frmMainForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        catchUpWithTheUsage();
    }
    return QWidget::eventFilter(watched, event);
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
    case 10:
    case 11: {
        const ExitMode mode = runNowModes[messageNumber - 8];
        runNowItem(mode)->setText(CaptionText::literal(text));
        // An item's tooltip is its caption while it is offered.
        if (ExitWay::of(mode).isSleep()) {
            showSleepAvailability();
        }
        break;
    }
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
    m_reservation.pause(QString());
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
