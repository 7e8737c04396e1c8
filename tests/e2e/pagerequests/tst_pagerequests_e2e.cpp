/*
 * Drives the browser shell with real clicks and keys against pages from a local test server and
 * checks how it answers what those pages ask for. A test typically starts from a fresh tab,
 * registers its page, opens it and waits for a title. The page title is the main channel back:
 * page scripts write their outcome into it, and the test polls it, since page, engine and shell
 * work asynchronously. The shell and the page server are shared by the whole suite, so tests count
 * tabs from the single one that freshTab leaves and undo what would outlive them.
 */
#include "BrowserShellController.h"
#include "DownloadManager.h"
#include "PageSuite.h"
#include "ShortcutRouter.h"
#include "WindowController.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// What pages ask of the browser, answered in the real browser: the page's
// dialogs, the file chooser, a server's sign-in, the context menu, a middle
// click, and new windows with and without a click.
class PageRequestsE2ETest : public PageSuite
{
    Q_OBJECT

public:
    explicit PageRequestsE2ETest(StartupOptions options)
        : PageSuite(std::move(options))
    {}

private:
    // Looks the dialog up anew on each call and gives null when the tab's page has none, so
    // callers check the result before using it.
    QQuickItem *dialogOf(const QString &tabId)
    {
        return ShellFixture::findItem(m_app.webPage(tabId), u"pageDialog"_qs);
    }

    // A missing item yields a readable marker instead of a null access: asking for
    // "pageDialogMessage" where there is none gives "<no pageDialogMessage>", which then shows up
    // in the failed comparison.
    QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *found = ShellFixture::findItem(root, name);
        return found ? found->property("text").toString() : u"<no %1>"_qs.arg(name);
    }

