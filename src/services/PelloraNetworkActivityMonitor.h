#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <optional>

namespace pellora {

// The program's three ways onto the network.
enum class PelloraNetworkSurface { analytics, updateCheck, privateCloudSync };

QString rawValue(PelloraNetworkSurface surface);
// "analytics", "updateCheck" or "privateCloudSync"; any other text gives none.
std::optional<PelloraNetworkSurface> networkSurfaceFromRawValue(QStringView raw);

// Told just before a network surface is used. Nothing installs an observer by default, so a
// report normally does nothing. May be called from any thread: the lock guards only the read
// of the observer, which runs outside it, on the reporting thread.
class PelloraNetworkActivityMonitor {
public:
    using Observer = std::function<void(PelloraNetworkSurface)>;

    // The process-wide monitor, made on first use.
    static PelloraNetworkActivityMonitor &shared();

    // An empty observer removes it. The observer must be safe to call from any thread.
    void setObserver(Observer observer);
    void reportNetworkActivity(PelloraNetworkSurface surface);

private:
    std::mutex m_lock;
    Observer m_observer;
};

} // namespace pellora
