#include "storage/StoredManifest.h"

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
    writer.key("clips");
    writer.beginArray();
    for (const StoredClip &clip : clips)
        clip.writeJson(writer);
    writer.endArray();
    writer.key("version");
    writer.value(version);
    writer.endObject();
    return bytes;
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
    return fromJson(json::parseJson(bytes));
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
