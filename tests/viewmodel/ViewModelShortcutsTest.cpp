// The picker shortcut from request through registration or rejection, and the two failure
// reports of the shell.
#include "viewmodel/ViewModelFixture.h"

#include "platform/json/Json.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

constexpr quint32 ctrl = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 alt = 0x800;

Event shortcutEvent(const QString &action)
{
    return {u"shortcut_action"_qs, {{u"action"_qs, action}}};
}

using ViewModelShortcutsTest = ViewModelTest;

TEST_F(ViewModelShortcutsTest, InvalidRequestShowsWhyAndKeepsThePendingOne)
{
    ViewModel &model = makeViewModel();
    takeEvents();
    const GlobalShortcut pending{9, ctrl | alt, u"V"_qs};
    model.requestGlobalShortcut(pending);
    EXPECT_EQ(model.requestedGlobalShortcut(), pending);
    EXPECT_FALSE(model.globalShortcutError());

    model.requestGlobalShortcut({9, 0, u"V"_qs});
    EXPECT_EQ(model.globalShortcutError(),
              u"Choose at least one modifier and one non-modifier key."_qs);
    EXPECT_EQ(model.requestedGlobalShortcut(), pending);

    // A valid request leaves an earlier error for the shell's answer to replace.
    model.requestGlobalShortcut({11, ctrl | shift, u"B"_qs});
    EXPECT_TRUE(model.globalShortcutError());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{shortcutEvent(u"requested"_qs),
                                                shortcutEvent(u"validation_failed"_qs),
                                                shortcutEvent(u"requested"_qs)}));
}

TEST_F(ViewModelShortcutsTest, SavedShortcutIsRegisteredStoredAndReadBack)
{
    ViewModel &model = makeViewModel();
    const GlobalShortcut shortcut{11, ctrl | shift, u"B"_qs};
    model.requestGlobalShortcut(shortcut);
    model.reportGlobalShortcutFailure(u"earlier"_qs);
    takeEvents();

    model.saveGlobalShortcut(shortcut);
    EXPECT_EQ(model.globalShortcut(), shortcut);
    EXPECT_FALSE(model.requestedGlobalShortcut());
    EXPECT_FALSE(model.globalShortcutError());
    const std::optional<QByteArray> stored = defaults.bytesValue(u"settings.globalShortcut"_qs);
    ASSERT_TRUE(stored);
    EXPECT_EQ(globalShortcutFromJson(json::parseJson(*stored)), shortcut);
    EXPECT_EQ(takeEvents(), std::vector<Event>{shortcutEvent(u"changed"_qs)});

    makeViewModel();
    EXPECT_EQ(viewModel->globalShortcut(), shortcut);
}

TEST_F(ViewModelShortcutsTest, RejectionClearsOnlyTheSamePendingShortcut)
{
    ViewModel &model = makeViewModel();
    const GlobalShortcut registered = model.globalShortcut();
    const GlobalShortcut pending{11, ctrl | shift, u"B"_qs};
    model.requestGlobalShortcut(pending);
    takeEvents();

    model.rejectRequestedGlobalShortcut({11, ctrl | shift, u"b"_qs}, u"Taken."_qs);
    EXPECT_EQ(model.requestedGlobalShortcut(), pending); // another label: another shortcut
    EXPECT_EQ(model.globalShortcutError(), u"Taken."_qs);

    model.rejectRequestedGlobalShortcut(pending, u"Ctrl+Shift+B is taken."_qs);
    EXPECT_FALSE(model.requestedGlobalShortcut());
    EXPECT_EQ(model.globalShortcutError(), u"Ctrl+Shift+B is taken."_qs);
    EXPECT_EQ(model.globalShortcut(), registered);
    EXPECT_FALSE(defaults.contains(u"settings.globalShortcut"_qs));

    model.reportQueueShortcutFailure(u"Paste Next is taken."_qs);
    EXPECT_EQ(model.queueShortcutError(), u"Paste Next is taken."_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{shortcutEvent(u"registration_failed"_qs),
                                                shortcutEvent(u"registration_failed"_qs),
                                                shortcutEvent(u"queue_registration_failed"_qs)}));
}

} // namespace
} // namespace pellora::viewmodeltest
