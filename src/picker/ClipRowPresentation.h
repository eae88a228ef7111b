#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"
#include "platform/foundation/Date.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>
#include <optional>

namespace pellora {

// The word for an item's kind: its raw value ("Text", "Image", "File", "Rich Text",
// "Content").
QString kindWord(ClipboardItem::Kind kind);
// The title, or the kind word when the title is empty (a title of spaces is kept).
QString displayTitle(const ClipboardItem &item);
// "pellora.clip." and the item's UUID in upper case: the row's accessibility identifier.
QString clipAccessibilityIdentifier(const QUuid &id);

// The symbol after the pin: a snippet wins over recognized text.
enum class RowStateSymbol { none, snippet, recognizedText };
// How the selected row stands out: a thin leading bar, or (with emphasis: accessibility mode,
// no reliance on colour, increased contrast) a stroked rounded outline and a check mark.
enum class RowSelectionStyle { none, leadingBar, outlined };

RowSelectionStyle rowSelectionStyle(bool isSelected, bool emphasis);
// The number alone, or "Alt+<number>" while a search is typed (digits then go to the field).
QString shortcutBadgeText(int number, bool usesAlternate);
// What a screen reader says after the label: how to paste and reach the actions.
QString rowAccessibilityHint(bool accessibilityMode);
// "Selected" for the selected row, else empty.
QString rowAccessibilityValue(bool isSelected);

// What a row needs besides its item.
struct ClipRowContext {
    // Zero-based position in the visible list.
    int position = 0;
    std::optional<int> shortcutNumber;
    bool accessibilityMode = false;
    // A search is typed: the badge shows the Alt form.
    bool searching = false;
    Date now;
    QLocale locale;
};

// Everything a row shows and says, worked out once (it tests whether referenced files exist).
struct ClipRowPresentation {
    QString title;
    // The missing-files message, else the application, the subtitle or the kind word.
    QString sourceText;
    // The warning symbol stands where the source application's icon would.
    bool showsMissingFileSymbol = false;
    QString dateText;
    bool isPinned = false;
    RowStateSymbol stateSymbol = RowStateSymbol::none;
    // Empty when the row has no shortcut.
    QString shortcutBadge;
    QString accessibilityLabel;
};

ClipRowPresentation presentClipRow(const ClipboardItem &item, const ClipRowContext &context);

// The spoken label on its own: "Result 1, Text, Hello, Shortcut 1, From Firefox, 5 minutes
// ago, 2 items, Missing file, paste unavailable, Pinned, Snippet" (parts that do not apply are
// left out; the shortcut only outside accessibility mode).
QString rowAccessibilityLabel(const ClipboardItem &item, const ClipRowContext &context);

} // namespace pellora
