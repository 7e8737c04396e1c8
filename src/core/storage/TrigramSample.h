#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace nuvrela {

// How common each three-character run is in a random sample of the folded
// history text. The history search uses it to pick the rarest runs of an
// input as its index filter, since the index answers a few rare runs far
// faster than a long phrase of common ones.
class TrigramSample
{
public:
    // The code-point triples of text, each once, in order of first
    // appearance.
    static QStringList trigramsOf(const QString &text);

    // Rebuilds the sample from up to `size` rows; `row(i)` returns the folded
    // texts of the i-th sampled record (an empty list when there is none).
    void rebuild(int size, const std::function<QStringList(int)> &row);
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }

    // Number of sampled records, and how many records each stands for.
    int size() const { return int(m_rows.size()); }
    double scale() const { return m_rows.isEmpty() ? 0.0 : double(rowsAtRebuild) / double(m_rows.size()); }
    // Number of sampled records that contain the trigram.
    int count(const QString &trigram) const { return m_counts.value(trigram); }
    // Of the sampled records, how many hold all the given trigrams
    // (candidates) and how many of those contain `text` itself (hits).
    struct Estimate
    {
        int candidates = 0;
        int hits = 0;
    };
    Estimate estimate(const QStringList &trigrams, const QString &text) const;
    // At most `limit` of the input's trigrams, rarest first.
    QStringList rarest(const QStringList &trigrams, int limit) const;
    // Up to `count` distinct runs of four code points of `text`, chosen one
    // by one so that as few sampled records as possible hold them all
    // (fewer trigrams of the runs counted in the sample break ties).
    QStringList rareRuns(const QString &text, int count) const;

    // Writes to the history since the last rebuild, to tell when it is stale.
    qint64 writesSinceRebuild = 0;
    qint64 rowsAtRebuild = 0;

private:
    QHash<QString, int> m_counts;
    QList<QStringList> m_rows;
    // Per sampled record, the sorted hashes of its trigrams.
    std::vector<std::vector<size_t>> m_rowTrigrams;
    bool m_valid = false;
};

} // namespace nuvrela
