#include "viewmodel/PelloraIntentError.h"

#include <QHashFunctions>

namespace pellora {

QString PelloraIntentError::errorDescription() const
{
    return description(m_case);
}

std::size_t qHash(const PelloraIntentError &error, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(error.errorCase()), seed);
}

} // namespace pellora
