#include "services/PelloraNetworkActivityMonitor.h"

namespace pellora {

QString rawValue(PelloraNetworkSurface surface)
{
    switch (surface) {
    case PelloraNetworkSurface::analytics:
        return QStringLiteral("analytics");
    case PelloraNetworkSurface::updateCheck:
        return QStringLiteral("updateCheck");
    case PelloraNetworkSurface::privateCloudSync:
        return QStringLiteral("privateCloudSync");
    }
    return {};
}

std::optional<PelloraNetworkSurface> networkSurfaceFromRawValue(QStringView raw)
{
    for (const auto surface : {PelloraNetworkSurface::analytics, PelloraNetworkSurface::updateCheck,
                               PelloraNetworkSurface::privateCloudSync}) {
        if (raw == rawValue(surface))
            return surface;
    }
    return std::nullopt;
}

PelloraNetworkActivityMonitor &PelloraNetworkActivityMonitor::shared()
{
    static PelloraNetworkActivityMonitor monitor;
    return monitor;
}

void PelloraNetworkActivityMonitor::setObserver(Observer observer)
{
    const std::lock_guard guard(m_lock);
    m_observer = std::move(observer);
}

void PelloraNetworkActivityMonitor::reportNetworkActivity(PelloraNetworkSurface surface)
{
    Observer observer;
    {
        const std::lock_guard guard(m_lock);
        observer = m_observer;
    }
    if (observer)
        observer(surface);
}

} // namespace pellora
