#include "app/LaunchSequence.h"

#include "app/IdleWork.h"
#include "app/SingleInstance.h"
#include "automation/CallGate.h"
#include "automation/PelloraAutomationService.h"

#include <QTimer>
#include <utility>

namespace pellora {

LaunchSequence::LaunchSequence(LaunchClaim claim)
    : m_claim(std::move(claim))
{
    // The service answers under the name only: without it, callers of the name reach another
    // program, never this one.
    if (m_claim.singleInstance)
        m_gate = std::move(m_claim.automation);
}

LaunchSequence::LaunchSequence(std::unique_ptr<SingleInstance> singleInstance,
                               std::unique_ptr<CallGate> gate)
{
    m_claim.singleInstance = std::move(singleInstance);
    if (m_claim.singleInstance)
        m_gate = std::move(gate);
}

LaunchSequence::~LaunchSequence() = default;

bool LaunchSequence::run(Steps steps)
{
    if (!steps.launchWork())
        return false;
    // What the actions use is built: the calls that came in while it was are answered now.
    if (m_gate)
        m_gate->startServing();
    m_interface = std::move(steps.interface);
    m_showPicker = std::move(steps.showPicker);
    m_whenIdle = std::move(steps.whenIdle);
    m_busy = std::move(steps.busy);
    runInterfaceFrom(0);
    return true;
}

void LaunchSequence::startIdleWork()
{
    if (!m_whenIdle)
        return;
    m_idleWork = std::make_unique<IdleWork>(std::exchange(m_whenIdle, {})(), [this] {
        return (m_gate && m_gate->hasCallsToServe()) || (m_busy && m_busy());
    });
    m_idleWork->start();
}

void LaunchSequence::runInterfaceFrom(std::size_t next)
{
    for (; next < m_interface.size(); ++next) {
        if (m_gate && m_gate->hasCallsToServe()) {
            // Resumed from the event loop, not from inside the call just served.
            m_gate->whenCallsServed([this, next] {
                QTimer::singleShot(0, &m_context, [this, next] { runInterfaceFrom(next); });
            });
            return;
        }
        m_interface[next]();
    }
    // A later copy that asked for the picker meanwhile gets it now.
    if (m_claim.singleInstance && m_showPicker)
        m_claim.singleInstance->setShowHandler(m_showPicker);
    startIdleWork();
}

void LaunchSequence::endServing()
{
    // What the idle work readies is going too.
    m_whenIdle = {};
    m_idleWork.reset();
    m_gate.reset();
}

} // namespace pellora
