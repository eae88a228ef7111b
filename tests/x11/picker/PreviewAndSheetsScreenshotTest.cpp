// The preview pane for each kind of content and the three sheets on a real X server, checked
// for their elements and pixels; the pictures stay in build/screenshots/picker.
#include "PickerFixture.h"
#include "picker/ClipboardEditView.h"
#include "picker/ClipboardPreviewView.h"
#include "picker/ClipboardTransformationView.h"
#include "picker/EmptyState.h"
#include "picker/FilterBar.h"
#include "picker/SnippetEditorView.h"
#include "platform/image/ImageFixtures.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/Screenshot.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using test::WindowShot;

ClipboardItem previewItem(const QString &title, ClipboardItem::Kind kind,
                          QList<ClipboardPayloadItem> payload,
                          std::optional<QString> note = std::nullopt)
{
    const Date copied = Date::fromSecondsSinceReferenceDate(800000000.0);
    return ClipboardItem({.id = QUuid::createUuid(),
                          .createdAt = copied,
                          .kind = kind,
                          .title = title,
                          .note = note,
                          .sourceApplicationName = u"Text Editor"_qs,
                          .items = payload});
}

ClipboardPayloadItem one(const QString &type, const QByteArray &bytes)
{
    return ClipboardPayloadItem({ClipboardRepresentation(type, bytes)});
}

class PreviewAndSheetsScreenshotTest : public pickertest::PickerTest {
protected:
    PreviewAndSheetsScreenshotTest()
    {
        if (qEnvironmentVariableIsEmpty("PELLORA_SCREENSHOT_DIR"))
            qputenv("PELLORA_SCREENSHOT_DIR", PELLORA_PICKER_SCREENSHOTS);
    }

    // The picker with the item selected and its preview open, on screen.
    WindowShot showPreviewOf(const ClipboardItem &item, const char *name,
                             const char *expandGroup = nullptr)
    {
        viewModel->setClips({item});
        viewModel->refreshVisibleClips();
        viewModel->setIsPreviewPresented(true);
        showColumn();
        column->setWindowTitle(u"Pellora"_qs);
        ClipboardPreviewView *pane = column->preview();
        EXPECT_TRUE(pane);
        if (!pane)
            return {};
        if (expandGroup)
            pane->findChild<QToolButton *>(QString::fromLatin1(expandGroup))->click();
        pane->waitForImages();
        EXPECT_TRUE(test::waitUntilOnScreen(column.get()));
        return test::grabWindowWithFrame(column.get(), QString::fromLatin1(name));
    }

    WindowShot showSheet(QDialog *sheet, const char *name)
    {
        EXPECT_TRUE(sheet);
        if (!sheet)
            return {};
        EXPECT_TRUE(test::waitUntilOnScreen(sheet));
        return test::grabWindowWithFrame(sheet, QString::fromLatin1(name));
    }

    template <typename Widget> Widget *part(const char *name) const
    {
        return column->findChild<Widget *>(QString::fromLatin1(name));
    }
    bool shows(const char *name) const
    {
        QWidget *widget = part<QWidget>(name);
        return widget && widget->isVisible();
    }
};

TEST_F(PreviewAndSheetsScreenshotTest, TextWithNoteAndAddress)
{
    const WindowShot shot =
        showPreviewOf(previewItem(u"https://example.org/pellora/release-notes?tab=all#fixes"_qs,
                                  ClipboardItem::Kind::text,
                                  {one(PasteboardType::string,
                                       "https://example.org/pellora/release-notes?tab=all#fixes")},
                                  u"Read before Friday"_qs),
                      "preview-text");
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(column->preview())));
    EXPECT_TRUE(shows("pellora.preview.text"));
    EXPECT_EQ(part<QLabel>("pellora.preview.destination.value")->text(),
              u"https://example.org/pellora/release-notes?tab=all#fixes"_qs);
    EXPECT_EQ(part<QLabel>("pellora.preview.note.value")->text(), u"Read before Friday"_qs);
    EXPECT_TRUE(part<QLabel>("pellora.preview.metadata")->text().startsWith(u"Text \u00B7 "_qs));
}

