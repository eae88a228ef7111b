#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardTextTransformation.h"
#include "picker/PickerCallbacks.h"
#include "picker/PickerSheet.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace pellora {

class KeyEventPaster;
class ViewModel;

// "Transform Text": the item's text beside the result of one transformation, with Copy Result
// and Paste Result. The stored item never changes; the result is worked out afresh whenever
// the choice changes and again when a button is pressed.
class ClipboardTransformationView : public PickerSheet {
    Q_OBJECT

public:
    // pasteText carries "Paste Result" out (the shell returns the focus first); without it the
    // result is pasted into whatever window is in front.
    ClipboardTransformationView(ViewModel &viewModel, KeyEventPaster &scriptRunner,
                                const ClipboardItem &item, PasteTextCallback pasteText = {},
                                QWidget *parent = nullptr);

    ClipboardTextTransformation transformation() const { return m_transformation; }
    void setTransformation(ClipboardTextTransformation transformation);

    QComboBox *transformationChooser() const { return m_chooser; }
    QPlainTextEdit *originalPane() const { return m_original; }
    QPlainTextEdit *resultPane() const { return m_result; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *pasteButton() const { return m_paste; }

private:
    void refresh();
    void copyResult();
    void pasteResult();

    ViewModel &m_viewModel;
    KeyEventPaster &m_scriptRunner;
    PasteTextCallback m_pasteText;
    ClipboardItem m_item;
    ClipboardTextTransformation m_transformation = ClipboardTextTransformation::trimWhitespace;
    QComboBox *m_chooser;
    QPlainTextEdit *m_original;
    QPlainTextEdit *m_result;
    QLabel *m_error;
    QPushButton *m_copy;
    QPushButton *m_paste;
};

} // namespace pellora
