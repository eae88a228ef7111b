#pragma once

#include "model/ClipboardItem.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// The things a user can do with one history entry, in menu order. Performing them belongs to
// the callers; this type names them, titles them and tells whether they apply to an entry.
enum class ClipboardItemAction {
    paste,
    pastePlainText,
    copy,
    preview,
    edit,
    copyRecognizedText,
    addToQueue,
    transform,
    convertToSnippet,
    togglePin,
    openURL,
    revealInFileManager,
    deleteItem, // raw value "delete"
};

inline constexpr std::array<ClipboardItemAction, 13> allClipboardItemActions = {
    ClipboardItemAction::paste,
    ClipboardItemAction::pastePlainText,
    ClipboardItemAction::copy,
    ClipboardItemAction::preview,
    ClipboardItemAction::edit,
    ClipboardItemAction::copyRecognizedText,
    ClipboardItemAction::addToQueue,
    ClipboardItemAction::transform,
    ClipboardItemAction::convertToSnippet,
    ClipboardItemAction::togglePin,
    ClipboardItemAction::openURL,
    ClipboardItemAction::revealInFileManager,
    ClipboardItemAction::deleteItem,
};

// The identifier: the case name ("togglePin", "delete").
QString rawValue(ClipboardItemAction action);
// Exactly the thirteen names, case-sensitive; none otherwise.
std::optional<ClipboardItemAction> clipboardItemActionFromRawValue(QStringView raw);

// The menu title for the entry it is shown for ("Pin" or "Unpin", "Convert to Snippet…" or
// "Edit Snippet…"; the others do not depend on the entry).
QString menuTitle(ClipboardItemAction action, const ClipboardItem &item);
// The symbol name that identifies the action's picture ("arrow.down.doc").
QString systemImageName(ClipboardItemAction action);
// The icon-theme name of the action's picture on the Linux desktop ("edit-paste").
QString iconName(ClipboardItemAction action);
// Whether the action applies to the entry. May read representation bytes and test whether
// referenced files exist.
bool isAvailable(ClipboardItemAction action, const ClipboardItem &item);

} // namespace pellora
