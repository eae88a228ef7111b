// What the preview pane, the sheets and the picker root decide, without widgets.
#include "PickerFixture.h"
#include "picker/PickerRootPresentation.h"
#include "picker/PreviewPresentation.h"
#include "picker/SheetPresentation.h"
#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const Date now = Date::fromSecondsSinceReferenceDate(800000000.0);

ClipboardPayloadItem payload(std::initializer_list<std::pair<QString, QByteArray>> types)
{
    QList<ClipboardRepresentation> representations;
    for (const auto &[type, bytes] : types)
        representations.append(ClipboardRepresentation(type, bytes));
    return ClipboardPayloadItem(representations);
}

ClipboardItem itemWith(QList<ClipboardPayloadItem> items, ClipboardItem::Fields fields = {})
{
    fields.id = QUuid::createUuid();
    fields.createdAt = now;
    if (fields.title.isEmpty())
        fields.title = u"Item"_qs;
    fields.items = std::move(items);
    return ClipboardItem(std::move(fields));
}

const QByteArray rtf = "{\\rtf1\\ansi Bold {\\b text}\\par}";

TEST(PreviewPresentation, ContentFollowsTheFirstRuleThatApplies)
{
    const ClipboardPayloadItem png =
        pickertest::makeItem({.title = u"p"_qs, .kind = ClipboardItem::Kind::image}, now)
            .items()
            .first();
    const QString missing = u"file:///nonexistent/pellora/report.pdf"_qs;
    struct Case {
        const char *name;
        ClipboardItem item;
        bool imageDecodes;
        PreviewContentKind expected;
    };
    const Case cases[] = {
        {"missing file wins over image, RTF and text",
         itemWith({payload({{PasteboardType::fileURL, missing.toUtf8()}}), png,
                   payload({{PasteboardType::rtf, rtf}, {PasteboardType::string, "t"}})}),
         true, PreviewContentKind::missingFile},
        {"image", itemWith({png}), true, PreviewContentKind::image},
        {"an image that does not decode falls through to its text",
         itemWith({payload({{PasteboardType::png, "not a png"}, {PasteboardType::string, "t"}})}),
         false, PreviewContentKind::plainText},
        {"file", itemWith({payload({{PasteboardType::fileURL, "file:///etc/hostname"}})}), true,
         PreviewContentKind::file},
        {"RTF", itemWith({payload({{PasteboardType::rtf, rtf}, {PasteboardType::string, "t"}})}),
         true, PreviewContentKind::richText},
        {"HTML without RTF shows the plain text",
         itemWith({payload({{PasteboardType::html, "<b>t</b>"}, {PasteboardType::string, "t"}})}),
         true, PreviewContentKind::plainText},
        {"nothing safe", itemWith({payload({{u"com.example.custom"_qs, "x"}})}), true,
         PreviewContentKind::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewContentKind(c.item, c.item.missingFileURLs(), c.item.plainText(),
                                     c.imageDecodes),
                  c.expected);
    }
    EXPECT_EQ(missingFileDescription({QUrl(missing)}),
              u"The complete transaction cannot be copied or pasted because "
              u"/nonexistent/pellora/report.pdf no longer exists."_qs);
    EXPECT_EQ(missingFileDescription({}),
              u"The complete transaction cannot be copied or pasted because a referenced file "
              u"no longer exists."_qs);
}

