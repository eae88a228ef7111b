#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardPayloadItem.h"
#include "platform/pasteboard/Pasteboard.h"

#include <cstdint>

namespace pellora {

// Putting a history entry back on a pasteboard. Both writes check the entry's referenced files
// first (an entry whose files have gone is never written back, not even as text) and return
// the pasteboard's change count after the write, which the caller keeps so that it does not
// capture its own write. Each write replaces the contents in one step, so the change count
// advances by exactly one and no other application ever sees the clipboard empty in between.
// They throw ClipboardDataError; every failure, a refused write included, leaves the contents
// as they were.

// Throws missingReferencedFiles with the path of every missing file, in order.
void checkReferencedFiles(const ClipboardItem &item);

// Every representation of every payload item, as captured; the edited text alone when the
// entry has one.
std::int64_t writeToPasteboard(const ClipboardItem &item, Pasteboard &pasteboard);

// The entry's plain text alone, under the plain-text type. Throws plainTextUnavailable when
// the entry has none.
std::int64_t writePlainTextToPasteboard(const ClipboardItem &item, Pasteboard &pasteboard);

// One item to be written carrying every representation in stored order, made through the
// pasteboard's setData. Throws the loadData error of a representation unchanged, and
// pasteboardWriteFailed when the pasteboard refuses a type.
PasteboardItemContents makePasteboardItem(const ClipboardPayloadItem &payloadItem,
                                          Pasteboard &pasteboard);

} // namespace pellora
