#pragma once

#include "platform/permissions/PermissionProvider.h"

namespace pellora {

// Permissions a test sets, with a count of every question asked.
class InMemoryPermissionProvider final : public PermissionProvider {
public:
    bool trusted = true;
    bool canPost = true;
    bool secureInput = false;
    int queries = 0;

    bool isProcessTrusted() override { return answer(trusted); }
    bool canPostKeyboardEvents() override { return answer(canPost); }
    bool isSecureInputEnabled() override { return answer(secureInput); }

private:
    bool answer(bool value)
    {
        ++queries;
        return value;
    }
};

} // namespace pellora
