#pragma once

#include "settings/SettingsSection.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <map>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellora {

class ColoredLabel;
class SidebarButton;
class SettingsSymbolLabel;
struct SettingsEnvironment;

// The settings window: the section list in a fixed-width sidebar, a hairline, and the selected
// section's title, subtitle and pane. It applies the appearance setting, the larger size of
// accessibility mode and the onboarding sheet whenever the view model asks for it. It opens on
// General; the selection is not kept anywhere.
class ContentView : public QWidget {
    Q_OBJECT

public:
    explicit ContentView(SettingsEnvironment &environment, QWidget *parent = nullptr);
    ~ContentView() override;

    SettingsSection selectedSection() const { return m_selectedSection; }
    void selectSection(SettingsSection section);
    // The pane now shown.
    QWidget *currentPane() const { return m_pane; }
    // The onboarding sheet while it is shown.
    QDialog *onboardingSheet() const { return m_onboardingSheet; }

    QSize sizeHint() const override;

    static constexpr int sidebarWidth = 172;

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeSidebar();
    QWidget *makeDetail();
    void applyAppearance();
    void applyAccessibilityMode();
    void refreshUpdateRow();
    void followOnboardingRequest();
    void moveSelection(int step);

    SettingsEnvironment &m_environment;
    SettingsSection m_selectedSection = SettingsSection::general;
    std::map<SettingsSection, SidebarButton *> m_sidebarButtons;
    QPushButton *m_updateButton = nullptr;
    QWidget *m_updateStatus = nullptr;
    QWidget *m_updateDot = nullptr;
    ColoredLabel *m_updateStatusTitle = nullptr;
    QLabel *m_title = nullptr;
    ColoredLabel *m_subtitle = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QWidget *m_pane = nullptr;
    QPointer<QDialog> m_onboardingSheet;
    bool m_applyingAppearance = false;
};

} // namespace pellora
