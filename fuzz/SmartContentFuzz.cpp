// Recognition of links, numbers, addresses, colours and JSON in copied text and QR payloads.

#include "FuzzSupport.h"

#include "model/SmartContent.h"

#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    // Named parts, not a structured binding: lambdas capture these on every compiler.
    const auto parts = fuzz::splitInTwo(fuzz::bytesOf(data, size));
    const QByteArray &text = parts.first;
    const QByteArray &payload = parts.second;
    fuzz::expectingOwnErrors([&] {
        const QStringList payloads =
            payload.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(payload)};
        (void)detectSmartContent(QString::fromUtf8(text), payloads,
                                 QLocale(QLocale::English, QLocale::UnitedStates));
        (void)detectSmartContent(QString::fromUtf8(text), payloads,
                                 QLocale(QLocale::German, QLocale::Germany));
    });
    return 0;
}
