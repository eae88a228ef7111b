#include "settings/FeatureSettingsView.h"

#include "picker/AppPalette.h"
#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "platform/accessibilitybus/AccessibilityBus.h"
#include "settings/ApplicationChooser.h"
#include "settings/FeatureSettingsPresentation.h"
#include "settings/PaneBindings.h"
#include "settings/PaneLayout.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "viewmodel/ViewModel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pellora {

namespace Texts = FeatureSettingsTexts;

namespace {

constexpr int exclusionIconSide = 20;

ColoredLabel *secondaryCaption(const QString &text, QWidget *parent)
{
    return paneLayout::caption(text, AppPalette::secondaryText(), parent);
}

ColoredLabel *warningCaption(const QString &text, QWidget *parent)
{
    return paneLayout::caption(text, AppPalette::warning(), parent);
}

// A warning of the snippet panel: the warning symbol beside a column of lines.
QWidget *snippetWarning(const QString &objectName, QVBoxLayout *&lines, QWidget *parent)
{
    auto *warning = new QWidget(parent);
    warning->setObjectName(objectName);
    auto *row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new SettingsSymbolLabel(QSize(14, 14), 12, warning);
    symbol->setSymbol(FeatureSettingsTexts::snippetPermissionWarningSymbol.toString(),
                      SymbolLabel::named(AppPalette::warning()));
    row->addWidget(symbol, 0, Qt::AlignTop);
    lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    row->addLayout(lines, 1);
    return warning;
}

} // namespace

FeatureSettingsView::FeatureSettingsView(ViewModel &viewModel, const Workspace &workspace,
                                         InstalledApplications &installedApplications,
                                         const AccessibilityBus *accessibilityBus, QWidget *parent)
    : QScrollArea(parent)
    , m_viewModel(viewModel)
    , m_workspace(workspace)
    , m_accessibilityBus(accessibilityBus)
    , m_pickApplication([&installedApplications, &workspace](QWidget *chooserParent) {
        return ApplicationChooser::chooseApplication(installedApplications, workspace,
                                                     chooserParent);
    })
{
    setObjectName(QStringLiteral("pellora.settings.features"));
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(paneLayout::sectionSpacing);
    stack->addWidget(recognitionSection());
    stack->addWidget(pasteQueueSection());
    stack->addWidget(snippetExpansionSection());
    stack->addStretch(1);
    paneLayout::makeScrollingPane(this, content);

    connect(&m_viewModel, &ViewModel::isOCREnabledChanged, this,
            &FeatureSettingsView::renderRecognitionMode);
    connect(&m_viewModel, &ViewModel::ocrRecognitionModeChanged, this,
            &FeatureSettingsView::renderRecognitionMode);
    connect(&m_viewModel, &ViewModel::queueShortcutErrorChanged, this,
            &FeatureSettingsView::renderQueueShortcutError);
    connect(&m_viewModel, &ViewModel::snippetExpansionEnabledChanged, this,
            &FeatureSettingsView::renderPermissionWarning);
    connect(&m_viewModel, &ViewModel::permissionSnapshotChanged, this,
            &FeatureSettingsView::renderPermissionWarning);
    connect(&m_viewModel, &ViewModel::snippetExpansionEnabledChanged, this,
            &FeatureSettingsView::renderAccessibilityBusNotice);
    if (m_accessibilityBus)
        connect(m_accessibilityBus, &AccessibilityBus::stateChanged, this,
                &FeatureSettingsView::renderAccessibilityBusNotice);
    connect(&m_viewModel, &ViewModel::snippetExpansionExcludedApplicationsChanged, this,
            &FeatureSettingsView::renderExclusions);
    renderRecognitionMode();
    renderQueueShortcutError();
    renderPermissionWarning();
    renderAccessibilityBusNotice();
    renderExclusions();
}

