#include "app/FocusReturn.h"
#include "app/PasteDestination.h"
#include "app/TerminalPasteChord.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

constexpr qint64 ownProcess = 100;
const std::optional<QString> ownBundle = QStringLiteral("qen.pellora");

class FakeDestination final : public ActivatablePasteDestination {
public:
    FakeDestination(qint64 pid, std::optional<QString> bundle)
        : pid(pid)
        , bundle(std::move(bundle))
    {
    }
    qint64 processIdentifier() const override { return pid; }
    std::optional<QString> bundleIdentifier() const override { return bundle; }
    bool isTerminated() const override { return terminated; }
    bool activate() override
    {
        ++activations;
        return activates;
    }
    bool isActiveAndFrontmost() override
    {
        ++checks;
        return frontmostFromCheck > 0 && checks >= frontmostFromCheck;
    }

    qint64 pid;
    std::optional<QString> bundle;
    bool isOnAnotherWorkspace() override { return onAnotherWorkspace; }

    bool terminated = false;
    bool activates = true;
    bool onAnotherWorkspace = false;
    int activations = 0;
    int checks = 0;
    int frontmostFromCheck = 0; // 0: never
};

std::shared_ptr<FakeDestination> app(qint64 pid, std::optional<QString> bundle)
{
    return std::make_shared<FakeDestination>(pid, std::move(bundle));
}

