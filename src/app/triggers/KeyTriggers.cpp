#include "app/triggers/KeyTriggers.h"

#include "platform/keymonitor/KeyMonitor.h"

namespace pellora {

namespace {

// The expander asks the monitor that hands it the keys for those still on their way.
KeywordExpander::Services withKeys(KeyTriggers::Services &services)
{
    KeywordExpander::Services expansion = services.expansion;
    expansion.keys = &services.keys;
    return expansion;
}

} // namespace

KeyTriggers::KeyTriggers(ViewModel &viewModel, Services services)
    : m_keys(services.keys)
    , m_modifiers(viewModel, services.keys, services.expansion.clock, services.expansion.scheduler,
                  services.expansion.analytics, std::move(services.picker))
    , m_expander(std::make_unique<KeywordExpander>(viewModel, withKeys(services)))
{
    m_keys.setHandler([this](const RawInputEvent &event) {
        m_modifiers.handleInputEvent(event);
        m_expander->handleInputEvent(event);
    });
}

KeyTriggers::~KeyTriggers()
{
    m_keys.setHandler({});
    m_keys.stop();
}

bool KeyTriggers::start()
{
    if (!m_keys.start())
        return false;
    m_modifiers.start();
    return true;
}

} // namespace pellora
