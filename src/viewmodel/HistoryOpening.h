#pragma once

#include "model/ClipboardItem.h"
#include "platform/foundation/Date.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/HistoryLimits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace pellora {

class Clock;
class FileSystem;

// What reading the history ends with.
struct OpenedHistory {
    std::unique_ptr<ClipboardHistoryStore> store;
    QList<ClipboardItem> clips;
    std::optional<QString> problem;
    // The older history was moved in (its copy in the settings may go).
    bool migrated = false;
};

// How the history becomes open at start. Either at once, on the main thread, or, when the
// newest-clips file tells what the history's newest clips are, by showing those while the
// opener thread reads the whole history; the whole history then takes their place on the main
// thread. Whoever needs the whole history before that waits for it explicitly.
//
// Main thread only. The opener thread touches nothing of this object but its own result, which
// is taken on the main thread.
class HistoryOpening : public QObject {
    Q_OBJECT

public:
    enum class State {
        // Nothing is read yet.
        closed,
        // The newest clips are shown; the opener thread reads the whole history.
        showingNewest,
        // The store is handed over; what waited for it runs, then the whole list goes.
        handingOver,
        // The whole history has been handed over (or opening it failed).
        whole,
    };

    // What the whole history read on the opener thread is handed to, on the main thread and in
    // this order: the store with the problem opening found, then every waiter (see whenWhole),
    // then the whole list.
    struct Handover {
        std::function<void(std::unique_ptr<ClipboardHistoryStore> store,
                           std::optional<QString> problem)>
            storeOpened;
        std::function<void(QList<ClipboardItem> clips)> wholeRead;
    };

    explicit HistoryOpening(QObject *parent = nullptr);
    // Waits for the opener thread; what it read is dropped unseen.
    ~HistoryOpening() override;

    // Opens the store, moves the older history in, applies the limits and lists the items;
    // touches nothing else, so that it runs on any thread. A failure after the store opened
    // keeps whatever it holds listed.
    static OpenedHistory read(const std::function<std::unique_ptr<ClipboardHistoryStore>()> &open,
                              const std::optional<QByteArray> &legacyData,
                              const std::optional<QStringList> &legacyStrings,
                              std::int64_t maximumStoredBytes, const HistoryLimits &limits,
                              Date date);

    State state() const { return m_state; }
    bool isShowingNewest() const { return m_state == State::showingNewest; }

    // The history was opened (or failed to open) at once on the main thread.
    void openedAtOnce();
    // Reads the newest clips of the history at root, pruned as opening it with limits at date
    // prunes; when they can be told, starts reading the whole history on the opener thread and
    // returns true. Else nothing changes and the history is to be opened at once.
    bool startShowingNewest(const QUrl &root, FileSystem &fileSystem, const Clock &clock,
                            std::int64_t maximumStoredBytes, const HistoryLimits &limits, Date date,
                            Handover handover);
    // The newest clips to show while the whole history is read.
    const QList<ClipboardItem> &newestClips() const { return m_newestClips; }
    // How many clips the whole history holds, while only the newest are shown.
    qsizetype clipCountWhileShowingNewest() const { return m_clipCountWhileShowingNewest; }

    // Waits for the whole history, when it is still being read, and hands it over; returns once
    // the whole list is handed over, also when called by what waited for the store (the rest
    // of the handover is then done here).
    void waitForWholeHistory();
    // Runs action once the store is handed over or opening it failed (at once when that is so
    // already), before the whole list is handed over and anything can change the history.
    void whenWhole(std::function<void()> action);

private:
    // showingNewest -> handingOver: takes what the opener thread read and hands the store over;
    // then handOverTheRest.
    void finishShowingNewest();
    // handingOver -> whole: runs what waits for the store, then hands the whole list over. A
    // call from one of those does the rest itself; the call it came from then finds it done.
    void handOverTheRest();
    // Every change of state, checked against the transitions allowed.
    void moveTo(State next);

    State m_state = State::closed;
    QList<ClipboardItem> m_newestClips;
    qsizetype m_clipCountWhileShowingNewest = 0;
    Handover m_handover;
    // The whole list, while it waits to be handed over.
    QList<ClipboardItem> m_wholeClips;
    std::future<OpenedHistory> m_wholeHistory;
    std::thread m_opener;
    std::vector<std::function<void()>> m_whenWhole;
};

} // namespace pellora
