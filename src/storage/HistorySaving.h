#pragma once

#include <atomic>

namespace pellora {

// How the store saves its history, and the one place that picks how a change is saved.
//
// The store begins by writing the history whole (wholeOnly): while it opens, and until it is
// told to save in the background. From then on (journalling) a change is appended to the
// journal, and durable there, before it is applied, while a thread of its own folds the journal
// into the manifest. At the end (finished) that thread is stopped and the history tidied once;
// a change made later is still appended. The stages only go forward, one step at a time.
//
// A clip folder moved into "Blobs" is synced at once while the history is written whole; once
// changes are journalled it is done once, right before the journal line that lists the folder
// is written.
//
// Safe from any thread: the store's, the one that ends the program, and a worker that places an
// import's clip folders.
class HistorySaving {
public:
    enum class Stage { wholeOnly, journalling, finished };
    // Where a change goes: into the journal as a line, or into a manifest written whole.
    enum class Write { journal, whole };
    // What a change does to the history: edits some clips, or replaces it whole (an import, a
    // migrated item), which is always written whole.
    enum class Change { edit, replacement };

    Stage stage() const { return m_stage; }

    // wholeOnly to journalling; false, changing nothing, from any other stage.
    bool beginJournalling() { return advance(Stage::wholeOnly, Stage::journalling); }
    // journalling to finished; false, changing nothing, from any other stage: a history never
    // journalled has nothing to tidy, and a finished one is tidied once.
    bool finish() { return advance(Stage::journalling, Stage::finished); }

    // How a change is saved in the present stage: a whole history, and any change before the
    // journal is begun or while there is no manifest on disk for it to follow (journalAccepts:
    // HistoryFileWriter::acceptsChanges), is written whole; every other change is journalled.
    Write writeFor(Change change, bool journalAccepts) const
    {
        if (m_stage == Stage::wholeOnly || change == Change::replacement || !journalAccepts)
            return Write::whole;
        return Write::journal;
    }

    // Told when a clip folder was moved into "Blobs": true when its sync waits for the save
    // that lists it (the stage journals changes), false when the caller syncs it now.
    bool deferBlobsSync()
    {
        if (m_stage == Stage::wholeOnly)
            return false;
        m_blobsNeedSync = true;
        return true;
    }
    // Taken by a save, before it writes what lists the folders: whether "Blobs" must be synced
    // first. A save that fails gives it back (blobsSyncNotDone).
    bool takeBlobsSync() { return m_blobsNeedSync.exchange(false); }
    void blobsSyncNotDone() { m_blobsNeedSync = true; }

private:
    bool advance(Stage from, Stage to) { return m_stage.compare_exchange_strong(from, to); }

    std::atomic<Stage> m_stage = Stage::wholeOnly;
    std::atomic<bool> m_blobsNeedSync = false;
};

} // namespace pellora
