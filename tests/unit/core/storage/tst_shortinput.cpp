/*
 * Fills a temporary history database with seeded random visits, closes it, opens it through a
 * second connection and compares its searches with a scan of a list held in memory. That list
 * mirrors the database, so each replacement made in one has to be made in the other before the
 * expected results are built. Each data row reruns the same steps with its own limit for common
 * runs, number of replacements, and choice of dropping the index's tables between the two
 * connections.
 */
#include "SqliteConnection.h"
#include "StorageTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// Letters in several scripts and cases, a character outside the BMP, and
// characters that mean something to LIKE and to FTS queries.
const QStringList alphabet{u"a"_s, u"B"_s, u"c"_s, u"ä"_s, u"Ä"_s, u"σ"_s, u"Σ"_s, u"ж"_s, u"Ж"_s, u"東"_s,
                           u"京"_s, u"😀"_s, u" "_s, u"%"_s, u"_"_s, u"\""_s, u"."_s, u"/"_s, u"İ"_s, u"ß"_s};

// `length` counts entries of the alphabet, not UTF-16 units: two emoji make a string of size 4.
// Zero gives an empty text.
QString randomText(QRandomGenerator &random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

} // namespace

// One- and two-character history searches give exactly what a plain scan
// of every visit, lower-casing both sides, gives: in the address bar's order
// (oldest first) and in the history panel's (newest first), for runs kept in
// the index and for runs too common to keep.
class ShortInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithPlainScan_data()
    {
        QTest::addColumn<int>("commonLimit");
        QTest::addColumn<int>("removals");
        QTest::addColumn<bool>("reopenWithoutLists");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("every run kept") << 1000000 << 0 << false << 1u;
        // The 400 visits hold about 4200 random letters, so each of the 20 turns up some 210
        // times, far above 25, while a given pair turns up about 9 times. One limit thus exercises
        // both kinds of run.
        QTest::newRow("common runs walked") << 25 << 0 << false << 2u;
        QTest::newRow("after replacing visits") << 25 << 60 << false << 3u;
        QTest::newRow("lists rebuilt for an older file") << 25 << 0 << true << 4u;
    }

    void agreesWithPlainScan()
    {
        QFETCH(int, commonLimit);
        QFETCH(int, removals);
        QFETCH(bool, reopenWithoutLists);
        QFETCH(quint32, seed);
        QTemporaryDir dir;
        QRandomGenerator random(seed);
        QList<HistoryItem> stored;
        {
            SqliteConnection connection;
            // Set before open(), so that it already holds for whatever open() does with the lists.
            connection.searchIndex().setCommonGramLimit(commonLimit);
            connection.open(dir.path());
            const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
            for (int i = 0; i < 400; ++i) {
                // Titles have 0 to 11 letters, so some are empty. Times are drawn at random, which
                // makes the order by time differ from the order by id.
                HistoryItem item = visit(randomText(random, random.bounded(0, 12)),
                                         u"https://"_s + randomText(random, random.bounded(1, 10)),
                                         start.addSecs(random.bounded(100000)));
                stored.append(connection.store(item));
            }
            // Storing a visit under a taken uuid replaces the older one.
            for (int i = 0; i < removals; ++i) {
                const qsizetype victim = random.bounded(stored.size());
                HistoryItem item = visit(randomText(random, 5), u"https://r/"_s + randomText(random, 3),
                                         start.addSecs(random.bounded(100000)));
                // Read before removeAt(), which moves the later items down and leaves another
                // visit, or none, at this index.
                item.uuid = stored.at(victim).uuid;
                stored.removeAt(victim);
                stored.append(connection.store(item));
            }
        }
        const QString file = SqliteConnection::fileNameIn(dir.path());
        if (reopenWithoutLists) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            // sqlite3_exec runs both statements in turn. The searches below must give full results
            // although the file comes back without these tables.
            QCOMPARE(sqlite3_exec(db, "DROP TABLE \"HistoryItemShortGram\"; DROP TABLE \"HistoryItemGramCount\"",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        SqliteConnection connection;
        connection.searchIndex().setCommonGramLimit(commonLimit);
        connection.open(dir.path());

        // Replacements were appended out of place, and the address bar's expected order is by id.
        std::sort(stored.begin(), stored.end(), [](const HistoryItem &a, const HistoryItem &b) { return a.id < b.id; });
        QList<HistoryItem> newestFirst = stored;
        std::sort(newestFirst.begin(), newestFirst.end(), [](const HistoryItem &a, const HistoryItem &b) {
            // Times are whole seconds, so two visits can share one; the higher id then comes
            // first.
            return a.visitTime != b.visitTime ? a.visitTime > b.visitTime : a.id > b.id;
        });
        QStringList inputs = alphabet;
        for (int i = 0; i < 150; ++i)
            inputs.append(randomText(random, 2));
        inputs.append(u"ΣΣ"_s);
        inputs.append(u"q"_s); // in no visit
        for (const QString &input : std::as_const(inputs)) {
            QList<qint64> oldestFirst;
            for (const HistoryItem &item : std::as_const(stored)) {
                if (contains(item, input))
                    oldestFirst.append(item.id);
            }
            QList<qint64> panelOrder;
            for (const HistoryItem &item : std::as_const(newestFirst)) {
                if (contains(item, input))
                    panelOrder.append(item.id);
            }
            const QByteArray what = "input \"" + input.toUtf8() + '"';
            QCOMPARE(idsOf(connection.searchHistory(input, 100000)), oldestFirst);
            // A limit keeps the oldest matches; mid() returns the whole list when there are fewer
            // than six.
            QVERIFY2(idsOf(connection.searchHistory(input, 6)) == oldestFirst.mid(0, 6), what.constData());
            QVERIFY2(idsOf(connection.filteredHistoryPage(input, std::nullopt, 100000)) == panelOrder,
                     what.constData());
            // The panel reads in pages: the second one goes on where the
            // first ended.
            const QList<HistoryItem> first = connection.filteredHistoryPage(input, std::nullopt, 7);
            // Without a match there is no last row to go on from.
            if (!first.isEmpty()) {
                const QList<HistoryItem> second = connection.filteredHistoryPage(input, first.last(), 7);
                // With 10 matches the pages hold 7 and 3 rows; with exactly 7 the second must be
                // empty. A row repeated or skipped at the boundary fails here.
                QVERIFY2((idsOf(first) + idsOf(second)) == panelOrder.mid(0, 14), what.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(ShortInputTest)
#include "tst_shortinput.moc"
