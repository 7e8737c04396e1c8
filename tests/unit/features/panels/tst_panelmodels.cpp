/*
 * Checks the list models behind the history, bookmarks and downloads panels, and the choice of a
 * download's file name, using a real database in a temporary folder. init() gives each test and
 * each data row a new folder and database, and cleanup() takes both away again. Tests store rows
 * through db() and then build a model, which starts reading on its own. Answers arrive through the
 * event loop, so a test waits on loading(), a row count or a signal before it compares what
 * column() or items() return.
 */
#include "AwaitFuture.h"
#include "BookmarksPanelModel.h"
#include "DownloadManager.h"
#include "DownloadTarget.h"
#include "DownloadsPanelModel.h"
#include "HistoryPanelModel.h"
#include "LocalDatabase.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>
#include <time.h>

using namespace nuvrela;
using nuvrela::test::await;
using namespace Qt::StringLiterals;

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Made after main() has set the time zone.
QDateTime base()
{
    // No zone is given, so this is local time. The largest offset the tests add, 5199 minutes or
    // about 3.6 days, still ends before the change to summer time on 29 March, so added seconds
    // move the shown clock time by just that much.
    return QDateTime(QDate(2026, 3, 5), QTime(14, 7));
}

// The item has no id yet. A test that needs one takes it from the stored item that
// putHistoryItem() answers with.
HistoryItem visit(const QString &title, const QString &url, const QDateTime &when)
{
    HistoryItem item;
    item.uuid = newUuid();
    item.title = title;
    item.url = url;
    item.visitTime = when;
    item.domain = QUrl(url).host();
    return item;
}

// The status is a plain number so that rows can also carry values outside the enum, such as 7 or
// -1. No end time is set, which interruptedDownloadsFailAtNextStart() relies on.
DownloadItem download(const QString &fileName, qint64 received, qint64 status, const QDateTime &start)
{
    DownloadItem item;
    item.uuid = newUuid();
    item.fileName = fileName;
    item.url = u"http://127.0.0.1/"_s + fileName;
    item.savePath = u"/tmp/"_s + fileName;
    item.totalBytes = received;
    item.receivedBytes = received;
    item.status = status;
    item.startTime = start;
    return item;
}

// Sees just the rows the model holds at this moment, so a history list longer than one page needs
// readToEnd() first.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), role).toString());
    return values;
}

// Reads every page of the history list for the current search text.
void readToEnd(HistoryPanelModel &model)
{
    // On a timeout this macro fails the test and returns from the helper alone; the caller carries
    // on to its next check. The first answer has to be in before atEnd() can say anything about
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 10000);
    while (!model.atEnd()) {
        // A new spy for each page starts again at zero, and it is made before loadMore() so that
        // no signal can slip by. The wait below also ends the loop if a page does not come.
        QSignalSpy page(&model, &HistoryPanelModel::pageLoaded);
        model.loadMore();
        QTRY_VERIFY_WITH_TIMEOUT(page.count() >= 1, 10000);
    }
}

} // namespace

