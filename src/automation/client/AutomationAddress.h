#pragma once

#include <string_view>

// Where the automation service answers on the session bus: the running application serves
// there and the command-line client calls there.
namespace pellora::automationAddress {
inline constexpr std::string_view serviceName = "qen.pellora";
inline constexpr std::string_view objectPath = "/qen/pellora/Automation";
inline constexpr std::string_view interfaceName = "qen.pellora.Automation";
} // namespace pellora::automationAddress