TEST_F(PreviewAndSheetsScreenshotTest, Image)
{
    QImage picture(1600, 1000, QImage::Format_RGB32);
    picture.fill(QColor(0x2F, 0x80, 0xED));
    const WindowShot shot = showPreviewOf(
        previewItem(u"Screenshot"_qs, ClipboardItem::Kind::image,
                    {one(PasteboardType::png, imagefixtures::encoded(picture, "PNG"))}),
        "preview-image");
    QLabel *image = part<QLabel>("pellora.preview.image");
    ASSERT_TRUE(image && !image->pixmap().isNull());
    // The picture fills most of the pane's width in its own blue.
    const QRect area = shot.regionOf(image);
    int blue = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        const QColor pixel = shot.image.pixelColor(x, area.center().y());
        blue += std::abs(pixel.blue() - 0xED) + std::abs(pixel.red() - 0x2F) < 30;
    }
    EXPECT_GT(blue, 250);
}

TEST_F(PreviewAndSheetsScreenshotTest, FileAndMissingFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"quarterly-report.txt"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'r'));
    }
    WindowShot shot = showPreviewOf(
        previewItem(u"quarterly-report.txt"_qs, ClipboardItem::Kind::file,
                    {one(PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded())}),
        "preview-file");
    EXPECT_EQ(part<QLabel>("pellora.preview.fileName")->text(), u"quarterly-report.txt"_qs);
    EXPECT_TRUE(shows("pellora.preview.fileSize"));
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(part<QLabel>("pellora.preview.fileImage"))));

    shot = showPreviewOf(
        previewItem(u"Quarterly report, final draft with appendix\nfor the board\nand the "
                    u"auditors, second round"_qs,
                    ClipboardItem::Kind::file,
                    {one(PasteboardType::fileURL, "file:///nonexistent/pellora/Documents/"
                                                  "quarterly-reports/2026/final/old-report.pdf")}),
        "preview-missing-file");
    auto *missing = part<EmptyState>("pellora.preview.missingFile");
    ASSERT_TRUE(missing && missing->isVisible());
    EXPECT_EQ(missing->title(), u"Referenced File Missing"_qs);
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, missing));
    // The whole explanation with the whole path, and the title's last line, are on screen.
    auto *explanation = missing->findChild<QLabel *>(u"pellora.emptyState.explanation"_qs);
    EXPECT_TRUE(test::showsItsWholeText(explanation));
    EXPECT_TRUE(test::showsItsWholeText(part<QLabel>("pellora.preview.title")));
    EXPECT_TRUE(column->preview()->rect().contains(
        QRect(explanation->mapTo(column->preview(), QPoint()), explanation->size())));
}

// Content with no safe preview (a format of another application's own) says so whole, with a
// two-line title above it and a transaction below it.
TEST_F(PreviewAndSheetsScreenshotTest, NoSafePreview)
{
    const ClipboardPayloadItem privateFormat =
        one(u"com.example.drawing-layers"_qs, QByteArray(4096, 'd'));
    const WindowShot shot = showPreviewOf(
        previewItem(u"Layers of the cover drawing, second version\nwith the guides"_qs,
                    ClipboardItem::Kind::content, {privateFormat, privateFormat}),
        "preview-no-safe-preview");
    auto *state = part<EmptyState>("pellora.preview.noSafePreview");
    ASSERT_TRUE(state && state->isVisible());
    EXPECT_EQ(state->title(), u"No Safe Preview"_qs);
    auto *explanation = state->findChild<QLabel *>(u"pellora.emptyState.explanation"_qs);
    EXPECT_EQ(explanation->text(), u"The original formats remain available for copying."_qs);
    EXPECT_TRUE(test::showsItsWholeText(explanation));
    EXPECT_TRUE(state->rect().contains(
        QRect(explanation->mapTo(state, QPoint()), explanation->size())));
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, state));
}

