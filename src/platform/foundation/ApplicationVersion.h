#pragma once

#include <QString>

namespace pellora {

// The version of the running program, from the build ("0.1.0").
QString runningApplicationVersion();

} // namespace pellora
