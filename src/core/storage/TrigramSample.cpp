/*
 * Measures how common text fragments are in a sample of records and picks the rarest ones for a
 * query. rebuild() fills three stores from a row callback: a count per trigram, the raw field
 * texts, and sorted trigram hashes per record. The const queries only read these, so rebuild() has
 * to run first; none of them checks isValid(). Fragments are cut at code point boundaries
 * throughout, so a surrogate pair is never split.
 */
#include "TrigramSample.h"

#include <QSet>

#include <algorithm>
#include <bit>

namespace nuvrela {

namespace {

// Where each code point of text starts, and the end of the text.
QList<qsizetype> codePointStarts(const QString &text)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one belongs to the same code point; an unpaired
        // surrogate counts as one of its own.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            starts.append(i);
    }
    starts.append(text.size());
    return starts;
}

} // namespace

QStringList TrigramSample::trigramsOf(const QString &text)
{
    // Code points, not UTF-16 units: the index counts characters.
    const QList<qsizetype> starts = codePointStarts(text);
    QStringList trigrams;
    QSet<QString> seen;
    // The end offset is in starts too, so "abcd" gives five entries and two trigrams, abc and bcd;
    // fewer than three code points give none.
    for (qsizetype i = 0; i + 3 < starts.size(); ++i) {
        const QString trigram = text.mid(starts.at(i), starts.at(i + 3) - starts.at(i));
        if (!seen.contains(trigram)) {
            seen.insert(trigram);
            trigrams.append(trigram);
        }
    }
    return trigrams;
}

void TrigramSample::rebuild(int size, const std::function<QStringList(int)> &row)
{
    m_counts.clear();
    m_rows.clear();
    m_rowTrigrams.clear();
    for (int i = 0; i < size; ++i) {
        // A set per record makes m_counts count records rather than occurrences: a trigram in both
        // title and address adds one.
        QSet<QString> inRecord;
        m_rows.append(row(i));
        for (const QString &text : std::as_const(m_rows.last())) {
            for (const QString &trigram : trigramsOf(text))
                inRecord.insert(trigram);
        }
        std::vector<size_t> hashes;
        hashes.reserve(size_t(inRecord.size()));
        for (const QString &trigram : std::as_const(inRecord)) {
            ++m_counts[trigram];
            hashes.push_back(qHash(trigram));
        }
        std::sort(hashes.begin(), hashes.end());
        // Pushed even when the row is empty, since estimate() uses one index for both m_rows and
        // m_rowTrigrams.
        m_rowTrigrams.push_back(std::move(hashes));
    }
    m_valid = true;
    writesSinceRebuild = 0;
}

TrigramSample::Estimate TrigramSample::estimate(const QStringList &trigrams, const QString &text) const
{
    std::vector<size_t> wanted;
    for (const QString &trigram : trigrams)
        wanted.push_back(qHash(trigram));
    Estimate result;
    for (size_t i = 0; i < m_rowTrigrams.size(); ++i) {
        const std::vector<size_t> &have = m_rowTrigrams[i];
        // Binary search relies on the sort in rebuild(). An empty wanted list matches every
        // record, and a hash collision can only add a candidate, because hits are tested on the
        // text itself.
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](size_t hash) {
            return std::binary_search(have.begin(), have.end(), hash);
        });
        if (!all)
            continue;
        ++result.candidates;
        const QStringList &fields = m_rows.at(qsizetype(i));
        if (std::any_of(fields.begin(), fields.end(), [&](const QString &field) { return field.contains(text); }))
            ++result.hits;
    }
    return result;
}

QStringList TrigramSample::rareRuns(const QString &text, int count) const
{
    constexpr int width = 4;
    // A few hundred records tell the runs apart well enough; testing the
    // whole sample would cost more than it saves.
    const qsizetype records = std::min<qsizetype>(m_rows.size(), 512);
    // One bit per record, rounded up: 100 records need two words, and record 70 is bit 6 of word
    // 1.
    const size_t words = size_t(records + 63) / 64;
    struct Run
    {
        QString text;
        std::vector<quint64> holders;
        int trigramCount = 0;
    };
    std::vector<Run> runs;
    const QList<qsizetype> starts = codePointStarts(text);
    for (qsizetype i = 0; i + width < starts.size(); ++i) {
        Run run{text.mid(starts.at(i), starts.at(i + width) - starts.at(i)), std::vector<quint64>(words, 0), 0};
        if (std::any_of(runs.begin(), runs.end(), [&](const Run &other) { return other.text == run.text; }))
            continue;
        for (qsizetype r = 0; r < records; ++r) {
            const QStringList &fields = m_rows.at(r);
            if (std::any_of(fields.begin(), fields.end(),
                            [&](const QString &field) { return field.contains(run.text); }))
                run.holders[size_t(r) / 64] |= quint64(1) << (r % 64);
        }
        // The member needs this-> because the parameter count hides it.
        for (const QString &trigram : trigramsOf(run.text))
            run.trigramCount += this->count(trigram);
        runs.push_back(std::move(run));
    }
    QStringList chosen;
    // All ones, so the first round ranks runs by their own holders; later rounds count only
    // records that hold every run chosen so far.
    std::vector<quint64> holdingAll(words, ~quint64(0));
    std::vector<bool> taken(runs.size(), false);
    while (chosen.size() < count) {
        qsizetype best = -1;
        int bestHolders = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            if (taken[k])
                continue;
            int holders = 0;
            for (size_t w = 0; w < words; ++w)
                holders += std::popcount(holdingAll[w] & runs[k].holders[w]);
            // Strict comparisons leave a full tie with the run that comes first in the text.
            if (best < 0 || holders < bestHolders ||
                (holders == bestHolders && runs[k].trigramCount < runs[size_t(best)].trigramCount)) {
                best = qsizetype(k);
                bestHolders = holders;
            }
        }
        if (best < 0)
            break;
        taken[size_t(best)] = true;
        chosen.append(runs[size_t(best)].text);
        for (size_t w = 0; w < words; ++w)
            holdingAll[w] &= runs[size_t(best)].holders[w];
    }
    return chosen;
}

QStringList TrigramSample::rarest(const QStringList &trigrams, int limit) const
{
    QStringList sorted = trigrams;
    // Trigrams absent from the sample count 0 and lead; equal counts keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const QString &a, const QString &b) { return count(a) < count(b); });
    if (sorted.size() > limit)
        sorted.resize(limit);
    return sorted;
}

} // namespace nuvrela
