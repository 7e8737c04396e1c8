/*
 * Checks with real engine processes that clearing visited links holds across a restart. The test
 * method serves three pages, then starts this same executable twice as a child, passing the run's
 * name, one shared storage folder and the server's address. main sees the flag and hands over to
 * runBrowser, which drives a window through BrowserRun and judges link state by sampling pixels.
 * The first run must finish before the second, since the folder on disk is what carries state
 * between them. A child reports its verdict through its exit code.
 */
#include "BrowsingDataCleaner.h"
#include "ChildProcess.h"
#include "PageServer.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

const QString kRunFlag = QStringLiteral("--browser-run");
const QColor kLinkColour(0, 0, 255);
const QColor kVisitedColour(255, 0, 0);
// Where each link is drawn: the one the clearing forgets on top, one visited
// afterwards below it.
const QPoint kClearedLink(150, 50);
const QPoint kLaterLink(150, 150);

// With no body margin and 100-pixel blocks, the first link covers y 0 to 99 and the second 100 to
// 199, so y 50 and y 150 fall mid-link. The links hold no text, so a sampled pixel is pure
// background; both colours must match kLinkColour and kVisitedColour exactly.
QByteArray linksPage()
{
    return "<!doctype html><html><head><title>Links</title><style>"
           "body{margin:0} a{display:block;width:300px;height:100px;background-color:rgb(0,0,255)}"
           "a:visited{background-color:rgb(255,0,0)}</style></head><body>"
           "<a href='/target.html'></a><a href='/later.html'></a></body></html>";
}

// The browsing profile as the browser makes it, with a view, on `storagePath`.
const char kWindow[] = R"(
import QtQuick
import QtQuick.Window
import QtWebEngine
Window {
    required property string storagePath
    width: 400; height: 240; visible: true
    property alias profile: profile
    property alias view: view
    WebEngineProfile {
        id: profile
        storageName: "Default"
        offTheRecord: false
        persistentStoragePath: storagePath
        cachePath: storagePath + "/cache"
    }
    WebEngineView { id: view; anchors.fill: parent; profile: profile }
}
)";

// Check isValid() before calling anything else: the other methods dereference m_window, which
// stays null when the QML fails to load.
class BrowserRun
{
public:
    explicit BrowserRun(const QString &storagePath)
    {
        // Has to come before loadData: storagePath is a required property, and the window is not
        // created without it.
        m_engine.setInitialProperties({{QStringLiteral("storagePath"), storagePath}});
        m_engine.loadData(kWindow);
        m_window =
            m_engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    }

    bool isValid() const { return m_window; }
    QObject *profile() const { return m_window->property("profile").value<QObject *>(); }

    bool open(const QUrl &url, const QString &title)
    {
        QObject *view = m_window->property("view").value<QObject *>();
        view->setProperty("url", url);
        // The title is the sign that the new page has arrived, so consecutive pages need different
        // titles; otherwise the wait would end on the old one.
        return QTest::qWaitFor([&] { return view->property("title").toString() == title; }, 30000);
    }

