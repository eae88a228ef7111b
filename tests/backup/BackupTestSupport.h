#pragma once

// Builders shared by the backup tests: items, crafted backup files and error checks.

#include "backup/PortableBackupError.h"
#include "backup/PortableBackupRecords.h"
#include "backup/PortableBackupSealing.h"
#include "backup/PortableBackupService.h"
#include "model/ItemFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pellora::backuptest {

// A text item with a fresh identifier.
ClipboardItem textItem(const QString &text, QUuid id = QUuid::createUuid());
// An item of one representation of type and bytes, titled title.
ClipboardItem bytesItem(const QString &type, const QByteArray &bytes,
                        const QString &title = QStringLiteral("Bytes"));

// The PortableBackupError the operation throws; none when it throws nothing of that type.
std::optional<PortableBackupError> backupErrorOf(const std::function<void()> &operation);

// The payload document of a plain backup file.
json::Value payloadDocument(const QByteArray &plainFile);
// A plain backup file around a payload document (which is written as the stored form).
QByteArray plainFile(const json::Value &payload);
// A backup file sealed with password, iterations and salt under the given authenticated data.
QByteArray sealedFile(const QByteArray &payloadJson, const QString &password,
                      std::uint32_t iterations, const QByteArray &salt,
                      QByteArrayView authenticatedData = portableBackupAuthenticatedData);

// The file's JSON document, and a file from a changed one.
json::Value fileDocument(const QByteArray &file);
QByteArray fileFromDocument(const json::Value &document);

// The item restored from a backup: the same but without the icon reference.
ClipboardItem asRestored(const ClipboardItem &item);

} // namespace pellora::backuptest
