#include "backup/PortableBackupService.h"

#include "backup/Base64Text.h"
#include "backup/PortableBackupError.h"
#include "backup/PortableBackupRecords.h"
#include "backup/PortableBackupSealing.h"
#include "platform/clock/Clock.h"
#include "platform/crypto/Crypto.h"
#include "platform/filesystem/FileSystem.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pellora {

namespace {

constexpr std::int64_t maximumTitleBytes = 5 * 1024 * 1024;

bool hasPassword(const std::optional<QString> &password)
{
    return password && !password->isEmpty();
}

// The exporting program's version, when it has one.
std::optional<QString> applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? std::nullopt : std::optional(version);
}

// Every field of the item but its search text; each representation with its recorded count
// and digest and its bytes as loaded (file-backed bytes are checked against both). Throws the
// ClipboardDataError of a representation that cannot be read.
PortableClip makePortableClip(const ClipboardItem &item)
{
    PortableClip clip;
    clip.fields = item.fields();
    clip.fields.items.clear();
    clip.fields.searchIndex.reset();
    clip.items.reserve(item.items().size());
    for (const ClipboardPayloadItem &payloadItem : item.items()) {
        QList<PortableRepresentation> representations;
        representations.reserve(payloadItem.representations.size());
        for (const ClipboardRepresentation &representation : payloadItem.representations) {
            representations.append({representation.type, representation.byteCount,
                                    representation.contentHash.toString(),
                                    representation.loadData()});
        }
        clip.items.append(std::move(representations));
    }
    return clip;
}

// Room enough, as a rule, for the payload JSON of the items.
qsizetype estimatedPayloadSize(const QList<ClipboardItem> &items)
{
    qsizetype size = 512;
    for (const ClipboardItem &item : items) {
        size += 1024 + 3 * item.title().size();
        for (const auto *text : {&item.note(), &item.editedText(), &item.recognizedText()})
            size += text->has_value() ? 3 * (*text)->size() : 0;
        for (const ClipboardPayloadItem &payloadItem : item.items()) {
            for (const ClipboardRepresentation &representation : payloadItem.representations)
                size += 256 + base64JsonTextCapacity(representation.byteCount);
        }
    }
    return size;
}

PortableBackupError invalidRepresentation(QString reason)
{
    return PortableBackupError::invalidRepresentation(std::move(reason));
}

ClipboardRepresentation restoreRepresentation(const PortableRepresentation &representation,
                                              std::int64_t limit)
{
    if (representation.type.isEmpty() || representation.byteCount < 0 ||
        representation.byteCount > limit || representation.byteCount != representation.data.size())
        throw invalidRepresentation(PortableBackupError::sizeMismatchReason());
    // Exactly as written: an upper-case digest does not match.
    QString digest = sha256Hex(representation.data);
    if (digest != representation.sha256)
        throw invalidRepresentation(PortableBackupError::digestMismatchReason());
    return ClipboardRepresentation(representation.type, representation.byteCount, std::move(digest),
                                   representation.data, std::nullopt);
}

// The item a clip describes, its bytes held in memory. The source application's icon
// reference is left out: it names a file to open, and nothing in a backup may choose a file
// this program opens (the icon is found again from the application's identifier).
ClipboardItem restoreClip(const PortableClip &clip, std::int64_t representationLimit)
{
    const qsizetype titleBytes = clip.fields.title.toUtf8().size();
    if (titleBytes < 1 || titleBytes > maximumTitleBytes || clip.items.isEmpty())
        throw invalidRepresentation(PortableBackupError::missingOrOversizedMetadataReason());
    QList<ClipboardPayloadItem> items;
    items.reserve(clip.items.size());
    for (const QList<PortableRepresentation> &portableItem : clip.items) {
        if (portableItem.isEmpty())
            throw invalidRepresentation(PortableBackupError::emptyPasteboardItemReason());
        QList<ClipboardRepresentation> representations;
        representations.reserve(portableItem.size());
        for (const PortableRepresentation &representation : portableItem)
            representations.append(restoreRepresentation(representation, representationLimit));
        items.append(ClipboardPayloadItem(std::move(representations)));
    }
    ClipboardItem::Fields fields = clip.fields;
    fields.sourceApplicationIconReference.reset();
    fields.searchIndex.reset();
    fields.items = std::move(items);
    return ClipboardItem(std::move(fields));
}

