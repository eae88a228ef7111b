#pragma once

#include <QDialog>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace pellora {

class AccessibilityAnnouncer;
class AccessibilityBus;
class PelloraAnalytics;
class SettingsSymbolLabel;
class StatusRow;
class ViewModel;

// The three-page first-run sheet: welcome, the privacy rules, the one permission, and the
// user's choice of whether monitoring starts. It keeps no state beyond its page: every lasting
// effect is a view-model operation. Each presentation is a new sheet and starts on page one.
//
// At the first run it cannot be dismissed without a choice: Escape and the window's close button
// do nothing, and no button answers Return. Reopened later as the privacy guide, Escape and the
// close button put it away and change nothing. It closes when the view model lowers
// isOnboardingPresented, which the two finishing buttons do through completeOnboarding.
class PelloraOnboardingView : public QDialog {
    Q_OBJECT

public:
    // With an accessibility bus, the permission page shows its state beside the paste's, as
    // typed keywords need it.
    PelloraOnboardingView(ViewModel &viewModel, PelloraAnalytics &analytics,
                          AccessibilityAnnouncer &announcer, QWidget *parent = nullptr,
                          const AccessibilityBus *accessibilityBus = nullptr);

    int page() const { return m_page; }
    QLabel *heading() const { return m_heading; }

    // "Back" and "Continue" move one page; the page stays within the three.
    void goBack();
    void goForward();

    // Whether the sheet shows the guide, after the first run's choice was made.
    bool isGuide() const { return m_isGuide; }

public Q_SLOTS:
    // Escape: the first run's sheet stays until one of its two choices is made; the guide goes.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addFooterButton(const QString &title, bool prominent);
    void setPage(int page);
    void render();
    void renderPermissionBlock();
    void applySize();
    void applyColorScheme();
    void requestAccessibility();
    void focusHeading();
    void closeWhenFinished();

    ViewModel &m_viewModel;
    PelloraAnalytics &m_analytics;
    AccessibilityAnnouncer &m_announcer;
    const AccessibilityBus *m_accessibilityBus;
    const bool m_isGuide;
    int m_page = 0;

    SettingsSymbolLabel *m_symbol = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_stepCaption = nullptr;
    QLabel *m_body = nullptr;
    QWidget *m_permissionBlock = nullptr;
    StatusRow *m_status = nullptr;
    StatusRow *m_accessibilityBusStatus = nullptr;
    QPushButton *m_allowAccessibility = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_startOff = nullptr;
    QPushButton *m_startOn = nullptr;
};

} // namespace pellora
