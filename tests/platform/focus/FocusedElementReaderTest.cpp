#include "platform/focus/AtSpiFocusedElementReader.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "platform/workspace/InMemoryRunningApplications.h"

#include "support/FocusedElementAnswer.h"
#include "support/SilentBus.h"

#include <QElapsedTimer>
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

using test::SilentBus;

TEST(AtSpiFocusedElementReaderTest, AStalledBusAnswersEveryQuestionWithinItsLimitAndHoldsUpNoEnd)
{
    SilentBus bus;
    ASSERT_TRUE(bus.isListening());
    InMemoryActiveWindowProcess activeWindow;
    activeWindow.processId = 1;
    const AtSpiFocusLimits limits{.answerLimitMilliseconds = 600};
    QElapsedTimer ending;
    {
        AtSpiFocusedElementReader reader(activeWindow, bus.address(), limits);
        // The first question waits for the bus's greeting; the second is asked while the
        // first one's search still runs, and is answered within its own limit all the same.
        struct Answer {
            bool given = false;
            std::optional<FocusedElementAttributes> focused;
            qint64 afterMilliseconds = 0;
        };
        Answer first, second;
        QElapsedTimer asked;
        asked.start();
        reader.readFocusedElement([&](std::optional<FocusedElementAttributes> focused) {
            first = {true, focused, asked.elapsed()};
        });
        test::processEventsUntil([] { return false; }, 0.4);
        QElapsedTimer askedSecond;
        askedSecond.start();
        reader.readFieldThatTook(QStringLiteral("zsig "),
                                 [&](std::optional<FocusedElementAttributes> focused) {
                                     second = {true, focused, askedSecond.elapsed()};
                                 });
        ASSERT_TRUE(test::processEventsUntil([&] { return first.given && second.given; }, 30));
        EXPECT_EQ(first.focused, std::nullopt);
        EXPECT_EQ(second.focused, std::nullopt);
        // A timer's lateness aside, each by its limit.
        EXPECT_LT(first.afterMilliseconds, limits.answerLimitMilliseconds + 300);
        EXPECT_LT(second.afterMilliseconds, limits.answerLimitMilliseconds + 300);
        // One more question, so that a search is on its way to the silent bus as the reader
        // goes.
        reader.readFocusedElement([](std::optional<FocusedElementAttributes>) {});
        ending.start();
    }
    EXPECT_LT(ending.elapsed(), 200) << "the reader's end waited for its search";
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
