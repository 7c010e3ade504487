// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmSetup.h"

#include "addin/MessageAddin.h"
#include "core/ExitMode.h"
#include "core/NumberText.h"
#include "core/Options.h"
#include "exit/ExitModeTexts.h"
#include "platform/session/SleepAvailability.h"
#include "ui/CaptionText.h"
#include "ui/FixedDialog.h"
#include "ui/FrameBox.h"
#include "ui/ScreenCentring.h"
#include "ui/SleepOffReason.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

using platform::SleepAvailability;

namespace {

using Field = SetupRules::NumberField;

constexpr double raisedAboveCentre = 1000; // twips

// In twips: the dialog's size with the classic activity group, and that
// group's place. Each further row below its column's last one makes both
// taller.
constexpr double dialogWidth = 7020;
constexpr double dialogHeight = 4170;
constexpr double waitForTop = 2940;
constexpr double waitForHeight = 1095;
// The rows of number boxes on the left, of check boxes on the right, and the
// room below the last one.
constexpr double numberRowTop = 240;
constexpr double numberRowPitch = 300;
constexpr double numberBoxHeight = 270;
constexpr double checkRowTop = 270;
constexpr double checkRowPitch = 240;
constexpr double checkBoxHeight = 255;
constexpr double belowLastRow = 90;
// lblCaptions: the first caption of the activity group's number boxes.
constexpr int firstActivityCaption = 8;

// The dialog's own texts for the test mode (HowToExit=3).
const QString testModeNote = QStringLiteral("テストモード");
const QString testModeToolTip =
    QStringLiteral("テストモードです (zelk.ini の HowToExit=3): カウントダウンは終了するふりで"
                   "終わり、何も終了しません。どちらかを選んで OK を押すと、テストモードを"
                   "抜けます。");

// Keys that never reach a box as a typed character: focus moves, Cancel by
// Esc, and shortcuts such as paste, which put text in the box by other means
// than typing.
bool isNavigationOrShortcut(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return true;
    default:
        return (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    }
}

} // namespace

frmSetup::frmSetup(const SetupServices &services, QWidget *mainWindow)
    : QDialog(mainWindow, FixedDialog::flags), m_services(services),
      m_testModeToolTip(testModeToolTip) {
    setObjectName(QStringLiteral("frmSetup"));
    FixedDialog::keepOnScreen(*this);
    setWindowTitle(QStringLiteral("設定"));
    setFixedSize(Twips::size(dialogWidth, dialogHeight));
    createControls();

    if (m_services.addin.msgFileLoaded()) {
        m_services.addin.ApplyMessages(MessageAddin::SetupDialog, *this);
    }
    showSleepAvailability();
    if (SleepAvailability *sleep = m_services.sleep) {
        connect(sleep, &SleepAvailability::changed, this, &frmSetup::showSleepAvailability);
        sleep->refresh();
    }
    setWindowIcon(mainWindow->windowIcon());
    ScreenCentring::centre(this, mainWindow, raisedAboveCentre);
}

QGroupBox *frmSetup::addFrame(const char *name, const QString &title, double left, double top,
                              double width, double height) {
    auto *frame = new FrameBox(CaptionText::literal(title), this);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(Twips::rect(left, top, width, height));
    return frame;
}

QLabel *frmSetup::addCaption(int index, const QString &text, QGroupBox *frame, double left,
                             double top, double width) {
    auto *label = new QLabel(text, frame);
    label->setObjectName(QStringLiteral("lblCaptions(%1)").arg(index));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(Twips::rect(left, top, width, 255));
    if (lblCaptions.size() <= index) {
        lblCaptions.resize(index + 1);
    }
    lblCaptions[index] = label;
    return label;
}

// Number boxes take no input method: a composed text would bypass the
// keystroke filter, and digits need none.
QLineEdit *frmSetup::addNumberBox(const char *name, QGroupBox *frame, double left, double top,
                                  double width) {
    auto *box = new QLineEdit(frame);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setGeometry(Twips::rect(left, top, width, 270));
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(this);
    return box;
}

