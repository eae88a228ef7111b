#include "model/ClipboardCapture.h"

#include "model/ClipboardCaptureError.h"
#include "model/ClipboardUrl.h"
#include "model/ContentSizeOnDisk.h"
#include "model/ContentText.h"
#include "platform/clock/Clock.h"
#include "platform/image/ImageDecoding.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/text/Text.h"
#include "platform/workspace/ApplicationAliases.h"

#include <QUuid>

namespace pellora {

namespace {

constexpr qsizetype maximumTitleCharacters = 300;

bool isRichTextType(const QString &type)
{
    return type == PasteboardType::rtf || type == PasteboardType::html;
}

bool switchAllows(const QString &type, const ClipboardCapturePolicy &policy)
{
    if (type == PasteboardType::fileURL)
        return policy.storesFiles;
    if (isImagePasteboardType(type))
        return policy.storesImages;
    if (isRichTextType(type))
        return policy.storesRichText;
    return true;
}

bool isExcludedApplication(const std::optional<QString> &bundleIdentifier,
                           const QSet<QString> &excluded)
{
    if (!bundleIdentifier)
        return false;
    if (excluded.contains(*bundleIdentifier))
        return true;
    return std::any_of(excluded.cbegin(), excluded.cend(), [&](const QString &identifier) {
        return ApplicationAliases::sameApplication(identifier, *bundleIdentifier);
    });
}

bool isPrivacyMarked(const QStringList &types)
{
    for (const QString &type : types) {
        if (sensitiveMarkerTypes().contains(type))
            return true;
    }
    return types.contains(remoteClipboardMarkerType);
}

// The folder of a URL's path: the path with its last component removed.
QString parentPath(const QUrl &url)
{
    const QString path = clipboardurl::path(url);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

std::optional<CaptureSummary> fileSummary(const QList<PasteboardItem> &pasteboardItems)
{
    QList<QUrl> urls;
    for (const PasteboardItem &item : pasteboardItems) {
        const std::optional<QString> text = item.string(PasteboardType::fileURL);
        if (!text)
            continue;
        if (std::optional<QUrl> url = clipboardurl::parse(*text))
            urls.append(*url);
    }
    if (urls.isEmpty() || urls.size() != pasteboardItems.size())
        return std::nullopt;
    if (urls.size() == 1)
        return CaptureSummary{ClipboardItem::Kind::file, clipboardurl::lastPathComponent(urls[0]),
                              parentPath(urls[0])};
    return CaptureSummary{ClipboardItem::Kind::file,
                          QString::number(urls.size()) + QStringLiteral(" files"),
                          parentPath(urls[0])};
}

QString textTitle(const QString &text)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (text::graphemeCount(trimmed) <= maximumTitleCharacters)
        return trimmed;
    return text::leadingGraphemes(trimmed, maximumTitleCharacters).toString() +
           QStringLiteral("...");
}

// The item's plain text, transferring no more than maximumBytes; none when it has none or
// only a larger one.
std::optional<QString> boundedText(const PasteboardItem &item, std::int64_t maximumBytes)
{
    const PasteboardRead read = item.read(PasteboardType::string, maximumBytes);
    if (read.status != PasteboardRead::Status::ok)
        return std::nullopt;
    return text::decodeUtf8Strict(read.bytes);
}

CaptureSummary singleItemSummary(const PasteboardItem &pasteboardItem,
                                 const ClipboardPayloadItem &payloadItem,
                                 std::int64_t maximumTextBytes)
{
    const QList<ClipboardRepresentation> &representations = payloadItem.representations;
    for (const ClipboardRepresentation &representation : representations) {
        if (isImagePasteboardType(representation.type))
            return CaptureSummary{ClipboardItem::Kind::image, QStringLiteral("Image"),
                                  imageSizeDescription(representations)};
    }
    const std::optional<QString> text = boundedText(pasteboardItem, maximumTextBytes);
    if (text && !text->isEmpty())
        return CaptureSummary{ClipboardItem::Kind::text, textTitle(*text), std::nullopt};
    for (const ClipboardRepresentation &representation : representations) {
        if (isRichTextType(representation.type))
            return CaptureSummary{ClipboardItem::Kind::richText, QStringLiteral("Rich Text"),
                                  std::nullopt};
    }
    return CaptureSummary{ClipboardItem::Kind::content, QStringLiteral("Clipboard Item"),
                          QString::number(representations.size()) + QStringLiteral(" formats")};
}

// Reads the kept representations of a transaction under the policy's limits, bounding every
// transfer by what could still be kept: a representation over the limits is never transferred
// in full, so an oversized copy costs no more memory than the limits.
//
// The results are those of reading every kept type first and then checking the limits: each
// item's first type that gives bytes is its primary representation; an item without one
// fails the capture with its index, before any limit error; then the primaries in item order
// decide the limit errors; then the further representations fill what room is left, in item
// order, and are skipped silently when they do not fit.
class TransactionReader {
public:
    TransactionReader(const QList<PasteboardItem> &items, const ClipboardCapturePolicy &policy)
        : m_items(items)
        , m_policy(policy)
        , m_size(policy.blockSize)
    {
    }

