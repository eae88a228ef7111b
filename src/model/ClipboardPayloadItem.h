#pragma once

#include "model/ClipboardRepresentation.h"
#include "platform/json/Json.h"

#include <QList>
#include <cstddef>
#include <functional>

namespace pellora {

// One pasteboard item: its representations in order, the capture's preferred one first.
// Order matters for equality.
struct ClipboardPayloadItem {
    QList<ClipboardRepresentation> representations;

    ClipboardPayloadItem() = default;
    explicit ClipboardPayloadItem(QList<ClipboardRepresentation> representations);

    // {"representations": [...]}. Throws the ClipboardDataError of a representation's loadData.
    json::Value toJson() const;
    // Requires "representations". Throws json::JsonDecodingError.
    static ClipboardPayloadItem fromJson(const json::Value &value);

    friend bool operator==(const ClipboardPayloadItem &, const ClipboardPayloadItem &) = default;
};

// Hash of the number of representations, then each one's type, byteCount and contentHash.
std::size_t qHash(const ClipboardPayloadItem &item, std::size_t seed = 0) noexcept;

} // namespace pellora

template <> struct std::hash<pellora::ClipboardPayloadItem> {
    std::size_t operator()(const pellora::ClipboardPayloadItem &item) const noexcept
    {
        return pellora::qHash(item);
    }
};
