// The running applications as openbox reports them: fixture windows of other processes,
// named through desktop entries in a temporary applications folder, and a window of this
// process.
#include "platform/workspace/X11RunningApplications.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace pellora {
namespace {

// One fixture window in a process of its own.
class FixtureWindow {
public:
    FixtureWindow(const QString &instance, const QString &windowClass,
                  const QString &applicationId = {})
    {
        QStringList arguments{instance, windowClass};
        if (!applicationId.isEmpty())
            arguments.append(applicationId);
        m_process.start(QStringLiteral(PELLORA_WORKSPACE_FIXTURE_WINDOW), arguments);
    }

    ~FixtureWindow() { quit(); }

    // Waits until the window is mapped; false when it never was.
    bool waitUntilShown()
    {
        return test::processEventsUntil([&] {
            if (!m_process.canReadLine())
                return false;
            const QByteArray line = m_process.readLine().trimmed();
            m_window = line.startsWith("ready ") ? line.mid(6).toULongLong() : 0;
            return m_window != 0;
        });
    }

    void quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint64 window() const { return m_window; }
    qint64 processIdentifier() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint64 m_window = 0;
};

class X11RunningApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
        write("org.example.Notes.desktop", "Name=Notes\nStartupWMClass=pellora-notes-fixture\n");
        write("org.example.Sketch.desktop", "Name=Sketch\n");
        // The entries are found where the desktop's own data folders say.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        workspace = std::make_unique<X11RunningApplications>();
        ASSERT_TRUE(workspace->isConnected());
    }

    void TearDown() override
    {
        workspace.reset();
        restore("XDG_DATA_HOME", savedDataHome);
        restore("XDG_DATA_DIRS", savedDataDirs);
    }

    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    void write(const QString &name, const QByteArray &keys)
    {
        QFile file(data.filePath("applications/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=/bin/false\n" + keys);
    }

    std::unique_ptr<FixtureWindow> show(const QString &instance, const QString &windowClass,
                                        const QString &applicationId = {})
    {
        auto window = std::make_unique<FixtureWindow>(instance, windowClass, applicationId);
        EXPECT_TRUE(window->waitUntilShown()) << windowClass.toStdString();
        return window;
    }

    bool frontmostIs(const QString &bundleIdentifier)
    {
        const bool found = test::processEventsUntil([&] {
            const std::optional<RunningApplication> front = workspace->frontmostApplication();
            return front && front->bundleIdentifier == bundleIdentifier;
        });
        if (!found) {
            const std::optional<RunningApplication> front = workspace->frontmostApplication();
            qWarning() << "frontmost" << (front ? front->bundleIdentifier : "none")
                       << (front ? front->window : 0);
        }
        return found;
    }

    // Waits for an activation signal naming the application; earlier ones are dropped.
    bool activationReported(QSignalSpy &spy, const QString &bundleIdentifier)
    {
        return test::processEventsUntil([&] {
            while (!spy.isEmpty()) {
                const auto application = spy.takeFirst().at(0).value<RunningApplication>();
                if (application.bundleIdentifier == bundleIdentifier)
                    return true;
            }
            return false;
        });
    }

    QTemporaryDir data;
    QByteArray savedDataHome;
    QByteArray savedDataDirs;
    std::unique_ptr<X11RunningApplications> workspace;
};

