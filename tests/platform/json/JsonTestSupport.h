#pragma once

#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellora::json::test {

// The JsonDecodingError that decode throws; a test failure when it throws none.
inline JsonDecodingError decodingErrorOf(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const JsonDecodingError &error) {
        return error;
    }
    ADD_FAILURE() << "decoded without error";
    return JsonDecodingError::keyNotFound({});
}

} // namespace pellora::json::test
