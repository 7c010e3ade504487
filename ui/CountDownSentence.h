// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The countdown's sentence is a row of labels that the window lays out side
// by side. As one line of text, the parts meet without a blank where either
// side is Japanese (as the sentence is written in Japanese), and with one
// where two words of a language that spaces its words would run together
// ("In" and "10" from a translation).
namespace CountDownSentence {

QString join(const QStringList &parts);

} // namespace CountDownSentence
