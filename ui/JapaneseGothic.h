// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

// The face the windows were laid out for, "ＭＳ Ｐゴシック", and the installed
// Japanese Gothic faces of the same style that stand in where it is missing.
namespace JapaneseGothic {

QStringList families();

// base in that face at pointSize.
QFont font(QFont base, double pointSize);

} // namespace JapaneseGothic
