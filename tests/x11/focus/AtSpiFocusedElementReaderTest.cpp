// Reads the focused element of a real application over the accessibility bus of the test
// session: a Qt window with an ordinary text field and a password field.
#include "platform/focus/AtSpiFocusedElementReader.h"
#include "model/Snippets.h"
#include "support/EventLoop.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class AtSpiFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt exposes its widgets on the accessibility bus only when asked to.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(PELLORA_FOCUS_FIXTURE_WINDOW), {});
        ASSERT_TRUE(window.waitForStarted(5000));
        ASSERT_TRUE(answer("ready"));
    }

    void TearDown() override
    {
        window.closeWriteChannel();
        if (!window.waitForFinished(5000)) {
            window.kill();
            window.waitForFinished(5000);
        }
    }

    bool answer(const char *word)
    {
        return test::processEventsUntil(
            [&] { return window.canReadLine() && window.readLine().trimmed() == word; });
    }

    void focus(const char *field)
    {
        window.write(QByteArray(field) + '\n');
        ASSERT_TRUE(answer(field));
    }

    // Waits until the reader sees the wanted role, as focus changes take a moment to travel.
    bool readerSees(FocusedElementReader &reader,
                    const std::function<bool(const QString &)> &wanted)
    {
        return test::processEventsUntil(
            [&] {
                const std::optional<FocusedElementAttributes> focused = reader.focusedElement();
                return focused && focused->role && wanted(*focused->role);
            },
            10.0);
    }

    QProcess window;
};

bool isSecure(const QString &role)
{
    return role == secureTextFieldRole;
}

TEST_F(AtSpiFocusTest, FollowsTheFocusBetweenAPasswordFieldAndAnOrdinaryOne)
{
    AtSpiFocusedElementReader reader;
    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));
    EXPECT_TRUE(isFocusedElementSecureTextField(reader));

    focus("plain");
    ASSERT_TRUE(readerSees(reader, [](const QString &role) { return !isSecure(role); }));
    EXPECT_FALSE(isFocusedElementSecureTextField(reader));

    focus("secret");
    ASSERT_TRUE(readerSees(reader, isSecure));
}

TEST_F(AtSpiFocusTest, FindsTheFocusedFieldWithoutHavingSeenAFocusEvent)
{
    focus("secret");
    // A reader made after the focus moved has seen no event: it searches the active window.
    AtSpiFocusedElementReader reader;
    EXPECT_TRUE(readerSees(reader, isSecure));
}

} // namespace
} // namespace pellora