TEST_F(PreviewAndSheetsScreenshotTest, RichTextAndTransaction)
{
    const WindowShot shot = showPreviewOf(
        previewItem(
            u"Meeting moved"_qs, ClipboardItem::Kind::richText,
            {ClipboardPayloadItem(
                 {ClipboardRepresentation(PasteboardType::rtf, "{\\rtf1\\ansi Meeting moved to "
                                                               "{\\b Thursday}\\par Room 4\\par}"),
                  ClipboardRepresentation(PasteboardType::string, "Meeting moved")}),
             one(PasteboardType::string, "Second part")}),
        "preview-rich-text");
    auto *text = part<QPlainTextEdit>("pellora.preview.text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), u"Meeting moved to Thursday\nRoom 4\n"_qs);
    EXPECT_TRUE(shows("pellora.preview.transaction"));
    EXPECT_TRUE(part<QLabel>("pellora.preview.metadata")->text().endsWith(u"2 items"_qs));
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, text->viewport()));
}

TEST_F(PreviewAndSheetsScreenshotTest, SmartContent)
{
    const WindowShot shot = showPreviewOf(
        previewItem(u"Contact"_qs, ClipboardItem::Kind::text,
                    {one(PasteboardType::string, "Call +1 415 555 0100, mail team@example.org, see "
                                                 "https://example.org and use #3B82F6")}),
        "preview-smart-content", "pellora.preview.smartContent.toggle");
    QWidget *smart = part<QWidget>("pellora.preview.smartContent");
    ASSERT_TRUE(smart);
    EXPECT_EQ(smart->findChildren<QPushButton *>(u"pellora.preview.smart.open"_qs).size(), 1);
    EXPECT_GE(smart->findChildren<QPushButton *>(u"pellora.preview.smart.copy"_qs).size(), 3);
    EXPECT_TRUE(
        smart->findChildren<QPushButton *>(u"pellora.preview.smart.open"_qs).at(0)->isVisible());
    EXPECT_TRUE(test::isNotBlank(shot, shot.regionOf(smart)));
}

TEST_F(PreviewAndSheetsScreenshotTest, TheThreeSheets)
{
    const QList<ClipboardItem> items =
        setHistory({{.title = u"{\"b\": 1, \"a\": [true, null]}"_qs},
                    {.title = u"Best regards,\nAda"_qs, .minutesAgo = 2, .snippet = true}});
    showColumn();
    ASSERT_TRUE(test::waitUntilOnScreen(column.get()));

    viewModel->openEditor(items.at(0));
    auto *edit = qobject_cast<ClipboardEditView *>(column->openSheet());
    WindowShot shot = showSheet(edit, "sheet-edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->size(), QSize(500, 390));
    EXPECT_TRUE(edit->textEditor()->isVisible());
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, edit->titleField()));
    edit->cancelButton()->click();

    viewModel->openTransformer(items.at(0));
    auto *transform = qobject_cast<ClipboardTransformationView *>(column->openSheet());
    ASSERT_TRUE(transform);
    transform->setTransformation(ClipboardTextTransformation::formatJSON);
    shot = showSheet(transform, "sheet-transform");
    EXPECT_EQ(transform->size(), QSize(720, 440));
    EXPECT_TRUE(transform->resultPane()->toPlainText().startsWith(u"{\n  \"a\""_qs));
    EXPECT_TRUE(transform->pasteButton()->isEnabled());
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, transform->resultPane()->viewport()));
    transform->cancelButton()->click();

    viewModel->openSnippetEditor(items.at(1));
    auto *snippet = qobject_cast<SnippetEditorView *>(column->openSheet());
    ASSERT_TRUE(snippet);
    shot = showSheet(snippet, "sheet-snippet");
    EXPECT_EQ(snippet->size(), QSize(400, 430));
    EXPECT_TRUE(snippet->removeButton() && snippet->removeButton()->isVisible());
    EXPECT_EQ(snippet->keywordField()->text(), u";sig"_qs);
    EXPECT_TRUE(test::hasDarkTextOnBackground(shot, snippet->templateEditor()->viewport()));
    snippet->cancelButton()->click();
    EXPECT_FALSE(viewModel->snippetEditingClip());
}

