#include "storage/StoredClip.h"

#include "model/SearchNormalization.h"
#include "storage/StoredClipReader.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace pellora {

namespace {

// One object member. Dates are written as their seconds since the reference date.
template <typename T>
void writeMember(json::JsonStreamWriter &writer, const char *key, const T &value)
{
    writer.key(key);
    if constexpr (std::is_same_v<T, Date>)
        writer.value(value.secondsSinceReferenceDate);
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringView>)
        writer.value(QStringView(value));
    else if constexpr (std::is_same_v<T, SearchText>)
        writer.value(QStringView(value.toString()));
    else
        writer.value(value);
}

// An optional member: written only when present, never as null.
template <typename T>
void writeMember(json::JsonStreamWriter &writer, const char *key, const std::optional<T> &value)
{
    if (value)
        writeMember(writer, key, *value);
}

template <typename T>
const std::optional<T> &presentOr(const std::optional<T> &preferred,
                                  const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}

} // namespace

std::int64_t addByteCounts(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<std::int64_t>::max();
    return sum;
}

// StoredRepresentation --------------------------------------------------------------------------

void StoredRepresentation::writeJson(json::JsonStreamWriter &writer) const
{
    writer.beginObject();
    writeMember(writer, "byteCount", byteCount);
    ContentHash::TextBuffer hashText;
    writeMember(writer, "contentHash", contentHash.text(hashText));
    if (offset)
        writeMember(writer, "offset", *offset);
    RelativePath::TextBuffer pathText;
    writeMember(writer, "relativePath", relativePath.text(pathText));
    writeMember(writer, "type", type);
    writer.endObject();
}

// StoredSearchTextFile -------------------------------------------------------------------------

void StoredSearchTextFile::writeJson(json::JsonStreamWriter &writer) const
{
    writer.beginObject();
    writeMember(writer, "byteCount", byteCount);
    ContentHash::TextBuffer hashText;
    writeMember(writer, "contentHash", contentHash.text(hashText));
    RelativePath::TextBuffer pathText;
    writeMember(writer, "relativePath", relativePath.text(pathText));
    writer.endObject();
}

// StoredPayloadItem ---------------------------------------------------------------------------

void StoredPayloadItem::writeJson(json::JsonStreamWriter &writer) const
{
    writer.beginObject();
    writer.key("representations");
    writer.beginArray();
    for (const StoredRepresentation &representation : representations)
        representation.writeJson(writer);
    writer.endArray();
    writer.endObject();
}

// StoredClip ------------------------------------------------------------------------------------

void StoredClip::setSearchIndex(SearchText text)
{
    if (searchIndex != text)
        searchIndexFile.reset();
    searchIndex = std::move(text);
}

std::optional<QStringList> StoredClip::recognizedQRPayloads() const
{
    if (!m_hasRecognizedQRPayloads)
        return std::nullopt;
    return rareFields().recognizedQRPayloads;
}

void StoredClip::setRecognizedQRPayloads(std::optional<QStringList> payloads)
{
    m_hasRecognizedQRPayloads = payloads.has_value();
    QStringList kept = std::move(payloads).value_or(QStringList());
    if (rareFields().recognizedQRPayloads == kept)
        return;
    StoredRareFields fields = rareFields();
    fields.recognizedQRPayloads = std::move(kept);
    setRareFields(std::move(fields));
}

template <typename T>
void StoredClip::setRareField(std::optional<T> StoredRareFields::*field, std::optional<T> value)
{
    if (rareFields().*field == value)
        return;
    StoredRareFields fields = rareFields();
    fields.*field = std::move(value);
    setRareFields(std::move(fields));
}

void StoredClip::setSubtitle(std::optional<QString> subtitle)
{
    setRareField(&StoredRareFields::subtitle, std::move(subtitle));
}

void StoredClip::setNote(std::optional<QString> note)
{
    setRareField(&StoredRareFields::note, std::move(note));
}

void StoredClip::setEditedText(std::optional<QString> editedText)
{
    setRareField(&StoredRareFields::editedText, std::move(editedText));
}

void StoredClip::setRecognizedText(std::optional<QString> recognizedText)
{
    setRareField(&StoredRareFields::recognizedText, std::move(recognizedText));
}

