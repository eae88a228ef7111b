// A whole history folder as it may be found after a crash or an edit: the manifest and its
// recovery copy are the input, next to one good blob file. Opening must give a usable
// history (or the store's own error), and recording into it must still work.

#include "FuzzSupport.h"

#include "model/ClipboardItem.h"
#include "platform/clock/ManualClock.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const auto [manifest, recovery] = fuzz::splitInTwo(fuzz::bytesOf(data, size));
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString root = folder.path() + QStringLiteral("/History");
    writeFile(root + QStringLiteral("/History.json"), manifest);
    if (!recovery.isEmpty())
        writeFile(root + QStringLiteral("/History.backup.json"), recovery);
    // The blob the seed manifests name, so a good manifest resolves to a readable clip.
    writeFile(root + QStringLiteral("/Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/0-0.blob"),
              QByteArrayLiteral("hello"));

    PosixFileSystem fileSystem;
    ManualClock clock;
    fuzz::expectingOwnErrors([&] {
        ClipboardHistoryStore store(QUrl::fromLocalFile(root), fileSystem, clock);
        (void)store.listClips();
        const QString text = QStringLiteral("after opening");
        const ClipboardItem item({
            .id = QUuid::createUuid(),
            .createdAt = clock.now(),
            .lastCopiedAt = clock.now(),
            .kind = ClipboardItem::Kind::text,
            .title = text,
            .items = {ClipboardPayloadItem(
                {ClipboardRepresentation(PasteboardType::string, text.toUtf8())})},
        });
        (void)store.record(item, HistoryLimits(), 1 << 20, 1 << 20);
        (void)store.listClips();
    });
    return 0;
}
