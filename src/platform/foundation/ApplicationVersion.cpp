#include "platform/foundation/ApplicationVersion.h"

// PELLORA_VERSION comes from the build (src/platform/foundation/CMakeLists.txt).

namespace pellora {

QString runningApplicationVersion()
{
    return QStringLiteral(PELLORA_VERSION);
}

} // namespace pellora
