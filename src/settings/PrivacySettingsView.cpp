#include "settings/PrivacySettingsView.h"

#include "picker/AppPalette.h"
#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "platform/clock/Clock.h"
#include "settings/ApplicationChooser.h"
#include "settings/PaneBindings.h"
#include "settings/PaneLayout.h"
#include "settings/PrivacySettingsOperations.h"
#include "settings/PrivacySettingsPresentation.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/StatusRow.h"
#include "viewmodel/ViewModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

namespace Texts = PrivacySettingsTexts;

namespace {

constexpr int excludedIconSide = 22;

ColoredLabel *secondaryCaption(const QString &text, QWidget *parent)
{
    return paneLayout::caption(text, AppPalette::secondaryText(), parent);
}

// The small second line of an excluded application's row.
ColoredLabel *secondaryCaption2(const QString &text, QWidget *parent)
{
    auto *label = new ColoredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pickerFonts::caption2(parent->font()));
    label->setColor(&AppPalette::secondaryText());
    return label;
}

} // namespace

PrivacySettingsView::PrivacySettingsView(ViewModel &viewModel, const Clock &clock,
                                         const Workspace &workspace,
                                         InstalledApplications &installedApplications,
                                         QWidget *parent)
    : QScrollArea(parent)
    , m_viewModel(viewModel)
    , m_clock(clock)
    , m_workspace(workspace)
    , m_pickApplication([&installedApplications, &workspace](QWidget *chooserParent) {
        return ApplicationChooser::chooseApplication(installedApplications, workspace,
                                                     chooserParent);
    })
{
    setObjectName(QStringLiteral("pellora.settings.privacy"));
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(paneLayout::sectionSpacing);
    stack->addWidget(monitoringSection());
    stack->addWidget(storedFormatsSection());
    stack->addWidget(analyticsConsentSection());
    stack->addWidget(excludedApplicationsSection());
    stack->addWidget(secondaryCaption(Texts::closingNote.toString(), content));
    stack->addStretch(1);
    paneLayout::makeScrollingPane(this, content);

    for (auto changed :
         {&ViewModel::isMonitoringEnabledChanged, &ViewModel::pauseUntilChanged,
          &ViewModel::isPausedIndefinitelyChanged, &ViewModel::ignoreNextCopyDeadlineChanged})
        connect(&m_viewModel, changed, this, &PrivacySettingsView::renderStatus);
    connect(&m_viewModel, &ViewModel::excludedApplicationsChanged, this,
            &PrivacySettingsView::renderExcludedApplications);
    renderStatus();
    renderExcludedApplications();
}

QWidget *PrivacySettingsView::monitoringSection()
{
    auto *panel = new SettingsPanel(this);
    auto *monitor = new QCheckBox(Texts::monitorClipboard.toString(), panel);
    bindToggle(monitor, m_viewModel, &ViewModel::isMonitoringEnabled,
               &ViewModel::setIsMonitoringEnabled, &ViewModel::isMonitoringEnabledChanged);
    panel->addRow(monitor);
    panel->addDivider();

    m_status = new StatusRow(Texts::privateState.toString(), QString(), AppPalette::success(),
                             QString(), panel);
    m_status->setObjectName(QStringLiteral("pellora.privacy.status"));
    panel->addRow(m_status);

    auto *controls = new QHBoxLayout;
    auto *pause = new QPushButton(Texts::pause.toString(), panel);
    auto *pauseMenu = new QMenu(pause);
    for (const PauseMenuEntry &entry : pauseMenuEntries()) {
        pauseMenu->addAction(entry.title, this, [this, choice = entry.choice] {
            PrivacySettingsOperations::pauseCapture(m_viewModel, choice, m_clock.now());
        });
    }
    pause->setMenu(pauseMenu);
    m_resume = new QPushButton(Texts::resume.toString(), panel);
    connect(m_resume, &QPushButton::clicked, this,
            [this] { PrivacySettingsOperations::resumeCapture(m_viewModel); });
    m_ignoreNextCopy = new QPushButton(panel);
    m_ignoreNextCopy->setObjectName(QStringLiteral("pellora.privacy.ignoreNextCopy"));
    connect(m_ignoreNextCopy, &QPushButton::clicked, this, [this] {
        PrivacySettingsOperations::toggleIgnoreNextCopy(m_viewModel, m_clock.now());
    });
    controls->addWidget(pause);
    controls->addWidget(m_resume);
    controls->addWidget(m_ignoreNextCopy);
    controls->addStretch(1);
    panel->addRow(controls);

    auto *clear = new QPushButton(Texts::clearRecentHistory.toString(), panel);
    auto *clearMenu = new QMenu(clear);
    for (const ClearHistoryMenuEntry &entry : clearHistoryMenuEntries()) {
        clearMenu->addAction(entry.title, this,
                             [this, range = entry.range] { m_viewModel.clearHistory(range); });
    }
    clear->setMenu(clearMenu);
    panel->rows()->addWidget(clear, 0, Qt::AlignLeft);
    return panel;
}

