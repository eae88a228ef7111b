// One clipboard item in its JSON form.

#include "FuzzSupport.h"

#include "model/ClipboardItem.h"
#include "platform/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        const ClipboardItem item = ClipboardItem::fromJson(json::parseJson(bytes));
        (void)ClipboardItem::fromJson(item.toJson());
    });
    return 0;
}
