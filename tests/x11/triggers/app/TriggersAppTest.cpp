// Pellora started as a program while another application is in front: a double tap of Ctrl
// opens and closes its picker, and so do holding Ctrl and letting it go.
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::processEventsUntil;
using test::xdotool;

// Whether a mapped window is named exactly "Pellora" (the picker).
bool pickerMapped()
{
    QProcess search;
    search.start(u"xdotool"_qs,
                 {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Pellora$"_qs});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

class TriggersAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
        environment.remove(u"XCTestConfigurationFilePath"_qs);
        PosixFileSystem fileSystem;
        auto settings = JsonFileDefaultsStore::open(fileSystem, u"qen.pellora"_qs,
                                                    home.filePath(u"config/pellora"_qs));
        ASSERT_TRUE(settings);
        settings->setValue(u"onboarding.hasCompleted"_qs, DefaultsValue::boolean(true));
        settings.reset();

        pellora.setProcessEnvironment(environment);
        pellora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pellora.start(QStringLiteral(PELLORA_APP), {});
        ASSERT_TRUE(pellora.waitForStarted(10000));
        ASSERT_TRUE(processEventsUntil(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    u"qen.pellora"_qs);
            },
            20));
        target.start(QStringLiteral(PELLORA_PASTE_TARGET), {QString()});
        ASSERT_TRUE(target.waitForStarted(10000));
        ASSERT_TRUE(processEventsUntil(
            [&] {
                targetOutput += QString::fromUtf8(target.readAllStandardOutput());
                return targetOutput.contains(u"focused"_qs);
            },
            20));
    }

    void TearDown() override
    {
        xdotool({u"keyup"_qs, u"ctrl"_qs});
        for (QProcess *process : {&target, &pellora})
            test::stopProcess(*process);
    }

    QTemporaryDir home;
    QProcess pellora;
    QProcess target;
    QString targetOutput;
};

TEST_F(TriggersAppTest, DoubleTapAndHoldOfCtrlOpenAndCloseThePicker)
{
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil(pickerMapped, 10)) << "a double tap opens the picker";
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return !pickerMapped(); }, 10))
        << "a second double tap closes it";

    ASSERT_TRUE(xdotool({u"keydown"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil(pickerMapped, 10)) << "holding Ctrl opens the picker";
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
    EXPECT_TRUE(processEventsUntil([] { return !pickerMapped(); }, 10)) << "letting go closes it";
}

} // namespace
} // namespace pellora
