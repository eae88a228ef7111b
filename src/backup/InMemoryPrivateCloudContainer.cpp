#include "backup/InMemoryPrivateCloudContainer.h"

#include <utility>

namespace pellora {

InMemoryPrivateCloudContainer::InMemoryPrivateCloudContainer(QString identifier,
                                                             CloudAccountStatus status)
    : m_identifier(std::move(identifier))
    , m_status(status)
{
}

InMemoryPrivateCloudContainer::~InMemoryPrivateCloudContainer()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_lock);
        threads.swap(m_threads);
    }
    for (std::thread &thread : threads)
        thread.join();
}

void InMemoryPrivateCloudContainer::setAccountStatus(CloudAccountStatus status)
{
    const std::lock_guard lock(m_lock);
    m_status = status;
}

void InMemoryPrivateCloudContainer::script(Call call, ScriptedAnswer answer)
{
    const std::lock_guard lock(m_lock);
    m_scripts.emplace_back(call, std::move(answer));
}

void InMemoryPrivateCloudContainer::failNext(Call call, CloudContainerError error)
{
    script(call, {ScriptedAnswer::Kind::error, std::move(error)});
}

QList<CloudRecordZoneID> InMemoryPrivateCloudContainer::zones() const
{
    const std::lock_guard lock(m_lock);
    return m_zones;
}

QList<InMemoryPrivateCloudContainer::Call> InMemoryPrivateCloudContainer::calls() const
{
    const std::lock_guard lock(m_lock);
    return m_calls;
}

std::optional<InMemoryPrivateCloudContainer::ScriptedAnswer>
InMemoryPrivateCloudContainer::takeScript(Call call)
{
    const std::lock_guard lock(m_lock);
    m_calls.append(call);
    for (auto script = m_scripts.begin(); script != m_scripts.end(); ++script) {
        if (script->first == call) {
            ScriptedAnswer answer = std::move(script->second);
            m_scripts.erase(script);
            return answer;
        }
    }
    return std::nullopt;
}

template <typename Result>
void InMemoryPrivateCloudContainer::answer(
    Call call, Completion<Result> completion,
    const std::function<std::pair<std::optional<Result>, std::optional<CloudContainerError>>()>
        &work)
{
    using Kind = ScriptedAnswer::Kind;
    const std::optional<ScriptedAnswer> scripted = takeScript(call);
    if (!scripted) {
        auto [result, error] = work();
        completion(std::move(result), std::move(error));
        return;
    }
    switch (scripted->kind) {
    case Kind::error:
        completion(std::nullopt, scripted->error.value_or(CloudContainerError(1, QString())));
        return;
    case Kind::nothing:
        completion(std::nullopt, std::nullopt);
        return;
    case Kind::dropped:
        return;
    case Kind::twice: {
        auto [result, error] = work();
        completion(std::move(result), std::move(error));
        completion(std::nullopt, scripted->error.value_or(CloudContainerError(1, QString())));
        return;
    }
    case Kind::fromAnotherThread: {
        auto [result, error] = work();
        const std::lock_guard lock(m_lock);
        m_threads.emplace_back([completion, result = result, error = error] {
            completion(result, error);
        });
        return;
    }
    }
}

void InMemoryPrivateCloudContainer::accountStatus(Completion<CloudAccountStatus> completion)
{
    answer<CloudAccountStatus>(Call::accountStatus, std::move(completion), [this] {
        const std::lock_guard lock(m_lock);
        return std::pair{std::optional(m_status), std::optional<CloudContainerError>()};
    });
}

void InMemoryPrivateCloudContainer::saveZone(const CloudRecordZoneID &zoneID,
                                             Completion<CloudRecordZoneID> completion)
{
    answer<CloudRecordZoneID>(Call::saveZone, std::move(completion), [this, zoneID] {
        const std::lock_guard lock(m_lock);
        if (!m_zones.contains(zoneID))
            m_zones.append(zoneID);
        return std::pair{std::optional(zoneID), std::optional<CloudContainerError>()};
    });
}

void InMemoryPrivateCloudContainer::deleteZone(const CloudRecordZoneID &zoneID,
                                               Completion<CloudRecordZoneID> completion)
{
    answer<CloudRecordZoneID>(Call::deleteZone, std::move(completion), [this, zoneID] {
        const std::lock_guard lock(m_lock);
        if (!m_zones.removeOne(zoneID))
            return std::pair{std::optional<CloudRecordZoneID>(),
                             std::optional(CloudContainerError::zoneNotFound())};
        return std::pair{std::optional(zoneID), std::optional<CloudContainerError>()};
    });
}

} // namespace pellora
