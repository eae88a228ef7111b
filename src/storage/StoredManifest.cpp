#include "storage/StoredManifest.h"

#include "platform/json/JsonObjectStreaming.h"

#include <QSet>

namespace pellora {

namespace {

// Texts that many clips repeat (pasteboard types, source applications, subtitles) kept as one
// shared copy each: decoded one by one, a history of 10,000 clips would hold 10,000 copies of
// "public.utf8-plain-text" and of every application's name.
class SharedTexts {
public:
    void share(QString &text)
    {
        const auto existing = m_texts.constFind(text);
        if (existing != m_texts.constEnd())
            text = *existing;
        else
            m_texts.insert(text);
    }
    void share(std::optional<QString> &text)
    {
        if (text)
            share(*text);
    }

private:
    QSet<QString> m_texts;
};

void shareRepeatedTexts(QList<StoredClip> &clips)
{
    SharedTexts texts;
    for (StoredClip &clip : clips) {
        texts.share(clip.subtitle);
        texts.share(clip.sourceApplicationName);
        texts.share(clip.sourceApplicationBundleIdentifier);
        texts.share(clip.sourceApplicationIconReference);
        for (StoredPayloadItem &item : clip.items) {
            for (StoredRepresentation &representation : item.representations)
                texts.share(representation.type);
        }
    }
}

} // namespace

QByteArray StoredManifest::encoded() const
{
    // A stored clip takes about half a kilobyte; one allocation up front saves regrowing a
    // multi-megabyte buffer while a large history is written.
    return encoded(64 + clips.size() * 768);
}

QByteArray StoredManifest::encoded(qsizetype sizeHint) const
{
    QByteArray bytes;
    bytes.reserve(sizeHint);
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    writeClipsMember(writer, "clips", clips);
    writer.key("version");
    writer.value(version);
    writer.endObject();
    return bytes;
}

void writeClipsMember(json::JsonStreamWriter &writer, std::string_view key,
                      const QList<StoredClip> &clips)
{
    writer.key(key);
    writer.beginArray();
    for (const StoredClip &clip : clips)
        clip.writeJson(writer);
    writer.endArray();
}

StoredManifest StoredManifest::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    StoredManifest manifest;
    manifest.version = reader.int64("version");
    manifest.clips = reader.list("clips", &StoredClip::fromJson);
    shareRepeatedTexts(manifest.clips);
    return manifest;
}

StoredManifest StoredManifest::decode(QByteArrayView bytes)
{
    // Each clip is decoded as soon as it is read and its JSON dropped: a large history is
    // never held twice, once as a JSON value and once as clips.
    StoredManifest manifest;
    std::optional<std::int64_t> version;
    bool hasClips = false;
    const json::StreamedObjectHandlers handlers{
        .streamedArrays = {"clips"},
        .onMember =
            [&](const std::string &key, json::Value &&value) {
                const bool isNull = value.is_null();
                if (key == "version") {
                    version = isNull ? std::nullopt
                                     : std::optional(json::int64FromValue(value, key));
                } else if (key == "clips") {
                    if (!isNull)
                        json::requireArray(value, key); // throws: an array streams
                    hasClips = false;
                    manifest.clips.clear();
                }
            },
        .onArrayBegin =
            [&](const std::string &) {
                hasClips = true;
                manifest.clips.clear();
                // A stored clip takes some 500 bytes or more: room for them all up front.
                manifest.clips.reserve(bytes.size() / 512);
            },
        .onElement = [&](const std::string &,
                         json::Value &&clip) { manifest.clips.append(StoredClip::fromJson(clip)); },
    };
    json::parseJsonObjectStreaming(bytes, handlers);
    if (!version)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("version"));
    if (!hasClips)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("clips"));
    manifest.version = *version;
    manifest.clips.squeeze();
    shareRepeatedTexts(manifest.clips);
    return manifest;
}

qsizetype StoredManifest::indexOfClip(const QUuid &id) const
{
    for (qsizetype index = 0; index < clips.size(); ++index) {
        if (clips[index].id == id)
            return index;
    }
    return -1;
}

} // namespace pellora
