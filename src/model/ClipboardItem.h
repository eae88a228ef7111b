#pragma once

#include "model/ClipboardItemSource.h"
#include "model/ClipboardPayloadItem.h"
#include "model/ClipboardRepresentation.h"
#include "model/SearchText.h"
#include "model/SharedValue.h"
#include "model/SnippetDefinition.h"
#include "platform/foundation/Date.h"
#include "platform/json/Json.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pellora {

class FileSystem;

// One entry of the clipboard history: one pasteboard transaction as it was captured, with
// its payload, the user's additions (note, edited text, snippet, pin) and the results of image
// analysis. A plain value: nothing edits an item in place; every change goes through a
// builder that returns a new item with its search text computed afresh.
class ClipboardItem {
public:
    // The content class chosen at capture. The raw values ("Text", "Image", "File",
    // "Rich Text", "Content") are what the search text and the stored forms hold.
    enum class Kind { text, image, file, richText, content };

    // Every kind, in declaration order.
    static constexpr std::array<Kind, 5> allKinds = {Kind::text, Kind::image, Kind::file,
                                                     Kind::richText, Kind::content};
    static QString kindRawValue(Kind kind);
    // Exactly one of the five raw values (case-sensitive); none for anything else.
    static std::optional<Kind> kindFromRawValue(QStringView rawValue);
    // The kind stored under key: a required string holding one of the raw values. Throws
    // json::JsonDecodingError (dataCorrupted for any other text).
    static Kind kindFromJson(const json::JsonObjectReader &reader, std::string_view key = "kind");

    // The four types whose bytes give search text: plain string, file URL, RTF and HTML.
    static const QSet<QString> &searchableTextTypes();

    // Every stored field, in declaration order. A missing lastCopiedAt becomes createdAt; a
    // missing searchIndex is computed from the other fields and the payload.
    //   ClipboardItem item({.id = QUuid::createUuid(), .createdAt = now,
    //                       .kind = ClipboardItem::Kind::text, .title = "Hello",
    //                       .items = {...}});
    struct Fields {
        QUuid id = {};
        Date createdAt = {};
        std::optional<Date> lastCopiedAt = {};
        std::optional<Date> lastUsedAt = {};
        Kind kind = Kind::text;
        QString title = {};
        std::optional<QString> subtitle = {};
        std::optional<QString> note = {};
        std::optional<QString> editedText = {};
        std::optional<QString> recognizedText = {};
        QStringList recognizedQRPayloads = {};
        bool imageAnalysisCompleted = false;
        std::optional<SnippetDefinition> snippet = {};
        std::optional<QString> sourceApplicationName = {};
        std::optional<QString> sourceApplicationBundleIdentifier = {};
        std::optional<QString> sourceApplicationIconReference = {};
        bool isPinned = false;
        std::optional<SearchText> searchIndex = {};
        QList<ClipboardPayloadItem> items = {};
    };

    explicit ClipboardItem(Fields fields);

    // All stored fields, lastCopiedAt and searchIndex always present.
    Fields fields() const;

    // The search text of every field but the payload: what a search text kept elsewhere can be
    // stood in for with until it is read, made without reading the payload's files.
    static QString searchIndexWithoutPayload(const Fields &fields);

    // Stored fields -------------------------------------------------------------------------

