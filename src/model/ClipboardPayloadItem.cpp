#include "model/ClipboardPayloadItem.h"

#include <utility>

namespace pellora {

ClipboardPayloadItem::ClipboardPayloadItem(QList<ClipboardRepresentation> representations)
    : representations(std::move(representations))
{
}

json::Value ClipboardPayloadItem::toJson() const
{
    json::Value array = json::Value::array();
    for (const ClipboardRepresentation &representation : representations)
        array.push_back(representation.toJson());
    json::Value object = json::Value::object();
    object["representations"] = std::move(array);
    return object;
}

ClipboardPayloadItem ClipboardPayloadItem::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    return ClipboardPayloadItem(reader.list("representations", &ClipboardRepresentation::fromJson));
}

std::size_t qHash(const ClipboardPayloadItem &item, std::size_t seed) noexcept
{
    std::size_t hash = ::qHash(item.representations.size(), seed);
    for (const ClipboardRepresentation &representation : item.representations)
        hash = qHash(representation, hash);
    return hash;
}

} // namespace pellora
