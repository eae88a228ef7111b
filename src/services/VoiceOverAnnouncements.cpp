#include "services/VoiceOverAnnouncements.h"

#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"

namespace pellora {

void announceForVoiceOver(const QString &message, int priority, AccessibilityAnnouncer &announcer)
{
    if (!announcer.isScreenReaderRunning())
        return;
    announcer.postAnnouncement(message, priority);
}

void announceForVoiceOver(const QString &message, int priority)
{
    if (AtSpiAccessibilityAnnouncer *announcer = AtSpiAccessibilityAnnouncer::shared())
        announceForVoiceOver(message, priority, *announcer);
}

} // namespace pellora
