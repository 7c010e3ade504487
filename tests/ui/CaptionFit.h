#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The captions of window that would be cut off: each label's text must fit
// its width, each button's text with a little room for its frame, each
// frame's caption its width, each option or check box its indicator and text.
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
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        const bool pushButton = button->inherits("QPushButton");
        const QString text =
            QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        check(button, text,
              pushButton
                  ? 8
                  : button->sizeHint().width() - button->fontMetrics().horizontalAdvance(text));
    }
    return clipped;
}
