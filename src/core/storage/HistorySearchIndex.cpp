#include "HistorySearchIndex.h"

#include "SqliteConnection.h"
#include "SqliteStatement.h"

#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Ids per block of HistoryItemTimeCeiling: 1024, so a million visits take
// about a thousand rows, read in well under a millisecond.
constexpr int timeBlockShift = 10;

QList<qint64> idsOf(SqliteStatement &query)
{
    auto done = qScopeGuard([&] { query.reset(); });
    QList<qint64> ids;
    while (query.step())
        ids.append(query.intAt(0));
    return ids;
}

} // namespace

HistorySearchIndex::HistorySearchIndex(SqliteConnection &connection)
    : m_connection(connection)
{
}

QString HistorySearchIndex::fold(const QString &text)
{
    return text.toLower();
}

void HistorySearchIndex::ensure()
{
    m_connection.execute("CREATE TABLE IF NOT EXISTS \"HistoryItemFolded\"(\"id\" INTEGER PRIMARY KEY, "
                         "\"title\" TEXT NOT NULL, \"url\" TEXT NOT NULL)");
    m_connection.execute(
        "CREATE VIRTUAL TABLE IF NOT EXISTS \"HistoryItemSearch\" USING fts5(title, url, "
        "content='HistoryItemFolded', content_rowid='id', tokenize='trigram case_sensitive 1', detail=full)");
    m_connection.execute("CREATE TABLE IF NOT EXISTS \"HistoryItemShortGram\"(\"gram\" TEXT NOT NULL, "
                         "\"id\" INTEGER NOT NULL, PRIMARY KEY(\"gram\", \"id\")) WITHOUT ROWID");
    // `visits` counts the visits holding a rare run; -1 marks a common one.
    m_connection.execute("CREATE TABLE IF NOT EXISTS \"HistoryItemGramCount\"(\"gram\" TEXT PRIMARY KEY, "
                         "\"visits\" INTEGER NOT NULL) WITHOUT ROWID");
    m_connection.execute("CREATE TABLE IF NOT EXISTS \"HistoryItemTimeCeiling\"(\"block\" INTEGER PRIMARY KEY, "
                         "\"visitTime\" INTEGER NOT NULL)");
    // Rows added or removed behind our back (the sqlite3 tool, a file from an
    // older version) show up as a count or last-id mismatch.
    SqliteStatement &check = m_connection.statement("SELECT (SELECT count(*) FROM \"HistoryItem\"), "
                                                    "(SELECT count(*) FROM \"HistoryItemFolded\"), "
                                                    "(SELECT max(\"id\") FROM \"HistoryItem\"), "
                                                    "(SELECT max(\"id\") FROM \"HistoryItemFolded\")");
    auto done = qScopeGuard([&] { check.reset(); });
    check.step();
    const bool inStep = check.intAt(0) == check.intAt(1) && check.intAt(2) == check.intAt(3);
    check.reset();
    if (!inStep)
        rebuild();
    else if (!timeCeilingsInStep())
        fillTimeCeilings();
    ensureShortGrams(!inStep);
}

bool HistorySearchIndex::timeCeilingsInStep()
{
    // A file written before the ceilings existed has none; one written by a
    // version that did not keep them lacks the newest visits' blocks.
    SqliteStatement &check = m_connection.statement("SELECT (SELECT max(\"id\") FROM \"HistoryItem\"), "
                                                    "(SELECT coalesce(max(\"visitTime\"), 0) FROM \"HistoryItem\"), "
                                                    "(SELECT max(\"block\") FROM \"HistoryItemTimeCeiling\"), "
                                                    "(SELECT max(\"visitTime\") FROM \"HistoryItemTimeCeiling\")");
    auto done = qScopeGuard([&] { check.reset(); });
    check.step();
    if (check.isNull(0))
        return true;
    if (check.isNull(2))
        return false;
    return check.intAt(2) >= (check.intAt(0) >> timeBlockShift) && check.intAt(3) >= check.intAt(1);
}

void HistorySearchIndex::fillTimeCeilings()
{
    m_connection.execute("DELETE FROM \"HistoryItemTimeCeiling\"");
    m_connection.execute("INSERT INTO \"HistoryItemTimeCeiling\"(\"block\", \"visitTime\") SELECT \"id\" >> " +
                         QByteArray::number(timeBlockShift) +
                         ", max(coalesce(\"visitTime\", 0)) FROM \"HistoryItem\" GROUP BY 1");
}

