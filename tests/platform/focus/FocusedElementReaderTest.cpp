#include "platform/focus/AtSpiFocusedElementReader.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "platform/workspace/InMemoryRunningApplications.h"

#include "support/FocusedElementAnswer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(AtSpiFocusedElementReaderTest, AnUnreachableAccessibilityBusGivesNoElement)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString address = QStringLiteral("unix:path=") + folder.filePath("no-bus");
    InMemoryActiveWindowProcess activeWindow;
    activeWindow.processId = 1;
    AtSpiFocusedElementReader reader(activeWindow, address);
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
    // Still none on a second call, and nothing is left half connected.
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
}

TEST(AtSpiFocusedElementReaderTest, ASessionWithoutAnAccessibilityBusGivesNoElement)
{
    // Without a session bus, or with one that offers no accessibility bus, nothing is read.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellora-test-bus");
    InMemoryActiveWindowProcess activeWindow;
    activeWindow.processId = 1;
    AtSpiFocusedElementReader reader(activeWindow);
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
}

TEST(FrontmostApplicationProcessTest, IsTheFrontmostApplicationsProcessWhenItNamesOne)
{
    InMemoryRunningApplications applications;
    FrontmostApplicationProcess activeWindow(applications);
    EXPECT_EQ(activeWindow.activeWindowProcessId(), std::nullopt) << "nothing in front";
    RunningApplication editor;
    editor.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
    editor.processIdentifier = 4242;
    applications.bringToFront(applications.launch(editor));
    EXPECT_EQ(activeWindow.activeWindowProcessId(), 4242);
    // A window that names no process.
    RunningApplication terminal;
    terminal.bundleIdentifier = QStringLiteral("xterm");
    applications.bringToFront(applications.launch(terminal));
    EXPECT_EQ(activeWindow.activeWindowProcessId(), std::nullopt);
}

TEST(InMemoryFocusedElementReaderTest, GivesWhatTheTestSet)
{
    InMemoryFocusedElementReader reader;
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
    const FocusedElementAttributes field{QStringLiteral("text"), std::nullopt};
    reader.setFocusedElement(field);
    EXPECT_EQ(test::answerOf(reader), field);
    EXPECT_EQ(reader.readCount(), 2);
}

} // namespace
} // namespace pellora
