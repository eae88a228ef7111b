#pragma once

#include "platform/foundation/Error.h"
#include "viewmodel/PelloraIntentErrorCase.h"

#include <QString>
#include <cstddef>

namespace pellora {

// The failures that automation requests report to their caller.
class PelloraIntentError : public Error {
public:
    using Case = PelloraIntentErrorCase;

    explicit PelloraIntentError(Case errorCase)
        : m_case(errorCase)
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
    static PelloraIntentError operationFailed()
    {
        return PelloraIntentError(Case::operationFailed);
    }

    Case errorCase() const { return m_case; }
    // The case's one user-facing text.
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
};

std::size_t qHash(const PelloraIntentError &error, std::size_t seed = 0) noexcept;

} // namespace pellora
