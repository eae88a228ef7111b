#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pellora {

// What the picker's sheets share: a dialog modal to the picker window, of a fixed size, with a
// heading and Cancel; Escape and Cancel close it without saving. Text editors pass Tab on to
// the next control, so the sheet can be used with the keyboard alone.
class PickerSheet : public QDialog {
    Q_OBJECT

public:
    PickerSheet(const QString &objectName, QSize size, int spacing, int margin,
                QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The line above the buttons that says why a save failed; hidden until then.
    QLabel *errorLine() const { return m_error; }
    // Shows why the save failed; the sheet stays open with what was typed.
    void showError(const QString &message);

protected:
    QLabel *addHeading(const QString &text);
    QPlainTextEdit *makeEditor(const QString &objectName, const QString &text, bool monospaced);
    // Cancel exists from the start; the row it sits in is added by the sheet where it belongs.
    QPushButton *m_cancel;
    // Added by the sheet right above its buttons.
    QLabel *m_error;

private:
    QVBoxLayout *m_layout;
};

} // namespace pellora
