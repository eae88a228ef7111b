#include "platform/json/Json.h"

#include "JsonTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

namespace pellora::json {
namespace {

using test::decodingErrorOf;

const QString missingText = QStringLiteral("The data couldn’t be read because it is missing.");
const QString badFormatText =
    QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");

TEST(JsonValuesTest, DatesRoundTripBitForBit)
{
    std::mt19937_64 random(20260101);
    std::vector<double> seconds = {
        700000000.123456789, 1.0 / 3.0, -978307200.000001, 699999999.99999994, 1e-300,
        8.5e15 + 0.5,        1e17};
    std::uniform_real_distribution<double> recent(-1e9, 2e9);
    for (int index = 0; index < 2000; ++index) {
        seconds.push_back(recent(random));
        const double anyBits = std::bit_cast<double>(random());
        if (std::isfinite(anyBits) && anyBits != 0)
            seconds.push_back(anyBits);
    }
    for (double value : seconds) {
        const Value object = Value::object({{"at", dateValue(Date{value})}});
        const Value read = parseJson(writeJson(object, {.sortedKeys = true}));
        const Date date = JsonObjectReader(read).date("at");
        EXPECT_EQ(std::bit_cast<std::uint64_t>(date.secondsSinceReferenceDate),
                  std::bit_cast<std::uint64_t>(value))
            << formatDouble(value).toStdString();
    }
    EXPECT_EQ(dateFromValue(parseJson("700000000")).secondsSinceReferenceDate, 700000000.0);
}

TEST(JsonValuesTest, UuidsAreWrittenUpperCaseAndReadStrictly)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    EXPECT_EQ(uuidString(uuid), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(writeJson(uuidValue(uuid)), "\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"");
    EXPECT_EQ(uuidFromValue(Value("1b4e28ba-2fa1-11d2-883f-0016d3cca427")), uuid);
    EXPECT_EQ(uuidFromValue(Value("1B4E28BA-2fa1-11D2-883f-0016D3CCA427")), uuid);
    EXPECT_EQ(parseUuidStrictly(u"00000000-0000-0000-0000-000000000000"), QUuid());
    for (const QUuid &any : {QUuid(), QUuid::createUuid(), QUuid::createUuid(),
                             QUuid(QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff"))})
        EXPECT_EQ(uuidString(any), any.toString(QUuid::WithoutBraces).toUpper());

    for (const char16_t *bad :
         {u"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", u"1B4E28BA2FA111D2883F0016D3CCA427",
          u"1B4E28BA-2FA1-11D2-883F-0016D3CCA42", u"1B4E28BA-2FA1-11D2-883F-0016D3CCA4270",
          u"1B4E28BA-2FA1-11D2-883F-0016D3CCA42G", u"1B4E28B-A2FA1-11D2-883F-0016D3CCA427",
          u" 1B4E28BA-2FA1-11D2-883F-0016D3CCA42", u"1B4E28BA-2FA1-11D2-883F+0016D3CCA427",
          u"1B4E28BA-2FA1-11D2-883F-0016D3CCA4２7", u""}) {
        EXPECT_EQ(parseUuidStrictly(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
        const JsonDecodingError error =
            decodingErrorOf([&] { uuidFromValue(stringValue(QString::fromUtf16(bad)), "id"); });
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.key(), QStringLiteral("id"));
    }
}

TEST(JsonValuesTest, BytesAreStrictPaddedBase64)
{
    const std::pair<const char *, QByteArray> good[] = {
        {"", QByteArray()},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"+/8=", QByteArray("\xfb\xff", 2)},
    };
    for (const auto &[text, bytes] : good) {
        EXPECT_EQ(decodeBase64Strictly(text), bytes) << text;
        EXPECT_EQ(bytesFromValue(Value(text)), bytes) << text;
        EXPECT_EQ(bytesValue(bytes), Value(text)) << text;
    }
    std::mt19937 random(7);
    QByteArray noise(1000, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random());
    EXPECT_EQ(bytesFromValue(parseJson(writeJson(bytesValue(noise)))), noise);

    for (const char *bad : {"YQ", "YQ=", "YWJ", "Y===", "=YWJ", "YQ==YQ==", "YW J", "YW\nJj",
                            "YWJ-", "YWJ_", "YWJj===="}) {
        EXPECT_EQ(decodeBase64Strictly(bad), std::nullopt) << bad;
        EXPECT_EQ(decodingErrorOf([&] { bytesFromValue(Value(bad), "data"); }).kind(),
                  JsonDecodingError::Kind::dataCorrupted)
            << bad;
    }
    EXPECT_EQ(decodeBase64Strictly(QByteArrayView("YQ=\0", 4)), std::nullopt);
}

TEST(JsonValuesTest, StringsAreUtf8)
{
    const QString text = QStringLiteral("é € 😀 \u0000 end");
    using namespace std::string_literals;
    EXPECT_EQ(stringValue(text).get<std::string>(), "é € 😀 \0 end"s);
    EXPECT_EQ(stringFromValue(parseJson(writeJson(stringValue(text)))), text);
    // A leading U+FEFF is a character of the text, not a byte order mark to drop.
    for (const QString &marked : {QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFF\uFEFF")})
        EXPECT_EQ(stringFromValue(parseJson(writeJson(stringValue(marked)))), marked);
}

TEST(JsonValuesTest, ObjectReaderReadsPresentValuesAndTreatsNullAsMissing)
{
    const Value object = parseJson(R"({
        "s":"text","b":true,"i":-42,"iWhole":5.0,"big":9223372036854775807,
        "d":2,"d2":0.5,"date":700000000.5,"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427",
        "data":"YWJj","o":{"inner":"x"},"a":[1,2],"list":["a","b"],"n":null})");
    const JsonObjectReader reader(object);
    EXPECT_EQ(reader.string("s"), QStringLiteral("text"));
    EXPECT_TRUE(reader.boolean("b"));
    EXPECT_EQ(reader.int64("i"), -42);
    EXPECT_EQ(reader.int64("iWhole"), 5);
    EXPECT_EQ(reader.int64("big"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(reader.number("d"), 2.0);
    EXPECT_EQ(reader.number("d2"), 0.5);
    EXPECT_EQ(reader.date("date"), Date{700000000.5});
    EXPECT_EQ(reader.uuid("id"), QUuid::fromString(u"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(reader.bytes("data"), QByteArray("abc"));
    EXPECT_EQ(reader.nestedObject("o").string("inner"), QStringLiteral("x"));
    EXPECT_EQ(reader.array("a").size(), 2u);
    EXPECT_EQ(reader.stringList("list"), QStringList({"a", "b"}));
    EXPECT_EQ(reader.optionalString("s"), QStringLiteral("text"));
    EXPECT_EQ(reader.optionalInt64("i"), -42);

    EXPECT_TRUE(reader.contains("s"));
    for (const char *absent : {"n", "nowhere"}) {
        EXPECT_FALSE(reader.contains(absent));
        EXPECT_EQ(reader.optionalString(absent), std::nullopt);
        EXPECT_EQ(reader.optionalBoolean(absent), std::nullopt);
        EXPECT_EQ(reader.optionalInt64(absent), std::nullopt);
        EXPECT_EQ(reader.optionalNumber(absent), std::nullopt);
        EXPECT_EQ(reader.optionalDate(absent), std::nullopt);
        EXPECT_EQ(reader.optionalUuid(absent), std::nullopt);
        EXPECT_EQ(reader.optionalBytes(absent), std::nullopt);
        EXPECT_EQ(reader.optionalStringList(absent), std::nullopt);
        EXPECT_FALSE(reader.optionalNestedObject(absent).has_value());
        EXPECT_EQ(reader.optionalArray(absent), nullptr);
        EXPECT_EQ(reader.optionalValue(absent), nullptr);
        const JsonDecodingError error = decodingErrorOf([&] { reader.string(absent); });
        EXPECT_EQ(error, JsonDecodingError::keyNotFound(QString::fromLatin1(absent)));
        EXPECT_EQ(error.errorDescription(), missingText);
    }
}

TEST(JsonValuesTest, ListsAreDecodedElementByElement)
{
    const Value object =
        parseJson(R"({"points":[{"x":1},{"x":2}],"empty":[],"n":null,"o":{},"bad":[{"y":1}]})");
    const JsonObjectReader reader(object);
    const auto x = [](const Value &element) { return JsonObjectReader(element).int64("x"); };

    EXPECT_EQ(reader.list("points", x), QList<std::int64_t>({1, 2}));
    EXPECT_EQ(reader.list("empty", x), QList<std::int64_t>());
    EXPECT_EQ(reader.optionalList("points", x), QList<std::int64_t>({1, 2}));
    EXPECT_EQ(reader.optionalList("n", x), std::nullopt);
    EXPECT_EQ(reader.optionalList("nowhere", x), std::nullopt);
    EXPECT_EQ(listFromValue(parseJson("[{\"x\":3}]"), x), QList<std::int64_t>({3}));

    EXPECT_EQ(decodingErrorOf([&] { reader.list("nowhere", x); }),
              JsonDecodingError::keyNotFound(QStringLiteral("nowhere")));
    EXPECT_EQ(decodingErrorOf([&] { reader.optionalList("o", x); }),
              JsonDecodingError::typeMismatch(QStringLiteral("o"), QStringLiteral("array")));
    EXPECT_EQ(decodingErrorOf([&] { listFromValue(object, x); }),
              JsonDecodingError::typeMismatch(QString(), QStringLiteral("array")));
    // An element's own error passes on unchanged.
    EXPECT_EQ(decodingErrorOf([&] { reader.list("bad", x); }),
              JsonDecodingError::keyNotFound(QStringLiteral("x")));
}

TEST(JsonValuesTest, ObjectReaderRefusesWrongKinds)
{
    const Value object = parseJson(R"({"s":"text","b":true,"f":1.5,"i":3,"huge":1e19,
        "tooBig":9223372036854775808,"neg":-9.3e18,"a":[1],"o":{},"list":["a",1],"bad":"no"})");
    const JsonObjectReader reader(object);
    using Kind = JsonDecodingError::Kind;
    struct Case {
        const char *name;
        std::function<void()> decode;
        JsonDecodingError expected;
    };
    const auto mismatch = [](const char *key, const char *type) {
        return JsonDecodingError::typeMismatch(key, type);
    };
    const Case cases[] = {
        {"string from bool", [&] { reader.string("b"); }, mismatch("b", "string")},
        {"optional string from number", [&] { reader.optionalString("i"); },
         mismatch("i", "string")},
        {"bool from integer", [&] { reader.boolean("i"); }, mismatch("i", "bool")},
        {"int64 from string", [&] { reader.int64("s"); }, mismatch("s", "int64")},
        {"double from string", [&] { reader.number("s"); }, mismatch("s", "double")},
        {"date from string", [&] { reader.date("s"); }, mismatch("s", "date")},
        {"uuid from number", [&] { reader.uuid("i"); }, mismatch("i", "UUID")},
        {"bytes from array", [&] { reader.bytes("a"); }, mismatch("a", "bytes")},
        {"object from array", [&] { reader.nestedObject("a"); }, mismatch("a", "object")},
        {"optional object from string", [&] { reader.optionalNestedObject("s"); },
         mismatch("s", "object")},
        {"array from object", [&] { reader.array("o"); }, mismatch("o", "array")},
        {"optional array from object", [&] { reader.optionalArray("o"); }, mismatch("o", "array")},
        {"string list with a number", [&] { reader.stringList("list"); },
         mismatch("list", "string")},
    };
    for (const Case &testCase : cases) {
        const JsonDecodingError error = decodingErrorOf(testCase.decode);
        EXPECT_EQ(error, testCase.expected) << testCase.name;
        EXPECT_EQ(error.errorDescription(), badFormatText) << testCase.name;
    }
    for (const char *key : {"f", "huge", "tooBig", "neg"}) {
        const JsonDecodingError error = decodingErrorOf([&] { reader.int64(key); });
        EXPECT_EQ(error.kind(), Kind::dataCorrupted) << key;
        EXPECT_EQ(error.errorDescription(), badFormatText);
    }
    EXPECT_EQ(decodingErrorOf([&] { reader.uuid("bad"); }).kind(), Kind::dataCorrupted);
    EXPECT_EQ(decodingErrorOf([&] { JsonObjectReader(object["a"], "a"); }),
              mismatch("a", "object"));
    EXPECT_EQ(reader.int64("i"), 3); // the reader is still usable after errors
}

TEST(JsonValuesTest, DecodingErrorsCompareByCaseAndValues)
{
    EXPECT_EQ(JsonDecodingError::keyNotFound("id"), JsonDecodingError::keyNotFound("id"));
    EXPECT_NE(JsonDecodingError::keyNotFound("id"), JsonDecodingError::keyNotFound("kind"));
    EXPECT_NE(JsonDecodingError::typeMismatch("id", "UUID"),
              JsonDecodingError::dataCorrupted("id", "UUID"));
    EXPECT_EQ(JsonDecodingError::dataCorrupted("k", "why").reason(), QStringLiteral("why"));
    EXPECT_EQ(JsonDecodingError::typeMismatch("k", "bool").expectedType(), QStringLiteral("bool"));
}

} // namespace
} // namespace pellora::json