void HistorySearchIndex::ensureShortGrams(bool rebuilt)
{
    if (!rebuilt) {
        // A file written before these lists existed has visits but no runs.
        SqliteStatement &check = m_connection.statement(
            "SELECT EXISTS(SELECT 1 FROM \"HistoryItemFolded\"), EXISTS(SELECT 1 FROM \"HistoryItemGramCount\")");
        auto done = qScopeGuard([&] { check.reset(); });
        check.step();
        const bool missing = check.intAt(0) != 0 && check.intAt(1) == 0;
        check.reset();
        if (missing) {
            rebuildShortGrams();
            return;
        }
    }
    m_commonGrams.clear();
    SqliteStatement &common =
        m_connection.statement("SELECT \"gram\" FROM \"HistoryItemGramCount\" WHERE \"visits\" < 0");
    auto done = qScopeGuard([&] { common.reset(); });
    while (common.step())
        m_commonGrams.insert(common.textAt(0));
}

void HistorySearchIndex::afterRollback()
{
    m_sample.invalidate();
    try {
        ensureShortGrams(true);
    } catch (...) {
        // The file is failing; the next write or open reports it.
    }
}

QSet<QString> HistorySearchIndex::shortGramsOf(const QString &folded)
{
    // Code points, not UTF-16 units: the input is counted in characters.
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (!(folded.at(i).isLowSurrogate() && i > 0 && folded.at(i - 1).isHighSurrogate()))
            starts.append(i);
    }
    starts.append(folded.size());
    QSet<QString> grams;
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        grams.insert(folded.mid(starts.at(i), starts.at(i + 1) - starts.at(i)));
        if (i + 2 < starts.size())
            grams.insert(folded.mid(starts.at(i), starts.at(i + 2) - starts.at(i)));
    }
    return grams;
}

void HistorySearchIndex::addShortGrams(qint64 id, const QString &title, const QString &url)
{
    SqliteStatement &count = m_connection.statement(
        "INSERT INTO \"HistoryItemGramCount\"(\"gram\", \"visits\") VALUES(?1, 1) ON CONFLICT(\"gram\") "
        "DO UPDATE SET \"visits\" = \"visits\" + 1 RETURNING \"visits\"");
    SqliteStatement &post =
        m_connection.statement("INSERT OR IGNORE INTO \"HistoryItemShortGram\"(\"gram\", \"id\") VALUES(?1, ?2)");
    const QSet<QString> grams = shortGramsOf(title) | shortGramsOf(url);
    for (const QString &gram : grams) {
        if (m_commonGrams.contains(gram))
            continue;
        const QByteArray utf8 = gram.toUtf8();
        qint64 visits = 0;
        {
            auto done = qScopeGuard([&] { count.reset(); });
            count.bindBytes(1, utf8);
            if (count.step())
                visits = count.intAt(0);
        }
        if (visits > m_commonGramLimit) {
            // Common from now on: found by walking the history instead.
            SqliteStatement &mark = m_connection.statement(
                "UPDATE \"HistoryItemGramCount\" SET \"visits\" = -1 WHERE \"gram\" = ?1");
            mark.bindBytes(1, utf8);
            mark.exec();
            SqliteStatement &drop = m_connection.statement("DELETE FROM \"HistoryItemShortGram\" WHERE \"gram\" = ?1");
            drop.bindBytes(1, utf8);
            drop.exec();
            m_commonGrams.insert(gram);
            continue;
        }
        post.bindBytes(1, utf8);
        post.bindInt(2, id);
        post.exec();
    }
}

