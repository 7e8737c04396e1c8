#pragma once

#include "HistoryItem.h"
#include "TrigramSample.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace nuvrela {

class SqliteConnection;

// The history's "contains, ignoring case" search: the folded (lower-cased)
// title and address of every visit in HistoryItemFolded, a trigram FTS5
// index over them, and a sample of how common each trigram is, used to pick
// the index filter. Input of one or two characters is too short for
// trigrams; it is served by a list of the visits holding each one- and
// two-character run (HistoryItemShortGram), kept only for runs that are
// rare: once a run is held by more than commonGramLimit() visits, most
// visits hold it and a walk through the history finds matches within a few
// rows, so its list is dropped (HistoryItemGramCount remembers it). For the
// history panel's newest-first pages, HistoryItemTimeCeiling holds the latest
// visit time stored under each block of ids (never lowered when a visit goes,
// so it stays an upper bound): reading matches from the index by id, newest
// id first, a page is complete once no visit under the remaining ids can be
// newer than its oldest row. Kept in step with HistoryItem inside the
// transaction of each history write; lives on the connection's thread.
class HistorySearchIndex
{
public:
    explicit HistorySearchIndex(SqliteConnection &connection);

    // Folds text the way the search compares it.
    static QString fold(const QString &text);

    // Creates the tables when missing and rebuilds them when they are out of
    // step with the history (rows added or removed behind our back). Runs
    // inside the schema transaction.
    void ensure();
    void rebuild();
    // Forgets the search tables without reading their pages (dropping a table
    // walks them, which fails on damaged ones): their schema entries are
    // removed and their pages left unused. The connection must be opened
    // again afterwards, which creates and fills the tables anew.
    void forgetDamagedTables();

    // Inside the write transaction that stores or removes the visit.
    void insert(const HistoryItem &item);
    void remove(qint64 id);
    // Inside the transaction that empties the history.
    void clear();
    // Called after the history was emptied and committed.
    void forgetSample() { m_sample.invalidate(); }
    // Called after a write transaction was rolled back: what is kept in
    // memory about the tables is read again.
    void afterRollback();

    // How many visits may hold a short run before it counts as common. Only
    // tests change it, before storing anything.
    int commonGramLimit() const { return m_commonGramLimit; }
    void setCommonGramLimit(int limit) { m_commonGramLimit = limit; }
    // The distinct one- and two-code-point runs of folded text.
    static QSet<QString> shortGramsOf(const QString &folded);

    // Ids of the visits whose title or url contains `input` (as typed,
    // ignoring case), ascending, at most `limit`.
    QList<qint64> search(const QString &input, int limit);

    // Ids of the visits matching `input` (as search() matches), newest
    // first (visitTime, then id), that come after (afterTime, afterId) in
    // that order; at most `limit`. Nothing when the input is common enough
    // that a walk through the history fills the page sooner (a short run too
    // common to have a list, or a trigram input the sample finds often), or
    // when more than indexReadBudget() matching rows had to be read (visit
    // times far out of id order, or the page far down): the caller should
    // then walk the history in its own order and test each visit.
    std::optional<QList<qint64>> newestMatches(const QString &input, qint64 afterTime, qint64 afterId, int limit);
    // How many rows newestMatches() reads from the index at most, and how
    // many rows of walk it rather takes instead. Only tests change them.
    int indexReadBudget() const { return m_indexReadBudget; }
    void setIndexReadBudget(int budget) { m_indexReadBudget = budget; }
    int affordableWalk() const { return m_affordableWalk; }
    void setAffordableWalk(int rows) { m_affordableWalk = rows; }
    // How many rows holding the input's rarest trigrams but not the input
    // the index filter may leave for checking before it rather matches the
    // input itself (or rare runs of it). Only tests change it.
    int affordableChecks() const { return m_affordableChecks; }
    void setAffordableChecks(int rows) { m_affordableChecks = rows; }

private:
    void ensureSample();
    void fillTimeCeilings();
    bool timeCeilingsInStep();
    void ensureShortGrams(bool rebuilt);
    void rebuildShortGrams();
    void addShortGrams(qint64 id, const QString &title, const QString &url);
    void removeShortGrams(qint64 id, const QString &title, const QString &url);
    // Ids holding the short run, ascending, at most `limit`; the run must
    // not be common.
    QList<qint64> shortGramIds(const QString &gram, int limit);
    // The FTS filter for folded input of three or more code points, tuned
    // for finding `wanted` matches.
    QString matchFilter(const QString &folded, int wanted);

    SqliteConnection &m_connection;
    TrigramSample m_sample;
    QSet<QString> m_commonGrams;
    int m_commonGramLimit = 5000;
    int m_indexReadBudget = 5000;
    int m_affordableWalk = 3000;
    int m_affordableChecks = 2000;
};

} // namespace nuvrela
