#include "support/Screenshot.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace pellora::test {

namespace {

// How far a text pixel must be below its background in grey level, and how many such pixels
// count as drawn text (a short word in a 9-point font gives several times as many).
constexpr int textContrast = 96;
constexpr int minimumTextPixels = 20;
// How far (per channel) the commonest colour may be from the palette's: styles shade the
// background they were given a little (a button's gradient).
constexpr int backgroundTolerance = 24;
// A window has settled when this many grabs in a row came out the same.
constexpr int settledGrabs = 3;

// The window and its frame as the platform window knows them (QWidget::frameGeometry() can
// lag behind while the window manager reparents the window).
QRect contentsOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->geometry() : window->geometry();
}

QRect frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameGeometry()
                                  : window->frameGeometry();
}

QImage grabFrame(const QWidget *window)
{
    QScreen *screen = window->screen();
    const QRect frame = frameOf(window).translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Qt reads the frame from the window tree and may read it half-built while the window manager
// is still reparenting: a frame counts only when it surrounds the window with a title bar.
bool isFramedAndExposed(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!window->isVisible() || !handle || !handle->isExposed())
        return false;
    const QMargins margins = handle->frameMargins();
    return margins.left() >= 0 && margins.right() >= 0 && margins.bottom() >= 0 &&
           margins.top() > 0;
}

QString lookAt(const WindowShot &shot)
{
    return shot.savedPath.isEmpty() ? QStringLiteral("(no picture saved)")
                                    : QStringLiteral("(see %1)").arg(shot.savedPath);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

QString describe(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The commonest colour of region, counting nearby shades as one so that a gently shaded
// background (a button's gradient) still stands out; returned as the mean of those shades.
QRgb commonestColour(const QImage &image, const QRect &region)
{
    struct Shades {
        int count = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<QRgb, Shades> shades;
    QRgb commonestKey = 0;
    int most = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const QRgb key = pixel & 0xf0f0f0;
            Shades &group = shades[key];
            ++group.count;
            group.red += qRed(pixel);
            group.green += qGreen(pixel);
            group.blue += qBlue(pixel);
            if (group.count > most) {
                most = group.count;
                commonestKey = key;
            }
        }
    }
    if (most == 0)
        return 0;
    const Shades &commonest = shades[commonestKey];
    return qRgb(int(commonest.red / most), int(commonest.green / most), int(commonest.blue / most));
}

// The inside of a widget's area, without the outline or focus frame a style draws at its edge.
QRect inside(const QRect &region)
{
    constexpr int edge = 3;
    return region.width() > 4 * edge && region.height() > 4 * edge
               ? region.adjusted(edge, edge, -edge, -edge)
               : region;
}

bool isNear(QRgb colour, const QColor &wanted)
{
    return std::abs(qRed(colour) - wanted.red()) <= backgroundTolerance &&
           std::abs(qGreen(colour) - wanted.green()) <= backgroundTolerance &&
           std::abs(qBlue(colour) - wanted.blue()) <= backgroundTolerance;
}

int darkPixels(const QImage &image, const QRect &region, QRgb background)
{
    const int limit = qGray(background) - textContrast;
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x)
            count += qGray(image.pixel(x, y)) <= limit ? 1 : 0;
    }
    return count;
}

// Where widget lies in the shot's picture, unclipped: from where the window was when grabbed,
// not from where it may have moved since.
QRect placeInShot(const WindowShot &shot, const QWidget *widget)
{
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0)) + shot.contents.topLeft() -
                           shot.frame.topLeft();
    return QRect(topLeft, widget->size());
}

} // namespace

QRect WindowShot::regionOf(const QWidget *widget) const
{
    return placeInShot(*this, widget) & image.rect();
}

::testing::AssertionResult waitUntilOnScreen(const QWidget *window, double timeoutSeconds)
{
    // The window manager may still move the window after mapping it, and Qt learns where it
    // went a moment later: the place must have settled as well as the pixels.
    QRect previousFrame;
    QImage previous;
    int sameInARow = 0;
    const bool settled = processEventsUntil(
        [&] {
            if (!isFramedAndExposed(window))
                return false;
            const QRect frame = frameOf(window);
            QImage current = grabFrame(window);
            const bool same = frame == previousFrame && current == previous;
            sameInARow = same ? sameInARow + 1 : 1;
            previousFrame = frame;
            previous = std::move(current);
            return sameInARow >= settledGrabs;
        },
        timeoutSeconds);
    if (settled)
        return ::testing::AssertionSuccess();
    const QWindow *handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    return ::testing::AssertionFailure()
           << "the window did not settle on screen within " << timeoutSeconds << " s (visible "
           << window->isVisible() << ", exposed " << (handle && handle->isExposed())
           << ", frame margins " << margins.left() << ',' << margins.top() << ',' << margins.right()
           << ',' << margins.bottom() << ", same pictures in a row " << sameInARow << ")";
}

