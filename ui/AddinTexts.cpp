// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AddinTexts.h"

#include "addin/MessageAddin.h"

#include <cstddef>

namespace AddinTexts {

namespace {

template <class Texts> struct Keyed {
    int number;
    QString Texts::*text;
};

template <class Texts, std::size_t count>
Texts filled(const MessageAddin &addin, int section, const Keyed<Texts> (&keys)[count]) {
    Texts texts;
    for (const Keyed<Texts> &key : keys) {
        QString &text = texts.*(key.text);
        text = addin.textOr(key.number, section, text);
    }
    return texts;
}

} // namespace

ActivityTexts activityTexts(const MessageAddin &addin) {
    using T = ActivityTexts;
    static const Keyed<T> keys[] = {
        {14, &T::holdingMore},
        {15, &T::waitingForReading},
        {16, &T::idle},
        {17, &T::idleCount},
        {18, &T::readingsLate},
        {19, &T::processorUnreadable},
        {20, &T::processorsWorth},
        {21, &T::network},
        {22, &T::disk},
        {23, &T::trafficFirstReading},
        {24, &T::trafficUnreadable},
        {25, &T::applicationLock},
        {26, &T::applicationLocksUnknown},
        {27, &T::remoteLogin},
        {28, &T::remoteLoginsUnknown},
        {29, &T::userInput},
        {30, &T::userInputUnknown},
    };
    return filled(addin, MessageAddin::MainWindow, keys);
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
    return filled(addin, MessageAddin::Notices, keys);
}

} // namespace AddinTexts
