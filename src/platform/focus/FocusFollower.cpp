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

void FocusFollower::foundFocused(AccessibleTree &tree, const AccessibleRef &element,
                                 std::optional<int> timeoutMilliseconds)
{
    if (m_lastFocused == element)
        return;
    m_lastFocused = element;
    const AccessibleRef field = fieldOf(tree, element, timeoutMilliseconds.value_or(m_callTimeout));
    if (m_field && *m_field != field)
        ++m_moves;
    m_field = field;
}

AccessibleRef FocusFollower::fieldOf(AccessibleTree &tree, const AccessibleRef &element,
                                     int timeout)
{
    const std::optional<uint> role = tree.role(element, timeout);
    if (!role || !isDocumentPart(*role))
        return element;
    const std::optional<AccessibleRef> document = tree.parent(element, timeout);
    if (!document)
        return element;
    const std::optional<uint> documentRole = tree.role(*document, timeout);
    return documentRole && isDocument(*documentRole) ? *document : element;
}

} // namespace pellora
