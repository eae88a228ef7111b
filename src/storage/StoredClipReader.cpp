#include "storage/StoredClipReader.h"

namespace pellora {

namespace {

using json::DecodedMember;
using json::JsonPullReader;

enum class ClipKey {
    unknown,
    id,
    createdAt,
    lastCopiedAt,
    lastUsedAt,
    kind,
    title,
    subtitle,
    note,
    editedText,
    recognizedText,
    recognizedQRPayloads,
    imageAnalysisCompleted,
    snippet,
    sourceApplicationName,
    sourceApplicationBundleIdentifier,
    sourceApplicationIconReference,
    isPinned,
    searchIndex,
    searchIndexFile,
    contentFingerprint,
    items,
};

ClipKey clipKeyOf(std::string_view key)
{
    static constexpr std::pair<std::string_view, ClipKey> keys[] = {
        {"id", ClipKey::id},
        {"createdAt", ClipKey::createdAt},
        {"lastCopiedAt", ClipKey::lastCopiedAt},
        {"lastUsedAt", ClipKey::lastUsedAt},
        {"kind", ClipKey::kind},
        {"title", ClipKey::title},
        {"subtitle", ClipKey::subtitle},
        {"note", ClipKey::note},
        {"editedText", ClipKey::editedText},
        {"recognizedText", ClipKey::recognizedText},
        {"recognizedQRPayloads", ClipKey::recognizedQRPayloads},
        {"imageAnalysisCompleted", ClipKey::imageAnalysisCompleted},
        {"snippet", ClipKey::snippet},
        {"sourceApplicationName", ClipKey::sourceApplicationName},
        {"sourceApplicationBundleIdentifier", ClipKey::sourceApplicationBundleIdentifier},
        {"sourceApplicationIconReference", ClipKey::sourceApplicationIconReference},
        {"isPinned", ClipKey::isPinned},
        {"searchIndex", ClipKey::searchIndex},
        {"searchIndexFile", ClipKey::searchIndexFile},
        {"contentFingerprint", ClipKey::contentFingerprint},
        {"items", ClipKey::items},
    };
    for (const auto &[name, clipKey] : keys) {
        if (name == key)
            return clipKey;
    }
    return ClipKey::unknown;
}

// Every member of one clip object as it was read, checked once the object has been read.
struct ClipMembers {
    DecodedMember<QUuid> id;
    DecodedMember<Date> createdAt;
    DecodedMember<Date> lastCopiedAt;
    DecodedMember<Date> lastUsedAt;
    DecodedMember<ClipboardItem::Kind> kind;
    DecodedMember<QString> title;
    DecodedMember<QString> subtitle;
    DecodedMember<QString> note;
    DecodedMember<QString> editedText;
    DecodedMember<QString> recognizedText;
    DecodedMember<QStringList> recognizedQRPayloads;
    DecodedMember<bool> imageAnalysisCompleted;
    DecodedMember<SnippetDefinition> snippet;
    DecodedMember<QString> sourceApplicationName;
    DecodedMember<QString> sourceApplicationBundleIdentifier;
    DecodedMember<QString> sourceApplicationIconReference;
    DecodedMember<bool> isPinned;
    DecodedMember<QString> searchIndex;
    DecodedMember<StoredSearchTextFile> searchIndexFile;
    DecodedMember<StoredFingerprint> contentFingerprint;
    DecodedMember<QList<StoredPayloadItem>> items;

