// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

// The captions of window that would be cut off: each label's text must fit
// its width, each push button's text the room inside its frame, each
// frame's caption its width, each option or check box its indicator and text.
// A caption as shown: "&&" is one "&".
inline QString plainText(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

inline QStringList clippedCaptions(const QWidget &window) {
    QStringList clipped;
    auto check = [&clipped](const QWidget *widget, const QString &text, int room) {
        const int needed = widget->fontMetrics().horizontalAdvance(text) + room;
        if (needed > widget->width()) {
            clipped << QStringLiteral("%1 (%2 > %3)")
                           .arg(widget->objectName())
                           .arg(needed)
                           .arg(widget->width());
        }
    };
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        check(label, label->text(), 0);
    }
    for (const QGroupBox *frame : window.findChildren<QGroupBox *>()) {
        check(frame, frame->title(), 16);
    }
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        check(button, plainText(button->text()), button->width() - contents.width());
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->inherits("QPushButton")) {
            const QString text = plainText(button->text());
            check(button, text,
                  button->sizeHint().width() - button->fontMetrics().horizontalAdvance(text));
        }
    }
    return clipped;
}
