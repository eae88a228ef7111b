// HTML copied from browsers: its plain text and its Markdown form.

#include "FuzzSupport.h"

#include "model/ClipboardTextTransformation.h"
#include "model/ContentText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        (void)htmlPlainText(bytes);
        (void)markdownFromHTML(QString::fromUtf8(bytes));
    });
    return 0;
}
