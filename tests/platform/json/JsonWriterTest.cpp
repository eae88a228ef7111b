#include "platform/json/Json.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pellora::json {
namespace {

// Written JSON as text, so a failing comparison prints readably.
std::string written(const Value &value, WriteOptions options = {})
{
    return writeJson(value, options).toStdString();
}

Value sample()
{
    // Members deliberately out of order, nested both ways, with empty containers.
    return Value::parse(R"({"b":[1,{"z":null,"a":true}],"a":{},"c":[],"é":"x","B":2.5})");
}

TEST(JsonWriterTest, WritesCompactSortedAndPrettyForms)
{
    struct Case {
        const char *name;
        WriteOptions options;
        const char *expected;
    };
    const Case cases[] = {
        {"insertion order", {}, R"({"b":[1,{"z":null,"a":true}],"a":{},"c":[],"é":"x","B":2.5})"},
        {"sorted by byte",
         {.sortedKeys = true},
         R"({"B":2.5,"a":{},"b":[1,{"a":true,"z":null}],"c":[],"é":"x"})"},
        {"pretty and sorted",
         {.sortedKeys = true, .prettyPrinted = true},
         "{\n"
         "  \"B\" : 2.5,\n"
         "  \"a\" : {},\n"
         "  \"b\" : [\n"
         "    1,\n"
         "    {\n"
         "      \"a\" : true,\n"
         "      \"z\" : null\n"
         "    }\n"
         "  ],\n"
         "  \"c\" : [],\n"
         "  \"é\" : \"x\"\n"
         "}"},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(written(sample(), testCase.options), testCase.expected) << testCase.name;

    EXPECT_EQ(written(Value::object(), {.prettyPrinted = true}), "{}");
    EXPECT_EQ(written(Value::array(), {.prettyPrinted = true}), "[]");
    EXPECT_EQ(written(Value("top"), {.prettyPrinted = true}), "\"top\"");
}

TEST(JsonWriterTest, EscapesOnlyWhatJsonRequiresPlusSlashes)
{
    const std::string text = "a/b \"q\" \\ \b\f\n\r\t \x01\x1f\x7f é € 😀 \u2028";
    EXPECT_EQ(
        written(Value(text)),
        std::string("\"a\\/b \\\"q\\\" \\\\ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f é € 😀 \u2028\""));
    EXPECT_EQ(written(Value("a/b"), {.escapeSlashes = false}), "\"a/b\"");
    // Keys are strings like any other.
    EXPECT_EQ(written(Value::object({{"x/y\n", 1}})), "{\"x\\/y\\n\":1}");
    // A NUL inside a string survives as an escape.
    EXPECT_EQ(written(Value(std::string("a\0b", 3))), "\"a\\u0000b\"");
}

TEST(JsonWriterTest, RefusesStringsThatAreNotUtf8)
{
    for (const char *bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80"})
        EXPECT_THROW(writeJson(Value(std::string(bad))), JsonWriteError) << bad;
}

TEST(JsonWriterTest, FormatsDoublesShortestInDecimalOrExponentForm)
{
    const std::pair<double, const char *> cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {700000000.0, "700000000"},
        {700000000.123456, "700000000.123456"},
        {1e-4, "0.0001"},
        {0.000123, "0.000123"},
        {9.99e-5, "9.99e-05"},
        {1e-5, "1e-05"},
        {9999999999999998.0, "9999999999999998"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {-1e100, "-1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {123456789012345.67, "123456789012345.67"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const auto &[number, expected] : cases) {
        EXPECT_EQ(formatDouble(number).toStdString(), expected);
        EXPECT_EQ(written(Value(number)), expected);
    }
}

TEST(JsonWriterTest, WritesIntegersAsIntegers)
{
    EXPECT_EQ(written(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(written(Value(std::numeric_limits<std::int64_t>::max())), "9223372036854775807");
    EXPECT_EQ(written(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(written(Value::array({0, -1, 42u})), "[0,-1,42]");
}

TEST(JsonWriterTest, RefusesNumbersJsonCannotHold)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(writeJson(Value::array({1, Value::object({{"x", bad}})})), JsonWriteError);
    }
    EXPECT_THROW(writeJson(Value::binary({1, 2})), JsonWriteError);
}

TEST(JsonWriterTest, StreamedValueEqualsTheWrittenValue)
{
    const Value value = Value::parse(R"({"clips":[{"createdAt":700000000.25,"id":"A\/B",
        "items":[{"representations":[{"byteCount":3,"type":"public.utf8-plain-text"}]}],
        "isPinned":false,"n":null,"q":[]},{}],"version":1})");
    for (bool pretty : {false, true}) {
        const WriteOptions options{.sortedKeys = true, .prettyPrinted = pretty};
        QByteArray streamed;
        JsonStreamWriter writer(&streamed, options);
        writer.beginObject();
        writer.key("clips");
        writer.beginArray();
        writer.beginObject();
        writer.key("createdAt");
        writer.value(700000000.25);
        writer.key(QStringLiteral("id"));
        writer.value(QStringLiteral("A/B"));
        writer.key("isPinned");
        writer.value(false);
        writer.key("items");
        writer.value(value["clips"][0]["items"]); // a whole sub-value
        writer.key("n");
        writer.nullValue();
        writer.key("q");
        writer.rawValue("[]");
        writer.endObject();
        writer.beginObject();
        writer.endObject();
        writer.endArray();
        writer.key("version");
        writer.value(1);
        EXPECT_FALSE(writer.isComplete());
        writer.endObject();
        EXPECT_TRUE(writer.isComplete());
        EXPECT_EQ(streamed.toStdString(), written(value, options)) << "pretty " << pretty;
    }
}

TEST(JsonWriterTest, StreamWriterWritesThroughADevice)
{
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    const std::string longText(100 * 1024, 'x'); // more than one buffer's worth
    {
        JsonStreamWriter writer(&device);
        writer.beginArray();
        writer.value(longText);
        writer.value(std::int64_t(-7));
        writer.endArray();
        writer.flush();
    }
    EXPECT_EQ(device.data().toStdString(), written(Value::array({longText, -7})));

    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    JsonStreamWriter failing(&readOnly);
    failing.value(true);
    EXPECT_THROW(failing.flush(), JsonWriteError);
}

TEST(JsonWriterTest, StreamWriterRefusesMisuse)
{
    QByteArray output;
    {
        JsonStreamWriter writer(&output);
        writer.beginObject();
        EXPECT_THROW(writer.value(1), JsonWriteError); // a value without a key
        EXPECT_THROW(writer.endArray(), JsonWriteError);
        writer.key("a");
        EXPECT_THROW(writer.key("b"), JsonWriteError);
        EXPECT_THROW(writer.endObject(), JsonWriteError); // a key without its value
        writer.value(1);
        writer.endObject();
        EXPECT_THROW(writer.value(2), JsonWriteError); // a second top-level value
        EXPECT_THROW(writer.endObject(), JsonWriteError);
    }
    EXPECT_EQ(output.toStdString(), R"({"a":1})");

    JsonStreamWriter nanWriter(&output);
    EXPECT_THROW(nanWriter.value(std::nan("")), JsonWriteError);
    EXPECT_FALSE(nanWriter.isComplete());
}

TEST(JsonWriterTest, WriteErrorHasItsDescription)
{
    EXPECT_EQ(
        JsonWriteError(QStringLiteral("x")).errorDescription(),
        QStringLiteral("The data couldn’t be written because it isn’t in the correct format."));
}

} // namespace
} // namespace pellora::json
