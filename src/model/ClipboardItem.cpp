#include "model/ClipboardItem.h"

#include "model/CanonicalText.h"
#include "model/ClipboardDataError.h"
#include "model/ClipboardUrl.h"
#include "model/ContentFingerprint.h"
#include "model/ContentText.h"
#include "model/EnumTable.h"
#include "model/SearchNormalization.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/image/ImageDecoding.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"

#include <utility>

namespace pellora {

namespace {

constexpr RawValueRow<ClipboardItem::Kind> kindNames[] = {
    {ClipboardItem::Kind::text, "Text"},       {ClipboardItem::Kind::image, "Image"},
    {ClipboardItem::Kind::file, "File"},       {ClipboardItem::Kind::richText, "Rich Text"},
    {ClipboardItem::Kind::content, "Content"},
};

std::optional<QByteArray> loadedBytes(const ClipboardRepresentation &representation)
{
    try {
        return representation.loadData();
    } catch (const ClipboardDataError &) {
        return std::nullopt;
    }
}

const ClipboardRepresentation *firstOfType(const QList<ClipboardRepresentation> &representations,
                                           const QString &type)
{
    for (const ClipboardRepresentation &representation : representations) {
        if (representation.type == type)
            return &representation;
    }
    return nullptr;
}

// The file URL that a payload item's first file-URL representation holds, if it holds one.
std::optional<QUrl> firstFileUrl(const ClipboardPayloadItem &item)
{
    const ClipboardRepresentation *representation =
        firstOfType(item.representations, PasteboardType::fileURL);
    if (!representation)
        return std::nullopt;
    const std::optional<QByteArray> bytes = loadedBytes(*representation);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> written = text::decodeUtf8Strict(*bytes);
    if (!written)
        return std::nullopt;
    std::optional<QUrl> url = clipboardurl::parse(*written);
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url;
}

// What one searchable representation adds to the search text.
void collectSearchText(const ClipboardRepresentation &representation, QStringList &texts)
{
    const std::optional<QByteArray> bytes = loadedBytes(representation);
    if (!bytes)
        return;
    if (representation.type == PasteboardType::rtf) {
        if (std::optional<QString> text = rtfDocumentText(*bytes)) {
            texts.append(std::move(*text));
            return;
        }
    } else if (representation.type == PasteboardType::html) {
        if (std::optional<QString> text = htmlPlainText(*bytes)) {
            texts.append(std::move(*text));
            return;
        }
    }
    std::optional<QString> written = text::decodeUtf8Strict(*bytes);
    if (!written)
        return;
    if (representation.type == PasteboardType::fileURL) {
        if (const std::optional<QUrl> url = clipboardurl::parse(*written)) {
            texts.append(clipboardurl::path(*url));
            texts.append(clipboardurl::lastPathComponent(*url));
            return;
        }
    }
    texts.append(std::move(*written));
}

const FileSystem &localFileSystem()
{
    static const PosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace

QString ClipboardItem::kindRawValue(Kind kind)
{
    return rawValueOf(kindNames, kind);
}

std::optional<ClipboardItem::Kind> ClipboardItem::kindFromRawValue(QStringView rawValue)
{
    return valueWithRawValue(kindNames, rawValue);
}

const QSet<QString> &ClipboardItem::searchableTextTypes()
{
    static const QSet<QString> types = {
        PasteboardType::string,
        PasteboardType::fileURL,
        PasteboardType::rtf,
        PasteboardType::html,
    };
    return types;
}

ClipboardItem::ClipboardItem(Fields fields)
{
    auto state = std::make_shared<State>(State{
        .id = fields.id,
        .createdAt = fields.createdAt,
        .lastUsedAt = fields.lastUsedAt,
        .imageAnalysisCompleted = fields.imageAnalysisCompleted,
        .additions = SharedValue<Additions>(Additions{
            .subtitle = std::move(fields.subtitle),
            .note = std::move(fields.note),
            .editedText = std::move(fields.editedText),
            .recognizedText = std::move(fields.recognizedText),
            .recognizedQRPayloads = std::move(fields.recognizedQRPayloads),
            .snippet = std::move(fields.snippet),
        }),
        .source = SharedValue<ClipboardItemSource>::sharedWithRecent({
            .name = std::move(fields.sourceApplicationName),
            .bundleIdentifier = std::move(fields.sourceApplicationBundleIdentifier),
            .iconReference = std::move(fields.sourceApplicationIconReference),
        }),
        .items = std::move(fields.items),
    });
    d = std::move(state);
    m_kind = fields.kind;
    m_isPinned = fields.isPinned;
    m_lastCopiedAt = fields.lastCopiedAt.value_or(fields.createdAt);
    m_title = std::move(fields.title);
    m_searchIndex =
        fields.searchIndex ? std::move(*fields.searchIndex) : SearchText(computedSearchIndex());
    m_titleIsAscii = isAsciiText(m_title);
}

ClipboardItem::Fields ClipboardItem::fields() const
{
    Fields all = fieldsWithoutSearchIndex();
    all.searchIndex = m_searchIndex;
    return all;
}

ClipboardItem::Fields ClipboardItem::fieldsWithoutSearchIndex() const
{
    const Additions &added = additions();
    const ClipboardItemSource &from = source();
    return Fields{
        .id = d->id,
        .createdAt = d->createdAt,
        .lastCopiedAt = m_lastCopiedAt,
        .lastUsedAt = d->lastUsedAt,
        .kind = m_kind,
        .title = m_title,
        .subtitle = added.subtitle,
        .note = added.note,
        .editedText = added.editedText,
        .recognizedText = added.recognizedText,
        .recognizedQRPayloads = added.recognizedQRPayloads,
        .imageAnalysisCompleted = d->imageAnalysisCompleted,
        .snippet = added.snippet,
        .sourceApplicationName = from.name,
        .sourceApplicationBundleIdentifier = from.bundleIdentifier,
        .sourceApplicationIconReference = from.iconReference,
        .isPinned = m_isPinned,
        .items = d->items,
    };
}

QStringList ClipboardItem::detailSearchTexts(const Fields &fields)
{
    QStringList texts;
    texts.append(fields.title);
    for (const std::optional<QString> *field :
         {&fields.subtitle, &fields.note, &fields.editedText, &fields.recognizedText}) {
        if (*field)
            texts.append(**field);
    }
    if (!fields.recognizedQRPayloads.isEmpty())
        texts.append(fields.recognizedQRPayloads.join(u' '));
    if (fields.snippet) {
        if (fields.snippet->folder)
            texts.append(*fields.snippet->folder);
        if (fields.snippet->keyword)
            texts.append(*fields.snippet->keyword);
        texts.append(fields.snippet->templateText);
    }
    texts.append(kindRawValue(fields.kind));
    if (fields.sourceApplicationName)
        texts.append(*fields.sourceApplicationName);
    if (fields.sourceApplicationBundleIdentifier)
        texts.append(*fields.sourceApplicationBundleIdentifier);
    return texts;
}

QString ClipboardItem::searchIndexWithoutPayload(const Fields &fields)
{
    return normalizedForSearch(detailSearchTexts(fields).join(u' '));
}

QString ClipboardItem::computedSearchIndex() const
{
    QStringList texts = detailSearchTexts(fieldsWithoutSearchIndex());
    const QSet<QString> &searchable = searchableTextTypes();
    for (const ClipboardPayloadItem &item : d->items) {
        for (const ClipboardRepresentation &representation : item.representations) {
            if (searchable.contains(representation.type))
                collectSearchText(representation, texts);
        }
    }
    return normalizedForSearch(texts.join(u' '));
}

// Builders ----------------------------------------------------------------------------------

ClipboardItem
ClipboardItem::updatingLastCopied(Date date, std::optional<QString> sourceApplicationName,
                                  std::optional<QString> sourceApplicationBundleIdentifier,
                                  std::optional<QString> sourceApplicationIconReference) const
{
    Fields changed = fieldsWithoutSearchIndex();
    changed.lastCopiedAt = date;
    if (sourceApplicationName)
        changed.sourceApplicationName = std::move(sourceApplicationName);
    changed.sourceApplicationBundleIdentifier = std::move(sourceApplicationBundleIdentifier);
    if (sourceApplicationIconReference)
        changed.sourceApplicationIconReference = std::move(sourceApplicationIconReference);
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingDetails(QString title, std::optional<QString> note,
                                             std::optional<QString> editedText) const
{
    Fields changed = fieldsWithoutSearchIndex();
    changed.title = std::move(title);
    changed.note = std::move(note);
    changed.editedText = std::move(editedText);
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingImageAnalysis(std::optional<QString> recognizedText,
                                                   QStringList recognizedQRPayloads) const
{
    Fields changed = fieldsWithoutSearchIndex();
    changed.recognizedText = std::move(recognizedText);
    changed.recognizedQRPayloads = std::move(recognizedQRPayloads);
    changed.imageAnalysisCompleted = true;
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingSnippet(std::optional<SnippetDefinition> snippet) const
{
    Fields changed = fieldsWithoutSearchIndex();
    changed.snippet = std::move(snippet);
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingIdentifier(QUuid id) const
{
    Fields changed = fieldsWithoutSearchIndex();
    changed.id = id;
    return ClipboardItem(std::move(changed));
}

// Accessors ---------------------------------------------------------------------------------

QList<ClipboardRepresentation> ClipboardItem::allRepresentations() const
{
    QList<ClipboardRepresentation> representations;
    for (const ClipboardPayloadItem &item : d->items)
        representations.append(item.representations);
    return representations;
}

QList<ClipboardRepresentation> ClipboardItem::imageRepresentations() const
{
    QList<ClipboardRepresentation> images;
    for (const ClipboardPayloadItem &item : d->items) {
        for (const ClipboardRepresentation &representation : item.representations) {
            if (isImagePasteboardType(representation.type))
                images.append(representation);
        }
    }
    return images;
}

std::optional<QImage> ClipboardItem::firstImage() const
{
    for (const ClipboardPayloadItem &item : d->items) {
        for (const ClipboardRepresentation &representation : item.representations) {
            if (!isImagePasteboardType(representation.type))
                continue;
            if (const std::optional<QByteArray> bytes = loadedBytes(representation)) {
                if (std::optional<QImage> image =
                        decodeImage(*bytes, maximumDecodedPixelCount,
                                    imageFormatOfPasteboardType(representation.type)))
                    return image;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> ClipboardItem::plainText() const
{
    if (editedText())
        return editedText();
    QStringList texts;
    for (const ClipboardPayloadItem &item : d->items) {
        std::optional<QString> text = payloadPlainText(item);
        if (!text)
            return std::nullopt;
        texts.append(std::move(*text));
    }
    return texts.join(u'\n');
}

std::optional<QByteArray> ClipboardItem::rtfData() const
{
    for (const ClipboardPayloadItem &item : d->items) {
        if (const ClipboardRepresentation *rtf =
                firstOfType(item.representations, PasteboardType::rtf)) {
            return loadedBytes(*rtf);
        }
    }
    return std::nullopt;
}

std::optional<QString> ClipboardItem::htmlText() const
{
    for (const ClipboardPayloadItem &item : d->items) {
        const ClipboardRepresentation *html =
            firstOfType(item.representations, PasteboardType::html);
        if (!html)
            continue;
        const std::optional<QByteArray> bytes = loadedBytes(*html);
        if (!bytes)
            return std::nullopt;
        if (std::optional<QString> text = text::decodeUtf8Strict(*bytes))
            return text;
        return text::decodeUtf16(*bytes);
    }
    return std::nullopt;
}

std::optional<QUrl> ClipboardItem::webURL() const
{
    if (d->items.size() != 1)
        return std::nullopt;
    const std::optional<QString> text = plainText();
    if (!text)
        return std::nullopt;
    std::optional<QUrl> url = clipboardurl::parse(text::trimmedWhitespaceAndNewlines(*text));
    if (!url || url->scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return url;
}

QList<QUrl> ClipboardItem::fileURLs() const
{
    QList<QUrl> urls;
    for (const ClipboardPayloadItem &item : d->items) {
        if (const std::optional<QUrl> url = firstFileUrl(item))
            urls.append(clipboardurl::standardizedFileUrl(*url));
    }
    return urls;
}

std::optional<QList<QUrl>> ClipboardItem::missingFileURLs() const
{
    return missingFileURLs(localFileSystem());
}

std::optional<QList<QUrl>> ClipboardItem::missingFileURLs(const FileSystem &fileSystem) const
{
    QList<QUrl> missing;
    for (const QUrl &url : fileURLs()) {
        if (!fileSystem.exists(clipboardurl::path(url)))
            missing.append(url);
    }
    if (missing.isEmpty())
        return std::nullopt;
    return missing;
}

std::optional<QString> ClipboardItem::missingFilesMessage(const std::optional<QList<QUrl>> &urls)
{
    if (!urls || urls->isEmpty())
        return std::nullopt;
    const QString firstPath = clipboardurl::path(urls->first());
    if (urls->size() == 1)
        return QStringLiteral("Missing file: ") + firstPath;
    return QString::number(urls->size()) + QStringLiteral(" files are missing, including ") +
           firstPath + QStringLiteral(". The complete transaction cannot be copied or pasted.");
}

QStringList ClipboardItem::payloadSummaries() const
{
    QStringList summaries;
    summaries.reserve(d->items.size());
    for (qsizetype position = 0; position < d->items.size(); ++position)
        summaries.append(payloadSummary(d->items[position], position));
    return summaries;
}

QString ClipboardItem::payloadSummary(const ClipboardPayloadItem &item, qsizetype position)
{
    if (const std::optional<QUrl> url = firstFileUrl(item))
        return clipboardurl::lastPathComponent(*url);
    if (std::optional<QString> text = payloadPlainText(item); text && !text->isEmpty())
        return text->replace(u'\n', u' ');
    const QString number = QString::number(position + 1);
    for (const ClipboardRepresentation &representation : item.representations) {
        if (isImagePasteboardType(representation.type))
            return QStringLiteral("Image ") + number;
    }
    return QStringLiteral("Item ") + number + QStringLiteral(" \u00B7 ") +
           QString::number(item.representations.size()) + QStringLiteral(" formats");
}

QString ClipboardItem::duplicateFingerprint() const
{
    return pellora::duplicateFingerprint(editedText(), d->items);
}

// Equality and hashing ----------------------------------------------------------------------

bool operator==(const ClipboardItem &a, const ClipboardItem &b)
{
    return a.d->id == b.d->id && a.d->createdAt == b.d->createdAt &&
           a.m_lastCopiedAt == b.m_lastCopiedAt && a.d->lastUsedAt == b.d->lastUsedAt &&
           a.m_kind == b.m_kind && canonical::equal(a.m_title, b.m_title) &&
           canonical::equal(a.subtitle(), b.subtitle()) && canonical::equal(a.note(), b.note()) &&
           canonical::equal(a.editedText(), b.editedText()) &&
           canonical::equal(a.recognizedText(), b.recognizedText()) &&
           canonical::equal(a.recognizedQRPayloads(), b.recognizedQRPayloads()) &&
           a.d->imageAnalysisCompleted == b.d->imageAnalysisCompleted &&
           a.snippet() == b.snippet() &&
           canonical::equal(a.sourceApplicationName(), b.sourceApplicationName()) &&
           canonical::equal(a.sourceApplicationBundleIdentifier(),
                            b.sourceApplicationBundleIdentifier()) &&
           canonical::equal(a.sourceApplicationIconReference(),
                            b.sourceApplicationIconReference()) &&
           a.m_isPinned == b.m_isPinned &&
           (a.m_searchIndex == b.m_searchIndex ||
            canonical::equal(a.m_searchIndex.toString(), b.m_searchIndex.toString())) &&
           a.d->items == b.d->items;
}

std::size_t qHash(ClipboardItem::Kind kind, std::size_t seed) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

std::size_t qHash(const ClipboardItem &item, std::size_t seed) noexcept
{
    canonical::Hasher hasher(seed);
    hasher.add(item.id())
        .add(item.createdAt().secondsSinceReferenceDate)
        .add(item.lastCopiedAt().secondsSinceReferenceDate)
        .add(item.lastUsedAt().has_value());
    if (item.lastUsedAt())
        hasher.add(item.lastUsedAt()->secondsSinceReferenceDate);
    hasher.addText(ClipboardItem::kindRawValue(item.kind()))
        .addText(item.title())
        .addText(item.subtitle())
        .addText(item.note())
        .addText(item.editedText())
        .addText(item.recognizedText())
        .addTexts(item.recognizedQRPayloads())
        .add(item.imageAnalysisCompleted())
        .add(item.snippet().has_value());
    if (item.snippet())
        hasher.add(*item.snippet());
    hasher.addText(item.sourceApplicationName())
        .addText(item.sourceApplicationBundleIdentifier())
        .addText(item.sourceApplicationIconReference())
        .add(item.isPinned())
        .addText(item.searchIndex().toString())
        .add(item.items().size());
    for (const ClipboardPayloadItem &payload : item.items())
        hasher.add(payload);
    return hasher.result();
}

} // namespace pellora
