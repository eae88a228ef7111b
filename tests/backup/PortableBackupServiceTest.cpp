#include "BackupTestSupport.h"

#include "backup/Base64Text.h"
#include "model/ClipboardDataError.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <future>
#include <vector>

namespace pellora {

using namespace backuptest;

namespace {

const QString password = QStringLiteral("correct horse ☃");

class PortableBackupServiceTest : public ::testing::Test {
protected:
    void SetUp() override { QCoreApplication::setApplicationVersion(QStringLiteral("2.5")); }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    BackupImportPlan validate(const QByteArray &file,
                              const std::optional<QString> &withPassword = std::nullopt,
                              const QList<ClipboardItem> &history = {}) const
    {
        return service.validateArchive(file, withPassword, history);
    }

    std::optional<PortableBackupError>
    errorOf(const QByteArray &file, const std::optional<QString> &withPassword = std::nullopt) const
    {
        return backupErrorOf([&] { validate(file, withPassword); });
    }

    // A plain file whose first clip was changed by change.
    QByteArray withFirstClip(const std::function<void(json::Value &)> &change,
                             const ClipboardItem &item = textItem("hello")) const
    {
        json::Value payload = payloadDocument(service.exportArchive({item}, std::nullopt));
        change(payload["clips"][0]);
        return plainFile(payload);
    }

