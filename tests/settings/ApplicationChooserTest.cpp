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
    QTest::mouseClick(button(u"Choose"_qs), Qt::LeftButton);

    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenPath(), fixture.pathOf(u"org.example.Harmful"_qs));
    EXPECT_FALSE(QFile::exists(fixture.harmfulMarker()));
}

// The filter field has the keys when the chooser opens: the arrows move the highlight there and
// Return chooses the highlighted application, as in the list itself.
TEST_F(ApplicationChooserTest, ReturnChoosesTheHighlightedApplicationWhereverTheKeysAre)
{
    struct Case {
        QString typed;
        QList<Qt::Key> keys;
        bool fromList;
        QString chosenId;
    };
    const Case cases[] = {
        {{}, {Qt::Key_Return}, false, u"org.example.Archiver"_qs},
        {{}, {Qt::Key_Down, Qt::Key_Return}, false, u"org.example.Editor"_qs},
        {{}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, false,
         u"org.example.Editor"_qs},
        {u"notes"_qs, {Qt::Key_Return}, false, u"org.example.Harmful"_qs},
        {{}, {Qt::Key_Down, Qt::Key_Return}, true, u"org.example.Editor"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(c.keys.size()));
        ApplicationChooser fresh{applications, workspace};
        fresh.show();
        QWidget *keys = c.fromList ? static_cast<QWidget *>(fresh.applicationList())
                                   : fresh.filterField();
        keys->setFocus();
        QTest::keyClicks(fresh.filterField(), c.typed);
        for (const Qt::Key key : c.keys)
            QTest::keyClick(keys, key);
        EXPECT_EQ(fresh.result(), QDialog::Accepted);
        EXPECT_EQ(fresh.chosenPath(), fixture.pathOf(c.chosenId));
    }
    EXPECT_FALSE(QFile::exists(fixture.harmfulMarker()));
}

// Return with nothing highlighted chooses nothing and keeps the chooser open.
TEST_F(ApplicationChooserTest, ReturnWithNothingMatchingChoosesNothing)
{
    chooser.show();
    QTest::keyClicks(chooser.filterField(), u"no such application"_qs);
    QTest::keyClick(chooser.filterField(), Qt::Key_Return);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(chooser.chosenPath());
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
