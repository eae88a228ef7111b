// The real application met the way a user meets it: other programs copy (xclip and a small
// clipboard owner), keys arrive from another X client (xdotool), the pastes land in the
// one-line editor of another process and automation runs as `pellora --intent`. Every wait
// ends on something observable: the manifest on disk, the editor's report, a process's end.
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "platform/pasteboard/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using e2e::openPickerWithShortcut;
using test::processEventsUntil;
using test::xdotool;

class UserRoadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.isValid()); }

    ::testing::AssertionResult startAppAndEditor()
    {
        if (!app.start())
            return ::testing::AssertionFailure() << "the app did not come up";
        if (!editor.start())
            return ::testing::AssertionFailure()
                   << "the editor did not come up: " << editor.transcript();
        return ::testing::AssertionSuccess();
    }

    // Copies plain text from another process and waits until the history has stored it.
    ::testing::AssertionResult copyAndWaitUntilStored(const QString &text)
    {
        if (::testing::AssertionResult copied = copies.copy(text.toUtf8()); !copied)
            return copied;
        const auto holdsTheText = [&](const StoredClip &clip) { return app.holdsText(clip, text); };
        if (app.waitForClip(holdsTheText))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" was not stored";
    }

    bool historyHoldsText(const QString &text) const
    {
        const std::optional<StoredManifest> manifest = app.manifestOnDisk();
        return manifest &&
               std::any_of(manifest->clips.cbegin(), manifest->clips.cend(),
                           [&](const StoredClip &clip) { return app.holdsText(clip, text); });
    }

    e2e::AppUnderTest app;
    e2e::CopiesFromOtherProcesses copies;
    e2e::EditorOfAnotherProcess editor{app.environment()};
};

QByteArray pngOfSize(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(UserRoadsTest, CopiesOfEveryKindFromOtherProgramsAreStored)
{
    ASSERT_TRUE(app.start());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList files{folder.filePath(u"report.txt"_qs),
                            folder.filePath(u"photo one.txt"_qs)};
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    const QByteArray uriList = QUrl::fromLocalFile(files[0]).toEncoded() + "\r\n" +
                               QUrl::fromLocalFile(files[1]).toEncoded() + "\r\n";
    const QSize imageSize(24, 16);

    struct Copy {
        const char *what;
        QByteArray bytes;
        QString mimeType;
        std::function<bool(const StoredClip &)> isStored;
    };
    const QByteArray html = "<p>shipping <b>today</b></p>";
    const std::vector<Copy> copiesToMake{
        {"plain text",
         "a sentence from an editor",
         {},
         [&](const StoredClip &clip) {
             return app.holdsText(clip, u"a sentence from an editor"_qs);
         }},
        {"HTML", html, u"text/html"_qs,
         [&](const StoredClip &clip) {
             return app.storedBytes(clip, PasteboardType::html) == html;
         }},
        {"a PNG image", pngOfSize(imageSize), u"image/png"_qs,
         [&](const StoredClip &clip) {
             const std::optional<QByteArray> png = app.storedBytes(clip, PasteboardType::png);
             return clip.kind == ClipboardItem::Kind::image && png &&
                    QImage::fromData(*png).size() == imageSize;
         }},
        {"a list of two files", uriList, u"text/uri-list"_qs,
         [&](const StoredClip &clip) {
             // One stored item per file, each with its URL.
             QStringList stored;
             for (const StoredPayloadItem &item : clip.items)
                 for (const StoredRepresentation &representation : item.representations)
                     if (representation.type == PasteboardType::fileURL)
                         stored << QUrl::fromEncoded(
                                       app.storedBytes(representation).value_or(QByteArray()))
                                       .toLocalFile();
             return clip.kind == ClipboardItem::Kind::file && stored == files;
         }},
    };
    for (const Copy &copy : copiesToMake) {
        SCOPED_TRACE(copy.what);
        ASSERT_TRUE(copies.copy(copy.bytes, copy.mimeType));
        EXPECT_TRUE(app.waitForClip(copy.isStored)) << "the copy was stored as it was made";
    }
}

TEST_F(UserRoadsTest, APasswordManagersMarkedCopyIsNeverStored)
{
    ASSERT_TRUE(app.start());
    const QByteArray password = "correct-horse-battery-42";
    ASSERT_TRUE(copies.copyAsPasswordManager(password));
    // The history saw the marked copy before this one: once this one is stored, the password
    // had its chance to be stored too.
    ASSERT_TRUE(copyAndWaitUntilStored(u"an ordinary copy after the password"_qs));
    EXPECT_FALSE(historyHoldsText(QString::fromUtf8(password)));
    EXPECT_FALSE(app.anyHistoryFileContains(password)) << "not in the manifest, not in a file";
}

TEST_F(UserRoadsTest, ThePickerPastesTheItemATypedQueryFinds)
{
    ASSERT_TRUE(startAppAndEditor());
    ASSERT_TRUE(copyAndWaitUntilStored(u"alpha: the older copy"_qs));
    ASSERT_TRUE(copyAndWaitUntilStored(u"bravo: the newer copy"_qs));

    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"type"_qs, u"alpha"_qs}));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(editor.waitForText(u"alpha: the older copy"_qs)) << editor.transcript();
    EXPECT_TRUE(processEventsUntil([] { return !e2e::pickerIsShown(); }, 10));
}

