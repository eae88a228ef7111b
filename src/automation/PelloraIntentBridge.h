#pragma once

#include "services/KeyEventPaster.h"
#include "viewmodel/ViewModel.h"

#include <QPointer>
#include <QUuid>

namespace pellora {

// The one way automation reaches the running application: weak references to the view model
// and to the paster, assigned once at start-up. Main thread only.
class PelloraIntentBridge {
public:
    static PelloraIntentBridge &shared();

    ViewModel *viewModel() const { return m_viewModel.data(); }
    KeyEventPaster *scriptRunner() const { return m_scriptRunner.data(); }
    // Called by the application once it has made the paster; references read as empty once
    // their objects are gone.
    void assign(ViewModel *viewModel, KeyEventPaster *scriptRunner);

    // The view model, or PelloraIntentError::appUnavailable when there is none.
    ViewModel &requireViewModel() const;

    // Copies the item, or copies and pastes it into whatever window is frontmost. done gets
    // null on success or the error: appUnavailable without a view model, or for a paste
    // without a paster (then nothing is copied); the view model's errors unchanged.
    void transferItem(const QUuid &id, bool paste, ViewModel::IntentCompletion done) const;

private:
    PelloraIntentBridge() = default;

    QPointer<ViewModel> m_viewModel;
    QPointer<KeyEventPaster> m_scriptRunner;
};

} // namespace pellora
