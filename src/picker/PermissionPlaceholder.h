#pragma once

#include "model/PrivacyModels.h"
#include "picker/PickerCallbacks.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellora {

class SymbolLabel;

// What stands in place of the list while automatic pasting is not available and copy-only
// mode has not been chosen: why, the buttons that fix it, and the way on without it.
class PermissionPlaceholder : public QWidget {
    Q_OBJECT

public:
    PermissionPlaceholder(PlainCallback onRequestAccessibility, PlainCallback onContinueCopyOnly,
                          QWidget *parent = nullptr);

    void setAvailability(AutomaticPasteAvailability availability);
    AutomaticPasteAvailability availability() const { return m_availability; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void styleTexts();

    PlainCallback m_onRequestAccessibility;
    PlainCallback m_onContinueCopyOnly;
    AutomaticPasteAvailability m_availability = AutomaticPasteAvailability::accessibilityRequired;
    SymbolLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_explanation;
    QVBoxLayout *m_buttons;
    QPushButton *m_continue;
    QLabel *m_note;
};

} // namespace pellora
