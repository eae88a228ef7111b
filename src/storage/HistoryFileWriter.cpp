#include "storage/HistoryFileWriter.h"

#include "platform/foundation/Error.h"
#include "storage/HistoryStoreTexts.h"
#include "storage/ManifestJournal.h"
#include "storage/NewestClipsFile.h"

#include <algorithm>
#include <cerrno>

namespace pellora {

namespace {

// A journal shorter than this is never worth a rewrite of the manifest.
constexpr qsizetype smallestJournalWorthRewriting = 64 * 1024;
// A quiet history folds its journal into the manifest when the manifest is small, or once the
// journal is this share of it: rewriting a large history whole for a line or two of journal
// would write megabytes per copy, and a copy made meanwhile would wait for it.
constexpr qsizetype smallManifest = 1024 * 1024;
constexpr qsizetype journalShareWorthFoldingWhenQuiet = 64;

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

QString plainDescription(const std::exception &error)
{
    const auto *fileError = dynamic_cast<const FileSystemError *>(&error);
    if (!fileError)
        return describeError(error);
    if (isOutOfSpace(*fileError))
        return historyStoreTexts().diskFull;
    return historyStoreTexts().fileFailure.arg(fileError->reason());
}

HistoryFileWriter::HistoryFileWriter(FileSystem &fileSystem, Files files,
                                     std::optional<std::int64_t> generation, qsizetype manifestSize,
                                     JournalPosition journal, std::int64_t maximumBytes)
    : m_fileSystem(fileSystem)
    , m_files(std::move(files))
    , m_maximumBytes(maximumBytes)
    , m_generation(generation)
    , m_manifestSize(manifestSize)
    , m_journal(journal)
{
    if (m_journal.bytes == 0)
        m_journal = {};
}

bool HistoryFileWriter::acceptsChanges() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_manifestSize > 0 && m_generation.has_value();
}

bool HistoryFileWriter::hasJournal() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_journal.lines > 0;
}

bool HistoryFileWriter::journalOutgrowsManifest() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_journal.bytes > std::max(smallestJournalWorthRewriting, m_manifestSize / 2);
}

bool HistoryFileWriter::journalWorthFoldingWhenQuiet() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_journal.lines > 0 &&
           (m_manifestSize <= smallManifest ||
            m_journal.bytes * journalShareWorthFoldingWhenQuiet >= m_manifestSize);
}

HistoryFileWriter::FoldedLines HistoryFileWriter::linesHeldNow() const
{
    const std::lock_guard lock(m_journalMutex);
    return {.generation = m_journal.generation ? m_journal.generation : m_generation,
            .lines = m_journal.lines,
            .bytes = m_journal.bytes};
}

bool HistoryFileWriter::hasWrittenWhole() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_hasWrittenWhole;
}

std::optional<std::int64_t> HistoryFileWriter::generation() const
{
    const std::lock_guard lock(m_journalMutex);
    return m_generation;
}

std::optional<QString> HistoryFileWriter::writeWhole(const Snapshot &snapshot,
                                                     const Written &written)
{
    const std::lock_guard writing(m_manifestMutex);
    auto [stamped, folded] = snapshot();
    std::int64_t sizeBefore = 0;
    {
        const std::lock_guard lock(m_journalMutex);
        stamped.generation = m_generation.value_or(0) + 1;
        sizeBefore = m_manifestSize;
    }
    stamped.foldedJournal.reset();
    // Named even when the journal is empty: lines appended while this manifest is written go
    // into a journal of the generation before it.
    if (folded.generation)
        stamped.foldedJournal = StoredManifest::FoldedJournal{*folded.generation, folded.lines};
    // A change alters a clip or two: the last save's size (and a little room) is close.
    const QByteArray bytes = stamped.encoded(
        std::max<qsizetype>(sizeBefore + sizeBefore / 16 + 4096, 64 + stamped.clips.size() * 768));
    if (bytes.size() > m_maximumBytes)
        throw FileSystemError(FileOperation::write, m_files.manifest, EFBIG, {},
                              historyStoreTexts().manifestTooLarge);
    // Should its folder sync fail after the rename, the manifest on disk is this one or the one
    // before: the journal applies to both (this one names the lines of it that it holds), so
    // appends go on into it as they are.
    m_fileSystem.writeFileAtomically(m_files.manifest, bytes);
    {
        const std::lock_guard lock(m_journalMutex);
        m_manifestSize = bytes.size();
        m_generation = stamped.generation;
        m_hasWrittenWhole = true;
    }
    if (written)
        written();
    std::optional<QString> notice;
    try {
        m_fileSystem.writeFileAtomically(m_files.backupManifest, bytes);
    } catch (const std::exception &error) {
        notice = historyStoreTexts().recoveryCopyNotUpdated + describeError(error);
    }
    if (!m_files.newestClips.isEmpty()) {
        try {
            m_fileSystem.writeFileAtomically(m_files.newestClips,
                                             NewestClipsFile::encode(stamped, bytes.size()));
        } catch (const std::exception &) {
            // The one there names an older manifest: the next start reads the history whole.
        }
    }
    const std::lock_guard lock(m_journalMutex);
    dropFoldedLines(folded, *stamped.generation);
    return notice;
}

void HistoryFileWriter::keepJournal()
{
    const std::lock_guard lock(m_journalMutex);
    m_keepsJournal = true;
    makeJournalWhereNone();
}

