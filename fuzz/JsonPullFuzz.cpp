// The pull reader against the value parser: it accepts exactly what the parser accepts (the
// same nesting limit, the same strings and numbers) and reads the same values.

#include "FuzzSupport.h"

#include "platform/json/Json.h"
#include "platform/json/JsonPullReader.h"

#include <cstdlib>
#include <optional>

namespace {

using namespace pellora;

// The value the reader reads, built as the parser builds it: a repeated key keeps its first
// place and takes the last value.
json::Value pulledValue(json::JsonPullReader &reader)
{
    switch (reader.nextKind()) {
    case json::JsonPullReader::ValueKind::object: {
        json::Value object(json::Value::value_t::object);
        reader.beginObject();
        while (reader.nextMember()) {
            const std::string key(reader.key());
            object[key] = pulledValue(reader);
        }
        return object;
    }
    case json::JsonPullReader::ValueKind::array: {
        json::Value array(json::Value::value_t::array);
        reader.beginArray();
        while (reader.nextElement())
            array.push_back(pulledValue(reader));
        return array;
    }
    case json::JsonPullReader::ValueKind::string:
        return json::Value(std::string(reader.string()));
    case json::JsonPullReader::ValueKind::number:
        return reader.number().toValue();
    case json::JsonPullReader::ValueKind::boolean:
        return json::Value(reader.boolean());
    case json::JsonPullReader::ValueKind::null:
        reader.null();
        break;
    }
    return json::Value(nullptr);
}

std::optional<QByteArray> writtenOrNone(QByteArrayView bytes, bool pulled)
{
    constexpr int maxDepth = 64; // small, so that the limit itself is reached often
    try {
        if (!pulled)
            return json::writeJson(json::parseJson(bytes, {.maxDepth = maxDepth}));
        json::JsonPullReader reader(bytes, maxDepth);
        const json::Value value = pulledValue(reader);
        reader.finish();
        // Skipping checks as much as reading does.
        json::JsonPullReader skipping(bytes, maxDepth);
        if (skipping.skippedValue().size() == 0)
            std::abort();
        skipping.finish();
        return json::writeJson(value);
    } catch (const json::JsonParseError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes = pellora::fuzz::bytesOf(data, size);
    if (writtenOrNone(bytes, false) != writtenOrNone(bytes, true))
        std::abort();
    return 0;
}
