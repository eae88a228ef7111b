#include "model/PasteboardWriteBack.h"

#include "model/ClipboardDataError.h"
#include "model/ClipboardUrl.h"
#include "platform/pasteboard/PasteboardType.h"

namespace pellora {

void checkReferencedFiles(const ClipboardItem &item)
{
    const std::optional<QList<QUrl>> missing = item.missingFileURLs();
    if (!missing)
        return;
    QStringList paths;
    paths.reserve(missing->size());
    for (const QUrl &url : *missing)
        paths.append(clipboardurl::path(url));
    throw ClipboardDataError::missingReferencedFiles(paths);
}

std::int64_t writeToPasteboard(const ClipboardItem &item, Pasteboard &pasteboard)
{
    checkReferencedFiles(item);
    if (item.editedText())
        return writePlainTextToPasteboard(item, pasteboard);
    QList<PasteboardItemContents> contents;
    contents.reserve(item.items().size());
    for (const ClipboardPayloadItem &payloadItem : item.items())
        contents.append(makePasteboardItem(payloadItem, pasteboard));
    // The write replaces the contents in one change; clearing first would be a change of its
    // own, and other applications would see an empty clipboard in between.
    if (!pasteboard.writeItems(contents))
        throw ClipboardDataError::pasteboardWriteFailed();
    return pasteboard.changeCount();
}

std::int64_t writePlainTextToPasteboard(const ClipboardItem &item, Pasteboard &pasteboard)
{
    checkReferencedFiles(item);
    const std::optional<QString> text = item.plainText();
    if (!text)
        throw ClipboardDataError::plainTextUnavailable();
    if (!pasteboard.setString(*text, PasteboardType::string))
        throw ClipboardDataError::pasteboardWriteFailed();
    return pasteboard.changeCount();
}

PasteboardItemContents makePasteboardItem(const ClipboardPayloadItem &payloadItem,
                                          Pasteboard &pasteboard)
{
    PasteboardItemContents contents;
    for (const ClipboardRepresentation &representation : payloadItem.representations) {
        const QByteArray bytes = representation.loadData();
        if (!pasteboard.setData(contents, bytes, representation.type))
            throw ClipboardDataError::pasteboardWriteFailed();
    }
    return contents;
}

} // namespace pellora
