// The default posters' key strokes: order, flags and pauses on the manual clock, the wait for
// held modifiers, failures, and sequences that never interleave.
#include "services/KeyStrokePoster.h"
#include "platform/clock/ManualClock.h"
#include "platform/keyboard/RecordingKeyboard.h"
#include "platform/permissions/InMemoryPermissionProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace pellora {
namespace {

using Action = RecordingKeyboard::Action;
using Kind = RecordingKeyboard::Action::Kind;

constexpr EventFlags command = EventFlag::command;
constexpr EventFlags commandStroke = EventFlag::command | EventFlag::nonCoalesced;
constexpr EventFlags plainStroke = EventFlag::nonCoalesced;

class KeyStrokePosterTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingKeyboard keyboard{clock};
    InMemoryPermissionProvider permissions;
    KeyStrokePoster poster{keyboard, keyboard, permissions, clock};
    double start = clock.monotonicSeconds();
    std::vector<bool> results;

    KeyStrokePoster::Completion recordResult()
    {
        return [this](bool posted) { results.push_back(posted); };
    }
    Action down(double after, quint32 key, EventFlags flags) const
    {
        return {Kind::keyDown, start + after, key, flags};
    }
    Action up(double after, quint32 key, EventFlags flags) const
    {
        return {Kind::keyUp, start + after, key, flags};
    }
    // One stroke of the snippet replacement: key-down and key-up without a pause.
    void appendStroke(std::vector<Action> &actions, double at, quint32 key, EventFlags flags) const
    {
        actions.push_back(down(at, key, flags));
        actions.push_back(up(at, key, flags));
    }
    void expectTimes(const std::vector<Action> &actual, const std::vector<Action> &expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].kind, expected[i].kind) << "event " << i;
            EXPECT_EQ(actual[i].key, expected[i].key) << "event " << i;
            EXPECT_EQ(actual[i].flags, expected[i].flags) << "event " << i;
            EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9) << "event " << i;
        }
    }
};

TEST_F(KeyStrokePosterTest, PastePostsCommandVWithExactlyTheCommandFlagAndHoldsIt12Ms)
{
    poster.postPasteKeystroke({}, recordResult());
    EXPECT_TRUE(results.empty()) << "the key-up waits on the scheduler";
    clock.advance(1);
    expectTimes(keyboard.actions(),
                {down(0, VirtualKeyCode::v, command), up(0.012, VirtualKeyCode::v, command)});
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(poster.isPosting());
}

TEST_F(KeyStrokePosterTest, SnippetReplacementErasesAndPastesAtOnceThenMovesTheCaret)
{
    // A 4-character keyword and a space, with 3 characters after the cursor placeholder: no
    // pause a key typed on with could fall into, but the one that lets the paste land.
    poster.postSnippetReplacement(5, 3, {}, recordResult());
    clock.advance(1);
    std::vector<Action> expected;
    for (int i = 0; i < 5; ++i)
        appendStroke(expected, 0, VirtualKeyCode::deleteKey, plainStroke);
    appendStroke(expected, 0, VirtualKeyCode::v, commandStroke);
    for (int i = 0; i < 3; ++i)
        appendStroke(expected, 0.012, VirtualKeyCode::leftArrow, plainStroke);
    expectTimes(keyboard.actions(), expected);
    EXPECT_EQ(results, std::vector<bool>{true});

    // One Delete and no Left Arrow; in a terminal the paste carries Shift.
    const EventFlags terminalStroke = commandStroke | EventFlag::shift;
    const std::size_t before = keyboard.actions().size();
    poster.postSnippetReplacement(1, 0, {VirtualKeyCode::v, EventFlag::command | EventFlag::shift},
                                  {}, recordResult());
    const double now = clock.monotonicSeconds() - start;
    expected.clear();
    appendStroke(expected, now, VirtualKeyCode::deleteKey, plainStroke);
    appendStroke(expected, now, VirtualKeyCode::v, terminalStroke);
    expectTimes(std::vector<Action>(keyboard.actions().begin() + std::ptrdiff_t(before),
                                    keyboard.actions().end()),
                expected);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
}

