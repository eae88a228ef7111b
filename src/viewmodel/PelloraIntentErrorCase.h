#pragma once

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
    // Writing the clipboard or posting the paste failed, or the request was refused.
    operationFailed,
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
    }
    return {};
}

} // namespace pellora
