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

// Few words, so runs of three letters are common and co-occur in visits
// that do not hold the input; mixed scripts and case, and characters that
// mean something to FTS queries.
const QStringList words{u"the"_s,    u"then"_s,  u"there"_s,   u"news"_s, u"NEWS"_s, u"wetter"_s,
                        u"Straße"_s, u"ÄRGER"_s, u"σίσυφος"_s, u"мир"_s,  u"東京"_s, u"😀x"_s,
                        u"a\"b"_s,   u"c*"_s,    u"near"_s,    u"50%"_s,  u"-"_s};

QString phrase(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += words.at(random.bounded(words.size())) + (random.bounded(4) ? u" "_s : QString());
    return text;
}

void execRaw(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

} // namespace

// The history panel's filter gives exactly what a plain scan of every visit,
// lower-casing both sides, gives, newest first, whole and read page by page,
// for short and long input: whether visit times follow the ids or not, when
// the index read runs out of budget, and for files whose record of the
// latest visit time per block of ids is missing or behind.
class PanelFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithPlainScan_data()
    {
        QTest::addColumn<QString>("times");
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("affordableWalk");
        QTest::addColumn<int>("affordableChecks");
        QTest::addColumn<QByteArray>("rawChange");
        QTest::addColumn<quint32>("seed");
        const QByteArray none;
        QTest::newRow("times follow ids, index only") << u"ascending"_s << 1000000 << 0 << 2000 << none << 1u;
        QTest::newRow("times follow ids, walk for common input")
            << u"ascending"_s << 1000000 << 3000 << 2000 << none << 2u;
        QTest::newRow("shuffled times") << u"shuffled"_s << 1000000 << 0 << 2000 << none << 3u;
        QTest::newRow("old ids stored again later") << u"restored"_s << 1000000 << 0 << 2000 << none << 4u;
        QTest::newRow("index budget runs out") << u"shuffled"_s << 5 << 0 << 2000 << none << 5u;
        // Every input's trigrams count as common: the index matches the
        // input, or short runs of a long one.
        QTest::newRow("index filter of runs") << u"shuffled"_s << 1000000 << 0 << 0 << none << 8u;
        QTest::newRow("file without time ceilings")
            << u"restored"_s << 1000000 << 0 << 2000 << QByteArray("DROP TABLE \"HistoryItemTimeCeiling\"") << 6u;
        // As left by a version that stored visits again without keeping
        // the ceilings: only the last block's is left.
        QTest::newRow("ceilings behind the newest visits")
            << u"restored"_s << 1000000 << 0 << 2000
            << QByteArray("DELETE FROM \"HistoryItemTimeCeiling\" WHERE \"block\" < "
                          "(SELECT max(\"block\") FROM \"HistoryItemTimeCeiling\")")
            << 7u;
    }

    void agreesWithPlainScan()
    {
        QFETCH(QString, times);
        QFETCH(int, budget);
        QFETCH(int, affordableWalk);
        QFETCH(int, affordableChecks);
        QFETCH(QByteArray, rawChange);
        QFETCH(quint32, seed);
        QTemporaryDir dir;
        QRandomGenerator random(seed);
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
        // Ids in blocks of 1024 are what the time ceilings cover: spread the
        // visits over several blocks.
        QList<HistoryItem> stored;
        {
            SqliteConnection connection;
            connection.open(dir.path());
            for (int i = 0; i < 700; ++i) {
                HistoryItem item = visit(
                    phrase(random, 1 + random.bounded(5)), u"https://h.example/"_s + phrase(random, random.bounded(3)),
                    times == u"shuffled"_s ? start.addSecs(random.bounded(100000)) : start.addSecs(i * 10));
                item.id = 1 + qint64(i) * 7 + random.bounded(7);
                stored.append(connection.store(item));
            }
            if (times == u"restored"_s) {
                // Visits under low ids are stored again as the newest ones.
                for (int i = 0; i < 40; ++i) {
                    const qsizetype at = random.bounded(stored.size() / 2);
                    HistoryItem item = stored.at(at);
                    item.visitTime = start.addSecs(7000 + 30 * i);
                    item.title = phrase(random, 3);
                    stored[at] = connection.store(item);
                }
            }
        }
        if (!rawChange.isEmpty())
            execRaw(SqliteConnection::fileNameIn(dir.path()), rawChange.constData());
        SqliteConnection connection;
        connection.open(dir.path());
        connection.searchIndex().setIndexReadBudget(budget);
        connection.searchIndex().setAffordableWalk(affordableWalk);
        connection.searchIndex().setAffordableChecks(affordableChecks);

        QList<HistoryItem> newestFirst = stored;
        std::sort(newestFirst.begin(), newestFirst.end(), [](const HistoryItem &a, const HistoryItem &b) {
            return a.visitTime != b.visitTime ? a.visitTime > b.visitTime : a.id > b.id;
        });
        QStringList inputs{u"THE"_s,   u"the the"_s, u"e th"_s,      u"news news"_s,
                           u"ärger"_s, u"STRASSE"_s, u"ße "_s,       u"ΣΊΣ"_s,
                           u"東京 "_s, u"😀x "_s,     u"a\"b"_s,      u"c* near"_s,
                           u"50% -"_s, u"zzz"_s,     u"h.example"_s, u"the then there news wetter straße"_s,
                           u"e"_s,     u"Ä"_s,       u"東"_s,        u"😀"_s,
                           u"TH"_s,    u"ß"_s,       u"Σ"_s,         u"%"_s,
                           u"\""_s,    u"q"_s};
        for (int i = 0; i < 60; ++i) {
            const HistoryItem &source = stored.at(random.bounded(stored.size()));
            const QString text = random.bounded(2) ? source.title : source.url;
            QString input = text.mid(random.bounded(text.size()), 1 + random.bounded(32));
            if (random.bounded(2))
                input = input.toUpper();
            // A cut through a surrogate pair is not text anyone types.
            if (input.front().isLowSurrogate() || input.back().isHighSurrogate())
                continue;
            inputs.append(input);
        }
        for (const QString &input : std::as_const(inputs)) {
            QList<qint64> expected;
            for (const HistoryItem &item : std::as_const(newestFirst)) {
                if (contains(item, input))
                    expected.append(item.id);
            }
            const QByteArray what = "input \"" + input.toUtf8() + '"';
            QVERIFY2(idsOf(connection.filteredHistoryPage(input, std::nullopt, 100000)) == expected, what.constData());
            // The address bar shares the index filter; it lists oldest first.
            QList<qint64> oldestFirst = expected;
            std::sort(oldestFirst.begin(), oldestFirst.end());
            QVERIFY2(idsOf(connection.searchHistory(input, 100000)) == oldestFirst, what.constData());
            // Read as the panel reads it: each page goes on below the last
            // row of the one before.
            QList<qint64> paged;
            std::optional<HistoryItem> after;
            for (int page = 0; page < 6; ++page) {
                const QList<HistoryItem> rows = connection.filteredHistoryPage(input, after, 9);
                paged += idsOf(rows);
                if (rows.size() < 9)
                    break;
                after = rows.last();
            }
            QVERIFY2(paged == expected.mid(0, paged.size()), what.constData());
            QVERIFY2(paged.size() == std::min<qsizetype>(expected.size(), 54), what.constData());
        }
    }
};

QTEST_GUILESS_MAIN(PanelFilterTest)
#include "tst_panelfilter.moc"
