#include "TrigramSample.h"

#include <QSet>

#include <algorithm>

namespace nuvrela {

QStringList TrigramSample::trigramsOf(const QString &text)
{
    // Code points, not UTF-16 units: the index counts characters.
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            starts.append(i);
    }
    starts.append(text.size());
    QStringList trigrams;
    QSet<QString> seen;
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

QStringList TrigramSample::rarest(const QStringList &trigrams, int limit) const
{
    QStringList sorted = trigrams;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const QString &a, const QString &b) { return count(a) < count(b); });
    if (sorted.size() > limit)
        sorted.resize(limit);
    return sorted;
}

} // namespace nuvrela
