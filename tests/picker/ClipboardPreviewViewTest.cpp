// The preview pane offscreen: large content stays off the main thread or is cut to a prefix,
// files are shown from their icon, name and size, and the buttons reach the view model.
#include "picker/ClipboardPreviewView.h"
#include "PickerFixture.h"
#include "picker/EmptyState.h"
#include "platform/image/ImageFixtures.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pellora {
namespace {

ClipboardItem itemOf(QList<ClipboardRepresentation> representations,
                     ClipboardItem::Kind kind = ClipboardItem::Kind::text,
                     std::optional<QString> recognizedText = std::nullopt)
{
    return ClipboardItem({.id = QUuid::createUuid(),
                          .createdAt = Date::fromSecondsSinceReferenceDate(800000000.0),
                          .kind = kind,
                          .title = u"Item"_qs,
                          .recognizedText = recognizedText,
                          .items = {ClipboardPayloadItem(representations)}});
}

class ClipboardPreviewViewTest : public pickertest::PickerTest {
protected:
    ClipboardPreviewView &show(const ClipboardItem &item)
    {
        pane = std::make_unique<ClipboardPreviewView>(*viewModel);
        pane->resize(340, 430);
        pane->setItem(item);
        pane->show();
        return *pane;
    }
    template <typename Widget> Widget *part(const char *name) const
    {
        return pane->findChild<Widget *>(QString::fromLatin1(name));
    }

    std::unique_ptr<ClipboardPreviewView> pane;
};

TEST_F(ClipboardPreviewViewTest, ALargeImageIsDecodedAwayFromThePickerAndScaledToThePane)
{
    // 50 megapixels: one colour, so the file stays small while the picture is not.
    QImage picture(8000, 6250, QImage::Format_RGB32);
    picture.fill(QColor(0x2F, 0x80, 0xED));
    const QByteArray png = imagefixtures::encoded(picture, "PNG");
    picture = QImage();
    show(itemOf({ClipboardRepresentation(PasteboardType::png, png)}, ClipboardItem::Kind::image));
    QLabel *image = part<QLabel>("pellora.preview.image");
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->pixmap().isNull()); // setItem returned before any decoding
    EXPECT_EQ(image->accessibleDescription(), u"No text description is available."_qs);
    pane->waitForImages();
    ASSERT_FALSE(image->pixmap().isNull());
    const QSize shown = image->pixmap().deviceIndependentSize().toSize();
    EXPECT_LE(shown.width(), 320);
    EXPECT_LE(shown.height(), 280);
}

TEST_F(ClipboardPreviewViewTest, ALongTextShowsAPrefixAndSaysSo)
{
    const QByteArray text(10 * 1024 * 1024, 'x');
    show(itemOf({ClipboardRepresentation(PasteboardType::string, text)}));
    auto *view = part<QPlainTextEdit>("pellora.preview.text");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->toPlainText().size(), 100'000);
    ASSERT_TRUE(part<QLabel>("pellora.preview.truncated"));
    EXPECT_TRUE(
        part<QLabel>("pellora.preview.truncated")->text().startsWith(u"Showing the first "_qs));
}

TEST_F(ClipboardPreviewViewTest, FilesShowNameSizeAndTheirPictureOrTheMissingFileView)
{
    QTemporaryDir folder;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = folder.filePath(u"holiday.png"_qs);
    ASSERT_TRUE(picture.save(path));
    show(itemOf(
        {ClipboardRepresentation(PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded())},
        ClipboardItem::Kind::file));
    EXPECT_EQ(part<QLabel>("pellora.preview.fileName")->text(), u"holiday.png"_qs);
    EXPECT_FALSE(part<QLabel>("pellora.preview.fileSize")->text().isEmpty());
    pane->waitForImages();
    EXPECT_EQ(part<QLabel>("pellora.preview.fileImage")->pixmap().size(), QSize(240, 180));

    show(itemOf({ClipboardRepresentation(PasteboardType::fileURL,
                                         QUrl::fromLocalFile(path + u".gone"_qs).toEncoded())},
                ClipboardItem::Kind::file));
    auto *missing = part<EmptyState>("pellora.preview.missingFile");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->title(), u"Referenced File Missing"_qs);
}

