// Putting items and text on the pasteboard, pasting them through the paster, the events and
// spoken confirmations of each outcome, and the own-write change count that capture skips.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"
#include "services/PasterMessages.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

using Announcement = RecordingAccessibilityAnnouncer::Announcement;

const QString writeRefused = u"Linux rejected the restored clipboard transaction."_qs;
const QString noPlainText = u"This clipboard transaction has no safe plain-text representation."_qs;

class ViewModelPasteTest : public ViewModelTest {
protected:
    // A model over a history of one text item, one image and one file item whose file is gone.
    ViewModel &makeModelWithItems()
    {
        storeItems({fileItem(u"gone"_qs, {fileSystem.path(u"gone.txt"_qs)}, clock.now()),
                    imageItem(u"shot"_qs, clock.now()), textItem(u"hello"_qs, clock.now())});
        ViewModel &model = makeViewModel();
        clock.advance(60); // uses are recorded at a later time than the copies
        takeEvents();
        return model;
    }

    std::optional<Date> storedUse(const QString &title) const
    {
        for (const ClipboardItem &clip : store->listClips()) {
            if (clip.title() == title)
                return clip.lastUsedAt();
        }
        return std::nullopt;
    }

    QList<PasteboardItemContents> textContents(const QString &text) const
    {
        PasteboardItemContents contents;
        contents.entries.append({PasteboardType::string, text.toUtf8()});
        return {contents};
    }
};

TEST_F(ViewModelPasteTest, CopiedTextIsTheOnlyContentAndItsWriteIsRemembered)
{
    ViewModel &model = makeModelWithItems();
    pasteboard.copyStringFromOtherApplication(u"before"_qs);

    EXPECT_TRUE(model.copyTextToPasteboard(u"free text"_qs, std::nullopt));
    EXPECT_EQ(pasteboard.contents(), textContents(u"free text"_qs));
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());
    EXPECT_FALSE(storedUse(u"hello"_qs));

    EXPECT_TRUE(model.copyTextToPasteboard(u"from hello"_qs, clipTitled(u"hello"_qs)));
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(storedUse(u"hello"_qs), clock.now());
    EXPECT_EQ(model.clips().first().lastUsedAt(), clock.now());
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(model.persistenceError());
}

