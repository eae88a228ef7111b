#pragma once

#include "platform/json/Json.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellora::json {

// What parseJsonObjectStreaming hands on, with the member's key.
struct StreamedObjectHandlers {
    // Members whose array is handed on element by element.
    std::vector<std::string_view> streamedArrays;
    // Every other member, and a streamed member whose value is not an array.
    std::function<void(const std::string &key, Value &&value)> onMember;
    // A streamed member's array begins (optional).
    std::function<void(const std::string &key)> onArrayBegin;
    // One element of a streamed array, in order.
    std::function<void(const std::string &key, Value &&element)> onElement;
};

// Reads a top-level object member by member without holding it whole: each element of a
// streamed array is built, handed on and dropped before the next is read, so a document of
// many records costs the memory of one record beside what the handlers keep. Repeated keys
// reach the handlers each time they occur. Throws JsonParseError (syntax, nesting deeper than
// maxDepth, counting the object as one level), JsonDecodingError::typeMismatch({}, "object")
// for any other top-level value, and what the handlers throw.
void parseJsonObjectStreaming(QByteArrayView bytes, const StreamedObjectHandlers &handlers,
                              int maxDepth = ParseOptions{}.maxDepth);

} // namespace pellora::json