    // The clip, checking the members in the order the clip's decoding has always read them.
    StoredClip clip() &&
    {
        StoredClip clip;
        clip.id = std::move(id).required("id");
        clip.createdAt = std::move(createdAt).required("createdAt");
        clip.lastCopiedAt = std::move(lastCopiedAt).optional();
        clip.lastUsedAt = std::move(lastUsedAt).optional();
        clip.kind = std::move(kind).required("kind");
        clip.title = std::move(title).required("title");
        StoredRareFields rare;
        rare.subtitle = std::move(subtitle).optional();
        rare.note = std::move(note).optional();
        rare.editedText = std::move(editedText).optional();
        rare.recognizedText = std::move(recognizedText).optional();
        clip.imageAnalysisCompleted = std::move(imageAnalysisCompleted).optional();
        rare.snippet = std::move(snippet).optional();
        clip.setRareFields(std::move(rare));
        clip.setRecognizedQRPayloads(std::move(recognizedQRPayloads).optional());
        clip.setSource({
            .name = std::move(sourceApplicationName).optional(),
            .bundleIdentifier = std::move(sourceApplicationBundleIdentifier).optional(),
            .iconReference = std::move(sourceApplicationIconReference).optional(),
        });
        clip.isPinned = std::move(isPinned).optional();
        clip.searchIndex = std::move(searchIndex).optional();
        clip.searchIndexFile = std::move(searchIndexFile).optional();
        clip.contentFingerprint = std::move(contentFingerprint).required("contentFingerprint");
        clip.items = std::move(items).required("items");
        return clip;
    }
};

} // namespace

StoredClipReader::StoredClipReader()
{
    for (std::size_t index = 0; index < m_kindNames.size(); ++index)
        m_kindNames[index] = ClipboardItem::kindRawValue(ClipboardItem::allKinds[index]).toUtf8();
}

QString StoredClipReader::sharedText(std::string_view utf8)
{
    const auto found = m_sharedTexts.find(utf8);
    if (found != m_sharedTexts.end())
        return found->second;
    const QString text = json::textFromUtf8(utf8);
    m_sharedTexts.emplace(utf8, text);
    return text;
}

ClipboardItem::Kind StoredClipReader::readKind(JsonPullReader &reader)
{
    json::requireString(reader, "kind");
    const std::string_view text = reader.string();
    for (std::size_t index = 0; index < m_kindNames.size(); ++index) {
        if (QByteArrayView(m_kindNames[index]) ==
            QByteArrayView(text.data(), qsizetype(text.size())))
            return ClipboardItem::allKinds[index];
    }
    throw json::JsonDecodingError::dataCorrupted(QStringLiteral("kind"),
                                                 QStringLiteral("unknown kind"));
}

namespace {

// The members that name a stored file and what it must hold, as a representation and a search
// text file both write them.
struct StoredFileMembers {
    DecodedMember<std::int64_t> byteCount;
    DecodedMember<ContentHash> contentHash;
    DecodedMember<RelativePath> relativePath;

    // Reads the member when it is one of these; false for any other key.
    bool read(JsonPullReader &reader, std::string_view key)
    {
        if (key == "byteCount") {
            byteCount.read(reader, [&] { return json::readInt64(reader, "byteCount"); });
        } else if (key == "contentHash") {
            contentHash.read(reader, [&] {
                json::requireString(reader, "contentHash");
                return ContentHash::fromUtf8(reader.string());
            });
        } else if (key == "relativePath") {
            relativePath.read(reader, [&] {
                json::requireString(reader, "relativePath");
                return RelativePath::fromUtf8(reader.string());
            });
        } else {
            return false;
        }
        return true;
    }

