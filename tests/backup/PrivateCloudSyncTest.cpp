#include "backup/SyncProvisioning.h"
#include "backup/ContainerPrivateCloudSyncTransport.h"
#include "backup/InMemoryPrivateCloudContainer.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "backup/PrivateCloudSyncError.h"
#include "services/PelloraNetworkActivityMonitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pellora {

namespace {

using Call = InMemoryPrivateCloudContainer::Call;
using Answer = InMemoryPrivateCloudContainer::ScriptedAnswer;

// The error of that type the operation throws; none when it throws nothing.
template <typename ErrorType>
std::optional<ErrorType> thrownBy(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const ErrorType &error) {
        return error;
    }
    return std::nullopt;
}

class PrivateCloudSyncTest : public ::testing::Test {
protected:
    PrivateCloudSyncTest()
    {
        monitor.setObserver([this](PelloraNetworkSurface surface) {
            const std::lock_guard lock(reportsLock);
            reports.push_back(surface);
        });
    }

    std::shared_ptr<ContainerPrivateCloudSyncTransport> transport(bool provisioned = true)
    {
        return std::make_shared<ContainerPrivateCloudSyncTransport>(container, provisioned,
                                                                   &monitor);
    }

    std::size_t reportCount()
    {
        const std::lock_guard lock(reportsLock);
        return reports.size();
    }

    PelloraNetworkActivityMonitor monitor;
    std::mutex reportsLock;
    std::vector<PelloraNetworkSurface> reports;
    std::shared_ptr<InMemoryPrivateCloudContainer> container =
        std::make_shared<InMemoryPrivateCloudContainer>();
};

const PrivateCloudSyncError provisioning = PrivateCloudSyncError::provisioningUnavailable();

} // namespace

TEST(PrivateCloudSyncErrorTest, TextsAndEquality)
{
    EXPECT_EQ(PrivateCloudSyncError::accountUnavailable("sign in to the cloud account first")
                  .errorDescription(),
              "Private sync is unavailable: sign in to the cloud account first");
    EXPECT_EQ(provisioning.errorDescription(),
              "Sync between computers is not available on this system. This build has no cloud "
              "container.");
    EXPECT_EQ(PrivateCloudSyncError::disabled().errorDescription(), "Private sync is off.");
    EXPECT_EQ(PrivateCloudSyncError::accountUnavailable("a"),
              PrivateCloudSyncError::accountUnavailable("a"));
    EXPECT_FALSE(PrivateCloudSyncError::accountUnavailable("a") ==
                 PrivateCloudSyncError::accountUnavailable("b"));
    EXPECT_FALSE(provisioning == PrivateCloudSyncError::disabled());
}

TEST(SyncProvisioningTest, NeedsTheContainerAndTheSyncServiceOrEveryService)
{
    const QString container = QStringLiteral("qen.pellora.sync");
    struct Case {
        QStringList containers;
        QStringList services;
        bool entitled;
    };
    const Case cases[] = {
        {{container}, {"PrivateSync"}, true},
        {{"other.sync", container}, {"CloudDocuments", "*"}, true},
        {{container}, {"CloudDocuments"}, false},
        {{container}, {}, false},
        {{"other.sync"}, {"PrivateSync"}, false},
        {{}, {"PrivateSync"}, false},
        {{"icloud.qen.pellora"}, {"cloudkit"}, false},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(hasSyncProvisioning({entry.containers, entry.services}), entry.entitled)
            << entry.containers.join(',').toStdString() << " / "
            << entry.services.join(',').toStdString();
    }
}

TEST(SyncProvisioningTest, ADefaultBuildIsNeverProvisioned)
{
    // The build configuration carries no entitlement unless it is configured with one.
    EXPECT_TRUE(SyncProvisioning::ofThisBuild().containerIdentifiers.isEmpty());
    EXPECT_FALSE(hasSyncProvisioning());
    EXPECT_EQ(makeStartupPrivateCloudSyncTransport(), nullptr);
    PrivateCloudSyncCoordinator coordinator(makeStartupPrivateCloudSyncTransport());
    EXPECT_FALSE(coordinator.isProvisioned());
}

