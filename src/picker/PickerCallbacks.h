#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardItemAction.h"

#include <functional>

namespace pellora {

// How the picker's parts hand what the user chose to the shell, which carries it out: they
// never paste, copy or open anything themselves.
// Paste this item into the application that was active before the picker opened.
using PasteCallback = std::function<void(const ClipboardItem &item)>;
// Paste a text made from the item (a transformed result) into that same application.
using PasteTextCallback = std::function<void(const QString &text, const ClipboardItem &item)>;
// Perform one item action chosen in the picker (context menu, item-actions panel).
using ActionCallback = std::function<void(ClipboardItemAction action, const ClipboardItem &item)>;
// A choice without arguments (open settings, quit, resume capture, ...).
using PlainCallback = std::function<void()>;

} // namespace pellora
