#pragma once

#include "platform/foundation/Error.h"
#include "viewmodel/PelloraIntentErrorCase.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <utility>

namespace pellora {

// The failures that automation requests report to their caller. A failed operation may say
// what failed (the clipboard's or the history's own error text), after its case's text; two
// errors are equal when their cases are.
class PelloraIntentError : public Error {
public:
    using Case = PelloraIntentErrorCase;

    explicit PelloraIntentError(Case errorCase, std::optional<QString> reason = std::nullopt)
        : m_case(errorCase)
        , m_reason(std::move(reason))
    {
    }
    static PelloraIntentError appUnavailable() { return PelloraIntentError(Case::appUnavailable); }
    static PelloraIntentError itemUnavailable()
    {
        return PelloraIntentError(Case::itemUnavailable);
    }
    static PelloraIntentError textUnavailable()
    {
        return PelloraIntentError(Case::textUnavailable);
    }
    // reason: what failed, in its own words.
    static PelloraIntentError operationFailed(std::optional<QString> reason = std::nullopt)
    {
        return PelloraIntentError(Case::operationFailed, std::move(reason));
    }
    static PelloraIntentError textTooLong() { return PelloraIntentError(Case::textTooLong); }

    Case errorCase() const { return m_case; }
    const std::optional<QString> &reason() const { return m_reason; }
    // The case's user-facing text, then the reason when there is one.
    QString errorDescription() const override;
    static QString description(Case errorCase)
    {
        const std::string_view text = textOf(errorCase);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    friend bool operator==(const PelloraIntentError &a, const PelloraIntentError &b)
    {
        return a.m_case == b.m_case;
    }

private:
    Case m_case;
    std::optional<QString> m_reason;
};

std::size_t qHash(const PelloraIntentError &error, std::size_t seed = 0) noexcept;

} // namespace pellora
