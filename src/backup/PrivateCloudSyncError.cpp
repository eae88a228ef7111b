#include "backup/PrivateCloudSyncError.h"

#include <utility>

namespace pellora {

namespace {

// Every text the sync layer shows, in one place.
struct PrivateCloudSyncErrorTexts {
    QString accountUnavailable = QStringLiteral("Private sync is unavailable: ");
    QString provisioningUnavailable = QStringLiteral(
        "Sync between computers is not available on this system. This build has no cloud "
        "container.");
    QString disabled = QStringLiteral("Private sync is off.");
};

const PrivateCloudSyncErrorTexts &texts()
{
    static const PrivateCloudSyncErrorTexts table;
    return table;
}

} // namespace

PrivateCloudSyncError::PrivateCloudSyncError(Case errorCase)
    : m_case(errorCase)
{
}

PrivateCloudSyncError PrivateCloudSyncError::accountUnavailable(QString reason)
{
    PrivateCloudSyncError error(Case::accountUnavailable);
    error.m_reason = std::move(reason);
    return error;
}

PrivateCloudSyncError PrivateCloudSyncError::provisioningUnavailable()
{
    return PrivateCloudSyncError(Case::provisioningUnavailable);
}

PrivateCloudSyncError PrivateCloudSyncError::disabled()
{
    return PrivateCloudSyncError(Case::disabled);
}

QString PrivateCloudSyncError::errorDescription() const
{
    switch (m_case) {
    case Case::accountUnavailable:
        return texts().accountUnavailable + m_reason;
    case Case::provisioningUnavailable:
        return texts().provisioningUnavailable;
    case Case::disabled:
        return texts().disabled;
    }
    return {};
}

bool operator==(const PrivateCloudSyncError &a, const PrivateCloudSyncError &b)
{
    return a.m_case == b.m_case && a.m_reason == b.m_reason;
}

} // namespace pellora
