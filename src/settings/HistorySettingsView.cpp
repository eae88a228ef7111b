#include "settings/HistorySettingsView.h"

#include "picker/PickerStyle.h"
#include "settings/HistorySettingsPresentation.h"
#include "settings/LabeledRow.h"
#include "settings/MessagePanel.h"
#include "settings/MetricTile.h"
#include "settings/PaneLayout.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPanel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "viewmodel/ViewModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellora {

namespace texts = historySettingsTexts;

namespace {

template <typename Choices> QComboBox *choicePicker(const Choices &choices, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    for (const auto &choice : choices)
        picker->addItem(choice.title.toString());
    return picker;
}

LabeledRow *labeled(QStringView title, QWidget *control, QWidget *parent, bool stretches = false)
{
    auto *row = new LabeledRow(title.toString(), parent);
    row->addContent(control, stretches);
    return row;
}

} // namespace

// A one-line text that, when too long, shows its beginning and its end around an ellipsis.
class HistorySettingsView::MiddleElidedLabel : public ColoredLabel {
public:
    explicit MiddleElidedLabel(QWidget *parent)
        : ColoredLabel(QString(), parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(40);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    void setFullText(const QString &text)
    {
        // One line: line breaks read as spaces.
        m_fullText = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        setToolTip(text);
        setAccessibleName(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ColoredLabel::resizeEvent(event);
        elide();
    }
    QSize minimumSizeHint() const override
    {
        return {40, ColoredLabel::minimumSizeHint().height()};
    }

private:
    void elide()
    {
        setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, std::max(width(), 40)));
    }
    QString m_fullText;
};

HistorySettingsView::HistorySettingsView(SettingsEnvironment &environment, QWidget *parent)
    : QScrollArea(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("historyPane"));
    ViewModel &viewModel = environment.viewModel;
    // The rows keep their heights and the pane scrolls when they are more than it shows (the
    // storage problem's panel under them, Accessibility Mode's larger text).
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(paneLayout::sectionSpacing);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_items = new MetricTile(texts::items.toString(), QString(), this);
    m_items->setObjectName(QStringLiteral("itemsTile"));
    m_storage = new MetricTile(texts::storage.toString(), QString(), this);
    m_storage->setObjectName(QStringLiteral("storageTile"));
    tiles->addWidget(m_items);
    tiles->addWidget(m_storage);
    stack->addLayout(tiles);

    auto *limits = new SettingsPanel(this);
    m_latestTitle = new MiddleElidedLabel(limits);
    m_latestTitle->setObjectName(QStringLiteral("lastCopiedValue"));
    m_latestTitle->setColor(&AppPalette::secondaryText());
    auto *latestRow = labeled(texts::lastCopied, m_latestTitle, limits, true);
    limits->addRow(latestRow);
    limits->addDivider();
    m_maximumItems =
        new SettingsStepper(minimumStoredClips, maximumStoredClipsLimit, storedClipsStep, limits);
    m_maximumItems->setObjectName(QStringLiteral("maximumItemsStepper"));
    connect(m_maximumItems, &SettingsStepper::stepped, this,
            [&viewModel](qint64 count) { viewModel.setMaximumStoredClips(count); });
    limits->addRow(m_maximumItems);
    limits->addDivider();
    QStringList sizeTitles;
    for (const ByteChoice &choice : maximumItemSizeChoices)
        sizeTitles << choice.title.toString();
    m_itemSize = new SegmentedChoice(sizeTitles, limits);
    m_itemSize->setObjectName(QStringLiteral("maximumItemSizePicker"));
    connect(m_itemSize, &SegmentedChoice::chosen, this, [&viewModel](int index) {
        viewModel.setMaximumStoredBytes(maximumItemSizeChoices[std::size_t(index)].bytes);
    });
    limits->addRow(labeled(texts::maximumItemSize, m_itemSize, limits));
    limits->addDivider();
    m_retention = choicePicker(retentionChoices, limits);
    m_retention->setObjectName(QStringLiteral("retentionPicker"));
    connect(m_retention, &QComboBox::activated, this, [&viewModel](int index) {
        if (index >= 0)
            viewModel.setRetentionPeriod(retentionChoices[std::size_t(index)].period);
    });
    limits->addRow(labeled(texts::keepUnpinnedHistory, m_retention, limits));
    limits->addDivider();
    m_totalStorage = choicePicker(maximumTotalStorageChoices, limits);
    m_totalStorage->setObjectName(QStringLiteral("maximumTotalStoragePicker"));
    connect(m_totalStorage, &QComboBox::activated, this, [&viewModel](int index) {
        if (index >= 0)
            viewModel.setMaximumHistoryStorageBytes(
                maximumTotalStorageChoices[std::size_t(index)].bytes);
    });
    limits->addRow(labeled(texts::maximumTotalStorage, m_totalStorage, limits));
    stack->addWidget(limits);

    m_clearMenu = new MenuButton(texts::clearHistory.toString(), this);
    m_clearMenu->setObjectName(QStringLiteral("clearHistoryMenu"));
    auto *menu = new QMenu(m_clearMenu);
    menu->setObjectName(QStringLiteral("clearHistoryRanges"));
    for (const ClearMenuEntry &entry : clearMenuEntries) {
        QAction *action = menu->addAction(entry.title.toString());
        const HistoryClearRange range = entry.range;
        connect(action, &QAction::triggered, this, [this, range] { clearHistoryRange(range); });
    }
    m_clearMenu->setMenu(menu);
    stack->addWidget(m_clearMenu);

    m_storageProblem = new MessagePanel(texts::historyStorage.toString(), QString(), this);
    m_storageProblem->setObjectName(QStringLiteral("storageProblemPanel"));
    auto *dismiss = new QPushButton(texts::dismiss.toString(), m_storageProblem);
    dismiss->setObjectName(QStringLiteral("dismissStorageProblem"));
    connect(dismiss, &QPushButton::clicked, this,
            [&viewModel] { viewModel.setPersistenceError(std::nullopt); });
    auto *dismissRow = new QHBoxLayout;
    dismissRow->addWidget(dismiss);
    dismissRow->addStretch(1);
    m_storageProblem->addRow(dismissRow);
    stack->addWidget(m_storageProblem);
    stack->addStretch(1);
    paneLayout::makeScrollingPane(this, content);

    for (auto signal :
         {&ViewModel::clipsChanged, &ViewModel::maximumStoredClipsChanged,
          &ViewModel::maximumStoredBytesChanged, &ViewModel::retentionPeriodChanged,
          &ViewModel::maximumHistoryStorageBytesChanged, &ViewModel::persistenceErrorChanged})
        connect(&viewModel, signal, this, &HistorySettingsView::refresh);
    refresh();
}