// The library panels' list models against a real database file.
class PanelModelsTest : public QObject
{
    Q_OBJECT

private:
    // Asked for at each use instead of being kept, because interruptedDownloadsFailAtNextStart()
    // resets and opens the database in the middle of a test.
    Database &db() { return LocalDatabase::db(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Waits for the database to be open, since the tests call db() straight away.
        await(LocalDatabase::initialize(m_dir->filePath(u"profile"_s)));
    }

    void cleanup()
    {
        // The database is reset before the folder is deleted, because its files lie inside that
        // folder.
        LocalDatabase::resetForTesting();
        m_dir.reset();
    }

    void historyFilter_data()
    {
        QTest::addColumn<QString>("query");
        // The expected titles stand in display order, newest first, so a row checks the sorting as
        // well as the match.
        QTest::addColumn<QStringList>("titles");
        // Stored oldest first: GitHub, Learn Git basics, github mirror (by
        // its address only), Äpfel, untitled, Weather.
        QTest::newRow("empty shows every visit, newest first")
            << QString() << QStringList{u"Weather"_s, u"http://untitled.example/"_s, u"Äpfel kaufen"_s,
                                        u"Mirror"_s, u"Learn Git basics"_s, u"GitHub"_s};
        QTest::newRow("capitals match any case in title and address")
            << u"GIT"_s << QStringList{u"Mirror"_s, u"Learn Git basics"_s, u"GitHub"_s};
        // Just one title has a space before "git". If the query were trimmed, this row would give
        // the same three visits as the row for "GIT".
        QTest::newRow("a leading space takes part") << u" GIT"_s << QStringList{u"Learn Git basics"_s};
        QTest::newRow("a trailing space takes part") << u"git "_s << QStringList{u"Learn Git basics"_s};
        // "Learn Git basics" has no w in its title; it matches through the w that ends its
        // address.
        QTest::newRow("one character") << u"W"_s << QStringList{u"Weather"_s, u"Learn Git basics"_s};
        // The small ä has to find the capital Ä, which a comparison folding only ASCII letters
        // would miss.
        QTest::newRow("two characters, not ASCII") << u"äP"_s << QStringList{u"Äpfel kaufen"_s};
        // The title is empty, so the match comes from the address, which is also what the title
        // role then shows.
        QTest::newRow("address of an untitled visit") << u"UNTITLED"_s << QStringList{u"http://untitled.example/"_s};
        QTest::newRow("no match") << u"xyzzy"_s << QStringList{};
    }

    void historyFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        await(db().putHistoryItem(visit(u"GitHub"_s, u"https://example.org/gh"_s, base())));
        await(db().putHistoryItem(visit(u"Learn Git basics"_s, u"https://learn.example/w"_s, base().addSecs(60))));
        await(db().putHistoryItem(visit(u"Mirror"_s, u"https://GitHub.com/mirror"_s, base().addSecs(120))));
        await(db().putHistoryItem(visit(u"Äpfel kaufen"_s, u"https://markt.example/"_s, base().addSecs(180))));
        await(db().putHistoryItem(visit(QString(), u"http://untitled.example/"_s, base().addSecs(240))));
        await(db().putHistoryItem(visit(u"Weather"_s, u"https://weather.example/"_s, base().addSecs(300))));

        HistoryPanelModel model;
        // Checks the model's signals and indexes at every change from here on, so it is attached
        // before the search and the page loads alter the rows.
        QAbstractItemModelTester tester(&model);
        // Set before the event loop has run, so the answer to the unfiltered read begun by the
        // constructor must not end up in the list.
        model.setSearchQuery(query);
        readToEnd(model);
        QCOMPARE(column(model, HistoryPanelModel::TitleRole), titles);
    }

    void historyRows()
    {
        // Two visits to one address are two rows, newest first; an empty
        // title shows the address on both lines.
        await(db().putHistoryItem(visit(QString(), u"https://a.example/"_s, base())));
        // 3600 seconds after 14:07 is 15:07, the time expected in the first row's subtitle.
        await(db().putHistoryItem(visit(QString(), u"https://a.example/"_s, base().addSecs(3600))));
        HistoryPanelModel model;
        QTRY_COMPARE(model.count(), 2);
        QCOMPARE(column(model, HistoryPanelModel::TitleRole),
                 QStringList({u"https://a.example/"_s, u"https://a.example/"_s}));
        QCOMPARE(column(model, HistoryPanelModel::SubtitleRole),
                 QStringList({u"Mar 5, 15:07 \u2022 https://a.example/"_s, u"Mar 5, 14:07 \u2022 https://a.example/"_s}));
        // The visit stored later has the higher id and stands first.
        QVERIFY(model.items().at(0).id > model.items().at(1).id);
        QCOMPARE(model.urlAt(1), u"https://a.example/"_s);
    }