void HistorySearchIndex::removeShortGrams(qint64 id, const QString &title, const QString &url)
{
    SqliteStatement &unpost =
        m_connection.statement("DELETE FROM \"HistoryItemShortGram\" WHERE \"gram\" = ?1 AND \"id\" = ?2");
    SqliteStatement &uncount = m_connection.statement(
        "UPDATE \"HistoryItemGramCount\" SET \"visits\" = \"visits\" - 1 WHERE \"gram\" = ?1 AND \"visits\" > 0");
    const QSet<QString> grams = shortGramsOf(title) | shortGramsOf(url);
    for (const QString &gram : grams) {
        if (m_commonGrams.contains(gram))
            continue;
        const QByteArray utf8 = gram.toUtf8();
        unpost.bindBytes(1, utf8);
        unpost.bindInt(2, id);
        unpost.exec();
        uncount.bindBytes(1, utf8);
        uncount.exec();
    }
    m_connection.execute("DELETE FROM \"HistoryItemGramCount\" WHERE \"visits\" = 0");
}

void HistorySearchIndex::rebuildShortGrams()
{
    m_connection.execute("DELETE FROM \"HistoryItemShortGram\"");
    m_connection.execute("DELETE FROM \"HistoryItemGramCount\"");
    m_commonGrams.clear();
    // Gathered in memory first: each run's list grows only up to the limit.
    QHash<QString, QList<qint64>> postings;
    QHash<QString, qint64> counts;
    {
        SqliteStatement &all = m_connection.statement("SELECT \"id\", \"title\", \"url\" FROM \"HistoryItemFolded\" ORDER BY \"id\"");
        auto done = qScopeGuard([&] { all.reset(); });
        while (all.step()) {
            const qint64 id = all.intAt(0);
            const QSet<QString> grams = shortGramsOf(all.textAt(1)) | shortGramsOf(all.textAt(2));
            for (const QString &gram : grams) {
                qint64 &count = counts[gram];
                if (++count > m_commonGramLimit) {
                    postings.remove(gram);
                    continue;
                }
                postings[gram].append(id);
            }
        }
    }
    SqliteStatement &count =
        m_connection.statement("INSERT INTO \"HistoryItemGramCount\"(\"gram\", \"visits\") VALUES(?1, ?2)");
    SqliteStatement &post =
        m_connection.statement("INSERT OR IGNORE INTO \"HistoryItemShortGram\"(\"gram\", \"id\") VALUES(?1, ?2)");
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QByteArray utf8 = it.key().toUtf8();
        const bool common = it.value() > m_commonGramLimit;
        count.bindBytes(1, utf8);
        count.bindInt(2, common ? -1 : it.value());
        count.exec();
        if (common) {
            m_commonGrams.insert(it.key());
            continue;
        }
        for (qint64 id : postings.value(it.key())) {
            post.bindBytes(1, utf8);
            post.bindInt(2, id);
            post.exec();
        }
    }
}

QList<qint64> HistorySearchIndex::shortGramIds(const QString &gram, int limit)
{
    SqliteStatement &ids = m_connection.statement(
        "SELECT \"id\" FROM \"HistoryItemShortGram\" WHERE \"gram\" = ?1 ORDER BY \"id\" LIMIT ?2");
    ids.bindBytes(1, gram.toUtf8());
    ids.bindInt(2, limit);
    return idsOf(ids);
}

void HistorySearchIndex::rebuild()
{
    m_connection.execute("DELETE FROM \"HistoryItemFolded\"");
    m_connection.execute("INSERT INTO \"HistoryItemFolded\"(\"id\", \"title\", \"url\") "
                         "SELECT \"id\", nuvrela_fold(\"title\"), nuvrela_fold(\"url\") FROM \"HistoryItem\"");
    m_connection.execute("INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\") VALUES('rebuild')");
    m_sample.invalidate();
    rebuildShortGrams();
    fillTimeCeilings();
}

void HistorySearchIndex::forgetDamagedTables()
{
    m_sample.invalidate();
    m_commonGrams.clear();
    // tbl_name covers the tables, their indexes and the FTS shadow tables.
    m_connection.execute("PRAGMA writable_schema=ON");
    m_connection.execute("DELETE FROM sqlite_schema WHERE tbl_name IN ('HistoryItemFolded', 'HistoryItemSearch', "
                         "'HistoryItemSearch_data', 'HistoryItemSearch_idx', 'HistoryItemSearch_content', "
                         "'HistoryItemSearch_docsize', 'HistoryItemSearch_config', 'HistoryItemShortGram', "
                         "'HistoryItemGramCount', 'HistoryItemTimeCeiling')");
    m_connection.execute("PRAGMA writable_schema=OFF");
}

