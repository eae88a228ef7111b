#include "model/ClipboardCaptureError.h"

#include <utility>

namespace pellora {

namespace {

// Every text this error shows, in one place. The placeholders are filled in one pass, so a
// type name that itself contains "%2" is never substituted again.
struct ClipboardCaptureErrorTexts {
    QString representationTooLarge = QStringLiteral(
        "The %1 representation is %2 bytes, exceeding the %3-byte representation limit.");
    QString transactionTooLarge = QStringLiteral(
        "The clipboard transaction is %1 bytes, exceeding the %2-byte transaction limit.");
    QString unsupportedPasteboardItem = QStringLiteral(
        "Clipboard item %1 has no supported representation, so the transaction was not stored.");
};

const ClipboardCaptureErrorTexts &texts()
{
    static const ClipboardCaptureErrorTexts table;
    return table;
}

} // namespace

ClipboardCaptureError::ClipboardCaptureError(Case errorCase)
    : m_case(errorCase)
{
}

ClipboardCaptureError ClipboardCaptureError::representationTooLarge(QString type, std::int64_t size,
                                                                    std::int64_t limit)
{
    ClipboardCaptureError error(Case::representationTooLarge);
    error.m_type = std::move(type);
    error.m_size = size;
    error.m_limit = limit;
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
    case Case::representationTooLarge:
        return texts().representationTooLarge.arg(m_type, QString::number(m_size),
                                                  QString::number(m_limit));
    case Case::transactionTooLarge:
        return texts().transactionTooLarge.arg(QString::number(m_size), QString::number(m_limit));
    case Case::unsupportedPasteboardItem:
        return texts().unsupportedPasteboardItem.arg(QString::number(m_index + 1));
    }
    return {};
}

bool operator==(const ClipboardCaptureError &a, const ClipboardCaptureError &b)
{
    return a.m_case == b.m_case && a.m_type == b.m_type && a.m_size == b.m_size &&
           a.m_limit == b.m_limit && a.m_index == b.m_index;
}

} // namespace pellora
