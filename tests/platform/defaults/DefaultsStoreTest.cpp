#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/FaultInjectingFileSystem.h"
#include "platform/json/Json.h"
#include "support/PlantedItems.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace pellora {
namespace {

const QString suiteFileName = QStringLiteral("qen.pellora.json");

unsigned permissionsOf(const QString &path)
{
    struct stat status;
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Hands the item to another user (nobody), as only root can; false elsewhere.
bool giveToAnotherUser(const QString &path)
{
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

class JsonFileDefaultsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<JsonFileDefaultsStore> openStore()
    {
        auto store =
            JsonFileDefaultsStore::open(files, JsonFileDefaultsStore::standardSuiteName, folder);
        EXPECT_NE(store, nullptr);
        return store;
    }

    QString suitePath() const { return folder + u'/' + suiteFileName; }

    void writeSuiteFile(const QByteArray &bytes)
    {
        files.createFolder(folder);
        files.writeFileAtomically(suitePath(), bytes);
    }

    QStringList corruptCopies() const
    {
        return files.listFolder(folder).filter(QStringLiteral(".json.corrupt-"));
    }

    FaultInjectingFileSystem files;
    QString folder = files.path(QStringLiteral("config/pellora"));
};

TEST_F(JsonFileDefaultsStoreTest, EveryTypeSurvivesTheFile)
{
    const DefaultsValue::Array nested = {
        DefaultsValue::integer(-1),
        DefaultsValue::stringArray({QStringLiteral("a"), QString()}),
        DefaultsValue::array({}),
        DefaultsValue::date(Date::fromSecondsSinceReferenceDate(-1.25)),
    };
    const QMap<QString, DefaultsValue> values = {
        {QStringLiteral("bool.true"), DefaultsValue::boolean(true)},
        {QStringLiteral("bool.false"), DefaultsValue::boolean(false)},
        {QStringLiteral("int.max"),
         DefaultsValue::integer(std::numeric_limits<std::int64_t>::max())},
        {QStringLiteral("int.min"),
         DefaultsValue::integer(std::numeric_limits<std::int64_t>::min())},
        {QStringLiteral("double.whole"), DefaultsValue::real(1.0)},
        {QStringLiteral("double.fraction"), DefaultsValue::real(0.1 + 0.2)},
        {QStringLiteral("double.tiny"), DefaultsValue::real(5e-324)},
        {QStringLiteral("double.infinity"),
         DefaultsValue::real(-std::numeric_limits<double>::infinity())},
        {QStringLiteral("string.empty"), DefaultsValue::string(QString())},
        {QStringLiteral("string.text"),
         DefaultsValue::string(QStringLiteral("Héllo \"wörld\"\n/path 👍🏽"))},
        {QStringLiteral("bytes"), DefaultsValue::bytes(QByteArray("\0\xff[]", 4))},
        {QStringLiteral("bytes.empty"), DefaultsValue::bytes(QByteArray())},
        {QStringLiteral("date"),
         DefaultsValue::date(Date::fromSecondsSinceReferenceDate(786297600.123456789))},
        {QStringLiteral("array"), DefaultsValue::array(nested)},
        {QStringLiteral("ключ ✓"), DefaultsValue::string(QStringLiteral("unicode key"))},
    };
    {
        auto store = openStore();
        for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
            store->setValue(entry.key(), entry.value());
        store->setDouble(QStringLiteral("double.nan"), std::nan(""));
        EXPECT_EQ(store->lastIssue(), std::nullopt);
    }
    auto reopened = openStore();
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        EXPECT_EQ(reopened->storedValue(entry.key()), entry.value()) << entry.key().toStdString();
    EXPECT_TRUE(std::isnan(reopened->doubleValue(QStringLiteral("double.nan")).value_or(0)));
    EXPECT_EQ(reopened->keys().size(), values.size() + 1);
    EXPECT_EQ(reopened->lastIssue(), std::nullopt);
}

TEST_F(JsonFileDefaultsStoreTest, FileKeepsTheTypeBesideEachValue)
{
    openStore()->setDate(QStringLiteral("privacy.pauseUntil"),
                         Date::fromSecondsSinceReferenceDate(786297600.5));
    const QByteArray text = files.readFile(suitePath());
    EXPECT_EQ(text, "{\n  \"privacy.pauseUntil\" : {\n    \"type\" : \"date\",\n"
                    "    \"value\" : 786297600.5\n  }\n}\n");

    // A file written by hand in the same form reads back.
    writeSuiteFile(R"({"a": {"type": "bool", "value": true},
                       "b": {"value": "AAE=", "type": "bytes"},
                       "c": {"type": "array", "value": [{"type": "string", "value": "x"}]}})");
    auto store = openStore();
    EXPECT_EQ(store->boolValue(QStringLiteral("a")), true);
    EXPECT_EQ(store->bytesValue(QStringLiteral("b")), QByteArray("\0\1", 2));
    EXPECT_EQ(store->stringArrayValue(QStringLiteral("c")), QStringList{QStringLiteral("x")});
}

// A large suite, saved in the file's one form: pretty-printed, every member in the byte order of
// its UTF-8 key (not the UTF-16 order the keys are kept in), exactly as the value writer lays
// out the same object.
TEST_F(JsonFileDefaultsStoreTest, ManyKeysAreSavedInTheByteOrderOfTheirUtf8Keys)
{
    const QString beyondTheBasicPlane = QStringLiteral("key 😀");
    const QString nearItsEnd = QStringLiteral("key ！"); // U+FF01: after U+1F600 in UTF-16
    QByteArray handWritten = "{";
    for (int key = 3000; key > 0; --key) {
        handWritten += "\"setting." + QByteArray::number(key) + "\": ";
        switch (key % 4) {
        case 0:
            handWritten +=
                "{\"type\": \"string\", \"value\": \"/text " + QByteArray::number(key) + "\"},";
            break;
        case 1:
            handWritten +=
                "{\"value\": " + QByteArray::number(key * 0.25) + ", \"type\": \"double\"},";
            break;
        case 2:
            handWritten += "{\"type\": \"array\", \"value\": [{\"type\": \"bool\", \"value\": "
                           "true}, {\"type\": \"integer\", \"value\": -1}]},";
            break;
        default:
            handWritten += "{\"type\": \"bytes\", \"value\": \"AAE=\"},";
            break;
        }
    }
    handWritten +=
        "\"" + beyondTheBasicPlane.toUtf8() + "\": {\"type\": \"bool\", \"value\": true}}";
    writeSuiteFile(handWritten);

    auto store = openStore();
    ASSERT_EQ(store->keys().size(), 3001);
    store->setInteger(nearItsEnd, 1);

    const QByteArray saved = files.readFile(suitePath());
    const json::Value object = json::parseJson(saved);
    EXPECT_EQ(saved,
              json::writeJson(object,
                              {.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false}) +
                  '\n');
    EXPECT_LT(saved.indexOf(nearItsEnd.toUtf8()), saved.indexOf(beyondTheBasicPlane.toUtf8()));
    EXPECT_LT(saved.indexOf("\"setting.10\""), saved.indexOf("\"setting.2\""));
    auto reopened = openStore();
    EXPECT_EQ(reopened->keys().size(), 3002);
    EXPECT_EQ(reopened->stringValue(QStringLiteral("setting.4")), QStringLiteral("/text 4"));
    EXPECT_EQ(reopened->doubleValue(QStringLiteral("setting.1")), 0.25);
    EXPECT_EQ(reopened->boolValue(beyondTheBasicPlane), true);
    EXPECT_EQ(reopened->lastIssue(), std::nullopt);
}

TEST_F(JsonFileDefaultsStoreTest, SuiteFolderAndFileArePrivateWhateverTheUmask)
{
    const mode_t previous = ::umask(0);
    openStore()->setBool(QStringLiteral("settings.isMonitoringEnabled"), false);
    ::umask(previous);
    EXPECT_EQ(permissionsOf(files.path(QStringLiteral("config"))), 0700u);
    EXPECT_EQ(permissionsOf(folder), 0700u);
    EXPECT_EQ(permissionsOf(suitePath()), 0600u);
}

TEST_F(JsonFileDefaultsStoreTest, SettingsOfAnotherUserAreNeitherReadNorWritten)
{
    const QByteArray planted =
        "{\"onboarding.hasCompleted\": {\"type\": \"bool\", \"value\": true}}";
    const struct {
        QString item;
        const QString &text;
    } cases[] = {
        {folder, JsonFileDefaultsStore::folderOfAnotherUser},
        {suitePath(), JsonFileDefaultsStore::fileOfAnotherUser},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.item.toStdString());
        if (files.exists(folder))
            files.removeItem(folder);
        writeSuiteFile(planted);
        if (!giveToAnotherUser(testCase.item))
            GTEST_SKIP() << "only root can hand a file to another user";

        auto store = openStore();

        const QString refusal = testCase.text.arg(testCase.item, u"nobody (user ID 65534)"_qs);
        EXPECT_EQ(store->refusal(), refusal);
        EXPECT_EQ(store->openingIssue(), refusal);
        EXPECT_TRUE(store->keys().isEmpty());
        // A change holds for this run only: nothing is written there, nothing moved aside.
        store->setBool(u"settings.isMonitoringEnabled"_qs, false);
        EXPECT_EQ(store->boolValue(u"settings.isMonitoringEnabled"_qs), false);
        EXPECT_EQ(files.readFile(suitePath(), std::nullopt, FileOrigin::chosen), planted);
        EXPECT_EQ(files.listFolder(folder), QStringList{suiteFileName});
        EXPECT_EQ(files.owner(testCase.item), 65534u);
    }
}