void HistorySearchIndex::insert(const HistoryItem &item)
{
    const QByteArray title = fold(item.title).toUtf8();
    const QByteArray url = fold(item.url).toUtf8();
    SqliteStatement &folded =
        m_connection.statement("INSERT INTO \"HistoryItemFolded\"(\"id\", \"title\", \"url\") VALUES(?1, ?2, ?3)");
    folded.bindInt(1, item.id);
    folded.bindBytes(2, title);
    folded.bindBytes(3, url);
    folded.exec();
    SqliteStatement &search =
        m_connection.statement("INSERT INTO \"HistoryItemSearch\"(rowid, title, url) VALUES(?1, ?2, ?3)");
    search.bindInt(1, item.id);
    search.bindBytes(2, title);
    search.bindBytes(3, url);
    search.exec();
    addShortGrams(item.id, fold(item.title), fold(item.url));
    // Taken from the stored row, so the ceiling holds exactly what the
    // history's order compares.
    SqliteStatement &ceiling = m_connection.statement(
        "INSERT INTO \"HistoryItemTimeCeiling\"(\"block\", \"visitTime\") SELECT \"id\" >> " +
        QByteArray::number(timeBlockShift) +
        ", coalesce(\"visitTime\", 0) FROM \"HistoryItem\" WHERE \"id\" = ?1 ON CONFLICT(\"block\") "
        "DO UPDATE SET \"visitTime\" = max(\"visitTime\", excluded.\"visitTime\")");
    ceiling.bindInt(1, item.id);
    ceiling.exec();
    ++m_sample.writesSinceRebuild;
}

void HistorySearchIndex::remove(qint64 id)
{
    // An external-content FTS table needs the indexed text to forget a row.
    SqliteStatement &old = m_connection.statement("SELECT \"title\", \"url\" FROM \"HistoryItemFolded\" WHERE \"id\" = ?1");
    auto done = qScopeGuard([&] { old.reset(); });
    old.bindInt(1, id);
    if (!old.step())
        return;
    const QString title = old.textAt(0);
    const QString url = old.textAt(1);
    old.reset();
    SqliteStatement &forget = m_connection.statement(
        "INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\", rowid, title, url) VALUES('delete', ?1, ?2, ?3)");
    forget.bindInt(1, id);
    forget.bindText(2, title);
    forget.bindText(3, url);
    forget.exec();
    SqliteStatement &remove = m_connection.statement("DELETE FROM \"HistoryItemFolded\" WHERE \"id\" = ?1");
    remove.bindInt(1, id);
    remove.exec();
    removeShortGrams(id, title, url);
}

void HistorySearchIndex::clear()
{
    m_connection.execute("DELETE FROM \"HistoryItemFolded\"");
    m_connection.execute("INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\") VALUES('delete-all')");
    m_connection.execute("DELETE FROM \"HistoryItemShortGram\"");
    m_connection.execute("DELETE FROM \"HistoryItemGramCount\"");
    m_connection.execute("DELETE FROM \"HistoryItemTimeCeiling\"");
    m_commonGrams.clear();
}


QList<qint64> HistorySearchIndex::search(const QString &input, int limit)
{
    const QString folded = fold(input);
    const QByteArray needle = folded.toUtf8();
    // Trigram matching needs three code points. Shorter input is looked up
    // in the list of its run; a common run is instead compared against the
    // folded text directly, oldest first, which meets the limit early.
    if (folded.toUcs4().size() < 3) {
        if (!folded.isEmpty() && !m_commonGrams.contains(folded))
            return shortGramIds(folded, limit);
        SqliteStatement &scan = m_connection.statement(
            "SELECT \"id\" FROM \"HistoryItemFolded\" WHERE instr(\"title\", ?1) > 0 OR instr(\"url\", ?1) > 0 "
            "ORDER BY \"id\" LIMIT ?2");
        scan.bindBytes(1, needle);
        scan.bindInt(2, limit);
        return idsOf(scan);
    }
    SqliteStatement &match = m_connection.statement(
        "SELECT rowid FROM \"HistoryItemSearch\" WHERE \"HistoryItemSearch\" MATCH ?1 "
        "AND (instr(title, ?2) > 0 OR instr(url, ?2) > 0) ORDER BY rowid LIMIT ?3");
    match.bindText(1, matchFilter(folded, limit));
    match.bindBytes(2, needle);
    match.bindInt(3, limit);
    return idsOf(match);
}

