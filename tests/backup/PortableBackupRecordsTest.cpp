#include "backup/PortableBackupRecords.h"
#include "backup/Base64Text.h"
#include "backup/LiftedBase64Json.h"
#include "model/ItemFixtures.h"
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace pellora {

namespace {

template <typename Record> QByteArray written(const Record &record)
{
    QByteArray bytes;
    json::JsonStreamWriter writer(&bytes, json::storedFormWriteOptions);
    record.writeJson(writer, bytes);
    return bytes;
}

// What the stored-form writer makes of the parsed text: the same bytes exactly when the text
// was written sorted, compact and with "\/".
QByteArray rewritten(const QByteArray &bytes)
{
    return json::writeJson(json::parseJson(bytes), json::storedFormWriteOptions);
}

PortableRepresentation portableRepresentation(const QString &type, const QByteArray &data)
{
    return {type, data.size(), sha256Hex(data), data};
}

PortableClip everyFieldClip()
{
    PortableClip clip;
    clip.fields = itemfixtures::allFieldsSet();
    clip.fields.title = QStringLiteral("Café ☕ a/b");
    clip.items = {{portableRepresentation("public.utf8-plain-text", "text"),
                   portableRepresentation("public.html", "<b>a/b</b>")},
                  {portableRepresentation("public.png", QByteArray(300, '\xff'))}};
    return clip;
}

PortableClip minimalClip()
{
    PortableClip clip;
    clip.fields.id = QUuid::fromString(QStringLiteral("{0a0b0c0d-1111-4222-8333-abcdefabcdef}"));
    clip.fields.createdAt = Date{1.5};
    clip.fields.lastCopiedAt = Date{2.25};
    clip.fields.title = "x";
    clip.items = {{portableRepresentation("public.utf8-plain-text", "x")}};
    return clip;
}

json::Value parsed(const QByteArray &bytes)
{
    return json::parseJson(bytes);
}

} // namespace

TEST(Base64TextTest, EncodesWithEscapedSlashesAndDecodesOnlyStrictText)
{
    for (int length = 0; length < 70; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        QByteArray expected = bytes.toBase64();
        expected.replace("/", "\\/");
        EXPECT_EQ(base64JsonStringToken(bytes), '"' + expected + '"');
        EXPECT_EQ(decodeStrictBase64(bytes.toBase64().toStdString()), bytes);
    }
    EXPECT_EQ(base64JsonStringToken(QByteArray(3, '\xff')), "\"\\/\\/\\/\\/\"");
    for (const char *bad :
         {"QQ", "QQ=", "QQ==QQ==", "Q===", "====", "QQ=A", "QQ\n==", "Q Q=", "QQ-_", "QUJD\n"}) {
        EXPECT_FALSE(decodeStrictBase64(bad)) << bad;
    }
    EXPECT_EQ(decodeStrictBase64(""), QByteArray(""));
    EXPECT_EQ(decodeStrictBase64("QUI="), QByteArray("AB"));
}

TEST(LiftedBase64JsonTest, TakesOutOnlyLongBase64ValuesOfByteMembers)
{
    const QByteArray data(3000, '\xff'); // Base64 "////...": every character escaped
    const QByteArray token = base64JsonStringToken(data);
    const QByteArray base64Title = QByteArray(2000, 'A');
    const QByteArray document = "{\"data\" : " + token + ",\"title\":\"" + base64Title +
                                "\",\"payload\":\"QUI=\",\"other\":" + token + "}";
    const LiftedBase64Json lifted(document);
    EXPECT_EQ(lifted.liftedCount(), 1); // not the title, the short payload or another key
    const json::Value parsed = json::parseJson(lifted.reducedJson());
    EXPECT_EQ(lifted.reducedJson().toByteArray().count(token), 1); // only "other" keeps it
    EXPECT_EQ(lifted.decodeBase64(parsed["data"].get<std::string>()), data);
    EXPECT_EQ(parsed["title"], base64Title.toStdString());
    EXPECT_EQ(lifted.decodeBase64(parsed["payload"].get<std::string>()), QByteArray("AB"));

    // Text of the file cannot pose as a reference: it is read as the Base64 it is not.
    const std::string forged = std::string(1, '\0') + "0:0";
    EXPECT_FALSE(lifted.decodeBase64(forged));
    const QByteArray plain = "{\"data\":\"QUI=\"}";
    const LiftedBase64Json nothingLifted(plain);
    EXPECT_EQ(nothingLifted.liftedCount(), 0);
    EXPECT_EQ(nothingLifted.reducedJson(), plain);
}

TEST(PortableBackupRecordsTest, ClipsRoundTripWithSortedCompactEscapedText)
{
    for (const PortableClip &clip : {everyFieldClip(), minimalClip()}) {
        const QByteArray bytes = written(clip);
        EXPECT_EQ(rewritten(bytes), bytes);
        EXPECT_EQ(PortableClip::fromJson(parsed(bytes)), clip);
    }
    const QByteArray every = written(everyFieldClip());
    EXPECT_TRUE(
        every.startsWith("{\"createdAt\":700000000.125,\"editedText\":\"Edit\",\"id\":\""
                         "11111111-2222-4333-8444-555555555555\",\"imageAnalysis"
                         "Completed\":true,\"isPinned\":true,\"items\":[[{\"byteCount\":4,"));
    EXPECT_TRUE(every.endsWith(",\"subtitle\":\"Sub\",\"title\":\"Café ☕ a\\/b\"}"));
    EXPECT_TRUE(every.contains("\"snippet\":{\"folder\":\"F\",\"isExpansionEnabled\":true,"
                               "\"keyword\":\"K\",\"template\":\"Tmpl\"}"));
    // The search text is never written.
    EXPECT_FALSE(every.contains("searchIndex"));

    const QByteArray minimal = written(minimalClip());
    EXPECT_EQ(parsed(minimal).size(), 9u); // the optional keys are left out, never null
    EXPECT_FALSE(minimal.contains("null"));
}

TEST(PortableBackupRecordsTest, OtherRecordsRoundTrip)
{
    PortableBackupPayload payload;
    payload.createdAt = Date{786000000.123456};
    payload.appVersion = "1.2/3";
    payload.clips = {minimalClip(), everyFieldClip()};
    payload.collections = {{QUuid::createUuid(), "Work"}};
    const QByteArray bytes = written(payload);
    EXPECT_EQ(rewritten(bytes), bytes);
    EXPECT_TRUE(bytes.startsWith("{\"appVersion\":\"1.2\\/3\",\"clips\":[{"));
    EXPECT_TRUE(bytes.endsWith("],\"createdAt\":786000000.123456,\"version\":1}"));
    EXPECT_EQ(PortableBackupPayload::fromJson(parsed(bytes)), payload);

    PortableBackupEnvelope envelope;
    envelope.encryption = BackupEncryptionDescriptor{};
    envelope.encryption->salt = QByteArray(16, '\xfb');
    envelope.payload = QByteArray(100, '\xff');
    const QByteArray file = envelope.toJsonBytes();
    EXPECT_EQ(rewritten(file), file);
    EXPECT_TRUE(
        file.startsWith("{\"encryption\":{\"algorithm\":\"AES-256-GCM\",\"iterations\":"
                        "600000,\"keyDerivation\":\"PBKDF2-HMAC-SHA256\",\"salt\":\"+\\/v7"));
    EXPECT_TRUE(file.contains("},\"magic\":\"com.pellora.portable-backup\",\"payload\":\"\\/\\/"));
    EXPECT_TRUE(file.endsWith("\",\"version\":1}"));
    EXPECT_EQ(PortableBackupEnvelope::fromJsonBytes(file), envelope);

    PortableBackupEnvelope plain;
    plain.payload = "{}";
    EXPECT_EQ(plain.toJsonBytes(),
              "{\"magic\":\"com.pellora.portable-backup\",\"payload\":\"e30=\",\"version\":1}");

    const PortableBackupCollection collection{QUuid::createUuid(), "Title"};
    EXPECT_EQ(PortableBackupCollection::fromJson(collection.toJson()), collection);
}

TEST(PortableBackupRecordsTest, NullReadsAsMissingAndUnknownKeysAreIgnored)
{
    json::Value object = parsed(written(minimalClip()));
    for (const char *key : {"lastUsedAt", "subtitle", "note", "editedText", "recognizedText",
                            "snippet", "sourceApplicationName", "sourceApplicationBundleIdentifier",
                            "sourceApplicationIconReference"})
        object[key] = nullptr;
    object["futureKey"] = json::Value::array({1, 2});
    EXPECT_EQ(PortableClip::fromJson(object), minimalClip());
}

TEST(PortableBackupRecordsTest, RequiredKeysAndExactValuesAreEnforced)
{
    const json::Value clip = parsed(written(minimalClip()));
    for (const char *key :
         {"id", "createdAt", "lastCopiedAt", "kind", "title", "recognizedQRPayloads",
          "imageAnalysisCompleted", "isPinned", "items"}) {
        json::Value missing = clip;
        missing.erase(key);
        EXPECT_THROW(PortableClip::fromJson(missing), json::JsonDecodingError) << key;
        json::Value null = clip;
        null[key] = nullptr;
        EXPECT_THROW(PortableClip::fromJson(null), json::JsonDecodingError) << key;
    }
    const auto withValue = [&](const char *key, json::Value value) {
        json::Value changed = clip;
        changed[key] = std::move(value);
        return changed;
    };
    EXPECT_THROW(PortableClip::fromJson(withValue("kind", "richText")), json::JsonDecodingError);
    EXPECT_EQ(PortableClip::fromJson(withValue("kind", "Rich Text")).fields.kind,
              ClipboardItem::Kind::richText);
    EXPECT_THROW(PortableClip::fromJson(withValue("id", "not-a-uuid")), json::JsonDecodingError);
    EXPECT_THROW(PortableClip::fromJson(withValue("isPinned", 1)), json::JsonDecodingError);
    // Identifiers read in either case.
    const QString lower = json::uuidString(minimalClip().fields.id).toLower();
    EXPECT_FALSE(PortableClip::fromJson(withValue("id", lower.toStdString())).fields.id.isNull());

    json::Value badData = clip;
    badData["items"][0][0]["data"] = "not base64!";
    EXPECT_THROW(PortableClip::fromJson(badData), json::JsonDecodingError);
    json::Value flatItems = clip;
    flatItems["items"] = flatItems["items"][0];
    EXPECT_THROW(PortableClip::fromJson(flatItems), json::JsonDecodingError);

    PortableBackupPayload payload;
    json::Value document = parsed(written(payload));
    document.erase("collections");
    EXPECT_THROW(PortableBackupPayload::fromJson(std::move(document)), json::JsonDecodingError);
}

TEST(PortableBackupRecordsTest, DescriptorIterationsMustFitThirtyTwoUnsignedBits)
{
    BackupEncryptionDescriptor descriptor;
    descriptor.salt = QByteArray(16, 's');
    json::Value object = descriptor.toJson();
    EXPECT_EQ(BackupEncryptionDescriptor::fromJson(object), descriptor);
    for (const json::Value &bad :
         {json::Value(-1), json::Value(4294967296LL), json::Value(1.5), json::Value("310000")}) {
        object["iterations"] = bad;
        EXPECT_THROW(BackupEncryptionDescriptor::fromJson(object), json::JsonDecodingError);
    }
    object["iterations"] = 4294967295LL;
    EXPECT_EQ(BackupEncryptionDescriptor::fromJson(object).iterations, 4294967295u);

    struct Case {
        std::uint32_t iterations;
        qsizetype saltLength;
        bool supported;
    };
    for (const Case &entry :
         {Case{99'999, 16, false}, Case{100'000, 16, true}, Case{2'000'000, 16, true},
          Case{2'000'001, 16, false}, Case{310'000, 15, false}, Case{310'000, 17, false}}) {
        BackupEncryptionDescriptor candidate;
        candidate.iterations = entry.iterations;
        candidate.salt = QByteArray(entry.saltLength, 's');
        EXPECT_EQ(candidate.isSupported(), entry.supported)
            << entry.iterations << " " << entry.saltLength;
    }
    BackupEncryptionDescriptor other;
    other.salt = QByteArray(16, 's');
    other.algorithm = "AES-128-GCM";
    EXPECT_FALSE(other.isSupported());
}

} // namespace pellora