TEST_F(UserRoadsTest, ShiftReturnPastesAnHtmlCopyAsPlainTextOnly)
{
    ASSERT_TRUE(startAppAndEditor());
    const QByteArray html = "<b>bold</b> words";
    ASSERT_TRUE(copies.copyServing({{u"text/html"_qs, html}, {u"UTF8_STRING"_qs, "bold words"}}));
    ASSERT_TRUE(app.waitForClip([&](const StoredClip &clip) {
        return app.storedBytes(clip, PasteboardType::html) == html;
    }));

    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"key"_qs, u"shift+Return"_qs}));
    ASSERT_TRUE(editor.waitForText(u"bold words"_qs)) << editor.transcript();
    const QStringList targets = e2e::clipboardTargets();
    EXPECT_TRUE(targets.contains(u"UTF8_STRING"_qs)) << targets.join(u' ').toStdString();
    EXPECT_FALSE(targets.contains(u"text/html"_qs)) << targets.join(u' ').toStdString();
}

// The picker's action menu (Ctrl+K) of a text item lists Paste, Paste as Plain Text, Copy
// Without Pasting, Preview, Edit Details and then Add to Paste Queue.
::testing::AssertionResult addSelectedTextItemToTheQueue()
{
    return xdotool({u"key"_qs, u"ctrl+k"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs, u"Down"_qs,
                    u"Down"_qs, u"Return"_qs});
}

TEST_F(UserRoadsTest, PasteNextPastesTheQueuedItemsInTheOrderTheyWereQueued)
{
    ASSERT_TRUE(startAppAndEditor());
    ASSERT_TRUE(copyAndWaitUntilStored(u"[older]"_qs));
    ASSERT_TRUE(copyAndWaitUntilStored(u"[newer]"_qs));

    // The list shows the newer copy first; the older one is queued first.
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"key"_qs, u"Down"_qs}));
    ASSERT_TRUE(addSelectedTextItemToTheQueue());
    ASSERT_TRUE(xdotool({u"key"_qs, u"Up"_qs}));
    ASSERT_TRUE(addSelectedTextItemToTheQueue());
    ASSERT_TRUE(xdotool({u"key"_qs, u"Escape"_qs}));
    ASSERT_TRUE(processEventsUntil(e2e::EditorOfAnotherProcess::hasTheKeyboard, 10));

    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+alt+super+v"_qs}));
    ASSERT_TRUE(editor.waitForText(u"[older]"_qs)) << editor.transcript();
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+alt+super+v"_qs}));
    EXPECT_TRUE(editor.waitForText(u"[older][newer]"_qs)) << editor.transcript();
}

