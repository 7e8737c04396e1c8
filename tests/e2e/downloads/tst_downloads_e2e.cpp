#include "../ShellFixture.h"
#include "AwaitFuture.h"
#include "DownloadManager.h"
#include "DownloadsPanelModel.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "WindowController.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray page(const QByteArray &title, const QByteArray &body = {})
{
    return "<!doctype html><html><head><title>" + title +
           "</title></head><body style='margin:0;background:#1d3557;color:white'>" + body + "</body></html>";
}

// A link covering the upper or lower half of the page, so a click lands on it.
QByteArray halfLink(const QByteArray &href, bool upper)
{
    return "<a href='" + href +
           "' style='position:fixed;left:0;width:100%;height:50%;display:block;top:" + (upper ? "0" : "50%") +
           ";color:white;font-size:32px'>" + href + "</a>";
}

// What the desktop was asked to open, instead of opening it.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Downloads in the real browser, followed and controlled in the panel, and
// what a hostile page or server does to them: real web views, real files,
// pages and downloads from a server on 127.0.0.1.
class DownloadsE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit DownloadsE2ETest(StartupOptions options)
        : m_app(std::move(options))
    {}

private:
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // Clicked where it is drawn: the row's buttons flow into place only
        // when the window is polished for its next frame.
        QSignalSpy drawn(m_app.window(), &QQuickWindow::frameSwapped);
        m_app.window()->update();
        drawn.wait(5000);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centre);
    }

    // A person's click on the page at a fraction of its height.
    void clickPage(const QString &tabId, qreal heightFraction)
    {
        QQuickItem *webPage = m_app.webPage(tabId);
        QVERIFY(webPage);
        const QPoint at =
            webPage->mapToScene(QPointF(webPage->width() / 4, webPage->height() * heightFraction)).toPoint();
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, at);
    }

    QQuickItem *item(const QString &name) { return m_app.item(name); }

    DownloadsPanelModel *panelModel()
    {
        QQuickItem *panel = item(u"downloadsPanel"_s);
        return panel ? qobject_cast<DownloadsPanelModel *>(panel->property("model").value<QObject *>()) : nullptr;
    }

    bool panelSlidIn()
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *panel = item(u"downloadsPanel"_s);
                return panel && panel->property("slideOffset").toReal() == 0.0;
            },
            30000);
    }

    // The row of the list showing `fileName`.
    QQuickItem *row(const QString &fileName)
    {
        QQuickItem *list = item(u"downloadsList"_s);
        QQuickItem *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return nullptr;
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && child->property("fileName").toString() == fileName)
                return child;
        }
        return nullptr;
    }

    QQuickItem *rowButton(const QString &fileName, const QString &button)
    {
        QQuickItem *found = row(fileName);
        QQuickItem *target = found ? ShellFixture::findItem(found, button) : nullptr;
        return target && target->isVisible() ? target : nullptr;
    }

    int rowStatus(const QString &fileName)
    {
        QQuickItem *found = row(fileName);
        return found ? found->property("status").toInt() : -1;
    }

    QStringList files()
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QList<DownloadItem> recorded() { return await(LocalDatabase::db().allDownloads()); }

    void shot(const QString &name)
    {
        QTest::qWait(300); // the last frame is on screen
        m_app.screenshot(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/files.html"_s, page("Files", halfLink("/get/slow", true) + halfLink("/get/note", false)));
        // Three megabytes over about twenty seconds, so it is still running
        // when the buttons are pressed on a busy machine.
        m_pages.setDownload(u"/get/slow"_s, u"slow.dat"_s, QByteArray(3 * 1024 * 1024, 's'), 80, 250);
        m_pages.setDownload(u"/get/note"_s, u"note.txt"_s, QByteArray("a note\n"));
        m_pages.setPage(u"/dropped.html"_s, page("Dropped", halfLink("/get/dropped", true)));
        m_pages.setDroppedDownload(u"/get/dropped"_s, u"broken.zip"_s, QByteArray(64 * 1024, 'z'), 1024 * 1024);
        QByteArray frames;
        for (int i = 0; i < 10; ++i) {
            const QByteArray path = "/storm/file" + QByteArray::number(i);
            m_pages.setDownload(QString::fromLatin1(path), u"storm%1.bin"_s.arg(i), QByteArray(1000, 'x'));
            frames += "<iframe style='display:none' src='" + path + "'></iframe>";
        }
        m_pages.setPage(u"/storm.html"_s, page("Storm", "<h1>Nothing to see</h1>" + frames));
        QDesktopServices::setUrlHandler(u"file"_s, &m_opener, "open");
        QVERIFY(m_app.start());
        m_folder = m_app.services().downloads()->downloadDirectory();
        QVERIFY2(m_folder.startsWith(QFileInfo(m_app.services().config()->profileDir()).absoluteFilePath()),
                 qPrintable(m_folder));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"file"_s); }

    // A slow download is seen in the panel, which opens by itself for the
    // first download, and is paused, resumed, cancelled, retried and opened
    // with the row's buttons.
    void followAndControl()
    {
        QVERIFY(m_app.openAndWait(m_pages.url(u"/files.html"_s), u"Files"_s));
        const QString tabId = m_app.tabs().activeTabId();
        QVERIFY(!m_app.shell()->showDownloadsPanel());
        clickPage(tabId, 0.25);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shell()->showDownloadsPanel(), 30000);
        QVERIFY(panelSlidIn());
        QVERIFY(item(u"downloadsFolder"_s)->property("text").toString().endsWith(m_folder));
        // Nothing lies over the panel's foot that says so.
        QVERIFY2(!m_app.services().messages()->isVisible(), qPrintable(m_app.services().messages()->text()));
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Downloading), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"downloadsRing"_s)->isVisible(), 20000);

        // Progress moves: the bar fills and the line gives the amount.
        QQuickItem *fill = ShellFixture::findItem(row(u"slow.dat"_s), u"downloadProgressFill"_s);
        QVERIFY(fill);
        QTRY_VERIFY_WITH_TIMEOUT(fill->width() > 0, 20000);
        const qreal before = fill->width();
        QTRY_VERIFY_WITH_TIMEOUT(fill->width() > before, 20000);
        QQuickItem *line = ShellFixture::findItem(row(u"slow.dat"_s), u"downloadProgressLine"_s);
        QTRY_VERIFY_WITH_TIMEOUT(line->property("text").toString().contains(u" of 3.0 MB"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(line->property("text").toString().endsWith(u" left"_s), 20000);
        shot(u"downloads-progress"_s);

        click(rowButton(u"slow.dat"_s, u"downloadPause"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Paused), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(row(u"slow.dat"_s)->property("subtitle").toString().endsWith(u"Paused"_s), 20000);
        shot(u"downloads-paused"_s);
        click(rowButton(u"slow.dat"_s, u"downloadResume"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Downloading), 20000);

        click(rowButton(u"slow.dat"_s, u"downloadCancel"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Cancelled), 20000);
        // Nothing of it is left in the folder.
        QTRY_COMPARE_WITH_TIMEOUT(files(), QStringList(), 20000);
        QVERIFY(rowButton(u"slow.dat"_s, u"downloadRetry"_s));
        QVERIFY(!item(u"downloadsRing"_s)->isVisible());
        shot(u"downloads-cancelled"_s);

        // Retry fetches it again, in the same row, to the end.
        const int requestsBefore = m_pages.requestCount(u"/get/slow"_s);
        click(rowButton(u"slow.dat"_s, u"downloadRetry"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Downloading), 30000);
        QCOMPARE(m_pages.requestCount(u"/get/slow"_s), requestsBefore + 1);
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"slow.dat"_s), int(DownloadItem::Completed), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"downloadsPulse"_s)->property("playing").toBool(), 5000);
        QCOMPARE(row(u"slow.dat"_s)->property("subtitle").toString(), u"3.0 MB \u2022 Completed"_s);
        QCOMPARE(QFileInfo(m_folder + u"/slow.dat"_s).size(), 3 * 1024 * 1024);
        QCOMPARE(files(), QStringList{u"slow.dat"_s});
        QCOMPARE(panelModel()->count(), 1);
        const QList<DownloadItem> records = recorded();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).status, qint64(DownloadItem::Completed));

        // Open and Show in folder ask the desktop for the file and its folder.
        click(rowButton(u"slow.dat"_s, u"downloadOpen"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened.size(), 1, 10000);
        QCOMPARE(m_opener.opened.at(0), QUrl::fromLocalFile(m_folder + u"/slow.dat"_s));
        click(rowButton(u"slow.dat"_s, u"downloadShowInFolder"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened.size(), 2, 10000);
        QCOMPARE(m_opener.opened.at(1), QUrl::fromLocalFile(m_folder));
        shot(u"downloads-completed"_s);

        // The panel opened by itself only for the first download of the run.
        m_app.shell()->setShowDownloadsPanel(false);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"downloadsPanel"_s), 20000);
        clickPage(tabId, 0.75);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_folder + u"/note.txt"_s).size() == 7, 30000);
        QTest::qWait(500);
        QVERIFY(!m_app.shell()->showDownloadsPanel());

        // Remove from list forgets the record and keeps the file.
        m_app.shell()->setShowDownloadsPanel(true);
        QVERIFY(panelSlidIn());
        QTRY_VERIFY_WITH_TIMEOUT(rowButton(u"note.txt"_s, u"downloadRemove"_s), 20000);
        click(rowButton(u"note.txt"_s, u"downloadRemove"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!row(u"note.txt"_s), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(recorded().size(), 1, 20000);
        QVERIFY(QFileInfo::exists(m_folder + u"/note.txt"_s));
        m_app.shell()->setShowDownloadsPanel(false);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"downloadsPanel"_s), 20000);
    }

    // A server that drops the connection mid-file: the engine asks again
    // and again, and it all ends as one failed row with nothing left behind.
    void droppedConnection()
    {
        const QStringList before = files();
        const qsizetype rowsBefore = recorded().size();
        QVERIFY(m_app.openAndWait(m_pages.url(u"/dropped.html"_s), u"Dropped"_s));
        const QString tabId = m_app.tabs().activeTabId();
        m_app.shell()->setShowDownloadsPanel(true);
        QVERIFY(panelSlidIn());
        clickPage(tabId, 0.25);
        QTRY_VERIFY_WITH_TIMEOUT(row(u"broken.zip"_s), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(rowStatus(u"broken.zip"_s), int(DownloadItem::Failed), 90000);
        QVERIFY(m_pages.requestCount(u"/get/dropped"_s) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.services().downloads()->activeCount(), 0, 20000);
        const QList<DownloadItem> records = recorded();
        QCOMPARE(records.size(), rowsBefore + 1);
        int broken = 0;
        for (const DownloadItem &record : records) {
            if (record.url.endsWith(u"/get/dropped"_s)) {
                ++broken;
                QCOMPARE(record.status, qint64(DownloadItem::Failed));
                QCOMPARE(record.fileName, u"broken.zip"_s);
            }
        }
        QCOMPARE(broken, 1);
        QCOMPARE(panelModel()->count(), int(rowsBefore + 1));
        QTRY_COMPARE_WITH_TIMEOUT(files(), before, 20000);
        QVERIFY(rowButton(u"broken.zip"_s, u"downloadRetry"_s));
        shot(u"downloads-dropped"_s);
        m_app.shell()->setShowDownloadsPanel(false);
        QTRY_VERIFY_WITH_TIMEOUT(!item(u"downloadsPanel"_s), 20000);
    }

    // A page starting ten downloads without a click gets one; the rest wait
    // for the user's leave, and come once it is given.
    void pageWithoutAClick()
    {
        const QStringList before = files();
        auto stormFiles = [&] {
            QStringList found;
            for (const QString &name : files()) {
                if (name.startsWith(u"storm"_s))
                    found.append(name);
            }
            return found;
        };
        QVERIFY(m_app.openAndWait(m_pages.url(u"/storm.html"_s), u"Storm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(stormFiles().size(), 1, 30000);
        QQuickItem *question = item(u"downloadsBlockedQuestion"_s);
        QTRY_VERIFY_WITH_TIMEOUT(question->isVisible(), 30000);
        const QString site = m_pages.url(u"/"_s).adjusted(QUrl::RemovePath).toString();
        QCOMPARE(item(u"downloadsBlockedQuestionMessage"_s)->property("text").toString(),
                 site + u" is trying to download several files on its own."_s);
        // Every frame has asked by the time its page is loaded; still one file.
        QTRY_COMPARE_WITH_TIMEOUT(m_pages.requestCount(u"/storm/file9"_s), 1, 30000);
        QTest::qWait(500);
        QCOMPARE(stormFiles().size(), 1);
        shot(u"downloads-storm-prompt"_s);

        click(item(u"downloadsBlockedQuestionAccept"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!question->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(stormFiles().size(), 10, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.services().downloads()->activeCount(), 0, 30000);
        shot(u"downloads-storm-allowed"_s);
        Q_UNUSED(before)
    }

    // Closing the window while a download runs asks first: staying keeps
    // it running; quitting cancels it and removes its partial file.
    void closeDuringDownload()
    {
        QVERIFY(m_app.openAndWait(m_pages.url(u"/files.html"_s), u"Files"_s));
        const QString tabId = m_app.tabs().activeTabId();
        const QStringList before = files();
        clickPage(tabId, 0.25);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.services().downloads()->activeCount(), 1, 30000);
        QString uuid = m_app.services().downloads()->running().constFirst().uuid;

        click(item(u"closeButton"_s));
        QQuickItem *question = item(u"quitQuestion"_s);
        QTRY_VERIFY_WITH_TIMEOUT(question->isVisible(), 20000);
        QCOMPARE(item(u"quitQuestionMessage"_s)->property("text").toString(),
                 u"1 download is in progress. Quit anyway?"_s);
        shot(u"downloads-quit-question"_s);
        click(item(u"quitQuestionReject"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!question->isVisible(), 20000);
        QVERIFY(m_app.window()->isVisible());
        QCOMPARE(m_app.services().downloads()->activeCount(), 1);

        click(item(u"closeButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(question->isVisible(), 20000);
        click(item(u"quitQuestionAccept"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.window()->isVisible(), 20000);
        QCOMPARE(m_app.services().downloads()->activeCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(files(), before, 20000);
        bool found = false;
        for (const DownloadItem &record : recorded()) {
            if (record.uuid == uuid) {
                found = true;
                QCOMPARE(record.status, qint64(DownloadItem::Cancelled));
            }
        }
        QVERIFY(found);
    }

private:
    ShellFixture m_app;
    PageServer m_pages;
    DesktopOpener m_opener;
    QString m_folder;
};

int main(int argc, char *argv[])
{
    return runShellSuite<DownloadsE2ETest>(argc, argv);
}

#include "tst_downloads_e2e.moc"
