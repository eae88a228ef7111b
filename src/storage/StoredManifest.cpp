#include "storage/StoredManifest.h"

#include "platform/json/JsonPullReader.h"
#include "storage/StoredClipReader.h"

namespace pellora {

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

StoredManifest StoredManifest::decode(QByteArrayView bytes)
{
    // The clips are read straight from the bytes into their records: a large history is never
    // held twice, once as JSON values and once as clips.
    json::JsonPullReader reader(bytes);
    if (reader.nextKind() != json::JsonPullReader::ValueKind::object) {
        // A value other than an object is refused as soon as it begins, or, for a plain value,
        // once it has been read.
        if (reader.nextKind() != json::JsonPullReader::ValueKind::array)
            reader.skipValue();
        throw json::JsonDecodingError::typeMismatch({}, QStringLiteral("object"));
    }
    StoredClipReader clipReader;
    StoredManifest manifest;
    std::optional<std::int64_t> version;
    bool hasClips = false;
    reader.beginObject();
    while (reader.nextMember()) {
        const bool isVersion = reader.key() == "version";
        if (!isVersion && reader.key() != "clips") {
            reader.skipValue(); // unknown keys are ignored
            continue;
        }
        if (!isVersion) {
            hasClips = false;
            manifest.clips.clear();
        }
        if (reader.nextKind() == json::JsonPullReader::ValueKind::null) {
            reader.null();
            if (isVersion)
                version.reset();
            continue;
        }
        if (isVersion) {
            version = json::readInt64(reader, "version");
            continue;
        }
        // A bad clip fails the manifest as soon as it has been read.
        json::requireArray(reader, "clips");
        hasClips = true;
        // A stored clip takes some 500 bytes or more: room for them all up front.
        manifest.clips.reserve(bytes.size() / 512);
        reader.beginArray();
        while (reader.nextElement())
            manifest.clips.append(clipReader.read(reader));
    }
    reader.finish();
    if (!version)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("version"));
    if (!hasClips)
        throw json::JsonDecodingError::keyNotFound(QStringLiteral("clips"));
    manifest.version = *version;
    manifest.clips.squeeze();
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