TEST_F(ViewModelPasteTest, ARefusedTextWriteSaysSoAndChangesNothingElse)
{
    ViewModel &model = makeModelWithItems();
    model.copyTextToPasteboard(u"first"_qs, std::nullopt);
    const std::optional<std::int64_t> remembered = model.ignoredPasteboardChangeCount();

    pasteboard.refuseNextWrite();
    EXPECT_FALSE(model.copyTextToPasteboard(u"second"_qs, clipTitled(u"hello"_qs)));
    EXPECT_EQ(model.persistenceError(), writeRefused);
    EXPECT_EQ(model.ignoredPasteboardChangeCount(), remembered);
    EXPECT_FALSE(storedUse(u"hello"_qs));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelPasteTest, PasteOutcomesAreReportedSpokenAndRemembered)
{
    struct Case {
        const char *name;
        QString title;
        bool asPlainText;
        bool accessGranted;
        bool refusesWrite;
        const char *result; // success, copied_only or failed
        std::optional<QString> error;
        std::optional<QString> spoken;
    };
    const Case cases[] = {
        {"pasted", u"hello"_qs, false, true, false, "success", {}, u"Pasted hello"_qs},
        {"pasted as plain text", u"hello"_qs, true, true, false, "success", {}, u"Pasted hello"_qs},
        {"paste not allowed",
         u"hello"_qs,
         false,
         false,
         false,
         "copied_only",
         {},
         u"Copied hello. Press Ctrl+V to paste."_qs},
        {"image as plain text", u"shot"_qs, true, true, false, "failed", noPlainText, {}},
        {"file gone",
         u"gone"_qs,
         false,
         true,
         false,
         "failed",
         u"The referenced file no longer exists: "_qs + fileSystem.path(u"gone.txt"_qs),
         {}},
        {"pasteboard refuses", u"shot"_qs, false, true, true, "failed", writeRefused, {}},
    };
    ViewModel &model = makeModelWithItems();
    speakInAccessibilityMode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setPersistenceError(std::nullopt);
        announcer.announcements.clear();
        paster.reportFailure(u"earlier"_qs);
        pasteAccessGranted = c.accessGranted;
        pastesPosted = 0;
        if (c.refusesWrite)
            pasteboard.refuseNextWrite();
        const std::int64_t countBefore = pasteboard.changeCount();
        const std::optional<std::int64_t> rememberedBefore = model.ignoredPasteboardChangeCount();
        const std::optional<Date> useBefore = storedUse(c.title);
        clock.advance(1);
        const ClipboardItem clip = clipTitled(c.title);
        const ClipboardItem::Kind kind = clip.kind();
        bool finished = false;

        model.pasteClip(clip, c.asPlainText, paster, [&] { finished = true; });

        EXPECT_TRUE(finished);
        const bool written = QString::fromLatin1(c.result) != u"failed";
        QVariantMap parameters{{u"action"_qs, c.asPlainText ? u"paste_plain_text"_qs : u"paste"_qs},
                               {u"content_type"_qs, ClipboardItem::kindRawValue(kind)},
                               {u"result"_qs, QString::fromLatin1(c.result)}};
        if (written) {
            parameters.insert(u"search_active"_qs, 0);
            parameters.insert(u"filters_active"_qs, 0);
        }
        EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"clipboard_action"_qs, parameters}}));
        EXPECT_EQ(model.persistenceError(), c.error);
        EXPECT_EQ(pastesPosted, c.accessGranted && written ? 1 : 0);
        if (written) {
            EXPECT_GT(pasteboard.changeCount(), countBefore);
            EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());
            EXPECT_EQ(storedUse(c.title), clock.now());
        } else {
            EXPECT_EQ(model.ignoredPasteboardChangeCount(), rememberedBefore);
            EXPECT_EQ(storedUse(c.title), useBefore);
            // No paste was attempted: the paster still shows what it showed.
            EXPECT_EQ(paster.error()->message(), u"earlier"_qs);
        }
        if (c.spoken) {
            EXPECT_EQ(announcer.announcements, (std::vector<Announcement>{{*c.spoken, 50}}));
        } else {
            EXPECT_TRUE(announcer.announcements.empty());
        }
        if (!c.accessGranted) { // the paster explains, the view model's text is left alone
            EXPECT_EQ(paster.error()->message(), PasterMessages::pasteAccessDenied());
        }
    }
}

TEST_F(ViewModelPasteTest, TheSpokenHintSaysTheChordThatPastesWhereTheUserIs)
{
    const std::vector<std::pair<PasteChord, QString>> cases{
        {PasteChord::ctrlShiftV, u"Copied hello. Press Ctrl+Shift+V to paste."_qs},
        {PasteChord::none, u"Copied hello. Paste it yourself."_qs},
    };
    ViewModel &model = makeModelWithItems();
    speakInAccessibilityMode();
    pasteAccessGranted = false;
    for (const auto &[chord, spoken] : cases) {
        SCOPED_TRACE(spoken.toStdString());
        announcer.announcements.clear();
        paster.setPasteChordSource([chord = chord] { return chord; });
        model.pasteClip(clipTitled(u"hello"_qs), false, paster);
        EXPECT_EQ(announcer.announcements, (std::vector<Announcement>{{spoken, 50}}));
        announcer.announcements.clear();
        model.pasteTransformedText(u"HELLO"_qs, clipTitled(u"hello"_qs), paster);
        ASSERT_EQ(announcer.announcements.size(), 1u);
        EXPECT_TRUE(
            announcer.announcements[0].message.endsWith(spoken.mid(spoken.indexOf(u". ") + 2)));
    }
}

