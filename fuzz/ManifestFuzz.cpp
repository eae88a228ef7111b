// The history manifest as it may be found on disk: truncated, edited or damaged.

#include "FuzzSupport.h"

#include "platform/json/Json.h"
#include "storage/StoredManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] { (void)StoredManifest::decode(bytes); });
    return 0;
}
