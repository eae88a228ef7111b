#include "platform/pasteboard/ToolkitClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutexLocker>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace pellora {

ToolkitClipboard::ToolkitClipboard()
    : m_contents(std::make_shared<Contents>())
{
    // Windows that a connection creates carry its resource-id base: the owner of CLIPBOARD
    // is Qt's own exactly when its id falls within the base of Qt's connection.
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        const xcb_setup_t *setup = xcb_get_setup(x11->connection());
        m_resourceBase = setup->resource_id_base;
        m_resourceMask = setup->resource_id_mask;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                takeContents();
        });
        takeContents();
    }
}

ToolkitClipboard::~ToolkitClipboard()
{
    QMutexLocker locker(&m_contents->mutex);
    m_contents->entries.reset();
}

X11Pasteboard::LocalClipboard ToolkitClipboard::localClipboard() const
{
    const unsigned long base = m_resourceBase;
    const unsigned long mask = m_resourceMask;
    std::shared_ptr<Contents> contents = m_contents;
    return X11Pasteboard::LocalClipboard{
        .ownsWindow =
            [base, mask](unsigned long window) {
                return base != 0 && window != 0 && (window & ~mask) == base;
            },
        .contents =
            [contents]() {
                QMutexLocker locker(&contents->mutex);
                return contents->entries;
            },
    };
}

// Runs inside Qt's own setMimeData when one of our windows copies, before any other client
// can learn of the change.
void ToolkitClipboard::takeContents()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::optional<QList<PasteboardEntry>> entries;
    if (clipboard->ownsClipboard()) {
        entries.emplace();
        if (const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard)) {
            for (const QString &format : data->formats())
                entries->append(PasteboardEntry{format, data->data(format)});
        }
    }
    QMutexLocker locker(&m_contents->mutex);
    m_contents->entries = std::move(entries);
}

} // namespace pellora
