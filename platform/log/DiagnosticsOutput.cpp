// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log/DiagnosticsOutput.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstring>

namespace platform::DiagnosticsOutput {

namespace {

// The handler that was in place before install(); messages of other categories still go to it.
QtMessageHandler qtHandler = nullptr;

bool isZelkCategory(const char *category) {
    static constexpr char prefix[] = "zelk.";
    // A null category does not match; the prefix's terminating zero is left out of the comparison.
    return category && std::strncmp(category, prefix, sizeof prefix - 1) == 0;
}

// No category prefix and no message pattern: the line is the whole message.
void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (!isZelkCategory(context.category)) {
        if (qtHandler) {
            qtHandler(type, context, message);
        }
        return;
    }
    const QByteArray line = (message + QLatin1Char('\n')).toLocal8Bit();
    // One write and a flush per message, so each line reaches stderr whole and at once.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void install() {
    const QtMessageHandler previous = qInstallMessageHandler(writeMessage);
    // When installed twice, the previous handler is writeMessage itself; keeping it would make
    // writeMessage call itself endlessly for other categories.
    if (previous != writeMessage) {
        qtHandler = previous;
    }
}

} // namespace platform::DiagnosticsOutput
