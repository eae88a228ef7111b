#include "app/StatusIconImages.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using Frame = StatusIconFeedback::Frame;

// Each image is drawn once per panel: asking again gives the very icon drawn before, which the
// shell recognises and does not set on the tray again.
TEST(StatusIconImages, DrawsEachImageOncePerPanel)
{
    StatusIconImages images;
    const StatusIconAppearance light{false, 1.0};
    const StatusIconAppearance dark{true, 1.0};
    const Frame half{Frame::Kind::trail, 0.5};

    const qint64 trail = images.frame(half, light).cacheKey();
    EXPECT_EQ(images.frame(half, light).cacheKey(), trail);
    EXPECT_NE(images.frame(Frame{Frame::Kind::trail, 0.25}, light).cacheKey(), trail);
    EXPECT_NE(images.frame(Frame{Frame::Kind::saved}, light).cacheKey(), trail);

    const qint64 resting = images.resting(StatusIconBadge::none, light).cacheKey();
    EXPECT_EQ(images.resting(StatusIconBadge::none, light).cacheKey(), resting);
    EXPECT_NE(images.resting(StatusIconBadge::paused, light).cacheKey(), resting);

    // Another panel draws anew, and what it shows is that panel's image.
    const QIcon &onDark = images.resting(StatusIconBadge::none, dark);
    EXPECT_NE(onDark.cacheKey(), resting);
    EXPECT_EQ(onDark.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32),
              PelloraStatusIconRenderer()
                  .restingImage(StatusIconBadge::none, dark)
                  .convertToFormat(QImage::Format_ARGB32));
}

} // namespace
} // namespace pellora
