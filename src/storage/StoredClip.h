#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardItemSource.h"
#include "model/SearchText.h"
#include "model/SharedValue.h"
#include "model/SnippetDefinition.h"
#include "platform/foundation/Date.h"
#include "platform/json/Json.h"
#include "storage/StoredFingerprint.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <optional>

namespace pellora {

// The largest byteCount a stored representation may declare: 2^53 bytes, the largest integer
// every JSON reader keeps exactly. Sums of byte counts saturate at the int64 maximum.
inline constexpr std::int64_t maximumStoredByteCount = std::int64_t(1) << 53;
// a + b for byte counts of 0 or more, at most the int64 maximum: crafted counts never overflow.
std::int64_t addByteCounts(std::int64_t a, std::int64_t b);

// One pasteboard type of one stored item: what the blob file must hold and where it is.
struct StoredRepresentation {
    QString type;
    std::int64_t byteCount = 0;
    // Lower-case hexadecimal SHA-256 of the bytes.
    ContentHash contentHash;
    // The blob file relative to the history root: "Blobs/<ID>/<i>-<j>.blob".
    RelativePath relativePath;
    // Where the bytes begin in that file when they share it with the clip's other
    // representations (a clip stored now keeps all of them, one after another, in its first
    // blob file "0-0.blob"); none: the file holds these bytes alone, as every blob of an earlier
    // version does, and as a clip of one representation still does.
    std::optional<std::int64_t> offset;

    // Writes {"byteCount", "contentHash", "offset", "relativePath", "type"} in that order, the
    // offset only when there is one. Reading (StoredClipReader) requires all but the offset; a
    // byteCount or offset below 0 or above maximumStoredByteCount is refused.
    void writeJson(json::JsonStreamWriter &writer) const;

    friend bool operator==(const StoredRepresentation &, const StoredRepresentation &) = default;
};

// One stored pasteboard item: its representations in pasteboard order.
struct StoredPayloadItem {
    QList<StoredRepresentation> representations;

    void writeJson(json::JsonStreamWriter &writer) const;

    friend bool operator==(const StoredPayloadItem &, const StoredPayloadItem &) = default;
};

// Where a clip keeps a search text too long to repeat in every save of the history: a file of
// the clip's own folder holding the text as UTF-8 (see SearchTextFile), written and made durable
// before any record names it.
struct StoredSearchTextFile {
    std::int64_t byteCount = 0;
    // Lower-case hexadecimal SHA-256 of the file's bytes.
    ContentHash contentHash;
    // The file relative to the history root: "Blobs/<ID>/search-<hash prefix>.txt".
    RelativePath relativePath;

    // Writes {"byteCount", "contentHash", "relativePath"}; reading (StoredClipReader) requires
    // all three and refuses a byteCount below 0 or above maximumStoredByteCount.
    void writeJson(json::JsonStreamWriter &writer) const;

    friend bool operator==(const StoredSearchTextFile &, const StoredSearchTextFile &) = default;
};

// The fields few clips have: a subtitle (pictures), the user's note, edited text and snippet,
// recognized text and QR payloads (a clip's list is kept here only when it holds one). A clip
// holds them in a block of their own only when one is present, so that the many that have none
// do not each carry room for them.
struct StoredRareFields {
    std::optional<QString> subtitle;
    std::optional<QString> note;
    std::optional<QString> editedText;
    std::optional<QString> recognizedText;
    std::optional<SnippetDefinition> snippet;
    QStringList recognizedQRPayloads;

    bool isEmpty() const { return *this == StoredRareFields(); }
    friend bool operator==(const StoredRareFields &, const StoredRareFields &) = default;
};

// One entry of the history manifest. Optional fields are absent in manifests written by older
// versions; the store writes most of them for every clip it stores.
struct StoredClip {
    QUuid id;
    Date createdAt;
    std::optional<Date> lastCopiedAt;
    std::optional<Date> lastUsedAt;
    ClipboardItem::Kind kind = ClipboardItem::Kind::text;
    std::optional<bool> imageAnalysisCompleted;
    std::optional<bool> isPinned;
    QString title;
    std::optional<SearchText> searchIndex;
    // The file that holds a long searchIndex: the records (the manifest, the journal, the newest
    // clips) then name it in place of the text, which is read back from it when the history is
    // read. It names the text searchIndex holds: the operations below drop it when they change
    // the text, and the store gives the new text a file of its own before it saves the clip.
    std::optional<StoredSearchTextFile> searchIndexFile;
    StoredFingerprint contentFingerprint;
    QList<StoredPayloadItem> items;

