#pragma once

#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/X11ClipboardConnection.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace pellora {

// The desktop's CLIPBOARD selection on X11.
//
// Both ways go through an X11ClipboardConnection: an X connection of its own, served by a
// worker thread. Another client's data is read bounded in time and size, and reading it
// blocks the calling thread for as long as the owner takes (seconds for some applications):
// read items off the GUI thread (ClipboardCaptureWorker). Each target is asked for once per
// change; all reads of one change share one deadline; once an owner has failed to answer, or
// the clipboard has changed owner (a newer copy, the owner exiting, our own write), the rest
// of that change is given up at once (contentsChanged). A request that reached a newer owner
// in its predecessor's stead is answered with the newer copy, which is kept for the newer
// change: an owner for one paste that answered it and left is still read as its own change,
// and so is one that a still newer copy replaced before its own reads began (replacedChange).
// items() gives none for a change that came after the change count the caller last saw. Our
// own writes are served by the worker, so another client can paste them whatever our GUI thread
// is doing, and without the timestamp that a toolkit would take from its last input event (a
// stale one makes the server refuse the ownership). The MIME types map to pasteboard types as
// X11MimeMapping says: one item per URI of a text/uri-list, and the password-manager hint
// "secret" read as the concealed marker.
//
// The change count advances once for every owner change that XFixes reports, except those
// that our own writes cause: each of our writes advances it exactly once, at once, and the
// value it returns is the one later reads of changeCount() see until the next change. Nor does
// the clipboard left without owner count: an owner that answers one paste and exits at once
// (a script's `xclip -loops 1`) leaves nothing new behind, and what was read from it stands.
// Another client's change is dated with the server's time of its owner change (XFixes), which
// keeps the order and spacing of the copies however late their reports are read.
class X11Pasteboard : public Pasteboard {
public:
    explicit X11Pasteboard(X11ClipboardConnection::Limits limits = {});
    ~X11Pasteboard() override;

    // The toolkit's own clipboard in this process, which our own windows copy to: which owner
    // windows are its, and what it holds now (MIME type and bytes; none when unknown).
    struct LocalClipboard {
        std::function<bool(unsigned long window)> ownsWindow;
        std::function<std::optional<QList<PasteboardEntry>>()> contents;
    };
    // Copies made in our own windows are then read from memory, never asked for through the
    // server: the thread that serves them may be the one that reads. Call before other use.
    void setLocalClipboard(LocalClipboard local);

    // An X display with the XFixes extension could be opened.
    bool isAvailable() const;
    // Returns once every owner change that the server made before this call is counted.
    void synchronize();
    // Called with the target of each request for another client's data right before it is
    // sent (see X11ClipboardConnection::setRequestListener).
    void setRequestListener(std::function<void(const QString &target)> listener);

    std::int64_t changeCount() const override;
    std::optional<QList<PasteboardItem>> items() const override;
    // Another client's copy is dated with the server's time of its owner change.
    PasteboardSnapshot snapshot() const override;
    // Another client's copy whose owner answered a read meant for the copy before it, with
    // what it answered, dated as it was when current.
    PasteboardSnapshot replacedChange(std::int64_t changeCount) const override;
    std::int64_t clearContents() override;
    bool writeItems(const QList<PasteboardItemContents> &items) override;
    bool setString(const QString &text, const QString &type) override;
    bool offerAsPrimarySelection() override;
    void interruptReads() const override;
    std::uint64_t deliveries() const override;
    // Each owner change that XFixes reports is told on the listener's thread, from its event
    // loop.
    void setChangeListener(std::function<void()> listener) override;

    // The state that the items read from this pasteboard share with it.
    struct Shared;

private:
    std::optional<QList<PasteboardItem>>
    currentItems(const X11ClipboardConnection::Snapshot &snapshot) const;
    std::optional<QList<PasteboardItem>>
    localItems(const X11ClipboardConnection::Snapshot &snapshot) const;
    bool putOnClipboard(const QList<PasteboardItemContents> &items);

    std::shared_ptr<Shared> m_shared;
    // Lives on the listener's thread: the listener is called through its event queue.
    std::unique_ptr<QObject> m_changeContext;
};

} // namespace pellora
