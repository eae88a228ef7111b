#pragma once

#include <QScrollArea>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace pellora {

class AccessibilityBus;
class ApplicationChoiceErrorLabel;
class ColoredLabel;
class InstalledApplications;
class SegmentedChoice;
class ViewModel;
class Workspace;

// The Features section: text and QR recognition with its mode, the paste queue with its fixed
// Paste Next shortcut, and snippet expansion with its permission warning, what it says of the
// accessibility bus and the applications in which keywords are never expanded. No state of its
// own: every control is bound to the view model, the bus notice follows `accessibilityBus`,
// and the exclusion list changes only through its add and remove operations.
class FeatureSettingsView : public QScrollArea {
    Q_OBJECT

public:
    // Chooses the application to exclude; the .desktop file, none when cancelled.
    using ApplicationPicker = std::function<std::optional<QString>(QWidget *parent)>;

    // `accessibilityBus` null: nothing is said of the bus. It must outlive the pane.
    FeatureSettingsView(ViewModel &viewModel, const Workspace &workspace,
                        InstalledApplications &installedApplications,
                        const AccessibilityBus *accessibilityBus = nullptr,
                        QWidget *parent = nullptr);

    void setApplicationPicker(ApplicationPicker picker) { m_pickApplication = std::move(picker); }

    // "Add Application…" of the expansion exclusions.
    void chooseExpansionExclusion();

private:
    QWidget *recognitionSection();
    QWidget *pasteQueueSection();
    QWidget *snippetExpansionSection();
    void renderRecognitionMode();
    void renderQueueShortcutError();
    void renderPermissionWarning();
    void renderAccessibilityBusNotice();
    void renderExclusions();

    ViewModel &m_viewModel;
    const Workspace &m_workspace;
    const AccessibilityBus *m_accessibilityBus;
    ApplicationPicker m_pickApplication;

    QWidget *m_modePicker = nullptr;
    SegmentedChoice *m_modes = nullptr;
    QLabel *m_queueShortcutError = nullptr;
    QWidget *m_permissionWarning = nullptr;
    QWidget *m_accessibilityBusNotice = nullptr;
    ColoredLabel *m_accessibilityBusText = nullptr;
    ColoredLabel *m_accessibilityBusCommand = nullptr;
    QVBoxLayout *m_exclusionRows = nullptr;
    ApplicationChoiceErrorLabel *m_choiceError = nullptr;
};

} // namespace pellora