    void historyPagesAcrossBoundary_data()
    {
        QTest::addColumn<QString>("query");
        // 1 means that every stored visit should match, 3 that only every third one should, the
        // ones whose title carries the marker.
        QTest::addColumn<int>("every");
        QTest::addColumn<int>("total");
        // One full first page, one full further page and 40 rows more, so the unfiltered list
        // needs at least two calls of loadMore().
        const int pages = HistoryPanelModel::firstPageSize + HistoryPanelModel::pageSize + 40;
        QTest::newRow("no filter") << QString() << 1 << pages;
        // More matches than the index hands out whole: the database walks
        // the history newest first instead.
        QTest::newRow("common text") << u"item"_s << 1 << 5200;
        // "#3" and "rare-marker" occur in the same titles, so this row and the next expect the
        // same visits and differ only in the text searched for.
        QTest::newRow("short text") << u"#3"_s << 3 << pages;
        QTest::newRow("rare text, from the index") << u"rare-marker"_s << 3 << pages;
    }

    void historyPagesAcrossBoundary()
    {
        QFETCH(QString, query);
        QFETCH(int, every);
        QFETCH(int, total);
        // Enough visits for several pages, with equal visit times straddling
        // the first page's end so the continuation must break ties by id.
        QList<QFuture<HistoryItem>> stored;
        QList<HistoryItem> expected;
        for (int i = 0; i < total; ++i) {
            const int tieGroup = HistoryPanelModel::firstPageSize - 3;
            // Six visits in a row share one minute and all others keep their own. With a first
            // page of 50, for example, visits 47 to 52 would all get minute 47, and visit 53
            // minute 53 again.
            const int minute = (i >= tieGroup && i < tieGroup + 6) ? tieGroup : i;
            const bool marked = i % 3 == 0;
            HistoryItem item = visit(u"item %1%2"_s.arg(i).arg(marked ? u" #3 rare-marker"_s : QString()),
                                     u"https://pages.example/%1"_s.arg(i), base().addSecs(60 * minute));
            // The futures are collected instead of awaited one at a time, so thousands of writes
            // can queue up without a round trip for each.
            stored.append(db().putHistoryItem(item));
        }
        // Written in order on the database's thread: once the last is done,
        // all are.
        await(stored.last(), 120000);
        // The stored items are needed here, not the ones built above, because only they carry the
        // ids used for ordering and comparing.
        for (const QFuture<HistoryItem> &future : std::as_const(stored))
            expected.append(future.result());
        // Newest first; equal times, higher id first.
        std::stable_sort(expected.begin(), expected.end(), [](const HistoryItem &a, const HistoryItem &b) {
            // Ids differ between visits, so this order leaves no ties and the expected list is
            // exact.
            return a.visitTime != b.visitTime ? a.visitTime > b.visitTime : a.id > b.id;
        });
        // Filtered by the marker and not by the query, so one rule serves both marked searches.
        QList<HistoryItem> wanted;
        for (const HistoryItem &item : std::as_const(expected)) {
            if (every == 1 || item.title.contains(u"rare-marker"_s))
                wanted.append(item);
        }

        HistoryPanelModel model;
        QAbstractItemModelTester tester(&model);
        model.setSearchQuery(query);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 10000);
        // Before any loadMore() the model holds one page at most, or all matches if there are
        // fewer than that.
        QCOMPARE(model.count(), std::min<int>(HistoryPanelModel::firstPageSize, int(wanted.size())));
        readToEnd(model);
        // The sizes are compared first because a mismatch returns from the test, which keeps at(i)
        // in the loop below within range.
        QCOMPARE(model.items().size(), wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i)
            QCOMPARE(model.items().at(i).id, wanted.at(i).id);
    }

    void historyDropsStaleAnswers()
    {
        // These thirty titles match "a" and "al" but not "bet", so an outdated answer would show
        // up as alpha rows.
        for (int i = 0; i < 30; ++i)
            await(db().putHistoryItem(visit(u"alpha %1"_s.arg(i), u"https://alpha.example/%1"_s.arg(i), base().addSecs(i))));
        await(db().putHistoryItem(visit(u"beta"_s, u"https://beta.example/"_s, base().addSecs(100))));
        HistoryPanelModel model;
        // Keystrokes faster than the answers: only the last query counts.
        model.setSearchQuery(u"a"_s);
        model.setSearchQuery(u"al"_s);
        model.setSearchQuery(u"bet"_s);
        QTRY_VERIFY(!model.loading());
        // Whatever arrives later must not replace the answer to "bet".
        await(db().latestHistory(1));
        // Delivers answers already posted to this thread. The read awaited just before was asked
        // for after the searches, so theirs have had their turn on the database's thread.
        QCoreApplication::processEvents();
        QCOMPARE(column(model, HistoryPanelModel::TitleRole), QStringList{u"beta"_s});
    }

    void answersAfterThePanelIsGoneAreDropped()
    {
        await(db().putHistoryItem(visit(u"one"_s, u"https://one.example/"_s, base())));
        await(db().putBookmark([] {
            Bookmark b;
            b.uuid = newUuid();
            b.title = u"b"_s;
            b.url = u"https://b.example/"_s;
            b.createdAt = QDateTime::currentDateTime();
            return b;
        }()));
        QPointer<HistoryPanelModel> history = new HistoryPanelModel;
        QPointer<BookmarksPanelModel> bookmarks = new BookmarksPanelModel;
        // Without a manager the model still lists the stored downloads; it just has nobody to
        // report live changes.
        QPointer<DownloadsPanelModel> downloads = new DownloadsPanelModel(nullptr, nullptr);
        // No event loop runs between these requests and the deletes, so their answers can arrive
        // only after the models are gone.
        history->setSearchQuery(u"on"_s);
        history->clearAll();
        delete history;
        delete bookmarks;
        delete downloads;
        // The reads and the clear still run; their answers find nobody.
        await(db().latestHistory(5));
        // Runs the event loop for a while, so an answer still aimed at a deleted model would be
        // delivered here and do its damage inside this test.
        QTest::qWait(50);
        // The visit is gone although the model that asked for the clearing was deleted before it
        // could hear back.
        QCOMPARE(await(db().latestHistory(5)).size(), 0);
        // Reopening reads again.
        HistoryPanelModel reopened;
        QTRY_VERIFY(!reopened.loading());
        QCOMPARE(reopened.count(), 0);
    }

    void clearAllKeepsTheSearchText()
    {
        await(db().putHistoryItem(visit(u"shown"_s, u"https://shown.example/"_s, base())));
        // Does not match the search, so it is in the database but not in the list. It shows below
        // that clearing takes the whole history and not just the visible rows.
        await(db().putHistoryItem(visit(u"hidden"_s, u"https://hidden.example/"_s, base())));
        HistoryPanelModel model;
        QAbstractItemModelTester tester(&model);
        model.setSearchQuery(u"shown"_s);
        QTRY_COMPARE(model.count(), 1);
        // Made after the first load, so it counts only the pages read because of a clearing.
        QSignalSpy pages(&model, &HistoryPanelModel::pageLoaded);
        model.clearAll();
        QTRY_VERIFY(pages.count() >= 1);
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.searchQuery(), u"shown"_s);
        QCOMPARE(await(db().latestHistory(5)).size(), 0);
        // Clearing an empty history is fine too.
        model.clearAll();
        // The spy goes on counting from the first clearing, hence two.
        QTRY_VERIFY(pages.count() >= 2);
        QCOMPARE(model.count(), 0);
    }

    void bookmarks()
    {
        // Returns the stored bookmark, whose id deleteBookmark() needs later.
        auto add = [&](const QString &title, const QString &url) {
            Bookmark b;
            b.uuid = newUuid();
            b.title = title;
            b.url = url;
            b.createdAt = QDateTime::currentDateTime();
            return await(db().putBookmark(b));
        };
        add(u"Qt Docs"_s, u"https://doc.qt.io/"_s);
        const Bookmark first = add(u"Same"_s, u"https://same.example/"_s);
        const Bookmark second = add(u"Same again"_s, u"https://same.example/"_s);
        add(QString(), u"https://untitled.example/"_s);

        BookmarksPanelModel model;
        QAbstractItemModelTester tester(&model);
        QTRY_COMPARE(model.count(), 4);
        // Creation order; an empty title shows the address.
        QCOMPARE(column(model, BookmarksPanelModel::TitleRole),
                 QStringList({u"Qt Docs"_s, u"Same"_s, u"Same again"_s, u"https://untitled.example/"_s}));
        // Compared at once with no wait, unlike the history search: the bookmarks filter has to
        // work on the rows already loaded.
        model.setSearchQuery(u"SAME"_s);
        QCOMPARE(column(model, BookmarksPanelModel::TitleRole), QStringList({u"Same"_s, u"Same again"_s}));
        // The leading space takes part in the match, as in the history search, and finds the one
        // inside "Qt Docs".
        model.setSearchQuery(u" docs"_s);
        QCOMPARE(column(model, BookmarksPanelModel::TitleRole), QStringList({u"Qt Docs"_s}));
        model.setSearchQuery(u"nothing like it"_s);
        QCOMPARE(model.count(), 0);

        // Deleting one of two bookmarks of one address removes only it; the
        // search text stays.
        model.setSearchQuery(u"same"_s);
        // Made after the first load, so the single signal awaited below belongs to the reading
        // that follows the deletion.
        QSignalSpy loaded(&model, &BookmarksPanelModel::loaded);
        model.deleteBookmark(second.id);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(model.searchQuery(), u"same"_s);
        QCOMPARE(column(model, BookmarksPanelModel::TitleRole), QStringList({u"Same"_s}));
        // Both bookmarks share an address, so the id proves that the right one was kept.
        QCOMPARE(model.shown().first().id, first.id);

        // A bookmark made a moment ago is listed last.
        add(u"Newest"_s, u"https://newest.example/"_s);
        // The model is not told of the new bookmark. Without the search text it shows the three it
        // knows, so waiting for four below really waits for the reload.
        model.setSearchQuery(QString());
        model.reload();
        QTRY_COMPARE(model.count(), 4);
        QCOMPARE(model.data(model.index(3, 0), BookmarksPanelModel::TitleRole).toString(), u"Newest"_s);
    }

    void downloadRows_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("pending") << u"a.zip"_s << qint64(0) << qint64(0) << u"a.zip"_s << u"0.0 MB \u2022 Pending"_s;
        QTest::newRow("downloading") << u"b.zip"_s << qint64(1024 * 1024) << qint64(1) << u"b.zip"_s
                                     << u"1.0 MB \u2022 Downloading..."_s;
        // 5.5 * 1024 * 1024 is 5767168 bytes, and dividing by 1024 * 1024 gives the 5.5 shown; a
        // megabyte is counted in binary here.
        QTest::newRow("paused") << u"c"_s << qint64(5.5 * 1024 * 1024) << qint64(2) << u"c"_s
                                << u"5.5 MB \u2022 Paused"_s;
        // 100 bytes are about 0.0001 MB, which one decimal shows as 0.0.
        QTest::newRow("completed") << u"d"_s << qint64(100) << qint64(3) << u"d"_s << u"0.0 MB \u2022 Completed"_s;
        QTest::newRow("failed") << u"e"_s << qint64(0) << qint64(4) << u"e"_s << u"0.0 MB \u2022 Failed"_s;
        QTest::newRow("cancelled") << u"f"_s << qint64(0) << qint64(5) << u"f"_s << u"0.0 MB \u2022 Cancelled"_s;
        // This row and the next lie just outside the known statuses 0 to 5 on either side, and
        // both must fall back to the text for 0.
        QTest::newRow("status 7 is pending") << u"g"_s << qint64(0) << qint64(7) << u"g"_s << u"0.0 MB \u2022 Pending"_s;
        QTest::newRow("status -1 is pending") << u"h"_s << qint64(0) << qint64(-1) << u"h"_s
                                              << u"0.0 MB \u2022 Pending"_s;
        QTest::newRow("no file name") << QString() << qint64(0) << qint64(3) << u"File Download"_s
                                      << u"0.0 MB \u2022 Completed"_s;
    }

    void downloadRows()
    {
        QFETCH(QString, fileName);
        QFETCH(qint64, received);
        QFETCH(qint64, status);
        QFETCH(QString, firstLine);
        QFETCH(QString, secondLine);
        await(db().putDownloadItem(download(fileName, received, status, base())));
        DownloadsPanelModel model(nullptr, nullptr);
        QTRY_COMPARE(model.count(), 1);
        QCOMPARE(model.data(model.index(0, 0), DownloadsPanelModel::FileNameRole).toString(), firstLine);
        QCOMPARE(model.data(model.index(0, 0), DownloadsPanelModel::SubtitleRole).toString(), secondLine);
    }

    void downloadsByStartAndLive()
    {
        // Stored in id order late, early, middle: listed by start, latest first.
        await(db().putDownloadItem(download(u"late"_s, 0, 3, base().addSecs(300))));
        await(db().putDownloadItem(download(u"early"_s, 0, 3, base())));
        await(db().putDownloadItem(download(u"middle"_s, 0, 3, base().addSecs(100))));
        DownloadManager manager(m_dir->filePath(u"Downloads"_s));
        DownloadsPanelModel model(&manager, nullptr);
        QAbstractItemModelTester tester(&model);
        QTRY_COMPARE(model.count(), 3);
        QCOMPARE(column(model, DownloadsPanelModel::FileNameRole),
                 QStringList({u"late"_s, u"middle"_s, u"early"_s}));

        // A download that starts while the panel is open is added in its
        // place, and its row follows its progress.
        DownloadItem running = download(u"running.bin"_s, 0, DownloadItem::Downloading, base().addSecs(400));
        // The signal is emitted by hand, so no transfer takes place. The model must handle it
        // during the call, as the count is checked with no wait. A start of 400 seconds is later
        // than the 300 of "late", which puts the row on top.
        Q_EMIT manager.downloadChanged(running);
        QCOMPARE(model.count(), 4);
        QCOMPARE(model.data(model.index(0, 0), DownloadsPanelModel::SubtitleRole).toString(),
                 u"0.0 MB \u2022 Downloading..."_s);
        running.receivedBytes = 3 * 1024 * 1024;
        running.status = DownloadItem::Completed;
        // The same download with the same uuid must change its row and not add a second one, so
        // the count stays at four.
        Q_EMIT manager.downloadChanged(running);
        QCOMPARE(model.count(), 4);
        QCOMPARE(model.data(model.index(0, 0), DownloadsPanelModel::SubtitleRole).toString(),
                 u"3.0 MB \u2022 Completed"_s);
    }

    void emptyDownloads()
    {
        DownloadsPanelModel model(nullptr, nullptr);
        // The list is empty both before and after the answer, so the count alone could not tell
        // whether the reading had finished; the signal can.
        QSignalSpy loaded(&model, &DownloadsPanelModel::loaded);
        // The database's answer, however long a loaded machine takes for it.
        QVERIFY(loaded.wait(nuvrela::test::awaitTimeoutMs));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(model.count(), 0);
    }

    void interruptedDownloadsFailAtNextStart()
    {
        const DownloadItem running = await(db().putDownloadItem(download(u"r"_s, 10, DownloadItem::Downloading, base())));
        const DownloadItem paused = await(db().putDownloadItem(download(u"p"_s, 10, DownloadItem::Paused, base())));
        const DownloadItem done = await(db().putDownloadItem(download(u"d"_s, 10, DownloadItem::Completed, base())));
        // Resetting and opening the same folder again plays the part of a restart of the program.
        LocalDatabase::resetForTesting();
        await(LocalDatabase::initialize(m_dir->filePath(u"profile"_s)));
        const QList<DownloadItem> all = await(db().allDownloads());
        QCOMPARE(all.size(), 3);
        for (const DownloadItem &item : all) {
            if (item.uuid == done.uuid) {
                QCOMPARE(item.status, qint64(DownloadItem::Completed));
                // download() set no end time, and opening the database must not add one to a
                // download that had already finished.
                QVERIFY(!item.endTime);
            } else {
                QVERIFY(item.uuid == running.uuid || item.uuid == paused.uuid);
                QCOMPARE(item.status, qint64(DownloadItem::Failed));
                // A download that was running or paused gets an end time together with the failed
                // status, but the bytes it had received stay as they were.
                QVERIFY(item.endTime.has_value());
                QCOMPARE(item.receivedBytes, qint64(10));
            }
        }
    }

    void uniqueFileNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        // Names promised to downloads still under way, for which the folder may hold no file yet.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << QStringList() << u"report.pdf"_s << u"report.pdf"_s;
        QTest::newRow("exists") << QStringList{u"report.pdf"_s} << QStringList() << u"report.pdf"_s
                                << u"report (1).pdf"_s;
        // The number counts up until a name is free: (1) exists as well, so (2) is next.
        QTest::newRow("exists twice") << QStringList{u"report.pdf"_s, u"report (1).pdf"_s} << QStringList()
                                      << u"report.pdf"_s << u"report (2).pdf"_s;
        QTest::newRow("taken by a running download")
            << QStringList() << QStringList{u"report.pdf"_s} << u"report.pdf"_s << u"report (1).pdf"_s;
        // The number goes before the first dot, so the whole of .tar.gz survives; splitting at the
        // last dot would give "src.tar (1).gz".
        QTest::newRow("double suffix") << QStringList{u"src.tar.gz"_s} << QStringList() << u"src.tar.gz"_s
                                       << u"src (1).tar.gz"_s;
        QTest::newRow("no suffix") << QStringList{u"README"_s} << QStringList() << u"README"_s << u"README (1)"_s;
        QTest::newRow("path parts dropped") << QStringList() << QStringList() << u"../../etc/passwd"_s
                                            << u"passwd"_s;
        // A backslash separates path parts on every platform, not just where the system uses it.
        QTest::newRow("windows path parts dropped") << QStringList() << QStringList() << u"..\\x\\a.txt"_s
                                                    << u"a.txt"_s;
        QTest::newRow("hidden made visible") << QStringList() << QStringList() << u".bashrc"_s << u"bashrc"_s;
        QTest::newRow("empty") << QStringList() << QStringList() << QString() << u"download"_s;
        // The colon, the star and the question mark each become one underscore, which gives
        // a_b__.txt.
        QTest::newRow("odd characters") << QStringList() << QStringList() << u"a:b*?.txt"_s << u"a_b__.txt"_s;
    }

    void uniqueFileNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, taken);
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        // The database lives in the profile folder below this one, so its files cannot clash with
        // the names tried here.
        const QDir dir(m_dir->path());
        for (const QString &name : std::as_const(existing)) {
            // Opening for writing creates an empty file, and its mere existence is what makes the
            // name taken.
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QSet<QString> takenSet(taken.begin(), taken.end());
        // The answer is the bare file name without the folder.
        QCOMPARE(DownloadTarget::create(dir.path(), suggested, takenSet), expected);
    }

private:
    // Held by pointer so that init() can make a new folder for each run and cleanup() can delete
    // it at a set moment.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Written out instead of using a Qt Test macro because the zone has to be set before the
// application object or any date exists.
int main(int argc, char **argv)
{
    // Visit times are shown in local time; pin the zone the rows are checked in.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ variable at once.
    tzset();
    // The models need an event loop for their answers but no window, so the core application is
    // enough.
    QCoreApplication app(argc, argv);
    PanelModelsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panelmodels.moc"