// Nothing of the pane's texts is cut: the long path of a missing file wraps over as many lines
// as it needs within the pane, and a title of several lines keeps its last one.
TEST_F(ClipboardPreviewViewTest, ALongMissingPathAndATallTitleShowWhole)
{
    const QString path = u"/home/someone/Documents/Projects/2026/quarterly-reports/final/"
                         u"pellora-release-notes-and-the-long-appendix.pdf"_qs;
    show(ClipboardItem({.id = QUuid::createUuid(),
                        .createdAt = Date::fromSecondsSinceReferenceDate(800000000.0),
                        .kind = ClipboardItem::Kind::file,
                        .title = u"The first line of a note\nits second line\nits third "
                                 u"line\nand a fourth"_qs,
                        .items = {ClipboardPayloadItem({ClipboardRepresentation(
                            PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded())})}}));
    QApplication::processEvents();
    auto *explanation = part<QLabel>("pellora.emptyState.explanation");
    ASSERT_TRUE(explanation);
    EXPECT_TRUE(test::showsItsWholeText(explanation));
    EXPECT_LE(explanation->width(), 340);
    EXPECT_TRUE(explanation->text().remove(QChar(0x200B)).contains(path));
    EXPECT_TRUE(test::showsItsWholeText(part<QLabel>("pellora.preview.title")));
}

// The items of one copy are listed under a heading a user reads: its files, or its items.
TEST_F(ClipboardPreviewViewTest, SeveralItemsOfOneCopyAreHeadedByWhatTheyAre)
{
    const auto headingOf = [&](ClipboardItem::Kind kind, const QString &type) {
        const QByteArray first = type == PasteboardType::fileURL ? "file:///tmp/a.txt" : "a";
        const QByteArray second = type == PasteboardType::fileURL ? "file:///tmp/b.txt" : "b";
        show(ClipboardItem(
            {.id = QUuid::createUuid(),
             .createdAt = Date::fromSecondsSinceReferenceDate(800000000.0),
             .kind = kind,
             .title = u"Item"_qs,
             .items = {ClipboardPayloadItem({ClipboardRepresentation(type, first)}),
                       ClipboardPayloadItem({ClipboardRepresentation(type, second)})}}));
        auto *box = part<QWidget>("pellora.preview.transaction");
        return box ? box->findChildren<QLabel *>().value(0)->text() : QString();
    };
    EXPECT_EQ(headingOf(ClipboardItem::Kind::file, PasteboardType::fileURL), u"Files"_qs);
    EXPECT_EQ(headingOf(ClipboardItem::Kind::text, PasteboardType::string), u"Items"_qs);
}

TEST_F(ClipboardPreviewViewTest, ButtonsReachTheViewModel)
{
    const ClipboardItem item =
        itemOf({ClipboardRepresentation(PasteboardType::string,
                                        "see https://example.org/a?x=1#top or mail a@example.org")},
               ClipboardItem::Kind::text, u"scanned words"_qs);
    viewModel->setImageAnalysisErrors({{item.id(), u"No engine."_qs}});
    show(item);
    EXPECT_EQ(part<QLabel>("pellora.preview.recognitionFailed")->text(),
              u"Image recognition failed: No engine."_qs);
    part<QPushButton>("pellora.preview.retry")->click();
    EXPECT_FALSE(viewModel->imageAnalysisErrors().contains(item.id()));

    // Both groups start collapsed.
    QWidget *smart = part<QWidget>("pellora.preview.smartContent");
    ASSERT_TRUE(smart);
    const QList<QPushButton *> open =
        smart->findChildren<QPushButton *>(u"pellora.preview.smart.open"_qs);
    ASSERT_EQ(open.size(), 1); // the web address; the e-mail address has Copy only
    EXPECT_FALSE(open.at(0)->isVisible());
    smart->findChild<QToolButton *>(u"pellora.preview.smartContent.toggle"_qs)->click();
    EXPECT_TRUE(open.at(0)->isVisible());
    open.at(0)->click();
    EXPECT_EQ(desktopOpener.openedUrls, QList<QUrl>{QUrl(u"https://example.org/a?x=1#top"_qs)});
    EXPECT_EQ(smart->findChildren<QPushButton *>(u"pellora.preview.smart.copy"_qs).size(), 2);
    EXPECT_TRUE(part<QWidget>("pellora.preview.recognizedText"));
}

} // namespace
} // namespace pellora
