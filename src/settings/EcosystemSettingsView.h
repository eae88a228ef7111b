#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class QPushButton;

namespace pellora {

class ColoredLabel;
class SettingsPanel;
class SettingsSymbolLabel;
class ViewModel;

// The dialogs the Ecosystem pane opens, replaceable so tests need no desktop dialog.
struct EcosystemDialogs {
    // The file a backup is exported to; none when the user cancels.
    std::function<std::optional<QString>(QWidget *parent)> chooseExportFile;
    // The backup (or JSON) file to validate; none when the user cancels.
    std::function<std::optional<QString>(QWidget *parent)> chooseImportFile;
    // Whether the user confirms deleting the private cloud data.
    std::function<bool(QWidget *parent)> confirmCloudDeletion;

    // The desktop's save and open dialogs and a confirmation message box.
    static EcosystemDialogs desktop();
};

// The Ecosystem section: portable backup with its password, the import summary of a validated
// backup, private sync, the automation note and the outcome lines. Everything it shows follows
// the view model; the password lives only in its field and is wiped when the pane goes.
class EcosystemSettingsView : public QScrollArea {
    Q_OBJECT

public:
    explicit EcosystemSettingsView(ViewModel &viewModel,
                                   EcosystemDialogs dialogs = EcosystemDialogs::desktop(),
                                   QWidget *parent = nullptr);
    ~EcosystemSettingsView() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    SettingsPanel *makeBackupPanel();
    SettingsPanel *makeSyncPanel();
    SettingsPanel *makeAutomationPanel();
    QWidget *makeOutcomeLine(const QString &name, SettingsSymbolLabel *&symbol,
                             ColoredLabel *&text);
    // The outcome lines follow the control that was used: below the backup buttons, or at the
    // end of the sync panel.
    void showOutcomeIn(SettingsPanel *panel, int row);
    void showOutcomeInBackupPanel();
    void showOutcomeInSyncPanel();

    void chooseBackupExportFile();
    void chooseBackupImportFile();
    void confirmCloudDeletion();
    void wipePassword();

    void refresh();
    void refreshButtons();
    void refreshImportSummary();
    void refreshSync();
    void refreshOutcome();

    ViewModel &m_viewModel;
    EcosystemDialogs m_dialogs;

    QVBoxLayout *m_content;
    // The message and error lines, together, in the panel whose control was used last.
    QWidget *m_outcome;
    SettingsPanel *m_backupPanel = nullptr;
    SettingsPanel *m_syncPanel = nullptr;
    int m_backupOutcomeRow = 0;

    QCheckBox *m_encrypt;
    QLineEdit *m_password;
    QPushButton *m_export;
    QPushButton *m_validate;
    QProgressBar *m_progress;
    SettingsPanel *m_summary = nullptr; // only while a validated plan waits
    // The summary's import button, kept in view while the pane grows around it.
    QPointer<QWidget> m_summaryAction;
    QCheckBox *m_sync;
    ColoredLabel *m_syncStatus;
    QPushButton *m_deleteCloudData;
    QWidget *m_messageLine;
    SettingsSymbolLabel *m_messageSymbol;
    ColoredLabel *m_message;
    QWidget *m_errorLine;
    SettingsSymbolLabel *m_errorSymbol;
    ColoredLabel *m_error;
};

} // namespace pellora