// The windows the picker opens take its scheme, light or dark: the sheets, the alert and the
// filter menu, whose symbols are drawn in the scheme's text colour and so show.
class PickerWindowsScreenshotTest : public PreviewAndSheetsScreenshotTest,
                                    public ::testing::WithParamInterface<ColorScheme> {
protected:
    QString named(const char *name) const
    {
        return QString::fromLatin1(name) +
               (GetParam() == ColorScheme::dark ? u"-dark"_qs : u"-light"_qs);
    }
};

TEST_P(PickerWindowsScreenshotTest, SheetAlertAndMenuTakeThePickersScheme)
{
    const QList<ClipboardItem> items =
        setHistory({{.title = u"Best regards,\nAda"_qs, .pinned = true},
                    {.title = u"https://example.org"_qs, .minutesAgo = 2}});
    viewModel->setIsPreviewPresented(true);
    showColumn();
    column->setScheme(GetParam());
    column->setWindowTitle(u"Pellora"_qs);
    ASSERT_TRUE(test::waitUntilOnScreen(column.get()));
    test::grabWindowWithFrame(column.get(), named("preview-with-list"));
    const QColor background = AppPalette::windowBackground().in(GetParam());
    const QColor text = AppPalette::primaryText(GetParam());
    const auto mostlyBackground = [&](const QImage &image, const QRect &area) {
        return test::pixelsNear(image, area, background, 24) > area.width() * area.height() / 2;
    };

    viewModel->openSnippetEditor(items.at(0));
    auto *snippet = qobject_cast<SnippetEditorView *>(column->openSheet());
    WindowShot shot = showSheet(snippet, named("sheet-snippet").toLatin1().constData());
    ASSERT_TRUE(snippet);
    EXPECT_TRUE(mostlyBackground(shot.image, shot.regionOf(snippet)))
        << shot.savedPath.toStdString();
    EXPECT_GT(test::pixelsNear(shot.image, shot.regionOf(snippet->saveButton()), text, 80), 10)
        << "the button title is not in the scheme's text colour";
    snippet->cancelButton()->click();

    viewModel->setPendingPinnedDeletion(items.at(0));
    QMessageBox *alert = column->pinnedDeletionAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(test::waitUntilOnScreen(alert));
    shot = test::grabWindowWithFrame(alert, named("alert-delete-pinned"));
    EXPECT_TRUE(mostlyBackground(shot.image, shot.regionOf(alert))) << shot.savedPath.toStdString();
    alert->reject();

    // A menu has no frame to grab with: it is drawn as it shows.
    QMenu *menu = column->filterBar->filterMenu();
    menu->popup(column->mapToGlobal(QPoint(40, 60)));
    ASSERT_TRUE(test::processEventsUntil([&] { return menu->isVisible(); }));
    const QImage drawn = menu->grab().toImage();
    drawn.save(QDir(test::screenshotFolder()).filePath(named("menu-filters") + u".png"_qs));
    const QRect whole(QPoint(), drawn.size());
    EXPECT_TRUE(mostlyBackground(drawn, whole));
    EXPECT_GT(test::pixelsNear(drawn, whole, text, 60), 40)
        << "the menu's titles and symbols are not in the scheme's text colour";
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(Schemes, PickerWindowsScreenshotTest,
                         ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto &info) {
                             return std::string(info.param == ColorScheme::dark ? "dark" : "light");
                         });

} // namespace
} // namespace pellora
