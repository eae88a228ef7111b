// The paster's published state and error, its refusals and texts, over injected posters and,
// end to end, over the default posters on a recording keyboard.
#include "services/KeyEventPaster.h"
#include "platform/clock/ManualClock.h"
#include "platform/keyboard/RecordingKeyboard.h"
#include "platform/permissions/InMemoryPermissionProvider.h"
#include "services/KeyStrokePoster.h"
#include "services/PasterMessages.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pellora {
namespace {

using State = KeyEventPaster::State;

TEST(PasterMessagesTest, TextsAreTheProductsOwnWithLinuxWords)
{
    EXPECT_EQ(PasterMessages::pasteAccessDenied(),
              QStringLiteral("Pellora copied the item \u2014 press Ctrl+V to paste. Automatic "
                             "paste posts keys through the X server's XTEST extension, which this "
                             "session does not offer; start Pellora in an X11 session (or "
                             "XWayland)."));
    EXPECT_EQ(PasterMessages::pasteKeystrokeUnavailable(),
              QStringLiteral("Pellora copied the item \u2014 press Ctrl+V to paste. The paste "
                             "keystroke could not be created."));
    EXPECT_EQ(PasterMessages::replacementAccessDenied(),
              "Pellora copied the expanded snippet, but text replacement posts keys through the X "
              "server's XTEST extension, which this session does not offer; start Pellora in an "
              "X11 session (or XWayland).");
    EXPECT_EQ(PasterMessages::keywordNotReplaced(),
              "Pellora copied the expanded snippet, but the typed keyword could not be replaced. "
              "Press Ctrl+V to paste it manually.");
}

TEST(KeyEventPasteErrorTest, EqualWhenAllFourFieldsAreEqual)
{
    const auto base = KeyEventPasteError::withMessage("x");
    EXPECT_EQ(base, KeyEventPasteError(0, "x", "x", std::nullopt));
    EXPECT_NE(base, KeyEventPasteError(1, "x", "x", std::nullopt));
    EXPECT_NE(base, KeyEventPasteError(0, "x", "y", std::nullopt));
    EXPECT_NE(base, KeyEventPasteError(0, "x", "x", QString("Editor")));
    EXPECT_EQ(base.errorDescription(), "x");
    EXPECT_STREQ(base.what(), "x");
    EXPECT_EQ(State::failed(base), State::failed(base));
    EXPECT_NE(State::failed(base), State::failed(KeyEventPasteError::withMessage("y")));
    EXPECT_NE(State::failed(base), State::complete());
}

// A runner over posters that answer when the test says so.
class KeyEventPasterTest : public ::testing::Test {
protected:
    using ClipboardWrite = KeyEventPaster::ClipboardWrite;
    using Completion = KeyEventPaster::Completion;

    bool accessGranted = true;
    int pasteCalls = 0;
    std::vector<std::pair<int, int>> snippetCalls;
    std::vector<PasteChord> postedChords;
    std::vector<ClipboardWrite> writesAlone;
    std::vector<Completion> writesAloneDone;
    Completion pendingPoster;
    // The posters write the clipboard first, as the real ones do, unless told that their
    // sequence stops before the write.
    bool postersWrite = true;
    KeyEventPaster runner{[this] { return accessGranted; },
                          [this](PasteChord chord, ClipboardWrite write, Completion done) {
                              if (postersWrite)
                                  write();
                              ++pasteCalls;
                              postedChords.push_back(chord);
                              pendingPoster = std::move(done);
                          },
                          [this](int deleteCount, int leftArrowCount, PasteChord chord,
                                 ClipboardWrite write, Completion done) {
                              if (postersWrite)
                                  write();
                              snippetCalls.emplace_back(deleteCount, leftArrowCount);
                              postedChords.push_back(chord);
                              pendingPoster = std::move(done);
                          },
                          [this](ClipboardWrite write, Completion done) {
                              writesAlone.push_back(std::move(write));
                              writesAloneDone.push_back(std::move(done));
                          }};
    std::vector<bool> results;

