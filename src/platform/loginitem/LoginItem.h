#pragma once

#include "platform/foundation/Error.h"

#include <QString>

namespace pellora {

enum class LoginItemStatus {
    // Pellora does not start at login (also when the user switched its entry off).
    notRegistered,
    // Pellora starts when the user logs in.
    enabled,
};

// A failed change of the login item, with the reason the system gave.
class LoginItemError : public Error {
public:
    enum class Case {
        registrationFailed,
        unregistrationFailed,
    };

    LoginItemError(Case errorCase, QString reason);

    Case errorCase() const { return m_case; }
    const QString &reason() const { return m_reason; }
    QString errorDescription() const override;

    friend bool operator==(const LoginItemError &, const LoginItemError &) = default;

private:
    Case m_case;
    QString m_reason;
};

// Whether Pellora starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    // Makes Pellora start at login; throws LoginItemError.
    virtual void registerItem() = 0;
    // Stops Pellora starting at login; throws LoginItemError.
    virtual void unregisterItem() = 0;
};

} // namespace pellora
