#pragma once

#include <QScrollArea>

class QCheckBox;
class QPushButton;

namespace pellora {

class ColoredLabel;
class MessagePanel;
class SegmentedChoice;
class StatusRow;
struct SettingsEnvironment;

// The General pane: accessibility mode, whether automatic pasting works and how to repair it,
// whether the accessibility bus is on, launching at login, the appearance, and the last
// login-item and paste failures. Every value comes from the view model, the accessibility bus
// and the paster; showing the pane re-reads the permissions.
class GeneralSettingsView : public QScrollArea {
    Q_OBJECT

public:
    explicit GeneralSettingsView(SettingsEnvironment &environment, QWidget *parent = nullptr);

    // Shows the current state; writes nothing.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void requestAccessibilityAccess();
    void checkPermissionsAgain();

    SettingsEnvironment &m_environment;
    QCheckBox *m_accessibilityMode = nullptr;
    ColoredLabel *m_accessibilityNote = nullptr;
    StatusRow *m_automaticPaste = nullptr;
    ColoredLabel *m_explanation = nullptr;
    StatusRow *m_accessibilityGrant = nullptr;
    StatusRow *m_keyboardEventPosting = nullptr;
    StatusRow *m_accessibilityBus = nullptr;
    StatusRow *m_secureInput = nullptr;
    ColoredLabel *m_guidance = nullptr;
    QPushButton *m_secureInputCheckAgain = nullptr;
    QWidget *m_permissionActions = nullptr;
    QPushButton *m_allowAccessibility = nullptr;
    StatusRow *m_monitoring = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    SegmentedChoice *m_appearance = nullptr;
    MessagePanel *m_loginItem = nullptr;
    MessagePanel *m_lastError = nullptr;
};

} // namespace pellora
