#include "settings/GeneralSettingsView.h"

#include "picker/PickerTexts.h"
#include "platform/accessibilitybus/AccessibilityBus.h"
#include "services/KeyEventPaster.h"
#include "services/PelloraAnalytics.h"
#include "settings/GeneralSettingsPresentation.h"
#include "settings/MessagePanel.h"
#include "settings/PaneLayout.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "settings/StatusRow.h"
#include "viewmodel/ViewModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellora {

namespace {

namespace texts = generalSettingsTexts;

ColoredLabel *captionLabel(QStringView text, const NamedColor &color, QWidget *parent,
                           const QString &objectName)
{
    auto *label = new ColoredLabel(text.toString(), parent);
    label->setFont(settingsFonts::caption(parent->font()));
    label->setColor(&color);
    label->setWrapping();
    label->setObjectName(objectName);
    return label;
}

QPushButton *linkButton(QStringView text, QWidget *parent, const QString &objectName)
{
    auto *button = new LinkButton(text.toString(), parent);
    button->setObjectName(objectName);
    return button;
}

void showRow(StatusRow *row, const StatusRowContent &content)
{
    row->setState(content.value, *content.color, content.symbolName);
}

} // namespace

GeneralSettingsView::GeneralSettingsView(SettingsEnvironment &environment, QWidget *parent)
    : QScrollArea(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("generalPane"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    build();

    ViewModel &viewModel = m_environment.viewModel;
    for (auto signal :
         {&ViewModel::permissionSnapshotChanged, &ViewModel::isMonitoringEnabledChanged,
          &ViewModel::accessibilityModeEnabledChanged, &ViewModel::launchAtLoginEnabledChanged,
          &ViewModel::launchAtLoginErrorChanged, &ViewModel::appearanceModeChanged})
        connect(&viewModel, signal, this, &GeneralSettingsView::refresh);
    connect(&m_environment.scriptRunner, &KeyEventPaster::errorChanged, this,
            &GeneralSettingsView::refresh);
    if (m_environment.accessibilityBus)
        connect(m_environment.accessibilityBus, &AccessibilityBus::stateChanged, this,
                &GeneralSettingsView::refresh);
    refresh();
}

void GeneralSettingsView::build()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("generalContent"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, paneLayout::scrollBarGap, 0);
    stack->setSpacing(14);
    ViewModel &viewModel = m_environment.viewModel;

    auto *modePanel = new SettingsPanel(content);
    m_accessibilityMode = new QCheckBox(texts::accessibilityMode.toString(), modePanel);
    m_accessibilityMode->setObjectName(QStringLiteral("accessibilityModeToggle"));
    connect(m_accessibilityMode, &QCheckBox::toggled, this,
            [&viewModel](bool on) { viewModel.setAccessibilityModeEnabled(on); });
    modePanel->addRow(m_accessibilityMode);
    modePanel->addRow(captionLabel(texts::accessibilityModeExplanation, AppPalette::secondaryText(),
                                   modePanel, QStringLiteral("accessibilityModeExplanation")));
    auto *note = new QWidget(modePanel);
    note->setObjectName(QStringLiteral("accessibilityModeNote"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    auto *noteSymbol = new SettingsSymbolLabel(QSize(16, 16), 13, note);
    noteSymbol->setSymbol(QStringLiteral("accessibility"),
                          SymbolLabel::named(AppPalette::accent()));
    noteRow->addWidget(noteSymbol, 0, Qt::AlignTop);
    m_accessibilityNote = captionLabel(texts::accessibilityModeNote, AppPalette::accent(), note,
                                       QStringLiteral("accessibilityModeNoteText"));
    noteRow->addWidget(m_accessibilityNote, 1);
    modePanel->addRow(note);
    stack->addWidget(modePanel);

    auto *permissions = new SettingsPanel(content);
    permissions->setObjectName(QStringLiteral("permissionStatusPanel"));
    const auto statusRow = [permissions](const QString &name) {
        auto *row =
            new StatusRow(QString(), QString(), AppPalette::success(), QString(), permissions);
        row->setObjectName(name);
        permissions->addRow(row);
        return row;
    };
    m_automaticPaste = statusRow(QStringLiteral("automaticPasteRow"));
    m_automaticPaste->titleLabel()->setText(texts::automaticPaste.toString());
    m_explanation = captionLabel(QStringView(), AppPalette::mutedText(), permissions,
                                 QStringLiteral("permissionExplanation"));
    permissions->addRow(m_explanation);
    permissions->addDivider();
    m_accessibilityGrant = statusRow(QStringLiteral("accessibilityGrantRow"));
    m_accessibilityGrant->titleLabel()->setText(texts::accessibilityGrant.toString());
    m_keyboardEventPosting = statusRow(QStringLiteral("keyboardEventPostingRow"));
    m_keyboardEventPosting->titleLabel()->setText(texts::keyboardEventPosting.toString());
    m_accessibilityBus = statusRow(QStringLiteral("accessibilityBusRow"));
    m_accessibilityBus->titleLabel()->setText(texts::accessibilityBus.toString());
    m_secureInput = statusRow(QStringLiteral("secureInputRow"));
    m_secureInput->titleLabel()->setText(texts::secureInput.toString());
    m_guidance = captionLabel(QStringView(), AppPalette::secondaryText(), permissions,
                              QStringLiteral("permissionGuidance"));
    permissions->addRow(m_guidance);
    m_secureInputCheckAgain =
        linkButton(texts::checkAgain, permissions, QStringLiteral("secureInputCheckAgainButton"));
    connect(m_secureInputCheckAgain, &QPushButton::clicked, this,
            &GeneralSettingsView::checkPermissionsAgain);
    permissions->addRow(m_secureInputCheckAgain);
    m_permissionActions = new QWidget(permissions);
    m_permissionActions->setObjectName(QStringLiteral("permissionActions"));
    auto *actions = new QHBoxLayout(m_permissionActions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_allowAccessibility =
        new QPushButton(pickerTexts::allowAccessibility.toString(), m_permissionActions);
    m_allowAccessibility->setObjectName(QStringLiteral("allowAccessibilityButton"));
    m_allowAccessibility->setDefault(true);
    connect(m_allowAccessibility, &QPushButton::clicked, this,
            &GeneralSettingsView::requestAccessibilityAccess);
    auto *checkAgain =
        linkButton(texts::checkAgain, m_permissionActions, QStringLiteral("checkAgainButton"));
    connect(checkAgain, &QPushButton::clicked, this, &GeneralSettingsView::checkPermissionsAgain);
    actions->addWidget(m_allowAccessibility);
    actions->addWidget(checkAgain);
    actions->addStretch(1);
    permissions->addRow(m_permissionActions);
    permissions->addDivider();
    m_monitoring = statusRow(QStringLiteral("monitoringRow"));
    m_monitoring->titleLabel()->setText(texts::monitoring.toString());
    stack->addWidget(permissions);

    auto *startup = new SettingsPanel(content);
    m_launchAtLogin = new QCheckBox(texts::launchAtLogin.toString(), startup);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginToggle"));
    connect(m_launchAtLogin, &QCheckBox::toggled, this, [this, &viewModel](bool on) {
        viewModel.setLaunchAtLogin(on);
        // The toggle shows what the desktop reports, also after a failed attempt.
        refresh();
    });
    startup->addRow(m_launchAtLogin);
    startup->addDivider();
    auto *appearanceRow = new QHBoxLayout;
    auto *appearanceTitle = new ColoredLabel(texts::appearance.toString(), startup);
    m_appearance = new SegmentedChoice(
        {texts::system.toString(), texts::light.toString(), texts::dark.toString()}, startup);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    appearanceTitle->setBuddy(m_appearance->segment(0));
    connect(m_appearance, &SegmentedChoice::chosen, this, [&viewModel](int index) {
        viewModel.setAppearanceMode(allPelloraAppearances[std::size_t(index)]);
    });
    appearanceRow->addWidget(appearanceTitle);
    appearanceRow->addStretch(1);
    appearanceRow->addWidget(m_appearance);
    startup->addRow(appearanceRow);
    stack->addWidget(startup);

    m_loginItem = new MessagePanel(texts::loginItem.toString(), QString(), content);
    m_loginItem->setObjectName(QStringLiteral("loginItemPanel"));
    stack->addWidget(m_loginItem);
    m_lastError = new MessagePanel(texts::lastError.toString(), QString(), content);
    m_lastError->setObjectName(QStringLiteral("lastErrorPanel"));
    stack->addWidget(m_lastError);
    stack->addStretch(1);
    setWidget(content);
}

void GeneralSettingsView::refresh()
{
    const ViewModel &viewModel = m_environment.viewModel;
    GeneralSettingsState state;
    state.permissions = viewModel.permissionSnapshot();
    state.isMonitoringEnabled = viewModel.isMonitoringEnabled();
    state.accessibilityModeEnabled = viewModel.accessibilityModeEnabled();
    if (m_environment.accessibilityBus)
        state.accessibilityBus = m_environment.accessibilityBus->state();
    state.launchAtLoginError = viewModel.launchAtLoginError();
    if (const auto &error = m_environment.scriptRunner.error())
        state.lastPasteError = error->message();
    const GeneralSettingsPresentation shown = presentGeneralSettings(state);

    {
        const QSignalBlocker blockMode(m_accessibilityMode);
        const QSignalBlocker blockLogin(m_launchAtLogin);
        const QSignalBlocker blockAppearance(m_appearance);
        m_accessibilityMode->setChecked(viewModel.accessibilityModeEnabled());
        m_launchAtLogin->setChecked(viewModel.launchAtLoginEnabled());
        const auto appearance = std::find(allPelloraAppearances.begin(),
                                          allPelloraAppearances.end(), viewModel.appearanceMode());
        m_appearance->setCurrentIndex(int(appearance - allPelloraAppearances.begin()));
    }
    m_accessibilityNote->parentWidget()->setVisible(shown.showsAccessibilityModeNote);
    showRow(m_automaticPaste, shown.automaticPaste);
    m_explanation->setText(shown.explanation);
    showRow(m_accessibilityGrant, shown.accessibilityGrant);
    showRow(m_keyboardEventPosting, shown.keyboardEventPosting);
    m_accessibilityBus->setVisible(shown.accessibilityBus.has_value());
    if (shown.accessibilityBus)
        showRow(m_accessibilityBus, *shown.accessibilityBus);
    m_secureInput->setVisible(shown.secureInput.has_value());
    if (shown.secureInput)
        showRow(m_secureInput, *shown.secureInput);
    m_guidance->setVisible(shown.guidance != GeneralSettingsPresentation::Guidance::none);
    m_guidance->setText(shown.guidanceText);
    m_secureInputCheckAgain->setVisible(shown.showsSecureInputCheckAgain);
    m_permissionActions->setVisible(shown.showsPermissionActions);
    m_allowAccessibility->setVisible(shown.showsAllowAccessibility);
    showRow(m_monitoring, shown.monitoring);
    m_loginItem->setVisible(shown.loginItemMessage.has_value());
    m_loginItem->setMessage(shown.loginItemMessage.value_or(QString()));
    m_lastError->setVisible(shown.lastErrorMessage.has_value());
    m_lastError->setMessage(shown.lastErrorMessage.value_or(QString()));
}

void GeneralSettingsView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    m_environment.viewModel.refreshPermissions(false, false);
}

void GeneralSettingsView::requestAccessibilityAccess()
{
    m_environment.analytics.logAnalyticsEvent(
        AnalyticsEvent::permissionAction,
        {{QStringLiteral("action"), QStringLiteral("accessibility_requested")}});
    m_environment.viewModel.refreshPermissions(true, false);
}

void GeneralSettingsView::checkPermissionsAgain()
{
    m_environment.viewModel.refreshPermissions(false, true);
}

} // namespace pellora