TEST_F(KeyStrokePosterTest, SnippetReplacementWaitsForHeldModifiersOnlyAndWritesAfterTheWait)
{
    // The key that ended the word may still be down: no grab holds the keyboard.
    keyboard.holdOrdinaryKeyUntil(start + 0.5);
    keyboard.holdModifiersUntil(EventFlag::shift, start + 0.015);
    std::vector<double> writes;
    poster.postSnippetReplacement(
        1, 0,
        [&] {
            writes.push_back(clock.monotonicSeconds());
            return true;
        },
        recordResult());
    clock.advance(1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NEAR(writes.front(), start + 0.020, 1e-9) << "the clipboard is written after the wait";
    const std::vector<Action> events = keyboard.keyEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NEAR(events.front().time, start + 0.020, 1e-9) << "and the keys follow at once";
    EXPECT_EQ(results, std::vector<bool>{true});

    // A write that says no (the user typed on meanwhile) posts nothing.
    poster.postSnippetReplacement(
        1, 0, [] { return false; }, recordResult());
    clock.advance(1);
    EXPECT_EQ(keyboard.keyEvents().size(), 4u);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(KeyStrokePosterTest, HeldOptionDelaysTheStrokesIn10MsStepsUntilReleased)
{
    keyboard.holdModifiersUntil(EventFlag::option, start + 0.025);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    // Reads at 0, 10 and 20 ms see Option; the read at 30 ms does not.
    expectTimes(keyboard.actions(),
                {down(0.030, VirtualKeyCode::v, command), up(0.042, VirtualKeyCode::v, command)});
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(KeyStrokePosterTest, AHeldKeyThatIsNoModifierDelaysTheStrokesUntilReleased)
{
    // The V of Ctrl+Alt+Super+V let go after the modifiers: the grab of the shortcut would
    // take a paste posted before.
    keyboard.holdOrdinaryKeyUntil(start + 0.025);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    expectTimes(keyboard.actions(),
                {down(0.030, VirtualKeyCode::v, command), up(0.042, VirtualKeyCode::v, command)});
    EXPECT_EQ(results, std::vector<bool>{true});

    // One never let go holds the strokes back no longer than held modifiers would.
    keyboard.holdOrdinaryKeyUntil(clock.monotonicSeconds() + 60);
    results.clear();
    const double again = clock.monotonicSeconds();
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(0.3999);
    EXPECT_EQ(keyboard.actions().size(), 2u);
    clock.advance(1);
    ASSERT_EQ(keyboard.actions().size(), 4u);
    EXPECT_NEAR(keyboard.actions()[2].time, again + 0.4, 1e-9);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(KeyStrokePosterTest, AChordWaitsForItsKeyButKeepsTheModifiersTheUserHolds)
{
    // Ctrl+Shift+Z made on Pellora's window: Z still down, Ctrl and Shift held on.
    const EventFlags chord = EventFlag::command | EventFlag::shift;
    constexpr quint32 keyZ = 6, keyC = 8;
    keyboard.setHeldModifiers(chord);
    keyboard.holdOrdinaryKeyUntil(start + 0.025);
    poster.postChord(keyZ, chord, recordResult());
    clock.advance(1);
    expectTimes(keyboard.actions(), {down(0.030, keyZ, chord), up(0.034, keyZ, chord)});
    EXPECT_EQ(results, std::vector<bool>{true});

    // It waits its turn behind a paste, and never comes between the paste's strokes.
    keyboard.setHeldModifiers(0);
    keyboard.holdOrdinaryKeyUntil(0);
    const std::size_t before = keyboard.actions().size();
    poster.postPasteKeystroke({}, recordResult());
    poster.postChord(keyC, EventFlag::command, recordResult());
    clock.advance(1);
    const std::vector<Action> &actions = keyboard.actions();
    ASSERT_EQ(actions.size(), before + 4);
    EXPECT_EQ(actions[before + 1].key, VirtualKeyCode::v);
    EXPECT_EQ(actions[before + 2].key, keyC);
}

TEST_F(KeyStrokePosterTest, HeldCommandDoesNotDelayThePaste)
{
    keyboard.setHeldModifiers(EventFlag::command);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    expectTimes(keyboard.actions(),
                {down(0, VirtualKeyCode::v, command), up(0.012, VirtualKeyCode::v, command)});
    EXPECT_EQ(keyboard.modifierReads(), 2) << "one read for the wait, one before posting";
}

TEST_F(KeyStrokePosterTest, WaitGivesUpAfter40PollsThenReleasesTheStillHeldModifiers)
{
    for (const EventFlags held : {EventFlag::shift, EventFlag::option, EventFlag::control,
                                  EventFlag::shift | EventFlag::option | EventFlag::command}) {
        SCOPED_TRACE(held);
        ManualClock clock;
        RecordingKeyboard keyboard{clock};
        KeyStrokePoster poster{keyboard, keyboard, permissions, clock};
        const double begin = clock.monotonicSeconds();
        keyboard.setHeldModifiers(held);
        std::optional<bool> posted;
        poster.postPasteKeystroke({}, [&](bool result) { posted = result; });
        clock.advance(0.3999);
        EXPECT_TRUE(keyboard.actions().empty());
        clock.advance(1);
        // 40 reads with a pause after each, no read after the last pause, then one read to
        // find what is still held.
        EXPECT_EQ(keyboard.modifierReads(), 41);
        const EventFlags released = held & KeyStrokePoster::waitedModifiers;
        const std::vector<Action> expected{
            {Kind::releaseModifiers, begin + 0.4, 0, released},
            {Kind::keyDown, begin + 0.4, VirtualKeyCode::v, command},
            {Kind::keyUp, begin + 0.412, VirtualKeyCode::v, command}};
        expectTimes(keyboard.actions(), expected);
        EXPECT_EQ(posted, true);
    }
}

TEST_F(KeyStrokePosterTest, HeldModifiersThatCannotBeReleasedFailWithoutPosting)
{
    keyboard.setHeldModifiers(EventFlag::shift);
    keyboard.setModifierReleaseAvailable(false);
    poster.postPasteKeystroke({}, recordResult());
    poster.postSnippetReplacement(2, 1, {}, recordResult());
    clock.advance(2);
    EXPECT_TRUE(keyboard.actions().empty());
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST_F(KeyStrokePosterTest, MissingEventSourceOrKeyFailsBeforeThatStroke)
{
    keyboard.setEventSourceAvailable(false);
    poster.postPasteKeystroke({}, recordResult());
    poster.postSnippetReplacement(2, 1, {}, recordResult());
    clock.advance(1);
    EXPECT_TRUE(keyboard.actions().empty());
    EXPECT_EQ(results, (std::vector<bool>{false, false}));

    // A key the layout lacks fails a replacement before its write and its first stroke: a
    // keyword is never left half erased.
    keyboard.setEventSourceAvailable(true);
    keyboard.setKeyAvailable(VirtualKeyCode::leftArrow, false);
    bool written = false;
    poster.postSnippetReplacement(
        1, 2,
        [&] {
            written = true;
            return true;
        },
        recordResult());
    clock.advance(1);
    EXPECT_TRUE(keyboard.actions().empty());
    EXPECT_FALSE(written);
    EXPECT_EQ(results.back(), false);

    keyboard.setKeyAvailable(VirtualKeyCode::v, false);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    EXPECT_TRUE(keyboard.actions().empty());
    EXPECT_EQ(results.back(), false);
}

TEST_F(KeyStrokePosterTest, ASecondSequenceWaitsForTheFirstToEnd)
{
    poster.postSnippetReplacement(1, 1, {}, recordResult());
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    const std::vector<Action> events = keyboard.keyEvents();
    ASSERT_EQ(events.size(), 8u);
    // The snippet's Left Arrow stroke comes 12 ms after its paste; the plain paste follows.
    EXPECT_EQ(events[5].key, VirtualKeyCode::leftArrow);
    EXPECT_EQ(events[6].key, VirtualKeyCode::v);
    EXPECT_NEAR(events[6].time, start + 0.012, 1e-9);
    EXPECT_NEAR(events[7].time, start + 0.024, 1e-9);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
}

TEST_F(KeyStrokePosterTest, CancelEndsThePausesAndPostsTheRemainingStrokesAtOnce)
{
    poster.postSnippetReplacement(2, 1, {}, recordResult());
    clock.advance(0.005); // erased and pasted, in the pause before the caret moves
    ASSERT_EQ(keyboard.actions().size(), 6u);
    poster.cancel();
    EXPECT_EQ(results, std::vector<bool>{true});
    const std::vector<Action> &actions = keyboard.actions();
    ASSERT_EQ(actions.size(), 8u);
    for (std::size_t i = 6; i < actions.size(); ++i)
        EXPECT_EQ(actions[i].time, start + 0.005) << i;
    EXPECT_EQ(actions.back(),
              (Action{Kind::keyUp, start + 0.005, VirtualKeyCode::leftArrow, plainStroke}));
    EXPECT_EQ(clock.pendingTaskCount(), 0u);

    // Later sequences have their pauses again.
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(1);
    EXPECT_NEAR(keyboard.actions().back().time - keyboard.actions()[8].time, 0.012, 1e-9);
}

TEST_F(KeyStrokePosterTest, CancelledModifierWaitCountsAsDone)
{
    keyboard.setHeldModifiers(EventFlag::option);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(0.05);
    poster.cancel();
    EXPECT_EQ(keyboard.modifierReads(), 41);
    EXPECT_EQ(keyboard.keyEvents().size(), 2u);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(KeyStrokePosterTest, DestroyingThePosterLetsGoOfAKeyThatIsDownAndPostsNothingElse)
{
    std::optional<KeyStrokePoster> local;
    local.emplace(keyboard, keyboard, permissions, clock);
    local->postPasteKeystroke({}, recordResult());
    local->postSnippetReplacement(3, 0, {}, recordResult());
    clock.advance(0.001); // V is down
    local.reset();
    clock.advance(1);
    EXPECT_EQ(keyboard.actions(), (std::vector<Action>{down(0, VirtualKeyCode::v, command),
                                                       up(0.001, VirtualKeyCode::v, command)}));
    EXPECT_TRUE(results.empty());
}

TEST_F(KeyStrokePosterTest, AccessNeedsTrustPostingAndNoSecureInputAndAsksAllThree)
{
    struct Case {
        bool trusted, canPost, secureInput, granted;
    };
    for (const Case c : {Case{true, true, false, true}, Case{false, true, false, false},
                         Case{true, false, false, false}, Case{true, true, true, false},
                         Case{false, false, true, false}}) {
        permissions.trusted = c.trusted;
        permissions.canPost = c.canPost;
        permissions.secureInput = c.secureInput;
        permissions.queries = 0;
        EXPECT_EQ(poster.isPasteAccessGranted(), c.granted);
        EXPECT_EQ(permissions.queries, 3);
    }
}

// Replacements that hold the user's typing: keys typed from the last look at them on wait in
// the keyboard until the window has taken the paste, and follow the snippet in their order.
class HeldTypingTest : public KeyStrokePosterTest {
protected:
    std::uint64_t deliveries = 0;
    HeldTypingTest()
    {
        poster.holdTypingWith(keyboard, [this] { return deliveries; });
    }

    Action at(double after, Kind kind) const { return {kind, start + after, 0, 0}; }
    // The window takes the paste `after` seconds from the start.
    void pasteTakenAfter(double after)
    {
        clock.schedule(after, [this] { ++deliveries; });
    }
    // The replacement of a keyword of one letter and its space, the caret moved back once.
    std::vector<std::size_t> replace(bool writeSucceeds = true)
    {
        auto writtenAfter = std::make_shared<std::vector<std::size_t>>();
        poster.postSnippetReplacement(
            2, 1,
            [this, writtenAfter, writeSucceeds] {
                writtenAfter->push_back(keyboard.actions().size());
                return writeSucceeds;
            },
            recordResult());
        clock.advance(2);
        return *writtenAfter;
    }
};

TEST_F(HeldTypingTest, KeysTypedMeanwhileFollowTheTakenPasteAndTheCaretMove)
{
    // The user types Shift and "W" on during the replacement.
    keyboard.typeWhileHeld(56); // Shift
    keyboard.typeWhileHeld(13); // W
    pasteTakenAfter(0.012);
    const std::vector<std::size_t> writtenAfter = replace();

    std::vector<Action> expected{at(0, Kind::watchTyping), at(0, Kind::hold),
                                 at(0, Kind::beginPostedKeys)};
    appendStroke(expected, 0, VirtualKeyCode::deleteKey, plainStroke);
    appendStroke(expected, 0, VirtualKeyCode::deleteKey, plainStroke);
    appendStroke(expected, 0, VirtualKeyCode::v, commandStroke);
    expected.push_back(at(0, Kind::letPostedKeysThrough));
    // Polled every 5 ms: the count that changed at 12 ms is seen at 15 ms. The caret moves go
    // out in front of the keys typed so far.
    expected.push_back(at(0.015, Kind::beginPostedKeys));
    appendStroke(expected, 0.015, VirtualKeyCode::leftArrow, plainStroke);
    expected.push_back(at(0.015, Kind::letPostedKeysThrough));
    appendStroke(expected, 0.015, 56, 0);
    appendStroke(expected, 0.015, 13, 0);
    expected.push_back(at(0.015, Kind::release));
    expectTimes(keyboard.actions(), expected);
    // Watched before the last look, and written only once the typing is held.
    EXPECT_EQ(writtenAfter, std::vector<std::size_t>{2});
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(keyboard.isHolding());
}

TEST_F(HeldTypingTest, APasteNeverTakenLetsTheKeyboardGoAfterTheBound)
{
    keyboard.typeWhileHeld(13);
    replace();
    ASSERT_FALSE(keyboard.actions().empty());
    EXPECT_EQ(keyboard.actions().back().kind, Kind::release);
    EXPECT_NEAR(keyboard.actions().back().time, start + KeyStrokePoster::pasteTakenLimit, 1e-6);
    EXPECT_EQ(results, std::vector<bool>{true});
}

// The scheduler of a busy machine: every short pause ends four times later than asked.
class BusyMachineScheduler final : public Scheduler {
public:
    explicit BusyMachineScheduler(ManualClock &clock)
        : m_clock(clock)
    {
    }
    TaskId schedule(double delaySeconds, std::function<void()> task) override
    {
        return m_clock.schedule(delaySeconds < 0.1 ? delaySeconds * 4 : delaySeconds,
                                std::move(task));
    }
    void cancel(TaskId id) override { m_clock.cancel(id); }

private:
    ManualClock &m_clock;
};

TEST_F(HeldTypingTest, TheBoundOfAPasteNeverTakenIsKeptOnABusyMachine)
{
    BusyMachineScheduler busy(clock);
    KeyStrokePoster busyPoster{keyboard, keyboard, permissions, busy};
    busyPoster.holdTypingWith(keyboard, [] { return std::uint64_t(0); });
    busyPoster.postSnippetReplacement(2, 0, [] { return true; }, recordResult());
    clock.advance(5);
    ASSERT_FALSE(keyboard.actions().empty());
    EXPECT_EQ(keyboard.actions().back().kind, Kind::release);
    EXPECT_NEAR(keyboard.actions().back().time, start + KeyStrokePoster::pasteTakenLimit, 1e-6);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(HeldTypingTest, EveryWayOutEndsTheWatchAndTheHold)
{
    struct Case {
        const char *name;
        TypingHold::Outcome outcome;
        bool writeSucceeds;
        std::vector<Kind> actions;
        bool posted;
        TypingHold::Outcome letThrough = TypingHold::Outcome::held;
        // Whether the clipboard was asked to take the snippet.
        bool written = true;
    };
    const std::vector<Case> cases{
        // A key reached the window first: nothing is typed, the text stays as typed, and the
        // clipboard as it was.
        {"key came first",
         TypingHold::Outcome::keyCameFirst,
         true,
         {Kind::watchTyping, Kind::hold},
         false,
         TypingHold::Outcome::held,
         false},
        // No window has the focus, or another program holds a keyboard: the same.
        {"hold refused",
         TypingHold::Outcome::refused,
         true,
         {Kind::watchTyping, Kind::hold},
         false,
         TypingHold::Outcome::held,
         false},
        // The user typed on before the write (or it failed): the keyboards are given back.
        {"write says no",
         TypingHold::Outcome::held,
         false,
         {Kind::watchTyping, Kind::hold, Kind::release},
         false},
        // The user's keys kept coming among the posted ones: those were taken back, and the
        // user's keys given back as typed.
        {"keys among the posted ones",
         TypingHold::Outcome::held,
         true,
         {Kind::watchTyping, Kind::hold, Kind::beginPostedKeys, Kind::keyDown, Kind::keyUp,
          Kind::keyDown, Kind::keyUp, Kind::letPostedKeysThrough, Kind::release},
         false,
         TypingHold::Outcome::keyCameFirst},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingKeyboard local(clock);
        KeyStrokePoster localPoster(local, local, permissions, clock);
        localPoster.holdTypingWith(local, [] { return std::uint64_t(0); });
        local.setHoldOutcome(c.outcome);
        local.setLetThroughOutcome(c.letThrough);
        results.clear();
        bool written = false;
        localPoster.postSnippetReplacement(
            1, 0,
            [&] {
                written = true;
                return c.writeSucceeds;
            },
            recordResult());
        clock.advance(2);
        std::vector<Kind> kinds;
        for (const Action &action : local.actions())
            kinds.push_back(action.kind);
        EXPECT_EQ(kinds, c.actions);
        EXPECT_EQ(results, std::vector<bool>{c.posted});
        EXPECT_EQ(written, c.written);
        EXPECT_FALSE(local.isHolding());
        // A later replacement is watched afresh.
        local.setHoldOutcome(TypingHold::Outcome::held);
        local.setLetThroughOutcome(TypingHold::Outcome::held);
        localPoster.postSnippetReplacement(1, 0, {}, recordResult());
        clock.advance(2);
        EXPECT_EQ(local.actions().back().kind, Kind::release);
    }

    // The program ends while the paste is awaited: the kept keys are typed and the keyboards
    // given back.
    std::optional<KeyStrokePoster> ending;
    ending.emplace(keyboard, keyboard, permissions, clock);
    ending->holdTypingWith(keyboard, [] { return std::uint64_t(0); });
    keyboard.typeWhileHeld(13);
    ending->postSnippetReplacement(1, 0, {}, recordResult());
    clock.advance(0.1);
    ASSERT_TRUE(keyboard.isHolding());
    ending.reset();
    EXPECT_FALSE(keyboard.isHolding());
    const std::vector<Action> events = keyboard.keyEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Kind::keyUp);
    EXPECT_EQ(events.back().key, 13u);
}

// A paste chosen in the picker: the typing is held from the choice, before the focus goes back
// to the window pasted into. The keys the picker's window took in before the hold began, and
// those held, follow the paste once the window has taken it.
TEST_F(HeldTypingTest, KeysTypedFromAChoiceOnFollowThePasteOnceTaken)
{
    poster.holdTypingUntilPaste();
    ASSERT_TRUE(keyboard.isHolding());
    EXPECT_TRUE(poster.setAsideKeyTypedMeanwhile(53, true));
    keyboard.typeWhileHeld(7);
    // The focus comes back 30 ms later; the window takes the paste 12 ms after its chord.
    clock.advance(0.030);
    pasteTakenAfter(0.012);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(2);

    std::vector<Action> expected{at(0, Kind::watchTyping), at(0, Kind::hold),
                                 {Kind::setAside, start, 53, 1},
                                 at(0.030, Kind::beginPostedKeys)};
    appendStroke(expected, 0.030, VirtualKeyCode::v, command);
    expected.push_back(at(0.030, Kind::letPostedKeysThrough));
    appendStroke(expected, 0.045, 7, 0);
    expected.push_back(at(0.045, Kind::release));
    expectTimes(keyboard.actions(), expected);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(poster.setAsideKeyTypedMeanwhile(53, false)) << "nothing is held any more";
}

TEST_F(HeldTypingTest, AHoldForAPasteThatDoesNotComeEndsAtTheBoundOrWhenGivenUp)
{
    poster.holdTypingUntilPaste();
    clock.advance(0.2);
    ASSERT_TRUE(keyboard.isHolding());
    poster.endHoldWithoutPaste();
    EXPECT_FALSE(keyboard.isHolding());
    EXPECT_NEAR(keyboard.actions().back().time, start + 0.2, 1e-9);

    poster.holdTypingUntilPaste();
    ASSERT_TRUE(keyboard.isHolding());
    clock.advance(2);
    EXPECT_FALSE(keyboard.isHolding());
    EXPECT_NEAR(keyboard.actions().back().time, start + 0.2 + KeyStrokePoster::pasteTakenLimit,
                1e-9);

    // A paste that holds the typing itself (asked for by a hot key, once its key is up) takes
    // whatever the hold answers, and pastes.
    keyboard.setHoldOutcome(TypingHold::Outcome::keyCameFirst);
    poster.postPasteKeystroke({}, recordResult());
    clock.advance(2);
    EXPECT_EQ(keyboard.keyEvents().size(), 2u);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(HeldTypingTest, WhereTheTypingCannotBeHeldTheReplacementWaitsForModifiersAsWithout)
{
    keyboard.setHoldOutcome(TypingHold::Outcome::unavailable);
    keyboard.holdModifiersUntil(EventFlag::shift, start + 0.015);
    replace();
    const std::vector<Action> events = keyboard.keyEvents();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_NEAR(events.front().time, start + 0.020, 1e-9) << "after Shift was let go";
    EXPECT_NEAR(events.back().time, start + 0.020 + KeyStrokePoster::pasteToCaretPause, 1e-9);
    EXPECT_EQ(results, std::vector<bool>{true});
}

} // namespace
} // namespace pellora