    KeyEventPaster::Completion recordResult()
    {
        return [this](bool result) { results.push_back(result); };
    }
    void answerPoster(bool posted) { std::exchange(pendingPoster, nullptr)(posted); }
    void expectFailure(const QString &message)
    {
        ASSERT_TRUE(runner.error().has_value());
        EXPECT_EQ(*runner.error(), KeyEventPasteError::withMessage(message));
        EXPECT_EQ(runner.state(), State::failed(*runner.error()));
    }
};

TEST_F(KeyEventPasterTest, EachPasteTakesTheChordOfTheWindowInFront)
{
    PasteChord inFront = PasteChord::ctrlShiftV;
    runner.setPasteChordSource([&] { return inFront; });
    runner.performPaste({}, recordResult());
    runner.replaceTypedKeyword(3, 0, {}, recordResult());
    EXPECT_EQ(postedChords,
              (std::vector<PasteChord>{PasteChord::ctrlShiftV, PasteChord::ctrlShiftV}));
    EXPECT_EQ(runner.lastPasteChord(), PasteChord::ctrlShiftV);

    // The failure texts say the chord that pastes there.
    accessGranted = false;
    runner.performPaste({}, recordResult());
    expectFailure(PasterMessages::pasteAccessDenied(PasteChord::ctrlShiftV));
    EXPECT_TRUE(
        PasterMessages::pasteAccessDenied(PasteChord::ctrlShiftV)
            .startsWith(u"Pellora copied the item \u2014 press Ctrl+Shift+V to paste. "_qs));
}

TEST_F(KeyEventPasterTest, AWindowWithNoPasteKeyGetsTheCopyAloneAndANoticeOnceItIsThere)
{
    runner.setPasteChordSource([] { return PasteChord::none; });
    QStringList notices;
    QObject::connect(&runner, &KeyEventPaster::copiedForTheUserToPaste,
                     [&](const QString &message) { notices << message; });
    bool wrote = false;
    runner.performPaste([&] { return wrote = true; }, recordResult());
    runner.replaceTypedKeyword(
        4, 0, [] { return true; }, recordResult());
    EXPECT_EQ(pasteCalls, 0) << "no key is posted";
    EXPECT_TRUE(snippetCalls.empty()) << "the keyword is not erased";
    ASSERT_EQ(writesAlone.size(), 2u) << "the content still goes on the clipboard";
    EXPECT_TRUE(notices.isEmpty()) << "not before it is there";
    for (std::size_t i = 0; i < writesAlone.size(); ++i)
        writesAloneDone[i](writesAlone[i]());
    EXPECT_TRUE(wrote);
    EXPECT_EQ(notices, (QStringList{PasterMessages::windowPastesWithNoChord(),
                                    PasterMessages::keywordNotReplaced(PasteChord::none)}));
    EXPECT_FALSE(runner.error()) << "the picker will not show it again over other windows";
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST_F(KeyEventPasterTest, ShiftInsertPastesOnlyOnceTheContentIsThePrimarySelectionToo)
{
    runner.setPasteChordSource([] { return PasteChord::shiftInsert; });
    // Without a way to offer the primary selection the key would paste an old selection.
    runner.performPaste({}, recordResult());
    EXPECT_EQ(pasteCalls, 0);

    std::vector<std::string> steps;
    bool offered = true;
    ClipboardWrite write = [&] {
        steps.push_back("clipboard");
        return true;
    };
    std::vector<ClipboardWrite> postedWrites;
    KeyEventPaster local(
        [] { return true; },
        [&](PasteChord, ClipboardWrite posted, Completion) { postedWrites.push_back(posted); },
        [&](int, int, PasteChord, ClipboardWrite posted, Completion) {
            postedWrites.push_back(posted);
        },
        [](ClipboardWrite, Completion) {});
    local.setPasteChordSource([] { return PasteChord::shiftInsert; });
    local.setPrimarySelectionOffer([&] {
        steps.push_back("primary");
        return offered;
    });
    local.performPaste(write);
    local.replaceTypedKeyword(3, 0, write);
    ASSERT_EQ(postedWrites.size(), 2u);
    EXPECT_TRUE(postedWrites[0]());
    EXPECT_EQ(steps, (std::vector<std::string>{"clipboard", "primary"}));
    offered = false;
    EXPECT_FALSE(postedWrites[1]()) << "a selection not taken posts nothing";
    EXPECT_TRUE(local.offerForChord(PasteChord::ctrlV));
    EXPECT_FALSE(local.offerForChord(PasteChord::shiftInsert));
}

TEST_F(KeyEventPasterTest, StartsIdleWithoutError)
{
    EXPECT_EQ(runner.state(), State::idle());
    EXPECT_FALSE(runner.error().has_value());
}

TEST_F(KeyEventPasterTest, SuccessfulPasteRunsThenCompletes)
{
    runner.performPaste({}, recordResult());
    EXPECT_EQ(runner.state(), State::running());
    EXPECT_TRUE(results.empty());
    answerPoster(true);
    EXPECT_EQ(runner.state(), State::complete());
    EXPECT_FALSE(runner.error().has_value());
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(KeyEventPasterTest, PasteWithoutAccessFailsWithoutCallingThePoster)
{
    accessGranted = false;
    runner.performPaste({}, recordResult());
    EXPECT_EQ(pasteCalls, 0);
    expectFailure(PasterMessages::pasteAccessDenied());
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(KeyEventPasterTest, PasteWhosePosterFailsReportsTheKeystrokeText)
{
    runner.performPaste({}, recordResult());
    answerPoster(false);
    expectFailure(PasterMessages::pasteKeystrokeUnavailable());
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(KeyEventPasterTest, ReplacementRefusalsComeBeforeThePoster)
{
    struct Case {
        bool access;
        int deleteCount, leftArrowCount;
        QString message;
    };
    const QString keyword = PasterMessages::keywordNotReplaced();
    const QString denied = PasterMessages::replacementAccessDenied();
    for (const Case &c :
         {Case{true, 0, 0, keyword}, Case{true, -1, 2, keyword}, Case{true, 3, -1, keyword},
          Case{false, 0, 0, denied}, Case{false, 5, 3, denied}, Case{false, 3, -1, denied}}) {
        SCOPED_TRACE(testing::Message()
                     << c.access << " " << c.deleteCount << " " << c.leftArrowCount);
        accessGranted = c.access;
        results.clear();
        runner.replaceTypedKeyword(c.deleteCount, c.leftArrowCount, {}, recordResult());
        expectFailure(c.message);
        EXPECT_EQ(results, std::vector<bool>{false});
    }
    EXPECT_TRUE(snippetCalls.empty());
}

TEST_F(KeyEventPasterTest, ReplacementPassesTheCountsAndReportsThePostersAnswer)
{
    runner.replaceTypedKeyword(1, 0, {}, recordResult());
    EXPECT_EQ(runner.state(), State::running());
    answerPoster(true);
    EXPECT_EQ(runner.state(), State::complete());
    runner.replaceTypedKeyword(5, 3, {}, recordResult());
    answerPoster(false);
    expectFailure(PasterMessages::keywordNotReplaced());
    EXPECT_EQ(snippetCalls, (std::vector<std::pair<int, int>>{{1, 0}, {5, 3}}));
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

// The user typed on before the keyboard was held: nothing was written nor typed, and no text
// claims that the snippet was copied.
TEST_F(KeyEventPasterTest, AReplacementThatStopsBeforeItsWriteReportsNothing)
{
    runner.performPaste({});
    answerPoster(true);
    postersWrite = false;
    runner.replaceTypedKeyword(4, 0, {}, recordResult());
    answerPoster(false);
    EXPECT_FALSE(runner.error().has_value());
    EXPECT_EQ(runner.state(), State::complete()) << "as before the replacement";
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(KeyEventPasterTest, AFailedPasteFollowedByASuccessfulOneLeavesNoError)
{
    accessGranted = false;
    runner.performPaste({});
    accessGranted = true;
    runner.performPaste({});
    EXPECT_FALSE(runner.error().has_value()) << "cleared when the paste begins";
    answerPoster(true);
    EXPECT_FALSE(runner.error().has_value());
    EXPECT_EQ(runner.state(), State::complete());
}

TEST_F(KeyEventPasterTest, EveryAssignmentIsPublishedErrorFirst)
{
    std::vector<QString> published;
    QObject::connect(&runner, &KeyEventPaster::errorChanged,
                     [&] { published.push_back(runner.error() ? "error" : "no error"); });
    QObject::connect(&runner, &KeyEventPaster::stateChanged, [&] {
        published.push_back(runner.state() == State::running() ? "running" : "state");
    });
    accessGranted = false;
    runner.performPaste({});
    EXPECT_EQ(published, (std::vector<QString>{"no error", "running", "error", "state"}));
    published.clear();
    runner.reportFailure("Focus could not be returned.");
    EXPECT_EQ(published, (std::vector<QString>{"error", "state"}));
    expectFailure("Focus could not be returned.");
}

TEST_F(KeyEventPasterTest, APosterAnsweringAfterTheRunnerIsGoneStillReachesTheCaller)
{
    std::optional<bool> result;
    KeyEventPaster::Completion pending;
    {
        KeyEventPaster local([] { return true; },
                             [&](PasteChord, ClipboardWrite, Completion done) { pending = done; },
                             [](int, int, PasteChord, ClipboardWrite, Completion) {},
                             [](ClipboardWrite, Completion) {});
        local.performPaste({}, [&](bool posted) { result = posted; });
    }
    pending(true);
    EXPECT_EQ(result, true);
}

TEST_F(KeyEventPasterTest, ARefusedPasteStillPutsTheContentOnTheClipboardInTurn)
{
    int written = 0;
    const ClipboardWrite write = [&] { return ++written > 0; };
    accessGranted = false;
    runner.performPaste(write, recordResult());
    runner.replaceTypedKeyword(2, 0, write, recordResult());
    accessGranted = true;
    runner.replaceTypedKeyword(0, 0, write, recordResult());
    expectFailure(PasterMessages::keywordNotReplaced());
    ASSERT_EQ(writesAlone.size(), 3u) << "each refusal hands its write to the queue";
    EXPECT_EQ(written, 0) << "not written past the queue";
    for (const ClipboardWrite &queued : writesAlone)
        queued();
    EXPECT_EQ(written, 3);
    EXPECT_EQ(pasteCalls, 0);
    EXPECT_TRUE(snippetCalls.empty());
}

// The runner the application builds, over the default posters.
class DefaultPostersTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingKeyboard keyboard{clock};
    InMemoryPermissionProvider permissions;
    KeyStrokePoster poster{keyboard, keyboard, permissions, clock};
    std::unique_ptr<KeyEventPaster> runner = KeyEventPaster::withDefaultPosters(poster);

    // What the clipboard holds, and what it held when each V went down.
    QString clipboard;
    std::vector<QString> pastedTexts;
    std::size_t seenEvents = 0;

    KeyEventPaster::ClipboardWrite writing(const QString &text)
    {
        return [this, text] {
            notePastes();
            clipboard = text;
            return true;
        };
    }
    // Called before every write and at the end: every V pressed since the last call pasted
    // what the clipboard held meanwhile.
    void notePastes()
    {
        const std::vector<RecordingKeyboard::Action> &actions = keyboard.actions();
        for (; seenEvents < actions.size(); ++seenEvents) {
            const RecordingKeyboard::Action &action = actions[seenEvents];
            if (action.kind == RecordingKeyboard::Action::Kind::keyDown &&
                action.key == VirtualKeyCode::v)
                pastedTexts.push_back(clipboard);
        }
    }
};

TEST_F(DefaultPostersTest, PastePostsCommandVAndCompletes)
{
    std::optional<bool> result;
    runner->performPaste(writing("item"), [&](bool posted) { result = posted; });
    EXPECT_EQ(clipboard, "item") << "written at once when nothing else is posting";
    clock.advance(1);
    EXPECT_EQ(result, true);
    EXPECT_EQ(runner->state(), State::complete());
    EXPECT_EQ(keyboard.keyEvents().size(), 2u);
}

TEST_F(DefaultPostersTest, APasteAskedForDuringASnippetReplacementWaitsWithItsClipboardWrite)
{
    // A keyword of four letters and a space, replaced by an expansion with two characters
    // after the cursor; the user asks for a paste while its Delete strokes are being posted.
    runner->replaceTypedKeyword(5, 2, writing("expanded snippet"));
    clock.advance(0.010);
    runner->performPaste(writing("other item"));
    EXPECT_EQ(clipboard, "expanded snippet") << "the paste's write waits for its turn";
    runner->performPaste(writing("third item"));
    clock.advance(1);
    notePastes();
    EXPECT_EQ(pastedTexts, (std::vector<QString>{"expanded snippet", "other item", "third item"}));
    EXPECT_EQ(keyboard.keyEvents().size(), 5 * 2 + 2 + 2 * 2 + 2 + 2u);
    EXPECT_EQ(runner->state(), State::complete());
}

TEST_F(DefaultPostersTest, AClipboardWriteThatFailsPostsNothingOfItsUnit)
{
    std::vector<bool> results;
    runner->performPaste([] { return false; }, [&](bool posted) { results.push_back(posted); });
    runner->replaceTypedKeyword(
        2, 0, []() -> bool { throw std::runtime_error("pasteboard refused"); },
        [&](bool posted) { results.push_back(posted); });
    clock.advance(1);
    EXPECT_TRUE(keyboard.actions().empty());
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST(DefaultPostersOwnershipTest, ARunnerGivenToAParentHasThatParentAsItsOneOwner)
{
    ManualClock clock;
    RecordingKeyboard keyboard{clock};
    InMemoryPermissionProvider permissions;
    KeyStrokePoster poster{keyboard, keyboard, permissions, clock};
    auto parent = std::make_unique<QObject>();
    KeyEventPaster &runner = KeyEventPaster::withDefaultPosters(poster, *parent);
    EXPECT_EQ(runner.parent(), parent.get());
    QPointer<KeyEventPaster> watched(&runner);
    bool posted = false;
    runner.performPaste({}, [&](bool result) { posted = result; });
    clock.advance(1);
    EXPECT_TRUE(posted);
    // The parent goes first and takes the runner with it; nothing else deletes it again.
    parent.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(DefaultPostersTest, HeldShiftThatCannotBeReleasedFailsWithTheKeystrokeText)
{
    keyboard.setHeldModifiers(EventFlag::shift);
    keyboard.setModifierReleaseAvailable(false);
    runner->performPaste({});
    clock.advance(1);
    EXPECT_EQ(runner->error(),
              KeyEventPasteError::withMessage(PasterMessages::pasteKeystrokeUnavailable()));
    // A replacement that cannot go out leaves the clipboard as it was: nothing is written, so
    // no text says the snippet was copied, and the paster shows what it showed before.
    bool written = false;
    runner->replaceTypedKeyword(2, 0, [&] { return written = true; });
    clock.advance(1);
    EXPECT_FALSE(written);
    EXPECT_EQ(runner->error(),
              KeyEventPasteError::withMessage(PasterMessages::pasteKeystrokeUnavailable()));
    EXPECT_TRUE(keyboard.actions().empty());
}

TEST_F(DefaultPostersTest, NoXTestSessionMeansAccessDeniedAndNothingPosted)
{
    permissions.canPost = false;
    runner->performPaste({});
    EXPECT_EQ(runner->error(),
              KeyEventPasteError::withMessage(PasterMessages::pasteAccessDenied()));
    EXPECT_EQ(keyboard.sourceOpenings(), 0);
    EXPECT_EQ(keyboard.modifierReads(), 0);
}

} // namespace
} // namespace pellora
