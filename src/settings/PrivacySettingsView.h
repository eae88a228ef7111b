#pragma once

#include "model/ExcludedApplication.h"

#include <QScrollArea>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace pellora {

class ApplicationChoiceErrorLabel;
class Clock;
class InstalledApplications;
class StatusRow;
class ViewModel;
class Workspace;

// The Privacy section: monitoring and the capture state with pause, resume and ignore-next,
// clearing the last minutes, the stored formats, the analytics consent and the excluded
// applications. Every value is the view model's and every action a view-model operation; the
// pane's only state is the built-in exclusion whose removal waits for confirmation.
class PrivacySettingsView : public QScrollArea {
    Q_OBJECT

public:
    // Chooses the application to exclude; the .desktop file, none when cancelled. The default
    // runs the application chooser.
    using ApplicationPicker = std::function<std::optional<QString>(QWidget *parent)>;

    PrivacySettingsView(ViewModel &viewModel, const Clock &clock, const Workspace &workspace,
                        InstalledApplications &installedApplications, QWidget *parent = nullptr);

    void setApplicationPicker(ApplicationPicker picker) { m_pickApplication = std::move(picker); }

    // What a row's "Remove" does: a user's entry goes at once, a built-in one asks first.
    void requestRemoval(const ExcludedApplication &application);
    const std::optional<ExcludedApplication> &pendingDefaultRemoval() const
    {
        return m_confirmsDefaultRemoval;
    }
    // The confirmation on screen while a built-in removal waits; none otherwise.
    QMessageBox *removalConfirmation() const { return m_confirmation; }

    // "Add Application…": the chooser, then the view model's check of the chosen file.
    void chooseApplicationToExclude();

private:
    QWidget *monitoringSection();
    QWidget *storedFormatsSection();
    QWidget *analyticsConsentSection();
    QWidget *excludedApplicationsSection();
    QWidget *excludedApplicationRow(const ExcludedApplication &application);
    void renderStatus();
    void renderExcludedApplications();
    void confirmDefaultRemoval(const ExcludedApplication &application);

    ViewModel &m_viewModel;
    const Clock &m_clock;
    const Workspace &m_workspace;
    ApplicationPicker m_pickApplication;
    std::optional<ExcludedApplication> m_confirmsDefaultRemoval;
    QMessageBox *m_confirmation = nullptr;

    StatusRow *m_status = nullptr;
    QPushButton *m_resume = nullptr;
    QPushButton *m_ignoreNextCopy = nullptr;
    QVBoxLayout *m_excludedRows = nullptr;
    ApplicationChoiceErrorLabel *m_choiceError = nullptr;
};

} // namespace pellora
