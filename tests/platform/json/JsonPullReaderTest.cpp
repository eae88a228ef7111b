#include "platform/json/JsonPullReader.h"

#include "JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace pellora::json {
namespace {

using test::decodingErrorOf;

using ValueKind = JsonPullReader::ValueKind;

// Where reading the whole text stops with JsonParseError, or nullopt when it reads.
std::optional<std::size_t> skipFailure(QByteArrayView bytes, int maxDepth = 512)
{
    try {
        JsonPullReader reader(bytes, maxDepth);
        reader.skipValue();
        reader.finish();
    } catch (const JsonParseError &error) {
        return error.position();
    }
    return std::nullopt;
}

std::optional<std::size_t> parseFailure(QByteArrayView bytes, int maxDepth = 512)
{
    try {
        parseJson(bytes, {.maxDepth = maxDepth});
    } catch (const JsonParseError &error) {
        return error.position();
    }
    return std::nullopt;
}

TEST(JsonPullReaderTest, RefusesWhatTheParserRefusesWhereItDoes)
{
    for (const char *text : {
             // syntax
             "",
             "   ",
             "{",
             "[1,x]",
             "[1,]",
             "{\"a\":1,}",
             "[1] x",
             "'a'",
             "{a:1}",
             "NaN",
             "01",
             "[1e400]",
             "[-1e400]",
             "\"a\tb\"",
             "/* c */ 1",
             "[1 2]",
             "{\"a\" 1}",
             "[}",
             "{]",
             "tru",
             "nul",
             "falsey",
             "-",
             "1.",
             ".5",
             "1e",
             "1e+",
             "+1",
             "[,1]",
             "{,}",
             "\"abc",
             "\"\\x\"",
             "\"\\u12\"",
             "\"\\u12G4\"",
             // surrogates
             "\"\\ud800\"",
             "\"\\udc00\"",
             "\"\\ud800\\u0041\"",
             "\"\\ud800\\n\"",
             "\"\\ud83d\\ude00\"",
             "\"\\uD83D\\uDE00\"",
             "\"\\u0000\"",
             // UTF-8: overlong, encoded surrogate, beyond U+10FFFF, cut short, stray bytes
             "\"\xc0\xaf\"",
             "\"\xe0\x80\xaf\"",
             "\"\xed\xa0\x80\"",
             "\"\xf4\x90\x80\x80\"",
             "\"\xf0\x80\x80\x80\"",
             "\"\xe2\x82\"",
             "\"\xff\"",
             "\"\x80\"",
             "[\xc3\xa9]",
             "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
             "\"\xed\x9f\xbf\"",
             "\"\xef\xbf\xbf\"",
             // byte order mark
             "\xef\xbb\xbf[1]",
             "\xef\xbb[1]",
             " \xef\xbb\xbf[1]",
             "\xef\xbb\xbf",
             // numbers
             "[-0, 0.5e-3, 1E+2, 18446744073709551616, -9223372036854775809, 1e-400]",
             "123456789012345678901234567890",
             "-",
             "-a",
             "2.",
             "0x10",
             // plain runs longer than a word, with the special byte at every offset
             "\"abcdefghijklmnopq\"",
             "\"abcdefgh\x01ijklmnop\"",
             "\"abcdefghi\\\"jklmnop\"",
             "\"abcdefghij\x7f\xc3\xa9klmnop\"",
             "\"abcdefghijk\xc3\"",
         }) {
        EXPECT_EQ(skipFailure(text), parseFailure(text)) << text;
    }
    // A NUL byte ends the text where a token could begin, and nowhere else.
    for (const QByteArray &text :
         {QByteArray("[1] \0 x", 7), QByteArray("[1,\0]", 5), QByteArray("\"a\0\"", 4)})
        EXPECT_EQ(skipFailure(text), parseFailure(text)) << text.toStdString();
    EXPECT_EQ(skipFailure(QByteArray("[1] \0 x", 7)), std::nullopt);
    // An unexpected string is refused where it begins, not where the parser's token ends.
    EXPECT_EQ(skipFailure("{\"a\":1 \"b\":2}"), 7u);
}

TEST(JsonPullReaderTest, LimitsNestingWhereTheParserDoes)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_EQ(skipFailure(nested(512)), std::nullopt);
    EXPECT_EQ(skipFailure(nested(513)), parseFailure(nested(513)));
    EXPECT_EQ(skipFailure(R"({"a":[{"b":[]}]})", 3), 11u);
    EXPECT_EQ(skipFailure(R"([{"a":"[[[[\"[["}])", 2), std::nullopt);
    EXPECT_EQ(skipFailure(QByteArray(1'000'000, '[')), 512u);
}

TEST(JsonPullReaderTest, ReadsStringsDecodedAndNumbersOfTheParsersKinds)
{
    JsonPullReader reader(R"( {"k\u00e9y":["plain","a\"b\\c\/d\b\f\n\r\t",)"
                          R"("\ud83d\ude00\u0000é",0,-5,18446744073709551615,)"
                          R"(18446744073709551616,-9223372036854775809,1e-400,700000000.125,)"
                          R"(true,false,null]} )");
    ASSERT_EQ(reader.nextKind(), ValueKind::object);
    reader.beginObject();
    ASSERT_TRUE(reader.nextMember());
    EXPECT_EQ(reader.key(), "k\xc3\xa9y");
    reader.beginArray();
    using namespace std::string_view_literals;
    for (const std::string_view expected :
         {"plain"sv, "a\"b\\c/d\b\f\n\r\t"sv, "\xf0\x9f\x98\x80\0\xc3\xa9"sv}) {
        ASSERT_TRUE(reader.nextElement());
        EXPECT_EQ(reader.nextKind(), ValueKind::string);
        EXPECT_EQ(reader.string(), expected);
    }
    for (const char *expected : {"0", "-5", "18446744073709551615", "18446744073709551616",
                                 "-9223372036854775809", "1e-400", "700000000.125"}) {
        ASSERT_TRUE(reader.nextElement());
        EXPECT_EQ(reader.number().toValue(), parseJson(expected)) << expected;
    }
    ASSERT_TRUE(reader.nextElement());
    EXPECT_TRUE(reader.boolean());
    ASSERT_TRUE(reader.nextElement());
    EXPECT_FALSE(reader.boolean());
    ASSERT_TRUE(reader.nextElement());
    EXPECT_EQ(reader.nextKind(), ValueKind::null);
    reader.null();
    EXPECT_FALSE(reader.nextElement());
    EXPECT_FALSE(reader.nextMember());
    reader.finish();
}

TEST(JsonPullReaderTest, SkippedValueIsTheValuesOwnBytes)
{
    JsonPullReader reader(R"({"a": {"b":[1,"}"]} ,"c":2})");
    reader.beginObject();
    ASSERT_TRUE(reader.nextMember());
    EXPECT_EQ(reader.skippedValue(), QByteArrayView(R"({"b":[1,"}"]})"));
    ASSERT_TRUE(reader.nextMember());
    EXPECT_EQ(reader.key(), "c");
    EXPECT_EQ(reader.skippedValue(), QByteArrayView("2"));
    EXPECT_FALSE(reader.nextMember());
}

