#pragma once

#include "platform/accessibilitybus/AccessibilityBus.h"

namespace pellora {

// An accessibility bus that a test turns on and off.
class InMemoryAccessibilityBus final : public AccessibilityBus {
    Q_OBJECT

public:
    explicit InMemoryAccessibilityBus(AccessibilityBusState state = AccessibilityBusState::off,
                                      QObject *parent = nullptr)
        : AccessibilityBus(parent)
        , m_state(state)
    {
    }

    AccessibilityBusState state() const override { return m_state; }
    void setState(AccessibilityBusState state)
    {
        if (state == m_state)
            return;
        m_state = state;
        Q_EMIT stateChanged(state);
    }

private:
    AccessibilityBusState m_state;
};

} // namespace pellora
