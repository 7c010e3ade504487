#pragma once

// Anything that yields one processor-usage sample in whole percent, taking
// about half a second. The monitor depends on this, not on how it is measured.
class UsageSource {
public:
    virtual ~UsageSource() = default;
    virtual int getCPUusage() = 0;
};
