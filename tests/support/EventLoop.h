#pragma once

#include <functional>

namespace pellora::test {

// Spins the Qt event loop until condition holds or timeoutSeconds pass; returns the condition.
// For tests that wait on real outside events (an X server, a child process), never as a delay.
bool processEventsUntil(const std::function<bool()> &condition, double timeoutSeconds = 5.0);

} // namespace pellora::test
