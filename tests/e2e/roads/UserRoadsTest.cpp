// The real application met the way a user meets it: other programs copy (xclip and a small
// clipboard owner), keys arrive from another X client (xdotool), the pastes land in the
// one-line editor of another process, automation runs as `pellora --intent` and the settings
// window is worked over the accessibility bus. Every wait ends on something observable: the
// manifest on disk, the editor's report, a process's end, a widget the app shows.
#include "backup/PortableBackupError.h"
#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "platform/pasteboard/PasteboardType.h"
#include "settings/EcosystemSettingsTexts.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "viewmodel/EcosystemTexts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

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

// A screenshot copied while text recognition is off is read once it is on (the next start
// reads what waits), and copied again afterwards: a script's search finds it by what was read
// in it all along.
TEST_F(UserRoadsTest, AScreenshotIsFoundByWhatWasReadInItAlsoAfterItIsCopiedAgain)
{
    QFile file(QStringLiteral(PELLORA_FIXTURES_DIR "/image/meeting-room.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray screenshot = file.readAll();
    const QString ocrEnabled = u"features.ocrEnabled"_qs;
    ASSERT_TRUE(app.setSetting(ocrEnabled, DefaultsValue::boolean(false)));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(copies.copy(screenshot, u"image/png"_qs));
    const std::optional<StoredClip> stored = app.waitForClip(
        [](const StoredClip &clip) { return clip.kind == ClipboardItem::Kind::image; });
    ASSERT_TRUE(stored);
    ASSERT_TRUE(app.sendSignal(SIGTERM));
    ASSERT_TRUE(app.waitForQuit());

    ASSERT_TRUE(app.setSetting(ocrEnabled, DefaultsValue::boolean(true)));
    ASSERT_TRUE(app.start());
    const auto isRead = [&](const StoredClip &clip) {
        return clip.id == stored->id && clip.recognizedText().has_value();
    };
    const std::optional<StoredClip> read = app.waitForClip(isRead, 60);
    ASSERT_TRUE(read) << "the waiting screenshot was read";
    EXPECT_EQ(read->recognizedText(), u"Meeting room 4B at 15:30"_qs);
    ASSERT_TRUE(copies.copy(screenshot, u"image/png"_qs));
    ASSERT_TRUE(app.waitForClip([&](const StoredClip &clip) {
        return clip.id == stored->id && clip.copyDate() > read->copyDate();
    })) << "the copy refreshed the stored screenshot";

    const QString id = stored->id.toString(QUuid::WithoutBraces).toUpper();
    for (const QString &words : {u"meeting"_qs, u"room 4B"_qs, u"example.com/agenda"_qs}) {
        QString found;
        ASSERT_TRUE(app.runIntent({u"search"_qs, words}, &found));
        EXPECT_TRUE(found.startsWith(id + u'\t'))
            << words.toStdString() << ": " << found.toStdString();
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

TEST_F(UserRoadsTest, ACopyStillBeingReadWhenThePauseComesIsNotStored)
{
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(copies.copyHeldUntilAnswered("read while the pause came"));
    ASSERT_TRUE(copies.waitUntilLatestOwnerReports("asked"));
    ASSERT_TRUE(app.runIntent({u"pause"_qs, u"indefinitely"_qs}));
    ASSERT_TRUE(copies.answerHeldRequests());
    ASSERT_TRUE(copies.waitUntilLatestOwnerReports("served"));
    // One more round trip through the app's main thread, which the read copy reached first.
    ASSERT_TRUE(app.runIntent({u"pause"_qs, u"indefinitely"_qs}));
    ASSERT_TRUE(app.runIntent({u"resume"_qs}));
    ASSERT_TRUE(copyAndWaitUntilStored(u"copied after the resume"_qs));
    EXPECT_FALSE(historyHoldsText(u"read while the pause came"_qs));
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
    // The answer comes once the clip is in the history; it is on disk a moment later.
    ASSERT_TRUE(app.waitForClip([](const StoredClip &clip) { return clip.pinned(); }));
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
                          representation.contentHash.toString())
                    << representation.relativePath.toString().toStdString() << " reads back";
    }

    // The picker lists what the earlier run stored: a query finds it and Return pastes it.
    ASSERT_TRUE(editor.bringToFront());
    ASSERT_TRUE(openPickerWithShortcut());
    ASSERT_TRUE(xdotool({u"type"_qs, u"kept"_qs}));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    EXPECT_TRUE(editor.waitForText(u"kept across a restart"_qs)) << editor.transcript();
}

namespace texts = ecosystemSettingsTexts;

// The portable backup, worked through the settings window's Ecosystem pane the way a screen
// reader user works it: every button, field and dialog is found on the accessibility bus, and
// every step waits for what the pane shows next (a dialog, the import summary, a button
// enabled again) or for the file on disk.
class BackupThroughSettingsTest : public UserRoadsTest {
protected:
    BackupThroughSettingsTest() { app.showWidgetsOnTheAccessibilityBus(); }

    void SetUp() override
    {
        UserRoadsTest::SetUp();
        ASSERT_TRUE(backupFolder.isValid());
        ASSERT_TRUE(app.start());
        widgets.emplace(app.processId());
    }

    ::testing::AssertionResult failure(const std::string &what)
    {
        return ::testing::AssertionFailure() << what << "; the app shows:\n"
                                             << widgets->describeShowingElements();
    }

    // The picker's Ctrl+S opens the settings window; its sidebar leads to the pane.
    ::testing::AssertionResult openEcosystemPane()
    {
        if (::testing::AssertionResult opened = openPickerWithShortcut(); !opened)
            return opened;
        if (::testing::AssertionResult pressed = xdotool({u"key"_qs, u"ctrl+s"_qs}); !pressed)
            return pressed;
        // Its sidebar rows are checkable: screen readers call them check boxes.
        const std::optional<AccessibleRef> section =
            widgets->waitFor(u"check box"_qs, u"Ecosystem"_qs);
        if (!section || !widgets->press(*section))
            return failure("the settings window shows no Ecosystem section to choose");
        if (!widgets->waitFor(pushButton, texts::exportButton.toString()))
            return failure("the Ecosystem pane did not show");
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult typeBackupPassword(const QString &password)
    {
        const std::optional<AccessibleRef> field =
            widgets->find(u"text"_qs, texts::passwordField.toString());
        if (!field || !widgets->setText(*field, password))
            return failure("the backup password field takes no text");
        return ::testing::AssertionSuccess();
    }

    // Presses the pane's button and answers the file dialog it opens with the path, as typed
    // into the dialog's file name field. What the field proposed goes to `proposedName`.
    ::testing::AssertionResult chooseFileThrough(QStringView buttonTitle,
                                                 const QString &dialogTitle,
                                                 const QString &acceptButton, const QString &path,
                                                 QString *proposedName = nullptr)
    {
        const std::optional<AccessibleRef> button =
            widgets->find(pushButton, buttonTitle.toString());
        if (!button || !widgets->waitUntilEnabled(*button) || !widgets->press(*button))
            return failure("\"" + buttonTitle.toString().toStdString() + "\" cannot be pressed");
        if (!widgets->waitFor({}, dialogTitle))
            return failure("no \"" + dialogTitle.toStdString() + "\" dialog opened");
        const std::optional<AccessibleRef> nameField = widgets->waitFor(u"text"_qs, fileNameField);
        if (!nameField)
            return failure("the file dialog has no file name field");
        if (proposedName)
            *proposedName = widgets->text(*nameField).value_or(QString());
        if (!widgets->setText(*nameField, path))
            return failure("the file name field takes no text");
        const std::optional<AccessibleRef> accept = widgets->find(pushButton, acceptButton);
        if (!accept || !widgets->waitUntilEnabled(*accept) || !widgets->press(*accept))
            return failure("\"" + acceptButton.toStdString() + "\" cannot be pressed");
        if (!widgets->waitUntilGone({}, dialogTitle))
            return failure("the file dialog stayed open");
        return ::testing::AssertionSuccess();
    }

    // Exports to the path and waits until the file is there and the pane takes a new
    // operation (its buttons are disabled while one runs).
    ::testing::AssertionResult exportBackup(const QString &path, QString *proposedName = nullptr)
    {
        if (::testing::AssertionResult chosen = chooseFileThrough(
                texts::exportButton, u"Save As"_qs, u"Save"_qs, path, proposedName);
            !chosen)
            return chosen;
        if (!processEventsUntil([&] { return QFile::exists(path); }, 30))
            return failure("no backup file was written");
        const std::optional<AccessibleRef> exportButton =
            widgets->find(pushButton, texts::exportButton.toString());
        if (!exportButton || !widgets->waitUntilEnabled(*exportButton, 30))
            return failure("the export did not end");
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult chooseBackupToValidate(const QString &path)
    {
        return chooseFileThrough(texts::validateButton, u"Open"_qs, u"Open"_qs, path);
    }

    QString backupPath() const { return backupFolder.filePath(u"Pellora Backup.pellorabackup"_qs); }

    static inline const QString pushButton = u"push button"_qs;
    static inline const QString fileNameField = u"File name:"_qs;

    QTemporaryDir backupFolder;
    std::optional<e2e::AccessibleApplication> widgets;
};

// What a clip is, as far as a backup must keep it: its title, whether it is pinned, and the
// type and hash of each stored representation.
using ClipContents = std::map<QUuid, QStringList>;

ClipContents contentsOf(const StoredManifest &manifest)
{
    ClipContents contents;
    for (const StoredClip &clip : manifest.clips) {
        QStringList &described = contents[clip.id];
        described << clip.title << (clip.pinned() ? u"pinned"_qs : u"unpinned"_qs);
        for (const StoredPayloadItem &item : clip.items)
            for (const StoredRepresentation &representation : item.representations)
                described << representation.type + u' ' + representation.contentHash.toString();
    }
    return contents;
}

TEST_F(BackupThroughSettingsTest, AnEncryptedBackupBringsTheClearedHistoryBack)
{
    ASSERT_TRUE(copyAndWaitUntilStored(u"first copy for the backup"_qs));
    ASSERT_TRUE(copyAndWaitUntilStored(u"second copy for the backup"_qs));
    ASSERT_TRUE(copies.copy(pngOfSize({12, 10}), u"image/png"_qs));
    ASSERT_TRUE(app.waitForClip(
        [](const StoredClip &clip) { return clip.kind == ClipboardItem::Kind::image; }));
    ASSERT_TRUE(app.runIntent({u"create"_qs, u"a pinned note for the backup"_qs}));
    // The answer comes once the clip is in the history; it is on disk a moment later.
    ASSERT_TRUE(app.waitForClip([](const StoredClip &clip) { return clip.pinned(); }));
    const std::optional<StoredManifest> before = app.manifestOnDisk();
    ASSERT_TRUE(before);
    ASSERT_EQ(before->clips.size(), 4);

    const QString password = u"a passphrase for the backup"_qs;
    ASSERT_TRUE(openEcosystemPane());
    ASSERT_TRUE(typeBackupPassword(password));
    QString proposedName;
    ASSERT_TRUE(exportBackup(backupPath(), &proposedName));
    EXPECT_EQ(proposedName, texts::proposedFileName.toString());
    QFile backup(backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_FALSE(backup.readAll().contains("first copy for the backup")) << "it is encrypted";

    // Clearing keeps the pinned note: the import merges it and brings the others back.
    ASSERT_TRUE(app.runIntent({u"clear"_qs, u"sixtyMinutes"_qs}));
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const std::optional<StoredManifest> manifest = app.manifestOnDisk();
            return manifest && manifest->clips.size() == 1 && manifest->clips.front().pinned();
        },
        20));

    ASSERT_TRUE(chooseBackupToValidate(backupPath()));
    const std::optional<AccessibleRef> import =
        widgets->waitFor(pushButton, texts::importButton.toString(), 30);
    ASSERT_TRUE(import) << widgets->describeShowingElements();
    EXPECT_TRUE(widgets->find(u"label"_qs, EcosystemTexts::backupValidated.toString()));
    ASSERT_TRUE(widgets->press(*import));

    const ClipContents expected = contentsOf(*before);
    const auto historyIsBack = [&] {
        const std::optional<StoredManifest> manifest = app.manifestOnDisk();
        return manifest && contentsOf(*manifest) == expected;
    };
    EXPECT_TRUE(processEventsUntil(historyIsBack, 30))
        << "the manifest holds the clips of before, by identifier, title and hashes";
    EXPECT_TRUE(widgets->waitUntilGone(pushButton, texts::importButton.toString()))
        << "the import summary goes once it is imported";
    const std::optional<StoredManifest> after = app.manifestOnDisk();
    ASSERT_TRUE(after);
    for (const StoredClip &clip : after->clips)
        for (const StoredPayloadItem &item : clip.items)
            for (const StoredRepresentation &representation : item.representations)
                EXPECT_EQ(sha256(app.storedBytes(representation).value_or(QByteArray())),
                          representation.contentHash.toString())
                    << representation.relativePath.toString().toStdString() << " holds the bytes";
}

TEST_F(BackupThroughSettingsTest, AWrongPasswordAtValidationOffersNothingToImport)
{
    ASSERT_TRUE(copyAndWaitUntilStored(u"a copy behind a password"_qs));
    ASSERT_TRUE(openEcosystemPane());
    ASSERT_TRUE(typeBackupPassword(u"the right password"_qs));
    ASSERT_TRUE(exportBackup(backupPath()));

    ASSERT_TRUE(typeBackupPassword(u"a wrong password"_qs));
    ASSERT_TRUE(chooseBackupToValidate(backupPath()));
    EXPECT_TRUE(widgets->waitFor(
        u"label"_qs, PortableBackupError::invalidPasswordOrDamagedArchive().errorDescription(), 30))
        << widgets->describeShowingElements();
    EXPECT_FALSE(widgets->find(pushButton, texts::importButton.toString()));
}

} // namespace
} // namespace pellora