TEST_F(X11RunningApplicationsTest, WindowsOfTwoProcessesAreNamedByTheirDesktopEntries)
{
    QSignalSpy activated(workspace.get(), &RunningApplications::applicationActivated);
    const auto notes = show("notes", "pellora-notes-fixture");
    ASSERT_TRUE(activationReported(activated, "org.example.Notes"));
    const auto sketch = show("sketch", "Sketch", "org.example.Sketch");
    ASSERT_TRUE(activationReported(activated, "org.example.Sketch"));

    // openbox gives a new window the focus: the last one shown is in front.
    ASSERT_TRUE(frontmostIs("org.example.Sketch"));
    const RunningApplication front = *workspace->frontmostApplication();
    EXPECT_EQ(front.localizedName, "Sketch");
    EXPECT_EQ(front.applicationPath, data.filePath("applications/org.example.Sketch.desktop"));
    EXPECT_EQ(front.processIdentifier, sketch->processIdentifier());
    EXPECT_EQ(front.window, sketch->window());

    const QList<RunningApplication> notesRunning =
        workspace->runningApplications("org.example.Notes");
    ASSERT_EQ(notesRunning.size(), 1);
    EXPECT_EQ(notesRunning.first().processIdentifier, notes->processIdentifier());
    EXPECT_EQ(notesRunning.first().window, notes->window());
    EXPECT_EQ(notesRunning.first().linuxNames,
              (QStringList{"org.example.Notes", "pellora-notes-fixture", "notes"}));
    EXPECT_FALSE(workspace->isActiveAndFrontmost(notesRunning.first()));
    EXPECT_TRUE(workspace->isActiveAndFrontmost(front));
}

TEST_F(X11RunningApplicationsTest, ActivatingAWindowBringsItToTheFront)
{
    const auto notes = show("notes", "pellora-notes-fixture");
    const auto sketch = show("sketch", "Sketch", "org.example.Sketch");
    ASSERT_TRUE(frontmostIs("org.example.Sketch"));
    const RunningApplication notesApplication =
        workspace->runningApplications("org.example.Notes").value(0);
    ASSERT_EQ(notesApplication.window, notes->window());

    QSignalSpy activated(workspace.get(), &RunningApplications::applicationActivated);
    ASSERT_TRUE(workspace->activate(notesApplication));
    // What the paste session does: check every few milliseconds until it is in front.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return workspace->isActiveAndFrontmost(notesApplication); }));
    EXPECT_TRUE(activationReported(activated, "org.example.Notes"));
    EXPECT_EQ(workspace->frontmostApplication()->bundleIdentifier, "org.example.Notes");

    const RunningApplication sketchApplication =
        *workspace->runningApplications("org.example.Sketch").begin();
    ASSERT_TRUE(workspace->activate(sketchApplication));
    EXPECT_TRUE(frontmostIs("org.example.Sketch"));
}

TEST_F(X11RunningApplicationsTest, APasswordManagersWindowResolvesToTheBuiltInIdentifier)
{
    const auto keepass = show("keepassxc", "KeePassXC");
    ASSERT_TRUE(frontmostIs("KeePassXC"));
    const RunningApplication front = *workspace->frontmostApplication();
    EXPECT_EQ(front.exclusionIdentifier(), "org.keepassxc.KeePassXC");
    EXPECT_TRUE(front.isNamedBy("org.keepassxc.KeePassXC"));
}

TEST_F(X11RunningApplicationsTest, AQuitApplicationIsTerminated)
{
    auto notes = show("notes", "pellora-notes-fixture");
    ASSERT_TRUE(frontmostIs("org.example.Notes"));
    const RunningApplication application = *workspace->frontmostApplication();
    EXPECT_FALSE(workspace->isTerminated(application));
    notes->quit();
    EXPECT_TRUE(test::processEventsUntil([&] { return workspace->isTerminated(application); }));
    EXPECT_FALSE(workspace->activate(application));
    EXPECT_TRUE(workspace->runningApplications("org.example.Notes").isEmpty());
}

TEST_F(X11RunningApplicationsTest, ThisProcesssWindowsCarryItsOwnIdentifier)
{
    const auto notes = show("notes", "pellora-notes-fixture");
    ASSERT_TRUE(frontmostIs("org.example.Notes"));
    QWindow own;
    own.resize(200, 100);
    own.show();
    own.requestActivate();
    ASSERT_TRUE(frontmostIs("qen.pellora"));
    const RunningApplication front = *workspace->frontmostApplication();
    EXPECT_EQ(front.processIdentifier, QCoreApplication::applicationPid());
    EXPECT_EQ(front.bundleIdentifier, workspace->currentApplication().bundleIdentifier);
    EXPECT_EQ(workspace->currentApplication().window, 0u);
}

} // namespace
} // namespace pellora
