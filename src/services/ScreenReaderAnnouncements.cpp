#include "services/ScreenReaderAnnouncements.h"

#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"

namespace pellora {

void announceForScreenReader(const QString &message, int priority, AccessibilityAnnouncer &announcer)
{
    if (!announcer.isScreenReaderRunning())
        return;
    announcer.postAnnouncement(message, priority);
}

void announceForScreenReader(const QString &message, int priority)
{
    if (AtSpiAccessibilityAnnouncer *announcer = AtSpiAccessibilityAnnouncer::shared())
        announceForScreenReader(message, priority, *announcer);
}

} // namespace pellora
