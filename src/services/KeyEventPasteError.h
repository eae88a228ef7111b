#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pellora {

// A failure of the key-event paster. It is published with the paster's state, not thrown.
class KeyEventPasteError final : public Error {
public:
    KeyEventPasteError(qint32 number, QString message, QString briefMessage,
                              std::optional<QString> application);
    // The form of every failure the paster reports: number 0, the text twice, no application.
    static KeyEventPasteError withMessage(const QString &message);

    qint32 number() const { return m_number; }
    const QString &message() const { return m_message; }
    const QString &briefMessage() const { return m_briefMessage; }
    const std::optional<QString> &application() const { return m_application; }

    QString errorDescription() const override { return m_message; }
    bool operator==(const KeyEventPasteError &other) const;

private:
    qint32 m_number;
    QString m_message;
    QString m_briefMessage;
    std::optional<QString> m_application;
};

} // namespace pellora
