#pragma once

// The records of the portable backup file, private to the backup engine. Each has its JSON
// form: written with JsonStreamWriter in byte order of the keys, compact, "/" escaped (the
// stored-form writer), read from a parsed document with missing and null optional keys alike
// and unknown keys ignored. A value of the wrong kind, a missing required key, text that is
// not Base64 or an identifier that is not a UUID throws json::JsonDecodingError. Readers take
// the document's long Base64 strings from a LiftedBase64Json when the document was parsed
// from one (see there).

#include "backup/LiftedBase64Json.h"
#include "backup/PortableBackupCollection.h"
#include "model/ClipboardItem.h"
#include "platform/foundation/Date.h"
#include "platform/json/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace pellora {

// One pasteboard type of one pasteboard item, with its bytes.
struct PortableRepresentation {
    QString type;
    std::int64_t byteCount = 0;
    // The digest as written in the file (meant to be 64 lower-case hexadecimal digits).
    QString sha256;
    QByteArray data;

    // {"byteCount", "data", "sha256", "type"}, through writer writing to output.
    void writeJson(json::JsonStreamWriter &writer, QByteArray &output) const;
    static PortableRepresentation fromJson(const json::Value &value,
                                           const LiftedBase64Json *lifted = nullptr);

    friend bool operator==(const PortableRepresentation &,
                           const PortableRepresentation &) = default;
};

// One history item: every field of ClipboardItem but its search text, and its pasteboard items
// as lists of representations.
struct PortableClip {
    // Every field of the item; items stays empty and searchIndex none (see `items` below).
    ClipboardItem::Fields fields;
    QList<QList<PortableRepresentation>> items;

    // The 18 keys, optional ones only when present, through writer writing to output.
    void writeJson(json::JsonStreamWriter &writer, QByteArray &output) const;
    static PortableClip fromJson(const json::Value &value,
                                 const LiftedBase64Json *lifted = nullptr);

    friend bool operator==(const PortableClip &a, const PortableClip &b);
};

// The inner document: the items and what the exporting program was.
struct PortableBackupPayload {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    Date createdAt;
    std::optional<QString> appVersion;
    QList<PortableClip> clips;
    QList<PortableBackupCollection> collections;

    // {"appVersion"?, "clips", "collections", "createdAt", "version"}. The clips are this
    // payload's own, or, when writeClips is given, whatever it writes into the open array (so
    // an export holds the bytes of one clip at a time).
    void writeJson(json::JsonStreamWriter &writer, QByteArray &output,
                   const std::function<void()> &writeClips = {}) const;
    // The version is read, not checked. Each clip's part of the document is released as soon
    // as the clip has been read, so the document and the clips are not held twice.
    static PortableBackupPayload fromJson(json::Value &&document,
                                          const LiftedBase64Json *lifted = nullptr);

    friend bool operator==(const PortableBackupPayload &, const PortableBackupPayload &) = default;
};

// How an encrypted payload was sealed.
struct BackupEncryptionDescriptor {
    static constexpr std::uint32_t exportIterations = 600'000;
    static constexpr std::uint32_t minimumIterations = 100'000;
    static constexpr std::uint32_t maximumIterations = 2'000'000;
    static constexpr qsizetype saltLength = 16;

    static QString aesGcmAlgorithm() { return QStringLiteral("AES-256-GCM"); }
    static QString pbkdf2KeyDerivation() { return QStringLiteral("PBKDF2-HMAC-SHA256"); }

    QString algorithm = aesGcmAlgorithm();
    QString keyDerivation = pbkdf2KeyDerivation();
    std::uint32_t iterations = exportIterations;
    QByteArray salt;

    // The algorithm and derivation this program uses, an accepted iteration count and a salt of
    // exactly 16 bytes.
    bool isSupported() const;

    // {"algorithm", "iterations", "keyDerivation", "salt"}
    json::Value toJson() const;
    // iterations must be a whole number from 0 to 2^32 - 1.
    static BackupEncryptionDescriptor fromJson(const json::Value &value);

    friend bool operator==(const BackupEncryptionDescriptor &,
                           const BackupEncryptionDescriptor &) = default;
};

// The whole file: the format tag, its version, the descriptor when the payload is sealed, and
// the payload bytes (plain JSON or the sealed box).
struct PortableBackupEnvelope {
    static constexpr std::int64_t currentVersion = 1;
    static QString formatMagic() { return QStringLiteral("com.pellora.portable-backup"); }

    QString magic = formatMagic();
    std::int64_t version = currentVersion;
    std::optional<BackupEncryptionDescriptor> encryption;
    QByteArray payload;

    // {"encryption"?, "magic", "payload", "version"}: the file's bytes.
    QByteArray toJsonBytes() const;
    // Reads the file's bytes. Throws json::JsonParseError or json::JsonDecodingError.
    static PortableBackupEnvelope fromJsonBytes(QByteArrayView bytes);
    // Reads a document whose long strings are taken out.
    static PortableBackupEnvelope fromJson(const json::Value &document,
                                           const LiftedBase64Json *lifted = nullptr);

    friend bool operator==(const PortableBackupEnvelope &,
                           const PortableBackupEnvelope &) = default;
};

// Writes bytes as a Base64 JSON string ("/" escaped) through writer, which writes to output:
// the text is encoded in one pass straight into output, never copied.
void writeBase64Value(json::JsonStreamWriter &writer, QByteArray &output, QByteArrayView bytes);
// The bytes of a required Base64 member. Throws json::JsonDecodingError.
QByteArray base64Member(const json::JsonObjectReader &reader, std::string_view key,
                        const LiftedBase64Json *lifted = nullptr);
// Parses a backup document (the file or the payload) with its long Base64 strings taken out
// into lifted, which must outlive the result. Throws json::JsonParseError.
json::Value parseBackupJson(const LiftedBase64Json &lifted);

} // namespace pellora
