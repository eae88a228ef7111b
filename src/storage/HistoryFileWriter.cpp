#include "storage/HistoryFileWriter.h"

#include "platform/foundation/Error.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"

#include <algorithm>
#include <cerrno>

namespace pellora {

namespace {

// A journal shorter than this is never worth a rewrite of the manifest.
constexpr qsizetype smallestJournalWorthRewriting = 64 * 1024;

} // namespace

QString describeError(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->errorDescription();
    return QString::fromUtf8(error.what());
}

bool isOutOfSpace(const FileSystemError &error)
{
    return error.errorNumber() == ENOSPC || error.errorNumber() == EDQUOT;
}

HistoryFileWriter::HistoryFileWriter(FileSystem &fileSystem, Files files,
                                     std::optional<std::int64_t> generation, qsizetype manifestSize,
                                     qsizetype journalSize, std::int64_t maximumBytes)
    : m_fileSystem(fileSystem)
    , m_files(std::move(files))
    , m_maximumBytes(maximumBytes)
    , m_generation(generation)
    , m_manifestSize(manifestSize)
    , m_journalSize(journalSize)
{
}

bool HistoryFileWriter::journalOutgrows(qsizetype moreBytes) const
{
    return m_journalSize + moreBytes > std::max(smallestJournalWorthRewriting, m_manifestSize / 2);
}

std::optional<QString> HistoryFileWriter::writeWhole(const StoredManifest &manifest)
{
    // The clips are shared, not copied.
    StoredManifest stamped = manifest;
    stamped.generation = m_generation.value_or(0) + 1;
    // A change alters a clip or two: the last save's size (and a little room) is close.
    const QByteArray bytes = stamped.encoded(std::max<qsizetype>(
        m_manifestSize + m_manifestSize / 16 + 4096, 64 + stamped.clips.size() * 768));
    if (bytes.size() > m_maximumBytes)
        throw FileSystemError(FileOperation::write, m_files.manifest, EFBIG, {},
                              historyStoreTexts().manifestTooLarge);
    try {
        m_fileSystem.writeFileAtomically(m_files.manifest, bytes);
    } catch (const FileSystemError &error) {
        // Renamed into place, its folder not synced: the save has failed, but the manifest
        // there is this generation, which an older journal must not be appended to (it would
        // never be applied to it). The next change starts a journal that names this one.
        if (error.operation() == FileOperation::syncFolder) {
            m_manifestSize = bytes.size();
            m_generation = stamped.generation;
            m_journalSize = 0;
        }
        throw;
    }
    m_manifestSize = bytes.size();
    m_generation = stamped.generation;
    std::optional<QString> notice;
    try {
        m_fileSystem.writeFileAtomically(m_files.backupManifest, bytes);
    } catch (const std::exception &error) {
        notice = historyStoreTexts().recoveryCopyNotUpdated + describeError(error);
    }
    // The manifest holds every change the journal held.
    m_journalSize = 0;
    try {
        if (m_fileSystem.exists(m_files.journal)) {
            m_fileSystem.removeItem(m_files.journal);
            m_fileSystem.syncFolder(m_files.root);
        }
    } catch (const std::exception &) {
        // A journal left behind names an older generation: it is never applied to this
        // manifest, and the next journal replaces it.
    }
    return notice;
}

void HistoryFileWriter::appendToJournal(const QByteArray &lines)
{
    Q_ASSERT(acceptsChanges());
    if (lines.isEmpty())
        return;
    if (m_journalSize == 0) {
        const QByteArray bytes = JournalHeader{.generation = *m_generation}.encodedLine() + lines;
        m_fileSystem.writeFileAtomically(m_files.journal, bytes);
        m_journalSize = bytes.size();
        return;
    }
    m_fileSystem.appendToFile(m_files.journal, lines);
    m_journalSize += lines.size();
}

} // namespace pellora
