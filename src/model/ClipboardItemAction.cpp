#include "model/ClipboardItemAction.h"

#include "model/EnumTable.h"

namespace pellora {

namespace {

struct ActionTraits {
    ClipboardItemAction value;
    const char *rawValue;
    const char *title; // UTF-8
    const char *systemImage;
    const char *icon;
};

// The titles end in "…" (U+2026), not three full stops.
const ActionTraits traitsTable[] = {
    {ClipboardItemAction::paste, "paste", "Paste", "arrow.down.doc", "edit-paste"},
    {ClipboardItemAction::pastePlainText, "pastePlainText", "Paste as Plain Text", "textformat",
     "text-x-generic"},
    {ClipboardItemAction::copy, "copy", "Copy Without Pasting", "doc.on.doc", "edit-copy"},
    {ClipboardItemAction::preview, "preview", "Preview", "eye", "document-print-preview"},
    {ClipboardItemAction::edit, "edit", "Edit Details", "pencil", "document-properties"},
    {ClipboardItemAction::copyRecognizedText, "copyRecognizedText", "Copy Recognized Text",
     "text.viewfinder", "insert-text"},
    {ClipboardItemAction::addToQueue, "addToQueue", "Add to Paste Queue", "text.append",
     "list-add"},
    {ClipboardItemAction::transform, "transform", "Transform Text…", "wand.and.stars",
     "edit-find-replace"},
    {ClipboardItemAction::convertToSnippet, "convertToSnippet", "Convert to Snippet…",
     "text.badge.star", "bookmark-new"},
    {ClipboardItemAction::togglePin, "togglePin", "Pin", "pin", "view-pin"},
    {ClipboardItemAction::openURL, "openURL", "Open URL", "safari", "internet-web-browser"},
    {ClipboardItemAction::revealInFileManager, "revealInFileManager", "Reveal in File Manager", "folder",
     "system-file-manager"},
    {ClipboardItemAction::deleteItem, "delete", "Delete", "trash", "edit-delete"},
};

const ActionTraits &traits(ClipboardItemAction action)
{
    return rowOf(traitsTable, action);
}

bool noReferencedFileIsMissing(const ClipboardItem &item)
{
    return !item.missingFileURLs().has_value();
}

// Plain text is tried first; the HTML text only when there is none.
bool hasPlainOrHtmlText(const ClipboardItem &item)
{
    return item.plainText().has_value() || item.htmlText().has_value();
}

} // namespace

QString rawValue(ClipboardItemAction action)
{
    return rawValueOf(traitsTable, action);
}

std::optional<ClipboardItemAction> clipboardItemActionFromRawValue(QStringView raw)
{
    return valueWithRawValue(traitsTable, raw);
}

QString menuTitle(ClipboardItemAction action, const ClipboardItem &item)
{
    if (action == ClipboardItemAction::convertToSnippet && item.snippet())
        return QStringLiteral("Edit Snippet…");
    if (action == ClipboardItemAction::togglePin && item.isPinned())
        return QStringLiteral("Unpin");
    return QString::fromUtf8(traits(action).title);
}

QString systemImageName(ClipboardItemAction action)
{
    return QString::fromLatin1(traits(action).systemImage);
}

QString iconName(ClipboardItemAction action)
{
    return QString::fromLatin1(traits(action).icon);
}

bool isAvailable(ClipboardItemAction action, const ClipboardItem &item)
{
    switch (action) {
    case ClipboardItemAction::paste:
    case ClipboardItemAction::copy:
    case ClipboardItemAction::addToQueue:
        return noReferencedFileIsMissing(item);
    case ClipboardItemAction::pastePlainText:
        return noReferencedFileIsMissing(item) && item.plainText().has_value();
    case ClipboardItemAction::preview:
    case ClipboardItemAction::edit:
    case ClipboardItemAction::togglePin:
    case ClipboardItemAction::deleteItem:
        return true;
    case ClipboardItemAction::copyRecognizedText:
        return item.recognizedText().has_value();
    case ClipboardItemAction::transform:
    case ClipboardItemAction::convertToSnippet:
        return hasPlainOrHtmlText(item);
    case ClipboardItemAction::openURL:
        return item.webURL().has_value();
    case ClipboardItemAction::revealInFileManager:
        return !item.fileURLs().isEmpty();
    }
    Q_UNREACHABLE();
}

} // namespace pellora
