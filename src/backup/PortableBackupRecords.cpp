#include "backup/PortableBackupRecords.h"

#include "backup/Base64Text.h"

#include <limits>
#include <utility>

namespace pellora {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

void writeOptional(json::JsonStreamWriter &writer, const char *key,
                   const std::optional<QString> &text)
{
    if (text) {
        writer.key(key);
        writer.value(*text);
    }
}

void writeDate(json::JsonStreamWriter &writer, const char *key, Date date)
{
    writer.key(key);
    writer.value(date.secondsSinceReferenceDate);
}

void writeUuid(json::JsonStreamWriter &writer, const char *key, const QUuid &uuid)
{
    writer.key(key);
    writer.value(json::uuidString(uuid));
}

// The format's integers are JSON integers: a number written with a fraction or an exponent
// ("14.0", "1e1") is not one, even when its value is whole.
std::int64_t integerMember(const json::JsonObjectReader &reader, std::string_view key)
{
    const json::Value &value = reader.value(key);
    if (!value.is_number_integer())
        throw json::JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("int64"));
    return reader.int64(key);
}

std::uint32_t uint32Member(const json::JsonObjectReader &reader, std::string_view key)
{
    const std::int64_t number = integerMember(reader, key);
    if (number < 0 || number > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw json::JsonDecodingError::dataCorrupted(
            keyText(key), QStringLiteral("The number %1 does not fit 32 unsigned bits.")
                              .arg(QString::number(number)));
    return std::uint32_t(number);
}

} // namespace

void writeBase64Value(json::JsonStreamWriter &writer, QByteArray &output, QByteArrayView bytes)
{
    // A writer made on a byte array appends to it directly, without a buffer of its own: the
    // empty raw value takes the member's place in the writer's bookkeeping, and the text
    // follows at the end of the array, where the value belongs.
    writer.rawValue(QByteArrayView());
    appendBase64JsonStringToken(output, bytes);
}

QByteArray base64Member(const json::JsonObjectReader &reader, std::string_view key,
                        const LiftedBase64Json *lifted)
{
    const json::Value &value = reader.value(key);
    if (!value.is_string())
        throw json::JsonDecodingError::typeMismatch(keyText(key), QStringLiteral("bytes"));
    const std::string &text = value.get_ref<const std::string &>();
    std::optional<QByteArray> bytes =
        lifted ? lifted->decodeBase64(text) : decodeStrictBase64(text);
    if (bytes)
        return std::move(*bytes);
    throw json::JsonDecodingError::dataCorrupted(keyText(key),
                                                 QStringLiteral("Not padded standard Base64."));
}

// ---------------------------------------------------------------------------------------------
// PortableRepresentation

void PortableRepresentation::writeJson(json::JsonStreamWriter &writer, QByteArray &output) const
{
    writer.beginObject();
    writer.key("byteCount");
    writer.value(byteCount);
    writer.key("data");
    writeBase64Value(writer, output, data);
    writer.key("sha256");
    writer.value(sha256);
    writer.key("type");
    writer.value(type);
    writer.endObject();
}

PortableRepresentation PortableRepresentation::fromJson(const json::Value &value,
                                                        const LiftedBase64Json *lifted)
{
    const json::JsonObjectReader reader(value);
    PortableRepresentation representation;
    representation.type = reader.string("type");
    representation.byteCount = integerMember(reader, "byteCount");
    representation.sha256 = reader.string("sha256");
    representation.data = base64Member(reader, "data", lifted);
    return representation;
}

// ---------------------------------------------------------------------------------------------
// PortableClip