QWidget *PrivacySettingsView::storedFormatsSection()
{
    struct Format {
        QStringView title;
        bool (ViewModel::*get)() const;
        void (ViewModel::*set)(bool);
        void (ViewModel::*changed)();
    };
    const Format formats[] = {
        {Texts::images, &ViewModel::storesImages, &ViewModel::setStoresImages,
         &ViewModel::storesImagesChanged},
        {Texts::files, &ViewModel::storesFiles, &ViewModel::setStoresFiles,
         &ViewModel::storesFilesChanged},
        {Texts::richText, &ViewModel::storesRichText, &ViewModel::setStoresRichText,
         &ViewModel::storesRichTextChanged},
        {Texts::otherFormats, &ViewModel::storesOtherContent, &ViewModel::setStoresOtherContent,
         &ViewModel::storesOtherContentChanged},
    };
    auto *panel = new SettingsPanel(this);
    for (const Format &format : formats) {
        if (&format != formats)
            panel->addDivider();
        auto *toggle = new QCheckBox(format.title.toString(), panel);
        bindToggle(toggle, m_viewModel, format.get, format.set, format.changed);
        panel->addRow(toggle);
    }
    return panel;
}

QWidget *PrivacySettingsView::analyticsConsentSection()
{
    auto *panel = new SettingsPanel(this);
    auto *consent = new QCheckBox(Texts::shareAnalytics.toString(), panel);
    bindToggle(consent, m_viewModel, &ViewModel::analyticsCollectionEnabled,
               &ViewModel::setAnalyticsCollectionEnabled,
               &ViewModel::analyticsCollectionEnabledChanged);
    panel->addRow(consent);
    panel->addRow(secondaryCaption(Texts::analyticsExplanation.toString(), panel));
    return panel;
}

QWidget *PrivacySettingsView::excludedApplicationsSection()
{
    auto *panel = new SettingsPanel(this);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(Texts::excludedApplications.toString(), panel);
    title->setFont(settingsFonts::headline(title->font()));
    titles->addWidget(title);
    titles->addWidget(secondaryCaption(Texts::excludedApplicationsCaption.toString(), panel));
    header->addLayout(titles);
    header->addStretch(1);
    auto *add = new QPushButton(Texts::addApplication.toString(), panel);
    connect(add, &QPushButton::clicked, this, &PrivacySettingsView::chooseApplicationToExclude);
    header->addWidget(add, 0, Qt::AlignVCenter);
    panel->addRow(header);
    m_choiceError = new ApplicationChoiceErrorLabel(m_viewModel, panel);
    panel->addRow(m_choiceError);
    m_excludedRows = new QVBoxLayout;
    m_excludedRows->setSpacing(panel->rows()->spacing());
    panel->addRow(m_excludedRows);
    return panel;
}