// The folder changes hands while the program runs: the next save neither reads what the other
// user put there nor writes into it, and the values of this run stay.
TEST_F(JsonFileDefaultsStoreTest, AFolderThatChangesHandsIsNoLongerReadOrWritten)
{
    auto store = openStore();
    store->setInteger(u"settings.maximumStoredClips"_qs, 500);
    const QByteArray planted = "{\"settings.maximumStoredClips\": {\"type\": \"integer\", "
                               "\"value\": 1}}";
    writeSuiteFile(planted);
    if (!giveToAnotherUser(folder) || !giveToAnotherUser(suitePath()))
        GTEST_SKIP() << "only root can hand a file to another user";

    store->setBool(u"settings.storesImages"_qs, false);

    EXPECT_EQ(store->integerValue(u"settings.maximumStoredClips"_qs), 500);
    EXPECT_EQ(store->boolValue(u"settings.storesImages"_qs), false);
    EXPECT_EQ(store->lastIssue(),
              JsonFileDefaultsStore::folderOfAnotherUser.arg(folder, u"nobody (user ID 65534)"_qs));
    EXPECT_EQ(store->openingIssue(), std::nullopt);
    EXPECT_EQ(files.readFile(suitePath(), std::nullopt, FileOrigin::chosen), planted);
}

