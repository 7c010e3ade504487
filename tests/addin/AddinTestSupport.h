// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addin/CaptionTarget.h"

#include <QString>

#include <ostream>
#include <utility>
#include <vector>

// Failures then show the text itself rather than its bytes.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

// A folder of tests/fixtures/addin, ending in "/" as AppFolder() does.
inline QString addinFixtureFolder(const char *name) {
    return QStringLiteral(ZELK_TEST_FIXTURE_DIR "/addin/") + QString::fromUtf8(name) +
           QLatin1Char('/');
}

inline const QString undefinedMessage = QStringLiteral("未定義");

// Stands in for a window: keeps every caption it is given, in order.
class RecordingCaptionTarget : public CaptionTarget {
public:
    using Call = std::pair<int, QString>;

    void applyCaption(int messageNumber, const QString &text) override {
        calls.emplace_back(messageNumber, text);
    }

    std::vector<Call> calls;
};
