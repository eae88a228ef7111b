#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <functional>
#include <optional>

namespace pellora {

// The account state a cloud container reports. The numbers are the service's own; a value
// outside these cases is an account state this program does not know.
enum class CloudAccountStatus : int {
    couldNotDetermine = 0,
    available = 1,
    restricted = 2,
    noAccount = 3,
    temporarilyUnavailable = 4,
};

// A record zone of the container's private database.
struct CloudRecordZoneID {
    QString zoneName;
    QString ownerName;

    friend bool operator==(const CloudRecordZoneID &, const CloudRecordZoneID &) = default;
};

// An error the cloud service reported (or that reaching it gave), with the service's code and
// its own description. The sync layer passes it on unchanged.
class CloudContainerError : public Error {
public:
    // The service's code for a zone that does not exist.
    static constexpr int zoneNotFoundCode = 26;
    // Our code for a completion that carried neither a result nor an error.
    static constexpr int noResultCode = -1;

    CloudContainerError(int code, QString description);

    static CloudContainerError zoneNotFound();
    // A request the container finished without a result and without an error.
    static CloudContainerError noResult();

    int code() const { return m_code; }
    QString errorDescription() const override { return m_description; }

    friend bool operator==(const CloudContainerError &a, const CloudContainerError &b)
    {
        return a.m_code == b.m_code && a.m_description == b.m_description;
    }

private:
    int m_code;
    QString m_description;
};

// The few calls private sync makes of a cloud container: its account state and saving and
// deleting one zone of its private database. Each call answers once through its completion,
// on any thread, with a result or an error (a completion with neither is a failure to the
// caller). A container must be safe to call from any thread.
class PrivateCloudContainer {
public:
    template <typename Result>
    using Completion =
        std::function<void(std::optional<Result>, std::optional<CloudContainerError>)>;

    virtual ~PrivateCloudContainer() = default;

    virtual QString identifier() const = 0;
    virtual void accountStatus(Completion<CloudAccountStatus> completion) = 0;
    // Answers with the saved zone's ID.
    virtual void saveZone(const CloudRecordZoneID &zoneID,
                          Completion<CloudRecordZoneID> completion) = 0;
    // Answers with the deleted zone's ID; a zone that does not exist is zoneNotFound.
    virtual void deleteZone(const CloudRecordZoneID &zoneID,
                            Completion<CloudRecordZoneID> completion) = 0;
};

} // namespace pellora
