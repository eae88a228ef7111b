#pragma once

#include <cstdint>

namespace pellora {

// The largest text (UTF-8 bytes) an automation request may hand in. The view model refuses a
// larger one; the command-line client reads at most one byte more, so that it never holds the
// rest of an endless input.
inline constexpr std::int64_t maximumIntentTextBytes = 25 * 1024 * 1024;

} // namespace pellora
