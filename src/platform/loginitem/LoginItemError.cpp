#include "platform/loginitem/LoginItem.h"

namespace pellora {

LoginItemError::LoginItemError(Case errorCase, QString reason)
    : m_case(errorCase)
    , m_reason(std::move(reason))
{
}

QString LoginItemError::errorDescription() const
{
    switch (m_case) {
    case Case::registrationFailed:
        return QStringLiteral("Pellora could not be set to open at login: ") + m_reason;
    case Case::unregistrationFailed:
        return QStringLiteral("Pellora could not be removed from the login items: ") + m_reason;
    }
    return m_reason;
}

} // namespace pellora
