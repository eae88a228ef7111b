#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>

struct URegularExpression;

namespace pellora {

// A regular expression in ICU syntax whose every use has a bounded amount of work, so that
// pasted text (a megabyte of HTML, a hostile run of unclosed tags) cannot stall the program
// in catastrophic backtracking. The work is counted in the engine's own steps, not in time,
// so a given text gives the same result on every machine.
class BoundedRegularExpression {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
        QString text;
    };

    struct Matches {
        QList<Match> matches;
        // False when the work limit ended the search early: matches then holds those found
        // up to that point.
        bool isComplete = true;
    };

    // An invalid pattern gives an object whose isValid() is false and that finds nothing.
    explicit BoundedRegularExpression(const QString &pattern);
    ~BoundedRegularExpression();
    BoundedRegularExpression(const BoundedRegularExpression &) = delete;
    BoundedRegularExpression &operator=(const BoundedRegularExpression &) = delete;

    bool isValid() const { return m_regex != nullptr; }

    // Every non-overlapping match, in order, measured in UTF-16 code units.
    Matches findAll(const QString &text) const;

    // text with every match replaced by the template, in which $n stands for the n-th
    // captured group (empty when the group took no part) and a backslash takes the next
    // character literally. None when the work limit was reached before the last match: the
    // caller then keeps its text as it was.
    std::optional<QString> replacingAll(const QString &text, QStringView replacement) const;

    // The work allowed for one search through a text of this length: enough for any pattern
    // of linear cost over ordinary text, far too little for quadratic backtracking on a long
    // one. In the engine's units (about ten thousand steps each).
    static std::int32_t workLimit(qsizetype textLength);

private:
    bool startSearch(const QString &text) const;
    bool findNext(bool *limitReached) const;
    QString group(const QString &text, int number) const;

    URegularExpression *m_regex = nullptr;
};

} // namespace pellora
