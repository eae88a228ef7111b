#include "storage/ManifestFileReader.h"

#include "platform/filesystem/FileSystem.h"

#include <exception>
#include <functional>

namespace pellora {

ManifestFileReader::ManifestFileReader(const FileSystem &fileSystem, std::int64_t readWholeBytes,
                                       qsizetype partBytes, std::int64_t largestBytes)
    : m_fileSystem(fileSystem)
    , m_readWholeBytes(readWholeBytes)
    , m_partBytes(partBytes)
    , m_largestBytes(largestBytes)
{
}

ManifestFileReader::Result ManifestFileReader::read(const QString &path) const
{
    if (!m_fileSystem.exists(path))
        return {};
    try {
        const std::int64_t size = m_fileSystem.fileSize(path);
        if (size > m_largestBytes)
            return {State::bad, {}};
        QByteArray bytes;
        if (size > m_readWholeBytes) {
            std::int64_t offset = 0;
            const std::function<QByteArray()> nextPart = [&] {
                QByteArray part = m_fileSystem.readFilePart(path, offset, m_partBytes);
                offset += part.size();
                return part;
            };
            const StoredManifest::CheckedText checked = StoredManifest::check(nextPart);
            if (checked.version != StoredManifest::currentVersion)
                return {State::bad, {}};
            // What follows the value (zeros a crash left, say) is not read again.
            bytes = m_fileSystem.readFilePart(path, 0, qsizetype(checked.length));
        } else {
            bytes = m_fileSystem.readFile(path, m_largestBytes);
        }
        StoredManifest manifest = StoredManifest::decode(bytes);
        if (manifest.version != StoredManifest::currentVersion)
            return {State::bad, {}};
        return {State::good, std::move(manifest)};
    } catch (const std::exception &) {
        return {State::bad, {}};
    }
}

} // namespace pellora
