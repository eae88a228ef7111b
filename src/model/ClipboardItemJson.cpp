#include "model/ClipboardItem.h"

#include <utility>

namespace pellora {

namespace {

json::Value stringArrayValue(const QStringList &texts)
{
    json::Value array = json::Value::array();
    for (const QString &text : texts)
        array.push_back(json::stringValue(text));
    return array;
}

void setIfPresent(json::Value &object, const char *key, const std::optional<QString> &text)
{
    if (text)
        object[key] = json::stringValue(*text);
}

} // namespace

ClipboardItem::Kind ClipboardItem::kindFromJson(const json::JsonObjectReader &reader,
                                                std::string_view key)
{
    const QString rawValue = reader.string(key);
    const std::optional<Kind> kind = kindFromRawValue(rawValue);
    if (!kind) {
        throw json::JsonDecodingError::dataCorrupted(
            QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
            QStringLiteral("Unknown kind: ") + rawValue);
    }
    return *kind;
}

json::Value ClipboardItem::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = json::uuidValue(d->id);
    object["createdAt"] = json::dateValue(d->createdAt);
    object["lastCopiedAt"] = json::dateValue(m_lastCopiedAt);
    if (d->lastUsedAt)
        object["lastUsedAt"] = json::dateValue(*d->lastUsedAt);
    object["kind"] = json::stringValue(kindRawValue(m_kind));
    object["title"] = json::stringValue(m_title);
    setIfPresent(object, "subtitle", subtitle());
    setIfPresent(object, "note", note());
    setIfPresent(object, "editedText", editedText());
    setIfPresent(object, "recognizedText", recognizedText());
    if (!recognizedQRPayloads().isEmpty())
        object["recognizedQRPayloads"] = stringArrayValue(recognizedQRPayloads());
    object["imageAnalysisCompleted"] = d->imageAnalysisCompleted;
    if (snippet())
        object["snippet"] = snippet()->toJson();
    setIfPresent(object, "sourceApplicationName", sourceApplicationName());
    setIfPresent(object, "sourceApplicationBundleIdentifier", sourceApplicationBundleIdentifier());
    setIfPresent(object, "sourceApplicationIconReference", sourceApplicationIconReference());
    object["isPinned"] = m_isPinned;
    object["searchIndex"] = json::stringValue(m_searchIndex.toString());
    json::Value items = json::Value::array();
    for (const ClipboardPayloadItem &item : d->items)
        items.push_back(item.toJson());
    object["items"] = std::move(items);
    return object;
}

ClipboardItem ClipboardItem::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    Fields fields;
    fields.id = reader.uuid("id");
    fields.createdAt = reader.date("createdAt");
    fields.lastCopiedAt = reader.optionalDate("lastCopiedAt");
    fields.lastUsedAt = reader.optionalDate("lastUsedAt");
    fields.kind = kindFromJson(reader);
    fields.title = reader.string("title");
    fields.subtitle = reader.optionalString("subtitle");
    fields.note = reader.optionalString("note");
    fields.editedText = reader.optionalString("editedText");
    fields.recognizedText = reader.optionalString("recognizedText");
    fields.recognizedQRPayloads =
        reader.optionalStringList("recognizedQRPayloads").value_or(QStringList());
    fields.imageAnalysisCompleted =
        reader.optionalBoolean("imageAnalysisCompleted").value_or(false);
    if (const json::Value *snippet = reader.optionalValue("snippet"))
        fields.snippet = SnippetDefinition::fromJson(*snippet);
    fields.sourceApplicationName = reader.optionalString("sourceApplicationName");
    fields.sourceApplicationBundleIdentifier =
        reader.optionalString("sourceApplicationBundleIdentifier");
    fields.sourceApplicationIconReference = reader.optionalString("sourceApplicationIconReference");
    fields.isPinned = reader.optionalBoolean("isPinned").value_or(false);
    if (auto items = reader.optionalList("items", &ClipboardPayloadItem::fromJson)) {
        fields.items = std::move(*items);
    } else {
        // The older layout: one flat list of representations, one pasteboard item.
        fields.items = {ClipboardPayloadItem(
            reader.list("representations", &ClipboardRepresentation::fromJson))};
    }
    fields.searchIndex = reader.optionalString("searchIndex");
    return ClipboardItem(std::move(fields));
}

} // namespace pellora
