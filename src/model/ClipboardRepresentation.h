#pragma once

#include "model/ContentHash.h"
#include "model/RelativePath.h"
#include "platform/json/Json.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace pellora {

class FileSystem;

// A local file's path as a folder and a path relative to it, joined only when asked for. The
// history's files share one folder text and the relative paths its records already hold, so
// the location of each of thousands of files costs no text of its own. An empty relative path
// means the folder is the whole path.
struct FileLocation {
    QString folder;
    RelativePath relativePath;
    // Where the bytes begin when the file holds more than them (a clip's representations share
    // one file); none: the file holds them alone.
    std::optional<std::int64_t> offset = std::nullopt;

    QString path() const;
    friend bool operator==(const FileLocation &a, const FileLocation &b)
    {
        return a.offset == b.offset && a.path() == b.path();
    }
};

// The bytes of one pasteboard type of one pasteboard item. The bytes live in memory (just
// captured, decoded, restored) or in a blob file of the history; the byte count and the
// SHA-256 digest travel with them so that a file read back is checked before use.
//
// Equality and hashing look only at type, byteCount and contentHash: an in-memory
// representation equals the file-backed one of the same content.
struct ClipboardRepresentation {
    QString type;
    std::int64_t byteCount = 0;
    // SHA-256 of the content, written as 64 lower-case hexadecimal digits.
    ContentHash contentHash;
    std::optional<QByteArray> inMemoryData;
    // Where the bytes lie when they are not in memory.
    std::optional<FileLocation> backingFile;

    // From bytes held in memory: count and digest computed from them. Never fails.
    ClipboardRepresentation(QString type, QByteArray data);
    // Field by field, as the history resolves file-backed representations.
    // backingFileURL: a local file URL.
    ClipboardRepresentation(QString type, std::int64_t byteCount, ContentHash contentHash,
                            std::optional<QByteArray> inMemoryData,
                            std::optional<QUrl> backingFileURL);
    // Bytes that lie in a file only.
    static ClipboardRepresentation inFile(QString type, std::int64_t byteCount,
                                          ContentHash contentHash, FileLocation file);

    // The backing file as a local file URL, made when asked for.
    std::optional<QUrl> backingFileURL() const;

    // The content bytes: the in-memory bytes as they are, else the backing file's bytes once
    // their size and digest match. Throws ClipboardDataError (missingBackingFile, cannotRead,
    // sizeMismatch, hashMismatch). Reads only; the file is never changed.
    QByteArray loadData() const;
    // The same, reading through the given file system.
    QByteArray loadData(const FileSystem &fileSystem) const;

    // {"type": ..., "data": Base64 of loadData()}. Throws the ClipboardDataError of loadData.
    json::Value toJson() const;
    // Requires "type" and "data"; the result holds its bytes in memory with count and digest
    // computed afresh. Throws json::JsonDecodingError.
    static ClipboardRepresentation fromJson(const json::Value &value);

    friend bool operator==(const ClipboardRepresentation &a, const ClipboardRepresentation &b)
    {
        return a.type == b.type && a.byteCount == b.byteCount && a.contentHash == b.contentHash;
    }
};

// Hash of type, byteCount and contentHash, in that order.
std::size_t qHash(const ClipboardRepresentation &representation, std::size_t seed = 0) noexcept;

// PNG bytes of an image; none for a null image or when encoding fails.
std::optional<QByteArray> pngData(const QImage &image);

} // namespace pellora

template <> struct std::hash<pellora::ClipboardRepresentation> {
    std::size_t operator()(const pellora::ClipboardRepresentation &r) const noexcept
    {
        return pellora::qHash(r);
    }
};
