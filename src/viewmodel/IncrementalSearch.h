#pragma once

#include "model/ClipboardItem.h"
#include "model/ClipboardSearchFilters.h"
#include "platform/foundation/Date.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace pellora {

// Ranks the history for the picker (filterAndRankPositions) and remembers what the last query
// found. The picker ranks on every keystroke; when the new query only extends the last one,
// under the same filters, over the same history and no earlier date, its matches are among
// the last matches, so only those are searched again.
class IncrementalSearch {
public:
    // The positions in clips of the entries to show, best first. historyVersion identifies the
    // contents of clips: a different version means another history.
    QList<qsizetype> rank(const QList<ClipboardItem> &clips, std::uint64_t historyVersion,
                          const QString &query, const ClipboardSearchFilters &filters, Date now);

    // Whether the last call searched only the previous matches (for tests and benchmarks).
    bool lastRankReusedMatches() const { return m_lastRankReusedMatches; }

private:
    struct Previous {
        std::uint64_t historyVersion = 0;
        QString normalizedQuery;
        ClipboardSearchFilters filters;
        Date now;
        QList<qsizetype> positions;
    };

    bool canNarrow(std::uint64_t historyVersion, const QString &normalizedQuery,
                   const ClipboardSearchFilters &filters, Date now) const;

    std::optional<Previous> m_previous;
    bool m_lastRankReusedMatches = false;
};

} // namespace pellora