std::optional<QList<qint64>> HistorySearchIndex::newestMatches(const QString &input, qint64 afterTime, qint64 afterId,
                                                               int limit)
{
    QList<qint64> page;
    if (limit <= 0)
        return page;
    const QString folded = fold(input);
    const bool trigrams = folded.toUcs4().size() >= 3;
    if (!trigrams) {
        // A common short run has no list; a walk finds it within a few rows.
        if (folded.isEmpty() || m_commonGrams.contains(folded))
            return std::nullopt;
    } else {
        // Common input is found sooner by walking the history newest first:
        // the page fills within about limit * size / hits rows of the walk.
        ensureSample();
        const int hits = m_sample.estimate(TrigramSample::trigramsOf(folded), folded).hits;
        if (hits > 0 && double(limit) * m_sample.size() / hits <= m_affordableWalk)
            return std::nullopt;
    }
    struct Key
    {
        qint64 time;
        qint64 id;
    };
    const auto newer = [](const Key &a, const Key &b) { return a.time != b.time ? a.time > b.time : a.id > b.id; };
    // The `limit` newest matches so far, as a heap with the oldest on top.
    std::vector<Key> kept;
    kept.reserve(size_t(std::min(limit, 1024)));
    // The ceilings' running maximum by block, read once the page is full.
    std::vector<std::pair<qint64, qint64>> ceilings;
    bool ceilingsRead = false;
    const auto latestAtOrBelow = [&](qint64 id) {
        const qint64 block = id >> timeBlockShift;
        auto it = std::upper_bound(ceilings.begin(), ceilings.end(), block,
                                   [](qint64 b, const std::pair<qint64, qint64> &c) { return b < c.first; });
        return it == ceilings.begin() ? std::numeric_limits<qint64>::min() : std::prev(it)->second;
    };

    SqliteStatement &match =
        trigrams ? m_connection.statement(
                       "SELECT s.rowid, h.\"visitTime\" FROM \"HistoryItemSearch\" AS s JOIN \"HistoryItem\" AS h "
                       "ON h.\"id\" = s.rowid WHERE s.\"HistoryItemSearch\" MATCH ?1 "
                       "AND (instr(s.title, ?2) > 0 OR instr(s.url, ?2) > 0) ORDER BY s.rowid DESC")
                 : m_connection.statement(
                       "SELECT g.\"id\", h.\"visitTime\" FROM \"HistoryItemShortGram\" AS g JOIN \"HistoryItem\" AS h "
                       "ON h.\"id\" = g.\"id\" WHERE g.\"gram\" = ?1 ORDER BY g.\"id\" DESC");
    auto done = qScopeGuard([&] { match.reset(); });
    if (trigrams) {
        match.bindText(1, matchFilter(folded, limit));
        match.bindBytes(2, folded.toUtf8());
    } else {
        match.bindBytes(1, folded.toUtf8());
    }
    int read = 0;
    while (match.step()) {
        if (++read > m_indexReadBudget)
            return std::nullopt;
        const Key key{match.isNull(1) ? 0 : match.intAt(1), match.intAt(0)};
        const bool below = key.time < afterTime || (key.time == afterTime && key.id < afterId);
        if (below && int(kept.size()) < limit) {
            kept.push_back(key);
            std::push_heap(kept.begin(), kept.end(), newer);
        } else if (below && newer(key, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), newer);
            kept.back() = key;
            std::push_heap(kept.begin(), kept.end(), newer);
        }
        if (int(kept.size()) < limit)
            continue;
        if (!ceilingsRead) {
            ceilingsRead = true;
            SqliteStatement &all = m_connection.statement(
                "SELECT \"block\", \"visitTime\" FROM \"HistoryItemTimeCeiling\" ORDER BY \"block\"");
            auto allDone = qScopeGuard([&] { all.reset(); });
            qint64 latest = std::numeric_limits<qint64>::min();
            while (all.step()) {
                latest = std::max(latest, all.intAt(1));
                ceilings.emplace_back(all.intAt(0), latest);
            }
        }
        // Every visit still to come has a smaller id; when none of them is
        // newer than the page's oldest row, the page is complete (an equal
        // time with a smaller id sorts after that row).
        if (latestAtOrBelow(key.id) <= kept.front().time)
            break;
    }
    std::sort(kept.begin(), kept.end(), newer);
    for (const Key &key : kept)
        page.append(key.id);
    return page;
}

