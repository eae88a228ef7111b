#pragma once

namespace pellora {

// What the desktop lets Pellora do with other applications' keyboards. Each call asks afresh.
class PermissionProvider {
public:
    virtual ~PermissionProvider() = default;
    // Whether the desktop trusts Pellora to control other applications.
    virtual bool isProcessTrusted() = 0;
    // Whether Pellora may post keyboard events into other applications.
    virtual bool canPostKeyboardEvents() = 0;
    // Whether another application has taken the keyboard for secure entry.
    virtual bool isSecureInputEnabled() = 0;
};

} // namespace pellora