void PortableClip::writeJson(json::JsonStreamWriter &writer, QByteArray &output) const
{
    writer.beginObject();
    writeDate(writer, "createdAt", fields.createdAt);
    writeOptional(writer, "editedText", fields.editedText);
    writeUuid(writer, "id", fields.id);
    writer.key("imageAnalysisCompleted");
    writer.value(fields.imageAnalysisCompleted);
    writer.key("isPinned");
    writer.value(fields.isPinned);
    writer.key("items");
    writer.beginArray();
    for (const QList<PortableRepresentation> &item : items) {
        writer.beginArray();
        for (const PortableRepresentation &representation : item)
            representation.writeJson(writer, output);
        writer.endArray();
    }
    writer.endArray();
    writer.key("kind");
    writer.value(ClipboardItem::kindRawValue(fields.kind));
    writeDate(writer, "lastCopiedAt", fields.lastCopiedAt.value_or(fields.createdAt));
    if (fields.lastUsedAt)
        writeDate(writer, "lastUsedAt", *fields.lastUsedAt);
    writeOptional(writer, "note", fields.note);
    writer.key("recognizedQRPayloads");
    writer.beginArray();
    for (const QString &payload : fields.recognizedQRPayloads)
        writer.value(payload);
    writer.endArray();
    writeOptional(writer, "recognizedText", fields.recognizedText);
    if (fields.snippet) {
        writer.key("snippet");
        writer.value(fields.snippet->toJson()); // sorted by the writer
    }
    writeOptional(writer, "sourceApplicationBundleIdentifier",
                  fields.sourceApplicationBundleIdentifier);
    writeOptional(writer, "sourceApplicationIconReference", fields.sourceApplicationIconReference);
    writeOptional(writer, "sourceApplicationName", fields.sourceApplicationName);
    writeOptional(writer, "subtitle", fields.subtitle);
    writer.key("title");
    writer.value(fields.title);
    writer.endObject();
}

PortableClip PortableClip::fromJson(const json::Value &value, const LiftedBase64Json *lifted)
{
    const json::JsonObjectReader reader(value);
    PortableClip clip;
    ClipboardItem::Fields &fields = clip.fields;
    fields.id = reader.uuid("id");
    fields.createdAt = reader.date("createdAt");
    fields.lastCopiedAt = reader.date("lastCopiedAt");
    fields.lastUsedAt = reader.optionalDate("lastUsedAt");
    fields.kind = ClipboardItem::kindFromJson(reader);
    fields.title = reader.string("title");
    fields.subtitle = reader.optionalString("subtitle");
    fields.note = reader.optionalString("note");
    fields.editedText = reader.optionalString("editedText");
    fields.recognizedText = reader.optionalString("recognizedText");
    fields.recognizedQRPayloads = reader.stringList("recognizedQRPayloads");
    fields.imageAnalysisCompleted = reader.boolean("imageAnalysisCompleted");
    if (const json::Value *snippet = reader.optionalValue("snippet"))
        fields.snippet = SnippetDefinition::fromJson(*snippet);
    fields.sourceApplicationName = reader.optionalString("sourceApplicationName");
    fields.sourceApplicationBundleIdentifier =
        reader.optionalString("sourceApplicationBundleIdentifier");
    fields.sourceApplicationIconReference = reader.optionalString("sourceApplicationIconReference");
    fields.isPinned = reader.boolean("isPinned");
    clip.items = reader.list("items", [lifted](const json::Value &item) {
        return json::listFromValue(
            item,
            [lifted](const json::Value &representation) {
                return PortableRepresentation::fromJson(representation, lifted);
            },
            "items");
    });
    return clip;
}

bool operator==(const PortableClip &a, const PortableClip &b)
{
    const ClipboardItem::Fields &x = a.fields;
    const ClipboardItem::Fields &y = b.fields;
    return x.id == y.id && x.createdAt == y.createdAt && x.lastCopiedAt == y.lastCopiedAt &&
           x.lastUsedAt == y.lastUsedAt && x.kind == y.kind && x.title == y.title &&
           x.subtitle == y.subtitle && x.note == y.note && x.editedText == y.editedText &&
           x.recognizedText == y.recognizedText &&
           x.recognizedQRPayloads == y.recognizedQRPayloads &&
           x.imageAnalysisCompleted == y.imageAnalysisCompleted && x.snippet == y.snippet &&
           x.sourceApplicationName == y.sourceApplicationName &&
           x.sourceApplicationBundleIdentifier == y.sourceApplicationBundleIdentifier &&
           x.sourceApplicationIconReference == y.sourceApplicationIconReference &&
           x.isPinned == y.isPinned && a.items == b.items;
}

// ---------------------------------------------------------------------------------------------
// PortableBackupPayload

void PortableBackupPayload::writeJson(json::JsonStreamWriter &writer, QByteArray &output,
                                      const std::function<void()> &writeClips) const
{
    writer.beginObject();
    writeOptional(writer, "appVersion", appVersion);
    writer.key("clips");
    writer.beginArray();
    if (writeClips) {
        writeClips();
    } else {
        for (const PortableClip &clip : clips)
            clip.writeJson(writer, output);
    }
    writer.endArray();
    writer.key("collections");
    writer.beginArray();
    for (const PortableBackupCollection &collection : collections)
        writer.value(collection.toJson());
    writer.endArray();
    writeDate(writer, "createdAt", createdAt);
    writer.key("version");
    writer.value(version);
    writer.endObject();
}

