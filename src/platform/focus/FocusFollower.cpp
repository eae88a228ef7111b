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

void FocusFollower::foundFocused(AccessibleTree &tree, const AccessibleRef &element)
{
    if (m_lastFocused == element)
        return;
    m_lastFocused = element;
    const AccessibleRef field = fieldOf(tree, element);
    if (m_field && *m_field != field)
        ++m_moves;
    m_field = field;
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
