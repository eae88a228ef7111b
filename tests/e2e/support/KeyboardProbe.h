#pragma once

#include <gtest/gtest.h>

namespace pellora::e2e {

// Whether another program may grab the keyboard within a second from now: nothing of the
// app's holds it or keeps it frozen.
::testing::AssertionResult keyboardIsFreeWithinASecond();

} // namespace pellora::e2e
