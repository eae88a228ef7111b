#pragma once

#include "platform/pasteboard/X11Pasteboard.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <memory>
#include <optional>

namespace pellora {

// What Qt's own clipboard holds when one of our windows (the search field, the edit sheet) has
// copied, kept as it is set on the GUI thread, for X11Pasteboard::setLocalClipboard: such a
// copy is then read from memory, and the GUI thread, which serves Qt's clipboard, never waits
// for itself. Make it on the GUI thread of a QGuiApplication on X11.
class ToolkitClipboard : public QObject {
public:
    ToolkitClipboard();
    ~ToolkitClipboard() override;

    // For X11Pasteboard::setLocalClipboard; the hooks stay valid after this object is gone
    // (they then know of no contents).
    X11Pasteboard::LocalClipboard localClipboard() const;

private:
    struct Contents {
        QMutex mutex;
        std::optional<QList<PasteboardEntry>> entries;
    };

    void takeContents();

    std::shared_ptr<Contents> m_contents;
    unsigned long m_resourceBase = 0;
    unsigned long m_resourceMask = 0;
};

} // namespace pellora