void HistoryFileWriter::makeJournalWhereNone()
{
    if (!m_keepsJournal || m_journal.bytes > 0 || m_manifestSize == 0 || !m_generation)
        return;
    try {
        rewriteJournal(*m_generation, {}, 0);
    } catch (const std::exception &) {
        // A header alone changes nothing, wherever a failure left it: the next append writes
        // the journal anew.
    }
}

void HistoryFileWriter::dropFoldedLines(const FoldedLines &folded, std::int64_t generation)
{
    if (m_journal.bytes == 0)
        return makeJournalWhereNone();
    // Lines appended to a journal begun after the snapshot, or to one of another generation,
    // are in no manifest yet (a whole write that came first would have taken them): kept.
    if (m_journal.generation != folded.generation || folded.lines > m_journal.lines)
        return;
    try {
        if (folded.lines == m_journal.lines) {
            // Its header alone, under the new generation: the file, and the reserve allocated
            // to it, stay for the next change.
            rewriteJournal(generation, {}, 0);
            return;
        }
        // Appended while the manifest was written: they go on under the new generation.
        const QByteArray bytes = m_fileSystem.readFile(m_files.journal, m_maximumBytes);
        if (bytes.size() < m_journal.bytes)
            return;
        // A journal begun after the snapshot has its header to pass over too.
        const qsizetype from = folded.bytes > 0 ? folded.bytes : bytes.indexOf('\n') + 1;
        if (from <= 0 || from > m_journal.bytes)
            return;
        rewriteJournal(generation, bytes.sliced(from, m_journal.bytes - from),
                       m_journal.lines - folded.lines);
    } catch (const std::exception &) {
        // The journal stays as it was: the manifest names the lines of it that it holds, and
        // appends go on after them.
    }
}

void HistoryFileWriter::restoreKnownJournal()
{
    try {
        if (m_journal.bytes == 0) {
            if (m_fileSystem.exists(m_files.journal)) {
                m_fileSystem.removeItem(m_files.journal);
                m_fileSystem.syncFolder(m_files.root);
            }
            m_journalSuspect = false;
            return;
        }
        const QByteArray bytes = m_fileSystem.readFile(m_files.journal, m_maximumBytes);
        if (bytes.size() < m_journal.bytes)
            return;
        if (bytes.size() > m_journal.bytes) {
            m_fileSystem.writeFileAtomically(m_files.journal, bytes.left(m_journal.bytes));
            keepReserve();
        }
        m_journalSuspect = false;
    } catch (const std::exception &) {
        // Still suspect: the next append writes the journal anew from the lines known whole.
    }
}

void HistoryFileWriter::rewriteJournal(std::int64_t generation, const QByteArray &lines,
                                       qsizetype lineCount)
{
    const QByteArray bytes = JournalHeader{.generation = generation}.encodedLine() + lines;
    m_fileSystem.writeFileAtomically(m_files.journal, bytes);
    m_journal = {.generation = generation, .lines = lineCount, .bytes = bytes.size()};
    m_journalSuspect = false;
    keepReserve();
}

void HistoryFileWriter::allocateRoomFor(qsizetype bytes)
{
    // Allocated again from the end each time: what the lines took is given back, and the space
    // past the end never grows beyond the reserve.
    m_fileSystem.reserveSpace(m_files.journal, m_journal.bytes, bytes + journalReserveBytes);
}

void HistoryFileWriter::keepReserve()
{
    try {
        allocateRoomFor(0);
    } catch (const std::exception &) {
        // The next line that is not a removal allocates it, or is refused.
    }
}

void HistoryFileWriter::appendToJournal(const QByteArray &lines, qsizetype lineCount,
                                        bool syncsBlobs, Reserve reserve)
{
    const std::lock_guard lock(m_journalMutex);
    Q_ASSERT(m_manifestSize > 0 && m_generation);
    if (lines.isEmpty())
        return;
    if (syncsBlobs)
        m_fileSystem.syncFolder(m_files.blobs);
    if (m_journal.bytes == 0) {
        try {
            rewriteJournal(*m_generation, lines, lineCount);
        } catch (const std::exception &) {
            // Renamed into place but not made durable, the refused line could come back at the
            // next opening: the journal goes, as it was not there before.
            m_journalSuspect = true;
            restoreKnownJournal();
            throw;
        }
        return;
    }
    if (m_journalSuspect) {
        // A failed append may have left part of its line behind: the journal goes on from the
        // lines known to be whole, written anew in one step.
        const QByteArray bytes = m_fileSystem.readFile(m_files.journal, m_maximumBytes);
        if (bytes.size() < m_journal.bytes)
            throw FileSystemError(FileOperation::read, m_files.journal, EIO);
        const QByteArray whole = bytes.left(m_journal.bytes) + lines;
        m_fileSystem.writeFileAtomically(m_files.journal, whole);
        m_journal.lines += lineCount;
        m_journal.bytes = whole.size();
        m_journalSuspect = false;
        keepReserve();
        return;
    }
    try {
        allocateRoomFor(lines.size());
    } catch (const FileSystemError &error) {
        // A line that frees nothing must leave the reserve whole; a removal writes into it.
        // Where nothing can be allocated ahead, the disk decides at the append.
        if (isOutOfSpace(error) && reserve == Reserve::kept)
            throw;
    }
    try {
        m_fileSystem.appendToFile(m_files.journal, lines);
    } catch (const std::exception &) {
        m_journalSuspect = true;
        restoreKnownJournal();
        throw;
    }
    m_journal.lines += lineCount;
    m_journal.bytes += lines.size();
}

} // namespace pellora
