#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardTextTransformation.h"
#include "viewmodel/ViewModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellora {

// The edit, transform and snippet sheets' rules, apart from their widgets.

// Edit sheet -------------------------------------------------------------------------------

struct EditSheetFields {
    QString title;
    QString note;
    // The text used the next time the item is copied or pasted (its edited text when it has
    // one); only for items that have text.
    QString text;
    bool hasText = false;
};
EditSheetFields editSheetFields(const ClipboardItem &item);
// The sheet's size: 500 × 390 with the text editor, 500 × 250 without.
QSize editSheetSize(bool hasText);

// What Save hands on: the title as typed, no note for an empty field (spaces are kept), and
// the text only for an item that has text.
struct EditSheetSave {
    QString title;
    std::optional<QString> note;
    std::optional<QString> text;

    friend bool operator==(const EditSheetSave &, const EditSheetSave &) = default;
};
EditSheetSave editSheetSave(const EditSheetFields &fields);

// Transform sheet --------------------------------------------------------------------------

// The cases offered, in declaration order; "HTML to Markdown" only for items with HTML.
QList<ClipboardTextTransformation> availableTransformations(const ClipboardItem &item);
QString transformationTitle(ClipboardTextTransformation transformation);
// The item's HTML for "HTML to Markdown", else its plain text ("" without any).
QString transformationSourceText(const ClipboardItem &item,
                                 ClipboardTextTransformation transformation);
// A result or an error message, never both.
struct TransformationOutcome {
    std::optional<QString> result;
    std::optional<QString> error;
};
TransformationOutcome transformationOutcome(const ClipboardItem &item,
                                            ClipboardTextTransformation transformation);

// Snippet sheet ----------------------------------------------------------------------------

// The fields as the sheet opens: the snippet's values, or for an item without one its title,
// its plain text as the template and expansion on.
ViewModel::SnippetEdits snippetSheetFields(const ClipboardItem &item);
// "Edit Snippet" for an item that is a snippet, else "Create Snippet".
QString snippetSheetHeading(const ClipboardItem &item);
// The expansion switch only means something with a keyword.
bool snippetExpansionSwitchEnabled(const QString &keyword);
// A template of white space only can be saved; an empty one cannot.
bool canSaveSnippet(const QString &templateText);

} // namespace pellora
