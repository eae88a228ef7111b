// The screenshot checks the update windows rely on must fail where there is nothing to see:
// an empty label, a text cut off by its label, a window of the wrong size.
#include "support/Screenshot.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(ScreenshotChecksTest, TellDrawnTextFromEmptyAndClippedLabels)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *written = new QLabel(QStringLiteral("Something to read"), &window);
    auto *empty = new QLabel(&window);
    empty->setMinimumSize(160, 20);
    auto *squeezed = new QLabel(QStringLiteral("A sentence far too long for its room"), &window);
    squeezed->setFixedWidth(60);
    layout->addWidget(written);
    layout->addWidget(empty);
    layout->addWidget(squeezed);
    window.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&window));
    const test::WindowShot shot = test::grabWindowWithFrame(&window, QStringLiteral("Checks"));

    EXPECT_TRUE(test::isNotBlank(shot));
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, written));
    EXPECT_TRUE(test::showsItsWholeText(written));
    EXPECT_FALSE(test::isNotBlank(shot, shot.regionOf(empty)));
    EXPECT_FALSE(test::hasDarkTextOnBackground(shot, empty));
    EXPECT_FALSE(test::showsItsWholeText(squeezed));
}

TEST(ScreenshotChecksTest, SizeBoundsIncludeTheirLimits)
{
    const QSize minimum(100, 50);
    const QSize maximum(300, 200);
    EXPECT_TRUE(test::sizeIsWithin(minimum, minimum, maximum));
    EXPECT_TRUE(test::sizeIsWithin(maximum, minimum, maximum));
    EXPECT_FALSE(test::sizeIsWithin(QSize(99, 100), minimum, maximum));
    EXPECT_FALSE(test::sizeIsWithin(QSize(200, 201), minimum, maximum));
}

} // namespace
} // namespace pellora
