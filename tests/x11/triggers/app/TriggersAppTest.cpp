// Pellora started as a program while another application is in front: a double tap of Ctrl
// opens and closes its picker, and so do holding Ctrl and letting it go.
#include "e2e/support/AppUnderTest.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::processEventsUntil;
using test::xdotool;

using e2e::pickerIsShown;

class TriggersAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(app.start());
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
        test::stopProcess(target);
    }

    e2e::AppUnderTest app;
    QProcess target;
    QString targetOutput;
};

TEST_F(TriggersAppTest, DoubleTapAndHoldOfCtrlOpenAndCloseThePicker)
{
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10))
        << "a double tap opens the picker";
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10))
        << "a second double tap closes it";

    ASSERT_TRUE(xdotool({u"keydown"_qs, u"ctrl"_qs}));
    ASSERT_TRUE(processEventsUntil([] { return pickerIsShown(); }, 10))
        << "holding Ctrl opens the picker";
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"ctrl"_qs}));
    EXPECT_TRUE(processEventsUntil([] { return !pickerIsShown(); }, 10)) << "letting go closes it";
}

} // namespace
} // namespace pellora
