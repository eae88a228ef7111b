#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

namespace pellora {

TEST(DateTest, ReferenceDateIsTheStartOf2001InUtc)
{
    const Date start = Date::fromDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(start.secondsSinceReferenceDate, 0.0);
    EXPECT_EQ(Date::fromSecondsSinceReferenceDate(0).unixSeconds(), 978307200.0);
}

TEST(DateTest, ArithmeticAndOrderUseTheFullFraction)
{
    const Date a = Date::fromSecondsSinceReferenceDate(700000000.123456789);
    const Date b = a.adding(0.5);
    EXPECT_LT(a, b);
    EXPECT_DOUBLE_EQ(b.secondsSince(a), 0.5);
    EXPECT_EQ(a, Date::fromSecondsSinceReferenceDate(700000000.123456789));
}

} // namespace pellora