// The payload JSON of the envelope: its plain bytes, or its box opened in place. Every
// problem of the opening is the one invalidPasswordOrDamagedArchive.
QByteArrayView openedPayload(PortableBackupEnvelope &envelope,
                             const std::optional<QString> &password)
{
    if (!envelope.encryption)
        return envelope.payload;
    const BackupEncryptionDescriptor &descriptor = *envelope.encryption;
    if (!descriptor.isSupported())
        throw PortableBackupError::invalidEnvelope();
    if (!hasPassword(password))
        throw PortableBackupError::passwordRequired();
    SecretBytes key(Aes256Gcm::keyLength);
    {
        const SecretBytes passwordBytes = SecretBytes::utf8Of(*password);
        if (deriveBackupKey(key, descriptor.salt, passwordBytes.view(), descriptor.iterations) != 0)
            throw PortableBackupError::invalidPasswordOrDamagedArchive();
    }
    if (!openBackupPayloadInPlace(envelope.payload, key.view()))
        throw PortableBackupError::invalidPasswordOrDamagedArchive();
    return QByteArrayView(envelope.payload).sliced(Aes256Gcm::nonceLength);
}

PortableBackupPayload decodedPayload(QByteArrayView json)
{
    try {
        const LiftedBase64Json lifted(json);
        return PortableBackupPayload::fromJson(parseBackupJson(lifted), &lifted);
    } catch (const json::JsonParseError &) {
    } catch (const json::JsonDecodingError &) {
    }
    throw PortableBackupError::invalidEnvelope();
}

PortableBackupEnvelope decodedEnvelope(QByteArrayView data)
{
    try {
        return PortableBackupEnvelope::fromJsonBytes(data);
    } catch (const json::JsonParseError &) {
    } catch (const json::JsonDecodingError &) {
    }
    throw PortableBackupError::invalidEnvelope();
}

// Seals the payload JSON that follows the room for the nonce in buffer, in place, under a key
// derived from the password; fills the descriptor.
void sealPayload(QByteArray &buffer, const QString &password,
                 BackupEncryptionDescriptor &descriptor)
{
    descriptor.salt = secureRandomBytesForBackup(BackupEncryptionDescriptor::saltLength);
    SecretBytes key(Aes256Gcm::keyLength);
    {
        const SecretBytes passwordBytes = SecretBytes::utf8Of(password);
        if (const unsigned long status =
                deriveBackupKey(key, descriptor.salt, passwordBytes.view(), descriptor.iterations);
            status != 0)
            throw PortableBackupError::encryptionFailed(
                PortableBackupError::keyDerivationFailedReason(status));
    }
    try {
        sealBackupPayloadInPlace(buffer, key.view());
    } catch (const PortableBackupError &) {
        throw;
    } catch (const Error &error) {
        throw PortableBackupError::encryptionFailed(error.errorDescription());
    } catch (const std::exception &error) {
        throw PortableBackupError::encryptionFailed(QString::fromUtf8(error.what()));
    }
}

} // namespace

QByteArray PortableBackupService::exportArchive(const QList<ClipboardItem> &items,
                                                const std::optional<QString> &password) const
{
    static const SystemClock clock;
    PortableBackupPayload payload;
    payload.createdAt = clock.now();
    payload.appVersion = applicationVersion();

    // A sealed payload is sealed where it is written: the JSON follows room for the nonce, and
    // the tag is appended.
    const bool sealing = hasPassword(password);
    const qsizetype nonceRoom = sealing ? Aes256Gcm::nonceLength : 0;
    QByteArray buffer(nonceRoom, '\0');
    buffer.reserve(nonceRoom +
                   std::min<qsizetype>(estimatedPayloadSize(items), maximumArchiveBytes + 1) +
                   Aes256Gcm::tagLength);
    const auto jsonTooLarge = [&] { return buffer.size() - nonceRoom > maximumArchiveBytes; };
    {
        json::JsonStreamWriter writer(&buffer, json::storedFormWriteOptions);
        payload.writeJson(writer, buffer, [&] {
            for (const ClipboardItem &item : items) {
                makePortableClip(item).writeJson(writer, buffer);
                // Stops as soon as the limit is passed, not after the whole history.
                if (jsonTooLarge())
                    throw PortableBackupError::archiveTooLarge();
            }
        });
    }
    if (jsonTooLarge())
        throw PortableBackupError::archiveTooLarge();

    PortableBackupEnvelope envelope;
    if (sealing) {
        BackupEncryptionDescriptor descriptor;
        sealPayload(buffer, *password, descriptor);
        envelope.encryption = std::move(descriptor);
    }
    envelope.payload = std::exchange(buffer, QByteArray());
    return envelope.toJsonBytes();
}