// The guard judges what a link leads to, which is what would be read and written: the user's
// own link to another user's settings file or folder is that user's, and an own link to an own
// file elsewhere is followed.
TEST_F(JsonFileDefaultsStoreTest, SettingsBehindALinkAreJudgedByWhatItLeadsTo)
{
    const QByteArray planted =
        "{\"onboarding.hasCompleted\": {\"type\": \"bool\", \"value\": true}}";
    const QString elsewhere = files.path(QStringLiteral("elsewhere"));
    files.createFolder(elsewhere, FolderCreation::withIntermediates, 0777);
    files.createFolder(folder);

    ASSERT_TRUE(QFile::link(elsewhere + u"/own.json"_qs, suitePath()));
    files.writeFileAtomically(elsewhere + u"/own.json"_qs, planted);
    EXPECT_EQ(openStore()->boolValue(u"onboarding.hasCompleted"_qs), true);

    if (!test::plant(test::PlantedItem::linkToAnotherUsersFile, suitePath(), planted, elsewhere))
        GTEST_SKIP() << "only root can hand a file to another user";
    auto store = openStore();
    EXPECT_EQ(store->refusal(),
              JsonFileDefaultsStore::fileOfAnotherUser.arg(suitePath(), test::anotherUserName));
    EXPECT_TRUE(store->keys().isEmpty());

    // The settings folder itself a link to another user's folder that anyone may write to.
    files.removeItem(folder);
    const QString theirFolder = elsewhere + u"/theirs"_qs;
    files.createFolder(theirFolder, FolderCreation::withIntermediates, 0777);
    ASSERT_TRUE(giveToAnotherUser(theirFolder));
    ASSERT_TRUE(QFile::link(theirFolder, folder));
    store = openStore();
    EXPECT_EQ(store->refusal(),
              JsonFileDefaultsStore::folderOfAnotherUser.arg(folder, test::anotherUserName));
    store->setBool(u"settings.isMonitoringEnabled"_qs, false);
    EXPECT_TRUE(files.listFolder(theirFolder).isEmpty());
    EXPECT_EQ(files.permissions(theirFolder), 0777u);
}