void StoredClip::setSnippet(std::optional<SnippetDefinition> snippet)
{
    setRareField(&StoredRareFields::snippet, std::move(snippet));
}

StoredClip StoredClip::storedForm(const ClipboardItem &item, QList<StoredPayloadItem> items)
{
    return storedForm(item, std::move(items), item.duplicateFingerprint());
}

StoredClip StoredClip::storedForm(const ClipboardItem &item, QList<StoredPayloadItem> items,
                                  QString contentFingerprint,
                                  std::optional<StoredSearchTextFile> searchIndexFile)
{
    StoredClip clip;
    clip.id = item.id();
    clip.createdAt = item.createdAt();
    clip.lastCopiedAt = item.lastCopiedAt();
    clip.lastUsedAt = item.lastUsedAt();
    clip.kind = item.kind();
    clip.setSubtitle(item.subtitle());
    clip.setSource({
        .name = item.sourceApplicationName(),
        .bundleIdentifier = item.sourceApplicationBundleIdentifier(),
        .iconReference = item.sourceApplicationIconReference(),
    });
    clip.items = std::move(items);
    // The rest (title, note, analysis, pin, search text, fingerprint) as an update sets it.
    clip = clip.withMetadataOf(item, std::move(contentFingerprint));
    clip.searchIndexFile = std::move(searchIndexFile);
    return clip;
}

std::int64_t StoredClip::totalByteCount() const
{
    std::int64_t total = 0;
    for (const StoredPayloadItem &item : items) {
        for (const StoredRepresentation &representation : item.representations)
            total = addByteCounts(total, representation.byteCount);
    }
    return total;
}

StoredClip StoredClip::refreshedByCopy(const ClipboardItem &item) const
{
    StoredClip clip = *this;
    clip.lastCopiedAt = item.lastCopiedAt();
    clip.setSource({
        .name = presentOr(item.sourceApplicationName(), sourceApplicationName()),
        .bundleIdentifier = presentOr(item.sourceApplicationBundleIdentifier(),
                                      sourceApplicationBundleIdentifier()),
        .iconReference =
            presentOr(item.sourceApplicationIconReference(), sourceApplicationIconReference()),
    });
    clip.isPinned = pinned();
    clip.setSearchIndex(item.searchIndex());
    return clip;
}

StoredClip StoredClip::updatingMetadata(const ClipboardItem &item) const
{
    // The payload never changes, so the fingerprint does only with the edited text: a picture
    // is not decoded again for a new title, note or analysis.
    if (item.editedText() == editedText())
        return withMetadataOf(item, contentFingerprint);
    return withMetadataOf(item, item.duplicateFingerprint());
}

StoredClip StoredClip::withMetadataOf(const ClipboardItem &item,
                                      StoredFingerprint fingerprint) const
{
    StoredClip clip = *this;
    clip.title = item.title();
    StoredRareFields rare = rareFields();
    rare.note = item.note();
    rare.editedText = item.editedText();
    rare.recognizedText = item.recognizedText();
    rare.snippet = item.snippet();
    rare.recognizedQRPayloads = item.recognizedQRPayloads();
    clip.setRareFields(std::move(rare));
    clip.m_hasRecognizedQRPayloads = true;
    clip.imageAnalysisCompleted = item.imageAnalysisCompleted();
    clip.isPinned = item.isPinned();
    clip.setSearchIndex(item.searchIndex());
    clip.contentFingerprint = std::move(fingerprint);
    return clip;
}

StoredClip StoredClip::updatingPinAndUse(std::optional<bool> pinnedFlag,
                                         std::optional<Date> usedAt) const
{
    StoredClip clip = *this;
    if (pinnedFlag)
        clip.isPinned = *pinnedFlag;
    if (usedAt)
        clip.lastUsedAt = *usedAt;
    return clip;
}

StoredClip StoredClip::backfilling(SearchText newSearchIndex, Date newLastCopiedAt) const
{
    StoredClip clip = *this;
    clip.setSearchIndex(std::move(newSearchIndex));
    clip.lastCopiedAt = newLastCopiedAt;
    return clip;
}

