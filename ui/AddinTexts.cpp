// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AddinTexts.h"

#include "addin/MessageAddin.h"
#include "core/ActivityConditionRows.h"

#include <cstddef>

namespace AddinTexts {

namespace {

// Pairs a message number in the file with the QString member of Texts that the message fills.
template <class Texts> struct Keyed {
    int number;
    QString Texts::*text;
};

template <class Texts, std::size_t count>
Texts filled(const MessageAddin &addin, int section, const Keyed<Texts> (&keys)[count]) {
    Texts texts;
    for (const Keyed<Texts> &key : keys) {
        QString &text = texts.*(key.text);
        // The fallback is the member's value as a default-constructed Texts holds it, so a number
        // the file lacks leaves that built-in text in place.
        text = addin.textOr(key.number, section, text);
    }
    return texts;
}

// The window of a section's name, 0 for none.
int windowOf(const QString &section) {
    // Checks each window number from MainWindow through Notices and returns the first whose
    // section name matches.
    for (int window = MessageAddin::MainWindow; window <= MessageAddin::Notices; ++window) {
        if (MessageAddin::sectionName(window) == section)
            return window;
    }
    return 0;
}

} // namespace

QString text(const MessageAddin &addin, const ActivityConditionRow::Message &message) {
    // Number 0 marks a message the file never gives, so the addin is not asked.
    if (message.number == 0)
        return message.builtIn;
    // A section name matching no window passes window 0 to textOr.
    return addin.textOr(message.number, windowOf(message.section), message.builtIn);
}

ActivityTexts activityTexts(const MessageAddin &addin) {
    using T = ActivityTexts;
    static const Keyed<T> keys[] = {
        {14, &T::holdingMore},       {15, &T::waitingForReading}, {16, &T::idle},
        {17, &T::idleCount},         {18, &T::readingsLate},      {23, &T::trafficFirstReading},
        {24, &T::trafficUnreadable},
    };
    ActivityTexts texts = filled(addin, MessageAddin::MainWindow, keys);
    // Each condition row adds its pair of texts, for when it holds and when it is unknown, under
    // the row's name.
    for (const ActivityConditionRow &row : ActivityConditionRows::all())
        texts.conditions.insert(row.name, {text(addin, row.holds), text(addin, row.unknown)});
    return texts;
}

RefusalTexts refusalTexts(const MessageAddin &addin) {
    using T = RefusalTexts;
    static const Keyed<T> keys[] = {
        {1, &T::refusedHeading},  {2, &T::noAnswerHeading},   {3, &T::blockedBy},
        {4, &T::blocker},         {5, &T::noAnswerMaybeSent}, {6, &T::noAnswerNotSent},
        {7, &T::sessionWentOn},   {8, &T::needsPassword},     {9, &T::notAllowed},
        {10, &T::notRunning},     {11, &T::unreachable},      {12, &T::refused},
        {13, &T::refusedBecause},
    };
    // Unlike the activity texts, these come from the Notices section.
    return filled(addin, MessageAddin::Notices, keys);
}

} // namespace AddinTexts
