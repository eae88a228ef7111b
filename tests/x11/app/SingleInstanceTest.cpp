// One Pellora per session on the session bus: a later start that asks the running copy to show
// its picker while that copy is still starting (it has no picker yet) is answered at once, and
// the picker shows once there is one, once.
#include "app/SingleInstance.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(SingleInstanceTest, AShowRequestMadeWhileStartingShowsThePickerOnceThereIsOne)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    SingleInstance instance(
        QDBusConnection::sessionBus(),
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"single instance lookups"_qs));
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::firstInstance);

    const QDBusConnection laterStart =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"later start"_qs);
    const QDBusPendingCall request = laterStart.asyncCall(
        QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                       u"qen.pellora.Application"_qs, u"Activate"_qs));
    ASSERT_TRUE(test::processEventsUntil([&] { return request.isFinished(); }, 10));
    EXPECT_FALSE(request.isError()) << request.error().message().toStdString();

    int shown = 0;
    instance.setShowHandler([&] { ++shown; });
    EXPECT_TRUE(test::processEventsUntil([&] { return shown == 1; }, 10));
    instance.setShowHandler([&] { ++shown; });
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1) << "the request is shown once";
    QDBusConnection::disconnectFromBus(u"later start"_qs);
    QDBusConnection::disconnectFromBus(u"single instance lookups"_qs);
}

} // namespace
} // namespace pellora
