// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmAbout.h"

#include "AppVersion.h"
#include "addin/MessageAddin.h"
#include "ui/CaptionText.h"
#include "ui/FixedDialog.h"
#include "ui/ScreenCentring.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int iconPixels = 32;

} // namespace

frmAbout::frmAbout(MessageAddin &addin, QWidget *mainWindow)
    : QDialog(mainWindow, FixedDialog::flags) {
    setObjectName(QStringLiteral("frmAbout"));
    FixedDialog::keepOnScreen(*this);
    setWindowTitle(CaptionText::title(
        addin.textOr(1, MessageAddin::VersionDialog, QStringLiteral("Zelkのﾊﾞｰｼﾞｮﾝ情報"))));
    setFixedSize(Twips::size(5655, 1605));
    createControls();

    if (addin.msgFileLoaded()) {
        addin.ApplyMessages(MessageAddin::VersionDialog, *this);
    }
    Pic_Icon->setPixmap(mainWindow->windowIcon().pixmap(QSize(iconPixels, iconPixels)));
    Lbl_Version->setText(versionText(AppVersion::major, AppVersion::minor, AppVersion::revision));
    ScreenCentring::centre(this, mainWindow);
}

QLabel *frmAbout::addLabel(const char *name, const QString &text, double left, double top,
                           double width, double height) {
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(Twips::rect(left, top, width, height));
    return label;
}

void frmAbout::createControls() {
    btn_OKbutton = new QPushButton(QStringLiteral("OK"), this);
    btn_OKbutton->setObjectName(QStringLiteral("btn_OKbutton"));
    btn_OKbutton->setGeometry(Twips::rect(2040, 1200, 1455, 315));
    // Enter and Space press it because it has the focus, not as a default.
    btn_OKbutton->setAutoDefault(true);
    btn_OKbutton->setDefault(false);
    btn_OKbutton->setFocus();
    connect(btn_OKbutton, &QPushButton::clicked, this, &frmAbout::accept);

    // The icon sits in the top left corner of its grey box, at its own size.
    Pic_Icon = addLabel("Pic_Icon", QString(), 120, 240, 615, 615);
    QPalette palette = Pic_Icon->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    Pic_Icon->setPalette(palette);
    Pic_Icon->setAutoFillBackground(true);

    Label1 = addLabel("Label1", QStringLiteral("Zelk Ver."), 960, 240, 855, 255);
    Lbl_Version = addLabel("Lbl_Version", QString(), 1800, 240, 1695, 255);
    lblCopyright =
        addLabel("lblCopyright", QStringLiteral("(C) 2026 Zelk developers"), 960, 540, 2655, 255);
    lblAddinCopyright = addLabel("lblAddinCopyright", QString(), 960, 840, 4575, 195);
    // 195 twips hold a line of the fonts the layout was drawn for; a taller
    // font gets the height it needs, so that an add-in title keeps its
    // descenders. The room above the OK button takes it.
    lblAddinCopyright->resize(
        lblAddinCopyright->width(),
        std::max(lblAddinCopyright->height(), lblAddinCopyright->fontMetrics().height()));
}

QString frmAbout::versionText(int major, int minor, int revision) {
    return QStringLiteral("%1.%2 (Build %3)").arg(major).arg(minor).arg(revision);
}

void frmAbout::applyCaption(int messageNumber, const QString &text) {
    if (messageNumber == 1) {
        lblAddinCopyright->setText(text);
    }
}

// Esc does not close this dialog; only OK does.
void frmAbout::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The title bar's close button and Alt+F4 do what Esc does: nothing.
void frmAbout::closeEvent(QCloseEvent *event) {
    event->ignore();
}
