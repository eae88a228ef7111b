#pragma once

#include "backup/PrivateCloudSyncError.h"
#include "backup/PrivateCloudSyncTransport.h"

#include <optional>

namespace pellora::viewmodeltest {

// A provisioned transport whose operations fail as the test says.
class ScriptedSyncTransport final : public PrivateCloudSyncTransport {
public:
    std::optional<PrivateCloudSyncError> failure;
    bool isProvisioned() const override { return true; }
    void prepareZone() override { throwFailure(); }
    void deleteZone() override { throwFailure(); }

private:
    void throwFailure()
    {
        if (failure)
            throw *failure;
    }
};

} // namespace pellora::viewmodeltest
