#pragma once

#include <functional>
#include <optional>

// Anything that yields one processor-usage sample in whole percent over a
// measuring window of about half a second. The caller's thread goes on with
// its work meanwhile; the sample is handed over on that thread when the window
// has passed. No sample (nullopt) means nothing trustworthy could be read.
// The monitor depends on this, not on how the usage is measured.
class UsageSource {
public:
    using Sample = std::optional<int>;
    using SampleHandler = std::function<void(Sample)>;

    virtual ~UsageSource() = default;

    // Starts one sample. `done` is called once, from the event loop and never
    // from inside this call, unless cancelSample() comes first. One sample at
    // a time: a start while one is being measured replaces it.
    virtual void getCPUusage(SampleHandler done) = 0;

    // Drops the sample being measured, if any: its handler is never called.
    virtual void cancelSample() = 0;
};