TEST_F(ViewModelPasteTest, APasteReportsTheSearchAsItIsWhenThePasteEnds)
{
    ViewModel &model = makeModelWithItems();
    speakInAccessibilityMode();
    holdsPastes = true;
    bool finished = false;
    model.pasteClip(clipTitled(u"hello"_qs), false, paster, [&] { finished = true; });
    EXPECT_FALSE(finished);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(announcer.announcements.empty());

    model.setSearchQuery(u" "_qs);
    model.setAccessibilityModeEnabled(false);
    takeEvents();
    ASSERT_EQ(heldPastes.size(), 1u);
    heldPastes.front()(true);

    EXPECT_TRUE(finished);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"clipboard_action"_qs,
                                                 {{u"action"_qs, u"paste"_qs},
                                                  {u"content_type"_qs, u"Text"_qs},
                                                  {u"result"_qs, u"success"_qs},
                                                  {u"search_active"_qs, 1},
                                                  {u"filters_active"_qs, 0}}}}));
    EXPECT_TRUE(announcer.announcements.empty());
}

TEST_F(ViewModelPasteTest, APasteThatEndsAfterTheViewModelIsGoneOnlyFinishes)
{
    makeModelWithItems();
    holdsPastes = true;
    bool finished = false;
    viewModel->pasteClip(clipTitled(u"hello"_qs), false, paster, [&] { finished = true; });
    viewModel.reset();
    heldPastes.front()(true);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelPasteTest, CopyOutcomesAreReportedAndSpokenOnlyWhenAsked)
{
    struct Case {
        const char *name;
        QString title;
        bool asPlainText;
        bool announce;
        bool accessibilityMode;
        const char *result;
        std::optional<Announcement> spoken;
    };
    const Case cases[] = {
        {"copied", u"hello"_qs, false, true, true, "success", Announcement{u"Copied hello"_qs, 50}},
        {"copied as plain text", u"hello"_qs, true, true, true, "success",
         Announcement{u"Copied hello"_qs, 50}},
        {"failed", u"shot"_qs, true, true, true, "failed",
         Announcement{u"Copy failed. "_qs + noPlainText, 90}},
        {"not announced", u"shot"_qs, true, false, true, "failed", {}},
        {"accessibility mode off", u"hello"_qs, false, true, false, "success", {}},
    };
    ViewModel &model = makeModelWithItems();
    announcer.screenReaderRunning = true;
    model.setSearchFilters(kindFilter(ClipboardItem::Kind::image));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setAccessibilityModeEnabled(c.accessibilityMode);
        model.setPersistenceError(std::nullopt);
        takeEvents();
        announcer.announcements.clear();
        const bool succeeds = QString::fromLatin1(c.result) == u"success";
        const ClipboardItem clip = clipTitled(c.title);

        EXPECT_EQ(model.copyClip(clip, c.asPlainText, c.announce), succeeds);

        EXPECT_EQ(takeEvents(),
                  (std::vector<Event>{
                      {u"clipboard_action"_qs,
                       {{u"action"_qs, c.asPlainText ? u"copy_plain_text"_qs : u"copy"_qs},
                        {u"content_type"_qs, ClipboardItem::kindRawValue(clip.kind())},
                        {u"result"_qs, QString::fromLatin1(c.result)},
                        {u"search_active"_qs, 0},
                        {u"filters_active"_qs, 1}}}}));
        EXPECT_EQ(model.persistenceError().has_value(), !succeeds);
        if (succeeds) {
            EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount());
        }
        std::vector<Announcement> expected;
        if (c.spoken)
            expected.push_back(*c.spoken);
        EXPECT_EQ(announcer.announcements, expected);
    }
    EXPECT_EQ(pastesPosted, 0);
}

