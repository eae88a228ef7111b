#include "platform/pasteboard/X11MimeMapping.h"

#include "platform/pasteboard/PasteboardType.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace pellora {

namespace {

struct MimePair {
    QString mime;
    QString type;
};

// Pasteboard types with a MIME type of their own, both ways.
const QList<MimePair> &mimePairs()
{
    static const QList<MimePair> pairs{
        {QStringLiteral("text/html"), PasteboardType::html},
        {QStringLiteral("text/rtf"), PasteboardType::rtf},
        {QStringLiteral("image/png"), PasteboardType::png},
        {QStringLiteral("image/tiff"), PasteboardType::tiff},
        {QStringLiteral("image/jpeg"), PasteboardType::jpeg},
        {QStringLiteral("image/gif"), PasteboardType::gif},
        {QStringLiteral("image/webp"), PasteboardType::webp},
        {QStringLiteral("image/heic"), PasteboardType::heic},
        {QStringLiteral("image/heif"), PasteboardType::heif},
        {QStringLiteral("application/pdf"), PasteboardType::pdf},
    };
    return pairs;
}

// The text targets, best first. All carry UTF-8 in practice; the Latin-1 STRING and the
// locale-dependent TEXT and COMPOUND_TEXT are never read. UTF8_STRING comes first: GTK serves
// the MIME text with CR LF line ends, but UTF8_STRING as the application holds it.
const QStringList &textTargets()
{
    static const QStringList targets{QStringLiteral("UTF8_STRING"),
                                     QStringLiteral("text/plain;charset=utf-8"),
                                     QStringLiteral("text/plain")};
    return targets;
}

bool isFileListTarget(const QString &target)
{
    return target == X11MimeMapping::uriListTarget ||
           target == X11MimeMapping::gnomeCopiedFilesTarget;
}

bool isFileUri(const QByteArray &uri)
{
    return uri.toLower().startsWith("file:");
}

bool isUrlType(const QString &type)
{
    return type == PasteboardType::fileURL || type == PasteboardType::url;
}

} // namespace

std::optional<QString> X11MimeMapping::pasteboardTypeForTarget(const QString &target)
{
    if (textTargets().contains(target, Qt::CaseInsensitive))
        return PasteboardType::string;
    if (isFileListTarget(target) || target == passwordManagerHintTarget)
        return std::nullopt;
    for (const MimePair &pair : mimePairs()) {
        if (pair.mime == target)
            return pair.type;
    }
    // MIME types and reverse-domain names (markers, other programs' own types) hold content;
    // the remaining X names (TARGETS, MULTIPLE, STRING...) belong to the selection protocol.
    if (!target.contains(u'/') && !target.contains(u'.'))
        return std::nullopt;
    return target;
}

X11MimeMapping::OfferedTargets X11MimeMapping::offeredTargets(const QStringList &targets)
{
    OfferedTargets offered;
    QString bestText;
    for (const QString &candidate : textTargets()) {
        const qsizetype at = targets.indexOf(candidate);
        if (at >= 0) {
            bestText = targets.at(at);
            break;
        }
    }
    for (const QString &target : targets) {
        if (isFileListTarget(target)) {
            if (!offered.uriListPosition)
                offered.uriListPosition = offered.reads.size();
            if (offered.uriListSource != uriListTarget)
                offered.uriListSource = target;
            continue;
        }
        if (target == passwordManagerHintTarget) {
            offered.hasPasswordManagerHint = true;
            continue;
        }
        const std::optional<QString> type = pasteboardTypeForTarget(target);
        if (!type || (*type == PasteboardType::string && target != bestText))
            continue;
        const bool seen = std::any_of(offered.reads.cbegin(), offered.reads.cend(),
                                      [&](const TargetRead &read) { return read.type == *type; });
        if (!seen)
            offered.reads.append(TargetRead{*type, target});
    }
    return offered;
}