TEST(JsonPullReaderTest, StoredFormsGiveTheValueReadersResultsAndErrors)
{
    // Each text read by both readers: the same value, or the same error.
    const auto same = [](const char *text, auto readPulled, auto readValue) {
        JsonPullReader reader(text);
        using Result = decltype(readValue(parseJson(text)));
        std::optional<Result> pulled;
        std::optional<JsonDecodingError> pulledError;
        try {
            pulled = readPulled(reader);
            reader.finish(); // the whole value was read, even when it was refused
        } catch (const JsonDecodingError &error) {
            pulledError = error;
            reader.finish();
        }
        std::optional<Result> value;
        std::optional<JsonDecodingError> valueError;
        try {
            value = readValue(parseJson(text));
        } catch (const JsonDecodingError &error) {
            valueError = error;
        }
        EXPECT_EQ(pulled, value) << text;
        EXPECT_EQ(pulledError, valueError) << text;
    };
    for (const char *text : {"\"t\"", "5", "[\"t\"]", "{\"a\":[1]}", "\"\xef\xbb\xbft\""})
        same(
            text, [](auto &r) { return readString(r, "k"); },
            [](const Value &v) { return stringFromValue(v, "k"); });
    for (const char *text : {"700000000.125", "-3", "18446744073709551615", "\"now\"", "true"})
        same(
            text, [](auto &r) { return readDate(r, "k"); },
            [](const Value &v) { return dateFromValue(v, "k"); });
    for (const char *text : {"\"1b4e28ba-2fa1-11d2-883f-0016d3cca427\"", "\"1B4E28BA\"",
                             "\"\xef\xbb\xbf"
                             "1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"",
                             "[]"})
        same(
            text, [](auto &r) { return readUuid(r, "k"); },
            [](const Value &v) { return uuidFromValue(v, "k"); });
    for (const char *text :
         {"5", "-5", "5.0", "5.5", "1e3", "9223372036854775807", "9223372036854775808",
          "-9223372036854775809", "1e300", "\"5\"", "null"})
        same(
            text, [](auto &r) { return readInt64(r, "k"); },
            [](const Value &v) { return int64FromValue(v, "k"); });
    for (const char *text : {"true", "false", "0", "{}"})
        same(
            text, [](auto &r) { return readBoolean(r, "k"); },
            [](const Value &v) { return boolFromValue(v, "k"); });
    for (const char *text : {"[]", "[\"a\",\"b\"]", "[\"a\",null,3]", "\"a\"", "[[\"a\"]]"})
        same(
            text, [](auto &r) { return readStringList(r, "k"); },
            [](const Value &v) { return stringListFromValue(v, "k"); });
}

TEST(JsonPullReaderTest, DecodedMemberTakesTheLastValueAndKeepsItsErrorForLater)
{
    JsonPullReader reader(R"({"a":"x","a":5,"b":"y","b":"z","c":null,"d":"w","d":null})");
    DecodedMember<QString> a, b, c, d, missing;
    reader.beginObject();
    while (reader.nextMember()) {
        DecodedMember<QString> &member = reader.key() == "a"   ? a
                                         : reader.key() == "b" ? b
                                         : reader.key() == "c" ? c
                                                               : d;
        const std::string key(reader.key());
        member.read(reader, [&] { return readString(reader, key); });
    }
    reader.finish();
    const JsonDecodingError error = decodingErrorOf([&] { (void)std::move(a).optional(); });
    EXPECT_EQ(error,
              JsonDecodingError::typeMismatch(QStringLiteral("a"), QStringLiteral("string")));
    EXPECT_EQ(std::move(b).required("b"), QStringLiteral("z"));
    EXPECT_EQ(std::move(c).optional(), std::nullopt);
    EXPECT_EQ(std::move(d).optional(), std::nullopt);
    EXPECT_EQ(decodingErrorOf([&] { (void)std::move(missing).required("e"); }),
              JsonDecodingError::keyNotFound(QStringLiteral("e")));
}

} // namespace
} // namespace pellora::json
