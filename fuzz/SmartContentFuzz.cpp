// Recognition of links, numbers, addresses, colours and JSON in copied text and QR payloads.

#include "FuzzSupport.h"

#include "model/SmartContent.h"

#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const auto [text, payload] = fuzz::splitInTwo(fuzz::bytesOf(data, size));
    fuzz::expectingOwnErrors([&] {
        const QStringList payloads =
            payload.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(payload)};
        (void)detectSmartContent(QString::fromUtf8(text), payloads, QLocale(QLocale::English,
                                                                            QLocale::UnitedStates));
        (void)detectSmartContent(QString::fromUtf8(text), payloads, QLocale(QLocale::German,
                                                                            QLocale::Germany));
    });
    return 0;
}
