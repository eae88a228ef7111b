// The application chooser over a folder of fixture .desktop files, offscreen.
#include "settings/ApplicationChooser.h"
#include "DesktopEntryFixture.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/InstalledApplications.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace pellora {
namespace {

class ApplicationChooserTest : public ::testing::Test {
protected:
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < chooser.applicationList()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem *item = chooser.applicationList()->topLevelItem(row);
            if (!item->isHidden())
                names << item->text(0).left(12);
        }
        return names;
    }
    QPushButton *button(const QString &title) const
    {
        for (QPushButton *candidate : chooser.findChildren<QPushButton *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    }

    settingstest::DesktopEntryFolder fixture;
    InstalledApplications applications{QStringList{fixture.folder()}};
    InMemoryWorkspace workspace;
    ApplicationChooser chooser{applications, workspace};
};

TEST_F(ApplicationChooserTest, ListsTheMenuApplicationsByNameAndRunsNothing)
{
    EXPECT_EQ(shownNames(),
              (QStringList{u"Archiver"_qs, u"Editor"_qs, u"Harmless Not"_qs, u"ZzWWWWWWWWWW"_qs}));
    chooser.show();
    chooser.filterField()->setFocus();
    QTest::keyClicks(chooser.filterField(), u"notes"_qs);
    EXPECT_EQ(shownNames(), QStringList{u"Harmless Not"_qs});
    // Return in the filter field picks nothing by itself; Choose does.
    QTest::keyClick(chooser.filterField(), Qt::Key_Return);
    EXPECT_FALSE(chooser.chosenPath());
    QTest::mouseClick(button(u"Choose"_qs), Qt::LeftButton);

    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenPath(), fixture.pathOf(u"org.example.Harmful"_qs));
    EXPECT_FALSE(QFile::exists(fixture.harmfulMarker()));
}

TEST_F(ApplicationChooserTest, ChooseIsOffWhileNothingMatchesAndCancelChoosesNothing)
{
    chooser.show();
    QTest::keyClicks(chooser.filterField(), u"no such application"_qs);
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_FALSE(button(u"Choose"_qs)->isEnabled());
    QTest::mouseClick(button(u"Cancel"_qs), Qt::LeftButton);
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
    EXPECT_FALSE(chooser.chosenPath());
}

TEST_F(ApplicationChooserTest, AHugeNameIsCutAndElidedWithinTheList)
{
    QTreeWidget *list = chooser.applicationList();
    QTreeWidgetItem *huge = list->findItems(u"Zz"_qs, Qt::MatchStartsWith).value(0);
    ASSERT_NE(huge, nullptr);
    EXPECT_LT(huge->text(0).size(), settingstest::DesktopEntryFolder::hugeName().size());
    chooser.show();
    const QSize before = chooser.size();
    list->setCurrentItem(huge);
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.size(), before);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(list->visualItemRect(huge).right(), list->viewport()->width());
}

} // namespace
} // namespace pellora