TEST(PreviewPresentation, MetadataRichTextAndLongText)
{
    const ClipboardItem three = itemWith(
        {payload({{PasteboardType::string, "a"}}), payload({{PasteboardType::string, "b"}}),
         payload({{PasteboardType::string, "c"}})},
        {.kind = ClipboardItem::Kind::text, .sourceApplicationName = u"Editor"_qs});
    const QString line = previewMetadataLine(three, QLocale::c());
    EXPECT_TRUE(line.startsWith(u"Text \u00B7 "_qs)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(u" \u00B7 Editor \u00B7 3 items"_qs)) << line.toStdString();
    // The date as the intents show it: the month abbreviated ("Dec 14, 2026"), not numeric.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate day = three.lastCopiedAt().toDateTime().toLocalTime().date();
    const QString date = english.monthName(day.month(), QLocale::ShortFormat) + u' ' +
                         QString::number(day.day()) + u", "_qs + QString::number(day.year());
    EXPECT_TRUE(previewMetadataLine(three, english).contains(date)) << date.toStdString();
    const ClipboardItem one = itemWith({payload({{PasteboardType::string, "a"}})});
    EXPECT_FALSE(previewMetadataLine(one, QLocale::c()).contains(u"items"_qs));

    EXPECT_EQ(richTextPreview(rtf), u"Bold text\n"_qs);
    EXPECT_EQ(richTextPreview("not rtf at all"), u"Unable to preview rich text."_qs);

    const QString large(10 * 1024 * 1024, u'x');
    const PreviewText prefix = previewText(large);
    EXPECT_EQ(prefix.text.size(), previewTextLimit);
    EXPECT_EQ(prefix.truncatedFrom, large.size());
    EXPECT_FALSE(previewText(u"short"_qs).truncatedFrom);
    // A cut never splits a character in two.
    const QString emoji = QString(9, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(previewText(emoji, 10).text, QString(9, u'a'));
}

TEST(PreviewPresentation, SmartContentButtonsOpenOnlyWebAddresses)
{
    const auto buttonsOf = [](SmartContentKind kind, const QString &value,
                              std::optional<QString> alternate = std::nullopt) {
        return smartContentButtons({kind, value, alternate});
    };
    EXPECT_TRUE(buttonsOf(SmartContentKind::url, u"https://example.org/a?b#c"_qs).open);
    EXPECT_TRUE(buttonsOf(SmartContentKind::qrCode, u"HTTP://example.org"_qs).open);
    EXPECT_FALSE(buttonsOf(SmartContentKind::qrCode, u"javascript:alert(1)"_qs).open);
    EXPECT_FALSE(buttonsOf(SmartContentKind::url, u"ftp://example.org"_qs).open);
    EXPECT_FALSE(buttonsOf(SmartContentKind::email, u"http://a@example.org"_qs).open);
    const SmartContentButtons phone =
        buttonsOf(SmartContentKind::phone, u"+1 555 0100"_qs, u"+15550100"_qs);
    EXPECT_FALSE(phone.open);
    EXPECT_EQ(phone.copyAlternateTitle, u"Copy +15550100"_qs);

    // Recognized text is searched when there is no plain text; QR payloads always count.
    const ClipboardItem scanned =
        itemWith({payload({{u"com.example.custom"_qs, "x"}})},
                 {.recognizedText = u"mail me: someone@example.org"_qs,
                  .recognizedQRPayloads = {u"https://example.org/qr"_qs}});
    const QList<SmartContentMatch> matches = previewSmartContent(scanned, scanned.plainText());
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches.at(0).kind, SmartContentKind::qrCode);
    EXPECT_EQ(matches.at(1).kind, SmartContentKind::email);
    EXPECT_EQ(smartContentSymbol(SmartContentKind::json), u"curlybraces"_qs);
}

class RecognitionLineTest : public pickertest::PickerTest {};

TEST_F(RecognitionLineTest, ProgressWinsOverAnOldFailure)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(recognitionLine(*viewModel, id).state, RecognitionLine::State::none);
    viewModel->setImageAnalysisErrors({{id, u"No engine."_qs}});
    EXPECT_EQ(recognitionLine(*viewModel, id).text, u"Image recognition failed: No engine."_qs);
    viewModel->setImageAnalysisInProgress({id});
    EXPECT_EQ(recognitionLine(*viewModel, id).text,
              u"Recognizing image text on this computer\u2026"_qs);
}

TEST(RootPresentation, SizesEscapeOrderAndCounts)
{
    EXPECT_EQ(pickerRootSize(false, false), QSize(400, 430));
    EXPECT_EQ(pickerRootSize(false, true), QSize(741, 430));
    EXPECT_EQ(pickerRootSize(true, false), QSize(480, 520));
    EXPECT_EQ(pickerRootSize(true, true), QSize(861, 520));
    EXPECT_EQ(exitStep(true, true, u"q"_qs), ExitStep::closePreview);
    EXPECT_EQ(exitStep(false, true, u"q"_qs), ExitStep::closeActionMenu);
    EXPECT_EQ(exitStep(false, false, u"q"_qs), ExitStep::clearSearch);
    EXPECT_EQ(exitStep(false, false, QString()), ExitStep::dismiss);
    EXPECT_EQ(resultCountText(1), u"1 result"_qs);
    EXPECT_EQ(resultCountText(0), u"0 results"_qs);
    EXPECT_EQ(resultCountText(12), u"12 results"_qs);
    EXPECT_EQ(spokenErrorText(u"Disk full."_qs), u"Error. Disk full."_qs);
}

