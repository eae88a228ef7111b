#pragma once

#include "model/ClipboardItem.h"
#include "picker/PickerSheet.h"
#include "picker/SheetPresentation.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace pellora {

// "Edit Clipboard Item": the item's name, an optional note and, for an item with text, the text
// used the next time it is copied or pasted. Save hands the three values on; the sheet stays
// open until the picker closes it, so a store error leaves what was typed in place.
class ClipboardEditView : public PickerSheet {
    Q_OBJECT

public:
    using SaveAction = std::function<void(const EditSheetSave &values)>;

    ClipboardEditView(const ClipboardItem &item, SaveAction save, QWidget *parent = nullptr);
    void setSaveAction(SaveAction save) { m_saveAction = std::move(save); }

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *noteField() const { return m_note; }
    // Null for an item without text.
    QPlainTextEdit *textEditor() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();

    bool m_hasText;
    SaveAction m_saveAction;
    QLineEdit *m_title;
    QPlainTextEdit *m_note;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_save;
};

} // namespace pellora
