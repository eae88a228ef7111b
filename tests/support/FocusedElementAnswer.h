#pragma once

#include "platform/focus/FocusedElement.h"
#include "support/EventLoop.h"

#include <memory>
#include <optional>

namespace pellora::test {

// Asks the reader and runs the event loop until it answers: the answer, or none.
inline std::optional<FocusedElementAttributes> answerOf(FocusedElementReader &reader)
{
    const auto answer = std::make_shared<std::optional<std::optional<FocusedElementAttributes>>>();
    reader.readFocusedElement(
        [answer](std::optional<FocusedElementAttributes> focused) { *answer = focused; });
    processEventsUntil([&] { return answer->has_value(); }, 10.0);
    return answer->value_or(std::nullopt);
}

} // namespace pellora::test
