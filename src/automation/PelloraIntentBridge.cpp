#include "automation/PelloraIntentBridge.h"

#include "services/KeyEventPaster.h"
#include "viewmodel/PelloraIntentError.h"

namespace pellora {

PelloraIntentBridge &PelloraIntentBridge::shared()
{
    static PelloraIntentBridge bridge;
    return bridge;
}

void PelloraIntentBridge::assign(ViewModel *viewModel, KeyEventPaster *scriptRunner)
{
    m_viewModel = viewModel;
    m_scriptRunner = scriptRunner;
}

ViewModel &PelloraIntentBridge::requireViewModel() const
{
    if (!m_viewModel)
        throw PelloraIntentError::appUnavailable();
    return *m_viewModel;
}

void PelloraIntentBridge::transferItem(const QUuid &id, bool paste,
                                       ViewModel::IntentCompletion done) const
{
    try {
        ViewModel &viewModel = requireViewModel();
        if (!paste) {
            viewModel.copyClipByID(id);
            done(nullptr);
            return;
        }
        if (!m_scriptRunner)
            throw PelloraIntentError::appUnavailable();
        viewModel.pasteClipByID(id, *m_scriptRunner, std::move(done));
    } catch (...) {
        done(std::current_exception());
    }
}

} // namespace pellora