    bool showsColour(QPoint where, const QColor &colour, QImage *shot)
    {
        // Grabs afresh until the colour matches, as painting happens some time after the title
        // changes. On a timeout the last grab is still left in `shot`.
        return QTest::qWaitFor(
            [&] {
                *shot = m_window->grabWindow();
                return shot->pixelColor(where) == colour;
            },
            30000);
    }

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

int fail(const char *why)
{
    qWarning("%s", why);
    return 1;
}

// First run: a link once visited shows as visited; the clearing removes the
// table and says the open pages still show it. Second run: the same link
// is no longer visited, while one visited in this run is.
int runBrowser(const QString &run, const QString &storagePath, const QUrl &base)
{
    BrowserRun browser(storagePath);
    if (!browser.isValid())
        return fail("the window did not load");
    const auto page = [&](const QString &path) { return base.resolved(QUrl(path)); };
    QImage shot;
    if (run == u"first") {
        if (!browser.open(page(u"/target.html"_qs), u"Target"_qs) ||
            !browser.open(page(u"/links.html"_qs), u"Links"_qs))
            return fail("the pages did not load");
        // Proves that visited colouring works at all before anything is cleared; without it, an
        // unvisited colour later would prove nothing.
        if (!browser.showsColour(kClearedLink, kVisitedColour, &shot))
            return fail("the visited link was never shown as visited");
        BrowsingDataCleaner cleaner;
        cleaner.setProfile(browser.profile());
        // Attached before clear() so that a signal sent early is not missed.
        QSignalSpy finished(&cleaner, &BrowsingDataCleaner::finished);
        cleaner.clear();
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000))
            return fail("the clearing did not finish");
        const QString message = finished.first().at(1).toString();
        if (!message.contains(u"visited links"_qs))
            return fail(qPrintable(u"the message does not say visited links stay: "_qs + message));
        // Only -1 passes; a count of 0 would fail as well.
        if (BrowsingDataCleaner::visitedLinkCount(storagePath) != -1)
            return fail("the visited links are still on disk");
        return 0;
    }
    if (!browser.open(page(u"/later.html"_qs), u"Later"_qs) || !browser.open(page(u"/links.html"_qs), u"Links"_qs))
        return fail("the pages did not load");
    // Once the link visited in this run shows, the engine's table is in the page.
    if (!browser.showsColour(kLaterLink, kVisitedColour, &shot))
        return fail("a link visited after the restart was never shown as visited");
    // Kept in a variable so the screenshot is saved before a failure returns.
    const bool unvisited = browser.showsColour(kClearedLink, kLinkColour, &shot);
    const QString artifacts = qEnvironmentVariable("NUVRELA_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        shot.save(QDir(artifacts).filePath(u"security-visited-links-after-restart.png"_qs));
    if (!unvisited)
        return fail("the cleared link is still shown as visited after the restart");
    return 0;
}

} // namespace

// Visited links survive neither a clearing nor, once the browser has started
// again, in what pages show: the real engine on a real profile folder, in two
// runs of their own.
class VisitedLinksE2ETest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearedVisitedLinksAreGoneAfterARestart()
    {
        // One server outlives both runs, so the links keep the same address, port included, after
        // the restart.
        PageServer pages;
        QVERIFY(pages.listen());
        pages.setPage(u"/links.html"_qs, linksPage());
        pages.setPage(u"/target.html"_qs, "<!doctype html><title>Target</title>");
        pages.setPage(u"/later.html"_qs, "<!doctype html><title>Later</title>");
        QTemporaryDir root;
        const QString storage = root.filePath(u"storage"_qs);
        for (const QString run : {u"first"_qs, u"second"_qs}) {
            QProcess browser;
            browser.setProcessChannelMode(QProcess::ForwardedChannels);
            endWithTestProcess(browser);
            browser.start(QCoreApplication::applicationFilePath(),
                          {kRunFlag, run, storage, pages.url(u"/"_qs).toString()});
            QVERIFY(browser.waitForStarted(10000));
            // Waiting this way keeps this process's event loop turning, which waitForFinished
            // would block. The limit exceeds the child's own waits: at most 30 + 30 + 30 + 60 =
            // 150 seconds in the first run and 120 in the second.
            QVERIFY2(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 200000), qPrintable(run));
            QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
            QVERIFY2(browser.exitCode() == 0, qPrintable(run + u" run failed"_qs));
        }
    }
};

int main(int argc, char **argv)
{
    // This attribute and the engine's initialisation must both precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's name plus the four arguments passed by the test make five; anything else runs
    // the test suite.
    if (args.size() == 5 && args.at(1) == kRunFlag)
        return runBrowser(args.at(2), args.at(3), QUrl(args.at(4)));
    VisitedLinksE2ETest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_visitedlinks_e2e.moc"