// Tightening a file with a second name elsewhere would tighten that name too, which the user
// may share on purpose: the settings get a private file of their own instead.
TEST_F(JsonFileDefaultsStoreTest, AHardLinkedSettingsFileIsMadePrivateAloneWithItsValues)
{
    writeSuiteFile("{\"kept\": {\"type\": \"bool\", \"value\": true}}");
    files.setPermissions(suitePath(), 0644);
    const QString otherName = files.path(u"shared-settings.json"_qs);
    ASSERT_EQ(::link(QFile::encodeName(suitePath()).constData(),
                     QFile::encodeName(otherName).constData()),
              0);

    auto store = openStore();

    EXPECT_EQ(store->openingIssue(), JsonFileDefaultsStore::fileMadePrivate.arg(suitePath()));
    EXPECT_EQ(store->boolValue(u"kept"_qs), true);
    EXPECT_EQ(permissionsOf(suitePath()), 0600u);
    EXPECT_EQ(permissionsOf(otherName), 0644u);
    EXPECT_EQ(files.readFile(otherName), files.readFile(suitePath()));
}

// A FIFO or a device in the settings' place is read as a damaged file is, without waiting.
TEST_F(JsonFileDefaultsStoreTest, APlantedFifoOrDeviceHoldsNothingUp)
{
    files.createFolder(folder);
    for (const test::PlantedItem item : {test::PlantedItem::fifo, test::PlantedItem::deviceLink}) {
        SCOPED_TRACE(test::nameOf(item));
        ASSERT_TRUE(test::plant(item, suitePath(), {}, folder));
        test::FifoWaitWatch watch(suitePath());
        auto store = openStore();
        EXPECT_FALSE(watch.heldUp());
        EXPECT_TRUE(store->keys().isEmpty());
        ASSERT_TRUE(store->openingIssue().has_value());
        // Run as another user than root, the device is root's: refused, and kept as it is.
        if (!store->refusal()) {
            store->setBool(u"kept"_qs, true);
            EXPECT_EQ(openStore()->boolValue(u"kept"_qs), true);
        }
        files.removeItem(suitePath());
    }
}

