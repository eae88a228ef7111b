#include "app/StatusIconImages.h"

namespace pellora {

template <typename Draw>
const QIcon &StatusIconImages::kept(const QString &name, const StatusIconAppearance &appearance,
                                    Draw draw)
{
    if (appearance.darkPanel != m_appearance.darkPanel ||
        appearance.devicePixelRatio != m_appearance.devicePixelRatio) {
        m_icons.clear();
        m_appearance = appearance;
    }
    auto found = m_icons.find(name);
    if (found == m_icons.end())
        found = m_icons.insert(name,
                               PelloraStatusIconRenderer::trayIcon(draw, appearance.darkPanel));
    return *found;
}

const QIcon &StatusIconImages::frame(const StatusIconFeedback::Frame &frame,
                                     const StatusIconAppearance &appearance)
{
    if (frame.kind == StatusIconFeedback::Frame::Kind::trail) {
        return kept(QStringLiteral("trail %1").arg(frame.progress), appearance,
                    [&](const StatusIconAppearance &size) {
                        return m_renderer.trailFrame(frame.progress, size);
                    });
    }
    return kept(QStringLiteral("saved"), appearance,
                [&](const StatusIconAppearance &size) { return m_renderer.savedImage(size); });
}

const QIcon &StatusIconImages::resting(StatusIconBadge badge,
                                       const StatusIconAppearance &appearance)
{
    return kept(QStringLiteral("resting %1").arg(int(badge)), appearance,
                [&](const StatusIconAppearance &size) {
                    return m_renderer.restingImage(badge, size);
                });
}

} // namespace pellora
