#pragma once

#include "viewmodel/IntentTextLimit.h"

#include <string_view>

namespace pellora {

// The failures that automation requests report to their caller, and the one text of each:
// without Qt, as the command-line client prints one of them itself.
enum class PelloraIntentErrorCase {
    // No view model, no paster for a paste, or no history store.
    appUnavailable,
    // No history item has the identifier, or the history is empty.
    itemUnavailable,
    // The newest item has no plain text.
    textUnavailable,
    // Writing the clipboard or posting the paste failed, or the history refused the change.
    operationFailed,
    // The invalid argument of a text over maximumIntentTextBytes (an item's text, a query).
    textTooLong,
};

constexpr std::string_view textOf(PelloraIntentErrorCase errorCase)
{
    switch (errorCase) {
    case PelloraIntentErrorCase::appUnavailable:
        return "Pellora's local history is unavailable.";
    case PelloraIntentErrorCase::itemUnavailable:
        return "That clipboard item is no longer available.";
    case PelloraIntentErrorCase::textUnavailable:
        return "That clipboard item has no safe text representation.";
    case PelloraIntentErrorCase::operationFailed:
        return "Pellora could not complete the requested local operation.";
    case PelloraIntentErrorCase::textTooLong:
        // Worded as a too-long title is refused; the figure is maximumIntentTextBytes.
        return "Text is too long: at most 26,214,400 bytes (25 MB) are accepted.";
    }
    return {};
}

} // namespace pellora

static_assert(pellora::maximumIntentTextBytes == 26'214'400,
              "the text of PelloraIntentErrorCase::textTooLong names the limit");
