#include "services/KeyEventPasteError.h"

namespace pellora {

KeyEventPasteError::KeyEventPasteError(qint32 number, QString message,
                                                     QString briefMessage,
                                                     std::optional<QString> application)
    : m_number(number)
    , m_message(std::move(message))
    , m_briefMessage(std::move(briefMessage))
    , m_application(std::move(application))
{
}

KeyEventPasteError KeyEventPasteError::withMessage(const QString &message)
{
    return KeyEventPasteError(0, message, message, std::nullopt);
}

bool KeyEventPasteError::operator==(const KeyEventPasteError &other) const
{
    return m_number == other.m_number && m_message == other.m_message &&
           m_briefMessage == other.m_briefMessage && m_application == other.m_application;
}

} // namespace pellora
