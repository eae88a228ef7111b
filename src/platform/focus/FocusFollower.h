#pragma once

#include "platform/focus/FocusedElementSearch.h"

#include <QtGlobal>
#include <optional>

namespace pellora {

// What the searches for the focused element tell of the keyboard focus: the element found
// last, and how many times it was found in another field than the time before.
//
// A document's caret moves from paragraph to paragraph (LibreOffice gives each paragraph the
// focus in turn, Return makes a new one), yet stays in one field: a paragraph or heading of a
// document stands for the document it is in.
class FocusFollower {
public:
    explicit FocusFollower(int callTimeoutMilliseconds = 250)
        : m_callTimeout(callTimeoutMilliseconds)
    {
    }

    // A search found the element focused; its document is asked for within the timeout given,
    // or the one the follower was made with.
    void foundFocused(AccessibleTree &tree, const AccessibleRef &element,
                      std::optional<int> timeoutMilliseconds = std::nullopt);

    // The element the last search found focused; none before the first.
    const std::optional<AccessibleRef> &lastFocused() const { return m_lastFocused; }
    // How many times a search found the focus in another field than the one before.
    quint64 moves() const { return m_moves; }

private:
    // The field the element belongs to: the document of a paragraph or heading, otherwise
    // the element itself.
    AccessibleRef fieldOf(AccessibleTree &tree, const AccessibleRef &element, int timeout);

    int m_callTimeout;
    std::optional<AccessibleRef> m_lastFocused;
    // The field of the element found last; none before the first.
    std::optional<AccessibleRef> m_field;
    quint64 m_moves = 0;
};

} // namespace pellora
