// Images copied from other applications or read back from the history.

#include "FuzzSupport.h"

#include "platform/image/ImageDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        (void)announcedImageSize(bytes);
        // A smaller bound than the program's keeps each run within the fuzzer's memory.
        ImageDecodingOptions options;
        options.maximumPixels = 4LL * 1024 * 1024;
        options.appliesOrientation = true;
        (void)decodeBoundedImage(bytes, options);
    });
    return 0;
}
