// The updater's windows under the offscreen platform: what they say, what their buttons
// answer, and that only one is open at a time.
#include "platform/updater/dialogs/WidgetUpdateUserDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

AvailableUpdate update(const char *version, bool withNotes = true)
{
    return {QString::fromLatin1(version),
            QUrl(QStringLiteral("https://updates.example.org/pellora/download")),
            withNotes ? QUrl(QStringLiteral("https://updates.example.org/pellora/notes")) : QUrl()};
}

QStringList labelTexts(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QPushButton *button(const QWidget *window, const QString &text)
{
    for (QPushButton *candidate : window->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

int visibleTopLevelWindows()
{
    int count = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        count += widget->isVisible() ? 1 : 0;
    return count;
}

class WidgetUpdateUserDriverTest : public ::testing::Test {
protected:
    WidgetUpdateUserDriver driver;
    std::vector<UpdateChoice> choices;

    UpdateUserDriver::UpdateReplies replies()
    {
        return {{}, [this](UpdateChoice choice) { choices.push_back(choice); }};
    }
};

TEST_F(WidgetUpdateUserDriverTest, UpdateWindowOffersTheDownloadPage)
{
    driver.showUpdateFound(update("2.1"), replies());
    QWidget *window = driver.currentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Software Update"));
    EXPECT_EQ(labelTexts(window),
              (QStringList{QStringLiteral("A new version of Pellora is available!"),
                           QStringLiteral("Pellora 2.1 is ready. Open its download page to "
                                          "get it.")}));

    button(window, QStringLiteral("Release Notes"))->click();
    EXPECT_TRUE(window->isVisible());
    button(window, QStringLiteral("Open Download Page"))->click();
    QApplication::processEvents();
    EXPECT_EQ(choices,
              (std::vector{UpdateChoice::openReleaseNotes, UpdateChoice::openDownloadPage}));
    EXPECT_EQ(driver.currentWindow(), nullptr) << "closed and deleted";
}

TEST_F(WidgetUpdateUserDriverTest, LaterClosingAndReplacingAllAnswerLaterOnce)
{
    driver.showUpdateFound(update("2.1", false), replies());
    EXPECT_EQ(button(driver.currentWindow(), QStringLiteral("Release Notes")), nullptr);
    button(driver.currentWindow(), QStringLiteral("Later"))->click();

    driver.showUpdateFound(update("2.2"), replies());
    driver.currentWindow()->close();

    driver.showUpdateFound(update("2.3"), replies());
    driver.showUpdaterError(QStringLiteral("The update information is not valid."));
    QApplication::processEvents();

    EXPECT_EQ(choices, std::vector(3, UpdateChoice::later));
    EXPECT_EQ(visibleTopLevelWindows(), 1);
}

TEST_F(WidgetUpdateUserDriverTest, TurningToTheUpdateWindowIsReported)
{
    int attention = 0;
    driver.showUpdateFound(update("2.1"), {[&] { ++attention; }, {}});
    QApplication::processEvents();
    EXPECT_TRUE(driver.currentWindow()->isActiveWindow());
    EXPECT_EQ(attention, 1);
}

TEST_F(WidgetUpdateUserDriverTest, AlertsSayWhatHappened)
{
    driver.showUpdateNotFound(QStringLiteral("1.4.2"));
    auto *upToDate = qobject_cast<QMessageBox *>(driver.currentWindow());
    ASSERT_NE(upToDate, nullptr);
    EXPECT_EQ(upToDate->text(), QStringLiteral("You're up to date!"));
    EXPECT_EQ(upToDate->informativeText(),
              QStringLiteral("Pellora 1.4.2 is currently the newest version available."));

    driver.showUpdaterError(QStringLiteral("The update information could not be downloaded."));
    QApplication::processEvents();
    auto *error = qobject_cast<QMessageBox *>(driver.currentWindow());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Update Error"));
    EXPECT_EQ(error->informativeText(),
              QStringLiteral("The update information could not be downloaded."));
    EXPECT_EQ(visibleTopLevelWindows(), 1);
}

} // namespace
} // namespace pellora
