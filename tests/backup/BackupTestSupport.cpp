#include "BackupTestSupport.h"

#include "backup/Base64Text.h"
#include "platform/pasteboard/PasteboardType.h"

namespace pellora::backuptest {

ClipboardItem textItem(const QString &text, QUuid id)
{
    return ClipboardItem({
        .id = id,
        .createdAt = Date{780000000.5},
        .kind = ClipboardItem::Kind::text,
        .title = text,
        .items = {itemfixtures::payload({itemfixtures::text(text)})},
    });
}

ClipboardItem bytesItem(const QString &type, const QByteArray &bytes, const QString &title)
{
    return ClipboardItem({
        .id = QUuid::createUuid(),
        .createdAt = Date{780000000.5},
        .kind = ClipboardItem::Kind::content,
        .title = title,
        .items = {itemfixtures::payload({itemfixtures::representation(type, bytes)})},
    });
}

std::optional<PortableBackupError> backupErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const PortableBackupError &error) {
        return error;
    }
    return std::nullopt;
}

json::Value fileDocument(const QByteArray &file)
{
    return json::parseJson(file);
}

QByteArray fileFromDocument(const json::Value &document)
{
    return json::writeJson(document, json::storedFormWriteOptions);
}

json::Value payloadDocument(const QByteArray &plainFile)
{
    const json::Value file = fileDocument(plainFile);
    return json::parseJson(*decodeStrictBase64(file["payload"].get<std::string>()));
}

QByteArray plainFile(const json::Value &payload)
{
    PortableBackupEnvelope envelope;
    envelope.payload = fileFromDocument(payload);
    return envelope.toJsonBytes();
}

QByteArray sealedFile(const QByteArray &payloadJson, const QString &password,
                      std::uint32_t iterations, const QByteArray &salt,
                      QByteArrayView authenticatedData)
{
    SecretBytes key(Aes256Gcm::keyLength);
    const SecretBytes passwordBytes = SecretBytes::utf8Of(password);
    EXPECT_EQ(deriveBackupKey(key, salt, passwordBytes.view(), iterations), 0u);
    const QByteArray nonce = secureRandomBytesForBackup(Aes256Gcm::nonceLength);
    QByteArray box = nonce;
    EXPECT_TRUE(Aes256Gcm::seal(key.view(), nonce, payloadJson, authenticatedData, &box));
    PortableBackupEnvelope envelope;
    envelope.encryption = BackupEncryptionDescriptor{};
    envelope.encryption->iterations = iterations;
    envelope.encryption->salt = salt;
    envelope.payload = box;
    return envelope.toJsonBytes();
}

ClipboardItem asRestored(const ClipboardItem &item)
{
    ClipboardItem::Fields fields = item.fields();
    fields.sourceApplicationIconReference.reset();
    fields.searchIndex.reset();
    return ClipboardItem(std::move(fields));
}

} // namespace pellora::backuptest
