// Reads the focused element of a real application over the accessibility bus of the test
// session: a Qt window with an ordinary text field and a password field.
#include "platform/focus/AtSpiFocusedElementReader.h"
#include "model/Snippets.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "platform/workspace/X11RunningApplications.h"
#include "support/EventLoop.h"
#include "support/FocusedElementAnswer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// One fixture window in its own process, with its widgets on the accessibility bus.
class FixtureWindow {
public:
    FixtureWindow()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt exposes its widgets on the accessibility bus only when asked to.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
    }
    ~FixtureWindow()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        m_process.start(QStringLiteral(PELLORA_FOCUS_FIXTURE_WINDOW), {});
        return m_process.waitForStarted(5000) && answer("ready");
    }
    qint64 processId() const { return m_process.processId(); }

    // Activates the window and moves the focus to the field ("plain" or "secret").
    bool focus(const char *field)
    {
        m_process.write(QByteArray(field) + '\n');
        return answer(field);
    }

private:
    bool answer(const char *word)
    {
        return test::processEventsUntil(
            [&] { return m_process.canReadLine() && m_process.readLine().trimmed() == word; });
    }

    QProcess m_process;
};

class AtSpiFocusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.start()); }

    void focus(const char *field) { ASSERT_TRUE(window.focus(field)); }

    // Waits until the reader sees the wanted role, as focus changes take a moment to travel.
    bool readerSees(FocusedElementReader &reader,
                    const std::function<bool(const QString &)> &wanted)
    {
        return test::processEventsUntil(
            [&] {
                const std::optional<FocusedElementAttributes> focused = test::answerOf(reader);
                return focused && focused->role && wanted(*focused->role);
            },
            10.0);
    }

    X11RunningApplications applications;
    FrontmostApplicationProcess activeWindow{applications};
    FixtureWindow window;
};

bool isSecure(const QString &role)
{
    return role == secureTextFieldRole;
}

TEST_F(AtSpiFocusTest, FollowsTheFocusBetweenAPasswordFieldAndAnOrdinaryOne)
{
    AtSpiFocusedElementReader reader(activeWindow);
    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));
    EXPECT_TRUE(isFocusedElementSecureTextField(test::answerOf(reader)));

    focus("plain");
    ASSERT_TRUE(readerSees(reader, [](const QString &role) { return !isSecure(role); }));
    EXPECT_FALSE(isFocusedElementSecureTextField(test::answerOf(reader)));

    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));
}

TEST_F(AtSpiFocusTest, FindsTheFocusedFieldWithoutHavingSeenAFocusEvent)
{
    focus("secret");
    // Each reader is made anew and asked once, so it has heard no event: it searches the
    // active window, past its hidden panel.
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            AtSpiFocusedElementReader reader(activeWindow);
            const std::optional<FocusedElementAttributes> focused = test::answerOf(reader);
            return focused && focused->role && isSecure(*focused->role);
        },
        10.0));
}

TEST_F(AtSpiFocusTest, TheActiveWindowNamesItsProcess)
{
    focus("plain");
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return activeWindow.activeWindowProcessId() == window.processId(); }));
}

TEST_F(AtSpiFocusTest, AnswersOnlyForTheApplicationOfTheFrontmostWindow)
{
    AtSpiFocusedElementReader reader(activeWindow);
    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));

    // Another application comes to the front with its ordinary field focused: its field is
    // the answer, not the password field that was focused before.
    FixtureWindow other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.focus("plain"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return activeWindow.activeWindowProcessId() == other.processId(); }));
    ASSERT_TRUE(readerSees(reader, [](const QString &role) { return !isSecure(role); }));
    EXPECT_FALSE(isFocusedElementSecureTextField(test::answerOf(reader)));

    // Back to the first window: its password field again.
    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));
}

TEST_F(AtSpiFocusTest, AFrontmostWindowWithoutAProcessFailsClosed)
{
    focus("plain");
    InMemoryActiveWindowProcess unknown;
    AtSpiFocusedElementReader reader(unknown);
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
    EXPECT_TRUE(isFocusedElementSecureTextField(test::answerOf(reader)));
    // Another process in front, one that shows nothing on the accessibility bus.
    unknown.processId = window.processId() + 100000;
    EXPECT_EQ(test::answerOf(reader), std::nullopt);
    unknown.processId = window.processId();
    EXPECT_TRUE(test::processEventsUntil([&] { return test::answerOf(reader).has_value(); }));
}

} // namespace
} // namespace pellora