    const QUuid &id() const { return d->id; }
    Date createdAt() const { return d->createdAt; }
    Date lastCopiedAt() const { return m_lastCopiedAt; }
    const std::optional<Date> &lastUsedAt() const { return d->lastUsedAt; }
    Kind kind() const { return m_kind; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &subtitle() const { return additions().subtitle; }
    const std::optional<QString> &note() const { return additions().note; }
    const std::optional<QString> &editedText() const { return additions().editedText; }
    const std::optional<QString> &recognizedText() const { return additions().recognizedText; }
    const QStringList &recognizedQRPayloads() const { return additions().recognizedQRPayloads; }
    bool imageAnalysisCompleted() const { return d->imageAnalysisCompleted; }
    const std::optional<SnippetDefinition> &snippet() const { return additions().snippet; }
    const std::optional<QString> &sourceApplicationName() const { return source().name; }
    const std::optional<QString> &sourceApplicationBundleIdentifier() const
    {
        return source().bundleIdentifier;
    }
    const std::optional<QString> &sourceApplicationIconReference() const
    {
        return source().iconReference;
    }
    bool isPinned() const { return m_isPinned; }
    // Lower-case folded tokens separated by single spaces.
    const SearchText &searchIndex() const { return m_searchIndex; }
    // Facts the search reads for every item on every keystroke, found once when the item is
    // made (an item never changes, so every list holding it reuses them): whether each code
    // unit of the search text is a character of its own (isOneCodeUnitPerCharacter), and
    // whether the title is ASCII only.
    bool searchIndexIsOneCodeUnitPerCharacter() const
    {
        return m_searchIndex.isOneCodeUnitPerCharacter();
    }
    bool titleIsAscii() const { return m_titleIsAscii; }
    const QList<ClipboardPayloadItem> &items() const { return d->items; }

    // Copy-with-changes builders: every other field kept, searchIndex computed afresh -------

    // lastCopiedAt = date; source name and icon reference = the given ones, or the current
    // ones when none is given; bundle identifier = exactly the given one.
    ClipboardItem updatingLastCopied(Date date, std::optional<QString> sourceApplicationName,
                                     std::optional<QString> sourceApplicationBundleIdentifier,
                                     std::optional<QString> sourceApplicationIconReference) const;
    // Sets all three exactly as given (none clears).
    ClipboardItem updatingDetails(QString title, std::optional<QString> note,
                                  std::optional<QString> editedText) const;
    // Sets the results as given and marks the analysis as completed.
    ClipboardItem updatingImageAnalysis(std::optional<QString> recognizedText,
                                        QStringList recognizedQRPayloads) const;
    // None removes the snippet.
    ClipboardItem updatingSnippet(std::optional<SnippetDefinition> snippet) const;
    ClipboardItem updatingIdentifier(QUuid id) const;

    // Derived from the payload (none of these throws; bytes that fail to load are passed over)

    // The representations of all payload items, flattened in order.
    QList<ClipboardRepresentation> allRepresentations() const;
    // The representations whose type is an image type, in the same order.
    QList<ClipboardRepresentation> imageRepresentations() const;
    // The first image representation whose bytes load and decode (within the pixel bound).
    std::optional<QImage> firstImage() const;
    // The edited text when present (even empty); otherwise the payload items' texts joined
    // with line feeds, none as soon as one payload item has no text; "" without payload.
    std::optional<QString> plainText() const;
    // The bytes of the first RTF representation; none when absent or unreadable.
    std::optional<QByteArray> rtfData() const;
    // The first HTML representation decoded as UTF-8, else UTF-16.
    std::optional<QString> htmlText() const;
    // The http or https address of a single-payload item whose trimmed text is one.
    std::optional<QUrl> webURL() const;
    // The standardized file URLs, one at most per payload item.
    QList<QUrl> fileURLs() const;
    // The file URLs whose path does not exist; none (not empty) when every file exists or
    // there are none.
    std::optional<QList<QUrl>> missingFileURLs() const;
    std::optional<QList<QUrl>> missingFileURLs(const FileSystem &fileSystem) const;
    // "Missing file: <path>" for one URL; "<n> files are missing, including <path>. The
    // complete transaction cannot be copied or pasted." for more; none for none or empty.
    static std::optional<QString> missingFilesMessage(const std::optional<QList<QUrl>> &urls);
    // One summary line per payload item, in order.
    QStringList payloadSummaries() const;
    // The summary line of one payload item at a zero-based position.
    static QString payloadSummary(const ClipboardPayloadItem &item, qsizetype position);

    // The text that identifies the content for duplicate detection (from editedText and
    // items only).
    QString duplicateFingerprint() const;

    // JSON form -------------------------------------------------------------------------------

    // The self-contained object with every representation's bytes inline (keys in field
    // order; optional keys only when present). Throws the ClipboardDataError of the first
    // representation whose bytes cannot be loaded.
    json::Value toJson() const;
    // Reads the current layout ("items") and the older one ("representations", one payload
    // item). Throws json::JsonDecodingError.
    static ClipboardItem fromJson(const json::Value &value);

    // All nineteen stored fields equal; texts compare as canonically equivalent; where a
    // representation's bytes live takes no part.
    friend bool operator==(const ClipboardItem &a, const ClipboardItem &b);

private:
    // The texts of the fields a search text is made of, the payload's left out, in order.
    static QStringList detailSearchTexts(const Fields &fields);
    QString computedSearchIndex() const;
    // fields() but the search text, which the builders compute afresh.
    Fields fieldsWithoutSearchIndex() const;

    // What few items have: a picture's subtitle, the user's note, edited text and snippet, and
    // what image analysis found. Held in a block of their own, made only when one of them is
    // present, so that the many items without any do not each carry room for them.
    struct Additions {
        std::optional<QString> subtitle;
        std::optional<QString> note;
        std::optional<QString> editedText;
        std::optional<QString> recognizedText;
        QStringList recognizedQRPayloads;
        std::optional<SnippetDefinition> snippet;

        friend bool operator==(const Additions &, const Additions &) = default;
    };

    // The stored fields. An item never changes after it is made, so copies share them:
    // copying an item (search results, published lists) costs a few reference counts. What
    // search and ranking read for every item stays in the item itself, next to its neighbours
    // in a list, so a search over the history does not chase a pointer per item.
    struct State {
        QUuid id;
        Date createdAt;
        std::optional<Date> lastUsedAt;
        bool imageAnalysisCompleted = false;
        SharedValue<Additions> additions;
        // Items made one after another with the same source share its block.
        SharedValue<ClipboardItemSource> source;
        QList<ClipboardPayloadItem> items;
    };
    const Additions &additions() const { return d->additions.get(); }
    const ClipboardItemSource &source() const { return d->source.get(); }

    std::shared_ptr<const State> d;
    Kind m_kind = Kind::text;
    bool m_isPinned = false;
    bool m_titleIsAscii = false;
    Date m_lastCopiedAt;
    QString m_title;
    SearchText m_searchIndex;
};

// Agrees with ==: every field in declaration order, texts by their canonical form.
std::size_t qHash(const ClipboardItem &item, std::size_t seed = 0) noexcept;
std::size_t qHash(ClipboardItem::Kind kind, std::size_t seed = 0) noexcept;

} // namespace pellora

template <> struct std::hash<pellora::ClipboardItem> {
    std::size_t operator()(const pellora::ClipboardItem &item) const noexcept
    {
        return pellora::qHash(item);
    }
};
