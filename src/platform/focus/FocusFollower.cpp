#include "platform/focus/FocusFollower.h"

namespace pellora {

namespace {

bool isDocumentPart(uint role)
{
    return role == atspi::paragraphRole || role == atspi::headingRole;
}

bool isDocument(uint role)
{
    return role == atspi::documentTextRole || role == atspi::documentFrameRole ||
           role == atspi::documentWebRole;
}

} // namespace

void FocusFollower::focusChanged(AccessibleTree &tree, const AccessibleRef &element, bool focused)
{
    if (!focused) {
        if (m_lastFocused == element)
            m_lastFocused.reset();
        return;
    }
    if (m_lastFocused == element)
        return;
    const std::optional<quint64> states = tree.states(element, m_callTimeout);
    if (!states) {
        m_lastFocused = element;
        m_field.reset();
        ++m_moves;
        return;
    }
    // Announced, but not holding the focus: a window's frame or pane, or an element the focus
    // has already left again (its own announcement of that follows).
    if (!(*states & atspi::focusedState))
        return;
    m_lastFocused = element;
    const AccessibleRef field = fieldOf(tree, element);
    if (m_field != field) {
        m_field = field;
        ++m_moves;
    }
}

void FocusFollower::foundFocused(AccessibleTree &tree, const AccessibleRef &element)
{
    if (m_lastFocused == element && m_field)
        return;
    m_lastFocused = element;
    m_field = fieldOf(tree, element);
}

AccessibleRef FocusFollower::fieldOf(AccessibleTree &tree, const AccessibleRef &element)
{
    const std::optional<uint> role = tree.role(element, m_callTimeout);
    if (!role || !isDocumentPart(*role))
        return element;
    const std::optional<AccessibleRef> document = tree.parent(element, m_callTimeout);
    if (!document)
        return element;
    const std::optional<uint> documentRole = tree.role(*document, m_callTimeout);
    return documentRole && isDocument(*documentRole) ? *document : element;
}

} // namespace pellora
