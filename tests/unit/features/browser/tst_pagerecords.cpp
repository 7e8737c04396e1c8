/*
 * Stores visits and toggles bookmarks through a PageRecords object, then reads the database back
 * to see what was really written. The object takes the active page from the tab list and reports
 * to the message bar, so a test steers it by changing tabs and reads the bar's text. The star is
 * updated after a database answer and is therefore polled, while awaited reads also serve to let
 * earlier writes finish. Every test has its own database, tab list and bar.
 */
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "PageRecords.h"
#include "TabListNotifier.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace nuvrela;
using nuvrela::test::await;

// The history visits the shell stores and the star of the active page,
// against a real database file.
class PageRecordsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt for each test. The test object is their parent but outlives all tests, so cleanup()
    // deletes them by hand.
    TabListNotifier *m_tabs = nullptr;
    MessageBar *m_bar = nullptr;

    // Writes straight to the database, past PageRecords, and returns once the bookmark is stored.
    static void addBookmark(const QString &url)
    {
        Bookmark bookmark;
        bookmark.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        bookmark.title = url;
        bookmark.url = url;
        bookmark.createdAt = QDateTime::currentDateTime();
        await(LocalDatabase::db().putBookmark(std::move(bookmark)));
    }

    // Counts instead of just finding, because one address may have several bookmarks.
    static int bookmarksOf(const QString &url)
    {
        const QList<Bookmark> all = await(LocalDatabase::db().allBookmarks());
        return int(std::count_if(all.cbegin(), all.cend(), [&](const Bookmark &b) { return b.url == url; }));
    }

    // Shows `url` in the active tab.
    void show(const QString &url) { m_tabs->updateTab(m_tabs->activeTabId(), {.url = url, .title = u"T"_qs}); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        await(LocalDatabase::initialize(m_dir->path()));
        m_tabs = new TabListNotifier(this);
        m_bar = new MessageBar(this);
    }

    void cleanup()
    {
        delete m_bar;
        delete m_tabs;
        LocalDatabase::resetForTesting();
        m_dir.reset();
    }

    void visit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("domain");

        QTest::newRow("page") << u"Example"_qs << u"https://www.example.org/a?b"_qs << true << u"Example"_qs
                              << u"www.example.org"_qs;
        // An empty title is replaced by the address. The domain is the host alone, without port
        // 8000.
        QTest::newRow("untitled page: its address")
            << QString() << u"http://127.0.0.1:8000/x"_qs << true << u"http://127.0.0.1:8000/x"_qs << u"127.0.0.1"_qs;
        // A file address has no host, yet the visit is kept with an empty domain.
        QTest::newRow("no host") << u"F"_qs << u"file:///tmp/a.html"_qs << true << u"F"_qs << QString();
        // The bracket is never closed, so no host can be read from it; the address is still stored
        // as given.
        QTest::newRow("unparsable") << u"X"_qs << u"http://[bad"_qs << true << u"X"_qs << QString();
        // Nothing is stored here, so the last two columns are placeholders that visit() does not
        // compare.
        QTest::newRow("blank page") << u"New Tab"_qs << u"about:blank"_qs << false << QString() << QString();
        QTest::newRow("no address") << u"X"_qs << QString() << false << QString() << QString();
    }

    void visit()
    {
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(bool, stored);
        QFETCH(QString, storedTitle);
        QFETCH(QString, domain);
        PageRecords records(m_tabs, m_bar);
        records.saveHistory(title, url);
        // The database runs its calls in order: the visit is in before this.
        const QList<HistoryItem> all = await(LocalDatabase::db().allHistory());
        QCOMPARE(all.size(), stored ? 1 : 0);
        if (!stored)
            return;
        QCOMPARE(all.first().title, storedTitle);
        QCOMPARE(all.first().url, url);
        QCOMPARE(all.first().domain, domain);
        QCOMPARE(all.first().visitCount, 1);
        // fromString() gives a null id for malformed text, so this checks the format as well as
        // the presence.
        QVERIFY(!QUuid::fromString(all.first().uuid).isNull());
    }

    // Every finished load is a visit of its own.
    void visitsAreNotMerged()
    {
        PageRecords records(m_tabs, m_bar);
        for (int i = 0; i < 3; ++i)
            records.saveHistory(u"A"_qs, u"https://a.example/"_qs);
        const QList<HistoryItem> all = await(LocalDatabase::db().allHistory());
        // Merging by address would have left a single row.
        QCOMPARE(all.size(), 3);
        QVERIFY(all.at(0).uuid != all.at(1).uuid && all.at(1).uuid != all.at(2).uuid);
    }

    void starFollowsTheActivePage()
    {
        // The bookmark and the page are in place before the records object exists, so the star has
        // to light up without any later tab change.
        addBookmark(u"https://a.example/"_qs);
        show(u"https://a.example/"_qs);
        const QString first = m_tabs->activeTabId();
        PageRecords records(m_tabs, m_bar);
        QTRY_VERIFY(records.isBookmarked());
        // The new tab comes to the front, so the following show() gives it the address and leaves
        // the first tab alone.
        m_tabs->addTab();
        show(u"https://b.example/"_qs);
        QTRY_VERIFY(!records.isBookmarked());
        m_tabs->selectTab(first);
        QTRY_VERIFY(records.isBookmarked());
        // Same tab and same host but another path: the star goes by the whole address.
        show(u"https://a.example/other"_qs);
        QTRY_VERIFY(!records.isBookmarked());
    }

    void toggleAddsThenRemoves()
    {
        show(u"https://a.example/"_qs);
        PageRecords records(m_tabs, m_bar);
        QSignalSpy changed(&records, &PageRecords::bookmarkedChanged);
        records.toggleBookmark();
        QTRY_VERIFY(records.isBookmarked());
        // There is no further wait, so the message has to be set by the time the star is seen to
        // be lit.
        QCOMPARE(m_bar->text(), u"Bookmark added"_qs);
        QCOMPARE(bookmarksOf(u"https://a.example/"_qs), 1);
        const Bookmark stored = await(LocalDatabase::db().allBookmarks()).first();
        // The title is the one show() gave to the tab.
        QCOMPARE(stored.title, u"T"_qs);
        QVERIFY(!stored.isFolder);
        records.toggleBookmark();
        QTRY_VERIFY(!records.isBookmarked());
        QCOMPARE(m_bar->text(), u"Bookmark removed"_qs);
        QCOMPARE(bookmarksOf(u"https://a.example/"_qs), 0);
        // One signal for lighting up and one for going out; a repeated answer with the same result
        // must not add another.
        QCOMPARE(changed.count(), 2);
    }

    // Each toggle removes one of several bookmarks of the page; the star
    // stays lit while one is left.
    void severalBookmarksOfOnePage()
    {
        addBookmark(u"https://a.example/"_qs);
        addBookmark(u"https://a.example/"_qs);
        show(u"https://a.example/"_qs);
        PageRecords records(m_tabs, m_bar);
        QTRY_VERIFY(records.isBookmarked());
        records.toggleBookmark();
        // The star is lit before and after this removal, so only the message can tell that the
        // toggle is done.
        QTRY_COMPARE(m_bar->text(), u"Bookmark removed"_qs);
        QCOMPARE(bookmarksOf(u"https://a.example/"_qs), 1);
        QTRY_VERIFY(records.isBookmarked());
        records.toggleBookmark();
        QTRY_VERIFY(!records.isBookmarked());
        QCOMPARE(bookmarksOf(u"https://a.example/"_qs), 0);
    }

    void dashboardHasNoStar()
    {
        // No show() here: the tab list starts with one tab on the dashboard, which has no address
        // to bookmark.
        PageRecords records(m_tabs, m_bar);
        records.toggleBookmark();
        // The database runs its calls in order, so a bookmark written by the toggle would appear
        // in this read.
        QCOMPARE(await(LocalDatabase::db().allBookmarks()).size(), 0);
        QVERIFY(!records.isBookmarked());
        QVERIFY(m_bar->text().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PageRecordsTest)
#include "tst_pagerecords.moc"
