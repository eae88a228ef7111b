// The gestures and typed keywords on a real X server: keys typed by another XTEST client
// (xdotool, as a user's arrive), the raw key monitor, the real clipboard and key posting, and
// an editor in another process.

#include "platform/focus/FocusedElement.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "x11/triggers/X11KeyTriggersFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::processEventsUntil;
using test::xdotool;

class KeyTriggersX11Test : public X11KeyTriggersFixture {
protected:
    void SetUp() override
    {
        focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
        triggers = makeTriggers(focus);
        ASSERT_TRUE(triggers->start());
    }

    void TearDown() override
    {
        xdotool({u"keyup"_qs, u"ctrl"_qs});
        triggers.reset();
        if (target.state() != QProcess::NotRunning)
            test::stopProcess(target);
    }

    // Nothing happens for a while: longer than the hold delay and the replacement's wait.
    void letTimePass()
    {
        processEventsUntil([] { return false; }, 0.8);
    }

    // Starts the editor of another process and waits until it has the focus.
    void startTarget()
    {
        QObject::connect(&target, &QProcess::readyReadStandardOutput, [this] {
            // Only the line break goes: the editor's text may end in a space.
            while (target.canReadLine()) {
                QString line = QString::fromUtf8(target.readLine());
                line.chop(line.endsWith(u'\n') ? 1 : 0);
                reports.push_back(line);
            }
        });
        target.start(QStringLiteral(PELLORA_PASTE_TARGET), {QString()});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(processEventsUntil([this] { return reports.contains(u"focused"_qs); }, 10));
        ASSERT_TRUE(processEventsUntil(
            [this] {
                const auto front = applications.frontmostApplication();
                return front && front->processIdentifier == target.processId();
            },
            5));
    }

    // The editor's text as it last reported it.
    QString targetText() const
    {
        for (auto report = reports.crbegin(); report != reports.crend(); ++report) {
            const qsizetype colon = report->indexOf(u':');
            if (colon > 0)
                return report->mid(colon + 1);
        }
        return {};
    }

    bool targetShows(const QString &text)
    {
        return processEventsUntil([&] { return targetText() == text; }, 5);
    }

    InMemoryFocusedElementReader focus;
    std::unique_ptr<KeyTriggers> triggers;
    QProcess target;
    QStringList reports;
};

TEST_F(KeyTriggersX11Test, ADoubleTapOfCtrlOpensThePickerAndCtrlCTwiceDoesNot)
{
    viewModel->setIsHoldToOpenEnabled(false);
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+c"_qs, u"ctrl+c"_qs}));
    letTimePass();
    EXPECT_EQ(picker.shows, 0);

    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl"_qs, u"ctrl"_qs}));
    EXPECT_TRUE(processEventsUntil([&] { return picker.shows == 1; }));
}

TEST_F(KeyTriggersX11Test, HoldingCtrlOpensThePickerAfterTheDelayAndReleasingClosesIt)
{
    ASSERT_TRUE(xdotool({u"keydown"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil([&] { return picker.shows == 1; }));
    EXPECT_TRUE(picker.closes.empty());
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
    EXPECT_TRUE(processEventsUntil([&] { return picker.closes == std::vector<bool>{true}; }));
}

TEST_F(KeyTriggersX11Test, CtrlHeldWithAClickOrAScrollDoesNotOpenThePicker)
{
    for (const QString &button : {u"1"_qs, u"4"_qs}) {
        SCOPED_TRACE(button.toStdString());
        ASSERT_TRUE(xdotool({u"keydown"_qs, u"ctrl"_qs, u"click"_qs, button}));
        letTimePass();
        ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
        EXPECT_EQ(picker.shows, 0);
    }
}

TEST_F(KeyTriggersX11Test, ATypedKeywordIsReplacedInAnotherApplication)
{
    ASSERT_NO_FATAL_FAILURE(startTarget());
    ASSERT_TRUE(xdotool({u"type"_qs, u"Dear sig "_qs}));
    EXPECT_TRUE(targetShows(u"Dear Kind regards"_qs)) << targetText().toStdString();
    EXPECT_EQ(picker.shows, 0) << "the posted Ctrl+V is not a tap";
}

TEST_F(KeyTriggersX11Test, NothingIsReplacedInAPasswordFieldOrAnExcludedApplication)
{
    ASSERT_NO_FATAL_FAILURE(startTarget());
    const QString passwordRole = secureTextFieldRole.toString();
    focus.setFocusedElement(FocusedElementAttributes{passwordRole, std::nullopt});
    triggers->keywordExpander().focusChanged();
    ASSERT_TRUE(xdotool({u"type"_qs, u"sig "_qs}));
    ASSERT_TRUE(targetShows(u"sig "_qs));
    letTimePass();
    EXPECT_EQ(targetText(), u"sig "_qs);

    focus.setFocusedElement(FocusedElementAttributes{u"text"_qs, std::nullopt});
    const std::optional<RunningApplication> front = applications.frontmostApplication();
    ASSERT_TRUE(front && !front->bundleIdentifier.isEmpty());
    viewModel->setExcludedApplications(
        {ExcludedApplication{front->bundleIdentifier, u"Target"_qs, std::nullopt, false}});
    ASSERT_TRUE(xdotool({u"type"_qs, u"sig "_qs}));
    ASSERT_TRUE(targetShows(u"sig sig "_qs));
    letTimePass();
    EXPECT_EQ(targetText(), u"sig sig "_qs);
}

} // namespace
} // namespace pellora
