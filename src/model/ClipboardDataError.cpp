#include "model/ClipboardDataError.h"

#include "model/ContentTypeName.h"

#include <utility>

namespace pellora {

namespace {

// Every text this error shows, in one place. %1, %2, %3 are filled in one pass, so a value
// that itself contains "%2" is never substituted again.
struct ClipboardDataErrorTexts {
    QString oneMissingFile = QStringLiteral("The referenced file no longer exists: %1");
    QString severalMissingFiles = QStringLiteral(
        "This clipboard transaction is unavailable because %1 referenced files are missing, "
        "including: %2");
    QString unknownFile = QStringLiteral("Unknown file");
    QString missingBackingFile = QStringLiteral("The stored %1 representation is missing.");
    QString cannotRead = QStringLiteral("The stored %1 representation could not be read: %2");
    QString sizeMismatch = QStringLiteral(
        "The stored %1 representation has an unexpected size (expected %2 bytes, found %3).");
    QString hashMismatch =
        QStringLiteral("The stored %1 representation is damaged and was not restored.");
    QString pasteboardWriteFailed =
        QStringLiteral("Linux rejected the restored clipboard transaction.");
    QString plainTextUnavailable =
        QStringLiteral("This clipboard transaction has no safe plain-text representation.");
};

const ClipboardDataErrorTexts &texts()
{
    static const ClipboardDataErrorTexts table;
    return table;
}

} // namespace

ClipboardDataError::ClipboardDataError(Case errorCase)
    : m_case(errorCase)
{
}

ClipboardDataError ClipboardDataError::missingReferencedFiles(QStringList paths)
{
    ClipboardDataError error(Case::missingReferencedFiles);
    error.m_paths = std::move(paths);
    return error;
}

ClipboardDataError ClipboardDataError::missingBackingFile(QString type)
{
    ClipboardDataError error(Case::missingBackingFile);
    error.m_type = std::move(type);
    return error;
}

ClipboardDataError ClipboardDataError::cannotRead(QString type, QString underlying)
{
    ClipboardDataError error(Case::cannotRead);
    error.m_type = std::move(type);
    error.m_underlying = std::move(underlying);
    return error;
}

ClipboardDataError ClipboardDataError::sizeMismatch(QString type, std::int64_t expected,
                                                    std::int64_t actual)
{
    ClipboardDataError error(Case::sizeMismatch);
    error.m_type = std::move(type);
    error.m_expected = expected;
    error.m_actual = actual;
    return error;
}

ClipboardDataError ClipboardDataError::hashMismatch(QString type)
{
    ClipboardDataError error(Case::hashMismatch);
    error.m_type = std::move(type);
    return error;
}

ClipboardDataError ClipboardDataError::pasteboardWriteFailed()
{
    return ClipboardDataError(Case::pasteboardWriteFailed);
}

ClipboardDataError ClipboardDataError::plainTextUnavailable()
{
    return ClipboardDataError(Case::plainTextUnavailable);
}

bool operator==(const ClipboardDataError &a, const ClipboardDataError &b)
{
    return a.m_case == b.m_case && a.m_paths == b.m_paths && a.m_type == b.m_type &&
           a.m_underlying == b.m_underlying && a.m_expected == b.m_expected &&
           a.m_actual == b.m_actual;
}

QString ClipboardDataError::errorDescription() const
{
    const ClipboardDataErrorTexts &text = texts();
    switch (m_case) {
    case Case::missingReferencedFiles:
        if (m_paths.size() == 1)
            return text.oneMissingFile.arg(m_paths.first());
        return text.severalMissingFiles.arg(QString::number(m_paths.size()),
                                            m_paths.isEmpty() ? text.unknownFile : m_paths.first());
    case Case::missingBackingFile:
        return text.missingBackingFile.arg(contentTypeName(m_type));
    case Case::cannotRead:
        return text.cannotRead.arg(contentTypeName(m_type), m_underlying);
    case Case::sizeMismatch:
        return text.sizeMismatch.arg(contentTypeName(m_type), QString::number(m_expected),
                                     QString::number(m_actual));
    case Case::hashMismatch:
        return text.hashMismatch.arg(contentTypeName(m_type));
    case Case::pasteboardWriteFailed:
        return text.pasteboardWriteFailed;
    case Case::plainTextUnavailable:
        return text.plainTextUnavailable;
    }
    return QString();
}

} // namespace pellora
