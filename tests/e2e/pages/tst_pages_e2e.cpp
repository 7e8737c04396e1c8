#include "BrowserShellController.h"
#include "DownloadItem.h"
#include "DownloadManager.h"
#include "FileChooserFolders.h"
#include "MessageBar.h"
#include "PageSuite.h"
#include "SitePermissions.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJSEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// What pages and their users need from the browser, in the real browser on
// local pages: printing to PDF, saving the page, its source, the developer
// tools, what a site may use, the colour, date and file pickers, and PDF
// files shown in the browser.
class PagesE2ETest : public PageSuite
{
    Q_OBJECT

public:
    explicit PagesE2ETest(StartupOptions options)
        : PageSuite(std::move(options))
    {}

private:
    // Accepts a dialog of QtQuick.Dialogs as if the user had pressed its
    // accepting button (accept() would take the dialog's own selection).
    static bool acceptDialog(QObject *dialog)
    {
        QJSEngine *engine = qjsEngine(dialog);
        if (!engine)
            return false;
        const QJSValue done = engine->toScriptValue(dialog).property(u"done"_qs);
        const QJSValue result = done.callWithInstance(engine->toScriptValue(dialog), {QJSValue(1)});
        return !result.isError();
    }

    static bool visible(QObject *object) { return object && object->property("visible").toBool(); }

