#pragma once

#include "Bookmark.h"
#include "HistoryItem.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace nuvrela {

// Makes believable browsing history for the storage benchmarks: a few
// thousand sites, titles in several scripts, 1 to 5 visits per address,
// visit times moving forward over about two years. Deterministic per seed.
class HistorySeeder
{
public:
    explicit HistorySeeder(quint32 seed = 4711);

    // Visits in visit-time order, `count` of them in total.
    QList<HistoryItem> visits(qsizetype count);
    Bookmark bookmark(qsizetype index);
    // The address bookmark(index) points at.
    static QString bookmarkUrl(qsizetype index);

private:
    QString word();
    QString site();

    QRandomGenerator m_random;
    QStringList m_sites;
};

} // namespace nuvrela
