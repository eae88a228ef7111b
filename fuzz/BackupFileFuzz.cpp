// Backup files chosen by the user: any bytes, with or without a password.

#include "FuzzSupport.h"

#include "backup/PortableBackupService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    // Named parts, not a structured binding: lambdas capture these on every compiler.
    const auto parts = fuzz::splitInTwo(fuzz::bytesOf(data, size));
    const QByteArray &archive = parts.first;
    const QByteArray &password = parts.second;
    PortableBackupService service;
    // Small limits keep a run within the fuzzer's memory; the checks are the same.
    service.maximumArchiveBytes = 8 * 1024 * 1024;
    service.maximumRepresentationBytes = 4 * 1024 * 1024;
    fuzz::expectingOwnErrors(
        [&] { (void)service.validateArchive(archive, QString::fromUtf8(password), {}); });
    return 0;
}
