#include "platform/clock/Clock.h"

#include <chrono>

namespace pellora {

Date SystemClock::now() const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return Date::fromUnixSeconds(static_cast<double>(sinceEpoch.count()) / 1e6);
}

double SystemClock::monotonicSeconds() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace pellora
