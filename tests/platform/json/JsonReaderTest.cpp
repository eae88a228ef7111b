#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace pellora::json {
namespace {

std::size_t errorPosition(QByteArrayView bytes, ParseOptions options = {})
{
    try {
        parseJson(bytes, options);
    } catch (const JsonParseError &error) {
        return error.position();
    }
    ADD_FAILURE() << "parsed: " << bytes.toByteArray().toStdString();
    return 0;
}

TEST(JsonReaderTest, AcceptsFragmentsUnlessTold)
{
    EXPECT_EQ(parseJson("1"), Value(1));
    EXPECT_EQ(parseJson(" \"a\\/b\" "), Value("a/b"));
    EXPECT_EQ(parseJson("true"), Value(true));
    EXPECT_TRUE(parseJson("null").is_null());
    EXPECT_FALSE(isValidJsonDocument(parseJson("2.5")));
    EXPECT_TRUE(isValidJsonDocument(parseJson("[]")));
    EXPECT_TRUE(isValidJsonDocument(parseJson("{}")));

    const ParseOptions documentsOnly{.allowFragments = false};
    EXPECT_THROW(parseJson("1", documentsOnly), JsonParseError);
    EXPECT_EQ(parseJson("[1]", documentsOnly), Value::array({1}));
}

TEST(JsonReaderTest, KeepsNumberKinds)
{
    const Value numbers =
        parseJson("[5,-5,9223372036854775807,-9223372036854775808,18446744073709551615,"
                  "18446744073709551616,-9223372036854775809,1.0,1e2,700000000.125]");
    EXPECT_EQ(numbers[0].get<std::int64_t>(), 5);
    EXPECT_TRUE(numbers[1].is_number_integer());
    EXPECT_EQ(numbers[2].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(numbers[3].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(numbers[4].is_number_unsigned());
    EXPECT_EQ(numbers[4].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    for (int index : {5, 6, 7, 8, 9})
        EXPECT_TRUE(numbers[index].is_number_float()) << index;
    EXPECT_EQ(numbers[5].get<double>(), 18446744073709551616.0);
    EXPECT_EQ(numbers[9].get<double>(), 700000000.125);
}

TEST(JsonReaderTest, KeepsNumberTextWhenAskedAndWritesItBackAsItWas)
{
    const ParseOptions keepingText{.keepsNumberText = true};
    // Numbers next to strings that look like numbers, escaped quotes and keys with digits.
    const QByteArray text = "{\"k1\":[12345678901234567890123,1.0,1e3,-0,0.10,-2E-7,5],"
                            "\"s\":\"\\\"-12\",\"t\":-9223372036854775809,\"u\":[true,null]}";
    const Value kept = parseJson(text, keepingText);
    EXPECT_TRUE(isNumberText(kept["k1"][0]));
    EXPECT_TRUE(isNumberText(kept["k1"][6]));
    EXPECT_EQ(kept["s"], Value("\"-12"));
    EXPECT_EQ(writeJson(kept), text);
    EXPECT_EQ(writeJson(kept, {.sortedKeys = true, .prettyPrinted = true}),
              "{\n  \"k1\" : [\n    12345678901234567890123,\n    1.0,\n    1e3,\n    -0,\n"
              "    0.10,\n    -2E-7,\n    5\n  ],\n  \"s\" : \"\\\"-12\",\n"
              "  \"t\" : -9223372036854775809,\n  \"u\" : [\n    true,\n    null\n  ]\n}");
    // Fragments too; the default still gives numbers.
    EXPECT_EQ(writeJson(parseJson(" 1.50 ", keepingText)), "1.50");
    EXPECT_EQ(parseJson("1.0"), Value(1.0));
    EXPECT_FALSE(isNumberText(Value::binary({'1'})));
}

TEST(JsonReaderTest, KeepsMemberOrderAndReadsBackWhatWasWritten)
{
    const QByteArray text =
        R"({"z":[1,-2,3.5,"\u00e9\ud83d\ude00\n",null,false],"a":{"y":{},"b":[]}})";
    const Value value = parseJson(text);
    EXPECT_EQ(value.begin().key(), "z");
    EXPECT_EQ(value["z"][3].get<std::string>(), "é😀\n");
    EXPECT_EQ(writeJson(value).toStdString(),
              QByteArray(text).replace("\\u00e9\\ud83d\\ude00", "é😀").toStdString());
    // Ordered values compare member order too, so compare the sorted forms.
    const WriteOptions sorted{.sortedKeys = true};
    EXPECT_EQ(
        writeJson(parseJson(writeJson(value, {.sortedKeys = true, .prettyPrinted = true})), sorted),
        writeJson(value, sorted));
}

// Objects both below and far above the size where keys get indexed: every member in its
// written place, and a repeated key keeps its first place and its last value. A reader that
// regrows or searches its members per key would take minutes over the large one.
TEST(JsonReaderTest, ReadsObjectsOfAnySizeInOrderWithTheLastOfARepeatedKey)
{
    for (const int count : {3, 15, 16, 17, 100'000}) {
        QByteArray text = "{";
        for (int index = 0; index < count; ++index)
            text += "\"k" + QByteArray::number(index) + "\":[" + QByteArray::number(index) + "],";
        text += "\"k0\":\"last\",\"k1\":{\"k1\":1,\"k1\":2}}";
        const Value value = parseJson(text);
        ASSERT_EQ(value.size(), std::size_t(count)) << count;
        int index = 0;
        for (const auto &[key, member] : value.items()) {
            ASSERT_EQ(key, "k" + std::to_string(index)) << count;
            if (index > 1) {
                ASSERT_EQ(member, Value::array({index})) << count;
            }
            ++index;
        }
        EXPECT_EQ(value["k0"], "last");
        EXPECT_EQ(value["k1"], Value::object({{"k1", 2}}));
    }
}

TEST(JsonReaderTest, RefusesMalformedInputWithPosition)
{
    const std::pair<const char *, std::size_t> cases[] = {
        {"", 0},         {"   ", 3},        {"{", 1},           {"[1,x]", 3},
        {"[1,]", 3},     {"{\"a\":1,}", 7}, {"[1] x", 4},       {"'a'", 0},
        {"{a:1}", 1},    {"NaN", 0},        {"01", 1},          {"[1e400]", 5},
        {"\"a\tb\"", 2}, {"/* c */ 1", 0},  {"\"\\ud800\"", 7}, {"[1 2]", 3},
    };
    for (const auto &[text, position] : cases)
        EXPECT_EQ(errorPosition(text), position) << text;
}

TEST(JsonReaderTest, RefusesInvalidUtf8)
{
    for (const char *bad : {"\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"",
                            "\"\xf4\x90\x80\x80\"", "[\xc3\xa9]"}) {
        EXPECT_THROW(parseJson(bad), JsonParseError) << bad;
    }
    EXPECT_EQ(parseJson("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"").get<std::string>(), "é€😀");
}

TEST(JsonReaderTest, LimitsNesting)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_NO_THROW(parseJson(nested(512)));
    EXPECT_EQ(errorPosition(nested(513)), 512u);
    EXPECT_EQ(errorPosition(nested(3), {.maxDepth = 2}), 2u);
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseJson(R"([{"a":"[[[[\"[["}])", {.maxDepth = 2}));
    // Hostile input far beyond the limit fails cleanly, mixed or not.
    EXPECT_THROW(parseJson(QByteArray(1'000'000, '[')), JsonParseError);
    EXPECT_THROW(parseJson(QByteArray(200'000, '[').replace("[[", "[{\"k\":")), JsonParseError);
}

TEST(JsonReaderTest, ParseErrorReadsAsBadFormat)
{
    try {
        parseJson("{");
        FAIL();
    } catch (const JsonParseError &error) {
        EXPECT_EQ(
            error.errorDescription(),
            QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
        EXPECT_FALSE(error.detail().isEmpty());
        EXPECT_STREQ(error.what(),
                     "The data couldn’t be read because it isn’t in the correct format.");
    }
}

} // namespace
} // namespace pellora::json
