#pragma once

#include "picker/PickerCallbacks.h"

#include <QWidget>

class QAbstractButton;

namespace pellora {

// "Open Settings" (Ctrl+S) and "Quit Pellora" (Ctrl+Q), one under the other. The keys work in
// both modes; the buttons take keyboard focus only in accessibility mode.
class PickerFooter : public QWidget {
    Q_OBJECT

public:
    // Open Settings calls onOpenSettings (the shell closes the picker), then openSettings.
    PickerFooter(PlainCallback onOpenSettings, PlainCallback openSettings, PlainCallback onQuit,
                 QWidget *parent = nullptr);

    void setAccessibilityMode(bool accessibilityMode);

    QAbstractButton *openSettingsButton() const { return m_settingsButton; }
    QAbstractButton *quitButton() const { return m_quitButton; }

private:
    void openSettingsChosen();
    void quitChosen();

    PlainCallback m_onOpenSettings;
    PlainCallback m_openSettings;
    PlainCallback m_onQuit;
    QAbstractButton *m_settingsButton;
    QAbstractButton *m_quitButton;
};

} // namespace pellora