TEST(SyncProvisioningTest, AnEntitledBuildUsesTheContainerItCanOpen)
{
    const SyncProvisioning entitled{{"qen.pellora.sync"}, {"PrivateSync"}};
    auto container = std::make_shared<InMemoryPrivateCloudContainer>();
    QString asked;
    const auto transport =
        makeStartupPrivateCloudSyncTransport(entitled, [&](const QString &identifier) {
            asked = identifier;
            return container;
        });
    ASSERT_NE(transport, nullptr);
    EXPECT_TRUE(transport->isProvisioned());
    EXPECT_EQ(asked, "qen.pellora.sync");
    // Entitled but with no container to open (Linux): none.
    EXPECT_EQ(makeStartupPrivateCloudSyncTransport(entitled, {}), nullptr);
    EXPECT_EQ(
        makeStartupPrivateCloudSyncTransport(
            entitled, [](const QString &) { return std::shared_ptr<PrivateCloudContainer>(); }),
        nullptr);
}

TEST(UnavailableTransportTest, RefusesEnablingAndDeletingButDisables)
{
    PrivateCloudSyncCoordinator coordinator;
    EXPECT_FALSE(coordinator.isProvisioned());
    EXPECT_EQ(thrownBy<PrivateCloudSyncError>([&] { coordinator.setEnabled(true); }), provisioning);
    EXPECT_NO_THROW(coordinator.setEnabled(false));
    EXPECT_EQ(thrownBy<PrivateCloudSyncError>([&] { coordinator.deleteCloudData(); }),
              provisioning);
    EXPECT_FALSE(coordinator.isEnabled());

    // Built as provisioned, it prepares nothing and still refuses to delete.
    UnavailablePrivateCloudSyncTransport provisioned(true);
    EXPECT_NO_THROW(provisioned.prepareZone());
    EXPECT_EQ(thrownBy<PrivateCloudSyncError>([&] { provisioned.deleteZone(); }), provisioning);
    PrivateCloudSyncCoordinator withProvisioned(
        std::make_shared<UnavailablePrivateCloudSyncTransport>(true));
    withProvisioned.setEnabled(true);
    EXPECT_TRUE(withProvisioned.isEnabled());
    EXPECT_THROW(withProvisioned.deleteCloudData(), PrivateCloudSyncError);
    EXPECT_TRUE(withProvisioned.isEnabled());
}

TEST_F(PrivateCloudSyncTest, EnablingChecksTheAccountAndSavesTheZoneEveryTime)
{
    PrivateCloudSyncCoordinator coordinator(transport());
    coordinator.setEnabled(true);
    EXPECT_TRUE(coordinator.isEnabled());
    EXPECT_EQ(container->zones(), QList{ContainerPrivateCloudSyncTransport::privateZoneID()});
    EXPECT_EQ(container->zones().first().zoneName, "PelloraPrivateSync");

    coordinator.setEnabled(true); // already on: checked and saved again
    EXPECT_EQ(container->calls(),
              (QList{Call::accountStatus, Call::saveZone, Call::accountStatus, Call::saveZone}));
    EXPECT_EQ(reportCount(), 2u);
    EXPECT_EQ(reports.front(), PelloraNetworkSurface::privateCloudSync);

    // Disabling never reaches the cloud nor the monitor.
    coordinator.setEnabled(false);
    EXPECT_FALSE(coordinator.isEnabled());
    EXPECT_EQ(container->calls().size(), 4);
    EXPECT_EQ(reportCount(), 2u);
}

TEST_F(PrivateCloudSyncTest, AnAccountThatIsNotAvailableRefusesWithItsReason)
{
    struct Case {
        CloudAccountStatus status;
        const char *reason;
    };
    const Case cases[] = {
        {CloudAccountStatus::couldNotDetermine, "the cloud account status could not be determined"},
        {CloudAccountStatus::restricted, "this cloud account is restricted"},
        {CloudAccountStatus::noAccount, "sign in to the cloud account first"},
        {CloudAccountStatus::temporarilyUnavailable,
         "the cloud service is temporarily unavailable"},
        {CloudAccountStatus(42), "the cloud account status is unknown"},
    };
    PrivateCloudSyncCoordinator coordinator(transport());
    for (const Case &entry : cases) {
        container->setAccountStatus(entry.status);
        const auto error = thrownBy<PrivateCloudSyncError>([&] { coordinator.setEnabled(true); });
        EXPECT_EQ(error, PrivateCloudSyncError::accountUnavailable(entry.reason));
        EXPECT_FALSE(coordinator.isEnabled());
    }
    EXPECT_EQ(
        thrownBy<PrivateCloudSyncError>([&] { coordinator.setEnabled(true); })->errorDescription(),
        "Private sync is unavailable: the cloud account status is unknown");
    EXPECT_TRUE(container->zones().isEmpty());
}

