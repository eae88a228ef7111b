#include "settings/ShortcutSettingsView.h"

#include "settings/LabeledRow.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/ShortcutRecorderButton.h"
#include "settings/ShortcutSettingsPresentation.h"
#include "viewmodel/ViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace pellora {

namespace texts = shortcutSettingsTexts;

ShortcutSettingsView::ShortcutSettingsView(SettingsEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("shortcutsPane"));
    ViewModel &viewModel = environment.viewModel;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    auto *shortcutPanel = new SettingsPanel(this);
    auto *shortcutRow = new LabeledRow(texts::globalShortcut.toString(), shortcutPanel);
    m_recorder = new ShortcutRecorderButton(environment, shortcutRow);
    shortcutRow->addContent(m_recorder);
    shortcutPanel->addRow(shortcutRow);
    m_error = new ColoredLabel(QString(), shortcutPanel);
    m_error->setObjectName(QStringLiteral("globalShortcutError"));
    m_error->setFont(settingsFonts::caption(font()));
    m_error->setColor(&AppPalette::warning());
    m_error->setWrapping();
    shortcutPanel->addRow(m_error);
    stack->addWidget(shortcutPanel);

    auto *holdPanel = new SettingsPanel(this);
    m_holdEnabled = new QCheckBox(texts::enableHoldToOpen.toString(), holdPanel);
    m_holdEnabled->setObjectName(QStringLiteral("holdToOpenToggle"));
    connect(m_holdEnabled, &QCheckBox::toggled, this,
            [&viewModel](bool on) { viewModel.setIsHoldToOpenEnabled(on); });
    holdPanel->addRow(m_holdEnabled);
    holdPanel->addDivider();
    m_holdTriggerRow = new LabeledRow(texts::holdTrigger.toString(), holdPanel);
    m_holdTrigger = new QComboBox(m_holdTriggerRow);
    m_holdTrigger->setObjectName(QStringLiteral("holdTriggerPicker"));
    for (const HoldTriggerChoice &choice : holdTriggerChoices)
        m_holdTrigger->addItem(choice.title.toString());
    connect(m_holdTrigger, &QComboBox::activated, this, [&viewModel](int index) {
        if (index >= 0)
            viewModel.setHoldTriggerKey(holdTriggerChoices[std::size_t(index)].key);
    });
    m_holdTriggerRow->addContent(m_holdTrigger);
    holdPanel->addRow(m_holdTriggerRow);
    holdPanel->addDivider();
    m_holdDelayRow = new LabeledRow(texts::holdDelay.toString(), holdPanel);
    m_holdDelayRow->setObjectName(QStringLiteral("holdDelayRow"));
    m_holdDelay = new QSlider(Qt::Horizontal, m_holdDelayRow);
    m_holdDelay->setObjectName(QStringLiteral("holdDelaySlider"));
    m_holdDelay->setRange(holdDelay::minimumPosition, holdDelay::maximumPosition);
    m_holdDelay->setSingleStep(1);
    m_holdDelay->setPageStep(4);
    m_holdDelay->setFixedWidth(250);
    m_holdDelay->setAccessibleName(texts::holdDelay.toString());
    connect(m_holdDelay, &QSlider::valueChanged, this, [&viewModel](int position) {
        viewModel.setCommandHoldDelay(holdDelay::seconds(position));
    });
    m_holdDelayLabel = new ColoredLabel(QString(), m_holdDelayRow);
    m_holdDelayLabel->setObjectName(QStringLiteral("holdDelayValue"));
    m_holdDelayLabel->setColor(&AppPalette::secondaryText());
    m_holdDelayLabel->setFixedWidth(48);
    m_holdDelayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(settingsFonts::caption(font()).pixelSize() + 1);
    m_holdDelayLabel->setFont(digits);
    m_holdDelayRow->addContent(m_holdDelay);
    m_holdDelayRow->addContent(m_holdDelayLabel);
    holdPanel->addRow(m_holdDelayRow);
    auto *explanation = new ColoredLabel(texts::holdExplanation.toString(), holdPanel);
    explanation->setFont(settingsFonts::caption(font()));
    explanation->setColor(&AppPalette::secondaryText());
    explanation->setWrapping();
    holdPanel->addRow(explanation);
    stack->addWidget(holdPanel);

    auto *menuPanel = new SettingsPanel(this);
    m_visibleItems =
        new SettingsStepper(minimumVisibleMenuItems, maximumVisibleMenuItems, 1, menuPanel);
    m_visibleItems->setObjectName(QStringLiteral("visibleMenuItemsStepper"));
    connect(m_visibleItems, &SettingsStepper::stepped, this,
            [&viewModel](qint64 count) { viewModel.setVisibleMenuItemCount(count); });
    menuPanel->addRow(m_visibleItems);
    stack->addWidget(menuPanel);
    stack->addStretch(1);

    for (auto signal : {&ViewModel::globalShortcutErrorChanged,
                        &ViewModel::isHoldToOpenEnabledChanged, &ViewModel::holdTriggerKeyChanged,
                        &ViewModel::commandHoldDelayChanged,
                        &ViewModel::visibleMenuItemCountChanged})
        connect(&viewModel, signal, this, &ShortcutSettingsView::refresh);
    refresh();
}

void ShortcutSettingsView::refresh()
{
    const ViewModel &viewModel = m_environment.viewModel;
    const std::optional<QString> &error = viewModel.globalShortcutError();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));

    const bool holdEnabled = viewModel.isHoldToOpenEnabled();
    {
        const QSignalBlocker blockToggle(m_holdEnabled);
        const QSignalBlocker blockTrigger(m_holdTrigger);
        const QSignalBlocker blockDelay(m_holdDelay);
        m_holdEnabled->setChecked(holdEnabled);
        const int trigger = holdTriggerIndex(viewModel.holdTriggerKey());
        m_holdTrigger->setCurrentIndex(trigger < int(holdTriggerChoices.size()) ? trigger : -1);
        // A stored delay between two steps keeps its value until the user moves the slider.
        m_holdDelay->setValue(holdDelay::sliderPosition(viewModel.commandHoldDelay()));
    }
    m_holdTriggerRow->setEnabled(holdEnabled);
    m_holdDelayRow->setEnabled(holdEnabled);
    m_holdDelayLabel->setText(holdDelayLabel(viewModel.commandHoldDelay()));
    m_visibleItems->setValue(viewModel.visibleMenuItemCount(),
                             visibleMenuItemsLabel(viewModel.visibleMenuItemCount()));
}

} // namespace pellora