TEST(EditSheetPresentation, SeedsAndSavedValues)
{
    const ClipboardItem image =
        pickertest::makeItem({.title = u"Shot"_qs, .kind = ClipboardItem::Kind::image}, now);
    const EditSheetFields imageFields = editSheetFields(image);
    EXPECT_FALSE(imageFields.hasText);
    EXPECT_EQ(editSheetSize(false), QSize(500, 250));
    EXPECT_EQ(editSheetSave(imageFields), (EditSheetSave{u"Shot"_qs, std::nullopt, std::nullopt}));

    const ClipboardItem edited =
        itemWith({payload({{PasteboardType::string, "original"}})},
                 {.title = u"T"_qs, .note = u"n"_qs, .editedText = u"edited"_qs});
    EditSheetFields fields = editSheetFields(edited);
    EXPECT_EQ(fields.text, u"edited"_qs);
    EXPECT_EQ(editSheetSize(true), QSize(500, 390));
    EXPECT_EQ(editSheetSave(fields), (EditSheetSave{u"T"_qs, u"n"_qs, u"edited"_qs}));
    fields.note = u"  "_qs;
    EXPECT_EQ(editSheetSave(fields).note, u"  "_qs);
    fields.note.clear();
    EXPECT_EQ(editSheetSave(fields).note, std::nullopt);
}

TEST(TransformSheetPresentation, OfferedCasesSourcesAndOutcomes)
{
    using T = ClipboardTextTransformation;
    const ClipboardItem plain =
        itemWith({payload({{PasteboardType::string, " \u00A0one\t two\n\nthree  \n"}})});
    EXPECT_EQ(availableTransformations(plain).size(), 8);
    EXPECT_FALSE(availableTransformations(plain).contains(T::htmlToMarkdown));
    EXPECT_EQ(transformationOutcome(plain, T::normalizeWhitespace).result, u"one two three"_qs);
    EXPECT_EQ(transformationOutcome(plain, T::trimWhitespace).result, u"one\t two\n\nthree"_qs);
    EXPECT_EQ(transformationTitle(T::removeTrackingParameters), u"Remove URL Tracking"_qs);

    const ClipboardItem json =
        itemWith({payload({{PasteboardType::string, "{\"b\":1,\"a\":[2]}"}})});
    EXPECT_EQ(transformationOutcome(json, T::minifyJSON).result, u"{\"a\":[2],\"b\":1}"_qs);
    EXPECT_TRUE(transformationOutcome(json, T::formatJSON).result->contains(u"\n  \"a\""_qs));

    const TransformationOutcome notJSON = transformationOutcome(plain, T::formatJSON);
    EXPECT_FALSE(notJSON.result);
    EXPECT_EQ(notJSON.error, u"This text is not valid JSON."_qs);
    EXPECT_EQ(transformationOutcome(plain, T::removeTrackingParameters).error,
              u"This text is not a valid absolute URL."_qs);
    const ClipboardItem image =
        pickertest::makeItem({.title = u"Shot"_qs, .kind = ClipboardItem::Kind::image}, now);
    EXPECT_EQ(transformationOutcome(image, T::formatJSON).error,
              u"This text is not valid JSON."_qs);

    const ClipboardItem html = itemWith(
        {payload({{PasteboardType::html, "<h1>Title</h1>"}, {PasteboardType::string, "Title"}})});
    EXPECT_TRUE(availableTransformations(html).contains(T::htmlToMarkdown));
    EXPECT_EQ(transformationSourceText(html, T::htmlToMarkdown), u"<h1>Title</h1>"_qs);
    EXPECT_EQ(transformationSourceText(html, T::uppercase), u"Title"_qs);
    EXPECT_EQ(transformationOutcome(html, T::htmlToMarkdown).result, u"# Title"_qs);
}

TEST(SnippetSheetPresentation, SeedsHeadingAndEnabledControls)
{
    const ClipboardItem fresh = pickertest::makeItem({.title = u"Hello"_qs}, now);
    const ViewModel::SnippetEdits created = snippetSheetFields(fresh);
    EXPECT_EQ(snippetSheetHeading(fresh), u"Create Snippet"_qs);
    EXPECT_EQ(created.templateText, u"Hello"_qs);
    EXPECT_TRUE(created.folder.isEmpty() && created.keyword.isEmpty());
    EXPECT_TRUE(created.expansionEnabled);
    EXPECT_FALSE(snippetExpansionSwitchEnabled(created.keyword));
    EXPECT_FALSE(snippetExpansionSwitchEnabled(u" \n"_qs));
    EXPECT_TRUE(snippetExpansionSwitchEnabled(u";k"_qs));

    const ClipboardItem snippet = pickertest::makeItem({.title = u"Sig"_qs, .snippet = true}, now);
    EXPECT_EQ(snippetSheetHeading(snippet), u"Edit Snippet"_qs);
    EXPECT_EQ(snippetSheetFields(snippet).keyword, u";sig"_qs);

    const ClipboardItem image =
        pickertest::makeItem({.title = u"Shot"_qs, .kind = ClipboardItem::Kind::image}, now);
    EXPECT_FALSE(canSaveSnippet(snippetSheetFields(image).templateText));
    EXPECT_TRUE(canSaveSnippet(u"  "_qs));
}

} // namespace
} // namespace pellora
