#pragma once

#include "settings/ShortcutRecorder.h"

#include <QPushButton>

namespace pellora {

struct SettingsEnvironment;

// The button that records the global shortcut. Pressed, it shows "Press Shortcut…" and takes
// every key press of the application (none reaches another control) until Escape, a usable
// combination, another press of the button, or the button leaving the screen ends recording.
class ShortcutRecorderButton : public QPushButton {
    Q_OBJECT

public:
    explicit ShortcutRecorderButton(SettingsEnvironment &environment, QWidget *parent = nullptr);
    ~ShortcutRecorderButton() override;

    bool isRecording() const { return m_recorder.isRecording(); }
    void startRecording();
    void stopRecording();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshTitle();

    SettingsEnvironment &m_environment;
    ShortcutRecorder m_recorder;
    bool m_filterInstalled = false;
};

} // namespace pellora
