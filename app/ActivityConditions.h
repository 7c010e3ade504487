// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySampler.h"

// Every sign that somebody needs the machine that Zelk watches, read from
// this machine: one condition for each row of ActivityConditionRows, in its
// order (the processors, the network, the disks, applications' locks, remote
// logins, the keyboard and mouse). Call on the window's thread once
// the application is up (the input is asked on its connection to the X
// server).
ActivitySampler::Conditions activityConditions();
