// Rich text from other applications and from stored clips.

#include "FuzzSupport.h"

#include "model/ContentText.h"
#include "platform/rtf/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes = pellora::fuzz::bytesOf(data, size);
    pellora::fuzz::expectingOwnErrors([&] {
        (void)pellora::rtf::rtfPlainText(bytes);
        (void)pellora::rtfDocumentText(bytes);
    });
    return 0;
}
