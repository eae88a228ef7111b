#pragma once

#include "model/PrivacyModels.h"

#include <functional>

namespace pellora {

class PermissionProvider;

// Reads the state of the permissions automatic pasting needs.
using PermissionSnapshotProvider = std::function<PelloraPermissionSnapshot()>;
// Asks the user to trust Pellora with other applications' keyboards.
using PermissionRequestHandler = std::function<void()>;
// Asks for the right to post keyboard events; the answer says whether it is granted.
using PostEventAccessRequestHandler = std::function<bool()>;

// The three answers of the desktop, asked without prompting.
PelloraPermissionSnapshot readPermissionSnapshot(PermissionProvider &permissions);
// The desktop's prompt for trust, then the request for posting events; the answers are not
// used. An X11 session has no prompt: both only ask again.
void requestAccessibilityPermission(PermissionProvider &permissions);
// Requests the right to post events and says whether it is granted.
bool requestPostEventAccess(PermissionProvider &permissions);

// The three closures the application hands to the view model, over permissions, which must
// outlive them.
struct PermissionClosures {
    PermissionSnapshotProvider snapshot;
    PermissionRequestHandler request;
    PostEventAccessRequestHandler requestPostEventAccess;
};
PermissionClosures defaultPermissionClosures(PermissionProvider &permissions);

} // namespace pellora
