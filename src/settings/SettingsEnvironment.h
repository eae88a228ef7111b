#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace pellora {

class AccessibilityBus;
class AppUpdateController;
class KeyEventPaster;
class Clock;
class InstalledApplications;
class PelloraAnalytics;
class ViewModel;
class Workspace;

// What the settings window and its panes read and call, handed in by whoever opens the
// window. Every reference must outlive the window.
struct SettingsEnvironment {
    ViewModel &viewModel;
    // The paster: its last failure is shown in General.
    KeyEventPaster &scriptRunner;
    // The events the panes send themselves (not through view-model operations).
    PelloraAnalytics &analytics;
    // The update checker whose status the sidebar and About show; none while the application
    // has no update checker.
    AppUpdateController *updateController = nullptr;
    // Makes the first-run onboarding sheet, a dialog over parent; the window shows it whenever
    // the view model asks for onboarding. Empty: no sheet is shown.
    std::function<QDialog *(QWidget *parent)> makeOnboardingSheet = {};
    // Told true when the shortcut recorder starts listening and false when it stops: the
    // application lets go of its global picker shortcut meanwhile, so that pressing the
    // current combination reaches the recorder instead of opening the picker. Empty: nothing
    // is released.
    std::function<void(bool recording)> shortcutRecordingChanged = {};
    // The desktop services of the Privacy and Features panes: the clock that pausing and
    // ignoring count from, the applications whose icons the exclusion lists show, and the
    // installed applications the chooser offers. None: the system clock and this desktop's
    // XDG application folders.
    const Clock *clock = nullptr;
    const Workspace *workspace = nullptr;
    InstalledApplications *installedApplications = nullptr;
    // Whether the desktop's accessibility bus is on, which snippet keywords need: General
    // shows it and Features says how to turn it on. None: the panes say nothing of it.
    const AccessibilityBus *accessibilityBus = nullptr;
};

} // namespace pellora
