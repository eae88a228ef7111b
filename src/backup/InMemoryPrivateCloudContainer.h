#pragma once

#include "backup/PrivateCloudContainer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pellora {

// A cloud container held in memory, for tests and test runs: it keeps its account state and
// its zones, records every call, and answers at once on the calling thread. Answers can be
// scripted per call (an error, no result at all, a second completion, an answer from another
// thread), so every path of the sync layer can be driven.
class InMemoryPrivateCloudContainer final : public PrivateCloudContainer {
public:
    enum class Call { accountStatus, saveZone, deleteZone };

    // How the next call of one kind answers instead of the container's own behaviour.
    struct ScriptedAnswer {
        enum class Kind {
            error,             // completes with the error only
            nothing,           // completes with neither result nor error
            dropped,           // never calls its completion (discards it)
            twice,             // answers normally, then completes again with an error
            fromAnotherThread, // answers normally, from a thread of its own
        };
        Kind kind = Kind::error;
        std::optional<CloudContainerError> error;
    };

    explicit InMemoryPrivateCloudContainer(
        QString identifier = QStringLiteral("qen.pellora.sync"),
        CloudAccountStatus status = CloudAccountStatus::available);
    ~InMemoryPrivateCloudContainer() override;

    QString identifier() const override { return m_identifier; }
    void accountStatus(Completion<CloudAccountStatus> completion) override;
    void saveZone(const CloudRecordZoneID &zoneID,
                  Completion<CloudRecordZoneID> completion) override;
    void deleteZone(const CloudRecordZoneID &zoneID,
                    Completion<CloudRecordZoneID> completion) override;

    void setAccountStatus(CloudAccountStatus status);
    // The next call of that kind answers as scripted (answers queue up in order).
    void script(Call call, ScriptedAnswer answer);
    void failNext(Call call, CloudContainerError error);

    QList<CloudRecordZoneID> zones() const;
    QList<Call> calls() const;

private:
    std::optional<ScriptedAnswer> takeScript(Call call);
    template <typename Result>
    void answer(
        Call call, Completion<Result> completion,
        const std::function<std::pair<std::optional<Result>, std::optional<CloudContainerError>>()>
            &work);

    const QString m_identifier;
    mutable std::mutex m_lock;
    CloudAccountStatus m_status;
    QList<CloudRecordZoneID> m_zones;
    QList<Call> m_calls;
    std::deque<std::pair<Call, ScriptedAnswer>> m_scripts;
    std::vector<std::thread> m_threads; // answers from other threads, joined at the end
};

} // namespace pellora