    PortableBackupService service;
    const PortableBackupError sizeMismatch =
        PortableBackupError::invalidRepresentation(PortableBackupError::sizeMismatchReason());
    const PortableBackupError missingMetadata = PortableBackupError::invalidRepresentation(
        PortableBackupError::missingOrOversizedMetadataReason());
    const PortableBackupError damaged = PortableBackupError::invalidPasswordOrDamagedArchive();
    const PortableBackupError invalidEnvelope = PortableBackupError::invalidEnvelope();
};

ClipboardItem everyFieldItem()
{
    ClipboardItem::Fields fields = itemfixtures::allFieldsSet();
    fields.title = QStringLiteral("Every field ☕ a/b");
    fields.items = {
        itemfixtures::payload({itemfixtures::text("text"),
                               itemfixtures::representation(PasteboardType::html, "<i>text</i>")}),
        itemfixtures::payload(
            {itemfixtures::representation(PasteboardType::png, QByteArray(1000, '\xfe'))})};
    return ClipboardItem(std::move(fields));
}

} // namespace

TEST(PortableBackupErrorTest, TextsAndEquality)
{
    struct Case {
        PortableBackupError error;
        const char *text;
    };
    const Case cases[] = {
        {PortableBackupError::unsupportedVersion(2),
         "This backup uses unsupported format version 2."},
        {PortableBackupError::invalidRepresentation(PortableBackupError::digestMismatchReason()),
         "The backup contains an invalid representation: SHA-256 verification failed"},
        {PortableBackupError::invalidRepresentation(
             PortableBackupError::emptyPasteboardItemReason()),
         "The backup contains an invalid representation: an item has no representations"},
        {PortableBackupError::encryptionFailed(PortableBackupError::randomSourceFailedReason(7)),
         "The backup could not be encrypted: Secure random data is unavailable (7)."},
        {PortableBackupError::encryptionFailed(
             PortableBackupError::keyDerivationFailedReason(4300)),
         "The backup could not be encrypted: Password key derivation failed (4300)."},
        {PortableBackupError::encryptionFailed(PortableBackupError::sealingFailedReason()),
         "The backup could not be encrypted: AES-GCM did not produce a portable payload."},
        {PortableBackupError::invalidEnvelope(), "This is not a valid Pellora backup."},
        {PortableBackupError::passwordRequired(),
         "Enter the password used to encrypt this backup."},
        {PortableBackupError::invalidPasswordOrDamagedArchive(),
         "The password is incorrect or the encrypted backup is damaged."},
        {PortableBackupError::archiveTooLarge(),
         "The backup exceeds Pellora's safe import limits."},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(entry.error.errorDescription(), QString::fromUtf8(entry.text));
    EXPECT_EQ(PortableBackupError::unsupportedVersion(2),
              PortableBackupError::unsupportedVersion(2));
    EXPECT_FALSE(PortableBackupError::unsupportedVersion(2) ==
                 PortableBackupError::unsupportedVersion(3));
    EXPECT_FALSE(PortableBackupError::invalidEnvelope() == PortableBackupError::passwordRequired());
    EXPECT_EQ(PortableBackupService().maximumArchiveBytes, 1'500'000'000);
    EXPECT_EQ(PortableBackupService().maximumRepresentationBytes, 104'857'600);
}

TEST_F(PortableBackupServiceTest, AnEmptyHistoryMakesAValidEmptyBackup)
{
    const QByteArray file = service.exportArchive({}, std::nullopt);
    EXPECT_EQ(payloadDocument(file)["clips"], json::Value::array());
    const BackupImportPlan plan = validate(file);
    EXPECT_TRUE(plan.clips.isEmpty());
    EXPECT_EQ(plan.summary, BackupImportSummary{});
}

TEST_F(PortableBackupServiceTest, APlainBackupCarriesItsPayloadAsBase64Json)
{
    const QList<ClipboardItem> items = {everyFieldItem(), textItem("second")};
    for (const std::optional<QString> &noPassword :
         {std::optional<QString>(), std::optional(QString())}) {
        const QByteArray file = service.exportArchive(items, noPassword);
        EXPECT_TRUE(file.startsWith("{\"magic\":\"com.pellora.portable-backup\",\"payload\":\""));
        EXPECT_TRUE(file.endsWith("\",\"version\":1}"));
        EXPECT_FALSE(fileDocument(file).contains("encryption"));
        const QByteArray payload =
            *decodeStrictBase64(fileDocument(file)["payload"].get<std::string>());
        EXPECT_TRUE(payload.startsWith("{\"appVersion\":\"2.5\",\"clips\":[{\"createdAt\":"));
        EXPECT_TRUE(payload.contains("}],\"collections\":[],\"createdAt\":"));
        EXPECT_TRUE(payload.endsWith(",\"version\":1}"));
    }
    QCoreApplication::setApplicationVersion(QString());
    const QByteArray withoutVersion = service.exportArchive(items, std::nullopt);
    EXPECT_TRUE(decodeStrictBase64(fileDocument(withoutVersion)["payload"].get<std::string>())
                    ->startsWith("{\"clips\":["));
}

TEST_F(PortableBackupServiceTest, EveryFieldSurvivesAnEncryptedRoundTrip)
{
    const QList<ClipboardItem> items = {everyFieldItem(), textItem("second")};
    const QByteArray first = service.exportArchive(items, password);
    const QByteArray second = service.exportArchive(items, password);
    const json::Value document = fileDocument(first);
    EXPECT_EQ(document["encryption"]["algorithm"], "AES-256-GCM");
    EXPECT_EQ(document["encryption"]["keyDerivation"], "PBKDF2-HMAC-SHA256");
    EXPECT_EQ(document["encryption"]["iterations"], 600000);
    EXPECT_EQ(decodeStrictBase64(document["encryption"]["salt"].get<std::string>())->size(), 16);
    // Salt and nonce are new each time: nothing of the two files' secrets is alike.
    const json::Value other = fileDocument(second);
    EXPECT_NE(document["encryption"]["salt"], other["encryption"]["salt"]);
    EXPECT_NE(document["payload"].get<std::string>().substr(0, 16),
              other["payload"].get<std::string>().substr(0, 16));

    const BackupImportPlan plan = validate(first, password);
    ASSERT_EQ(plan.clips.size(), 2);
    EXPECT_EQ(plan.clips.at(0), asRestored(items.at(0)));
    EXPECT_EQ(plan.clips.at(1), asRestored(items.at(1)));
    EXPECT_EQ(plan.clips.at(0).searchIndex().toString(),
              asRestored(items.at(0)).searchIndex().toString());
    EXPECT_TRUE(plan.clips.at(0).items().at(1).representations.at(0).inMemoryData);
    EXPECT_FALSE(plan.clips.at(0).items().at(1).representations.at(0).backingFileURL());
    EXPECT_EQ(plan.summary, (BackupImportSummary{2, 2, 0, 0, 4, 4 + 11 + 1000 + 6, 0}));
}

TEST_F(PortableBackupServiceTest, PasswordsAreRequiredOnlyForEncryptedBackups)
{
    const QByteArray encrypted = service.exportArchive({textItem("a")}, password);
    EXPECT_EQ(errorOf(encrypted), PortableBackupError::passwordRequired());
    EXPECT_EQ(errorOf(encrypted, QString()), PortableBackupError::passwordRequired());
    EXPECT_EQ(errorOf(encrypted, QStringLiteral("wrong")), damaged);
    // No trimming or normalization: the exact text opens it, nothing else.
    EXPECT_EQ(errorOf(encrypted, password + u' '), damaged);
    EXPECT_EQ(validate(encrypted, password).clips.size(), 1);

    const QByteArray plain = service.exportArchive({textItem("a")}, std::nullopt);
    EXPECT_EQ(validate(plain, QStringLiteral("ignored")).clips.size(), 1);
}

TEST_F(PortableBackupServiceTest, TheDescriptorIsCheckedBeforeThePassword)
{
    const QByteArray payload = fileFromDocument(payloadDocument(service.exportArchive({}, {})));
    const QByteArray goodSalt(16, 's');
    struct Case {
        std::uint32_t iterations;
        qsizetype saltLength;
        bool accepted;
    };
    for (const Case &entry :
         {Case{99'999, 16, false}, Case{2'000'001, 16, false}, Case{310'000, 15, false},
          Case{310'000, 17, false}, Case{100'000, 16, true}, Case{2'000'000, 16, true}}) {
        const QByteArray salt(entry.saltLength, 's');
        // Sealed with the count of the case, so an accepted descriptor opens.
        const QByteArray file = entry.accepted
                                    ? sealedFile(payload, password, entry.iterations, salt)
                                    : sealedFile(payload, password, 310'000, goodSalt);
        json::Value document = fileDocument(file);
        document["encryption"]["iterations"] = entry.iterations;
        document["encryption"]["salt"] = json::bytesValue(salt);
        const QByteArray changed = fileFromDocument(document);
        if (entry.accepted) {
            EXPECT_EQ(errorOf(changed), PortableBackupError::passwordRequired());
            EXPECT_EQ(errorOf(changed, password), std::nullopt);
        } else {
            EXPECT_EQ(errorOf(changed), invalidEnvelope) << entry.iterations;
            EXPECT_EQ(errorOf(changed, password), invalidEnvelope) << entry.iterations;
        }
    }
    json::Value document = fileDocument(sealedFile(payload, password, 310'000, goodSalt));
    for (const auto &[key, value] :
         {std::pair{"algorithm", "AES-128-GCM"}, std::pair{"keyDerivation", "scrypt"}}) {
        json::Value changed = document;
        changed["encryption"][key] = value;
        EXPECT_EQ(errorOf(fileFromDocument(changed), password), invalidEnvelope) << key;
    }
}

TEST_F(PortableBackupServiceTest, EveryOpeningFailureIsTheSameError)
{
    const QByteArray file = service.exportArchive({textItem("secret")}, password);
    const json::Value document = fileDocument(file);
    const QByteArray box = *decodeStrictBase64(document["payload"].get<std::string>());
    const auto withBox = [&](const QByteArray &changedBox) {
        json::Value changed = document;
        changed["payload"] = json::bytesValue(changedBox);
        return fileFromDocument(changed);
    };
    QByteArray flipped = box;
    flipped[20] = char(flipped[20] ^ 0x08);
    QByteArray flippedTag = box;
    flippedTag[box.size() - 1] = char(flippedTag[box.size() - 1] ^ 0x01);
    for (const QByteArray &bad : {box.first(27), box.first(28), QByteArray(), flipped, flippedTag})
        EXPECT_EQ(errorOf(withBox(bad), password), damaged) << bad.size();

    // A box sealed under any other authenticated data does not open.
    const QByteArray payload = fileFromDocument(payloadDocument(service.exportArchive({}, {})));
    EXPECT_EQ(
        errorOf(sealedFile(payload, password, 310'000, QByteArray(16, 's'), "other"), password),
        damaged);
    EXPECT_EQ(errorOf(sealedFile(payload, password, 310'000, QByteArray(16, 's')), password),
              std::nullopt);
}

TEST_F(PortableBackupServiceTest, TheEnvelopeAndThePayloadAreCheckedInOrder)
{
    const QByteArray good = service.exportArchive({textItem("a")}, std::nullopt);
    const json::Value document = fileDocument(good);
    const auto changed = [&](const char *key, json::Value value) {
        json::Value copy = document;
        copy[key] = std::move(value);
        return fileFromDocument(copy);
    };
    EXPECT_EQ(errorOf("not json"), invalidEnvelope);
    EXPECT_EQ(errorOf("[]"), invalidEnvelope);
    EXPECT_EQ(errorOf(""), invalidEnvelope);
    EXPECT_EQ(errorOf(changed("magic", "com.other.backup")), invalidEnvelope);
    EXPECT_EQ(errorOf(changed("payload", "not base64")), invalidEnvelope);
    EXPECT_EQ(errorOf(changed("version", 2)), PortableBackupError::unsupportedVersion(2));
    // The magic is checked before the version.
    json::Value both = document;
    both["magic"] = "x";
    both["version"] = 2;
    EXPECT_EQ(errorOf(fileFromDocument(both)), invalidEnvelope);
    // Unknown keys anywhere are ignored.
    json::Value extra = document;
    extra["comment"] = "from a newer version";
    EXPECT_EQ(errorOf(fileFromDocument(extra)), std::nullopt);

    json::Value payload = payloadDocument(good);
    payload["version"] = 2;
    const auto error = errorOf(plainFile(payload));
    EXPECT_EQ(error, PortableBackupError::unsupportedVersion(2));
    EXPECT_EQ(error->errorDescription(), "This backup uses unsupported format version 2.");
    payload = payloadDocument(good);
    payload.erase("collections");
    EXPECT_EQ(errorOf(plainFile(payload)), invalidEnvelope);
    payload = payloadDocument(good);
    payload["clips"][0]["kind"] = "richText";
    EXPECT_EQ(errorOf(plainFile(payload)), invalidEnvelope);
    PortableBackupEnvelope notJson;
    notJson.payload = "{\"clips\":";
    EXPECT_EQ(errorOf(notJson.toJsonBytes()), invalidEnvelope);
}

TEST_F(PortableBackupServiceTest, OnlyOneJsonDocumentWithIntegerNumbersIsRead)
{
    const QByteArray good = service.exportArchive({textItem("hello")}, std::nullopt);
    const QByteArray payload = fileFromDocument(payloadDocument(good));
    ASSERT_TRUE(payload.contains("\"byteCount\":5,"));
    ASSERT_EQ(errorOf(good), std::nullopt);
    const auto withPayload = [](QByteArray bytes) {
        PortableBackupEnvelope envelope;
        envelope.payload = std::move(bytes);
        return envelope.toJsonBytes();
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    // JSON readers commonly stop at a NUL byte: what follows one is trailing bytes too.
    const QByteArray afterNul("\0garbage", 8);
    for (const QByteArray &bad :
         {bom + good, good + "{}", good + "x", good + afterNul, good + '\0',
          QByteArray(good).replace("\"version\":1}", "\"version\":1.0}"),
          withPayload(bom + payload), withPayload(payload + "[]"), withPayload(payload + afterNul),
          withPayload(QByteArray(payload).replace("\"byteCount\":5,", "\"byteCount\":5.0,")),
          withPayload(QByteArray(payload).replace("\"byteCount\":5,", "\"byteCount\":5e0,"))}) {
        EXPECT_EQ(errorOf(bad), invalidEnvelope) << bad.left(80).toStdString();
    }
    // White space around the document is JSON's own.
    EXPECT_EQ(errorOf(" " + good + "\n"), std::nullopt);
}

TEST_F(PortableBackupServiceTest, TheFileSizeLimitPassesAtTheLimit)
{
    const QByteArray file = service.exportArchive({textItem("a")}, std::nullopt);
    PortableBackupService limited;
    limited.maximumArchiveBytes = file.size();
    EXPECT_NO_THROW(limited.validateArchive(file, std::nullopt, {}));
    limited.maximumArchiveBytes = file.size() - 1;
    EXPECT_EQ(backupErrorOf([&] { limited.validateArchive(file, std::nullopt, {}); }),
              PortableBackupError::archiveTooLarge());
    // Checked before anything is read: no envelope error for oversized junk.
    EXPECT_EQ(backupErrorOf([&] { limited.validateArchive(QByteArray(file.size(), 'x'), {}, {}); }),
              PortableBackupError::archiveTooLarge());

    // Export compares the payload JSON with the limit.
    const qsizetype payloadSize =
        fileFromDocument(payloadDocument(file)).size(); // same bytes as exported
    PortableBackupService exporter;
    exporter.maximumArchiveBytes = payloadSize + 100; // room for a later creation time's digits
    EXPECT_NO_THROW(exporter.exportArchive({textItem("a")}, std::nullopt));
    exporter.maximumArchiveBytes = 50;
    EXPECT_EQ(backupErrorOf([&] { exporter.exportArchive({textItem("a")}, password); }),
              PortableBackupError::archiveTooLarge());
}

TEST_F(PortableBackupServiceTest, ReadingAFileChecksItsSizeFirst)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("backup.pellorabackup");
    PosixFileSystem fileSystem;
    fileSystem.writeFileAtomically(path, QByteArray(100, 'x'));
    PortableBackupService limited;
    limited.maximumArchiveBytes = 100;
    EXPECT_EQ(limited.readArchiveFile(fileSystem, path), QByteArray(100, 'x'));
    limited.maximumArchiveBytes = 99;
    EXPECT_EQ(backupErrorOf([&] { limited.readArchiveFile(fileSystem, path); }),
              PortableBackupError::archiveTooLarge());
    EXPECT_THROW(limited.readArchiveFile(fileSystem, folder.filePath("missing")), FileSystemError);
}

TEST_F(PortableBackupServiceTest, RepresentationsAreCheckedAgainstTheirMetadata)
{
    PortableBackupService limited;
    limited.maximumRepresentationBytes = 100;
    const auto limitedError = [&](const QByteArray &file) {
        return backupErrorOf([&] { limited.validateArchive(file, std::nullopt, {}); });
    };
    const QByteArray atLimit =
        service.exportArchive({bytesItem("com.example.data", QByteArray(100, 'a'))}, {});
    const QByteArray overLimit =
        service.exportArchive({bytesItem("com.example.data", QByteArray(101, 'a'))}, {});
    EXPECT_EQ(limitedError(atLimit), std::nullopt);
    EXPECT_EQ(limitedError(overLimit), sizeMismatch);

    const auto representationChanged = [&](const char *key, json::Value value) {
        return withFirstClip([&](json::Value &clip) { clip["items"][0][0][key] = value; });
    };
    const std::string digest = sha256Hex(QByteArray("hello")).toStdString();
    EXPECT_EQ(errorOf(representationChanged("byteCount", 4)), sizeMismatch);
    EXPECT_EQ(errorOf(representationChanged("byteCount", -1)), sizeMismatch);
    EXPECT_EQ(errorOf(representationChanged("type", "")), sizeMismatch);
    EXPECT_EQ(
        errorOf(representationChanged("sha256",
                                      QString::fromStdString(digest).toUpper().toStdString())),
        PortableBackupError::invalidRepresentation(PortableBackupError::digestMismatchReason()));
    EXPECT_EQ(errorOf(representationChanged("sha256", digest)), std::nullopt);
    EXPECT_EQ(errorOf(representationChanged("data", "aGVsbG8h")), sizeMismatch);
}

TEST_F(PortableBackupServiceTest, ARepresentationOfExactlyTheDefaultLimitIsRestored)
{
    const QByteArray bytes(PortableBackupService::defaultMaximumRepresentationBytes, '\x7f');
    const BackupImportPlan plan =
        validate(service.exportArchive({bytesItem("com.example.large", bytes)}, std::nullopt));
    ASSERT_EQ(plan.clips.size(), 1);
    EXPECT_EQ(plan.summary.uncompressedByteCount, bytes.size());
}

TEST_F(PortableBackupServiceTest, TitlesAndPasteboardItemsAreRequired)
{
    const QString longest(5 * 1024 * 1024, u'a');
    EXPECT_EQ(errorOf(service.exportArchive({textItem(longest)}, {})), std::nullopt);
    EXPECT_EQ(errorOf(service.exportArchive({textItem(longest + u'a')}, {})), missingMetadata);
    // Counted in UTF-8 bytes, not characters.
    const QString wide = QString(5 * 1024 * 1024 / 2, QChar(0x00e9)) + u'a';
    EXPECT_EQ(errorOf(service.exportArchive({textItem(wide)}, {})), missingMetadata);

    // Export copies items as they are; validation refuses them.
    const ClipboardItem untitled = textItem(QString());
    ClipboardItem::Fields empty = textItem("x").fields();
    empty.items.clear();
    ClipboardItem::Fields emptyItem = textItem("x").fields();
    emptyItem.items.append(ClipboardPayloadItem());
    EXPECT_EQ(errorOf(service.exportArchive({untitled}, {})), missingMetadata);
    EXPECT_EQ(errorOf(service.exportArchive({ClipboardItem(empty)}, {})), missingMetadata);
    EXPECT_EQ(errorOf(service.exportArchive({ClipboardItem(emptyItem)}, {})),
              PortableBackupError::invalidRepresentation(
                  PortableBackupError::emptyPasteboardItemReason()));
}

TEST_F(PortableBackupServiceTest, DuplicatesAndIdentifierCollisionsAreCounted)
{
    const ClipboardItem hello = textItem("hello");
    const ClipboardItem again = textItem("hello"); // same content, another identifier
    const ClipboardItem world = textItem("world");
    const QByteArray file = service.exportArchive({hello, again, world}, std::nullopt);

    const BackupImportPlan fresh = validate(file);
    EXPECT_EQ(fresh.clips, (QList{asRestored(hello), asRestored(world)}));
    EXPECT_EQ(fresh.summary, (BackupImportSummary{3, 2, 1, 0, 3, 15, 0}));

    // Against the history it came from: everything is a duplicate, the plan keeps every item.
    const BackupImportPlan same = validate(file, std::nullopt, {hello, world});
    EXPECT_EQ(same.clips.size(), 2);
    EXPECT_EQ(same.summary, (BackupImportSummary{3, 0, 3, 0, 3, 15, 0}));

    // A history item holding world's identifier with other content: a collision, still new.
    const ClipboardItem impostor = textItem("other", world.id());
    const BackupImportPlan collided = validate(file, std::nullopt, {impostor});
    EXPECT_EQ(collided.summary, (BackupImportSummary{3, 2, 1, 1, 3, 15, 0}));
    EXPECT_EQ(collided.clips.at(1).id(), world.id()); // left to the import to change
    // Two history items with one identifier: no collision while one has the same content.
    EXPECT_EQ(validate(file, std::nullopt, {impostor, world}).summary.identifierCollisionCount, 0);
}

TEST_F(PortableBackupServiceTest, ARepeatedIdentifierWithOtherContentGetsAFreshOne)
{
    const QUuid shared = QUuid::createUuid();
    const QByteArray file =
        service.exportArchive({textItem("one", shared), textItem("two", shared)}, {});
    const BackupImportPlan plan = validate(file);
    ASSERT_EQ(plan.clips.size(), 2);
    EXPECT_EQ(plan.clips.at(0).id(), shared);
    EXPECT_NE(plan.clips.at(1).id(), shared);
    EXPECT_FALSE(plan.clips.at(1).id().isNull());
    EXPECT_EQ(plan.clips.at(1).title(), "two");
    EXPECT_EQ(plan.summary, (BackupImportSummary{2, 2, 0, 0, 2, 6, 0}));
}

TEST_F(PortableBackupServiceTest, ExportPassesRepresentationReadFailuresOn)
{
    const ClipboardItem broken = ClipboardItem({
        .id = QUuid::createUuid(),
        .title = "broken",
        .items = {itemfixtures::payload(
            {itemfixtures::unloadable(PasteboardType::png, 10, sha256Hex(QByteArray(10, 'x')))})},
    });
    EXPECT_THROW(service.exportArchive({textItem("fine"), broken}, password), ClipboardDataError);
}

TEST_F(PortableBackupServiceTest, FilesOfAnotherImplementationOpen)
{
    const auto fixture = [](const char *name) {
        return PosixFileSystem().readFile(QStringLiteral(PELLORA_FIXTURES_DIR "/backup/") +
                                          QLatin1String(name));
    };
    const BackupImportPlan plain = validate(fixture("plain.pellorabackup"));
    EXPECT_EQ(validate(fixture("encrypted.pellorabackup"), QStringLiteral("correct horse ☃")),
              plain);
    EXPECT_EQ(errorOf(fixture("encrypted.pellorabackup"), QStringLiteral("correct horse")),
              damaged);

    ASSERT_EQ(plain.clips.size(), 2);
    const ClipboardItem &text = plain.clips.at(0);
    EXPECT_EQ(text.id(), QUuid::fromString(QStringLiteral("6F1C2E8A-3B4D-4E5F-8A9B-0C1D2E3F4A5B")));
    EXPECT_EQ(text.createdAt(), Date{787654321.125});
    EXPECT_EQ(text.lastCopiedAt(), Date{787654400.5});
    EXPECT_FALSE(text.lastUsedAt());
    EXPECT_EQ(text.title(), QStringLiteral("Café ☕"));
    EXPECT_EQ(text.plainText(), QStringLiteral("Café ☕ https://example.com/a/b?c=d"));
    EXPECT_EQ(text.snippet(), (SnippetDefinition{std::nullopt, ";hi", "Hello {name}", true}));
    EXPECT_EQ(text.sourceApplicationBundleIdentifier(), "org.gnome.TextEditor");
    EXPECT_FALSE(text.sourceApplicationIconReference()); // never taken from a file
    EXPECT_TRUE(text.isPinned());

    const ClipboardItem &binary = plain.clips.at(1);
    EXPECT_EQ(binary.kind(), ClipboardItem::Kind::content);
    EXPECT_EQ(binary.recognizedQRPayloads(), QStringList{"https://qr.example/x"});
    ASSERT_EQ(binary.items().size(), 2);
    EXPECT_EQ(binary.items().at(0).representations.at(0).loadData(), QByteArray(120, '\xff'));
    EXPECT_EQ(
        plain.collections,
        (QList{PortableBackupCollection{
            QUuid::fromString(QStringLiteral("0b0b0b0b-1111-4222-8333-444455556666")), "Work"}}));
    EXPECT_EQ(plain.summary, (BackupImportSummary{2, 2, 0, 0, 4, 37 + 120 + 6 + 13, 1}));
}

TEST_F(PortableBackupServiceTest, TenThousandClipsGoThroughAndBack)
{
    QList<ClipboardItem> items;
    for (int index = 0; index < 10'000; ++index)
        items.append(textItem(QStringLiteral("clip number %1 / with a slash").arg(index)));
    const BackupImportPlan plan = validate(service.exportArchive(items, password), password);
    ASSERT_EQ(plan.clips.size(), items.size());
    EXPECT_EQ(plan.clips.first(), asRestored(items.first()));
    EXPECT_EQ(plan.clips.last(), asRestored(items.last()));
    EXPECT_EQ(plan.summary.newItemCount, 10'000);
    EXPECT_EQ(plan.summary.representationCount, 10'000);
}

TEST_F(PortableBackupServiceTest, OperationsRunInParallel)
{
    const QList<ClipboardItem> items = {textItem("a"), textItem("b"), everyFieldItem()};
    const QByteArray file = service.exportArchive(items, std::nullopt);
    const BackupImportPlan expected = validate(file, std::nullopt, items);
    std::vector<std::future<BackupImportPlan>> runs;
    for (int run = 0; run < 4; ++run) {
        runs.push_back(std::async(std::launch::async, [&] {
            return service.validateArchive(service.exportArchive(items, std::nullopt), std::nullopt,
                                           items);
        }));
    }
    for (auto &run : runs)
        EXPECT_EQ(run.get(), expected);
}

} // namespace pellora
