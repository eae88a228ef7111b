// The updater's windows on a real X server with a window manager, checked on their pixels:
// framed and on screen, every text drawn and whole, the buttons there and the default one
// focused. The pictures are kept under $PELLORA_SCREENSHOT_DIR for people to look at.
#include "platform/updater/Updater.h"
#include "platform/updater/dialogs/UpdateWindowTexts.h"
#include "platform/updater/dialogs/WidgetUpdateUserDriver.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace pellora {
namespace {

namespace texts = updateWindowTexts;
using test::WindowShot;

// A version as long as a feed may well write it: the informative text must wrap, not clip.
const QString longVersion = QStringLiteral("2.10.0-beta.3+build.20261214");
// The longest failure text the updater shows.
const QString longestErrorText =
    UpdaterError(UpdaterError::Kind::feedConfigurationInvalid).errorDescription();

struct UpdateWindowCase {
    const char *name; // of the test and of its picture
    std::function<void(UpdateUserDriver &)> show;
    QStringList labels;
    QStringList buttons;
    QString defaultButton;
};

void PrintTo(const UpdateWindowCase &windowCase, std::ostream *out)
{
    *out << windowCase.name;
}

AvailableUpdate update(const QString &version, bool withNotes)
{
    return {version, QUrl(QStringLiteral("https://updates.example.org/pellora/download")),
            withNotes ? QUrl(QStringLiteral("https://updates.example.org/pellora/notes")) : QUrl()};
}

std::function<void(UpdateUserDriver &)> showUpdate(const QString &version, bool withNotes)
{
    return
        [=](UpdateUserDriver &driver) { driver.showUpdateFound(update(version, withNotes), {}); };
}

const UpdateWindowCase windowCases[] = {
    {"UpdateAvailableWithReleaseNotes",
     showUpdate(QStringLiteral("2.1.0"), true),
     {texts::foundHeadline.toString(), texts::foundInformative.toString().arg("2.1.0")},
     {texts::openDownloadPage.toString(), texts::releaseNotes.toString(), texts::later.toString()},
     texts::openDownloadPage.toString()},
    {"UpdateAvailableWithLongVersion",
     showUpdate(longVersion, false),
     {texts::foundHeadline.toString(), texts::foundInformative.toString().arg(longVersion)},
     {texts::openDownloadPage.toString(), texts::later.toString()},
     texts::openDownloadPage.toString()},
    {"UpToDate",
     [](UpdateUserDriver &driver) { driver.showUpdateNotFound(QStringLiteral("1.4.2")); },
     {texts::upToDateHeadline.toString(), texts::upToDateInformative.toString().arg("1.4.2")},
     {QStringLiteral("OK")},
     QStringLiteral("OK")},
    {"UpdaterError",
     [](UpdateUserDriver &driver) { driver.showUpdaterError(longestErrorText); },
     {texts::errorHeadline.toString(), longestErrorText},
     {QStringLiteral("OK")},
     QStringLiteral("OK")},
};

QLabel *labelShowing(const QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

QPushButton *buttonNamed(const QWidget *window, const QString &text)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

QStringList visibleButtonTexts(const QWidget *window)
{
    QStringList names;
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->isVisible())
            names << button->text().remove(QLatin1Char('&'));
    }
    names.sort();
    return names;
}

std::string describeFocus()
{
    const QWidget *focused = QApplication::focusWidget();
    if (const auto *button = qobject_cast<const QAbstractButton *>(focused))
        return button->text().toStdString();
    return focused ? focused->metaObject()->className() : "nothing";
}

class UpdateWindowOnScreenTest : public ::testing::TestWithParam<UpdateWindowCase> {
protected:
    // Shows the case's window and takes its picture once the window manager has shown it.
    void SetUp() override
    {
        GetParam().show(driver);
        window = driver.currentWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(test::waitUntilOnScreen(window));
        shot = test::grabWindowWithFrame(window, QString::fromLatin1(GetParam().name));
        ASSERT_FALSE(shot.savedPath.isEmpty()) << "no picture saved";
    }

    WidgetUpdateUserDriver driver;
    QWidget *window = nullptr;
    WindowShot shot;
};

TEST_P(UpdateWindowOnScreenTest, IsFramedOnScreenAtASensibleSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(shot.frame)) << "frame off screen";
    EXPECT_TRUE(shot.frame.contains(shot.contents) && shot.frame != shot.contents)
        << "no window manager frame around the window";
    EXPECT_EQ(window->windowTitle(), texts::windowTitle);
    const QRect titleBar(0, 0, shot.frame.width(), shot.contents.top() - shot.frame.top());
    EXPECT_TRUE(test::isNotBlank(shot, titleBar)) << "the title bar is empty";
    EXPECT_TRUE(test::sizeIsWithin(shot.contents.size(), QSize(240, 80), QSize(720, 400)));
}

TEST_P(UpdateWindowOnScreenTest, DrawsEveryTextWhole)
{
    for (const QString &text : GetParam().labels) {
        SCOPED_TRACE(text.toStdString());
        const QLabel *label = labelShowing(window, text);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(test::hasDarkTextOnBackground(shot, label));
        EXPECT_TRUE(test::showsItsWholeText(label));
    }
    // An icon, where there is one, is drawn too.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->pixmap().isNull()) {
            EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(label))) << "blank icon";
        }
    }
}

TEST_P(UpdateWindowOnScreenTest, ShowsItsButtonsWithTheDefaultOneFocused)
{
    QStringList expected = GetParam().buttons;
    expected.sort();
    EXPECT_EQ(visibleButtonTexts(window), expected);
    for (const QString &text : GetParam().buttons) {
        SCOPED_TRACE(text.toStdString());
        const QPushButton *button = buttonNamed(window, text);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(test::hasDarkTextOnBackground(shot, button));
        EXPECT_LE(button->sizeHint().width(), button->width()) << "caption clipped";
    }
    const QPushButton *defaultButton = buttonNamed(window, GetParam().defaultButton);
    ASSERT_NE(defaultButton, nullptr);
    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_TRUE(defaultButton->isDefault());
    EXPECT_TRUE(defaultButton->hasFocus()) << "focus is on " << describeFocus();
}

INSTANTIATE_TEST_SUITE_P(UpdateWindows, UpdateWindowOnScreenTest, ::testing::ValuesIn(windowCases),
                         [](const ::testing::TestParamInfo<UpdateWindowCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pellora
