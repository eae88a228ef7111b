#include "settings/EcosystemSettingsView.h"

#include "backup/PrivateCloudSyncCoordinator.h"
#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "settings/EcosystemSettingsModel.h"
#include "settings/EcosystemSettingsTexts.h"
#include "settings/FileDialogFolder.h"
#include "settings/LabeledRow.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "viewmodel/ViewModel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace pellora {

namespace texts = ecosystemSettingsTexts;

namespace {

const QString messageSymbolName = QStringLiteral("checkmark.circle");
const QString errorSymbolName = QStringLiteral("exclamationmark.triangle");

ColoredLabel *headline(QStringView text, QWidget *parent)
{
    auto *label = new ColoredLabel(text.toString(), parent);
    label->setFont(settingsFonts::headline(label->font()));
    label->setAccessibleName(text.toString());
    return label;
}

// An explanatory line: caption font, secondary colour, wrapped.
ColoredLabel *caption(QStringView text, QWidget *parent)
{
    auto *label = new ColoredLabel(text.toString(), parent);
    label->setFont(settingsFonts::caption(label->font()));
    label->setColor(&AppPalette::secondaryText());
    label->setWrapping();
    return label;
}

QPushButton *button(QStringView title, const QString &name, QWidget *parent)
{
    auto *made = new QPushButton(title.toString(), parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

std::optional<QString> chosenPath(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

EcosystemDialogs EcosystemDialogs::desktop()
{
    EcosystemDialogs dialogs;
    dialogs.chooseExportFile = [](QWidget *parent) {
        QFileDialog dialog(parent);
        FileDialogFolder::prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(texts::backupFileFilter.toString());
        dialog.setDefaultSuffix(texts::backupFileExtension.toString());
        dialog.selectFile(texts::proposedFileName.toString());
        return chosenPath(dialog);
    };
    dialogs.chooseImportFile = [](QWidget *parent) {
        QFileDialog dialog(parent);
        FileDialogFolder::prepare(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile); // one file only
        dialog.setNameFilters(
            {texts::backupFileFilter.toString(), texts::jsonFileFilter.toString()});
        return chosenPath(dialog);
    };
    dialogs.confirmCloudDeletion = [](QWidget *parent) {
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Warning);
        box.setText(texts::deleteConfirmationTitle.toString());
        QPushButton *remove =
            box.addButton(texts::deleteConfirmationAction.toString(), QMessageBox::DestructiveRole);
        QPushButton *cancel =
            box.addButton(texts::deleteConfirmationCancel.toString(), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == remove;
    };
    return dialogs;
}

EcosystemSettingsView::EcosystemSettingsView(ViewModel &viewModel, EcosystemDialogs dialogs,
                                             QWidget *parent)
    : QScrollArea(parent)
    , m_viewModel(viewModel)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("ecosystemSettings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(14);
    m_outcome = new QWidget(content);
    m_outcome->setObjectName(QStringLiteral("ecosystemOutcome"));
    auto *outcome = new QVBoxLayout(m_outcome);
    outcome->setContentsMargins(0, 0, 0, 0);
    outcome->setSpacing(6);
    outcome->addWidget(
        makeOutcomeLine(QStringLiteral("ecosystemMessage"), m_messageSymbol, m_message));
    m_messageLine = m_message->parentWidget();
    outcome->addWidget(makeOutcomeLine(QStringLiteral("ecosystemError"), m_errorSymbol, m_error));
    m_errorLine = m_error->parentWidget();
    m_content->addWidget(m_backupPanel = makeBackupPanel());
    m_content->addWidget(m_syncPanel = makeSyncPanel());
    m_content->addWidget(makeAutomationPanel());
    m_content->addStretch(1);
    showOutcomeInBackupPanel();
    setWidget(content);
    // The content grows once a new part is laid out (the import summary, the outcome lines):
    // the summary's buttons are kept in view then.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_summaryAction && m_summaryAction->isVisibleTo(this))
            ensureWidgetVisible(m_summaryAction, 0, 10);
    });
    viewport()->setAutoFillBackground(false);

    const auto follow = [this](auto signal, void (EcosystemSettingsView::*refresh)()) {
        connect(&m_viewModel, signal, this, refresh);
    };
    follow(&ViewModel::isBackupOperationInProgressChanged, &EcosystemSettingsView::refreshButtons);
    follow(&ViewModel::backupImportProgressChanged, &EcosystemSettingsView::refreshButtons);
    follow(&ViewModel::backupImportPlanChanged, &EcosystemSettingsView::refreshImportSummary);
    follow(&ViewModel::ecosystemMessageChanged, &EcosystemSettingsView::refreshOutcome);
    follow(&ViewModel::ecosystemErrorChanged, &EcosystemSettingsView::refreshOutcome);
    follow(&ViewModel::privateCloudSyncEnabledChanged, &EcosystemSettingsView::refreshSync);
    follow(&ViewModel::privateCloudSyncStatusChanged, &EcosystemSettingsView::refreshSync);
    refresh();
}

EcosystemSettingsView::~EcosystemSettingsView()
{
    wipePassword();
}

void EcosystemSettingsView::hideEvent(QHideEvent *event)
{
    // Leaving the section or closing the window takes the password with it; a minimised
    // window (a hide from the window system) keeps it.
    if (!event->spontaneous())
        wipePassword();
    QScrollArea::hideEvent(event);
}

void EcosystemSettingsView::wipePassword()
{
    const QSignalBlocker blocker(m_password);
    m_password->clear();
    refreshButtons();
}

SettingsPanel *EcosystemSettingsView::makeBackupPanel()
{
    auto *panel = new SettingsPanel(this);
    panel->setObjectName(QStringLiteral("portableBackup"));
    panel->addRow(headline(texts::backupHeading, panel));

    m_encrypt = new QCheckBox(texts::encryptToggle.toString(), panel);
    m_encrypt->setObjectName(QStringLiteral("encryptBackup"));
    m_encrypt->setChecked(true);
    panel->addRow(m_encrypt);

    m_password = new QLineEdit(panel);
    m_password->setObjectName(QStringLiteral("backupPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(texts::passwordField.toString());
    m_password->setAccessibleName(texts::passwordField.toString());
    m_password->setClearButtonEnabled(false);
    m_password->setMinimumWidth(260);
    panel->addRow(m_password);

    auto *actions = new QHBoxLayout;
    m_export = button(texts::exportButton, QStringLiteral("exportBackup"), panel);
    m_validate = button(texts::validateButton, QStringLiteral("validateImport"), panel);
    m_progress = new QProgressBar(panel);
    m_progress->setObjectName(QStringLiteral("backupProgress"));
    m_progress->setRange(0, 0); // indeterminate
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(72, 8);
    m_progress->setAccessibleName(QStringLiteral("Backup in progress"));
    actions->addWidget(m_export);
    actions->addWidget(m_validate);
    actions->addWidget(m_progress, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    panel->addRow(actions);
    m_backupOutcomeRow = panel->rows()->count();
    panel->addRow(caption(texts::backupNote, panel));

    connect(m_encrypt, &QCheckBox::toggled, this, [this](bool encrypts) {
        m_password->setVisible(encrypts);
        refreshButtons();
    });
    connect(m_password, &QLineEdit::textChanged, this, &EcosystemSettingsView::refreshButtons);
    connect(m_export, &QPushButton::clicked, this, &EcosystemSettingsView::chooseBackupExportFile);
    connect(m_validate, &QPushButton::clicked, this,
            &EcosystemSettingsView::chooseBackupImportFile);
    return panel;
}

SettingsPanel *EcosystemSettingsView::makeSyncPanel()
{
    auto *panel = new SettingsPanel(this);
    panel->setObjectName(QStringLiteral("privateCloudSync"));
    panel->addRow(headline(texts::syncHeading, panel));

    m_sync = new QCheckBox(texts::syncToggle.toString(), panel);
    m_sync->setObjectName(QStringLiteral("syncToggle"));
    panel->addRow(m_sync);
    m_syncStatus = caption({}, panel);
    m_syncStatus->setWordWrap(false); // a short status: one line
    m_syncStatus->setObjectName(QStringLiteral("syncStatus"));
    panel->addRow(m_syncStatus);
    panel->addRow(caption(texts::syncNote, panel));
    m_deleteCloudData =
        button(texts::deleteCloudDataButton, QStringLiteral("deleteCloudData"), panel);
    panel->rows()->addWidget(m_deleteCloudData, 0, Qt::AlignLeft);

    // The toggle shows only what the view model publishes: a click (or a screen reader's toggle
    // action, which toggles without a click) asks for the change and puts the published value
    // back until the answer arrives.
    connect(m_sync, &QCheckBox::toggled, this, [this](bool enabled) {
        showOutcomeInSyncPanel();
        refreshSync();
        m_viewModel.changePrivateCloudSyncEnabled(enabled);
    });
    connect(m_deleteCloudData, &QPushButton::clicked, this,
            &EcosystemSettingsView::confirmCloudDeletion);
    return panel;
}

SettingsPanel *EcosystemSettingsView::makeAutomationPanel()
{
    auto *panel = new SettingsPanel(this);
    panel->setObjectName(QStringLiteral("automation"));
    panel->addRow(headline(texts::automationHeading, panel));
    ColoredLabel *note = caption(texts::automationNote, panel);
    note->setObjectName(QStringLiteral("automationNote"));
    panel->addRow(note);
    return panel;
}

QWidget *EcosystemSettingsView::makeOutcomeLine(const QString &name, SettingsSymbolLabel *&symbol,
                                                ColoredLabel *&text)
{
    auto *line = new QWidget(m_outcome);
    line->setObjectName(name);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    symbol = new SettingsSymbolLabel(QSize(14, 14), 12, line);
    text = new ColoredLabel(QString(), line);
    text->setObjectName(name + QStringLiteral(".text"));
    text->setFont(settingsFonts::caption(text->font()));
    text->setWrapping();
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return line;
}

void EcosystemSettingsView::showOutcomeIn(SettingsPanel *panel, int row)
{
    if (m_outcome->parentWidget() == panel)
        return;
    if (QLayout *layout = m_outcome->parentWidget()->layout())
        layout->removeWidget(m_outcome);
    panel->rows()->insertWidget(row, m_outcome);
    m_outcome->show();
}

void EcosystemSettingsView::showOutcomeInBackupPanel()
{
    showOutcomeIn(m_backupPanel, m_backupOutcomeRow);
}

void EcosystemSettingsView::showOutcomeInSyncPanel()
{
    showOutcomeIn(m_syncPanel, m_syncPanel->rows()->count());
}

void EcosystemSettingsView::chooseBackupExportFile()
{
    showOutcomeInBackupPanel();
    const std::optional<QString> path = m_dialogs.chooseExportFile(this);
    if (!path)
        return;
    m_viewModel.exportPortableBackup(*path,
                                     exportPassword(m_encrypt->isChecked(), m_password->text()));
}

void EcosystemSettingsView::chooseBackupImportFile()
{
    showOutcomeInBackupPanel();
    const std::optional<QString> path = m_dialogs.chooseImportFile(this);
    if (!path)
        return;
    m_viewModel.validatePortableBackup(*path, validationPassword(m_password->text()));
}

void EcosystemSettingsView::confirmCloudDeletion()
{
    showOutcomeInSyncPanel();
    if (m_dialogs.confirmCloudDeletion(this))
        m_viewModel.deletePrivateCloudData();
}

void EcosystemSettingsView::refresh()
{
    refreshButtons();
    refreshImportSummary();
    refreshSync();
    refreshOutcome();
}

void EcosystemSettingsView::refreshButtons()
{
    const bool running = m_viewModel.isBackupOperationInProgress();
    m_password->setVisible(m_encrypt->isChecked());
    m_export->setEnabled(isExportEnabled(running, m_encrypt->isChecked(), m_password->text()));
    m_validate->setEnabled(isValidateEnabled(running));
    m_progress->setVisible(running);
    // An import tells how far it is; export and validation run as one step.
    if (const std::optional<double> share = m_viewModel.backupImportProgress()) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(*share * 1000));
    } else {
        m_progress->setRange(0, 0);
    }
}

void EcosystemSettingsView::refreshImportSummary()
{
    const std::optional<BackupImportPlan> &plan = m_viewModel.backupImportPlan();
    // Its own buttons may be what changed the plan: the old panel goes once their click ends.
    if (m_summary) {
        m_summary->hide();
        m_summary->setObjectName(QString());
        m_summary->deleteLater();
        m_summary = nullptr;
    }
    if (!plan)
        return;

    m_summary = new SettingsPanel(widget());
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->addRow(headline(texts::summaryHeading, m_summary));
    for (const ImportSummaryRow &row : importSummaryRows(plan->summary)) {
        auto *shown = new LabeledRow(row.label, m_summary);
        auto *value = new ColoredLabel(row.value, shown);
        value->setObjectName(QStringLiteral("summaryValue"));
        shown->addContent(value);
        m_summary->addRow(shown);
    }
    auto *actions = new QHBoxLayout;
    QPushButton *cancel = button(texts::cancelImport, QStringLiteral("cancelImport"), m_summary);
    auto *import =
        new PickerButton(texts::importButton.toString(), PickerButton::Look::prominent, m_summary);
    import->setObjectName(QStringLiteral("importValidatedBackup"));
    import->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(import);
    actions->addStretch(1);
    m_summary->addRow(actions);
    for (QPushButton *used : {cancel, static_cast<QPushButton *>(import)})
        connect(used, &QPushButton::clicked, this,
                &EcosystemSettingsView::showOutcomeInBackupPanel);
    connect(cancel, &QPushButton::clicked, &m_viewModel, &ViewModel::cancelBackupImport);
    connect(import, &QPushButton::clicked, &m_viewModel, &ViewModel::importValidatedBackup);
    m_content->insertWidget(1, m_summary);
    // A summary that comes after a validation is what the user is to look at next: its
    // buttons are brought into view once laid out (see the pane's scroll range), not left
    // under the pane's lower edge.
    m_summaryAction = import;
}

void EcosystemSettingsView::refreshSync()
{
    // The transport is chosen at start-up and never changes.
    const bool provisioned =
        areSyncControlsEnabled(m_viewModel.cloudSyncCoordinator().isProvisioned());
    {
        const QSignalBlocker blocker(m_sync);
        m_sync->setChecked(m_viewModel.privateCloudSyncEnabled());
    }
    m_sync->setEnabled(provisioned);
    m_deleteCloudData->setEnabled(provisioned);
    m_syncStatus->setText(m_viewModel.privateCloudSyncStatus());
}

void EcosystemSettingsView::refreshOutcome()
{
    const std::optional<QString> &message = m_viewModel.ecosystemMessage();
    m_messageLine->setVisible(message.has_value());
    m_message->setText(message.value_or(QString()));
    m_message->setColor(&AppPalette::success());
    m_messageSymbol->setSymbol(messageSymbolName, SymbolLabel::named(AppPalette::success()));

    const std::optional<QString> &error = m_viewModel.ecosystemError();
    m_errorLine->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_error->setColor(&AppPalette::warning());
    m_errorSymbol->setSymbol(errorSymbolName, SymbolLabel::named(AppPalette::warning()));

    // A result the user may have scrolled away from is brought into view, once laid out.
    if (message || error) {
        QTimer::singleShot(0, this, [this] {
            if (m_outcome->isVisible())
                ensureWidgetVisible(m_outcome, 0, 12);
        });
    }
}

} // namespace pellora