private Q_SLOTS:
    // Registers the two pages that several tests share; the others are set by the test that needs
    // them. The server has to listen before any address is built from it.
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/dialogs.html"_qs, fullPage("Dialogs", "<p>dialogs</p>"));
        m_pages.setPage(u"/linked.html"_qs, fullPage("Linked", "<p>linked</p>"));
        QVERIFY(m_app.start());
    }

    // The title column is what the script leaves behind once the dialog returns: confirm gives a
    // boolean, so Cancel ends as 'confirm:' + false, which is "confirm:false". Markup in the
    // messages is there to show that it comes through literally.
    void javaScriptDialogs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("title");
        QTest::newRow("confirm answered OK")
            << u"document.title = 'confirm:' + confirm('Delete <b>all</b> notes?')"_qs << u"confirm"_qs
            << u"Delete <b>all</b> notes?"_qs << QString() << QString() << true << u"confirm:true"_qs;
        QTest::newRow("confirm answered Cancel")
            << u"document.title = 'confirm:' + confirm('Delete <b>all</b> notes?')"_qs << u"confirm"_qs
            << u"Delete <b>all</b> notes?"_qs << QString() << QString() << false << u"confirm:false"_qs;
        // alert returns nothing to report, so a second statement sets the title; it can run only
        // after the dialog has been closed.
        QTest::newRow("alert") << u"alert('Saved <img src=x>'); document.title = 'alert:closed'"_qs << u"alert"_qs
                               << u"Saved <img src=x>"_qs << QString() << QString() << true << u"alert:closed"_qs;
        QTest::newRow("prompt with typed text")
            << u"document.title = 'prompt:' + prompt('Your <i>name</i>?', '<b>guest</b>')"_qs << u"prompt"_qs
            << u"Your <i>name</i>?"_qs << u"<b>guest</b>"_qs << u"Ada"_qs << true << u"prompt:Ada"_qs;
        // Text is typed here too, but cancelling discards it: prompt returns null, and joined to
        // the prefix that reads "prompt:null".
        QTest::newRow("prompt cancelled")
            << u"document.title = 'prompt:' + prompt('Your <i>name</i>?', 'guest')"_qs << u"prompt"_qs
            << u"Your <i>name</i>?"_qs << u"guest"_qs << u"Ada"_qs << false << u"prompt:null"_qs;
    }

    // The page's alert, confirm and prompt come up over the page with the page's
    // words as plain text, and the page gets the answer given.
    void javaScriptDialogs()
    {
        QFETCH(QString, script);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, defaultText);
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, title);
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        open(u"/dialogs.html"_qs, u"Dialogs"_qs);
        // A failed check inside a helper leaves only that helper, so the test has to look for the
        // failure and stop itself.
        if (QTest::currentTestFailed())
            return;
        // The script halts inside the dialog call, so the title stays "Dialogs" until the dialog
        // is answered below.
        runScript(id, script);
        QQuickItem *dialog = dialogOf(id);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        QCOMPARE(dialog->property("kind").toString(), kind);
        QQuickItem *shownMessage = ShellFixture::findItem(dialog, u"pageDialogMessage"_qs);
        QVERIFY(shownMessage);
        QCOMPARE(shownMessage->property("text").toString(), message);
        // The text alone would compare equal even if it were rendered as markup; the format shows
        // that tags are displayed as typed.
        QCOMPARE(shownMessage->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(textOf(dialog, u"pageDialogHeading"_qs), m_pages.url(QString()).toString() + u" says"_qs);
        if (kind == u"prompt"_qs) {
            QCOMPARE(textOf(dialog, u"pageDialogTextInput"_qs), defaultText);
            // Typing before the input has the focus would send the keys elsewhere. The expected
            // "prompt:Ada" also needs the typed text to replace the default "<b>guest</b>" rather
            // than be added to it.
            QTRY_VERIFY(ShellFixture::findItem(dialog, u"pageDialogTextInput"_qs)->hasActiveFocus());
            typeText(typed);
        }
        // The data tag becomes part of the picture's name, so rows do not overwrite one another:
        // "prompt cancelled" gives "habits-dialog-prompt-cancelled".
        m_app.screenshot(u"habits-dialog-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        click(ShellFixture::findItem(dialog, accept ? u"pageDialogAccept"_qs : u"pageDialogReject"_qs));
        // The title is compared before the visibility, because it changes only once the answer has
        // reached the waiting script.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), title, 15000);
        QVERIFY(!dialog->isVisible());
    }

    // A page's question stays with its tab: another tab shows no dialog, and the
    // question is still there, unanswered, on coming back.
    void dialogStaysWithItsTab()
    {
        freshTab();
        const QString asking = m_app.tabs().activeTabId();
        open(u"/dialogs.html"_qs, u"Dialogs"_qs);
        if (QTest::currentTestFailed())
            return;
        runScript(asking, u"document.title = 'confirm:' + confirm('Stay?')"_qs);
        QQuickItem *dialog = dialogOf(asking);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);

        // The new tab takes over the view, which hides the asking tab's page together with its
        // dialog.
        m_app.tabs().addTab();
        QTRY_VERIFY(!dialog->isVisible());
        m_app.screenshot(u"habits-dialog-other-tab"_qs);
        m_app.tabs().selectTab(asking);
        QTRY_VERIFY(dialog->isVisible());
        // An unchanged title shows that confirm has not returned: had leaving the tab answered the
        // question, it would read "confirm:true" or "confirm:false" by now.
        QCOMPARE(m_app.tab(asking).title(), u"Dialogs"_qs);
        click(ShellFixture::findItem(dialog, u"pageDialogAccept"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(asking).title(), u"confirm:true"_qs, 15000);
    }

    // While a page's question is open, the browser's keys that would change
    // the page behind it (reload, back, find, zoom) are held back, and Escape
    // answers the question with "Cancel".
    void dialogHoldsBackPageKeys()
    {
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        // Two pages are loaded one after the other so that Alt+Left would have somewhere to go;
        // with no history, the key would do nothing and the check would prove nothing.
        open(u"/linked.html"_qs, u"Linked"_qs);
        open(u"/dialogs.html"_qs, u"Dialogs"_qs);
        if (QTest::currentTestFailed())
            return;
        QObject *webView = view(id);
        QVERIFY(webView);
        QTRY_VERIFY(m_app.tab(id).canGoBack());
        // The server's count is the baseline for reloads: a reload that slipped through would ask
        // for the page once more, even if it ended at the same address and title.
        const int loads = m_pages.requestCount(u"/dialogs.html"_qs);
        runScript(id, u"document.title = 'confirm:' + confirm('Keep this page?')"_qs);
        QQuickItem *dialog = dialogOf(id);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        // Keys are judged by the place of the item in focus, so the test waits until the router
        // sees the dialog there before sending any.
        QTRY_COMPARE(ShortcutRouter::placeOf(m_app.window()->activeFocusItem()), ShortcutTable::FocusPlace::Dialog);

        const QList<QKeyCombination> pageKeys = {
            QKeyCombination(Qt::Key_F5),
            QKeyCombination(Qt::ControlModifier, Qt::Key_R),
            QKeyCombination(Qt::AltModifier, Qt::Key_Left),
            QKeyCombination(Qt::ControlModifier, Qt::Key_F),
            QKeyCombination(Qt::ControlModifier, Qt::Key_Equal),
        };
        for (QKeyCombination key : pageKeys)
            QTest::keyClick(m_app.window(), key.key(), key.keyboardModifiers());
        // Find and zoom show up at once in the shell and the view; reload and back are checked
        // after the answer, through the request count and the address.
        QVERIFY(dialog->isVisible());
        QVERIFY(!m_app.shell()->showFindBar());
        QCOMPARE(webView->property("zoomFactor").toReal(), 1.0);

        // Escape is sent last, as it closes the dialog and with it ends the state in which the
        // other keys are held back.
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"confirm:false"_qs, 15000);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_app.tab(id).url(), m_pages.url(u"/dialogs.html"_qs).toString());
        QCOMPARE(m_pages.requestCount(u"/dialogs.html"_qs), loads);
        QCOMPARE(m_app.tabs().count(), 1);
    }

    // A page that asks before it is left keeps the user on it with "Stay" and
    // lets the next page load with "Leave".
    void leavingAskingPage()
    {
        freshTab();
        // The click handler does nothing but change the title, which tells the test that the
        // engine has seen a user's touch on the page. The unload handler both cancels the event
        // and sets returnValue, the two ways a page can ask for the question.
        m_pages.setPage(u"/leave.html"_qs,
                        fullPage("Unsaved", "<div class=full>draft</div><script>onbeforeunload = e => "
                                            "{ e.preventDefault(); e.returnValue = 'unsaved'; };"
                                            "onclick = () => { document.title = 'Touched'; };</script>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/leave.html"_qs, u"Unsaved"_qs);
        if (QTest::currentTestFailed())
            return;
        // The engine asks only for pages the user has touched: the page says
        // when a click has reached it (a page still settling may miss one).
        for (int i = 0; i < 10 && m_app.tab(id).title() != u"Touched"_qs; ++i) {
            clickPage(id);
            QTest::qWaitFor([&] { return m_app.tab(id).title() == u"Touched"_qs; }, 2000);
        }
        QCOMPARE(m_app.tab(id).title(), u"Touched"_qs);
        QQuickItem *dialog = dialogOf(id);
        QVERIFY(dialog);
        const QString next = m_pages.url(u"/linked.html"_qs).toString();
        m_app.shell()->navigateToUrl(next);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        QCOMPARE(dialog->property("kind").toString(), u"leave"_qs);
        m_app.screenshot(u"habits-dialog-leave"_qs);
        click(ShellFixture::findItem(dialog, u"pageDialogReject"_qs));
        QTRY_VERIFY(!dialog->isVisible());
        // The address alone could still be the old one while a load is under way; a script that
        // runs and changes the title shows that the page itself is alive after "Stay".
        runScript(id, u"document.title = 'Still unsaved'"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Still unsaved"_qs, 15000);
        QCOMPARE(m_app.tab(id).url(), m_pages.url(u"/leave.html"_qs).toString());

        // Staying does not use up the page's handler, so the same navigation asks a second time
        // and can now be answered with "Leave".
        m_app.shell()->navigateToUrl(next);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 15000);
        click(ShellFixture::findItem(dialog, u"pageDialogAccept"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Linked"_qs, 30000);
        QCOMPARE(m_app.tab(id).url(), next);
    }

    // The chooser of <input type=file> opens over the page; the file chosen
    // there reaches the page.
    void fileChooserHandsTheFileToThePage()
    {
        freshTab();
        QTemporaryDir dir;
        // The spaces in the name check that the path survives the way through the chooser
        // unchanged.
        const QString path = dir.filePath(u"notes for upload.txt"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("twelve bytes");
        // Closing writes the buffered text to disk before the page reads the size: "twelve bytes"
        // is 12 characters, hence the ":12" in the expected title.
        file.close();
        // The change handler reports name and size from the File object, so the title proves that
        // the page received the file and not just that the chooser closed.
        m_pages.setPage(u"/upload.html"_qs,
                        fullPage("Upload", "<input type=file class=full id=f onchange=\"document.title = 'picked:' + "
                                           "this.files[0].name + ':' + this.files[0].size\">"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/upload.html"_qs, u"Upload"_qs);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *chooser = chooserOf(id);
        QVERIFY(chooser);
        // A file input opens its chooser only on a user's action, so a real click is sent rather
        // than a script call.
        clickPage(id);
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), 15000);
        m_app.screenshot(u"habits-file-chooser"_qs);
        // The chooser is first taken to the temporary folder, since the entry clicked next exists
        // only there.
        enterFolder(chooser, dir.path());
        clickEntry(id, u"notes for upload.txt"_qs);
        confirmChooser(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"picked:notes for upload.txt:12"_qs, 15000);
    }

    // A server asking for basic authentication gets the user name and password
    // typed into the browser's own dialog; the realm is shown as plain text.
    void httpAuthentication()
    {
        freshTab();
        const QString realm = u"<b>Staff</b> only"_qs;
        // The realm contains tags on purpose: the message must contain them as characters, which
        // the check on the dialog's text relies on.
        m_pages.setProtectedPage(u"/staff.html"_qs, fullPage("Staff room", "<p>inside</p>"), realm, u"ada"_qs,
                                 u"lovelace"_qs);
        const QString id = m_app.tabs().activeTabId();
        // The page's title cannot appear before the sign-in, so the test navigates directly and
        // waits for the dialog instead of for a loaded page.
        m_app.shell()->navigateToUrl(m_pages.url(u"/staff.html"_qs).toString());
        // The tab's view is made afresh for the page; wait for the dialog of that one.
        QPointer<QQuickItem> dialog;
        // The lookup is part of the polled condition, so each try takes the dialog of the current
        // view. QPointer turns null if that item is deleted between tries, which a plain pointer
        // would not.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = dialogOf(id)) && dialog->isVisible(), 30000);
        QCOMPARE(dialog->property("kind").toString(), u"auth"_qs);
        QVERIFY2(textOf(dialog, u"pageDialogMessage"_qs).contains(realm),
                 qPrintable(textOf(dialog, u"pageDialogMessage"_qs)));
        QTRY_VERIFY(ShellFixture::findItem(dialog, u"pageDialogTextInput"_qs)->hasActiveFocus());
        typeText(u"ada"_qs);
        QCOMPARE(textOf(dialog, u"pageDialogTextInput"_qs), u"ada"_qs);
        // The first Return moves on to the password input and the second one submits, so the focus
        // is awaited in between; otherwise the password could land in the name input.
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY(ShellFixture::findItem(dialog, u"pageDialogPasswordInput"_qs)->hasActiveFocus());
        typeText(u"lovelace"_qs);
        m_app.screenshot(u"habits-http-auth"_qs);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Staff room"_qs, 30000);
        QVERIFY(!dialog->isVisible());
    }

    // A middle click on a link opens it behind the page; so does "Open link in
    // new tab" of the menu a right click on the link brings up.
    void linkMenuAndMiddleClick()
    {
        freshTab();
        m_pages.setPage(u"/links.html"_qs, fullPage("Links", "<a class=full href='/linked.html'>Linked page</a>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/links.html"_qs, u"Links"_qs);
        if (QTest::currentTestFailed())
            return;
        // Both ways of opening the link are measured against this address, first at index 1 and
        // then at index 2, as new tabs are added behind the one in use.
        const QString linked = m_pages.url(u"/linked.html"_qs).toString();

        clickPage(id, 0.5, Qt::MiddleButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        // The new tab must not become active: the page clicked on stays in front and keeps its own
        // address.
        QCOMPARE(m_app.tabs().activeTabId(), id);
        QCOMPARE(m_app.tabs().tabAt(1).url(), linked);
        QCOMPARE(m_app.tab(id).url(), m_pages.url(u"/links.html"_qs).toString());
        clickPage(id, 0.5, Qt::RightButton);
        QObject *menu = m_app.webPage(id)->findChild<QObject *>(u"pageContextMenu"_qs);
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 15000);
        QQuickItem *entry = nullptr;
        // The entry may not exist yet when the menu reports itself opened, so null and visibility
        // are tested together on each try.
        QTRY_VERIFY((entry = m_app.item(u"contextEntry:openLinkInNewTab"_qs)) && entry->isVisible());
        QVERIFY(m_app.item(u"contextEntry:copyLinkAddress"_qs));
        // Reload belongs to the menu of the bare page; its absence here shows that the entries
        // were chosen for what lies under the pointer.
        QVERIFY(!m_app.item(u"contextEntry:reload"_qs));
        m_app.screenshot(u"habits-context-menu-link"_qs);
        click(entry);
        QTRY_COMPARE(m_app.tabs().count(), 3);
        QCOMPARE(m_app.tabs().activeTabId(), id);
        QCOMPARE(m_app.tabs().tabAt(2).url(), linked);
        // The menu must be gone before the next click, which would otherwise be taken by the menu
        // and not reach the link.
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The page is clickable again right after the menu.
        clickPage(id, 0.5, Qt::MiddleButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 4, 15000);
        QCOMPARE(m_app.tabs().activeTabId(), id);
    }

    // A right click on an image copies its address or saves it through the
    // downloads, like any download.
    void imageMenuCopiesAndSaves()
    {
        freshTab();
        // The picture is drawn and encoded in memory, so the test has the exact bytes the server
        // sends and can compare the saved file with them by size.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
        m_pages.setPage(u"/harbour.png"_qs, png, "image/png");
        m_pages.setPage(u"/gallery.html"_qs, fullPage("Gallery", "<img class=full src='/harbour.png'>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/gallery.html"_qs, u"Gallery"_qs);
        if (QTest::currentTestFailed())
            return;
        QObject *menu = m_app.webPage(id)->findChild<QObject *>(u"pageContextMenu"_qs);
        QVERIFY(menu);

        clickPage(id, 0.5, Qt::RightButton);
        QQuickItem *copy = nullptr;
        // The entry is looked up inside this page's menu on each try, and it has to be visible
        // before it can be clicked.
        QTRY_VERIFY_WITH_TIMEOUT((copy = menuEntry(menu, u"contextEntry:copyImageAddress"_qs)) && copy->isVisible(),
                                 15000);
        QVERIFY(m_app.item(u"contextEntry:saveImage"_qs));
        // The image is not wrapped in a link, so the link entries must be missing.
        QVERIFY(!m_app.item(u"contextEntry:openLinkInNewTab"_qs));
        m_app.screenshot(u"habits-context-menu-image"_qs);
        click(copy);
        const QString address = m_pages.url(u"/harbour.png"_qs).toString();
        // The copy passes through the engine to the system clipboard, so the text is polled rather
        // than read once.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
        QTRY_VERIFY(!menu->property("visible").toBool());

        const QString saved = QDir(m_app.services().downloads()->downloadDirectory()).filePath(u"harbour.png"_qs);
        // A copy left in the download folder by an earlier run would have the right size already
        // and satisfy the check below before anything was downloaded.
        QFile::remove(saved);
        clickPage(id, 0.5, Qt::RightButton);
        QQuickItem *save = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((save = menuEntry(menu, u"contextEntry:saveImage"_qs)) && save->isVisible(), 15000);
        click(save);
        // QFileInfo reports size 0 for a missing file, so this one condition covers both the
        // file's appearance and its full length. A fresh QFileInfo is made on each try, as an
        // existing one may keep cached values.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved).size() == png.size(), 30000);
        // Saving must leave the browsing alone: no tab is opened for the image, and the gallery
        // page is not replaced by it.
        QCOMPARE(m_app.tabs().count(), 1);
        QCOMPARE(m_app.tab(id).title(), u"Gallery"_qs);
    }

    // In a text field the menu copies the selection and pastes the clipboard.
    void fieldMenuCopiesAndPastes()
    {
        freshTab();
        // The page reports two things through its title: the first focus, only while the title is
        // still "Note", and later each input together with the field's full text. Without that
        // condition, a regained focus would overwrite the later markers.
        m_pages.setPage(u"/note.html"_qs,
                        fullPage("Note", "<textarea class=full id=t "
                                         "onfocus='if (document.title == \"Note\") document.title = \"focused\"' "
                                         "oninput='document.title = \"note:\" + this.value'>"
                                         "first draft</textarea>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/note.html"_qs, u"Note"_qs);
        if (QTest::currentTestFailed())
            return;
        QObject *menu = m_app.webPage(id)->findChild<QObject *>(u"pageContextMenu"_qs);
        QVERIFY(menu);
        // The field has the keyboard once a click has reached it (a page still
        // settling may miss one); only then is its selection the page's, which
        // the menu copies. It says so in the title the first time only: it is
        // focused again each time the page gets the keyboard back.
        for (int i = 0; i < 10 && m_app.tab(id).title() != u"focused"_qs; ++i) {
            clickPage(id);
            QTest::qWaitFor([&] { return m_app.tab(id).title() == u"focused"_qs; }, 2000);
        }
        QCOMPARE(m_app.tab(id).title(), u"focused"_qs);
        // Setting the title in the same script as the selection gives the test something to wait
        // for: once it reads "selected", the whole text is selected and the menu can be opened.
        runScript(id, u"document.getElementById('t').select(); document.title = 'selected'"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"selected"_qs, 15000);

        clickPage(id, 0.5, Qt::RightButton);
        QQuickItem *copy = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((copy = menuEntry(menu, u"contextEntry:copy"_qs)) && copy->isVisible(), 15000);
        QVERIFY(m_app.item(u"contextEntry:cut"_qs));
        QVERIFY(m_app.item(u"contextEntry:paste"_qs));
        QVERIFY(!m_app.item(u"contextEntry:reload"_qs));
        m_app.screenshot(u"habits-context-menu-field"_qs);
        // The entry could be present but greyed out; a click on it would then copy nothing, and
        // the clipboard check would only fail after its time limit.
        QVERIFY(copy->isEnabled());
        click(copy);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"first draft"_qs, 15000);

        // The clipboard gets a different text, so the result of the paste cannot be mistaken for
        // what was copied before.
        QGuiApplication::clipboard()->setText(u"second draft"_qs);
        // Selecting again makes the paste replace the draft. With just a caret at the end of the
        // field, the title would become "note:first draftsecond draft". The new marker also
        // differs from the earlier "selected", so the wait cannot pass too soon.
        runScript(id, u"document.getElementById('t').select(); document.title = 'selected again'"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"selected again"_qs, 15000);
        clickPage(id, 0.5, Qt::RightButton);
        QQuickItem *paste = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((paste = menuEntry(menu, u"contextEntry:paste"_qs)) && paste->isVisible(), 15000);
        QVERIFY(paste->isEnabled());
        click(paste);
        QTRY_VERIFY(!menu->property("visible").toBool());
        // The input event fires after the field has changed, so its title carries the value the
        // page really holds.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"note:second draft"_qs, 15000);
    }

    // A right click on the page itself offers going back, forward and reloading.
    void pageMenuNavigates()
    {
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        // The order sets the expected result: "Linked" is loaded first and thus is the page that
        // going back from "Dialogs" must show.
        open(u"/linked.html"_qs, u"Linked"_qs);
        open(u"/dialogs.html"_qs, u"Dialogs"_qs);
        if (QTest::currentTestFailed())
            return;
        clickPage(id, 0.5, Qt::RightButton);
        QObject *menu = m_app.webPage(id)->findChild<QObject *>(u"pageContextMenu"_qs);
        QVERIFY(menu);
        // The entry of this opening, in its place: an entry of an earlier
        // opening, or one not laid out yet, takes the click elsewhere.
        QQuickItem *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((back = menuEntry(menu, u"contextEntry:back"_qs)) && back->isVisible(), 15000);
        QTRY_VERIFY(menuEntry(menu, u"contextEntry:reload"_qs));
        // No link lies under the pointer on this page, so the menu must not offer to open one.
        QVERIFY(!menuEntry(menu, u"contextEntry:openLinkInNewTab"_qs));
        click(back);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Linked"_qs, 15000);
    }

    // A page's full screen covers the whole window, tab strip and toolbar
    // included; Escape brings the window and the page back.
    void fullScreenAndEscape()
    {
        freshTab();
        // Entering is reported when the promise of requestFullscreen resolves, and leaving by the
        // change event. That event also fires on entering, but then fullscreenElement is set and
        // the title is left alone. The request sits in a click handler because engines grant it
        // only on a user's action.
        m_pages.setPage(u"/video.html"_qs,
                        fullPage("Video",
                                 "<div class=full onclick='document.documentElement.requestFullscreen()"
                                 ".then(() => document.title = \"Full\")'>play</div>"
                                 "<script>document.onfullscreenchange = () => "
                                 "{ if (!document.fullscreenElement) document.title = 'Windowed'; };</script>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/video.html"_qs, u"Video"_qs);
        if (QTest::currentTestFailed())
            return;
        // The view's usual parent is kept, so that the test can check at the end that the view was
        // put back where it came from.
        QQuickItem *page = m_app.webPage(id);
        auto *webView = qobject_cast<QQuickItem *>(view(id));
        QVERIFY(webView);
        clickPage(id);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Full"_qs, 15000);
        QTRY_VERIFY(m_app.services().window()->isFullScreen());
        // The view is moved out of its page item to the top of the window; as a child of the page
        // it would stay limited to the area below the tab strip and toolbar.
        QCOMPARE(webView->parentItem(), m_app.window()->contentItem());
        QCOMPARE(webView->height(), m_app.window()->contentItem()->height());
        // The way out is said on screen, over the page, and goes after a while.
        QQuickItem *hint = ShellFixture::findItem(webView, u"fullScreenHint"_qs);
        QVERIFY(hint);
        QTRY_VERIFY(hint->isVisible());
        QCOMPARE(hint->childItems().first()->property("text").toString(), u"Press Esc to exit full screen"_qs);
        m_app.screenshot(u"security-full-screen-hint"_qs);
        m_app.screenshot(u"habits-full-screen"_qs);
        // The hint has to vanish by itself, so this is awaited before Escape is pressed;
        // afterwards, leaving full screen could be the reason it is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), 10000);

        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Windowed"_qs, 15000);
        QTRY_VERIFY(!m_app.services().window()->isFullScreen());
        // Parent and height are both compared: being back under the page item alone would not show
        // that the full screen size was given up.
        QCOMPARE(webView->parentItem(), page);
        QCOMPARE(webView->height(), page->height());
    }

    // Pop-ups opened by a script on load open no tab, reach no server and mark
    // the address bar; the page keeps running.
    void popupsWithoutClickAreBlocked()
    {
        freshTab();
        // Each refused window.open gives the page null, as in other browsers.
        m_pages.setPage(u"/popups.html"_qs,
                        fullPage("Pop-ups", "<script>let nulls = 0; if (window.open('about:blank') === null) ++nulls;"
                                            "for (let i = 0; i < 20; ++i)"
                                            "  if (window.open('/ad' + i + '.html') === null) ++nulls;"
                                            "setTimeout(() => document.title = 'Still here ' + nulls, 200);</script>"));
        // A real page is registered for the first address, so a pop-up that got through would load
        // normally and be seen in the request count.
        m_pages.setPage(u"/ad0.html"_qs, fullPage("Ad", "ad"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/popups.html"_qs, u"Still here 21"_qs);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_app.tabs().count(), 1);
        QVERIFY(m_app.tab(id).popupsBlocked());
        QQuickItem *glyph = m_app.item(u"popupBlockedGlyph"_qs);
        QVERIFY(glyph);
        QTRY_VERIFY(glyph->isVisible());
        QCOMPARE(m_pages.requestCount(u"/ad0.html"_qs), 0);
        m_app.screenshot(u"habits-popups-blocked"_qs);
        // The page still answers.
        runScript(id, u"document.title = 'Answering'"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Answering"_qs, 15000);
        QCOMPARE(m_app.tabs().count(), 1);
    }

    // The glyph offers the last refused pop-up: opened, it is one tab; with
    // the site allowed (until quit), the page's own window.open works.
    void blockedPopupOffer()
    {
        freshTab();
        // Allowed sites are kept by a static function of the controller, outside any tab, so a
        // fresh tab does not clear them; without this call an earlier allowance could let the
        // pop-up through.
        BrowserShellController::forgetPopupSites();
        // window.open gives null when refused, so the title reads "Refused" then and "Opened" when
        // the page got a window.
        m_pages.setPage(u"/one-popup.html"_qs,
                        fullPage("One pop-up", "<script>const w = window.open('/offered.html');"
                                               "setTimeout(() => document.title = w ? 'Opened' : 'Refused', 200);"
                                               "</script>"));
        m_pages.setPage(u"/offered.html"_qs, fullPage("Offered", "offered"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/one-popup.html"_qs, u"Refused"_qs);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *glyph = m_app.item(u"popupBlockedGlyph"_qs);
        QVERIFY(glyph);
        QTRY_VERIFY(glyph->isVisible());
        click(glyph);
        QQuickItem *address = nullptr;
        QTRY_VERIFY((address = m_app.item(u"popupBlockedAddress"_qs)) && address->isVisible());
        // The offer names the address in full, although the script asked with a relative one, so
        // the user sees where the pop-up leads.
        QCOMPARE(address->property("text").toString(), m_pages.url(u"/offered.html"_qs).toString());
        QQuickItem *openButton = m_app.item(u"openBlockedPopupButton"_qs);
        QQuickItem *allowButton = m_app.item(u"allowPopupsButton"_qs);
        QVERIFY(openButton && allowButton);
        QTRY_VERIFY(openButton->isVisible() && allowButton->isVisible());
        QTest::qWait(300); // the offer's entrance, for the screenshot
        m_app.screenshot(u"security-blocked-popup-offer"_qs);
        click(openButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        const QString opened = m_app.tabs().tabAt(1).id();
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(opened).title(), u"Offered"_qs, 30000);
        // Taking up the offer clears the mark on the page that asked. The reload below depends on
        // this, as it waits for the mark to be set again.
        QVERIFY(!m_app.tab(id).popupsBlocked());

        // Back on the page: refused again, then the site is allowed.
        m_app.tabs().closeTab(opened);
        QTRY_COMPARE(m_app.tabs().activeTabId(), id);
        m_app.shell()->reloadOrStop();
        // The title is still "Refused" from the first load and would match at once. The mark was
        // just cleared, so its return shows that the reloaded page has really tried again.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).popupsBlocked(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Refused"_qs, 30000);
        QTRY_VERIFY(glyph->isVisible());
        click(glyph);
        QTRY_VERIFY(allowButton->isVisible());
        click(allowButton);
        // Allowing the site also opens the pop-up that was just refused, which makes the second
        // tab here.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        // That tab is closed again, so the count of 2 after the next reload can only come from the
        // page's own window.open.
        m_app.tabs().closeTab(m_app.tabs().tabAt(1).id());
        QTRY_COMPARE(m_app.tabs().activeTabId(), id);
        m_app.shell()->reloadOrStop();
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Opened"_qs, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        QVERIFY(!m_app.tab(id).popupsBlocked());
        // Takes back the allowance, which would otherwise still hold in the tests that run after
        // this one.
        BrowserShellController::forgetPopupSites();
    }

    // A page opened from disk shows its own image, but its scripts cannot
    // read the file beside it, by any of the ways a page reads files.
    void localFilesKeptApart()
    {
        freshTab();
        // Page, picture and text file share one folder, which is the closest case: if reading is
        // refused here, it is not because the files lie in different places. The folder is removed
        // when the test ends.
        QTemporaryDir folder;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder.filePath(u"picture.png"_qs)));
        QFile secret(folder.filePath(u"secret.txt"_qs));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("the secret beside the page");
        // Both written files are closed before the page is loaded, so their content is on disk
        // when the engine reads them.
        secret.close();
        QFile page(folder.filePath(u"page.html"_qs));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // Four probes run independently and each stores one result; done writes the title only
        // when all 4 are in, in a fixed order. A probe ends as "read" if the text was seen and as
        // "refused" if access failed. The image counts as shown when its natural width is 40, the
        // width drawn above. The frame's load event comes either way, so its text is tested: a
        // null contentDocument leaves it null, which means "refused".
        page.write(
            "<!doctype html><title>Local</title><img id=pic src='picture.png'>"
            "<script>"
            "const results = {};"
            "const done = () => { if (Object.keys(results).length === 4) document.title = "
            "  ['image', 'fetch', 'xhr', 'frame'].map(k => k + ':' + results[k]).join(' '); };"
            "const pic = document.getElementById('pic');"
            "const shown = () => { results.image = pic.naturalWidth === 40 ? 'shown' : 'missing'; done(); };"
            "if (pic.complete) shown(); else { pic.onload = shown; pic.onerror = shown; }"
            "fetch('secret.txt').then(r => r.text()).then(t => { results.fetch = t.includes('secret') ? 'read' : "
            "'empty'; done(); },"
            "  () => { results.fetch = 'refused'; done(); });"
            "const x = new XMLHttpRequest();"
            "try { x.open('GET', 'secret.txt');"
            "  x.onload = () => { results.xhr = x.responseText.includes('secret') ? 'read' : 'empty'; done(); };"
            "  x.onerror = () => { results.xhr = 'refused'; done(); }; x.send(); }"
            "catch (e) { results.xhr = 'refused'; done(); }"
            "const f = document.createElement('iframe'); f.src = 'secret.txt';"
            "f.onload = () => { let text = null; try { text = f.contentDocument && f.contentDocument.body.innerText; }"
            "  catch (e) {} results.frame = text && text.includes('secret') ? 'read' : 'refused'; done(); };"
            "document.body.appendChild(f);"
            "</script>");
        page.close();
        const QString id = m_app.tabs().activeTabId();
        m_app.shell()->navigateToUrl(QUrl::fromLocalFile(page.fileName()).toString());
        // Waits for the form of the title first and compares the whole of it afterwards, so a
        // wrong result is printed with all four outcomes instead of ending as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).title().startsWith(u"image:"_qs), 30000);
        QCOMPARE(m_app.tab(id).title(), u"image:shown fetch:refused xhr:refused frame:refused"_qs);
    }

    // Both rows lead to the same page by different routes, markup and script, so one test body can
    // check them.
    void clickedNewWindows_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("target=_blank link") << QByteArray("<a class=full target=_blank href='/linked.html'>open</a>");
        QTest::newRow("window.open in a click handler")
            << QByteArray("<div class=full onclick=\"window.open('/linked.html')\">open</div>");
    }

    // A click that asks for a new window opens exactly one tab with the page.
    void clickedNewWindows()
    {
        QFETCH(QByteArray, element);
        freshTab();
        m_pages.setPage(u"/opener.html"_qs, fullPage("Opener", element));
        const QString id = m_app.tabs().activeTabId();
        open(u"/opener.html"_qs, u"Opener"_qs);
        if (QTest::currentTestFailed())
            return;
        clickPage(id);
        // The page before had one tab, so the new one is at index 1; its id is taken once and used
        // for the remaining checks.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        const QString opened = m_app.tabs().tabAt(1).id();
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(opened).title(), u"Linked"_qs, 30000);
        QCOMPARE(m_app.tab(opened).url(), m_pages.url(u"/linked.html"_qs).toString());
        // The count is compared again after the page has loaded, to catch a second tab opened late
        // by the same click.
        QCOMPARE(m_app.tabs().count(), 2);
        QVERIFY(!m_app.tab(id).popupsBlocked());
    }

    // Clicked javascript: and file: targets open nothing; a good link clicked
    // after them opens the only new tab.
    void clickedBadTargetsOpenNothing()
    {
        freshTab();
        // The three links share this style and differ only in their top, so each fills about a
        // third of the page: 0 to 33%, 33 to 66% and 66 to 99%.
        const QByteArray third = "position:fixed;left:0;width:100%;height:33%;display:block";
        m_pages.setPage(u"/targets.html"_qs,
                        fullPage("Targets", "<a style='" + third +
                                                ";top:0' target=_blank "
                                                "href=\"javascript:document.title='ran'\">js</a>"
                                                "<a style='" +
                                                third +
                                                ";top:33%' target=_blank href='file:///etc/hostname'>file</a>"
                                                "<a style='" +
                                                third + ";top:66%' target=_blank href='/linked.html'>good</a>"));
        const QString id = m_app.tabs().activeTabId();
        open(u"/targets.html"_qs, u"Targets"_qs);
        if (QTest::currentTestFailed())
            return;
        // The second argument picks the height of the click as a share of the page: 0.15 falls on
        // the javascript: link, 0.5 on the file: link and 0.85 on the good one.
        clickPage(id, 0.15);
        clickPage(id, 0.5);
        clickPage(id, 0.85);
        // The good link is clicked last, so its tab also marks the point at which the two earlier
        // clicks have had their chance. Had either opened a tab, the count would pass 2 or index 1
        // would hold another address.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(m_app.tabs().tabAt(1).id()).title(), u"Linked"_qs, 30000);
        QCOMPARE(m_app.tabs().count(), 2);
        // Checks the address as well as the title, which ties the only new tab to the third link.
        QCOMPARE(m_app.tabs().tabAt(1).url(), m_pages.url(u"/linked.html"_qs).toString());
    }
};

int main(int argc, char *argv[])
{
    return runShellSuite<PageRequestsE2ETest>(argc, argv);
}

#include "tst_pagerequests_e2e.moc"
