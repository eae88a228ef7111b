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
    : m_id(fields.id)
    , m_createdAt(fields.createdAt)
    , m_lastCopiedAt(fields.lastCopiedAt.value_or(fields.createdAt))
    , m_lastUsedAt(fields.lastUsedAt)
    , m_kind(fields.kind)
    , m_title(std::move(fields.title))
    , m_subtitle(std::move(fields.subtitle))
    , m_note(std::move(fields.note))
    , m_editedText(std::move(fields.editedText))
    , m_recognizedText(std::move(fields.recognizedText))
    , m_recognizedQRPayloads(std::move(fields.recognizedQRPayloads))
    , m_imageAnalysisCompleted(fields.imageAnalysisCompleted)
    , m_snippet(std::move(fields.snippet))
    , m_sourceApplicationName(std::move(fields.sourceApplicationName))
    , m_sourceApplicationBundleIdentifier(std::move(fields.sourceApplicationBundleIdentifier))
    , m_sourceApplicationIconReference(std::move(fields.sourceApplicationIconReference))
    , m_isPinned(fields.isPinned)
    , m_items(std::move(fields.items))
{
    m_searchIndex = fields.searchIndex ? std::move(*fields.searchIndex) : computedSearchIndex();
}

ClipboardItem::Fields ClipboardItem::fields() const
{
    return Fields{
        .id = m_id,
        .createdAt = m_createdAt,
        .lastCopiedAt = m_lastCopiedAt,
        .lastUsedAt = m_lastUsedAt,
        .kind = m_kind,
        .title = m_title,
        .subtitle = m_subtitle,
        .note = m_note,
        .editedText = m_editedText,
        .recognizedText = m_recognizedText,
        .recognizedQRPayloads = m_recognizedQRPayloads,
        .imageAnalysisCompleted = m_imageAnalysisCompleted,
        .snippet = m_snippet,
        .sourceApplicationName = m_sourceApplicationName,
        .sourceApplicationBundleIdentifier = m_sourceApplicationBundleIdentifier,
        .sourceApplicationIconReference = m_sourceApplicationIconReference,
        .isPinned = m_isPinned,
        .searchIndex = m_searchIndex,
        .items = m_items,
    };
}

