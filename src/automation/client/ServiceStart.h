#pragma once

// How a start of Pellora by the session bus (for a call that came while it did not run) ends
// when the application cannot run: it ends with this status before it takes its name, and the
// bus reports the status to the caller. EX_UNAVAILABLE of sysexits.h: no other end of the
// program uses it.
namespace pellora::serviceStart {
inline constexpr int noGraphicalSessionStatus = 69;
} // namespace pellora::serviceStart
