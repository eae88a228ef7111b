#include "model/ClipboardCaptureError.h"

#include "model/ContentTypeName.h"

#include <array>
#include <utility>

namespace pellora {

namespace {

// Every text this error shows, in one place. The placeholders are filled in one pass, so a
// type name that itself contains "%2" is never substituted again.
struct ClipboardCaptureErrorTexts {
    // The content as users know it, the room it takes on disk (the one measure of the item
    // size limit, see ContentSizeOnDisk) and the limit, both in the limit's unit; when only a
    // lower bound of the size is known, that it takes more than the limit.
    QString representationTooLarge =
        QStringLiteral("The %1 takes %2 on disk, more than the maximum item size of %3.");
    QString representationOverLimit =
        QStringLiteral("The %1 takes more than the maximum item size of %2 on disk.");
    struct Unit {
        std::int64_t bytes;
        QString name;
    };
    // Largest first; 1024-based, as file managers on Linux show sizes by default.
    std::array<Unit, 4> units{{{1LL << 30, QStringLiteral("GB")},
                               {1LL << 20, QStringLiteral("MB")},
                               {1LL << 10, QStringLiteral("KB")},
                               {1, QStringLiteral("bytes")}}};
    QString transactionTooLarge =
        QStringLiteral("The copy takes %1 on disk, more than the maximum item size of %2.");
    QString unsupportedPasteboardItem = QStringLiteral(
        "Clipboard item %1 has no supported representation, so the transaction was not stored.");
};

const ClipboardCaptureErrorTexts &texts()
{
    static const ClipboardCaptureErrorTexts table;
    return table;
}

// bytes in the unit, to one decimal rounded up (so a size just over the limit never reads as
// the limit itself), without a trailing ".0".
QString sizeIn(std::int64_t bytes, const ClipboardCaptureErrorTexts::Unit &unit)
{
    if (unit.bytes == 1)
        return QString::number(bytes) + u' ' + unit.name;
    const std::int64_t tenths = (bytes * 10 + unit.bytes - 1) / unit.bytes;
    const QString number = tenths % 10 == 0 ? QString::number(tenths / 10)
                                            : QString::number(double(tenths) / 10, 'f', 1);
    return number + u' ' + unit.name;
}

// The largest unit the limit fills at least once.
const ClipboardCaptureErrorTexts::Unit &unitFor(std::int64_t limit)
{
    for (const ClipboardCaptureErrorTexts::Unit &unit : texts().units) {
        if (limit >= unit.bytes)
            return unit;
    }
    return texts().units.back();
}

} // namespace

ClipboardCaptureError::ClipboardCaptureError(Case errorCase)
    : m_case(errorCase)
{
}

ClipboardCaptureError ClipboardCaptureError::representationTooLarge(QString type, std::int64_t size,
                                                                    std::int64_t limit,
                                                                    bool sizeIsLowerBound)
{
    ClipboardCaptureError error(Case::representationTooLarge);
    error.m_type = std::move(type);
    error.m_size = size;
    error.m_limit = limit;
    error.m_sizeIsLowerBound = sizeIsLowerBound;
    return error;
}

ClipboardCaptureError ClipboardCaptureError::transactionTooLarge(std::int64_t size,
                                                                 std::int64_t limit)
{
    ClipboardCaptureError error(Case::transactionTooLarge);
    error.m_size = size;
    error.m_limit = limit;
    return error;
}

ClipboardCaptureError ClipboardCaptureError::unsupportedPasteboardItem(std::int64_t index)
{
    ClipboardCaptureError error(Case::unsupportedPasteboardItem);
    error.m_index = index;
    return error;
}

QString ClipboardCaptureError::errorDescription() const
{
    switch (m_case) {
    case Case::representationTooLarge: {
        const ClipboardCaptureErrorTexts::Unit &unit = unitFor(m_limit);
        const QString limit = sizeIn(m_limit, unit);
        if (m_sizeIsLowerBound)
            return texts().representationOverLimit.arg(contentTypeName(m_type), limit);
        return texts().representationTooLarge.arg(contentTypeName(m_type), sizeIn(m_size, unit),
                                                  limit);
    }
    case Case::transactionTooLarge: {
        const ClipboardCaptureErrorTexts::Unit &unit = unitFor(m_limit);
        return texts().transactionTooLarge.arg(sizeIn(m_size, unit), sizeIn(m_limit, unit));
    }
    case Case::unsupportedPasteboardItem:
        return texts().unsupportedPasteboardItem.arg(QString::number(m_index + 1));
    }
    return {};
}

bool operator==(const ClipboardCaptureError &a, const ClipboardCaptureError &b)
{
    return a.m_case == b.m_case && a.m_type == b.m_type && a.m_size == b.m_size &&
           a.m_limit == b.m_limit && a.m_index == b.m_index &&
           a.m_sizeIsLowerBound == b.m_sizeIsLowerBound;
}

} // namespace pellora