QWidget *FeatureSettingsView::recognitionSection()
{
    auto *panel = new SettingsPanel(this);
    auto *enabled = new QCheckBox(Texts::recognizeText.toString(), panel);
    bindToggle(enabled, m_viewModel, &ViewModel::isOCREnabled, &ViewModel::setIsOCREnabled,
               &ViewModel::isOCREnabledChanged);
    panel->addRow(enabled);
    panel->addRow(secondaryCaption(Texts::recognitionExplanation.toString(), panel));

    // A segmented choice: one checkable button per mode, exactly one of them checked.
    m_modePicker = new QWidget(panel);
    m_modePicker->setObjectName(QStringLiteral("pellora.features.recognitionMode"));
    auto *picker = new QHBoxLayout(m_modePicker);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->addWidget(new QLabel(Texts::recognitionMode.toString(), m_modePicker));
    picker->addStretch(1);
    QStringList titles;
    for (const RecognitionModeChoice &choice : recognitionModeChoices())
        titles << choice.title;
    m_modes = new SegmentedChoice(titles, m_modePicker);
    picker->addWidget(m_modes);
    connect(m_modes, &SegmentedChoice::chosen, &m_viewModel, [this](int index) {
        m_viewModel.setOcrRecognitionMode(recognitionModeChoices().at(index).mode);
    });
    panel->addRow(m_modePicker);
    return panel;
}

QWidget *FeatureSettingsView::pasteQueueSection()
{
    auto *panel = new SettingsPanel(this);
    auto *shortcut = new QHBoxLayout;
    shortcut->addWidget(new QLabel(Texts::pasteNextShortcut.toString(), panel));
    shortcut->addStretch(1);
    shortcut->addWidget(new QLabel(Texts::pasteNextShortcutValue.toString(), panel));
    panel->addRow(shortcut);
    auto *newline = new QCheckBox(Texts::appendNewline.toString(), panel);
    bindToggle(newline, m_viewModel, &ViewModel::queueAppendsNewline,
               &ViewModel::setQueueAppendsNewline, &ViewModel::queueAppendsNewlineChanged);
    panel->addRow(newline);
    panel->addRow(secondaryCaption(Texts::queueExplanation.toString(), panel));
    m_queueShortcutError = warningCaption(QString(), panel);
    m_queueShortcutError->setObjectName(QStringLiteral("pellora.features.queueShortcutError"));
    panel->addRow(m_queueShortcutError);
    return panel;
}

QWidget *FeatureSettingsView::snippetExpansionSection()
{
    auto *panel = new SettingsPanel(this);
    auto *enabled = new QCheckBox(Texts::enableSnippetExpansion.toString(), panel);
    bindToggle(enabled, m_viewModel, &ViewModel::snippetExpansionEnabled,
               &ViewModel::setSnippetExpansionEnabled, &ViewModel::snippetExpansionEnabledChanged);
    panel->addRow(enabled);
    panel->addRow(secondaryCaption(Texts::snippetExplanation.toString(), panel));
    panel->addRow(secondaryCaption(Texts::snippetApplications.toString(), panel));

    QVBoxLayout *lines = nullptr;
    m_permissionWarning =
        snippetWarning(QStringLiteral("pellora.features.permissionWarning"), lines, panel);
    lines->addWidget(
        warningCaption(Texts::snippetPermissionWarning.toString(), m_permissionWarning));
    panel->addRow(m_permissionWarning);

    m_accessibilityBusNotice =
        snippetWarning(QStringLiteral("pellora.features.accessibilityBusNotice"), lines, panel);
    m_accessibilityBusText = warningCaption(QString(), m_accessibilityBusNotice);
    m_accessibilityBusText->setObjectName(QStringLiteral("pellora.features.accessibilityBusText"));
    lines->addWidget(m_accessibilityBusText);
    // The command in the terminal's font, selectable so that it can be copied whole.
    m_accessibilityBusCommand =
        paneLayout::caption(QString(), AppPalette::secondaryText(), m_accessibilityBusNotice);
    m_accessibilityBusCommand->setObjectName(
        QStringLiteral("pellora.features.accessibilityBusCommand"));
    QFont fixed = m_accessibilityBusCommand->font();
    fixed.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    fixed.setStyleHint(QFont::Monospace);
    m_accessibilityBusCommand->setFont(fixed);
    m_accessibilityBusCommand->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                       Qt::TextSelectableByKeyboard);
    lines->addWidget(m_accessibilityBusCommand);
    panel->addRow(m_accessibilityBusNotice);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(Texts::expansionExclusions.toString(), panel);
    title->setFont(settingsFonts::headline(title->font()));
    header->addWidget(title);
    header->addStretch(1);
    auto *add = new QPushButton(Texts::addApplication.toString(), panel);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &FeatureSettingsView::chooseExpansionExclusion);
    header->addWidget(add);
    panel->addRow(header);
    m_choiceError = new ApplicationChoiceErrorLabel(m_viewModel, panel);
    panel->addRow(m_choiceError);
    m_exclusionRows = new QVBoxLayout;
    m_exclusionRows->setSpacing(panel->rows()->spacing());
    panel->addRow(m_exclusionRows);
    return panel;
}

