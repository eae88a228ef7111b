#pragma once

#include "picker/WindowForward.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace pellora {

class AccessibilityAnnouncer;
class AccessibilityBus;
class PelloraAnalytics;
class PelloraOnboardingView;
class ViewModel;

// Shows the onboarding sheet whenever the view model asks for it (at first run, and when the
// privacy guide is opened) and closes it when the view model stops asking. Every presentation
// is a new sheet, so it starts on page one; at most one is open at a time.
class OnboardingPresenter : public QObject {
    Q_OBJECT

public:
    // The window the sheet is shown over at the moment it opens (the settings window while it
    // is open); none gives a window of its own.
    using HostWindow = std::function<QWidget *()>;

    OnboardingPresenter(ViewModel &viewModel, PelloraAnalytics &analytics,
                        AccessibilityAnnouncer &announcer, HostWindow hostWindow = {},
                        QObject *parent = nullptr);
    ~OnboardingPresenter() override;

    // Presents the sheet when the view model asks for it now (the presenter otherwise follows
    // the changes of isOnboardingPresented).
    void presentIfRequested();

    // How the window manager is asked to bring the sheet forward (none: the toolkit asks alone).
    void setAskWindowManager(AskWindowManager ask) { m_askWindowManager = std::move(ask); }

    // The accessibility bus whose state the permission page shows (none: it is not shown). Must
    // outlive the presenter.
    void setAccessibilityBus(const AccessibilityBus *bus) { m_accessibilityBus = bus; }

    // The sheet on screen; none while onboarding is not presented.
    PelloraOnboardingView *sheet() const;

private:
    ViewModel &m_viewModel;
    PelloraAnalytics &m_analytics;
    AccessibilityAnnouncer &m_announcer;
    HostWindow m_hostWindow;
    AskWindowManager m_askWindowManager;
    const AccessibilityBus *m_accessibilityBus = nullptr;
    QPointer<PelloraOnboardingView> m_sheet;
};

} // namespace pellora