QString HistorySearchIndex::matchFilter(const QString &folded, int wanted)
{
    // The index narrows the rows to those holding the input's rarest
    // three-character runs; instr() then keeps exactly the rows that contain
    // the whole input. FTS5 answers a few rare runs far faster than a long
    // phrase of common ones. Only when the sample says those runs are common
    // together while the input itself is rare would checking the candidates
    // cost more than the phrase, and the whole input is matched as a phrase.
    // Each run is quoted, so FTS syntax in the input stays literal.
    ensureSample();
    const QStringList rarest = m_sample.rarest(TrigramSample::trigramsOf(folded), 3);
    bool asPhrase = false;
    if (!rarest.isEmpty() && m_sample.count(rarest.first()) * m_sample.scale() > m_affordableChecks) {
        const auto [candidates, hits] = m_sample.estimate(rarest, folded);
        const double checks = hits > 0 ? double(wanted) * candidates / hits : candidates * m_sample.scale();
        asPhrase = checks > m_affordableChecks;
    }
    auto quotedTerm = [](QString term) -> QString { return u'"' + term.replace(u'"', u"\"\""_s) + u'"'; };
    QString filter;
    // A long phrase reads the whole list of the trigram at each of its
    // places (a repeated one too); a few short runs of it that are rare
    // together, each a phrase of two trigrams, read far fewer and leave few
    // rows for instr() to check.
    constexpr int runCount = 3;
    const QStringList runs = asPhrase && folded.toUcs4().size() - 2 >= 2 * 2 * runCount
                                 ? m_sample.rareRuns(folded, runCount)
                                 : QStringList();
    if (asPhrase && runs.size() == runCount) {
        for (const QString &run : runs)
            filter += (filter.isEmpty() ? QString() : u" AND "_s) + quotedTerm(run);
    } else if (asPhrase) {
        filter = quotedTerm(folded);
    } else {
        for (const QString &trigram : rarest)
            filter += (filter.isEmpty() ? QString() : u" AND "_s) + quotedTerm(trigram);
    }
    return filter;
}

void HistorySearchIndex::ensureSample()
{
    constexpr int sampleSize = 2000;
    if (m_sample.isValid() && m_sample.writesSinceRebuild <= std::max<qint64>(1000, m_sample.rowsAtRebuild))
        return;
    qint64 low = 0;
    qint64 high = 0;
    qint64 rows = 0;
    {
        SqliteStatement &range =
            m_connection.statement("SELECT min(\"id\"), max(\"id\"), count(*) FROM \"HistoryItemFolded\"");
        auto done = qScopeGuard([&] { range.reset(); });
        range.step();
        low = range.intAt(0);
        high = range.intAt(1);
        rows = range.intAt(2);
    }
    // Small histories are taken whole; large ones are probed at random ids
    // (a fixed seed keeps the choice of index filter repeatable).
    QList<QStringList> sampled;
    if (rows <= sampleSize) {
        SqliteStatement &all = m_connection.statement("SELECT \"title\", \"url\" FROM \"HistoryItemFolded\"");
        auto done = qScopeGuard([&] { all.reset(); });
        while (all.step())
            sampled.append({all.textAt(0), all.textAt(1)});
    } else {
        QRandomGenerator random(0x5eed);
        SqliteStatement &probe = m_connection.statement(
            "SELECT \"title\", \"url\" FROM \"HistoryItemFolded\" WHERE \"id\" >= ?1 ORDER BY \"id\" LIMIT 1");
        for (int i = 0; i < sampleSize; ++i) {
            auto done = qScopeGuard([&] { probe.reset(); });
            probe.bindInt(1, low + qint64(random.bounded(quint64(high - low + 1))));
            if (probe.step())
                sampled.append({probe.textAt(0), probe.textAt(1)});
        }
    }
    m_sample.rebuild(int(sampled.size()), [&](int i) { return sampled.at(i); });
    m_sample.rowsAtRebuild = rows;
}

} // namespace nuvrela
