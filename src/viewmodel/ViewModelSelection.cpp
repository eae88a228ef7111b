#include "viewmodel/ViewModel.h"

namespace pellora {

std::optional<ClipboardItem> ViewModel::selectedClip() const
{
    if (m_selectedClipIndex < 0 || m_selectedClipIndex >= m_visibleClips.size())
        return std::nullopt;
    return m_visibleClips.at(m_selectedClipIndex);
}

void ViewModel::clampSelection()
{
    const int last = int(m_visibleClips.size()) - 1;
    setSelectedClipIndex(m_visibleClips.isEmpty() ? 0 : std::min(m_selectedClipIndex, last));
}

QList<ClipboardItemAction> ViewModel::availableActions() const
{
    const std::optional<ClipboardItem> item = selectedClip();
    return item ? availableActions(*item) : QList<ClipboardItemAction>();
}

std::optional<ClipboardItemAction> ViewModel::selectedAction() const
{
    const QList<ClipboardItemAction> actions = availableActions();
    if (m_selectedActionIndex < 0 || m_selectedActionIndex >= actions.size())
        return std::nullopt;
    return actions.at(m_selectedActionIndex);
}

} // namespace pellora
