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
#include <limits>
#include <optional>

namespace pellora {

class Clock;
class Pasteboard;
class PasteboardItem;

// The settings one capture obeys.
struct ClipboardCapturePolicy {
    // Limit on the room the whole transaction takes on disk (ContentSizeOnDisk).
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
    // The history's file system block size, in which the transaction limit counts the room a
    // copy takes; none: its bytes.
    std::optional<std::int64_t> blockSize;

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

// The kind, title and subtitle a new item gets.
struct CaptureSummary {
    ClipboardItem::Kind kind = ClipboardItem::Kind::content;
    QString title;
    std::optional<QString> subtitle;

    friend bool operator==(const CaptureSummary &, const CaptureSummary &) = default;
};

// Decided from the live pasteboard items (file URLs, plain text) and the kept payload items.
// A plain text over maximumTextBytes (the capture passes its representation limit) is never
// transferred for the title: the item counts as having no text.
CaptureSummary
summarizeCapture(const QList<PasteboardItem> &pasteboardItems,
                 const QList<ClipboardPayloadItem> &payloadItems,
                 std::int64_t maximumTextBytes = std::numeric_limits<std::int64_t>::max());

// "<width> x <height>" of the first image representation whose bytes load and whose header
// announces a size (read from the header, never by decoding the pixels); none when no
// representation gives one.
std::optional<QString> imageSizeDescription(const QList<ClipboardRepresentation> &representations);

// Turns the pasteboard's current contents into a new history item under the privacy rules
// and the policy. None when the copy comes from an excluded application (by its identifier,
// or by another name of the same application that the alias table knows), carries a privacy
// marker or the remote-clipboard marker, or the pasteboard holds nothing, cannot be read, or
// changes (or loses its owner) before the copy has been read: nothing to capture, and no
// error. Throws ClipboardCaptureError when the transaction cannot be stored as a whole. Reads
// only, and never transfers more of a representation than the limits could keep. The item's
// dates are the clock's current time.
//
// Reading another application's data can take seconds (an owner that renders a format only
// when asked): on the desktop's pasteboard, call this off the main thread
// (ClipboardCaptureWorker).
// Copies from this application are never captured: its identifier is excluded by the policy,
// or another name of the same application that the alias table knows is.
bool isExcludedFromCapture(const std::optional<QString> &sourceApplicationBundleIdentifier,
                           const ClipboardCapturePolicy &policy);

std::optional<ClipboardItem>
captureFromPasteboard(const Pasteboard &pasteboard, const ClipboardCapturePolicy &policy,
                      const std::optional<QString> &sourceApplicationName,
                      const std::optional<QString> &sourceApplicationBundleIdentifier,
                      const std::optional<QString> &sourceApplicationIconReference,
                      const Clock &clock);

// captureFromPasteboard on items already taken from the pasteboard (none: they could not be
// read), whose change was made at `madeAt`: the item's dates.
std::optional<ClipboardItem> captureFromPasteboardItems(
    const std::optional<QList<PasteboardItem>> &pasteboardItems,
    const ClipboardCapturePolicy &policy, const std::optional<QString> &sourceApplicationName,
    const std::optional<QString> &sourceApplicationBundleIdentifier,
    const std::optional<QString> &sourceApplicationIconReference, Date madeAt);

} // namespace pellora
