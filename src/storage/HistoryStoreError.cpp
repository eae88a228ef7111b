#include "storage/HistoryStoreError.h"

#include "storage/HistoryStoreTexts.h"

#include <array>
#include <cmath>
#include <utility>

namespace pellora {

const HistoryStoreTexts &historyStoreTexts()
{
    static const HistoryStoreTexts texts;
    return texts;
}

HistoryStoreError::HistoryStoreError(Case errorCase, QString text, std::int64_t number)
    : m_case(errorCase)
    , m_text(std::move(text))
    , m_number(number)
{
}

HistoryStoreError HistoryStoreError::unsupportedManifestVersion(std::int64_t version)
{
    return {Case::unsupportedManifestVersion, {}, version};
}

HistoryStoreError HistoryStoreError::cannotCreateStorage(QString description)
{
    return {Case::cannotCreateStorage, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::cannotReadManifest(QString description)
{
    return {Case::cannotReadManifest, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::cannotWriteManifest(QString description)
{
    return {Case::cannotWriteManifest, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::cannotWriteRepresentation(QString description)
{
    return {Case::cannotWriteRepresentation, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::cannotRemoveStoredData(QString description)
{
    return {Case::cannotRemoveStoredData, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::migrationFailed(QString description)
{
    return {Case::migrationFailed, std::move(description), 0};
}

HistoryStoreError HistoryStoreError::invalidStoredPath(QString relativePath)
{
    return {Case::invalidStoredPath, std::move(relativePath), 0};
}

HistoryStoreError HistoryStoreError::storageLimitReached(std::int64_t bytes)
{
    return {Case::storageLimitReached, {}, bytes};
}

HistoryStoreError HistoryStoreError::historyLimitReached()
{
    return {Case::historyLimitReached, {}, 0};
}

QString HistoryStoreError::errorDescription() const
{
    const HistoryStoreTexts &texts = historyStoreTexts();
    switch (m_case) {
    case Case::unsupportedManifestVersion:
        return texts.unsupportedManifestVersion.arg(m_number);
    case Case::cannotCreateStorage:
        return texts.cannotCreateStorage + m_text;
    case Case::cannotReadManifest:
        return texts.cannotReadManifest + m_text;
    case Case::cannotWriteManifest:
        return texts.cannotWriteManifest + m_text;
    case Case::cannotWriteRepresentation:
        return texts.cannotWriteRepresentation + m_text;
    case Case::cannotRemoveStoredData:
        return texts.cannotRemoveStoredData + m_text;
    case Case::migrationFailed:
        return texts.migrationFailed + m_text;
    case Case::invalidStoredPath:
        return texts.invalidStoredPath + m_text;
    case Case::storageLimitReached:
        return texts.storageLimitReached.arg(formattedFileSize(m_number));
    case Case::historyLimitReached:
        return texts.historyLimitReached;
    }
    return {};
}

bool operator==(const HistoryStoreError &a, const HistoryStoreError &b)
{
    return a.m_case == b.m_case && a.m_text == b.m_text && a.m_number == b.m_number;
}

QString formattedFileSize(std::int64_t bytes)
{
    if (bytes == 1 || bytes == -1)
        return QString::number(bytes) + QStringLiteral(" byte");
    if (bytes > -1000 && bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    static const std::array<const char *, 6> units{"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    value /= 1000.0;
    // Rounded to one decimal first, so 999,999 bytes read "1 MB" rather than "1000 kB".
    while (unit + 1 < units.size() && std::abs(std::round(value * 10.0) / 10.0) >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    const double rounded = std::round(value * 10.0) / 10.0;
    QString number = QString::number(rounded, 'f', 1);
    if (number.endsWith(QStringLiteral(".0")))
        number.chop(2);
    return number + u' ' + QLatin1StringView(units[unit]);
}

} // namespace pellora
