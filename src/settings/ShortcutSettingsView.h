#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSlider;

namespace pellora {

class ColoredLabel;
class LabeledRow;
class SettingsStepper;
class ShortcutRecorderButton;
struct SettingsEnvironment;

// The Shortcuts pane: the global shortcut recorder with its failure text, hold to open (its
// switch, trigger key and delay) and the number of items the picker shows. Every control shows
// the view model's value and writes only when the user changes it.
class ShortcutSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutSettingsView(SettingsEnvironment &environment, QWidget *parent = nullptr);

    void refresh();
    ShortcutRecorderButton *recorder() const { return m_recorder; }

private:
    SettingsEnvironment &m_environment;
    ShortcutRecorderButton *m_recorder;
    ColoredLabel *m_error;
    QCheckBox *m_holdEnabled;
    QComboBox *m_holdTrigger;
    LabeledRow *m_holdTriggerRow;
    QSlider *m_holdDelay;
    ColoredLabel *m_holdDelayLabel;
    LabeledRow *m_holdDelayRow;
    SettingsStepper *m_visibleItems;
};

} // namespace pellora
