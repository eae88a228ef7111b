#include "viewmodel/PelloraIntentError.h"

#include <QHashFunctions>

namespace pellora {

QString PelloraIntentError::description(Case errorCase)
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

QString PelloraIntentError::errorDescription() const
{
    return description(m_case);
}

std::size_t qHash(const PelloraIntentError &error, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(error.errorCase()), seed);
}

} // namespace pellora
