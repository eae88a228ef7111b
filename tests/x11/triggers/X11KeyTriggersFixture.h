#pragma once

#include "app/triggers/KeyTriggers.h"
#include "app/triggers/PickerRecorder.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/focus/FocusedElement.h"
#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11Keyboard.h"
#include "platform/keymonitor/X11KeyMonitor.h"
#include "platform/pasteboard/ToolkitClipboard.h"
#include "platform/pasteboard/X11Pasteboard.h"
#include "platform/permissions/X11PermissionProvider.h"
#include "platform/workspace/X11RunningApplications.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"
#include "viewmodel/ViewModelFixture.h"

#include <memory>

namespace pellora {

// Typed keywords on a real X server, put together as the application puts them: a view model
// whose history holds the snippet "sig" (Kind regards) with expansion on, the real key monitor,
// key poster and clipboard.
class X11KeyTriggersFixture : public viewmodeltest::ViewModelTest {
protected:
    // The triggers, not started yet, with each typed word's field judged by `reader`.
    std::unique_ptr<KeyTriggers> makeTriggers(FocusedElementReader &reader)
    {
        x11Pasteboard.setLocalClipboard(toolkitClipboard.localClipboard());
        environmentPasteboard = &x11Pasteboard;
        storeItems({viewmodeltest::textItem(u"sig snippet"_qs, clock.now())
                        .updatingSnippet(SnippetDefinition{.folder = std::nullopt,
                                                           .keyword = u"sig"_qs,
                                                           .templateText = u"Kind regards"_qs,
                                                           .isExpansionEnabled = true})});
        makeViewModel();
        viewModel->setSnippetExpansionEnabled(true);
        keyboard.setPostedEventLedger(&ledger);
        paster = KeyEventPaster::withDefaultPosters(poster);
        return std::make_unique<KeyTriggers>(
            *viewModel, KeyTriggers::Services{
                            monitor, picker.controls(),
                            KeywordExpander::Services{systemClock, scheduler, applications,
                                                      reader, x11Pasteboard, *paster, nullptr}});
    }

    SystemClock systemClock;
    QtScheduler scheduler;
    PostedKeyEventLedger ledger{systemClock};
    X11Keyboard keyboard;
    X11PermissionProvider x11Permissions;
    KeyStrokePoster poster{keyboard, keyboard, x11Permissions, scheduler};
    std::unique_ptr<KeyEventPaster> paster;
    ToolkitClipboard toolkitClipboard;
    X11Pasteboard x11Pasteboard;
    X11RunningApplications applications;
    X11KeyMonitor monitor{systemClock, &ledger};
    test::PickerRecorder picker;
};

} // namespace pellora
