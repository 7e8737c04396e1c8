/*
 * Helpers shared by storage tests: they build records with fresh uuids, reduce result lists to
 * values that are easy to compare, turn a failed future into a value and give a reference answer
 * for history search. The macro at the end supplies main and fixes the time zone before the
 * application object exists.
 */
#pragma once

#include "AwaitFuture.h"
#include "Bookmark.h"
#include "DatabaseError.h"
#include "HistoryItem.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <time.h>

namespace nuvrela::test {

// The DatabaseError a future failed with, or nothing when it succeeded.
template <typename T> std::optional<DatabaseError> failureOf(QFuture<T> future)
{
    // await rethrows the failure of the future. Only DatabaseError becomes a result; any other
    // exception passes on to the caller.
    try {
        await(std::move(future));
    } catch (const DatabaseError &error) {
        return error;
    }
    return std::nullopt;
}

inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline HistoryItem visit(const QString &title, const QString &url, const QDateTime &when)
{
    HistoryItem item;
    item.uuid = newUuid();
    item.title = title;
    item.url = url;
    item.visitTime = when;
    item.domain = QUrl(url).host();
    item.visitCount = 1;
    return item;
}

// The plain definition of a history match: the input in the title or the
// address, ignoring case.
inline bool contains(const HistoryItem &item, const QString &input)
{
    // An empty input matches every item, since every string contains the empty one.
    const QString needle = input.toLower();
    return item.title.toLower().contains(needle) || item.url.toLower().contains(needle);
}

inline QList<qint64> idsOf(const QList<HistoryItem> &items)
{
    // The order of the items is kept, so comparing ids also checks sorting.
    QList<qint64> ids;
    for (const HistoryItem &item : items)
        ids.append(item.id);
    return ids;
}

inline Bookmark bookmark(const QString &title, const QString &url)
{
    Bookmark b;
    b.uuid = newUuid();
    b.title = title;
    b.url = url;
    // Stamped with the current time, whereas visit() takes its time from the caller.
    b.createdAt = QDateTime::currentDateTime();
    return b;
}

inline QStringList titlesOf(const QList<HistoryItem> &items)
{
    QStringList titles;
    for (const HistoryItem &item : items)
        titles.append(item.title);
    return titles;
}

} // namespace nuvrela::test

// Local-time behaviour is checked in a zone with daylight saving time, set
// before Qt reads the zone.
#define NUVRELA_STORAGE_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("TZ", "Europe/Berlin");                                                                                \
        tzset();                                                                                                       \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
