#pragma once

#include "app/triggers/KeyTriggers.h"

#include <memory>

namespace pellora {

class AtSpiFocusedElementReader;
class FrontmostApplicationProcess;
class PostedKeyEventLedger;
class X11KeyMonitor;

// The key triggers of the running application over the desktop's own layers: the XInput2 raw
// key monitor (which drops the events announced in `postedEvents`, the ones the application's
// keyboard posts) and the focused element read over AT-SPI. Started at once; when the keyboard
// cannot be watched a warning goes to the standard error and the gestures do nothing.
class DesktopKeyTriggers final {
public:
    struct Services {
        const Clock &clock;
        Scheduler &scheduler;
        RunningApplications &applications;
        Pasteboard &pasteboard;
        KeyEventPaster &paster;
        PelloraAnalytics *analytics = nullptr;
        // Must be the ledger the application's keyboard announces its posted events in.
        PostedKeyEventLedger *postedEvents = nullptr;
        PickerControls picker;
    };

    // Everything given must outlive the triggers.
    DesktopKeyTriggers(ViewModel &viewModel, Services services);
    ~DesktopKeyTriggers();
    DesktopKeyTriggers(const DesktopKeyTriggers &) = delete;
    DesktopKeyTriggers &operator=(const DesktopKeyTriggers &) = delete;

private:
    std::unique_ptr<X11KeyMonitor> m_monitor;
    std::unique_ptr<FrontmostApplicationProcess> m_frontmostProcess;
    std::unique_ptr<AtSpiFocusedElementReader> m_focusedElement;
    std::unique_ptr<KeyTriggers> m_triggers;
};

} // namespace pellora
