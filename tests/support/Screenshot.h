#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

class QLabel;
class QWidget;

namespace pellora::test {

// One top-level window as a person sees it on the real X screen: the window manager's frame
// around the window's own contents.
struct WindowShot {
    QImage image;      // the frame and the contents, as grabbed from the screen
    QRect frame;       // the frame, in screen coordinates
    QRect contents;    // the window's own area, in screen coordinates
    QString savedPath; // the PNG written for people to look at ("" when it could not be saved)

    // Where a widget of the window lies in image, clipped to it.
    QRect regionOf(const QWidget *widget) const;
};

// Waits until the window manager has framed and mapped window, Qt has had it exposed and
// painted, and its pixels on screen have settled. Needs a real X server and a window manager.
// A failure tells which of these never happened.
::testing::AssertionResult waitUntilOnScreen(const QWidget *window, double timeoutSeconds = 10.0);

// Grabs window with its frame from the screen and saves the picture as "<name>.png" in
// screenshotFolder(). Other windows lying over it are grabbed too, as a person would see them.
WindowShot grabWindowWithFrame(const QWidget *window, const QString &name);

// $PELLORA_SCREENSHOT_DIR when it is set (created when missing); otherwise a temporary folder
// that is removed when the test program ends.
QString screenshotFolder();
// Makes folder the screenshot folder of this test program unless the run names one; for a
// program's pictures to stay in the build for people to look at. Call before the tests run.
void keepScreenshotsIn(const char *folder);

// How many pixels inside region are within tolerance of color (the red, green and blue
// differences summed).
int pixelsNear(const QImage &image, const QRect &region, const QColor &color,
               int tolerance = 40);

// Checks that read the pixels. Each explains a failure in words and names the PNG to look at.

// More than one colour inside region of the shot (the whole picture when region is empty).
::testing::AssertionResult isNotBlank(const WindowShot &shot, const QRect &region = {});

// Inside the widget's area the commonest colour is the background the widget asks for (its
// palette's background role) and enough pixels are much darker than it: its text was drawn.
::testing::AssertionResult hasDarkTextOnBackground(const WindowShot &shot, const QWidget *widget);

// minimum <= size <= maximum, in both directions.
::testing::AssertionResult sizeIsWithin(const QSize &size, const QSize &minimum,
                                        const QSize &maximum);

// The label is tall and wide enough for all its text at its current width (nothing clipped).
::testing::AssertionResult showsItsWholeText(const QLabel *label);

} // namespace pellora::test
