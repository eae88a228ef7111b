#include "storage/StoredManifest.h"

namespace pellora {

QByteArray StoredManifest::encoded() const
{
    QByteArray bytes;
    // A stored clip takes about half a kilobyte; one allocation up front saves regrowing a
    // multi-megabyte buffer while a large history is written.
    bytes.reserve(64 + clips.size() * 768);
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