    // All three are required; a byte count below 0 or above maximumStoredByteCount is refused.
    template <typename Record>
    void fill(Record &record) &&
    {
        record.byteCount = std::move(byteCount).required("byteCount");
        if (record.byteCount < 0 || record.byteCount > maximumStoredByteCount)
            throw json::JsonDecodingError::dataCorrupted(
                QStringLiteral("byteCount"), QStringLiteral("byte count out of range"));
        record.contentHash = std::move(contentHash).required("contentHash");
        record.relativePath = std::move(relativePath).required("relativePath");
    }
};

} // namespace

StoredRepresentation StoredClipReader::readRepresentation(JsonPullReader &reader)
{
    json::requireObject(reader);
    DecodedMember<QString> type;
    StoredFileMembers file;
    DecodedMember<std::int64_t> offset;
    reader.beginObject();
    while (reader.nextMember()) {
        const std::string_view key = reader.key();
        if (key == "type") {
            type.read(reader, [&] {
                json::requireString(reader, "type");
                return sharedText(reader.string());
            });
        } else if (key == "offset") {
            offset.read(reader, [&] { return json::readInt64(reader, "offset"); });
        } else if (!file.read(reader, key)) {
            reader.skipValue();
        }
    }
    StoredRepresentation representation;
    representation.type = std::move(type).required("type");
    std::move(file).fill(representation);
    representation.offset = std::move(offset).optional();
    if (representation.offset &&
        (*representation.offset < 0 || *representation.offset > maximumStoredByteCount))
        throw json::JsonDecodingError::dataCorrupted(QStringLiteral("offset"),
                                                     QStringLiteral("offset out of range"));
    return representation;
}

StoredSearchTextFile StoredClipReader::readSearchTextFile(JsonPullReader &reader)
{
    json::requireObject(reader);
    StoredFileMembers members;
    reader.beginObject();
    while (reader.nextMember()) {
        if (!members.read(reader, reader.key()))
            reader.skipValue();
    }
    StoredSearchTextFile file;
    std::move(members).fill(file);
    return file;
}

StoredPayloadItem StoredClipReader::readPayloadItem(JsonPullReader &reader)
{
    json::requireObject(reader);
    DecodedMember<QList<StoredRepresentation>> representations;
    reader.beginObject();
    while (reader.nextMember()) {
        if (reader.key() == "representations") {
            representations.read(reader, [&] {
                return json::readList(reader, "representations",
                                      [&] { return readRepresentation(reader); });
            });
        } else {
            reader.skipValue();
        }
    }
    return StoredPayloadItem{std::move(representations).required("representations")};
}

StoredClip StoredClipReader::read(JsonPullReader &reader)
{
    json::requireObject(reader);
    ClipMembers members;
    const auto text = [&](DecodedMember<QString> &member, std::string_view key) {
        member.read(reader, [&] { return json::readString(reader, key); });
    };
    const auto sharedMember = [&](DecodedMember<QString> &member, std::string_view key) {
        member.read(reader, [&] {
            json::requireString(reader, key);
            return sharedText(reader.string());
        });
    };
    const auto date = [&](DecodedMember<Date> &member, std::string_view key) {
        member.read(reader, [&] { return json::readDate(reader, key); });
    };
    const auto flag = [&](DecodedMember<bool> &member, std::string_view key) {
        member.read(reader, [&] { return json::readBoolean(reader, key); });
    };
    reader.beginObject();
    while (reader.nextMember()) {
        switch (clipKeyOf(reader.key())) {
        case ClipKey::unknown:
            reader.skipValue();
            break;
        case ClipKey::id:
            members.id.read(reader, [&] { return json::readUuid(reader, "id"); });
            break;
        case ClipKey::createdAt:
            date(members.createdAt, "createdAt");
            break;
        case ClipKey::lastCopiedAt:
            date(members.lastCopiedAt, "lastCopiedAt");
            break;
        case ClipKey::lastUsedAt:
            date(members.lastUsedAt, "lastUsedAt");
            break;
        case ClipKey::kind:
            members.kind.read(reader, [&] { return readKind(reader); });
            break;
        case ClipKey::title:
            text(members.title, "title");
            break;
        case ClipKey::subtitle:
            sharedMember(members.subtitle, "subtitle");
            break;
        case ClipKey::note:
            text(members.note, "note");
            break;
        case ClipKey::editedText:
            text(members.editedText, "editedText");
            break;
        case ClipKey::recognizedText:
            text(members.recognizedText, "recognizedText");
            break;
        case ClipKey::recognizedQRPayloads:
            members.recognizedQRPayloads.read(
                reader, [&] { return json::readStringList(reader, "recognizedQRPayloads"); });
            break;
        case ClipKey::imageAnalysisCompleted:
            flag(members.imageAnalysisCompleted, "imageAnalysisCompleted");
            break;
        case ClipKey::snippet:
            // Rare and small: read as a value, by the snippet's own decoding.
            members.snippet.read(reader, [&] {
                return SnippetDefinition::fromJson(json::parseJson(reader.skippedValue()));
            });
            break;
        case ClipKey::sourceApplicationName:
            sharedMember(members.sourceApplicationName, "sourceApplicationName");
            break;
        case ClipKey::sourceApplicationBundleIdentifier:
            sharedMember(members.sourceApplicationBundleIdentifier,
                         "sourceApplicationBundleIdentifier");
            break;
        case ClipKey::sourceApplicationIconReference:
            sharedMember(members.sourceApplicationIconReference, "sourceApplicationIconReference");
            break;
        case ClipKey::isPinned:
            flag(members.isPinned, "isPinned");
            break;
        case ClipKey::searchIndex:
            text(members.searchIndex, "searchIndex");
            break;
        case ClipKey::searchIndexFile:
            members.searchIndexFile.read(reader, [&] { return readSearchTextFile(reader); });
            break;
        case ClipKey::contentFingerprint:
            members.contentFingerprint.read(reader, [&] {
                json::requireString(reader, "contentFingerprint");
                return StoredFingerprint::fromUtf8(reader.string());
            });
            break;
        case ClipKey::items:
            members.items.read(reader, [&] {
                return json::readList(reader, "items", [&] { return readPayloadItem(reader); });
            });
            break;
        }
    }
    return std::move(members).clip();
}

QList<StoredClip> StoredClipReader::readList(JsonPullReader &reader, std::string_view key)
{
    return json::readList(reader, key, [&] { return read(reader); });
}

} // namespace pellora
