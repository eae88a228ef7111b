// Desktop entry files chosen by the user or found in the application folders.

#include "FuzzSupport.h"

#include "platform/workspace/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArray bytes = fuzz::bytesOf(data, size).toByteArray();
    fuzz::expectingOwnErrors([&] {
        (void)DesktopEntry::parse(bytes, QStringLiteral("de_CH"));
        (void)DesktopEntry::parse(bytes, QStringLiteral("C"));
    });
    return 0;
}