    static QWindow *topLevel(const QString &objectName)
    {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->objectName() == objectName && window->isVisible())
                return window;
        }
        return nullptr;
    }

    QString site() const { return SitePermissions::siteOf(m_pages.url(u"/"_qs)); }

    // The engine's own pop-up over the page (the date picker, a select's
    // list): a window of its own inside the browser's window.
    QQuickWindow *pagePopup()
    {
        const QList<QQuickWindow *> windows = m_app.window()->findChildren<QQuickWindow *>();
        for (QQuickWindow *window : windows) {
            if (window->isVisible() && window->isExposed() && (window->flags() & Qt::Tool))
                return window;
        }
        return nullptr;
    }

    // Where the picker shows its selected entry (the leftmost, then the
    // topmost, in the picker's blue), in the picker's coordinates.
    static QRect selectedEntry(const QImage &image)
    {
        const QImage picture = image.convertToFormat(QImage::Format_RGB32);
        const auto selectedBlue = [&](int x, int y) {
            const QColor c = picture.pixelColor(x, y);
            return c.red() < 40 && c.green() > 95 && c.green() < 140 && c.blue() > 225;
        };
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                if (!selectedBlue(x, y))
                    continue;
                int right = x;
                while (right + 1 < picture.width() && selectedBlue(right + 1, y))
                    ++right;
                int bottom = y;
                while (bottom + 1 < picture.height() && selectedBlue(x, bottom + 1))
                    ++bottom;
                // A cell, not a stray pixel of a glyph's edge.
                if (right - x >= 10 && bottom - y >= 10)
                    return QRect(QPoint(x, y), QPoint(right, bottom));
            }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/style.css"_qs, "p{color:#9cf}", "text/css");
        m_pages.setPage(u"/article.html"_qs, fullPage("Save Me", "<p id=marker>Marker text of the article</p>",
                                                      "<link rel=stylesheet href='/style.css'>"));
        m_pages.setPage(u"/other.html"_qs, fullPage("Other", "<p>other</p>"));
        QVERIFY(m_app.start());
    }

    // The file chooser of a page starts in the home folder, then where the
    // user last picked from; several files can be chosen with Ctrl, and a
    // folder can be uploaded whole.
    void fileChooser()
    {
        freshTab();
        QTemporaryDir dir;
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(u"notes for upload.txt"_qs, "twelve bytes");
        write(u"second.txt"_qs, "six b.");
        write(u"photos/harbour.txt"_qs, "pic");
        m_pages.setPage(u"/upload.html"_qs,
                        fullPage("Upload", "<input type=file class=full onchange=\"document.title = 'picked:' + "
                                           "this.files[0].name + ':' + this.files[0].size\">"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/upload.html"_qs, u"Upload"_qs);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *chooser = chooserOf(id);
        QVERIFY(chooser);
        clickPage(id);
        QTRY_VERIFY_WITH_TIMEOUT(visible(chooser), 15000);
        QCOMPARE(chooser->property("folder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
        m_app.screenshot(u"pages-file-chooser"_qs);
        enterFolder(chooser, dir.path());
        clickEntry(id, u"notes for upload.txt"_qs);
        confirmChooser(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"picked:notes for upload.txt:12"_qs, 15000);

        // Several files, in the folder used last.
        m_pages.setPage(u"/many.html"_qs,
                        fullPage("Many", "<input type=file multiple class=full onchange=\"document.title = "
                                         "'picked:' + Array.from(this.files).map(f => f.name).sort().join(',')\">"));
        open(u"/many.html"_qs, u"Many"_qs);
        if (QTest::currentTestFailed())
            return;
        clickPage(id);
        QTRY_VERIFY_WITH_TIMEOUT(visible(chooser), 15000);
        QCOMPARE(chooser->property("folder").toUrl(), QUrl::fromLocalFile(dir.path()));
        clickEntry(id, u"notes for upload.txt"_qs);
        clickEntry(id, u"second.txt"_qs, Qt::ControlModifier);
        QTRY_COMPARE(chooser->property("chosen").toList().size(), 2);
        m_app.screenshot(u"pages-file-chooser-multiple"_qs);
        confirmChooser(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"picked:notes for upload.txt,second.txt"_qs, 15000);

        // A folder, with what is in it.
        m_pages.setPage(u"/folder.html"_qs,
                        fullPage("Folder",
                                 "<input type=file webkitdirectory class=full onchange=\"document.title = "
                                 "'folder:' + this.files.length + ':' + this.files[0].webkitRelativePath\">"));
        open(u"/folder.html"_qs, u"Folder"_qs);
        if (QTest::currentTestFailed())
            return;
        clickPage(id);
        QTRY_VERIFY_WITH_TIMEOUT(visible(chooser), 15000);
        QCOMPARE(chooser->property("mode").toString(), u"folder"_qs);
        clickEntry(id, u"photos"_qs);
        // Only folders are listed.
        const auto fileListed = [&] {
            QQuickItem *file = ShellFixture::findItem(chooser, u"fileEntry:second.txt"_qs);
            return file && file->isVisible();
        };
        QTRY_VERIFY(!fileListed());
        confirmChooser(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"folder:1:photos/harbour.txt"_qs, 15000);
    }

    void printToPdf_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+P") << u"key"_qs;
        QTest::newRow("menu Print") << u"menu"_qs;
        QTest::newRow("page's window.print()") << u"page"_qs;
    }

    // Printing asks for paper and layout, proposes a PDF in the downloads
    // folder and writes the page there as a PDF; the message bar says so.
    void printToPdf()
    {
        QFETCH(QString, how);
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        open(u"/article.html"_qs, u"Save Me"_qs);
        if (QTest::currentTestFailed())
            return;
        QObject *dialog = pageChild(id, u"printDialog"_qs);
        QVERIFY(dialog);
        if (how == u"key"_qs) {
            press(u"Ctrl+P"_qs);
        } else if (how == u"menu"_qs) {
            click(m_app.item(u"mainMenuButton"_qs));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = m_app.item(u"menuEntry:print"_qs)) && entry->isVisible());
            click(entry);
        } else {
            runScript(id, u"window.print()"_qs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(visible(dialog), 15000);
        if (how == u"key"_qs)
            m_app.screenshot(u"pages-print-dialog"_qs);
        dialog->setProperty("landscape", how == u"menu"_qs);
        click(ShellFixture::findItem(qobject_cast<QQuickItem *>(dialog), u"printSave"_qs));
        QQuickItem *chooser = chooserOf(id);
        QVERIFY(chooser);
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 15000);
        QCOMPARE(chooser->property("mode").toString(), u"save"_qs);
        const QString downloads = m_app.services().downloads()->downloadDirectory();
        QCOMPARE(chooser->property("folder").toUrl(), QUrl::fromLocalFile(QDir(downloads).absolutePath()));
        const QString proposed = chooser->property("fileName").toString();
        QVERIFY2(proposed.startsWith(u"Save Me"_qs) && proposed.endsWith(u".pdf"_qs), qPrintable(proposed));
        if (how == u"key"_qs)
            m_app.screenshot(u"pages-print-file"_qs);
        QTemporaryDir out;
        const QString path = out.filePath(u"printed page.pdf"_qs);
        // As if the name had been typed.
        enterFolder(chooser, out.path());
        ShellFixture::findItem(chooser, u"fileChooserName"_qs)->setProperty("text", u"printed page.pdf"_qs);
        confirmChooser(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.services().messages()->text(), u"Saved \u201cprinted page.pdf\u201d as PDF"_qs,
                                  30000);
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.size() > 1000);
        if (how == u"key"_qs)
            m_app.screenshot(u"pages-print-done"_qs);
    }

    void savePage_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("complete page") << 0 << u"html"_qs;
        QTest::newRow("single file") << 1 << u"mhtml"_qs;
    }

    // Ctrl+S proposes the page's title in the downloads folder; the page is
    // written as a page with its files or as one file, and recorded as a
    // download.
    void savePage()
    {
        QFETCH(int, filter);
        QFETCH(QString, suffix);
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        open(u"/article.html"_qs, u"Save Me"_qs);
        if (QTest::currentTestFailed())
            return;
        const QDir downloads(m_app.services().downloads()->downloadDirectory());
        const QString expected = downloads.filePath(u"Save Me."_qs + suffix);
        // What an earlier case saved would be proposed anew as "Save Me (1)".
        QFile::remove(downloads.filePath(u"Save Me.html"_qs));
        QFile::remove(downloads.filePath(u"Save Me.mhtml"_qs));
        QDir(downloads.filePath(u"Save Me_files"_qs)).removeRecursively();
        QQuickItem *chooser = chooserOf(id);
        QVERIFY(chooser);
        press(u"Ctrl+S"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 15000);
        QCOMPARE(chooser->property("folder").toUrl(), QUrl::fromLocalFile(downloads.absolutePath()));
        QCOMPARE(chooser->property("fileName").toString(), u"Save Me.html"_qs);
        if (filter == 1) {
            // As the kind is picked from the list.
            QVERIFY(QMetaObject::invokeMethod(chooser, "chooseKind", Q_ARG(QVariant, filter)));
            QCOMPARE(chooser->property("fileName").toString(), u"Save Me.mhtml"_qs);
            // A file of that name is there: the first Save asks to replace it.
            QFile old(expected);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            confirmChooser(chooser);
            QTRY_VERIFY(chooser->property("replaceAsked").toBool());
            QVERIFY(chooser->isVisible());
            QCOMPARE(ShellFixture::findItem(chooser, u"fileChooserOpen"_qs)->property("text").toString(),
                     u"Replace"_qs);
            m_app.screenshot(u"pages-save-replace"_qs);
        } else {
            m_app.screenshot(u"pages-save-page"_qs);
        }

        QSignalSpy recorded(m_app.services().downloads(), &DownloadManager::downloadChanged);
        confirmChooser(chooser);
        const auto completed = [&] {
            for (const QList<QVariant> &args : std::as_const(recorded)) {
                const auto item = args.at(0).value<DownloadItem>();
                if (item.savePath == expected && item.status == DownloadItem::Completed)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(completed(), 30000);
        QFile saved(expected);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray content = saved.readAll();
        QVERIFY(content.contains("Marker text of the article"));
        if (filter == 0) {
            // The stylesheet went into the page's folder of files.
            QVERIFY(QFileInfo(downloads.filePath(u"Save Me_files/style.css"_qs)).isFile());
        } else {
            QVERIFY(content.contains("multipart/related"));
            QVERIFY(content.contains("Content-Type: text/css"));
        }
    }

    void viewSource_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Ctrl+U") << false;
        QTest::newRow("context menu") << true;
    }

    // The page's source opens in a new tab right after the page's own.
    void viewSource()
    {
        QFETCH(bool, fromMenu);
        freshTab();
        const QString first = m_app.tabs().activeTabId();
        open(u"/article.html"_qs, u"Save Me"_qs);
        m_app.tabs().addTab();
        open(u"/other.html"_qs, u"Other"_qs);
        m_app.tabs().selectTab(first);
        QTRY_VERIFY(m_app.webPage(first) && m_app.webPage(first)->isVisible());
        if (fromMenu) {
            QObject *menu = pageChild(first, u"pageContextMenu"_qs);
            QVERIFY(menu);
            clickPage(first, 0.8, Qt::RightButton);
            QQuickItem *entry = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((entry = menuEntry(menu, u"contextEntry:viewSource"_qs)) && entry->isVisible(),
                                     15000);
            m_app.screenshot(u"pages-context-menu"_qs);
            click(entry);
        } else {
            press(u"Ctrl+U"_qs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 3, 15000);
        QCOMPARE(m_app.tabs().activeIndex(), 1);
        const QString source = m_app.tabs().activeTabId();
        const QString address = u"view-source:"_qs + m_pages.url(u"/article.html"_qs).toString();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.tab(source).isLoading() && m_app.tab(source).url() == address, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(source, u"document.body.innerText"_qs).toString().contains(u"<p id=marker>Marker text"_qs), 20000);
        if (!fromMenu)
            m_app.screenshot(u"pages-view-source"_qs);
    }

    void devTools_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F12") << u"F12"_qs;
        QTest::newRow("Ctrl+Shift+I") << u"Ctrl+Shift+I"_qs;
        QTest::newRow("Inspect") << u"inspect"_qs;
    }

    // The developer tools of the page open in a window of their own and
    // close with the page's tab.
    void devTools()
    {
        QFETCH(QString, how);
        freshTab();
        m_app.tabs().addTab();
        const QString id = m_app.tabs().activeTabId();
        open(u"/article.html"_qs, u"Save Me"_qs);
        if (QTest::currentTestFailed())
            return;
        if (how == u"inspect"_qs) {
            QObject *menu = pageChild(id, u"pageContextMenu"_qs);
            QVERIFY(menu);
            clickPage(id, 0.8, Qt::RightButton);
            QQuickItem *entry = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((entry = menuEntry(menu, u"contextEntry:inspect"_qs)) && entry->isVisible(),
                                     15000);
            click(entry);
        } else {
            press(how);
        }
        QPointer<QWindow> tools;
        QTRY_VERIFY_WITH_TIMEOUT((tools = topLevel(u"devToolsWindow"_qs)), 15000);
        QObject *toolsView = tools->findChild<QObject *>(u"devToolsView"_qs);
        QVERIFY(toolsView);
        QTRY_VERIFY_WITH_TIMEOUT(toolsView->property("url").toUrl().scheme() == u"devtools"_qs, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!toolsView->property("loading").toBool(), 30000);
        QCOMPARE(toolsView->property("inspectedView").value<QObject *>(), view(id));
        if (how == u"F12"_qs) {
            // Drawn once the tools' own page has laid itself out.
            QTest::qWait(1500);
            if (auto *quick = qobject_cast<QQuickWindow *>(tools.data()))
                quick->grabWindow().save(QDir(qEnvironmentVariable("NUVRELA_TEST_ARTIFACTS", QDir::tempPath()))
                                             .filePath(u"pages-devtools.png"_qs));
        }
        m_app.tabs().closeTab(id);
        QTRY_VERIFY_WITH_TIMEOUT(tools.isNull() || !tools->isVisible(), 15000);
    }

    void permissions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result"); // a pattern for what the page learns
        QTest::addColumn<QStringList>("inUse");
        const QStringList none;
        QTest::newRow("camera allowed") << u"camera"_qs << true << u"use your camera"_qs << u"granted"_qs
                                        << QStringList{u"camera"_qs};
        QTest::newRow("camera blocked") << u"camera"_qs << false << u"use your camera"_qs << u"NotAllowedError"_qs
                                        << none;
        QTest::newRow("microphone allowed")
            << u"microphone"_qs << true << u"use your microphone"_qs << u"granted"_qs << QStringList{u"microphone"_qs};
        QTest::newRow("microphone blocked")
            << u"microphone"_qs << false << u"use your microphone"_qs << u"NotAllowedError"_qs << none;
        QTest::newRow("camera and microphone allowed") << u"both"_qs << true << u"use your camera and microphone"_qs
                                                       << u"granted"_qs << QStringList{u"camera"_qs, u"microphone"_qs};
        QTest::newRow("screen allowed") << u"screen"_qs << true << u"share your screen"_qs << u"granted"_qs
                                        << QStringList{u"screen"_qs};
        QTest::newRow("screen blocked") << u"screen"_qs << false << u"share your screen"_qs << u"NotAllowedError"_qs
                                        << none;
        QTest::newRow("location allowed")
            << u"location"_qs << true << u"know your location"_qs << u"position|error2|error3"_qs << none;
        QTest::newRow("location blocked")
            << u"location"_qs << false << u"know your location"_qs << u"denied"_qs << none;
        QTest::newRow("notifications allowed")
            << u"notifications"_qs << true << u"show notifications"_qs << u"granted"_qs << none;
        QTest::newRow("notifications blocked")
            << u"notifications"_qs << false << u"show notifications"_qs << u"denied"_qs << none;
        // Blocked first: the engine keeps storage it granted for every page
        // of the host, whichever port.
        QTest::newRow("persistent storage blocked")
            << u"storage"_qs << false << u"store data on this device permanently"_qs << u"refused:0"_qs << none;
        QTest::newRow("persistent storage allowed")
            << u"storage"_qs << true << u"store data on this device permanently"_qs << u"granted"_qs << none;
    }

    // Each kind asks "<site> wants to ..." with Allow and Block; the page
    // gets the answer, the same question later is answered without asking,
    // and a camera, microphone or screen in use shows in the address bar.
    void permissions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, allow);
        QFETCH(QString, question);
        QFETCH(QString, result);
        QFETCH(QStringList, inUse);
        freshTab();
        // A site of its own for each case: the engine keeps some answers
        // (the location's) for as long as it runs.
        PageServer pages;
        QVERIFY(pages.listen());
        const QString site = SitePermissions::siteOf(pages.url(u"/"_qs));
        pages.setPage(u"/ask.html"_qs, fullPage("Permissions", "<button class=full onclick='ask()'>Ask</button>",
                                                "<script>" + permissionScript(kind.toLatin1()) + "</script>"));
        const QString id = m_app.tabs().activeTabId();
        QVERIFY(m_app.openAndWait(pages.url(u"/ask.html"_qs), u"Permissions"_qs));
        QQuickItem *prompt = qobject_cast<QQuickItem *>(pageChild(id, u"permissionPrompt"_qs));
        QVERIFY(prompt);
        clickPage(id, 0.7);
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible(), 20000);
        QQuickItem *text = ShellFixture::findItem(prompt, u"permissionPromptText"_qs);
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), site + u" wants to "_qs + question);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        if (kind == u"camera"_qs && allow)
            m_app.screenshot(u"pages-permission-prompt"_qs);
        click(ShellFixture::findItem(prompt, allow ? u"permissionAllow"_qs : u"permissionBlock"_qs));
        const QRegularExpression answered(u"^result:(%1)$"_qs.arg(result));
        QTRY_VERIFY2_WITH_TIMEOUT(answered.match(m_app.tab(id).title()).hasMatch(), qPrintable(m_app.tab(id).title()),
                                  20000);
        QVERIFY(!prompt->isVisible());

        QQuickItem *indicator = m_app.item(u"mediaInUseIndicator"_qs);
        QVERIFY(indicator);
        QTRY_COMPARE(indicator->isVisible(), !inUse.isEmpty());
        if (!inUse.isEmpty()) {
            const QVariantMap use = m_app.services().permissions()->usage().value(id).toMap();
            QCOMPARE(use.value(u"kinds"_qs).toStringList(), inUse);
            if (kind == u"camera"_qs)
                m_app.screenshot(u"pages-permission-in-use"_qs);
        }

        // Asked again: answered as before, without a question.
        runScript(id, u"document.title = 'again'"_qs);
        QTRY_COMPARE(m_app.tab(id).title(), u"again"_qs);
        clickPage(id, 0.7);
        QTRY_VERIFY2_WITH_TIMEOUT(answered.match(m_app.tab(id).title()).hasMatch(), qPrintable(m_app.tab(id).title()),
                                  20000);
        QVERIFY(!prompt->isVisible());
        freshTab();
    }

    // The indicator tells what is in use and takes the site's answers back:
    // the page is loaded afresh and asked again.
    void resetFromIndicator()
    {
        freshTab();
        m_app.services().permissions()->resetSite(site());
        m_pages.setPage(u"/ask-reset.html"_qs,
                        fullPage("Permissions", "<button class=full onclick='ask()'>Ask</button>",
                                 "<script>" + permissionScript("camera") + "</script>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/ask-reset.html"_qs, u"Permissions"_qs);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *prompt = qobject_cast<QQuickItem *>(pageChild(id, u"permissionPrompt"_qs));
        QVERIFY(prompt);
        clickPage(id, 0.7);
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible(), 20000);
        click(ShellFixture::findItem(prompt, u"permissionAllow"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"result:granted"_qs, 20000);
        QQuickItem *indicator = m_app.item(u"mediaInUseIndicator"_qs);
        QTRY_VERIFY(indicator && indicator->isVisible());
        click(indicator);
        QQuickItem *reset = nullptr;
        QTRY_VERIFY((reset = m_app.item(u"resetSitePermissions"_qs)) && reset->isVisible());
        QCOMPARE(m_app.item(u"mediaInUseText"_qs)->property("text").toString(), site() + u" is using your camera"_qs);
        m_app.screenshot(u"pages-permission-reset"_qs);
        click(reset);
        QTRY_VERIFY(!indicator->isVisible());
        QCOMPARE(m_app.services().permissions()->answerFor(m_pages.url(u"/"_qs), SitePermissions::Kind::Camera),
                 SitePermissions::Answer::Ask);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Permissions"_qs, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.tab(id).isLoading(), 20000);
        clickPage(id, 0.7);
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible(), 20000);
        click(ShellFixture::findItem(prompt, u"permissionBlock"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"result:NotAllowedError"_qs, 20000);
    }

    // <input type=color> opens the colour picker; the colour chosen reaches
    // the page.
    void colorPicker()
    {
        freshTab();
        m_pages.setPage(u"/color.html"_qs, fullPage("Colour", "<input type=color class=full value='#112233' "
                                                              "oninput=\"document.title = 'color:' + this.value\" "
                                                              "onchange=\"document.title = 'color:' + this.value\">"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/color.html"_qs, u"Colour"_qs);
        if (QTest::currentTestFailed())
            return;
        QObject *dialog = pageChild(id, u"pageColorDialog"_qs);
        QVERIFY(dialog);
        clickPage(id);
        QTRY_VERIFY_WITH_TIMEOUT(visible(dialog), 15000);
        QCOMPARE(dialog->property("selectedColor").value<QColor>(), QColor(u"#112233"_qs));
        m_app.screenshot(u"pages-color-picker"_qs);
        dialog->setProperty("selectedColor", QColor(u"#ff8800"_qs));
        QVERIFY(acceptDialog(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"color:#ff8800"_qs, 15000);
    }

    void dateAndTimePickers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("picked"); // the value of the entry below the one first selected
        QTest::newRow("date") << u"date"_qs << u"2026-03-11"_qs << u"2026-03-18"_qs;
        QTest::newRow("time") << u"time"_qs << u"09:30"_qs << u"10:30"_qs;
        QTest::newRow("datetime-local") << u"datetime-local"_qs << u"2026-03-11T09:30"_qs << u"2026-03-18T09:30"_qs;
        QTest::newRow("month") << u"month"_qs << u"2026-03"_qs << u"2026-07"_qs;
        QTest::newRow("week") << u"week"_qs << u"2026-W11"_qs << u"2026-W12"_qs;
    }

    // A click on the picker button of a date or time input opens the
    // engine's picker over the page; the entry clicked there (the one below
    // the input's value) becomes the input's value, and the picker opens
    // again for the next choice.
    void dateAndTimePickers()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, picked);
        freshTab();
        const QString path = u"/when-"_qs + type + u".html"_qs;
        m_pages.setPage(path,
                        fullPage("When", "<input id=when type=" + type.toLatin1() + " value='" + value.toLatin1() +
                                             "' style='position:fixed;left:40px;top:40px;width:420px;height:64px;"
                                             "font-size:28px' oninput=\"document.title = 'value:' + this.value\">"));
        const QString id = m_app.tabs().activeTabId();
        open(path, u"When"_qs);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *page = m_app.webPage(id);
        // The picker button sits at the right end of the field.
        const QPoint button = page->mapToScene(QPointF(40 + 420 - 16, 40 + 32)).toPoint();
        // A click on the page beside the field (the picker opens below it;
        // a side panel may cover the page's right) puts the picker away.
        const QPoint beside = page->mapToScene(QPointF(40 + 420 + 120, 40 + 32)).toPoint();
        const auto putAway = [&](QQuickWindow *popup) {
            if (popup && popup->isVisible()) {
                QTest::mouseMove(m_app.window(), beside);
                QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, beside);
            }
        };
        for (int round = 0; round < 2; ++round) {
            // The pointer comes to the button before it presses: the page
            // keeps where the pointer was last seen, and a press arriving out
            // of nowhere on a fresh page misses the button. A page still
            // settling may miss a click too; the user clicks again.
            QPointer<QQuickWindow> popup;
            for (int attempt = 0; attempt < 5 && !popup; ++attempt) {
                QTest::mouseMove(m_app.window(), button - QPoint(40, 40));
                QTest::mouseMove(m_app.window(), button);
                QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, button);
                (void)QTest::qWaitFor([&] { return (popup = pagePopup()); }, 4000);
            }
            QVERIFY(popup);
            // The selected entry, once the picker has drawn itself.
            QRect selected;
            QTRY_VERIFY_WITH_TIMEOUT(!(selected = selectedEntry(popup->grabWindow())).isEmpty(), 15000);
            if (round == 1) {
                putAway(popup);
                QTRY_VERIFY_WITH_TIMEOUT(!popup || !popup->isVisible(), 15000);
                break;
            }
            if (type == u"date"_qs) {
                // What the window shows, with the picker drawn where it is.
                QImage shot = m_app.window()->grabWindow();
                QPainter(&shot).drawImage(popup->position(), popup->grabWindow());
                shot.save(QDir(qEnvironmentVariable("NUVRELA_TEST_ARTIFACTS", QDir::tempPath()))
                              .filePath(u"pages-date-picker.png"_qs));
            }
            const QPoint below(selected.center().x(), selected.bottom() + selected.height() / 2 + 3);
            QTest::mouseMove(popup, below);
            QTest::mouseClick(popup, Qt::LeftButton, {}, below);
            QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"value:"_qs + picked, 15000);
            QCOMPARE(evaluate(id, u"document.getElementById('when').value"_qs).toString(), picked);
            // A picker with time columns stays open for the rest of the time.
            putAway(popup);
            QTRY_VERIFY_WITH_TIMEOUT(!popup || !popup->isVisible(), 15000);
        }
        QCOMPARE(evaluate(id, u"document.getElementById('when').value"_qs).toString(), picked);
    }

    // A PDF file is shown by the browser's viewer instead of being saved.
    void pdfOpensInTheViewer()
    {
        freshTab();
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QPdfWriter writer(&buffer);
            writer.setTitle(u"Quarterly Report"_qs);
            QPainter painter(&writer);
            QFont font = painter.font();
            font.setPointSize(28);
            painter.setFont(font);
            painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter, u"Quarterly Report"_qs);
        }
        m_pages.setPage(u"/report.pdf"_qs, pdf, "application/pdf");
        QSignalSpy downloads(m_app.services().downloads(), &DownloadManager::downloadChanged);
        const QString id = m_app.tabs().activeTabId();
        m_app.shell()->navigateToUrl(m_pages.url(u"/report.pdf"_qs).toString());
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).title() == u"Quarterly Report"_qs && !m_app.tab(id).isLoading(), 30000);
        QCOMPARE(m_app.tab(id).url(), m_pages.url(u"/report.pdf"_qs).toString());
        QTest::qWait(1500);
        m_app.screenshot(u"pages-pdf-viewer"_qs);
        QCOMPARE(downloads.count(), 0);
    }

