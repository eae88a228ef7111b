// The module's entry points: the program asks it for its transports (see
// platform/network/NetworkModule.h).
#include "platform/network/NetworkModule.h"
#include "platform/network/qtnetwork/QtNetworkAnalyticsTransport.h"
#include "platform/network/qtnetwork/QtNetworkUpdateFeedTransport.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) pellora::UpdateFeedTransport *
pelloraMakeUpdateFeedTransport()
{
    return new pellora::QtNetworkUpdateFeedTransport();
}

extern "C" __attribute__((visibility("default"))) pellora::AnalyticsTransport *
pelloraMakeAnalyticsTransport()
{
    return new pellora::QtNetworkAnalyticsTransport();
}

static_assert(
    std::is_same_v<decltype(pelloraMakeUpdateFeedTransport), pellora::MakeUpdateFeedTransport>);
static_assert(
    std::is_same_v<decltype(pelloraMakeAnalyticsTransport), pellora::MakeAnalyticsTransport>);
