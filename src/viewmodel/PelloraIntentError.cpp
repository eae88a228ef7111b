#include "viewmodel/PelloraIntentError.h"

#include <QHashFunctions>

namespace pellora {

QString PelloraIntentError::errorDescription() const
{
    if (!m_reason || m_reason->isEmpty())
        return description(m_case);
    return description(m_case) + u' ' + *m_reason;
}

std::size_t qHash(const PelloraIntentError &error, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(error.errorCase()), seed);
}

} // namespace pellora