private:
    static QByteArray permissionScript(const QByteArray &kind)
    {
        const QByteArray done = "function done(r) { document.title = 'result:' + r; }";
        const QByteArray media = "function media(call) { call.then(function (s) { window.kept = s; done('granted'); }, "
                                 "function (e) { done(e.name); }); }";
        QByteArray ask;
        if (kind == "camera")
            ask = "media(navigator.mediaDevices.getUserMedia({video: true}));";
        else if (kind == "microphone")
            ask = "media(navigator.mediaDevices.getUserMedia({audio: true}));";
        else if (kind == "both")
            ask = "media(navigator.mediaDevices.getUserMedia({audio: true, video: true}));";
        else if (kind == "screen")
            ask = "media(navigator.mediaDevices.getDisplayMedia({video: true}));";
        else if (kind == "location")
            // With no position source the engine may never answer an allowed
            // request; the timeout makes that an answer too.
            ask = "navigator.geolocation.getCurrentPosition(function () { done('position'); }, "
                  "function (e) { done(e.code === 1 ? 'denied' : 'error' + e.code); }, {timeout: 3000});";
        else if (kind == "storage")
            ask = "navigator.webkitPersistentStorage.requestQuota(5242880, function (granted) {"
                  " done(granted >= 5242880 ? 'granted' : 'refused:' + granted); }, function (e) { done(e.name); });";
        else
            ask = "Notification.requestPermission().then(done);";
        return done + media + "function ask() {" + ask + "}";
    }
};

int main(int argc, char *argv[])
{
    // Stand-in camera and microphone of the engine, for tests only; the
    // browser still asks the user before a page gets them.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --use-fake-device-for-media-stream");
    return runShellSuite<PagesE2ETest>(argc, argv);
}

#include "tst_pages_e2e.moc"
