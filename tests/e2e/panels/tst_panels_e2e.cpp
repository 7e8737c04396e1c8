/*
 * Drives the side panels of a running browser with clicks and key presses, then checks the outcome
 * on screen, in the panels' models, in the database and on disk. Pages and downloads come from the
 * local server m_pages, while m_app from the base class holds the browser. Qt Test runs
 * initTestCase first and then the other slots in the order they are declared, all on the same
 * browser and database. The row counts therefore rely on what ran before: the setup ends by
 * emptying the history, and the bookmark and download tests expect lists that start empty.
 */
#include "AwaitFuture.h"
#include "BookmarksPanelModel.h"
#include "DownloadManager.h"
#include "DownloadsPanelModel.h"
#include "HistoryPanelModel.h"
#include "LocalDatabase.h"
#include "ShellSuite.h"

#include <QFileInfo>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;
using namespace Qt::StringLiterals;

// The history, bookmarks and downloads panels in the real browser: real web
// views on pages of 127.0.0.1, the real database, real downloads.
class PanelsE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit PanelsE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    // Null means no such item exists at the moment; the tests read that as "the panel is gone".
    QQuickItem *item(const QString &name) { return m_app.item(name); }

    // Waits until the panel is there and has slid in all the way, so clicks
    // land where its parts rest.
    bool panelSlidIn(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                // Looked up again on every poll, since the panel may not exist yet when the wait
                // begins.
                QQuickItem *panel = item(name);
                return panel && panel->property("slideOffset").toReal() == 0.0;
            },
            30000);
    }

    // Null if the panel is missing or its model is of another type, so callers check the result
    // before using it.
    template <typename Model> Model *panelModel(const QString &panelName)
    {
        QQuickItem *panel = item(panelName);
        return panel ? qobject_cast<Model *>(panel->property("model").value<QObject *>()) : nullptr;
    }

    // The rows a ListView shows, found by their first line's object name.
    QList<QQuickItem *> rowsOf(const QString &listName)
    {
        QList<QQuickItem *> rows;
        QQuickItem *list = item(listName);
        if (!list)
            return rows;
        // A ListView parents its rows to its contentItem, not to itself. Other children can live
        // there too, hence the filter on rowFirstLine below. Only rows the view has created are
        // found, which is enough for the three at most expected here.
        const QVariant content = list->property("contentItem");
        QQuickItem *contentItem = content.value<QQuickItem *>();
        if (!contentItem)
            return rows;
        for (QQuickItem *child : contentItem->childItems()) {
            if (child->isVisible() && ShellFixture::findItem(child, u"rowFirstLine"_s))
                rows.append(child);
        }
        // Child order is not screen order, so sorting by y is what makes first() the top row.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows;
    }

    QString firstLine(QQuickItem *row)
    {
        QQuickItem *text = ShellFixture::findItem(row, u"rowFirstLine"_s);
        return text ? text->property("text").toString() : QString();
    }

    // A person's click on the left of the page at a fraction of its height
    // (the panel covers its right edge).
    void clickPage(const QString &tabId, qreal heightFraction)
    {
        QQuickItem *webPage = m_app.webPage(tabId);
        QVERIFY(webPage);
        // The mouse event goes to the window, so the point is mapped from page to scene
        // coordinates. On a page 1200 wide and 800 high, a fraction of 0.25 gives (300, 200)
        // within the page.
        const QPoint at =
            webPage->mapToScene(QPointF(webPage->width() / 4, webPage->height() * heightFraction)).toPoint();
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, at);
    }

    // Reads the database rather than the panel, so it also works while the history panel is
    // closed.
    QStringList historyUrls()
    {
        QStringList urls;
        for (const HistoryItem &visit : await(LocalDatabase::db().latestHistory(1000)))
            urls.append(visit.url);
        return urls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/a.html"_s, page("Page A"));
        m_pages.setPage(u"/b.html"_s, page("Page B"));
        m_pages.setPage(u"/c.html"_s, page("Page C"));
        // The two links are fixed over the upper and lower half of the view, so clickPage hits the
        // report at 0.25 and the slow file at 0.75 whatever the window size.
        m_pages.setPage(
            u"/files.html"_s,
            page("Files", "<a href='/get/report' style='position:fixed;left:0;top:0;width:100%;height:50%'>report</a>"
                          "<a href='/get/slow' style='position:fixed;left:0;top:50%;width:100%;height:50%'>big</a>"));
        m_pages.setDownload(u"/get/report"_s, u"report.pdf"_s, QByteArray(300 * 1024, 'r'));
        // About two megabytes in 25 parts over about 5 seconds.
        m_pages.setDownload(u"/get/slow"_s, u"slow.bin"_s, QByteArray(2 * 1024 * 1024 + 123, 's'), 25, 200);
        QVERIFY(m_app.start());
        // The first page starts the web engine, which a busy machine takes
        // its time over; later loads are quick.
        m_app.shell()->navigateToUrl(m_pages.url(u"/a.html"_s).toString());
        const QString first = m_app.tabs().activeTabId();
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(first).title() == u"Page A"_s && !m_app.tab(first).isLoading(), 120000);
        // The warm-up visit has to go: left in the history, it would be a fourth row where
        // historyFilterAndOpen expects three.
        m_app.resetTabs();
        await(LocalDatabase::db().clearHistory());
    }

    void historyFilterAndOpen()
    {
        const QStringList ids = m_app.openThreePages(m_pages);
        QCOMPARE(ids.size(), 3);
        m_app.tabs().addTab();
        // Kept so the end of the test can tell that the chosen row loads in this very tab and not
        // in another one.
        const QString active = m_app.tabs().activeTabId();

        click(item(u"historyButton"_s));
        QVERIFY(panelSlidIn(u"historyPanel"_s));
        auto *model = panelModel<HistoryPanelModel>(u"historyPanel"_s);
        QVERIFY(model);
        // Newest first.
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"historyList"_s).size(), 3, 20000);
        QCOMPARE(firstLine(rowsOf(u"historyList"_s).first()), u"Page C"_s);

        click(item(u"historySearchField"_s));
        // Keys are sent to the window and reach whichever item has focus, so typing has to wait
        // for the field to get it.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"historySearchField"_s)->hasActiveFocus(), 20000);
        // Capitals against the title "Page B" show that the filter ignores case. Looping over a
        // QByteArray gives the six characters without the terminating zero that a plain literal
        // would add.
        for (const char c : QByteArrayLiteral("PAGE B"))
            QTest::keyClick(m_app.window(), c);
        QTRY_COMPARE_WITH_TIMEOUT(model->searchQuery(), u"PAGE B"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"historyList"_s).size(), 1, 20000);
        QCOMPARE(firstLine(rowsOf(u"historyList"_s).first()), u"Page B"_s);
        QTest::qWait(300); // the slide-in has ended
        m_app.screenshot(u"panels-history"_s);

        click(rowsOf(u"historyList"_s).first());
        // First the shell's flag drops, then the panel item itself disappears; the page load is
        // checked last with a longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.shell()->showHistoryPanel(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"historyPanel"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(active).url() == m_pages.url(u"/b.html"_s).toString() &&
                                     m_app.tab(active).title() == u"Page B"_s,
                                 30000);
    }

    void starAndDeleteBookmark()
    {
        QVERIFY(m_app.openAndWait(m_pages.url(u"/c.html"_s), u"Page C"_s));
        m_app.shell()->toggleBookmark();
        // Polled, as the star may turn on only some time after the toggle. The row count below
        // needs the bookmark to exist.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shell()->isBookmarked(), 20000);

        click(item(u"bookmarksButton"_s));
        QVERIFY(panelSlidIn(u"bookmarksPanel"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"bookmarksList"_s).size(), 1, 20000);
        QCOMPARE(firstLine(rowsOf(u"bookmarksList"_s).first()), u"Page C"_s);
        QTest::qWait(300);
        m_app.screenshot(u"panels-bookmarks"_s);

        // The bin deletes the bookmark and does not open it.
        const int requestsBefore = m_pages.requestCount(u"/c.html"_s);
        click(ShellFixture::findItem(rowsOf(u"bookmarksList"_s).first(), u"deleteBookmarkButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"bookmarksList"_s).size(), 0, 20000);
        QVERIFY(item(u"bookmarksEmpty"_s)->isVisible());
        QVERIFY(item(u"bookmarksPanel"_s));
        // The empty list only shows what the model holds; this read shows that the deletion
        // reached the database.
        QCOMPARE(await(LocalDatabase::db().allBookmarks()).size(), 0);
        QCOMPARE(m_pages.requestCount(u"/c.html"_s), requestsBefore);
        click(ShellFixture::findItem(item(u"bookmarksPanel"_s), u"panelCloseButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"bookmarksPanel"_s), 20000);
    }

    void downloadsAreSavedAndListed()
    {
        QVERIFY(m_app.openAndWait(m_pages.url(u"/files.html"_s), u"Files"_s));
        const QString tabId = m_app.tabs().activeTabId();
        const QString pageUrl = m_pages.url(u"/files.html"_s).toString();
        const QString folder = m_app.services().downloads()->downloadDirectory();
        // Downloads must land inside the test's profile. The profile path is made absolute first,
        // as a relative one would never match the start of an absolute folder.
        QVERIFY2(folder.startsWith(QFileInfo(m_app.services().config()->profileDir()).absoluteFilePath()),
                 qPrintable(folder));
        // Counted before the first click, so a download wrongly recorded as a visit would raise
        // the number compared at the end.
        const qsizetype visitsBefore = historyUrls().size();

        // The quick one, clicked twice: the second copy gets a name of its
        // own. The first download of the run shows the panel.
        clickPage(tabId, 0.25);
        // A file that does not exist has size 0, so one condition waits for both its creation and
        // its last byte. QFileInfo caches what it reads, hence a new one for each poll.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + u"/report.pdf"_s).size() == 300 * 1024, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shell()->showDownloadsPanel(), 20000);
        QVERIFY(panelSlidIn(u"downloadsPanel"_s));
        clickPage(tabId, 0.25);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + u"/report (1).pdf"_s).size() == 300 * 1024, 30000);

        // The slow one is seen running in the open panel, then completed.
        auto *model = panelModel<DownloadsPanelModel>(u"downloadsPanel"_s);
        QVERIFY(model);
        clickPage(tabId, 0.75);
        // Row 0 is the newest download. This state lasts only while the server is still sending,
        // which is why the file comes in slow parts; endsWith leaves the text in front of it open.
        QTRY_VERIFY_WITH_TIMEOUT(model->count() == 3 &&
                                     model->data(model->index(0, 0), DownloadsPanelModel::SubtitleRole)
                                         .toString()
                                         .endsWith(u"Downloading..."_s),
                                 30000);
        QCOMPARE(model->data(model->index(0, 0), DownloadsPanelModel::FileNameRole).toString(), u"slow.bin"_s);
        // 2097275 bytes divided by 1048576 is 2.0001, shown as 2.0; with a million bytes to the
        // megabyte it would read 2.1.
        QTRY_COMPARE_WITH_TIMEOUT(model->data(model->index(0, 0), DownloadsPanelModel::SubtitleRole).toString(),
                                  u"2.0 MB \u2022 Completed"_s, 30000);
        QCOMPARE(QFileInfo(folder + u"/slow.bin"_s).size(), 2 * 1024 * 1024 + 123);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(u"downloadsList"_s).size(), 3, 20000);
        // Row 1 is the second copy of the report: 307200 / 1048576 is 0.29, rounded to 0.3.
        QCOMPARE(model->data(model->index(1, 0), DownloadsPanelModel::SubtitleRole).toString(),
                 u"0.3 MB \u2022 Completed"_s);
        QTest::qWait(300);
        m_app.screenshot(u"panels-downloads"_s);

        // What is recorded: names, places and sizes.
        const QList<DownloadItem> recorded = await(LocalDatabase::db().allDownloads());
        // Exactly the three downloads of this test, newest first, so the list must have been empty
        // before it.
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(recorded.at(0).fileName, u"slow.bin"_s);
        QCOMPARE(recorded.at(0).status, qint64(DownloadItem::Completed));
        QCOMPARE(recorded.at(0).receivedBytes, qint64(2 * 1024 * 1024 + 123));
        QCOMPARE(recorded.at(0).savePath, folder + u"/slow.bin"_s);
        QVERIFY(recorded.at(0).endTime.has_value());
        QCOMPARE(recorded.at(1).fileName, u"report (1).pdf"_s);
        QCOMPARE(recorded.at(2).fileName, u"report.pdf"_s);

        // The tab still shows the page the links are on, and the downloads
        // are no visits.
        QCOMPARE(m_app.tab(tabId).url(), pageUrl);
        QCOMPARE(m_app.tab(tabId).title(), u"Files"_s);
        const QStringList visits = historyUrls();
        QCOMPARE(visits.size(), visitsBefore);
        for (const QString &url : visits)
            QVERIFY2(!url.contains(u"/get/"_s), qPrintable(url));
        // Closed through the shell's flag this time, where the bookmarks test used the panel's own
        // button.
        m_app.shell()->setShowDownloadsPanel(false);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"downloadsPanel"_s), 20000);
    }

private:
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<PanelsE2ETest>(argc, argv);
}

#include "tst_panels_e2e.moc"
