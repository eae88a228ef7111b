#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <cstddef>

namespace pellora {

// The failures that automation requests report to their caller.
class PelloraIntentError : public Error {
public:
    enum class Case {
        // No view model, no paster for a paste, or no history store.
        appUnavailable,
        // No history item has the identifier, or the history is empty.
        itemUnavailable,
        // The newest item has no plain text.
        textUnavailable,
        // Writing the clipboard or posting the paste failed, or the request was refused.
        operationFailed,
    };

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
    // Inline: the command-line client prints the unavailable text without linking the view
    // model.
    static QString description(Case errorCase)
    {
        switch (errorCase) {
        case Case::appUnavailable:
            return QStringLiteral("Pellora's local history is unavailable.");
        case Case::itemUnavailable:
            return QStringLiteral("That clipboard item is no longer available.");
        case Case::textUnavailable:
            return QStringLiteral("That clipboard item has no safe text representation.");
        case Case::operationFailed:
            return QStringLiteral("Pellora could not complete the requested local operation.");
        }
        return QString();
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