BackupImportPlan PortableBackupService::validateArchive(QByteArrayView data,
                                                        const std::optional<QString> &password,
                                                        const QList<ClipboardItem> &history) const
{
    if (data.size() > maximumArchiveBytes)
        throw PortableBackupError::archiveTooLarge();
    PortableBackupEnvelope envelope = decodedEnvelope(data);
    if (envelope.magic != PortableBackupEnvelope::formatMagic())
        throw PortableBackupError::invalidEnvelope();
    if (envelope.version != PortableBackupEnvelope::currentVersion)
        throw PortableBackupError::unsupportedVersion(envelope.version);

    const QByteArrayView payloadJson = openedPayload(envelope, password);
    if (payloadJson.size() > maximumArchiveBytes)
        throw PortableBackupError::archiveTooLarge();
    PortableBackupPayload payload = decodedPayload(payloadJson);
    envelope.payload = QByteArray(); // the clips hold their own bytes
    if (payload.version != PortableBackupPayload::currentVersion)
        throw PortableBackupError::unsupportedVersion(payload.version);

    BackupImportPlan plan;
    BackupImportSummary &summary = plan.summary;
    summary.archiveItemCount = payload.clips.size();
    QList<QString> keptFingerprints;
    QSet<QString> seenFingerprints;
    QSet<QUuid> keptIdentifiers;
    for (PortableClip &clip : payload.clips) {
        ClipboardItem item = restoreClip(clip, maximumRepresentationBytes);
        clip = PortableClip(); // the restored item shares the bytes; drop the rest
        for (const ClipboardPayloadItem &payloadItem : item.items()) {
            summary.representationCount += payloadItem.representations.size();
            for (const ClipboardRepresentation &representation : payloadItem.representations)
                summary.uncompressedByteCount += representation.byteCount;
        }
        if (summary.uncompressedByteCount > maximumArchiveBytes)
            throw PortableBackupError::archiveTooLarge();
        QString fingerprint = item.duplicateFingerprint();
        if (seenFingerprints.contains(fingerprint)) {
            ++summary.duplicateItemCount;
            continue;
        }
        seenFingerprints.insert(fingerprint);
        // Two clips of one file with one identifier but different content would be two items
        // with one identity in the plan and in every list that shows it: the later one gets
        // an identifier of its own.
        if (keptIdentifiers.contains(item.id()))
            item = item.updatingIdentifier(QUuid::createUuid());
        keptIdentifiers.insert(item.id());
        keptFingerprints.append(std::move(fingerprint));
        plan.clips.append(std::move(item));
    }

    // History identifiers may repeat (the store keeps them unique, but nothing here relies on
    // it): a clip collides when no history item with its identifier has its content.
    QSet<QString> historyFingerprints;
    QMultiHash<QUuid, QString> historyFingerprintsById;
    for (const ClipboardItem &item : history) {
        const QString fingerprint = item.duplicateFingerprint();
        historyFingerprints.insert(fingerprint);
        historyFingerprintsById.insert(item.id(), fingerprint);
    }
    for (qsizetype index = 0; index < plan.clips.size(); ++index) {
        const QString &fingerprint = keptFingerprints.at(index);
        if (historyFingerprints.contains(fingerprint))
            ++summary.duplicateItemCount;
        else
            ++summary.newItemCount;
        const QUuid &id = plan.clips.at(index).id();
        if (historyFingerprintsById.contains(id) &&
            !historyFingerprintsById.contains(id, fingerprint))
            ++summary.identifierCollisionCount;
    }

    plan.collections = std::move(payload.collections);
    summary.collectionCount = plan.collections.size();
    return plan;
}

QByteArray PortableBackupService::readArchiveFile(const FileSystem &fileSystem,
                                                  const QString &path) const
{
    try {
        // The file the user picked, wherever it lies and whoever made it.
        return fileSystem.readFile(path, maximumArchiveBytes, FileOrigin::chosen);
    } catch (const FileSystemError &error) {
        if (error.errorNumber() == EFBIG)
            throw PortableBackupError::archiveTooLarge();
        throw;
    }
}

} // namespace pellora
