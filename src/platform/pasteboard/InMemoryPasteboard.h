#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <memory>

namespace pellora {

// A pasteboard held in memory, for tests and test runs of the app. Besides the Pasteboard
// operations it lets a test act as another application (copy arbitrary items, list types it
// will not hand over, stop answering) and make the next write refuse.
//
// Items read from it are snapshots of the contents at the time of reading.
class InMemoryPasteboard : public Pasteboard {
public:
    // One entry of an item that another application offers. An entry without bytes lists its
    // type but gives nothing when asked (as an owner that refuses or fails to convert).
    struct ForeignEntry {
        QString type;
        std::optional<QByteArray> bytes;
    };
    using ForeignItem = QList<ForeignEntry>;

    explicit InMemoryPasteboard(QString name = QString(), std::int64_t initialChangeCount = 0);
    ~InMemoryPasteboard() override;

    // The pasteboard of this name, made on first use and shared by every caller in the process
    // until it is released.
    static std::shared_ptr<InMemoryPasteboard> named(const QString &name);
    // Forgets the named pasteboard; holders of it keep their instance.
    static void releaseNamed(const QString &name);

    QString name() const;

    // Pasteboard
    std::int64_t changeCount() const override;
    std::optional<QList<PasteboardItem>> items() const override;
    // Dated only after dateChangesWith().
    PasteboardSnapshot snapshot() const override;
    // Only the copies marked with markCurrentCopyReadEarly().
    PasteboardSnapshot replacedChange(std::int64_t changeCount) const override;
    std::int64_t clearContents() override;
    bool setData(PasteboardItemContents &item, const QByteArray &bytes,
                 const QString &type) override;
    bool writeItems(const QList<PasteboardItemContents> &items) override;
    bool setString(const QString &text, const QString &type) override;
    // Offers what the pasteboard holds, if anything, as primarySelection().
    bool offerAsPrimarySelection() override;
    // Told at once, on the caller's thread, of every copy from another application.
    void setChangeListener(std::function<void()> listener) override;

    // Test hooks.

    // Replaces the contents as another application's copy does, advancing the change count
    // once; returns the new count.
    std::int64_t copyFromOtherApplication(const QList<PasteboardItemContents> &items);
    std::int64_t copyFromOtherApplication(const QList<ForeignItem> &items);
    // Convenience: one item holding one text under the string type.
    std::int64_t copyStringFromOtherApplication(const QString &text);
    // Every later change is dated with what `now` answers when it is made.
    void dateChangesWith(std::function<Date()> now);
    // Until the next change, items() answers none (an owner that does not answer).
    void makeUnreadable();
    // The current copy counts as read already, as an owner's that answered a read meant for
    // the copy before it: replacedChange() gives it, with its date, once it has been replaced.
    void markCurrentCopyReadEarly();
    // Until releaseReads(), items() waits before it looks at the contents, as a slow owner
    // keeps a reader waiting; waitForHeldRead() returns once a reader waits (false after
    // timeoutMs without one).
    void holdReads();
    bool waitForHeldRead(int timeoutMs = 5000);
    void releaseReads();
    // The next writeItems or setString call refuses (returns false, changes nothing).
    void refuseNextWrite();
    // The next setData call refuses (returns false, leaves the item as it was).
    void refuseNextSetData();

    // What the pasteboard holds now, as written; entries without bytes are left out.
    QList<PasteboardItemContents> contents() const;
    // What the last offerAsPrimarySelection() offered; empty before any.
    QList<PasteboardItemContents> primarySelection() const;
    // How many data()/string()/read() reads items have answered or refused since construction:
    // lets a test show that content was never read.
    int contentReadCount() const;
    // The bounded reads items have been asked for since construction, in order: the type and
    // the most bytes the reader would take.
    QList<std::pair<QString, std::int64_t>> boundedReads() const;

private:
    struct State;
    void replaceContents(QList<ForeignItem> items);
    PasteboardSnapshot currentSnapshot() const;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_readsChanged;
    std::shared_ptr<State> m_state;
    std::function<void()> m_changeListener;
};

} // namespace pellora