QWidget *PrivacySettingsView::excludedApplicationRow(const ExcludedApplication &application)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("pellora.privacy.excluded.") + application.bundleIdentifier);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QLabel *icon = paneLayout::applicationIcon(application, m_workspace, excludedIconSide, row))
        layout->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(application.name, row);
    name->setTextFormat(Qt::PlainText);
    names->addWidget(name);
    names->addWidget(secondaryCaption2(application.bundleIdentifier, row));
    layout->addLayout(names, 1);
    if (application.isDefault) {
        layout->addWidget(secondaryCaption2(Texts::defaultEntry.toString(), row));
    }
    auto *remove = new PickerButton(Texts::remove.toString(), PickerButton::Look::link, row);
    connect(remove, &QPushButton::clicked, this,
            [this, application] { requestRemoval(application); });
    layout->addWidget(remove);
    return row;
}

void PrivacySettingsView::renderStatus()
{
    const Date now = m_clock.now();
    const ClipboardPrivacyStatus status =
        PrivacySettingsOperations::privacyStatus(m_viewModel, now);
    const PrivacyStatusAppearance appearance = privacyStatusAppearance(status.statusCase());
    m_status->setState(PrivacySettingsOperations::privacyStatusText(m_viewModel, now),
                       *appearance.color, paneLayout::drawableSymbol(appearance.symbolName));
    m_resume->setEnabled(resumeIsEnabled(status.statusCase()));
    m_ignoreNextCopy->setText(ignoreNextCopyTitle(m_viewModel.ignoreNextCopyDeadline()));
}

void PrivacySettingsView::renderExcludedApplications()
{
    while (QLayoutItem *item = m_excludedRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ExcludedApplication &application : m_viewModel.excludedApplications()) {
        m_excludedRows->addWidget(new PanelDivider(this));
        m_excludedRows->addWidget(excludedApplicationRow(application));
    }
}

void PrivacySettingsView::chooseApplicationToExclude()
{
    const std::optional<QString> path = m_pickApplication(this);
    if (!path)
        return;
    m_choiceError->handOverChoice(
        [&] { PrivacySettingsOperations::chooseExcludedApplication(m_viewModel, *path); });
}

void PrivacySettingsView::requestRemoval(const ExcludedApplication &application)
{
    if (!application.isDefault) {
        PrivacySettingsOperations::removeExcludedApplication(m_viewModel, application);
        return;
    }
    confirmDefaultRemoval(application);
}

void PrivacySettingsView::confirmDefaultRemoval(const ExcludedApplication &application)
{
    m_confirmsDefaultRemoval = application;
    if (m_confirmation)
        return;
    m_confirmation = new QMessageBox(QMessageBox::Warning, Texts::removalTitle.toString(),
                                     Texts::removalTitle.toString(), QMessageBox::NoButton, this);
    m_confirmation->setObjectName(QStringLiteral("pellora.privacy.removalConfirmation"));
    m_confirmation->setInformativeText(Texts::removalMessage.toString());
    QPushButton *cancel =
        m_confirmation->addButton(Texts::removalCancel.toString(), QMessageBox::RejectRole);
    QPushButton *confirm =
        m_confirmation->addButton(Texts::removalConfirm.toString(), QMessageBox::DestructiveRole);
    // Return keeps the protection: removing it must be chosen on purpose.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    m_confirmation->setWindowModality(Qt::WindowModal);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirmation, &QMessageBox::buttonClicked, this, [this, confirm](auto *button) {
        if (button == confirm && m_confirmsDefaultRemoval)
            PrivacySettingsOperations::removeExcludedApplication(m_viewModel,
                                                                 *m_confirmsDefaultRemoval);
    });
    // However the alert closes, nothing waits for confirmation any more.
    connect(m_confirmation, &QMessageBox::finished, this, [this] {
        m_confirmsDefaultRemoval.reset();
        m_confirmation = nullptr;
    });
    m_confirmation->open();
}

} // namespace pellora