    // The rare fields, each absent unless set.
    const std::optional<QString> &subtitle() const { return rareFields().subtitle; }
    const std::optional<QString> &note() const { return rareFields().note; }
    const std::optional<QString> &editedText() const { return rareFields().editedText; }
    const std::optional<QString> &recognizedText() const { return rareFields().recognizedText; }
    const std::optional<SnippetDefinition> &snippet() const { return rareFields().snippet; }
    // Stored clips write an empty list for nearly every clip: one present but empty takes no
    // block.
    std::optional<QStringList> recognizedQRPayloads() const;
    const StoredRareFields &rareFields() const { return m_rareFields.get(); }
    void setRareFields(StoredRareFields fields)
    {
        m_rareFields = SharedValue<StoredRareFields>(std::move(fields));
    }
    void setSubtitle(std::optional<QString> subtitle);
    void setNote(std::optional<QString> note);
    void setEditedText(std::optional<QString> editedText);
    void setRecognizedText(std::optional<QString> recognizedText);
    void setSnippet(std::optional<SnippetDefinition> snippet);
    void setRecognizedQRPayloads(std::optional<QStringList> payloads);

    // The application the clip was copied in. Clips read one after another with the same one
    // share it.
    const ClipboardItemSource &source() const { return m_source.get(); }
    const std::optional<QString> &sourceApplicationName() const { return source().name; }
    const std::optional<QString> &sourceApplicationBundleIdentifier() const
    {
        return source().bundleIdentifier;
    }
    const std::optional<QString> &sourceApplicationIconReference() const
    {
        return source().iconReference;
    }
    void setSource(ClipboardItemSource source)
    {
        m_source = SharedValue<ClipboardItemSource>::sharedWithRecent(std::move(source));
    }

    // The stored form of a new clip: the item's fields (the always-written optionals present),
    // its fingerprint, and the payload items whose blob files were written for it.
    static StoredClip storedForm(const ClipboardItem &item, QList<StoredPayloadItem> items);
    // The same with the item's fingerprint computed beforehand: an image's fingerprint decodes
    // and re-encodes it, which recording pays once, not twice; and with the file its search
    // text was written to beside the payload items, if it was.
    static StoredClip storedForm(const ClipboardItem &item, QList<StoredPayloadItem> items,
                                 QString contentFingerprint,
                                 std::optional<StoredSearchTextFile> searchIndexFile = {});

    // Pinned only when isPinned is present and true.
    bool pinned() const { return isPinned.value_or(false); }
    // The date that ages and clears a clip: its last copy, else its creation.
    Date copyDate() const { return lastCopiedAt.value_or(createdAt); }
    // The sum of byteCount over every representation of every payload item (saturating).
    std::int64_t totalByteCount() const;

    // Copy-with-changes operations; each returns a new clip.

    // The same content copied again: new copy date, search text and (given) source fields;
    // an absent pin becomes false. The search text is taken as item has it, so item is the
    // clip's own item form as copied again, not the copy (whose search text lacks the clip's
    // title, note, edits and recognized text).
    StoredClip refreshedByCopy(const ClipboardItem &item) const;
    // Takes the user-editable and analysis fields of an updated item and its fingerprint.
    StoredClip updatingMetadata(const ClipboardItem &item) const;
    // A given flag replaces the pin, a given date the last use; neither keeps the clip equal.
    StoredClip updatingPinAndUse(std::optional<bool> pinned, std::optional<Date> usedAt) const;
    // Fills in the two fields that older manifests lack.
    StoredClip backfilling(SearchText searchIndex, Date lastCopiedAt) const;
    // Folds an imported item with the same content into this clip.
    StoredClip mergingItem(const ClipboardItem &item) const;

    // Writes the object with its keys in byte order, optional keys only when present, and the
    // search text's file in place of the text when there is one.
    void writeJson(json::JsonStreamWriter &writer) const;
    // Requires id, createdAt, kind, title, contentFingerprint and items; optional keys read as
    // absent when missing or null; unknown keys are ignored. Throws json::JsonDecodingError.
    // Files are read by StoredClipReader, straight from their bytes; this reads a value the
    // same way.
    static StoredClip fromJson(const json::Value &value);

    friend bool operator==(const StoredClip &, const StoredClip &) = default;

private:
    // Sets the search text, keeping its file only when the text is the one the file holds.
    void setSearchIndex(SearchText text);
    template <typename T>
    void setRareField(std::optional<T> StoredRareFields::*field, std::optional<T> value);
    StoredClip withMetadataOf(const ClipboardItem &item,
                              StoredFingerprint contentFingerprint) const;

    // Shared by the clip's copies (a saved manifest copies every clip), never changed in place.
    SharedValue<StoredRareFields> m_rareFields;
    SharedValue<ClipboardItemSource> m_source;
    bool m_hasRecognizedQRPayloads = false;
};

} // namespace pellora