PortableBackupPayload PortableBackupPayload::fromJson(json::Value &&document,
                                                      const LiftedBase64Json *lifted)
{
    const json::JsonObjectReader reader(document);
    PortableBackupPayload payload;
    payload.version = integerMember(reader, "version");
    payload.createdAt = reader.date("createdAt");
    payload.appVersion = reader.optionalString("appVersion");
    payload.collections = reader.list("collections", &PortableBackupCollection::fromJson);
    json::Value &clips = document["clips"];
    json::requireArray(clips, "clips");
    payload.clips.reserve(qsizetype(clips.size()));
    for (json::Value &clip : clips) {
        payload.clips.append(PortableClip::fromJson(clip, lifted));
        clip = nullptr; // its Base64 text is no longer needed
    }
    return payload;
}

// ---------------------------------------------------------------------------------------------
// BackupEncryptionDescriptor

bool BackupEncryptionDescriptor::isSupported() const
{
    return algorithm == aesGcmAlgorithm() && keyDerivation == pbkdf2KeyDerivation() &&
           iterations >= minimumIterations && iterations <= maximumIterations &&
           salt.size() == saltLength;
}

json::Value BackupEncryptionDescriptor::toJson() const
{
    json::Value object = json::Value::object();
    object["algorithm"] = json::stringValue(algorithm);
    object["iterations"] = iterations;
    object["keyDerivation"] = json::stringValue(keyDerivation);
    object["salt"] = json::bytesValue(salt);
    return object;
}

BackupEncryptionDescriptor BackupEncryptionDescriptor::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value, "encryption");
    BackupEncryptionDescriptor descriptor;
    descriptor.algorithm = reader.string("algorithm");
    descriptor.keyDerivation = reader.string("keyDerivation");
    descriptor.iterations = uint32Member(reader, "iterations");
    descriptor.salt = base64Member(reader, "salt");
    return descriptor;
}

// ---------------------------------------------------------------------------------------------
// PortableBackupEnvelope

QByteArray PortableBackupEnvelope::toJsonBytes() const
{
    QByteArray bytes;
    bytes.reserve(base64JsonTextCapacity(payload.size()) + 512);
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    writer.beginObject();
    if (encryption) {
        writer.key("encryption");
        writer.value(encryption->toJson());
    }
    writer.key("magic");
    writer.value(magic);
    writer.key("payload");
    writeBase64Value(writer, bytes, payload);
    writer.key("version");
    writer.value(version);
    writer.endObject();
    return bytes;
}

PortableBackupEnvelope PortableBackupEnvelope::fromJsonBytes(QByteArrayView bytes)
{
    const LiftedBase64Json lifted(bytes);
    return fromJson(parseBackupJson(lifted), &lifted);
}

json::Value parseBackupJson(const LiftedBase64Json &lifted)
{
    // A backup is one UTF-8 JSON document and nothing else: a byte-order mark, which the JSON
    // layer would skip, is not part of it, and neither is a NUL byte, at which the JSON layer
    // would stop reading (JSON has no place for one outside a string, where it is refused).
    const QByteArrayView document = lifted.reducedJson();
    if (document.startsWith("\xEF\xBB\xBF"))
        throw json::JsonParseError(0, QStringLiteral("A byte-order mark precedes the document"));
    if (const qsizetype nul = document.indexOf('\0'); nul >= 0)
        throw json::JsonParseError(std::size_t(nul), QStringLiteral("A NUL byte in the document"));
    return json::parseJson(document);
}

PortableBackupEnvelope PortableBackupEnvelope::fromJson(const json::Value &document,
                                                        const LiftedBase64Json *lifted)
{
    const json::JsonObjectReader reader(document);
    PortableBackupEnvelope envelope;
    envelope.magic = reader.string("magic");
    envelope.version = integerMember(reader, "version");
    if (const json::Value *descriptor = reader.optionalValue("encryption"))
        envelope.encryption = BackupEncryptionDescriptor::fromJson(*descriptor);
    envelope.payload = base64Member(reader, "payload", lifted);
    return envelope;
}

} // namespace pellora
