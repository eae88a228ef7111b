#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <cstdint>

namespace pellora {

// A pasteboard transaction that cannot be stored as a whole: a representation or the whole
// transaction over its byte limit, or a pasteboard item with nothing to keep. Thrown by the
// capture and by the history's size check before anything is written.
class ClipboardCaptureError : public Error {
public:
    enum class Case {
        representationTooLarge,
        transactionTooLarge,
        unsupportedPasteboardItem,
    };

    // sizeIsLowerBound: the transfer was stopped, or the owner announced a size that it may
    // exceed, so only "more than the limit" is known.
    static ClipboardCaptureError representationTooLarge(QString type, std::int64_t size,
                                                        std::int64_t limit,
                                                        bool sizeIsLowerBound = false);
    static ClipboardCaptureError transactionTooLarge(std::int64_t size, std::int64_t limit);
    // index: zero-based position of the pasteboard item.
    static ClipboardCaptureError unsupportedPasteboardItem(std::int64_t index);

    Case errorCase() const { return m_case; }
    // representationTooLarge
    const QString &type() const { return m_type; }
    // representationTooLarge, transactionTooLarge
    std::int64_t size() const { return m_size; }
    std::int64_t limit() const { return m_limit; }
    bool sizeIsLowerBound() const { return m_sizeIsLowerBound; }
    // unsupportedPasteboardItem
    std::int64_t index() const { return m_index; }

    QString errorDescription() const override;

    // Same case and equal associated values (values a case does not carry are always equal).
    friend bool operator==(const ClipboardCaptureError &a, const ClipboardCaptureError &b);

private:
    explicit ClipboardCaptureError(Case errorCase);

    Case m_case;
    QString m_type;
    std::int64_t m_size = 0;
    std::int64_t m_limit = 0;
    std::int64_t m_index = 0;
    bool m_sizeIsLowerBound = false;
};

} // namespace pellora
