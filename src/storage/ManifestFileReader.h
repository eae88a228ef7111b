#pragma once

#include "storage/HistoryFileWriter.h"
#include "storage/StoredManifest.h"

#include <QString>
#include <cstdint>

namespace pellora {

class FileSystem;

// Reads "History.json" or its recovery copy when a history opens. A file is good when it can
// be read, decodes and is of the current version; why one is bad does not matter, for it is
// moved aside whole either way.
//
// Memory stays bounded whatever a damaged file holds: a file larger than the largest one
// written is bad unread, and one larger than readWholeBytes is first checked part by part
// (StoredManifest::check), holding one part and one clip at a time; only a file found good is
// then read whole and built. A good manifest up to readWholeBytes is read as before, once.
class ManifestFileReader {
public:
    enum class State { missing, bad, good };
    struct Result {
        State state = State::missing;
        StoredManifest manifest;
    };

    // Above the manifest of 100,000 clips (some 107 MB), so that such a history opens with
    // one read, as it always has; a damaged file up to this size is read whole before it is
    // refused. Parts stay below the allocator's threshold for mapping memory of its own: a
    // larger buffer freed would raise that threshold and leave the manifest read next in
    // fragments that are never given back.
    static constexpr std::int64_t defaultReadWholeBytes = std::int64_t(128) << 20;
    static constexpr qsizetype defaultPartBytes = qsizetype(64) << 10;

    explicit ManifestFileReader(
        const FileSystem &fileSystem, std::int64_t readWholeBytes = defaultReadWholeBytes,
        qsizetype partBytes = defaultPartBytes,
        std::int64_t largestBytes = HistoryFileWriter::maximumManifestBytes);

    Result read(const QString &path) const;

private:
    const FileSystem &m_fileSystem;
    std::int64_t m_readWholeBytes;
    qsizetype m_partBytes;
    std::int64_t m_largestBytes;
};

} // namespace pellora
