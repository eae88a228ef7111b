#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <cstdint>

namespace pellora {

// The one error type of the history storage (ClipboardHistoryStore::StoreError).
class HistoryStoreError : public Error {
public:
    enum class Case {
        unsupportedManifestVersion,
        cannotCreateStorage,
        cannotReadManifest,
        cannotWriteManifest,
        cannotWriteRepresentation,
        cannotRemoveStoredData,
        migrationFailed,
        invalidStoredPath,
        storageLimitReached,
        // A new or refreshed clip that the count or age limit leaves no room for; kept apart
        // from storageLimitReached so the user is not told of a byte limit that is not set.
        historyLimitReached,
    };

    static HistoryStoreError unsupportedManifestVersion(std::int64_t version);
    static HistoryStoreError cannotCreateStorage(QString description);
    static HistoryStoreError cannotReadManifest(QString description);
    static HistoryStoreError cannotWriteManifest(QString description);
    static HistoryStoreError cannotWriteRepresentation(QString description);
    static HistoryStoreError cannotRemoveStoredData(QString description);
    static HistoryStoreError migrationFailed(QString description);
    static HistoryStoreError invalidStoredPath(QString relativePath);
    static HistoryStoreError storageLimitReached(std::int64_t bytes);
    static HistoryStoreError historyLimitReached();

    Case errorCase() const { return m_case; }
    // The text of the String cases.
    const QString &text() const { return m_text; }
    // unsupportedManifestVersion: the version; storageLimitReached: the byte limit.
    std::int64_t number() const { return m_number; }

    QString errorDescription() const override;

    friend bool operator==(const HistoryStoreError &a, const HistoryStoreError &b);

private:
    HistoryStoreError(Case errorCase, QString text, std::int64_t number);

    Case m_case;
    QString m_text;
    std::int64_t m_number = 0;
};

// A byte count as a file size in decimal units: "999 bytes", "1 byte", "1.5 kB", "20 MB".
QString formattedFileSize(std::int64_t bytes);

} // namespace pellora
