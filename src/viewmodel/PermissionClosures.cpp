#include "viewmodel/PermissionClosures.h"

#include "platform/permissions/PermissionProvider.h"

namespace pellora {

PelloraPermissionSnapshot readPermissionSnapshot(PermissionProvider &permissions)
{
    PelloraPermissionSnapshot snapshot;
    snapshot.accessibilityTrusted = permissions.isProcessTrusted();
    snapshot.canPostKeyboardEvents = permissions.canPostKeyboardEvents();
    snapshot.secureInputEnabled = permissions.isSecureInputEnabled();
    return snapshot;
}

void requestAccessibilityPermission(PermissionProvider &permissions)
{
    permissions.isProcessTrusted();
    requestPostEventAccess(permissions);
}

bool requestPostEventAccess(PermissionProvider &permissions)
{
    return permissions.canPostKeyboardEvents();
}

PermissionClosures defaultPermissionClosures(PermissionProvider &permissions)
{
    return {[&permissions] { return readPermissionSnapshot(permissions); },
            [&permissions] { requestAccessibilityPermission(permissions); },
            [&permissions] { return requestPostEventAccess(permissions); }};
}

} // namespace pellora
