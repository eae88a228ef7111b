#pragma once

#include "platform/focus/FocusedElementSearch.h"

#include <QtGlobal>
#include <optional>

namespace pellora {

// What the "focused" events of the accessibility bus say of the keyboard focus: the element
// that holds it, and how many times it went to another field.
//
// Applications announce more than moves. LibreOffice, for one, says again that the paragraph
// with the caret is focused whenever its window is activated or a client first walks its
// tree, says that its window's root pane is focused although the pane never shows the focused
// state, and gives each new paragraph (Return) the focus in turn. So an announced element
// counts only once it shows the focused state itself, an element announced again is no move,
// and a paragraph or heading of a document stands for the document it is in: the caret going
// from paragraph to paragraph stays in one field. An element whose state cannot be read is
// taken at its word, and as a move: doubt forgets the typed word rather than keeping it.
class FocusFollower {
public:
    explicit FocusFollower(int callTimeoutMilliseconds = 250)
        : m_callTimeout(callTimeoutMilliseconds)
    {
    }

    // An application announced that the element gained (or lost) the keyboard focus.
    void focusChanged(AccessibleTree &tree, const AccessibleRef &element, bool focused);
    // A search found the element focused: later announcements of it move nothing.
    void foundFocused(AccessibleTree &tree, const AccessibleRef &element);

    // The element that holds the focus as far as the events tell; none after it lost it.
    const std::optional<AccessibleRef> &lastFocused() const { return m_lastFocused; }
    // How many times the focus went to another field.
    quint64 moves() const { return m_moves; }

private:
    // The field the element belongs to: the document of a paragraph or heading, otherwise
    // the element itself.
    AccessibleRef fieldOf(AccessibleTree &tree, const AccessibleRef &element);

    int m_callTimeout;
    std::optional<AccessibleRef> m_lastFocused;
    // The field of the element that last held the focus; none while unknown.
    std::optional<AccessibleRef> m_field;
    quint64 m_moves = 0;
};

} // namespace pellora
