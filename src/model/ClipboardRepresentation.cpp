#include "model/ClipboardRepresentation.h"

#include "model/ClipboardDataError.h"
#include "platform/crypto/Crypto.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/PosixFileSystem.h"

#include <QBuffer>
#include <algorithm>
#include <utility>

namespace pellora {

namespace {

const FileSystem &localFileSystem()
{
    static const PosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace

ClipboardRepresentation::ClipboardRepresentation(QString type, QByteArray data)
    : type(std::move(type))
    , byteCount(data.size())
    , contentHash(contentHashOf(data))
    , inMemoryData(std::move(data))
{
}

QString FileLocation::path() const
{
    if (relativePath.isEmpty())
        return folder;
    RelativePath::TextBuffer buffer;
    const QStringView relative = relativePath.text(buffer);
    QString path;
    path.reserve(folder.size() + 1 + relative.size());
    path.append(folder).append(u'/').append(relative);
    return path;
}

ClipboardRepresentation::ClipboardRepresentation(QString type, std::int64_t byteCount,
                                                 ContentHash contentHash,
                                                 std::optional<QByteArray> inMemoryData,
                                                 std::optional<QUrl> backingFileURL)
    : type(std::move(type))
    , byteCount(byteCount)
    , contentHash(std::move(contentHash))
    , inMemoryData(std::move(inMemoryData))
{
    if (backingFileURL)
        backingFile = FileLocation{backingFileURL->toLocalFile(), {}};
}

ClipboardRepresentation ClipboardRepresentation::inFile(QString type, std::int64_t byteCount,
                                                        ContentHash contentHash, FileLocation file)
{
    ClipboardRepresentation representation(std::move(type), byteCount, std::move(contentHash),
                                           std::nullopt, std::nullopt);
    representation.backingFile = std::move(file);
    return representation;
}

std::optional<QUrl> ClipboardRepresentation::backingFileURL() const
{
    if (!backingFile)
        return std::nullopt;
    return QUrl::fromLocalFile(backingFile->path());
}

QByteArray ClipboardRepresentation::loadData() const
{
    return loadData(localFileSystem());
}

QByteArray ClipboardRepresentation::loadData(const FileSystem &fileSystem) const
{
    if (inMemoryData)
        return *inMemoryData;
    if (!backingFile)
        throw ClipboardDataError::missingBackingFile(type);

    QByteArray bytes;
    const QString path = backingFile->path();
    try {
        if (const std::optional<std::int64_t> offset = backingFile->offset) {
            // Only what the file holds is read: a count that the file cannot give is told as
            // the size it gives, before any room is made for it.
            const std::int64_t fileSize = fileSystem.fileSize(path);
            const std::int64_t available = fileSize - std::min(*offset, fileSize);
            if (available < byteCount)
                throw ClipboardDataError::sizeMismatch(type, byteCount, available);
            bytes = fileSystem.readFilePart(path, *offset, qsizetype(byteCount));
        } else {
            bytes = fileSystem.readFile(path);
        }
    } catch (const FileSystemError &error) {
        throw ClipboardDataError::cannotRead(type, error.errorDescription());
    }
    // The size is checked first: it is cheap and names both numbers.
    if (bytes.size() != byteCount)
        throw ClipboardDataError::sizeMismatch(type, byteCount, bytes.size());
    if (contentHashOf(bytes) != contentHash)
        throw ClipboardDataError::hashMismatch(type);
    return bytes;
}

json::Value ClipboardRepresentation::toJson() const
{
    json::Value object = json::Value::object();
    object["type"] = json::stringValue(type);
    object["data"] = json::bytesValue(loadData());
    return object;
}

ClipboardRepresentation ClipboardRepresentation::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value);
    QString type = reader.string("type");
    return ClipboardRepresentation(std::move(type), reader.bytes("data"));
}

std::size_t qHash(const ClipboardRepresentation &representation, std::size_t seed) noexcept
{
    return qHashMulti(seed, representation.type, representation.byteCount,
                      representation.contentHash);
}

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace pellora
