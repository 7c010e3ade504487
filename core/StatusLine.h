// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct ActivityTexts;
struct MonitorStatus;

// The monitor's state in one line for people, as the usage label's tooltip
// shows it: what holds the count ("ネットワーク 2.1 MB/s", and how many more
// things do), or, when nothing does, the idle time counted so far against
// the time that starts the countdown ("低負荷 6/10 秒"), in the words given.
namespace StatusLine {

QString text(const MonitorStatus &status, const ActivityTexts &texts);

} // namespace StatusLine