TEST(PasteDestinationTest, EligibilityComparesProcessAndOptionalBundleIdentifiers)
{
    struct Case {
        qint64 pid;
        std::optional<QString> bundle;
        bool terminated;
        bool eligible;
    };
    const Case cases[] = {
        {200, QStringLiteral("org.gnome.TextEditor"), false, true},
        {200, std::nullopt, false, true}, // absent differs from present
        {200, QStringLiteral("org.gnome.TextEditor"), true, false},
        {ownProcess, QStringLiteral("org.gnome.TextEditor"), false, false},
        {200, ownBundle, false, false}, // another copy of Pellora
    };
    for (const Case &c : cases) {
        const auto candidate = app(c.pid, c.bundle);
        candidate->terminated = c.terminated;
        EXPECT_EQ(isEligiblePasteDestination(candidate.get(), ownProcess, ownBundle), c.eligible)
            << c.pid << " " << c.bundle.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_FALSE(isEligiblePasteDestination(nullptr, ownProcess, ownBundle));
    // Without a bundle identifier of our own, an application without one is ours.
    EXPECT_FALSE(isEligiblePasteDestination(app(200, std::nullopt).get(), ownProcess,
                                            std::nullopt));
}

TEST(PasteDestinationTest, ResolutionTakesFrontmostThenCandidatesThenRemembered)
{
    const auto editor = app(200, QStringLiteral("org.gnome.TextEditor"));
    const auto terminal = app(300, QStringLiteral("org.gnome.Terminal"));
    const auto remembered = app(400, QStringLiteral("firefox"));
    const auto ourselves = app(ownProcess, ownBundle);

    EXPECT_EQ(resolvePasteDestination(editor, {terminal}, remembered, ownProcess, ownBundle),
              editor);
    EXPECT_EQ(resolvePasteDestination(ourselves, {terminal}, remembered, ownProcess, ownBundle),
              terminal);
    terminal->terminated = true;
    EXPECT_EQ(resolvePasteDestination(ourselves, {terminal}, remembered, ownProcess, ownBundle),
              remembered);
    EXPECT_EQ(resolvePasteDestination(ourselves, {}, remembered, ownProcess, ownBundle),
              remembered);
    remembered->terminated = true;
    EXPECT_EQ(resolvePasteDestination(ourselves, {terminal}, remembered, ownProcess, ownBundle),
              nullptr);
    EXPECT_EQ(resolvePasteDestination(nullptr, {}, nullptr, ownProcess, ownBundle), nullptr);
}

TEST(PasteSessionStateTest, SessionsKeepTheDestinationWhileShownAndEndOnce)
{
    PasteSessionState session;
    const auto editor = app(200, QStringLiteral("org.gnome.TextEditor"));
    const auto other = app(300, QStringLiteral("other"));

    session.begin(false, [&] { return PasteDestination(editor); });
    EXPECT_EQ(session.activeToken, 1);
    EXPECT_EQ(session.destination, editor);
    // Opening again while shown: same destination, new token.
    session.begin(true, [&] { return PasteDestination(other); });
    EXPECT_EQ(session.activeToken, 2);
    EXPECT_EQ(session.destination, editor);

    // Ending without reactivation keeps the destination for the next session.
    EXPECT_EQ(session.endPasteSession(false), nullptr);
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(session.destination, editor);
    // No open session: nothing happens.
    EXPECT_EQ(session.endPasteSession(true), nullptr);
    EXPECT_EQ(session.destination, editor);

    session.begin(true, [&] { return PasteDestination(other); });
    EXPECT_EQ(session.endPasteSession(true), editor);
    EXPECT_EQ(session.destination, nullptr);

    // A destination that quit is taken out but not returned.
    session.begin(false, [&] { return PasteDestination(other); });
    other->terminated = true;
    EXPECT_EQ(session.endPasteSession(true), nullptr);
    EXPECT_EQ(session.destination, nullptr);
}

struct FocusOutcome {
    std::optional<bool> returned;
    int calls = 0;
};

FocusOutcome runFocusReturn(ManualClock &clock, std::shared_ptr<FakeDestination> destination,
                            double seconds = 1.0)
{
    auto outcome = std::make_shared<FocusOutcome>();
    FocusReturn::start(destination, ownProcess, clock, [outcome](bool returned) {
        outcome->returned = returned;
        ++outcome->calls;
    });
    EXPECT_FALSE(outcome->returned.has_value()) << "never inside start()";
    for (int step = 0; step < int(seconds / 0.001); ++step)
        clock.advance(0.001);
    return *outcome;
}

TEST(FocusReturnTest, TheSixtiethCheckStillPastesTheSixtyFirstNeverComes)
{
    ManualClock clock;
    const auto onSixtieth = app(200, QStringLiteral("editor"));
    onSixtieth->frontmostFromCheck = 60;
    FocusOutcome outcome = runFocusReturn(clock, onSixtieth);
    EXPECT_EQ(outcome.returned, true);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(onSixtieth->checks, 60);
    EXPECT_EQ(onSixtieth->activations, 1);

    const auto onSixtyFirst = app(200, QStringLiteral("editor"));
    onSixtyFirst->frontmostFromCheck = 61;
    const double started = clock.monotonicSeconds();
    auto gaveUpAt = std::make_shared<double>(0);
    FocusReturn::start(onSixtyFirst, ownProcess, clock, [&, gaveUpAt](bool returned) {
        EXPECT_FALSE(returned);
        *gaveUpAt = clock.monotonicSeconds() - started;
    });
    for (int step = 0; step < 1000; ++step)
        clock.advance(0.001);
    EXPECT_EQ(onSixtyFirst->checks, 60);
    // 60 checks, each followed by a 10 ms sleep: about 0.6 s.
    EXPECT_NEAR(*gaveUpAt, 0.6, 0.0015);
}

TEST(FocusReturnTest, AWindowOnAnotherWorkspaceIsWaitedForLonger)
{
    ManualClock clock;
    const auto elsewhere = app(200, QStringLiteral("editor"));
    elsewhere->onAnotherWorkspace = true;
    elsewhere->frontmostFromCheck = 250;
    FocusOutcome outcome = runFocusReturn(clock, elsewhere, 3.0);
    EXPECT_EQ(outcome.returned, true);
    EXPECT_EQ(elsewhere->checks, 250);

    const auto never = app(200, QStringLiteral("editor"));
    never->onAnotherWorkspace = true;
    outcome = runFocusReturn(clock, never, 3.1);
    EXPECT_EQ(outcome.returned, false);
    EXPECT_EQ(never->checks, FocusReturn::maximumChecksAcrossWorkspaces);
}

TEST(FocusReturnTest, RefusedDestinationsFallBackWithoutWaiting)
{
    ManualClock clock;
    const auto quit = app(200, QStringLiteral("editor"));
    quit->terminated = true;
    const auto ourselves = app(ownProcess, QStringLiteral("other"));
    const auto unreachable = app(200, QStringLiteral("editor"));
    unreachable->activates = false;
    for (const auto &destination : {quit, ourselves, unreachable}) {
        FocusOutcome outcome = runFocusReturn(clock, destination, 0.002);
        EXPECT_EQ(outcome.returned, false);
        EXPECT_EQ(destination->checks, 0);
    }
    EXPECT_EQ(quit->activations, 0);
    EXPECT_EQ(ourselves->activations, 0);

    // Quitting while being waited for ends the wait at the next check.
    const auto quitsLater = app(200, QStringLiteral("editor"));
    auto outcome = std::make_shared<FocusOutcome>();
    FocusReturn::start(quitsLater, ownProcess, clock,
                       [outcome](bool returned) { outcome->returned = returned; });
    clock.advance(0.025);
    quitsLater->terminated = true;
    clock.advance(0.010);
    EXPECT_EQ(outcome->returned, false);
    EXPECT_EQ(quitsLater->checks, 3);
}

TEST(TerminalPasteChordTest, TerminalsByWindowClassOrDesktopIdTakeCtrlShiftV)
{
    for (const char *name : {"gnome-terminal-server", "Gnome-terminal", "konsole",
                             "org.kde.konsole.desktop", "xfce4-terminal", "Tilix", "terminator",
                             "Alacritty", "kitty", "org.wezfurlong.wezterm"})
        EXPECT_TRUE(pastesWithCtrlShiftV({QStringLiteral("x"), QString::fromUtf8(name)}))
            << name;
    for (const char *name : {"gedit", "org.gnome.TextEditor", "firefox", "terminal-notes", ""})
        EXPECT_FALSE(pastesWithCtrlShiftV({QString::fromUtf8(name)})) << name;
    EXPECT_FALSE(pastesWithCtrlShiftV({}));
}

TEST(TerminalPasteChordTest, EachWindowPastesWithItsKeysAndOtherTerminalsWithNone)
{
    const std::vector<std::pair<QStringList, PasteChord>> cases{
        {{u"org.gnome.TextEditor"_qs, u"gnome-text-editor"_qs}, PasteChord::ctrlV},
        {{u"firefox"_qs}, PasteChord::ctrlV},
        {{}, PasteChord::ctrlV},
        {{u"xfce4-terminal"_qs, u"Xfce4-terminal"_qs}, PasteChord::ctrlShiftV},
        {{u"org.gnome.Terminal.desktop"_qs, u"gnome-terminal-server"_qs}, PasteChord::ctrlShiftV},
        {{u"debian-xterm"_qs, u"xterm"_qs, u"XTerm"_qs}, PasteChord::shiftInsert},
        {{u"debian-uxterm"_qs, u"uxterm"_qs, u"UXTerm"_qs}, PasteChord::shiftInsert},
        {{u"urxvt"_qs, u"URxvt"_qs}, PasteChord::shiftInsert},
        {{u"rxvt-unicode.desktop"_qs, u"urxvtc"_qs}, PasteChord::shiftInsert},
        {{u"st-256color"_qs, u"St"_qs}, PasteChord::none},
        {{u"mlterm"_qs}, PasteChord::none},
        {{u"com.example.SomeTerminal"_qs}, PasteChord::none},
    };
    for (const auto &[names, chord] : cases)
        EXPECT_EQ(pasteChordFor(names), chord) << names.join(u' ').toStdString();
}

} // namespace
} // namespace pellora
