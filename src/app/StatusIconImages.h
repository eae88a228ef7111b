#pragma once

#include "app/PelloraStatusIconRenderer.h"
#include "app/StatusIconFeedback.h"

#include <QHash>
#include <QIcon>
#include <QString>

namespace pellora {

// The status icon's images, each drawn once at every tray size for the panel it shows on and
// kept: the copy
// feedback plays the same 33 trail frames at every copy, and the resting image is asked for
// at every change of the view model.
class StatusIconImages {
public:
    // The icon of a feedback frame other than resting, or of the resting image with its badge.
    const QIcon &frame(const StatusIconFeedback::Frame &frame,
                       const StatusIconAppearance &appearance);
    const QIcon &resting(StatusIconBadge badge, const StatusIconAppearance &appearance);

private:
    template <typename Draw>
    const QIcon &kept(const QString &name, const StatusIconAppearance &appearance, Draw draw);

    PelloraStatusIconRenderer m_renderer;
    StatusIconAppearance m_appearance;
    QHash<QString, QIcon> m_icons;
};

} // namespace pellora
