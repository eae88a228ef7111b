// A problem found at start-up is shown without stopping the application.
#include "app/LaunchNotice.h"

#include <QMessageBox>
#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(LaunchNoticeTest, WithoutATrayAProblemAtStartUpIsShownInAWindowThatDoesNotBlock)
{
    QWidget *notice = showNotice(LaunchNoticeText::sessionBusUnavailable, nullptr);
    ASSERT_NE(notice, nullptr);
    auto *box = qobject_cast<QMessageBox *>(notice);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), LaunchNoticeText::sessionBusUnavailable);
    EXPECT_EQ(box->windowTitle(), u"Pellora"_qs);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal()) << "the application goes on starting";
    delete box;
}

} // namespace
} // namespace pellora