void FeatureSettingsView::renderRecognitionMode()
{
    // Off keeps the chosen mode; it only cannot be changed.
    m_modePicker->setEnabled(m_viewModel.isOCREnabled());
    const QList<RecognitionModeChoice> &choices = recognitionModeChoices();
    const auto shown = std::find_if(choices.cbegin(), choices.cend(), [this](const auto &choice) {
        return choice.mode == m_viewModel.ocrRecognitionMode();
    });
    m_modes->setCurrentIndex(shown == choices.cend() ? -1 : int(shown - choices.cbegin()));
}

void FeatureSettingsView::renderQueueShortcutError()
{
    const std::optional<QString> &error = m_viewModel.queueShortcutError();
    m_queueShortcutError->setText(error.value_or(QString()));
    m_queueShortcutError->setVisible(error.has_value());
}

void FeatureSettingsView::renderPermissionWarning()
{
    m_permissionWarning->setVisible(showsSnippetPermissionWarning(
        m_viewModel.snippetExpansionEnabled(), m_viewModel.permissionSnapshot()));
}

void FeatureSettingsView::renderAccessibilityBusNotice()
{
    const std::optional<AccessibilityBusNotice> notice =
        m_accessibilityBus ? accessibilityBusNotice(m_viewModel.snippetExpansionEnabled(),
                                                    m_accessibilityBus->state(),
                                                    qEnvironmentVariable("XDG_CURRENT_DESKTOP"))
                           : std::nullopt;
    m_accessibilityBusNotice->setVisible(notice.has_value());
    m_accessibilityBusText->setText(notice ? notice->text : QString());
    m_accessibilityBusCommand->setText(notice ? notice->command : QString());
}

void FeatureSettingsView::renderExclusions()
{
    while (QLayoutItem *item = m_exclusionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ExcludedApplication &application :
         m_viewModel.snippetExpansionExcludedApplications()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("pellora.features.exclusion.") +
                           application.bundleIdentifier);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QLabel *icon =
                paneLayout::applicationIcon(application, m_workspace, exclusionIconSide, row))
            layout->addWidget(icon);
        auto *name = new QLabel(application.name, row);
        name->setTextFormat(Qt::PlainText);
        layout->addWidget(name, 1);
        auto *remove = new PickerButton(Texts::remove.toString(), PickerButton::Look::link, row);
        connect(remove, &QPushButton::clicked, this,
                [this, application] { m_viewModel.removeSnippetExpansionExclusion(application); });
        layout->addWidget(remove);
        m_exclusionRows->addWidget(row);
    }
}

void FeatureSettingsView::chooseExpansionExclusion()
{
    const std::optional<QString> path = m_pickApplication(this);
    if (!path)
        return;
    m_choiceError->handOverChoice([&] { m_viewModel.addSnippetExpansionExclusion(*path); });
}

} // namespace pellora