TEST_F(JsonFileDefaultsStoreTest, AnOwnFolderAndFileOpenToOthersAreMadePrivateAndSaid)
{
    writeSuiteFile("{\"kept\": {\"type\": \"bool\", \"value\": true}}");
    files.setPermissions(folder, 0777);
    files.setPermissions(suitePath(), 0644);

    auto store = openStore();

    EXPECT_EQ(store->openingIssue(), JsonFileDefaultsStore::folderMadePrivate.arg(folder) + u' ' +
                                         JsonFileDefaultsStore::fileMadePrivate.arg(suitePath()));
    EXPECT_EQ(permissionsOf(folder), 0700u);
    EXPECT_EQ(permissionsOf(suitePath()), 0600u);
    EXPECT_EQ(store->boolValue(u"kept"_qs), true);
    EXPECT_EQ(store->refusal(), std::nullopt);
    EXPECT_EQ(openStore()->openingIssue(), std::nullopt);

    // Said together with what reading the file found.
    files.setPermissions(folder, 0750);
    writeSuiteFile("{\"kept\": true}");
    EXPECT_EQ(openStore()->openingIssue(),
              JsonFileDefaultsStore::folderMadePrivate.arg(folder) +
                  u" The setting “kept” in “qen.pellora.json” could not be read and was reset "
                  "to its default."_qs);
}

TEST_F(JsonFileDefaultsStoreTest, DamagedFilesAreMovedAsideAndTheStoreStartsEmpty)
{
    const QByteArray damaged[] = {
        "{\"a\": {\"type\": \"bool\", \"value\": tr",
        "[]",
        "",
    };
    for (const QByteArray &bytes : damaged) {
        if (files.exists(folder))
            files.removeItem(folder);
        writeSuiteFile(bytes);

        auto store = openStore();

        EXPECT_TRUE(store->keys().isEmpty()) << bytes.constData();
        const QStringList copies = corruptCopies();
        ASSERT_EQ(copies.size(), 1) << bytes.constData();
        EXPECT_TRUE(copies[0].startsWith(QStringLiteral("qen.pellora.json.corrupt-20")));
        EXPECT_EQ(files.readFile(folder + u'/' + copies[0]), bytes);
        EXPECT_TRUE(store->lastIssue().value_or(QString()).startsWith(
            QStringLiteral("The settings in “qen.pellora.json” could not be read and were "
                           "preserved as “%1”; Pellora started with default settings. ")
                .arg(copies[0])))
            << store->lastIssue().value_or(QString()).toStdString();
        const std::optional<QString> issue = store->lastIssue();
        EXPECT_EQ(store->openingIssue(), issue);

        store->setInteger(QStringLiteral("b"), 2);
        EXPECT_EQ(openStore()->integerValue(QStringLiteral("b")), 2);
        EXPECT_EQ(corruptCopies(), copies);
        EXPECT_EQ(store->openingIssue(), issue);
    }
}

