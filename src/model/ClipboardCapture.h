#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardPayloadItem.h"
#include "model/ClipboardRepresentation.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace pellora {

class Clock;
class Pasteboard;
class PasteboardItem;

// The settings one capture obeys.
struct ClipboardCapturePolicy {
    // Limit on the sum of the bytes kept for the whole transaction.
    std::int64_t maximumTransactionBytes = 0;
    // Limit on the bytes of any one representation.
    std::int64_t maximumRepresentationBytes = 0;
    bool storesImages = true;
    bool storesFiles = true;
    // RTF and HTML.
    bool storesRichText = true;
    // The types that are not in preferredPasteboardTypes.
    bool storesOtherContent = true;
    // Applications whose copies are never stored (exact match).
    QSet<QString> excludedBundleIdentifiers;

    friend bool operator==(const ClipboardCapturePolicy &,
                           const ClipboardCapturePolicy &) = default;
};

// The seven types whose presence on any item marks the whole transaction as private.
const QSet<QString> &sensitiveMarkerTypes();
// Content that arrived from another device; refused like the markers.
inline const QString remoteClipboardMarkerType = QStringLiteral("com.apple.is-remote-clipboard");

// The twelve types tried for every item, in the order representations are kept: file URL,
// the seven image types, PDF, plain text, RTF, HTML.
const QStringList &preferredPasteboardTypes();

// The types to keep for one item whose types are given in the item's own order: the allowed
// preferred types in preferred order, then (with storesOtherContent) the item's other types
// in its own order, never a preferred type, a marker or the remote-clipboard marker.
QStringList selectRepresentationTypes(const QStringList &itemTypes,
                                      const ClipboardCapturePolicy &policy);

// One kept type of an item with its bytes.
struct CapturedEntry {
    QString type;
    QByteArray bytes;

    friend bool operator==(const CapturedEntry &, const CapturedEntry &) = default;
};

// The kept types of the item at this zero-based index with their bytes, in order. A type the
// item gives no bytes for is left out; zero bytes are kept. Throws ClipboardCaptureError
// (unsupportedPasteboardItem with the index) when nothing is left.
QList<CapturedEntry> readPasteboardItem(qsizetype index, const PasteboardItem &item,
                                        const ClipboardCapturePolicy &policy);

// The kind, title and subtitle a new item gets.
struct CaptureSummary {
    ClipboardItem::Kind kind = ClipboardItem::Kind::content;
    QString title;
    std::optional<QString> subtitle;

    friend bool operator==(const CaptureSummary &, const CaptureSummary &) = default;
};

// Decided from the live pasteboard items (file URLs, plain text) and the kept payload items.
CaptureSummary summarizeCapture(const QList<PasteboardItem> &pasteboardItems,
                                const QList<ClipboardPayloadItem> &payloadItems);

// "<width> x <height>" of the first image representation whose bytes load and decode; none
// when no representation gives an image.
std::optional<QString> imageSizeDescription(const QList<ClipboardRepresentation> &representations);

// Turns the pasteboard's current contents into a new history item under the privacy rules
// and the policy. None when the copy comes from an excluded application, carries a privacy
// marker or the remote-clipboard marker, or the pasteboard holds nothing (or cannot be read).
// Throws ClipboardCaptureError when the transaction cannot be stored as a whole. Reads only.
// The item's dates are the clock's current time.
std::optional<ClipboardItem>
captureFromPasteboard(const Pasteboard &pasteboard, const ClipboardCapturePolicy &policy,
                      const std::optional<QString> &sourceApplicationName,
                      const std::optional<QString> &sourceApplicationBundleIdentifier,
                      const std::optional<QString> &sourceApplicationIconReference,
                      const Clock &clock);

} // namespace pellora
