#include "platform/network/NetworkModule.h"

#include "platform/analytics/AnalyticsTransport.h"
#include "platform/modules/LoadableModule.h"
#include "platform/updater/UpdateFeedTransport.h"

namespace pellora {

namespace {
const QString networkModule = u"pellora_qt_network.so"_qs;
}

std::unique_ptr<UpdateFeedTransport> makeUpdateFeedTransportFromModule()
{
    return std::unique_ptr<UpdateFeedTransport>(
        moduleFunction<MakeUpdateFeedTransport>(networkModule, "pelloraMakeUpdateFeedTransport")());
}

std::unique_ptr<AnalyticsTransport> makeAnalyticsTransportFromModule()
{
    return std::unique_ptr<AnalyticsTransport>(
        moduleFunction<MakeAnalyticsTransport>(networkModule, "pelloraMakeAnalyticsTransport")());
}

} // namespace pellora