TEST_F(JsonFileDefaultsStoreTest, AnEntryOfAWrongFormResetsOnlyThatSetting)
{
    const QByteArray wrongEntries[] = {
        "true",
        "{\"value\": true}",
        "{\"type\": \"float\", \"value\": 1.5}",
        "{\"type\": \"bool\", \"value\": 1}",
        "{\"type\": \"integer\", \"value\": 1.5}",
        "{\"type\": \"integer\", \"value\": 1e300}",
        "{\"type\": \"integer\", \"value\": \"14\"}",
        "{\"type\": \"bytes\", \"value\": \"not base64!\"}",
        "{\"type\": \"array\", \"value\": [1]}",
    };
    for (const QByteArray &entry : wrongEntries) {
        SCOPED_TRACE(entry.constData());
        writeSuiteFile("{\"a\": " + entry +
                       ", \"b\": {\"type\": \"integer\", \"value\": 7},"
                       " \"c\": {\"type\": \"string\", \"value\": \"kept\"}}");

        auto store = openStore();

        EXPECT_EQ(store->keys(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        EXPECT_EQ(store->integerValue(QStringLiteral("b")), 7);
        EXPECT_TRUE(corruptCopies().isEmpty());
        const QString issue = QStringLiteral("The setting “a” in “qen.pellora.json” could not "
                                             "be read and was reset to its default.");
        EXPECT_EQ(store->lastIssue(), issue);
        EXPECT_EQ(store->openingIssue(), issue);

        // The next save writes the readable settings back and the bad one no more.
        store->setInteger(QStringLiteral("d"), 1);
        EXPECT_EQ(store->openingIssue(), issue);
        const auto reopened = openStore();
        EXPECT_EQ(reopened->keys(), (QStringList{QStringLiteral("b"), QStringLiteral("c"),
                                                 QStringLiteral("d")}));
        EXPECT_EQ(reopened->lastIssue(), std::nullopt);
        EXPECT_EQ(reopened->openingIssue(), std::nullopt);
        EXPECT_EQ(reopened->stringValue(QStringLiteral("c")), QStringLiteral("kept"));
    }
    writeSuiteFile("{\"a\": true, \"b\": {\"type\": \"integer\", \"value\": 7}, \"c\": 1}");
    EXPECT_EQ(openStore()->openingIssue(),
              QStringLiteral("The settings “a”, “c” in “qen.pellora.json” could not be read and "
                             "were reset to their defaults."));
}

TEST_F(JsonFileDefaultsStoreTest, AnUnreadableFileIsMovedAsideAndKeptWhenItCannotBe)
{
    writeSuiteFile("{}");
    files.failNext(FileSystemStep::readFile, EACCES);
    auto store = openStore();
    EXPECT_EQ(corruptCopies().size(), 1);
    EXPECT_TRUE(store->lastIssue()->endsWith(
        QStringLiteral("The file “qen.pellora.json” couldn’t be read: Permission denied.")));

    // Neither readable nor movable: nothing is ever written over it.
    writeSuiteFile("{\"kept\": {\"type\": \"bool\", \"value\": true}}");
    files.failAlways(FileSystemStep::readFile, EACCES, suiteFileName);
    files.failAlways(FileSystemStep::moveItem, EACCES);
    auto stuck = openStore();
    stuck->setBool(QStringLiteral("new"), true);
    EXPECT_EQ(stuck->boolValue(QStringLiteral("new")), true);
    const QString issue = stuck->lastIssue().value_or(QString());
    EXPECT_TRUE(issue.startsWith(
        QStringLiteral("The settings in “qen.pellora.json” could not be read and could not be "
                       "preserved, so changes to settings will not be saved. “qen.pellora.json” "
                       "couldn’t be moved to “qen.pellora.json.corrupt-")))
        << issue.toStdString();
    EXPECT_TRUE(issue.endsWith(QStringLiteral("”: Permission denied.")));
    files.clearFaults();
    EXPECT_EQ(openStore()->keys(), QStringList{QStringLiteral("kept")});
}

TEST_F(JsonFileDefaultsStoreTest, AFailedSaveKeepsTheValueAndTheNextSaveWritesIt)
{
    auto store = openStore();
    store->setString(QStringLiteral("first"), QStringLiteral("1"));
    files.failNext(FileSystemStep::writeData, ENOSPC);

    store->setString(QStringLiteral("second"), QStringLiteral("2"));

    EXPECT_EQ(store->stringValue(QStringLiteral("second")), QStringLiteral("2"));
    EXPECT_EQ(store->lastIssue(),
              QStringLiteral("Settings could not be saved: The file “qen.pellora.json” "
                             "couldn’t be saved: No space left on device."));
    EXPECT_FALSE(openStore()->contains(QStringLiteral("second")));

    store->remove(QStringLiteral("first"));
    EXPECT_EQ(openStore()->keys(), QStringList{QStringLiteral("second")});
}

TEST_F(JsonFileDefaultsStoreTest, TwoStoresOnOneSuiteKeepEachOthersKeys)
{
    auto first = openStore();
    auto second = openStore();
    first->setBool(QStringLiteral("from.first"), true);
    second->setInteger(QStringLiteral("from.second"), 2);
    first->remove(QStringLiteral("nothing"));

    EXPECT_EQ(first->integerValue(QStringLiteral("from.second")), 2);
    auto reopened = openStore();
    EXPECT_EQ(reopened->boolValue(QStringLiteral("from.first")), true);
    EXPECT_EQ(reopened->integerValue(QStringLiteral("from.second")), 2);

    second->remove(QStringLiteral("from.first"));
    EXPECT_EQ(openStore()->keys(), QStringList{QStringLiteral("from.second")});
}

TEST_F(JsonFileDefaultsStoreTest, SuiteNamesAreFileNamesAndTheFolderFollowsXdg)
{
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("../qen.pellora"), QStringLiteral("a/b")})
        EXPECT_EQ(JsonFileDefaultsStore::open(files, name, folder), nullptr) << name.toStdString();
    auto testSuite =
        JsonFileDefaultsStore::open(files, QStringLiteral("qen.pellora.uitest-1"), folder);
    ASSERT_NE(testSuite, nullptr);
    EXPECT_EQ(testSuite->filePath(), folder + QStringLiteral("/qen.pellora.uitest-1.json"));

    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/xdg/config/");
    EXPECT_EQ(JsonFileDefaultsStore::defaultFolder(), QStringLiteral("/xdg/config/pellora"));
    for (const char *unusable : {"", "relative/config"}) {
        qputenv("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(JsonFileDefaultsStore::defaultFolder(),
                  QDir::homePath() + QStringLiteral("/.config/pellora"));
    }
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(DefaultsStoreTest, AValueOfAnotherTypeReadsAsAbsent)
{
    InMemoryDefaultsStore store;
    store.setInteger(QStringLiteral("one"), 1);
    store.setBool(QStringLiteral("true"), true);
    store.setDouble(QStringLiteral("half"), 0.5);
    store.setString(QStringLiteral("text"), QStringLiteral("1"));
    store.setBytes(QStringLiteral("bytes"), "1");
    store.setArray(QStringLiteral("mixed"),
                   {DefaultsValue::string(QStringLiteral("a")), DefaultsValue::integer(1)});

    EXPECT_EQ(store.boolValue(QStringLiteral("one")), std::nullopt);
    EXPECT_EQ(store.doubleValue(QStringLiteral("one")), std::nullopt);
    EXPECT_EQ(store.stringValue(QStringLiteral("one")), std::nullopt);
    EXPECT_EQ(store.integerValue(QStringLiteral("true")), std::nullopt);
    EXPECT_EQ(store.integerValue(QStringLiteral("half")), std::nullopt);
    EXPECT_EQ(store.bytesValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.stringValue(QStringLiteral("bytes")), std::nullopt);
    EXPECT_EQ(store.dateValue(QStringLiteral("half")), std::nullopt);
    EXPECT_EQ(store.stringArrayValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.stringArrayValue(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(store.arrayValue(QStringLiteral("mixed"))->size(), 2u);
    EXPECT_EQ(store.boolValue(QStringLiteral("missing")), std::nullopt);

    // Whatever is stored can still be read as what it is, e.g. for a migration.
    EXPECT_EQ(store.storedValue(QStringLiteral("bytes"))->type(), DefaultsValue::Type::bytes);
    EXPECT_TRUE(store.contains(QStringLiteral("one")));
    store.remove(QStringLiteral("one"));
    EXPECT_FALSE(store.contains(QStringLiteral("one")));
}

TEST(DefaultsStoreTest, TypedKeysReadAndWriteTheirType)
{
    const DefaultsKey<double> holdDelay{QStringLiteral("settings.commandHoldDelay")};
    const DefaultsKey<QStringList> names{QStringLiteral("names")};
    const DefaultsKey<bool> flag{QStringLiteral("settings.holdDelayFlag")};
    InMemoryDefaultsStore store;

    store.set(holdDelay, 0.35);
    store.set(names, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    store.setInteger(flag.name, 1);

    EXPECT_EQ(store.value(holdDelay), 0.35);
    EXPECT_EQ(store.value(names), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store.value(flag), std::nullopt);
    EXPECT_TRUE(store.contains(names));
    store.remove(names);
    EXPECT_EQ(store.keys(), (QStringList{QStringLiteral("settings.commandHoldDelay"), flag.name}));
}

} // namespace
} // namespace pellora
