#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace pellora {

// Stored content that cannot be turned back into bytes or put onto a pasteboard.
class ClipboardDataError : public Error {
public:
    enum class Case {
        missingReferencedFiles,
        missingBackingFile,
        cannotRead,
        sizeMismatch,
        hashMismatch,
        pasteboardWriteFailed,
        plainTextUnavailable,
    };

    // Files that the entry refers to are gone; paths in the order they were found missing.
    static ClipboardDataError missingReferencedFiles(QStringList paths);
    // The representation has neither bytes in memory nor a file location.
    static ClipboardDataError missingBackingFile(QString type);
    // The backing file could not be read; underlying is the file layer's readable text.
    static ClipboardDataError cannotRead(QString type, QString underlying);
    static ClipboardDataError sizeMismatch(QString type, std::int64_t expected,
                                           std::int64_t actual);
    static ClipboardDataError hashMismatch(QString type);
    static ClipboardDataError pasteboardWriteFailed();
    static ClipboardDataError plainTextUnavailable();

    Case errorCase() const { return m_case; }
    // missingReferencedFiles
    const QStringList &paths() const { return m_paths; }
    // missingBackingFile, cannotRead, sizeMismatch, hashMismatch
    const QString &type() const { return m_type; }
    // cannotRead
    const QString &underlying() const { return m_underlying; }
    // sizeMismatch
    std::int64_t expected() const { return m_expected; }
    std::int64_t actual() const { return m_actual; }

    QString errorDescription() const override;

    // Same case and equal associated values (values a case does not carry are always equal).
    friend bool operator==(const ClipboardDataError &a, const ClipboardDataError &b);

private:
    explicit ClipboardDataError(Case errorCase);

    Case m_case;
    QStringList m_paths;
    QString m_type;
    QString m_underlying;
    std::int64_t m_expected = 0;
    std::int64_t m_actual = 0;
};

} // namespace pellora