TEST_F(ViewModelPasteTest, AFailedCopyWithoutAReasonSaysTheItemCouldNotBeRestored)
{
    // The store reports nothing but the write fails: only possible when the failure text
    // went missing; the spoken text then still says what happened.
    ViewModel &model = makeModelWithItems();
    speakInAccessibilityMode();
    QObject::connect(&model, &ViewModel::persistenceErrorChanged, &model, [&] {
        if (model.persistenceError())
            model.setPersistenceError(std::nullopt);
    });
    EXPECT_FALSE(model.copyClip(clipTitled(u"shot"_qs), true, true));
    EXPECT_EQ(
        announcer.announcements,
        (std::vector<Announcement>{{u"Copy failed. The item could not be restored."_qs, 90}}));
}

TEST_F(ViewModelPasteTest, TransformedTextIsPastedOrLeftToPasteByHand)
{
    struct Case {
        const char *name;
        bool accessGranted;
        bool refusesWrite;
        const char *result;
        std::optional<QString> spoken;
    };
    const Case cases[] = {
        {"pasted", true, false, "success", u"Pasted transformed text"_qs},
        {"copied only", false, false, "copied_only",
         u"Copied transformed text. Press Ctrl+V to paste."_qs},
        {"refused", true, true, "failed", {}},
    };
    ViewModel &model = makeModelWithItems();
    speakInAccessibilityMode();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        announcer.announcements.clear();
        pasteAccessGranted = c.accessGranted;
        pastesPosted = 0;
        if (c.refusesWrite)
            pasteboard.refuseNextWrite();
        bool finished = false;
        model.pasteTransformedText(u"HELLO"_qs, clipTitled(u"hello"_qs), paster,
                                   [&] { finished = true; });
        EXPECT_TRUE(finished);
        EXPECT_EQ(takeEvents(),
                  (std::vector<Event>{{u"clipboard_action"_qs,
                                       {{u"action"_qs, u"paste_transformed_text"_qs},
                                        {u"result"_qs, QString::fromLatin1(c.result)}}}}));
        EXPECT_EQ(pastesPosted, c.accessGranted && !c.refusesWrite ? 1 : 0);
        std::vector<Announcement> expected;
        if (c.spoken)
            expected.push_back({*c.spoken, 50});
        EXPECT_EQ(announcer.announcements, expected);
        if (!c.refusesWrite) {
            EXPECT_EQ(pasteboard.contents(), textContents(u"HELLO"_qs));
        }
    }
}

TEST_F(ViewModelPasteTest, EveryOwnWriteLeavesItsChangeCountForCapture)
{
    ViewModel &model = makeModelWithItems();
    const ClipboardItem hello = clipTitled(u"hello"_qs);
    const ClipboardItem recognized =
        hello.updatingImageAnalysis(u"recognized"_qs, {}); // as if analysed
    const std::pair<const char *, std::function<void()>> writes[] = {
        {"copyTextToPasteboard", [&] { model.copyTextToPasteboard(u"t"_qs, std::nullopt); }},
        {"copyClip", [&] { model.copyClip(hello, false, false); }},
        {"copyClip plain", [&] { model.copyClip(hello, true, false); }},
        {"pasteClip", [&] { model.pasteClip(hello, false, paster); }},
        {"pasteClip plain", [&] { model.pasteClip(hello, true, paster); }},
        {"pasteTransformedText", [&] { model.pasteTransformedText(u"T"_qs, hello, paster); }},
        {"copyRecognizedText", [&] { model.copyRecognizedText(recognized); }},
        {"copySmartValue",
         [&] {
             model.copySmartValue({SmartContentKind::email, u"a@b.example"_qs, {}}, false);
         }},
    };
    for (const auto &[name, write] : writes) {
        pasteboard.copyStringFromOtherApplication(u"someone else's copy"_qs);
        write();
        EXPECT_EQ(model.ignoredPasteboardChangeCount(), pasteboard.changeCount()) << name;
    }
}

} // namespace
} // namespace pellora::viewmodeltest
