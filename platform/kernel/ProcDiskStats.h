// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/DeviceCounters.h"
#include "platform/kernel/ProcFile.h"
#include "platform/kernel/TrafficSource.h"

#include <QString>

namespace platform {

// Disk traffic from Linux's /proc/diskstats: the bytes read plus the bytes
// written on whole disks, each byte counted once. Left out are partitions
// (their bytes are their disk's), the devices that stack on other disks
// (device mapper, software RAID, DRBD, bcache, ZFS volumes: their bytes reach
// a disk below as well) and those that hold no disk at all (loop devices,
// RAM disks, zram). A partition is told by the name the kernel gives it:
// its disk's name and a number, with a "p" between when the disk's name ends
// in a digit ("sda1", "nvme0n1p2"). Discards move no data and are not
// counted. A file that is not in the kernel's format (major, minor, name and
// at least eleven counters a line), or that ends in the middle of a line (a
// read cut short), gives no reading.
class ProcDiskStats : public TrafficSource {
public:
    explicit ProcDiskStats(const QString &path = QStringLiteral("/proc/diskstats"));

    std::optional<Traffic> readSincePrevious() override;

    // The counters of the whole disks the file lists; false when the text is
    // not in the kernel's format. `names` is room for the names of every
    // device, kept by the caller so that a reading allocates nothing.
    static bool parse(std::string_view text, DeviceCounters::Reading &reading,
                      std::vector<std::string_view> &names);

    // Whether the device of this name is left out, given the names of the
    // devices listed before it.
    static bool isLeftOut(std::string_view name, const std::vector<std::string_view> &before);

private:
    ProcFile m_file;
    DeviceCounters m_counters;
    std::vector<std::string_view> m_names;
};

} // namespace platform