WindowShot grabWindowWithFrame(const QWidget *window, const QString &name)
{
    WindowShot shot;
    shot.image = grabFrame(window);
    shot.frame = frameOf(window);
    shot.contents = contentsOf(window);
    const QString path = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
    if (shot.image.save(path, "PNG"))
        shot.savedPath = path;
    return shot;
}

void keepScreenshotsIn(const char *folder)
{
    if (qEnvironmentVariableIsEmpty("PELLORA_SCREENSHOT_DIR"))
        qputenv("PELLORA_SCREENSHOT_DIR", folder);
}

int pixelsNear(const QImage &image, const QRect &region, const QColor &color, int tolerance)
{
    int count = 0;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    }
    return count;
}

QString screenshotFolder()
{
    const QString chosen = qEnvironmentVariable("PELLORA_SCREENSHOT_DIR");
    if (!chosen.isEmpty()) {
        QDir().mkpath(chosen);
        return chosen;
    }
    static const std::unique_ptr<QTemporaryDir> temporary = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("pellora-screenshots-XXXXXX")));
    return temporary->path();
}

::testing::AssertionResult isNotBlank(const WindowShot &shot, const QRect &region)
{
    const QRect area = region.isEmpty() ? shot.image.rect() : region & shot.image.rect();
    if (area.isEmpty()) {
        return ::testing::AssertionFailure()
               << "the region " << describe(region).toStdString() << " lies outside the picture "
               << lookAt(shot).toStdString();
    }
    const QRgb first = shot.image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.image.pixel(x, y) != first)
                return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << describe(area).toStdString() << " is all #" << std::hex << (first & 0xffffff)
           << std::dec << ' ' << lookAt(shot).toStdString();
}

::testing::AssertionResult hasDarkTextOnBackground(const WindowShot &shot, const QWidget *widget)
{
    const QRect region = inside(shot.regionOf(widget));
    const std::string where = describe(region).toStdString() + ' ' + lookAt(shot).toStdString();
    if (region.isEmpty()) {
        return ::testing::AssertionFailure()
               << "the widget's place " << describe(placeInShot(shot, widget)).toStdString()
               << " lies outside the picture of " << describe(shot.image.size()).toStdString()
               << " (frame " << describe(shot.frame).toStdString() << ", contents "
               << describe(shot.contents).toStdString() << ") " << lookAt(shot).toStdString();
    }
    const QColor wanted = widget->palette().color(widget->backgroundRole());
    const QRgb background = commonestColour(shot.image, region);
    if (!isNear(background, wanted)) {
        return ::testing::AssertionFailure()
               << "the commonest colour in " << where << " is "
               << QColor(background).name().toStdString() << ", not the background "
               << wanted.name().toStdString();
    }
    const int dark = darkPixels(shot.image, region, background);
    if (dark < minimumTextPixels) {
        return ::testing::AssertionFailure()
               << "only " << dark << " dark pixels (text) in " << where;
    }
    return ::testing::AssertionSuccess() << dark << " dark pixels in " << where;
}

::testing::AssertionResult sizeIsWithin(const QSize &size, const QSize &minimum,
                                        const QSize &maximum)
{
    const bool within = size.width() >= minimum.width() && size.height() >= minimum.height() &&
                        size.width() <= maximum.width() && size.height() <= maximum.height();
    if (within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << describe(size).toStdString() << " is not between " << describe(minimum).toStdString()
           << " and " << describe(maximum).toStdString();
}

::testing::AssertionResult showsItsWholeText(const QLabel *label)
{
    // A wrapping label needs room for its longest word and for every line at its width; any
    // other label needs its one line whole.
    const QSize needed(label->wordWrap() ? label->minimumSizeHint().width()
                                         : label->sizeHint().width(),
                       label->heightForWidth(label->width()));
    if (needed.width() <= label->width() && needed.height() <= label->height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the label \"" << label->text().toStdString() << "\" is "
           << describe(label->size()).toStdString() << " but its text needs "
           << describe(needed).toStdString();
}

} // namespace pellora::test
