#pragma once

// A realistic clipboard history for benchmarks: text entries of a few words to a few
// paragraphs, titles from their first line, a mix of source applications, some pinned, a few
// accents, newest first.

#include "model/ClipboardItem.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <random>

namespace pellora::benchhistory {

inline const Date now = Date::fromSecondsSinceReferenceDate(800000000);

inline const QStringList vocabulary =
    QString(
        "the meeting notes invoice project budget review draft email address phone call tomorrow "
        "schedule design team update release version server config password token deploy branch "
        "merge request issue ticket customer order shipping payment receipt report summary agenda "
        "weekly monthly quarterly plan roadmap feature bug fix test build pipeline docker "
        "kubernetes "
        "café résumé naïve über straße application window clipboard history search ranking filter "
        "https://example.org/path?q=1 user@example.com +1-202-555-0143 #ff8800 {\"key\": 42}")
        .split(u' ');

inline const QStringList sources = {"org.kde.kate",    "org.mozilla.firefox",         "org.gnome.Terminal",
                             "com.slack.Slack", "org.libreoffice.LibreOffice", ""};

inline QString randomText(std::mt19937 &random, int words)
{
    std::uniform_int_distribution<qsizetype> pick(0, vocabulary.size() - 1);
    QStringList chosen;
    for (int i = 0; i < words; ++i)
        chosen.append(vocabulary.at(pick(random)));
    return chosen.join(u' ');
}

inline QList<ClipboardItem> makeHistory(int count)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(3, 60);
    std::uniform_int_distribution<int> percent(0, 99);
    QList<ClipboardItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = randomText(random, length(random));
        ClipboardItem::Fields fields;
        fields.id = QUuid::createUuid();
        fields.createdAt = now.adding(-i * 37.0);
        fields.lastCopiedAt = now.adding(-i * 31.0);
        fields.title = text.left(48);
        const QString &source = sources.at(i % sources.size());
        if (!source.isEmpty()) {
            fields.sourceApplicationBundleIdentifier = source;
            fields.sourceApplicationName = source.section(u'.', -1);
        }
        fields.isPinned = percent(random) < 2;
        fields.items = {
            ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::string, text.toUtf8())})};
        items.append(ClipboardItem(std::move(fields)));
    }
    return items;
}

// The history of count entries, made once per count.
inline const QList<ClipboardItem> &history(int count)
{
    static std::map<int, QList<ClipboardItem>> histories;
    auto found = histories.find(count);
    if (found == histories.end())
        found = histories.emplace(count, makeHistory(count)).first;
    return found->second;
}

} // namespace pellora::benchhistory