    // None when the pasteboard changed or its owner stopped answering before the primary
    // representations had arrived: there is nothing to capture. Throws ClipboardCaptureError.
    std::optional<QList<ClipboardPayloadItem>> read()
    {
        QList<ClipboardPayloadItem> payloadItems(m_items.size());
        QList<QStringList> furtherTypes(m_items.size());
        for (qsizetype index = 0; index < m_items.size(); ++index) {
            QStringList types = selectRepresentationTypes(m_items[index].types(), m_policy);
            bool found = false;
            while (!types.isEmpty() && !found) {
                const QString type = types.takeFirst();
                const std::int64_t bound = primaryBound();
                const PasteboardRead read = m_items[index].read(type, bound);
                switch (statusWithin(read, bound)) {
                case PasteboardRead::Status::contentsChanged:
                case PasteboardRead::Status::timedOut:
                    return std::nullopt;
                case PasteboardRead::Status::unavailable:
                    continue;
                case PasteboardRead::Status::ok:
                case PasteboardRead::Status::tooLarge:
                    found = true;
                    acceptPrimary(type, read, payloadItems[index]);
                    break;
                }
            }
            if (!found)
                throw ClipboardCaptureError::unsupportedPasteboardItem(index);
            furtherTypes[index] = types;
        }
        if (m_limitError)
            throw *m_limitError;

        for (qsizetype index = 0; index < m_items.size(); ++index) {
            for (const QString &type : std::as_const(furtherTypes[index])) {
                const PasteboardRead read = m_items[index].read(type, remainingRoom());
                if (read.status == PasteboardRead::Status::contentsChanged)
                    return std::nullopt;
                if (read.status != PasteboardRead::Status::ok)
                    continue; // over the limits, refused or too slow: left out
                m_total += read.bytes.size();
                payloadItems[index].representations.append(
                    ClipboardRepresentation(type, read.bytes));
            }
        }
        return payloadItems;
    }

private:
    std::int64_t remainingRoom() const
    {
        return std::max<std::int64_t>(
            0, std::min(m_policy.maximumRepresentationBytes,
                        m_size.mostBytesWithin(m_policy.maximumTransactionBytes) - m_total));
    }

    // Once the capture is bound to fail, the later primaries are only asked whether they
    // exist: none of their bytes can be kept.
    std::int64_t primaryBound() const { return m_limitError ? 0 : remainingRoom(); }

    // A backend may refuse a transfer over a bound of its own, below ours: the item cannot
    // give that type.
    static PasteboardRead::Status statusWithin(const PasteboardRead &read, std::int64_t bound)
    {
        if (read.status == PasteboardRead::Status::tooLarge && read.size <= bound)
            return PasteboardRead::Status::unavailable;
        return read.status;
    }

    void acceptPrimary(const QString &type, const PasteboardRead &read,
                       ClipboardPayloadItem &payloadItem)
    {
        if (m_limitError)
            return;
        const std::int64_t size =
            read.status == PasteboardRead::Status::ok ? read.bytes.size() : read.size;
        if (size > m_policy.maximumRepresentationBytes) {
            m_limitError = ClipboardCaptureError::representationTooLarge(
                type, size, m_policy.maximumRepresentationBytes,
                read.status != PasteboardRead::Status::ok);
            return;
        }
        m_total += size;
        const std::int64_t onDisk = m_size.ofFile(m_total);
        if (onDisk > m_policy.maximumTransactionBytes) {
            m_limitError = ClipboardCaptureError::transactionTooLarge(
                onDisk, m_policy.maximumTransactionBytes);
            return;
        }
        payloadItem.representations.append(ClipboardRepresentation(type, read.bytes));
    }

