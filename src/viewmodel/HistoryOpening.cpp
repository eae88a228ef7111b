#include "viewmodel/HistoryOpening.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace pellora {

HistoryOpening::HistoryOpening(QObject *parent)
    : QObject(parent)
{
}

HistoryOpening::~HistoryOpening()
{
    if (m_opener.joinable())
        m_opener.join();
}

OpenedHistory
HistoryOpening::read(const std::function<std::unique_ptr<ClipboardHistoryStore>()> &open,
                     const std::optional<QByteArray> &legacyData,
                     const std::optional<QStringList> &legacyStrings,
                     std::int64_t maximumStoredBytes, const HistoryLimits &limits, Date date)
{
    OpenedHistory opened;
    try {
        opened.store = open();
        opened.store->migrateLegacyHistory(legacyData, legacyStrings, maximumStoredBytes,
                                           maximumStoredBytes);
        opened.store->applyStorageLimits(limits, date);
        // Opening lists the whole history once.
        opened.clips = opened.store->listClips();
        opened.migrated = true;
        opened.problem = opened.store->takeLatestIssue();
    } catch (const std::exception &error) {
        opened.problem = describeError(error);
        // Whatever the store does hold stays visible: a failed migration or clean-up of the
        // older copy must not look like an empty history.
        if (opened.store) {
            try {
                opened.clips = opened.store->listClips();
            } catch (const std::exception &) {
                opened.clips.clear();
            }
        }
    }
    return opened;
}

void HistoryOpening::openedAtOnce()
{
    moveTo(State::whole);
}

bool HistoryOpening::startShowingNewest(const QUrl &root, FileSystem &fileSystem,
                                        const Clock &clock, std::int64_t maximumStoredBytes,
                                        const HistoryLimits &limits, Date date, Handover handover)
{
    std::optional<ClipboardHistoryStore::NewestClips> newest =
        ClipboardHistoryStore::readNewestClips(root, fileSystem, limits, date);
    if (!newest)
        return false;
    m_newestClips = std::move(newest->clips);
    m_clipCountWhileShowingNewest = newest->clipCount;
    m_handover = std::move(handover);
    std::packaged_task<OpenedHistory()> readWhole(
        [root, &fileSystem, &clock, maximumStoredBytes, limits, date] {
            return read(
                [&] { return std::make_unique<ClipboardHistoryStore>(root, fileSystem, clock); },
                std::nullopt, std::nullopt, maximumStoredBytes, limits, date);
        });
    m_wholeHistory = readWhole.get_future();
    moveTo(State::showingNewest);
    m_opener = std::thread([this, readWhole = std::move(readWhole)]() mutable {
        readWhole();
        // Dropped when this object is gone by then; it waits for this thread before.
        QMetaObject::invokeMethod(
            this, [this] { finishShowingNewest(); }, Qt::QueuedConnection);
    });
    return true;
}

void HistoryOpening::waitForWholeHistory()
{
    finishShowingNewest();
}

void HistoryOpening::whenWhole(std::function<void()> action)
{
    // While the store is handed over, it runs with the others, before the list goes.
    if (isShowingNewest() || m_state == State::handingOver)
        m_whenWhole.push_back(std::move(action));
    else
        action();
}

void HistoryOpening::finishShowingNewest()
{
    if (isShowingNewest()) {
        OpenedHistory opened = m_wholeHistory.get();
        m_opener.join();
        moveTo(State::handingOver);
        m_newestClips.clear();
        m_wholeClips = std::move(opened.clips);
        m_handover.storeOpened(std::move(opened.store), std::move(opened.problem));
    }
    handOverTheRest();
}

void HistoryOpening::handOverTheRest()
{
    // Whatever waited for the store (the saving thread among them) is in place before the
    // whole history is shown and anything can change it.
    while (m_state == State::handingOver && !m_whenWhole.empty()) {
        const std::function<void()> action = std::move(m_whenWhole.front());
        m_whenWhole.erase(m_whenWhole.begin());
        action();
    }
    if (m_state != State::handingOver)
        return;
    moveTo(State::whole);
    const Handover handover = std::exchange(m_handover, {});
    handover.wholeRead(std::exchange(m_wholeClips, {}));
}

void HistoryOpening::moveTo(State next)
{
    const bool allowed =
        (m_state == State::closed && (next == State::showingNewest || next == State::whole)) ||
        (m_state == State::showingNewest && next == State::handingOver) ||
        (m_state == State::handingOver && next == State::whole);
    Q_ASSERT_X(allowed, "HistoryOpening::moveTo", "no such change of the history's opening");
    m_state = next;
}

} // namespace pellora
