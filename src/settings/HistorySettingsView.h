#pragma once

#include "storage/HistoryClearRange.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

class QComboBox;
class QPushButton;

namespace pellora {

class ColoredLabel;
class MessagePanel;
class MenuButton;
class MetricTile;
class SegmentedChoice;
class SettingsStepper;
struct SettingsEnvironment;

// The History pane: the item count and stored size, the four history limits, clearing by time
// range (everything only after a confirmation) and the last storage problem.
class HistorySettingsView : public QScrollArea {
    Q_OBJECT

public:
    explicit HistorySettingsView(SettingsEnvironment &environment, QWidget *parent = nullptr);

    void refresh();
    // What a choice of the Clear History menu does.
    void clearHistoryRange(HistoryClearRange range);
    // The "Clear all history?" question while it is asked.
    QMessageBox *confirmation() const { return m_confirmation; }

private:
    class MiddleElidedLabel;

    SettingsEnvironment &m_environment;
    MetricTile *m_items;
    MetricTile *m_storage;
    MiddleElidedLabel *m_latestTitle;
    SettingsStepper *m_maximumItems;
    SegmentedChoice *m_itemSize;
    QComboBox *m_retention;
    QComboBox *m_totalStorage;
    MenuButton *m_clearMenu;
    MessagePanel *m_storageProblem;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace pellora