TEST_F(UserRoadsTest, ATypedSnippetKeywordIsReplacedByTheSnippet)
{
    ASSERT_TRUE(
        app.setSetting(u"features.snippetExpansionEnabled"_qs, DefaultsValue::boolean(true)));
    ASSERT_TRUE(startAppAndEditor());
    const QString snippet = u"Kind regards, the Pellora team"_qs;
    ASSERT_TRUE(
        app.runIntent({u"create"_qs, snippet, u"--snippet"_qs, u"--keyword"_qs, u"zsig"_qs}));

    ASSERT_TRUE(xdotool({u"type"_qs, u"zsig "_qs}));
    EXPECT_TRUE(editor.waitForText(snippet)) << editor.transcript();
}

TEST_F(UserRoadsTest, PauseKeepsCopiesOutUntilResumeAndClearEmptiesTheRecentItems)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.runIntent({u"create"_qs, u"a pinned note"_qs}));
    ASSERT_TRUE(copyAndWaitUntilStored(u"copied before the pause"_qs));

    ASSERT_TRUE(app.runIntent({u"pause"_qs, u"indefinitely"_qs}));
    ASSERT_TRUE(copies.copy("copied while paused"));
    ASSERT_TRUE(app.runIntent({u"resume"_qs}));
    // The paused copy came first: once the later one is stored, the paused one never will be.
    ASSERT_TRUE(copyAndWaitUntilStored(u"copied after the resume"_qs));
    EXPECT_FALSE(historyHoldsText(u"copied while paused"_qs));

    ASSERT_TRUE(app.runIntent({u"clear"_qs, u"fiveMinutes"_qs}));
    const auto onlyPinnedLeft = [&] {
        const std::optional<StoredManifest> manifest = app.manifestOnDisk();
        return manifest && std::all_of(manifest->clips.cbegin(), manifest->clips.cend(),
                                       [](const StoredClip &clip) { return clip.pinned(); });
    };
    EXPECT_TRUE(processEventsUntil(onlyPinnedLeft, 20)) << "the recent unpinned items are gone";
    EXPECT_TRUE(historyHoldsText(u"a pinned note"_qs)) << "the pinned item stays";
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST_F(UserRoadsTest, AfterQuittingAndStartingAgainTheHistoryIsAllThere)
{
    ASSERT_TRUE(startAppAndEditor());
    ASSERT_TRUE(copyAndWaitUntilStored(u"kept across a restart"_qs));
    ASSERT_TRUE(copies.copy(pngOfSize({8, 8}), u"image/png"_qs));
    ASSERT_TRUE(app.waitForClip(
        [](const StoredClip &clip) { return clip.kind == ClipboardItem::Kind::image; }));
    ASSERT_TRUE(app.runIntent({u"create"_qs, u"pinned across a restart"_qs}));
    const std::optional<StoredManifest> before = app.manifestOnDisk();
    ASSERT_TRUE(before);

    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+q"_qs})) << "Quit Pellora";
    ASSERT_TRUE(app.waitForQuit());

    ASSERT_TRUE(app.start());
    const std::optional<StoredManifest> after = app.manifestOnDisk();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->clips.size(), before->clips.size());
    for (const StoredClip &clip : before->clips) {
        SCOPED_TRACE(clip.title.toStdString());
        ASSERT_TRUE(after->containsClip(clip.id));
        for (const StoredPayloadItem &item : clip.items)
            for (const StoredRepresentation &representation : item.representations)
                EXPECT_EQ(sha256(app.storedBytes(representation).value_or(QByteArray())),
                          representation.contentHash)
                    << representation.relativePath.toStdString() << " reads back";
    }

    // The picker lists what the earlier run stored: a query finds it and Return pastes it.
    ASSERT_TRUE(editor.bringToFront());
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"type"_qs, u"kept"_qs}));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(editor.waitForText(u"kept across a restart"_qs)) << editor.transcript();
}

} // namespace
} // namespace pellora
