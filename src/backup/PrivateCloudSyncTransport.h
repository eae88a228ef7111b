#pragma once

namespace pellora {

// What does the cloud work of private sync. Operations block until the cloud answers, so they
// run on a worker thread; they throw PrivateCloudSyncError for the sync layer's own refusals
// and pass the container's CloudContainerError through unchanged.
class PrivateCloudSyncTransport {
public:
    virtual ~PrivateCloudSyncTransport() = default;

    // Whether this build may use a cloud container at all.
    virtual bool isProvisioned() const = 0;
    // Checks the account and makes sure the private zone exists.
    virtual void prepareZone() = 0;
    // Removes the private zone (and with it everything synced).
    virtual void deleteZone() = 0;
};

// The transport of a build without a cloud container: it refuses every operation with
// provisioningUnavailable. (Built as provisioned, preparing does nothing; deleting still
// refuses.) This is the only transport Linux builds provision.
class UnavailablePrivateCloudSyncTransport final : public PrivateCloudSyncTransport {
public:
    explicit UnavailablePrivateCloudSyncTransport(bool isProvisioned = false)
        : m_isProvisioned(isProvisioned)
    {
    }

    bool isProvisioned() const override { return m_isProvisioned; }
    void prepareZone() override;
    void deleteZone() override;

private:
    bool m_isProvisioned;
};

} // namespace pellora
