#pragma once

#include "platform/foundation/Error.h"

#include <QString>

namespace pellora {

// The sync layer's own refusals. Errors of the cloud container itself pass through unchanged
// as CloudContainerError.
class PrivateCloudSyncError : public Error {
public:
    enum class Case { accountUnavailable, provisioningUnavailable, disabled };

    static PrivateCloudSyncError accountUnavailable(QString reason);
    static PrivateCloudSyncError provisioningUnavailable();
    // Declared with its text; no operation throws it.
    static PrivateCloudSyncError disabled();

    Case errorCase() const { return m_case; }
    // accountUnavailable
    const QString &reason() const { return m_reason; }

    QString errorDescription() const override;

    friend bool operator==(const PrivateCloudSyncError &a, const PrivateCloudSyncError &b);

private:
    explicit PrivateCloudSyncError(Case errorCase);

    Case m_case;
    QString m_reason;
};

} // namespace pellora
