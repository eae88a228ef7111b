#pragma once

#include "app/triggers/KeywordExpander.h"
#include "app/triggers/ModifierTriggers.h"

#include <memory>

namespace pellora {

class KeyMonitor;

// The keyboard gestures of the shell and typed-keyword expansion over one raw key monitor:
// the monitor's events go to both. The Ctrl double tap has no switch, so the monitor runs from
// start() for the life of the triggers; expansion keeps nothing while it is off. Keys typed in
// Pellora's own windows only cancel gestures in progress; the events Pellora posts itself never
// reach here (the monitor drops them). Main thread only.
class KeyTriggers final {
public:
    struct Services {
        KeyMonitor &keys;
        PickerControls picker;
        KeywordExpander::Services expansion;
    };

    // Everything given must outlive the triggers.
    KeyTriggers(ViewModel &viewModel, Services services);
    ~KeyTriggers();
    KeyTriggers(const KeyTriggers &) = delete;
    KeyTriggers &operator=(const KeyTriggers &) = delete;

    // Starts the monitor and the poll; false when the desktop offers no key monitor (the
    // gestures and expansion then do nothing).
    bool start();

    ModifierTriggers &modifierTriggers() { return m_modifiers; }
    KeywordExpander &keywordExpander() { return *m_expander; }

private:
    KeyMonitor &m_keys;
    ModifierTriggers m_modifiers;
    std::unique_ptr<KeywordExpander> m_expander;
};

} // namespace pellora