StoredClip StoredClip::mergingItem(const ClipboardItem &item) const
{
    StoredClip clip = *this;
    StoredRareFields rare = rareFields();
    rare.snippet = presentOr(snippet(), item.snippet());
    clip.isPinned = pinned() || item.isPinned() || rare.snippet.has_value();
    if (!snippet() && item.snippet())
        clip.title = item.title();
    if (item.createdAt() < createdAt)
        clip.createdAt = item.createdAt();
    const Date storedReference = copyDate();
    clip.lastCopiedAt =
        item.lastCopiedAt() >= storedReference ? item.lastCopiedAt() : storedReference;
    if (lastUsedAt && item.lastUsedAt())
        clip.lastUsedAt = std::max(*lastUsedAt, *item.lastUsedAt());
    else
        clip.lastUsedAt = presentOr(lastUsedAt, item.lastUsedAt());
    rare.subtitle = presentOr(subtitle(), item.subtitle());
    rare.note = presentOr(note(), item.note());
    rare.editedText = presentOr(editedText(), item.editedText());
    rare.recognizedText = presentOr(recognizedText(), item.recognizedText());
    QStringList payloads = rareFields().recognizedQRPayloads;
    payloads.append(item.recognizedQRPayloads());
    std::sort(payloads.begin(), payloads.end());
    payloads.erase(std::unique(payloads.begin(), payloads.end()), payloads.end());
    rare.recognizedQRPayloads = std::move(payloads);
    clip.setRareFields(std::move(rare));
    clip.m_hasRecognizedQRPayloads = true;
    clip.setSource({
        .name = presentOr(sourceApplicationName(), item.sourceApplicationName()),
        .bundleIdentifier = presentOr(sourceApplicationBundleIdentifier(),
                                      item.sourceApplicationBundleIdentifier()),
        .iconReference =
            presentOr(sourceApplicationIconReference(), item.sourceApplicationIconReference()),
    });

    clip.imageAnalysisCompleted =
        imageAnalysisCompleted.value_or(false) || item.imageAnalysisCompleted();

    QStringList searchTexts;
    if (searchIndex)
        searchTexts.append(searchIndex->toString());
    searchTexts.append(item.searchIndex().toString());
    clip.setSearchIndex(normalizedForSearch(searchTexts.join(u' ')));
    return clip;
}

void StoredClip::writeJson(json::JsonStreamWriter &writer) const
{
    writer.beginObject();
    StoredFingerprint::TextBuffer fingerprintText;
    writeMember(writer, "contentFingerprint", contentFingerprint.text(fingerprintText));
    writeMember(writer, "createdAt", createdAt);
    writeMember(writer, "editedText", editedText());
    writeMember(writer, "id", json::uuidString(id));
    writeMember(writer, "imageAnalysisCompleted", imageAnalysisCompleted);
    writeMember(writer, "isPinned", isPinned);
    writer.key("items");
    writer.beginArray();
    for (const StoredPayloadItem &item : items)
        item.writeJson(writer);
    writer.endArray();
    writeMember(writer, "kind", ClipboardItem::kindRawValue(kind));
    writeMember(writer, "lastCopiedAt", lastCopiedAt);
    writeMember(writer, "lastUsedAt", lastUsedAt);
    writeMember(writer, "note", note());
    if (m_hasRecognizedQRPayloads) {
        writer.key("recognizedQRPayloads");
        writer.beginArray();
        for (const QString &payload : rareFields().recognizedQRPayloads)
            writer.value(QStringView(payload));
        writer.endArray();
    }
    writeMember(writer, "recognizedText", recognizedText());
    if (searchIndexFile) {
        writer.key("searchIndexFile");
        searchIndexFile->writeJson(writer);
    } else {
        writeMember(writer, "searchIndex", searchIndex);
    }
    if (snippet())
        writeMember(writer, "snippet", snippet()->toJson());
    writeMember(writer, "sourceApplicationBundleIdentifier", sourceApplicationBundleIdentifier());
    writeMember(writer, "sourceApplicationIconReference", sourceApplicationIconReference());
    writeMember(writer, "sourceApplicationName", sourceApplicationName());
    writeMember(writer, "subtitle", subtitle());
    writeMember(writer, "title", title);
    writer.endObject();
}

StoredClip StoredClip::fromJson(const json::Value &value)
{
    // Clips are read from their JSON text, so that values and files are read by one reader.
    const QByteArray bytes = json::writeJson(value);
    json::JsonPullReader reader(bytes);
    return StoredClipReader().read(reader);
}

} // namespace pellora