QString ClipboardItem::computedSearchIndex() const
{
    QStringList texts;
    texts.append(m_title);
    for (const std::optional<QString> *field :
         {&m_subtitle, &m_note, &m_editedText, &m_recognizedText}) {
        if (*field)
            texts.append(**field);
    }
    if (!m_recognizedQRPayloads.isEmpty())
        texts.append(m_recognizedQRPayloads.join(u' '));
    if (m_snippet) {
        if (m_snippet->folder)
            texts.append(*m_snippet->folder);
        if (m_snippet->keyword)
            texts.append(*m_snippet->keyword);
        texts.append(m_snippet->templateText);
    }
    texts.append(kindRawValue(m_kind));
    if (m_sourceApplicationName)
        texts.append(*m_sourceApplicationName);
    if (m_sourceApplicationBundleIdentifier)
        texts.append(*m_sourceApplicationBundleIdentifier);

    const QSet<QString> &searchable = searchableTextTypes();
    for (const ClipboardPayloadItem &item : m_items) {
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
    Fields changed = fields();
    changed.lastCopiedAt = date;
    if (sourceApplicationName)
        changed.sourceApplicationName = std::move(sourceApplicationName);
    changed.sourceApplicationBundleIdentifier = std::move(sourceApplicationBundleIdentifier);
    if (sourceApplicationIconReference)
        changed.sourceApplicationIconReference = std::move(sourceApplicationIconReference);
    changed.searchIndex.reset();
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingDetails(QString title, std::optional<QString> note,
                                             std::optional<QString> editedText) const
{
    Fields changed = fields();
    changed.title = std::move(title);
    changed.note = std::move(note);
    changed.editedText = std::move(editedText);
    changed.searchIndex.reset();
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingImageAnalysis(std::optional<QString> recognizedText,
                                                   QStringList recognizedQRPayloads) const
{
    Fields changed = fields();
    changed.recognizedText = std::move(recognizedText);
    changed.recognizedQRPayloads = std::move(recognizedQRPayloads);
    changed.imageAnalysisCompleted = true;
    changed.searchIndex.reset();
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingSnippet(std::optional<SnippetDefinition> snippet) const
{
    Fields changed = fields();
    changed.snippet = std::move(snippet);
    changed.searchIndex.reset();
    return ClipboardItem(std::move(changed));
}

ClipboardItem ClipboardItem::updatingIdentifier(QUuid id) const
{
    Fields changed = fields();
    changed.id = id;
    changed.searchIndex.reset();
    return ClipboardItem(std::move(changed));
}

// Accessors ---------------------------------------------------------------------------------

QList<ClipboardRepresentation> ClipboardItem::allRepresentations() const
{
    QList<ClipboardRepresentation> representations;
    for (const ClipboardPayloadItem &item : m_items)
        representations.append(item.representations);
    return representations;
}

QList<ClipboardRepresentation> ClipboardItem::imageRepresentations() const
{
    QList<ClipboardRepresentation> images;
    for (const ClipboardPayloadItem &item : m_items) {
        for (const ClipboardRepresentation &representation : item.representations) {
            if (isImagePasteboardType(representation.type))
                images.append(representation);
        }
    }
    return images;
}

std::optional<QImage> ClipboardItem::firstImage() const
{
    for (const ClipboardPayloadItem &item : m_items) {
        for (const ClipboardRepresentation &representation : item.representations) {
            if (!isImagePasteboardType(representation.type))
                continue;
            if (const std::optional<QByteArray> bytes = loadedBytes(representation)) {
                if (std::optional<QImage> image = decodeImage(*bytes))
                    return image;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> ClipboardItem::plainText() const
{
    if (m_editedText)
        return m_editedText;
    QStringList texts;
    for (const ClipboardPayloadItem &item : m_items) {
        std::optional<QString> text = payloadPlainText(item);
        if (!text)
            return std::nullopt;
        texts.append(std::move(*text));
    }
    return texts.join(u'\n');
}

std::optional<QByteArray> ClipboardItem::rtfData() const
{
    for (const ClipboardPayloadItem &item : m_items) {
        if (const ClipboardRepresentation *rtf =
                firstOfType(item.representations, PasteboardType::rtf)) {
            return loadedBytes(*rtf);
        }
    }
    return std::nullopt;
}

std::optional<QString> ClipboardItem::htmlText() const
{
    for (const ClipboardPayloadItem &item : m_items) {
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
    if (m_items.size() != 1)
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
    for (const ClipboardPayloadItem &item : m_items) {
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
    summaries.reserve(m_items.size());
    for (qsizetype position = 0; position < m_items.size(); ++position)
        summaries.append(payloadSummary(m_items[position], position));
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
    return pellora::duplicateFingerprint(m_editedText, m_items);
}

// Equality and hashing ----------------------------------------------------------------------

bool operator==(const ClipboardItem &a, const ClipboardItem &b)
{
    return a.m_id == b.m_id && a.m_createdAt == b.m_createdAt &&
           a.m_lastCopiedAt == b.m_lastCopiedAt && a.m_lastUsedAt == b.m_lastUsedAt &&
           a.m_kind == b.m_kind && canonical::equal(a.m_title, b.m_title) &&
           canonical::equal(a.m_subtitle, b.m_subtitle) && canonical::equal(a.m_note, b.m_note) &&
           canonical::equal(a.m_editedText, b.m_editedText) &&
           canonical::equal(a.m_recognizedText, b.m_recognizedText) &&
           canonical::equal(a.m_recognizedQRPayloads, b.m_recognizedQRPayloads) &&
           a.m_imageAnalysisCompleted == b.m_imageAnalysisCompleted && a.m_snippet == b.m_snippet &&
           canonical::equal(a.m_sourceApplicationName, b.m_sourceApplicationName) &&
           canonical::equal(a.m_sourceApplicationBundleIdentifier,
                            b.m_sourceApplicationBundleIdentifier) &&
           canonical::equal(a.m_sourceApplicationIconReference,
                            b.m_sourceApplicationIconReference) &&
           a.m_isPinned == b.m_isPinned && canonical::equal(a.m_searchIndex, b.m_searchIndex) &&
           a.m_items == b.m_items;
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
        .addText(item.searchIndex())
        .add(item.items().size());
    for (const ClipboardPayloadItem &payload : item.items())
        hasher.add(payload);
    return hasher.result();
}

} // namespace pellora
