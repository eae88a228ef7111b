#pragma once

#include "platform/loginitem/LoginItem.h"

#include <optional>

namespace pellora {

// A login item whose state a test sets, counting the changes asked of it. A set failure
// reason makes the next changes fail with that reason and leave the state as it is.
class InMemoryLoginItem final : public LoginItem {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    std::optional<QString> failureReason;
    int registrations = 0;
    int unregistrations = 0;

    LoginItemStatus status() const override { return currentStatus; }

    void registerItem() override
    {
        ++registrations;
        if (failureReason)
            throw LoginItemError(LoginItemError::Case::registrationFailed, *failureReason);
        currentStatus = LoginItemStatus::enabled;
    }

    void unregisterItem() override
    {
        ++unregistrations;
        if (failureReason)
            throw LoginItemError(LoginItemError::Case::unregistrationFailed, *failureReason);
        currentStatus = LoginItemStatus::notRegistered;
    }
};

} // namespace pellora
