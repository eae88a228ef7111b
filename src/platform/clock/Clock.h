#pragma once

#include "platform/foundation/Date.h"

namespace pellora {

// The two clocks every timed behaviour reads: dates come from the wall clock, durations from
// the monotonic one, so a change of the system time never stretches a timeout.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual double monotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double monotonicSeconds() const override;
};

} // namespace pellora
