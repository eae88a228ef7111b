#pragma once

#include "picker/PickerCallbacks.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace pellora {

class SymbolLabel;

// What the header shows, handed in as plain values.
struct PickerHeaderState {
    // The whole history's size, not the filtered list's.
    int clipCount = 0;
    QString statusTitle;
    bool isPaused = false;
    bool hasPermissionIssue = false;
    bool isIgnoringNextCopy = false;

    friend bool operator==(const PickerHeaderState &, const PickerHeaderState &) = default;
};

// The picker's top line: the paperclip, "Pellora", a status dot and line, the privacy menu
// ("Resume Immediately" while paused, "Ignore Next Copy") and the number of clips.
class PickerHeader : public QWidget {
    Q_OBJECT

public:
    PickerHeader(PlainCallback onResume, PlainCallback onIgnoreNext, QWidget *parent = nullptr);

    void setState(const PickerHeaderState &state);
    const PickerHeaderState &state() const { return m_state; }

    QToolButton *privacyMenuButton() const { return m_privacyButton; }
    QMenu *privacyMenu() const { return m_privacyMenu; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    PlainCallback m_onResume;
    PlainCallback m_onIgnoreNext;
    PickerHeaderState m_state;
    QWidget *m_dot;
    QLabel *m_status;
    QToolButton *m_privacyButton;
    QMenu *m_privacyMenu;
    QLabel *m_count;
};

} // namespace pellora
