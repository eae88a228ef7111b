// The JSON reader under every stored form; what it accepts must write, and what it writes
// must read and write again unchanged. (One pass may normalise: a double -0 is written "-0",
// which reads back as the integer 0.)

#include "FuzzSupport.h"

#include "platform/json/Json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        const json::Value value = json::parseJson(bytes);
        const QByteArray written = json::writeJson(json::parseJson(json::writeJson(value)));
        if (json::writeJson(json::parseJson(written)) != written)
            std::abort();
    });
    return 0;
}
