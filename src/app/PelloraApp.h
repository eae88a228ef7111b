#pragma once

#include "app/RunModes.h"
#include "picker/WindowForward.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellora {

class ContentView;
class LaunchSequence;

// The application: builds every long-lived object once, in a fixed order, wires them together
// and keeps them until the process ends. A test run builds the same graph over test instances:
// its own history folder and defaults suite, an in-memory pasteboard (never the user's
// clipboard), fixed permission answers, no update check and no capture.
class PelloraApp {
public:
    explicit PelloraApp(RunModes modes);
    ~PelloraApp();
    PelloraApp(const PelloraApp &) = delete;
    PelloraApp &operator=(const PelloraApp &) = delete;

    // The history folder of the run: the test run's own, else the default (empty when it
    // cannot be known: the history store then says why).
    static QString historyFolder(const RunModes &modes);

    // Hands the launch what each of its steps does, once this copy has settled that it is the
    // one that runs: the delegate's launch work, the interface, the picker shown to a later
    // copy. False when it must end at once. The sequence must outlive the application.
    bool finishLaunching(LaunchSequence &launch);
    // What a quit does before its save, for a desktop that goes on: the pasteboard is no longer
    // watched, the interface goes (its windows, triggers and tray icon) and a key that a paste
    // holds down is let go. Nothing after the save touches the X server.
    void prepareToEnd();
    // The history's tidying at the end (every change is on disk already): its journal folded
    // into the manifest, written whole at most once; then a history folder made up for a test
    // run is removed.
    void finishSaving();

    const RunModes &modes() const { return m_modes; }

private:
    // The interface, in the steps the launch runs: the windows' icon, the tray icon and its
    // controller (which takes over the hot keys grabbed before), then the typing triggers, the
    // onboarding sheet and the problems found at start-up.
    std::vector<std::function<void()>> interfaceSteps(const std::optional<QString> &launchNotice);
    // The delegate, made and started: false when this copy must end.
    bool startDelegate();
    // The hot-key connection and, in a normal run, the global hot keys registered.
    void grabHotKeys();
    void makeMenuController();
    void finishInterface(const std::optional<QString> &launchNotice);
    ContentView *makeSettingsWindow();
    // Asks the window manager, as a pager does, to bring one of our windows forward.
    AskWindowManager askWindowManager();
    // A normal run grabs the global hot keys; a test run never does.
    bool registersHotKeys() const { return !m_modes.isTestRun; }
    // The windows, triggers and controllers go, before the view model they show.
    void endInterface();

    struct Objects;
    RunModes m_modes;
    std::unique_ptr<Objects> m_objects;
};

} // namespace pellora