QString X11MimeMapping::mimeTypeForPasteboardType(const QString &type)
{
    if (type == PasteboardType::string)
        return QStringLiteral("text/plain");
    if (isUrlType(type))
        return uriListTarget;
    for (const MimePair &pair : mimePairs()) {
        if (pair.type == type)
            return pair.mime;
    }
    return type;
}

QList<QByteArray> X11MimeMapping::splitUriList(const QByteArray &uriList)
{
    QList<QByteArray> uris;
    for (QByteArray line : uriList.split('\n')) {
        // A URI holds no NUL byte: one ends the line's text.
        if (const qsizetype nul = line.indexOf('\0'); nul >= 0)
            line.truncate(nul);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        uris.append(line);
    }
    return uris;
}

QList<QByteArray> X11MimeMapping::urisFromFileList(const QString &target, const QByteArray &bytes)
{
    if (target != gnomeCopiedFilesTarget)
        return splitUriList(bytes);
    QList<QByteArray> uris = splitUriList(bytes);
    // The first line names the operation ("copy" or "cut"), not a file.
    if (!uris.isEmpty() && !uris.first().contains(':'))
        uris.removeFirst();
    return uris;
}

QByteArray X11MimeMapping::gnomeCopiedFiles(const QList<QByteArray> &fileUris)
{
    QByteArray list("copy");
    for (const QByteArray &uri : fileUris)
        list += '\n' + uri;
    return list;
}

QByteArray X11MimeMapping::textFromTarget(const QString &target, QByteArray bytes)
{
    if (target.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive))
        bytes.replace("\r\n", "\n");
    return bytes;
}

QByteArray X11MimeMapping::joinUriList(const QList<QByteArray> &uris)
{
    QByteArray joined;
    for (const QByteArray &uri : uris)
        joined += uri + "\r\n";
    return joined;
}

QString X11MimeMapping::pasteboardTypeForUri(const QByteArray &uri)
{
    return isFileUri(uri) ? PasteboardType::fileURL : PasteboardType::url;
}

bool X11MimeMapping::isSecretHint(const QByteArray &hintValue)
{
    return hintValue.trimmed() == "secret";
}

QList<PasteboardEntry>
X11MimeMapping::mimeEntriesForItems(const QList<PasteboardItemContents> &items)
{
    QList<PasteboardEntry> entries;
    QList<QByteArray> uris;
    bool concealed = false;
    const auto entryFor = [&](const QString &mime) -> PasteboardEntry * {
        for (PasteboardEntry &entry : entries) {
            if (entry.type == mime)
                return &entry;
        }
        return nullptr;
    };
    for (const PasteboardItemContents &item : items) {
        for (const PasteboardEntry &entry : item.entries) {
            if (isUrlType(entry.type)) {
                uris.append(splitUriList(entry.bytes));
                if (!entryFor(uriListTarget))
                    entries.append(PasteboardEntry{uriListTarget, {}});
                continue;
            }
            if (entry.type == PasteboardType::concealed) {
                concealed = true;
                continue;
            }
            const QString mime = mimeTypeForPasteboardType(entry.type);
            if (mime == gnomeCopiedFilesTarget)
                continue; // made afresh from the file URLs below
            PasteboardEntry *existing = entryFor(mime);
            if (!existing)
                entries.append(PasteboardEntry{mime, entry.bytes});
            else if (entry.type == PasteboardType::string)
                existing->bytes += '\n' + entry.bytes;
        }
    }
    if (PasteboardEntry *uriList = entryFor(uriListTarget)) {
        uriList->bytes = joinUriList(uris);
        QList<QByteArray> fileUris;
        std::copy_if(uris.cbegin(), uris.cend(), std::back_inserter(fileUris), isFileUri);
        if (!fileUris.isEmpty())
            entries.append(PasteboardEntry{gnomeCopiedFilesTarget, gnomeCopiedFiles(fileUris)});
    }
    if (concealed)
        entries.append(PasteboardEntry{passwordManagerHintTarget, QByteArrayLiteral("secret")});
    return entries;
}

} // namespace pellora