void frmSetup::createControls() {
    fraCPUusageChk =
        addFrame("fraCPUusageChk", QStringLiteral("CPU使用率監視"), 120, 120, 3255, 735);
    addCaption(0, QStringLiteral("監視間隔"), fraCPUusageChk, 360, 300, 1695);
    txtCPUchkInterval = addNumberBox("txtCPUchkInterval", fraCPUusageChk, 2040, 240);
    addCaption(1, QStringLiteral("秒"), fraCPUusageChk, 2760, 300, 255);

    fraHowToExit =
        addFrame("fraHowToExit", QStringLiteral("Windows終了方法"), 120, 960, 3255, 1875);
    for (int index = 0; index < SetupRules::exitOptionCount; ++index) {
        const QString &caption = ExitModeTexts::builtIn(SetupRules::exitOptions[index]).option;
        optHowExit[index] = new QRadioButton(CaptionText::literal(caption), fraHowToExit);
        optHowExit[index]->setObjectName(QStringLiteral("optHowExit(%1)").arg(index));
        optHowExit[index]->setGeometry(Twips::rect(360, 300 + 240 * index, 2775, 255));
    }
    chkForceExit = new QCheckBox(CaptionText::literal(QStringLiteral("他アプリに終了を通知しない")),
                                 fraHowToExit);
    chkForceExit->setObjectName(QStringLiteral("chkForceExit"));
    chkForceExit->setGeometry(Twips::rect(360, 1380, 2775, 375));
    // Right of the two option buttons, whose captions are short; hidden
    // once either is chosen.
    lblTestMode = new QLabel(testModeNote, fraHowToExit);
    lblTestMode->setObjectName(QStringLiteral("lblTestMode"));
    lblTestMode->setTextFormat(Qt::PlainText);
    lblTestMode->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblTestMode->setGeometry(Twips::rect(1860, 300, 1275, 255));
    lblTestMode->setToolTip(m_testModeToolTip);
    lblTestMode->hide();
    for (QRadioButton *option : optHowExit) {
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                lblTestMode->hide();
            }
        });
    }

    fraStartExit =
        addFrame("fraStartExit", QStringLiteral("Windows終了条件"), 3600, 120, 3255, 975);
    addCaption(2, QStringLiteral("使用率しきい値"), fraStartExit, 360, 300, 1695);
    txtStartExitRate = addNumberBox("txtStartExitRate", fraStartExit, 2040, 240);
    addCaption(3, QStringLiteral("％"), fraStartExit, 2760, 300, 255);
    addCaption(4, QStringLiteral("継続秒数"), fraStartExit, 360, 600, 1695);
    txtStartExitSec = addNumberBox("txtStartExitSec", fraStartExit, 2040, 540);
    addCaption(5, QStringLiteral("秒"), fraStartExit, 2760, 600, 255);

    fraCountDown =
        addFrame("fraCountDown", QStringLiteral("終了時カウントダウン"), 3600, 1200, 3255, 675);
    addCaption(6, QStringLiteral("カウントダウン秒数"), fraCountDown, 360, 300, 1695);
    txtCountdownSec = addNumberBox("txtCountdownSec", fraCountDown, 2040, 240);
    addCaption(7, QStringLiteral("秒"), fraCountDown, 2760, 300, 255);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(Twips::rect(3600, 2040, 1575, 315));
    btnCancel = new QPushButton(CaptionText::literal(QStringLiteral("ｷｬﾝｾﾙ")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(Twips::rect(5280, 2040, 1575, 315));
    // There is no default button: Enter in a box presses nothing. A button
    // that has the focus is pressed by Enter as well as by Space (the
    // filter), which an auto-default button would do too, but Qt would then
    // make the first of them the dialog's default.
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    connect(btnOK, &QPushButton::clicked, this, &frmSetup::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmSetup::btnCancel_Click);

    m_numberBoxes = {{txtCPUchkInterval, SetupRules::rangeOf(Field::IntervalSec)},
                     {txtStartExitRate, SetupRules::rangeOf(Field::StartExitRate)},
                     {txtStartExitSec, SetupRules::rangeOf(Field::StartExitSec)},
                     {txtCountdownSec, SetupRules::rangeOf(Field::CountDownSec)}};

    createActivityControls();
    setFocusOrder();
    txtCPUchkInterval->setFocus();
}

// What else keeps the machine from counting as idle, below everything else:
// a row for each condition that has a setting, in the order of the table, a
// threshold (0 turns it off) in the left column and a switch in the right
// one. The group, and the dialog with it, grow by the rows that do not fit.
void frmSetup::createActivityControls() {
    fraWaitFor = addFrame("fraWaitFor", QStringLiteral("次の間は終了を待つ"), 120, waitForTop, 6735,
                          waitForHeight);
    int numberRows = 0;
    int checkRows = 0;
    for (const ActivityConditionRow &row : m_services.conditionRows) {
        if (!row.hasSetting()) {
            continue;
        }
        ActivityRow activity{row};
        if (row.kind == ActivityConditionRow::Kind::Threshold) {
            addActivityNumberBox(activity, numberRows++);
        } else {
            addActivityCheckBox(activity, checkRows++);
        }
        m_activityRows.append(activity);
    }
    const double lastNumberRow = numberRowTop + numberRowPitch * (numberRows - 1) + numberBoxHeight;
    const double lastCheckRow = checkRowTop + checkRowPitch * (checkRows - 1) + checkBoxHeight;
    const double height =
        std::max(waitForHeight, std::max(lastNumberRow, lastCheckRow) + belowLastRow);
    fraWaitFor->setGeometry(Twips::rect(120, waitForTop, 6735, height));
    setFixedSize(Twips::size(dialogWidth, dialogHeight + height - waitForHeight));
}

void frmSetup::addActivityNumberBox(ActivityRow &activity, int place) {
    const double top = numberRowTop + numberRowPitch * place;
    const int captionIndex = firstActivityCaption + 2 * place;
    activity.caption =
        addCaption(captionIndex, activity.row.caption.builtIn, fraWaitFor, 360, top + 60, 1395);
    activity.box =
        addNumberBox(activity.row.control.toLatin1().constData(), fraWaitFor, 1800, top, 855);
    activity.unit =
        addCaption(captionIndex + 1, activity.row.unit.builtIn, fraWaitFor, 2760, top + 60, 495);
    m_numberBoxes.append({activity.box, SetupRules::rangeOf(activity.row)});
}

void frmSetup::addActivityCheckBox(ActivityRow &activity, int place) {
    activity.check = new QCheckBox(CaptionText::literal(activity.row.caption.builtIn), fraWaitFor);
    activity.check->setObjectName(activity.row.control);
    activity.check->setGeometry(
        Twips::rect(3840, checkRowTop + checkRowPitch * place, 2775, checkBoxHeight));
}

void frmSetup::setFocusOrder() {
    QList<QWidget *> order = {txtCPUchkInterval, optHowExit[0], optHowExit[1],    optHowExit[2],
                              optHowExit[3],     chkForceExit,  txtStartExitRate, txtStartExitSec,
                              txtCountdownSec,   btnOK,         btnCancel};
    for (const ActivityRow &activity : std::as_const(m_activityRows)) {
        order.append(activity.box ? static_cast<QWidget *>(activity.box) : activity.check);
    }
    for (qsizetype index = 1; index < order.size(); ++index) {
        setTabOrder(order[index - 1], order[index]);
    }
}

// Only exactly 1 and 2 have an option button. Any other mode (Pretend, 3,
// from a hand-edited zelk.ini) selects neither, so OK keeps Pretend as 3 and
// turns any other value into Pretend, never into a real exit; the dialog says
// so.
void frmSetup::setOptions2Form() {
    const Options &options = m_services.options;
    txtCPUchkInterval->setText(NumberText::plainNumber(options.IntervalSec));
    txtCountdownSec->setText(NumberText::plainNumber(options.CountDownSec));
    txtStartExitRate->setText(NumberText::plainNumber(options.StartExitRate));
    txtStartExitSec->setText(NumberText::plainNumber(options.StartExitSec));
    if (const std::optional<int> option = SetupRules::exitOptionFor(options.HowToExit)) {
        optHowExit[*option]->setChecked(true);
    } else {
        showTestModeNote();
    }
    chkForceExit->setChecked(options.ForceExit);
    for (const ActivityRow &activity : std::as_const(m_activityRows)) {
        const double value = options.activity.value(activity.row);
        if (activity.box) {
            activity.box->setText(NumberText::plainNumber(value));
        } else {
            activity.check->setChecked(value != 0);
        }
    }
}

void frmSetup::showTestModeNote() {
    lblTestMode->show();
    lblTestMode->raise();
    for (QRadioButton *option : optHowExit) {
        option->setToolTip(m_testModeToolTip);
    }
    showSleepAvailability();
}

void frmSetup::showSleepAvailability() {
    const SleepAvailability::Answer answer =
        m_services.sleep ? m_services.sleep->answer() : SleepAvailability::Answer();
    const QString words[2] = {answer.canSuspend, answer.canHibernate};
    for (int sleepIndex = 0; sleepIndex < 2; ++sleepIndex) {
        QRadioButton *option = optHowExit[2 + sleepIndex];
        const std::optional<QString> whyOff =
            SleepOffReason::text(words[sleepIndex], m_services.addin);
        option->setEnabled(!whyOff);
        option->setToolTip(
            whyOff.value_or(lblTestMode->isHidden() ? QString() : m_testModeToolTip));
    }
}

QString frmSetup::setupText(int messageNumber, const QString &builtIn) const {
    return m_services.addin.textOr(messageNumber, MessageAddin::SetupDialog, builtIn);
}

void frmSetup::setForm2Options() {
    Options &options = m_services.options;
    options.IntervalSec = NumberText::readNumber(txtCPUchkInterval->text());
    options.CountDownSec = NumberText::readNumber(txtCountdownSec->text());
    options.StartExitRate = NumberText::readNumber(txtStartExitRate->text());
    options.StartExitSec = NumberText::readNumber(txtStartExitSec->text());
    options.HowToExit = exitModeValue(ExitMode::Pretend);
    for (int option = 0; option < SetupRules::exitOptionCount; ++option) {
        if (optHowExit[option]->isChecked()) {
            options.HowToExit = exitModeValue(SetupRules::exitOptions[option]);
        }
    }
    options.ForceExit = chkForceExit->isChecked();
    for (const ActivityRow &activity : std::as_const(m_activityRows)) {
        options.activity.set(activity.row.name, activity.box
                                                    ? NumberText::readNumber(activity.box->text())
                                                    : double(activity.check->isChecked()));
    }
}

void frmSetup::chkFromTo(double val, int fromVal, int toVal, QWidget *setControl) {
    if (val > toVal || val < fromVal) {
        QMessageBox message(
            QMessageBox::NoIcon, QStringLiteral("Zelk"),
            SetupRules::rangeMessage(
                setupText(25, QStringLiteral("%1から%2の値を指定してください")), {fromVal, toVal}),
            QMessageBox::Ok, this);
        message.setTextFormat(Qt::PlainText);
        message.exec();
        // The window manager may hand the activation elsewhere once the
        // message has gone; the user is still busy with this dialog.
        activateWindow();
        m_returningFocus = true;
        setControl->setFocus(Qt::OtherFocusReason);
        m_returningFocus = false;
    }
    m_rangeMessagePending = false;
}

int frmSetup::chkNumericInput(int &KeyAscii) {
    if (!SetupRules::reachesNumberBox(KeyAscii)) {
        KeyAscii = 0;
        m_services.beep();
    }
    return KeyAscii;
}

void frmSetup::applyCaption(int messageNumber, const QString &text) {
    applyActivityCaption(messageNumber, text);
    const QString caption = CaptionText::literal(text);
    switch (messageNumber) {
    case 1:
        setWindowTitle(CaptionText::title(text));
        break;
    case 2:
        btnOK->setText(caption);
        break;
    case 3:
        btnCancel->setText(caption);
        break;
    case 4:
        fraCPUusageChk->setTitle(caption);
        break;
    case 5:
        lblCaptions[0]->setText(text);
        break;
    case 6:
        fraHowToExit->setTitle(caption);
        break;
    case 7:
        optHowExit[0]->setText(caption);
        break;
    case 8:
        optHowExit[1]->setText(caption);
        break;
    case 9:
        chkForceExit->setText(caption);
        break;
    case 10:
        fraStartExit->setTitle(caption);
        break;
    case 11:
        lblCaptions[2]->setText(text);
        break;
    case 12:
        lblCaptions[4]->setText(text);
        break;
    case 13:
        fraCountDown->setTitle(caption);
        break;
    case 14:
        lblCaptions[6]->setText(text);
        break;
    case 15:
        fraWaitFor->setTitle(caption);
        break;
    case 21:
    case 22:
        optHowExit[messageNumber - 19]->setText(caption);
        break;
    case 23:
        for (int unit : {1, 5, 7}) {
            lblCaptions[unit]->setText(text);
        }
        break;
    case 24:
        lblCaptions[3]->setText(text);
        break;
    case 26:
        lblTestMode->setText(text);
        break;
    case 27:
        m_testModeToolTip = text;
        lblTestMode->setToolTip(text);
        break;
    default:
        break;
    }
}

// The activity rows take their captions from the numbers their rows give.
void frmSetup::applyActivityCaption(int messageNumber, const QString &text) {
    const QString section = MessageAddin::sectionName(MessageAddin::SetupDialog);
    const auto isThis = [&](const ActivityConditionRow::Message &message) {
        return message.number == messageNumber && message.section == section;
    };
    for (const ActivityRow &activity : std::as_const(m_activityRows)) {
        if (isThis(activity.row.caption)) {
            if (activity.check) {
                activity.check->setText(CaptionText::literal(text));
            } else {
                activity.caption->setText(text);
            }
        }
        if (activity.unit && isThis(activity.row.unit)) {
            activity.unit->setText(text);
        }
    }
}

const frmSetup::NumberBox *frmSetup::numberBoxFor(const QObject *object) const {
    for (const NumberBox &number : m_numberBoxes) {
        if (number.box == object) {
            return &number;
        }
    }
    return nullptr;
}

// The check runs when the focus moves on to another control of this dialog,
// not when the dialog itself loses the focus (to its own range message, to
// another window, to a popup), so a message never brings on another.
bool frmSetup::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == btnOK || watched == btnCancel) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    const NumberBox *number = numberBoxFor(watched);
    if (!number) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        return filterKeyPress(static_cast<QKeyEvent *>(event));
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *newFocus = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !m_returningFocus && newFocus && newFocus != number->box && isAncestorOf(newFocus)) {
            txtLostFocus(*number);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true to drop the keystroke.
bool frmSetup::filterKeyPress(QKeyEvent *event) {
    const QString text = event->text();
    if (text.isEmpty() || isNavigationOrShortcut(event)) {
        return false;
    }
    // A text of more than one character (composed, or outside the basic
    // plane) is no digit either.
    int KeyAscii = text.size() == 1 ? text.at(0).unicode() : -1;
    return chkNumericInput(KeyAscii) == 0;
}

// The message is shown once the focus change has settled, from the event
// loop; until then a click on OK or Cancel that caused the change is held
// back, so an out-of-range value is neither stored nor silently discarded.
void frmSetup::txtLostFocus(const NumberBox &number) {
    const double val = NumberText::readNumber(number.box->text());
    if (number.range.contains(val)) {
        return;
    }
    m_rangeMessagePending = true;
    QLineEdit *box = number.box;
    const int fromVal = number.range.fromVal;
    const int toVal = number.range.toVal;
    QMetaObject::invokeMethod(
        this,
        [this, val, fromVal, toVal, box] {
            if (isVisible()) {
                chkFromTo(val, fromVal, toVal, box);
            } else {
                m_rangeMessagePending = false;
            }
        },
        Qt::QueuedConnection);
}

void frmSetup::btnOK_Click() {
    if (m_rangeMessagePending) {
        return;
    }
    setForm2Options();
    m_services.saveSettings();
    accept();
}

void frmSetup::btnCancel_Click() {
    if (m_rangeMessagePending) {
        return;
    }
    reject();
}
