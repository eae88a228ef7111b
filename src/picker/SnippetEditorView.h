#pragma once

#include "model/ClipboardItem.h"
#include "picker/PickerSheet.h"
#include "viewmodel/ViewModel.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace pellora {

// "Create Snippet" / "Edit Snippet": title, folder, expansion keyword, the switch that lets the
// keyword expand, and the template. Save goes through the view model in one store write; on a
// store error the error shows and the sheet stays open with what was typed.
class SnippetEditorView : public PickerSheet {
    Q_OBJECT

public:
    SnippetEditorView(ViewModel &viewModel, const ClipboardItem &item, QWidget *parent = nullptr);

    // What the fields hold now.
    ViewModel::SnippetEdits edits() const;

    QLineEdit *titleField() const { return m_title; }
    QLineEdit *folderField() const { return m_folder; }
    QLineEdit *keywordField() const { return m_keyword; }
    QCheckBox *expansionSwitch() const { return m_expansion; }
    QPlainTextEdit *templateEditor() const { return m_template; }
    QPushButton *saveButton() const { return m_save; }
    // Null for an item that is not a snippet yet.
    QPushButton *removeButton() const { return m_remove; }

private:
    void refreshEnabled();
    void save();

    ViewModel &m_viewModel;
    ClipboardItem m_item;
    QLineEdit *m_title;
    QLineEdit *m_folder;
    QLineEdit *m_keyword;
    QCheckBox *m_expansion;
    QPlainTextEdit *m_template;
    QPushButton *m_remove = nullptr;
    QPushButton *m_save;
};

} // namespace pellora
