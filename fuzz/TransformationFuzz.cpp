// Every text transformation over any text (and any HTML beside it).

#include "FuzzSupport.h"

#include "model/ClipboardTextTransformation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    // Named parts, not a structured binding: lambdas capture these on every compiler.
    const auto parts = fuzz::splitInTwo(fuzz::bytesOf(data, size));
    const QByteArray &text = parts.first;
    const QByteArray &html = parts.second;
    const QString plainText = QString::fromUtf8(text);
    const std::optional<QString> htmlText =
        html.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(html));
    for (const ClipboardTextTransformation transformation : allClipboardTextTransformations)
        fuzz::expectingOwnErrors(
            [&] { (void)applyTextTransformation(transformation, plainText, htmlText); });
    return 0;
}
