#pragma once

#include <memory>

namespace pellora {

class AnalyticsTransport;
class UpdateFeedTransport;

// The module that carries the transports over Qt Network (qtnetwork/module), and its entry
// points. Each maker loads the module on its first call (platform/modules) and throws
// ModuleLoadError when it cannot.
using MakeUpdateFeedTransport = UpdateFeedTransport *();
using MakeAnalyticsTransport = AnalyticsTransport *();

std::unique_ptr<UpdateFeedTransport> makeUpdateFeedTransportFromModule();
std::unique_ptr<AnalyticsTransport> makeAnalyticsTransportFromModule();

} // namespace pellora
