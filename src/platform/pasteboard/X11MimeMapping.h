#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pellora {

// How the X11 clipboard's targets (MIME types and a few X names) and the pasteboard types of
// the model map onto each other. Pure functions: the X11 backend uses them on both sides.
namespace X11MimeMapping {

inline const QString uriListTarget = QStringLiteral("text/uri-list");
inline const QString passwordManagerHintTarget = QStringLiteral("x-kde-passwordManagerHint");
// GTK file managers copy and paste files through this list: "copy" or "cut", then one URI a
// line.
inline const QString gnomeCopiedFilesTarget = QStringLiteral("x-special/gnome-copied-files");

// One pasteboard type offered by the owner and the target it is read from.
struct TargetRead {
    QString type;
    QString target;

    friend bool operator==(const TargetRead &, const TargetRead &) = default;
};

// What an owner's TARGETS list offers, in the owner's order.
struct OfferedTargets {
    // One entry per pasteboard type; plain text is read from the best of the text targets
    // (UTF8_STRING, then UTF-8 MIME text, then text/plain). The file lists are not among them.
    QList<TargetRead> reads;
    // Position in `reads` where the file list's URL types belong (the owner's order); none when
    // no file list is offered.
    std::optional<qsizetype> uriListPosition;
    // The target the URIs are read from: the uri list, else GTK's copied-files list.
    QString uriListSource;
    bool hasPasswordManagerHint = false;
};

// Targets that describe the selection rather than hold content (TARGETS, MULTIPLE,
// TIMESTAMP, SAVE_TARGETS, the legacy text encodings...) are left out: every X name that is
// neither a MIME type, a reverse-domain name nor UTF8_STRING.
OfferedTargets offeredTargets(const QStringList &targets);

// The pasteboard type of an X11 target, if it has content: e.g. "image/png" gives
// "public.png", "text/html" "public.html", a MIME type without a mapping itself.
std::optional<QString> pasteboardTypeForTarget(const QString &target);

// The MIME type a pasteboard type is written under ("public.png" gives "image/png"); a type
// without a mapping keeps its own name.
QString mimeTypeForPasteboardType(const QString &type);

// The URIs of a text/uri-list in order. Lines end in CR LF (or LF alone); comment lines ("#"),
// blank lines and the NUL bytes some file managers end the list with are left out.
QList<QByteArray> splitUriList(const QByteArray &uriList);
QByteArray joinUriList(const QList<QByteArray> &uris);

// The URIs of a file list read from this target (a uri list or GTK's copied-files list).
QList<QByteArray> urisFromFileList(const QString &target, const QByteArray &bytes);
// GTK's copied-files list for these file URIs: "copy", then one URI a line.
QByteArray gnomeCopiedFiles(const QList<QByteArray> &fileUris);

// The text read from a text target as the model keeps it: text/plain (GTK serves it with CR LF
// line ends) has each CR LF turned into the line feed it stands for; other targets are kept
// as they came.
QByteArray textFromTarget(const QString &target, QByteArray bytes);

// "public.file-url" for a file: URI, "public.url" for any other.
QString pasteboardTypeForUri(const QByteArray &uri);

// The value of the password-manager hint that marks concealed content.
bool isSecretHint(const QByteArray &hintValue);

// What to offer for these items as MIME data, in order: every entry under its MIME type, the
// URL entries of all items joined into one text/uri-list (the file URLs also as GTK's
// copied-files list), and the concealed marker as the password-manager hint "secret". X11
// offers one value per type, so where several items carry the same type: URLs join into the
// lists, plain texts join with a line feed, and any other type offers the first item's bytes.
QList<PasteboardEntry> mimeEntriesForItems(const QList<PasteboardItemContents> &items);

} // namespace X11MimeMapping

} // namespace pellora