    const QList<PasteboardItem> &m_items;
    const ClipboardCapturePolicy &m_policy;
    // The bytes kept so far, and how the limit measures them.
    const ContentSizeOnDisk m_size;
    std::int64_t m_total = 0;
    std::optional<ClipboardCaptureError> m_limitError;
};

} // namespace

const QSet<QString> &sensitiveMarkerTypes()
{
    static const QSet<QString> markers{
        PasteboardType::transient,
        PasteboardType::concealed,
        PasteboardType::autoGenerated,
        QStringLiteral("com.agilebits.onepassword"),
        QStringLiteral("de.petermaurer.TransientPasteboardType"),
        QStringLiteral("net.antelle.keeweb"),
        QStringLiteral("Pasteboard generator type"),
    };
    return markers;
}

const QStringList &preferredPasteboardTypes()
{
    static const QStringList types{
        PasteboardType::fileURL, PasteboardType::png,    PasteboardType::tiff, PasteboardType::jpeg,
        PasteboardType::heic,    PasteboardType::heif,   PasteboardType::gif,  PasteboardType::webp,
        PasteboardType::pdf,     PasteboardType::string, PasteboardType::rtf,  PasteboardType::html,
    };
    return types;
}

QStringList selectRepresentationTypes(const QStringList &itemTypes,
                                      const ClipboardCapturePolicy &policy)
{
    QStringList selected;
    for (const QString &type : preferredPasteboardTypes()) {
        if (itemTypes.contains(type) && switchAllows(type, policy))
            selected.append(type);
    }
    if (!policy.storesOtherContent)
        return selected;
    for (const QString &type : itemTypes) {
        if (preferredPasteboardTypes().contains(type) || sensitiveMarkerTypes().contains(type) ||
            type == remoteClipboardMarkerType || selected.contains(type))
            continue;
        selected.append(type);
    }
    return selected;
}

CaptureSummary summarizeCapture(const QList<PasteboardItem> &pasteboardItems,
                                const QList<ClipboardPayloadItem> &payloadItems,
                                std::int64_t maximumTextBytes)
{
    if (std::optional<CaptureSummary> files = fileSummary(pasteboardItems))
        return *files;
    if (pasteboardItems.size() > 1)
        return CaptureSummary{ClipboardItem::Kind::content,
                              QString::number(pasteboardItems.size()) + QStringLiteral(" items"),
                              QStringLiteral("Clipboard transaction")};
    if (pasteboardItems.isEmpty() || payloadItems.isEmpty())
        return CaptureSummary{ClipboardItem::Kind::content, QStringLiteral("Clipboard Item"),
                              QStringLiteral("0 formats")};
    return singleItemSummary(pasteboardItems.first(), payloadItems.first(), maximumTextBytes);
}

std::optional<QString> imageSizeDescription(const QList<ClipboardRepresentation> &representations)
{
    for (const ClipboardRepresentation &representation : representations) {
        if (!isImagePasteboardType(representation.type))
            continue;
        QByteArray bytes;
        try {
            bytes = representation.loadData();
        } catch (const Error &) {
            continue;
        }
        // The header says the size: a picture too large to decode still gets its subtitle, and
        // a large one costs no decoding on the capture's path.
        if (const std::optional<QSize> size =
                announcedImageSize(bytes, imageFormatOfPasteboardType(representation.type)))
            return QString::number(size->width()) + QStringLiteral(" x ") +
                   QString::number(size->height());
    }
    return std::nullopt;
}

bool isExcludedFromCapture(const std::optional<QString> &sourceApplicationBundleIdentifier,
                           const ClipboardCapturePolicy &policy)
{
    return isExcludedApplication(sourceApplicationBundleIdentifier,
                                 policy.excludedBundleIdentifiers);
}

std::optional<ClipboardItem>
captureFromPasteboard(const Pasteboard &pasteboard, const ClipboardCapturePolicy &policy,
                      const std::optional<QString> &sourceApplicationName,
                      const std::optional<QString> &sourceApplicationBundleIdentifier,
                      const std::optional<QString> &sourceApplicationIconReference,
                      const Clock &clock)
{
    // The cheap refusals first, so that private content is refused before any of it is read.
    if (isExcludedFromCapture(sourceApplicationBundleIdentifier, policy))
        return std::nullopt;
    return captureFromPasteboardItems(pasteboard.items(), policy, sourceApplicationName,
                                      sourceApplicationBundleIdentifier,
                                      sourceApplicationIconReference, clock.now());
}

std::optional<ClipboardItem> captureFromPasteboardItems(
    const std::optional<QList<PasteboardItem>> &pasteboardItems,
    const ClipboardCapturePolicy &policy, const std::optional<QString> &sourceApplicationName,
    const std::optional<QString> &sourceApplicationBundleIdentifier,
    const std::optional<QString> &sourceApplicationIconReference, Date madeAt)
{
    if (isExcludedFromCapture(sourceApplicationBundleIdentifier, policy))
        return std::nullopt;
    if (!pasteboardItems || pasteboardItems->isEmpty())
        return std::nullopt;
    for (const PasteboardItem &item : *pasteboardItems) {
        if (isPrivacyMarked(item.types()))
            return std::nullopt;
    }

    std::optional<QList<ClipboardPayloadItem>> payloadItems =
        TransactionReader(*pasteboardItems, policy).read();
    if (!payloadItems)
        return std::nullopt;

    const CaptureSummary summary =
        summarizeCapture(*pasteboardItems, *payloadItems, policy.maximumRepresentationBytes);
    return ClipboardItem(ClipboardItem::Fields{
        .id = QUuid::createUuid(),
        .createdAt = madeAt,
        .lastCopiedAt = madeAt,
        .lastUsedAt = std::nullopt,
        .kind = summary.kind,
        .title = summary.title,
        .subtitle = summary.subtitle,
        .sourceApplicationName = sourceApplicationName,
        .sourceApplicationBundleIdentifier = sourceApplicationBundleIdentifier,
        .sourceApplicationIconReference = sourceApplicationIconReference,
        .isPinned = false,
        .items = *payloadItems,
    });
}

} // namespace pellora