TEST_F(PrivateCloudSyncTest, AnUnprovisionedTransportNeverReachesTheCloud)
{
    PrivateCloudSyncCoordinator coordinator(transport(false));
    EXPECT_EQ(thrownBy<PrivateCloudSyncError>([&] { coordinator.setEnabled(true); }), provisioning);
    EXPECT_EQ(thrownBy<PrivateCloudSyncError>([&] { coordinator.deleteCloudData(); }),
              provisioning);
    ContainerPrivateCloudSyncTransport direct(container, false, &monitor);
    EXPECT_THROW(direct.prepareZone(), PrivateCloudSyncError);
    EXPECT_TRUE(container->calls().isEmpty());
    EXPECT_EQ(reportCount(), 0u);
}

TEST_F(PrivateCloudSyncTest, DeletingPreparesThenRemovesTheZone)
{
    PrivateCloudSyncCoordinator coordinator(transport());
    coordinator.setEnabled(true);
    coordinator.deleteCloudData();
    EXPECT_FALSE(coordinator.isEnabled());
    EXPECT_TRUE(container->zones().isEmpty());
    EXPECT_EQ(container->calls().mid(2),
              (QList{Call::accountStatus, Call::saveZone, Call::deleteZone}));
    EXPECT_EQ(reportCount(), 2u);

    // A zone that is already gone when it is removed counts as removed.
    container->failNext(Call::deleteZone, CloudContainerError::zoneNotFound());
    EXPECT_NO_THROW(coordinator.deleteCloudData());
}

TEST_F(PrivateCloudSyncTest, CloudErrorsPassThroughAndLeaveTheStateAsItWas)
{
    PrivateCloudSyncCoordinator coordinator(transport());
    coordinator.setEnabled(true);
    const CloudContainerError network(4, QStringLiteral("The network connection was lost."));

    container->failNext(Call::deleteZone, network);
    EXPECT_EQ(thrownBy<CloudContainerError>([&] { coordinator.deleteCloudData(); }), network);
    EXPECT_TRUE(coordinator.isEnabled());

    container->failNext(Call::accountStatus, network);
    EXPECT_EQ(thrownBy<CloudContainerError>([&] { coordinator.deleteCloudData(); }), network);
    EXPECT_TRUE(coordinator.isEnabled());

    coordinator.setEnabled(false);
    container->failNext(Call::saveZone, network);
    EXPECT_EQ(thrownBy<CloudContainerError>([&] { coordinator.setEnabled(true); }), network);
    EXPECT_FALSE(coordinator.isEnabled());
}

TEST_F(PrivateCloudSyncTest, AnAnswerWithNeitherResultNorErrorIsAFailure)
{
    PrivateCloudSyncCoordinator coordinator(transport());
    for (const Call call : {Call::accountStatus, Call::saveZone}) {
        for (const auto kind : {Answer::Kind::nothing, Answer::Kind::dropped}) {
            container->script(call, {kind, std::nullopt});
            EXPECT_EQ(thrownBy<CloudContainerError>([&] { coordinator.setEnabled(true); }),
                      CloudContainerError::noResult());
            EXPECT_FALSE(coordinator.isEnabled());
        }
    }
    coordinator.setEnabled(true);
    container->script(Call::deleteZone, {Answer::Kind::nothing, std::nullopt});
    EXPECT_EQ(thrownBy<CloudContainerError>([&] { coordinator.deleteCloudData(); }),
              CloudContainerError::noResult());
    EXPECT_TRUE(coordinator.isEnabled());
}

TEST_F(PrivateCloudSyncTest, EachRequestResumesOnceWhicheverThreadAnswers)
{
    PrivateCloudSyncCoordinator coordinator(transport());
    container->script(Call::accountStatus, {Answer::Kind::fromAnotherThread, std::nullopt});
    container->script(Call::saveZone, {Answer::Kind::fromAnotherThread, std::nullopt});
    coordinator.setEnabled(true);
    EXPECT_TRUE(coordinator.isEnabled());

    // A second completion after the answer changes nothing.
    container->script(Call::saveZone,
                      {Answer::Kind::twice, CloudContainerError(9, QStringLiteral("late"))});
    EXPECT_NO_THROW(coordinator.setEnabled(true));
    EXPECT_TRUE(coordinator.isEnabled());
}

} // namespace pellora