void HistorySettingsView::refresh()
{
    const ViewModel &viewModel = m_environment.viewModel;
    HistorySettingsState state;
    state.itemCount = viewModel.clips().size();
    state.totalStoredBytes = viewModel.totalStoredBytes();
    state.latestClipTitle = viewModel.latestClipTitle();
    state.maximumStoredClips = viewModel.maximumStoredClips();
    state.maximumStoredBytes = viewModel.maximumStoredBytes();
    state.retentionPeriod = viewModel.retentionPeriod();
    state.maximumHistoryStorageBytes = viewModel.maximumHistoryStorageBytes();
    state.persistenceError = viewModel.persistenceError();
    const HistorySettingsPresentation shown = presentHistorySettings(state);

    m_items->setValue(shown.itemsValue);
    m_storage->setValue(shown.storageValue);
    m_latestTitle->setFullText(shown.latestClipTitle);
    m_maximumItems->setValue(state.maximumStoredClips, shown.maximumItemsLabel);
    {
        const QSignalBlocker blockSize(m_itemSize);
        const QSignalBlocker blockRetention(m_retention);
        const QSignalBlocker blockTotal(m_totalStorage);
        m_itemSize->setCurrentIndex(shown.maximumItemSizeIndex);
        m_retention->setCurrentIndex(shown.retentionIndex);
        m_totalStorage->setCurrentIndex(shown.maximumTotalStorageIndex);
    }
    m_clearMenu->setEnabled(shown.clearMenuEnabled);
    m_clearMenu->setIcon(SettingsSymbols::icon(QStringLiteral("trash"),
                                               AppPalette::accent().in(colorSchemeOf(this))));
    m_storageProblem->setVisible(shown.storageProblem.has_value());
    m_storageProblem->setMessage(shown.storageProblem.value_or(QString()));
}

void HistorySettingsView::clearHistoryRange(HistoryClearRange range)
{
    if (range != HistoryClearRange::everything) {
        m_environment.viewModel.clearHistory(range);
        return;
    }
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, texts::confirmTitle.toString(),
                                texts::confirmMessage.toString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("clearEverythingConfirmation"));
    box->setText(texts::confirmTitle.toString());
    box->setInformativeText(texts::confirmMessage.toString());
    QPushButton *cancel = box->addButton(texts::cancel.toString(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelClearEverything"));
    QPushButton *clear =
        box->addButton(texts::clearEverything.toString(), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("confirmClearEverything"));
    // Return must not wipe everything by accident: Cancel is the default.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(clear, &QPushButton::clicked, this,
            [this] { m_environment.viewModel.clearHistory(HistoryClearRange::everything); });
    m_confirmation = box;
    box->open();
}

} // namespace pellora
