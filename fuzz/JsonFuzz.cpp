// The JSON reader under every stored form; what it accepts must write and read back
// to the same value.

#include "FuzzSupport.h"

#include "platform/json/Json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        const json::Value value = json::parseJson(bytes);
        const QByteArray written = json::writeJson(value);
        if (json::writeJson(json::parseJson(written)) != written)
            std::abort();
    });
    return 0;
}
