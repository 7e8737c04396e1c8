#include "ShellSuite.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "OmniboxController.h"
#include "ShortcutRouter.h"

#include <QImage>
#include <QJSEngine>
#include <QJSValue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;
using Place = ShortcutTable::FocusPlace;

namespace {
// A page that takes every key it is given for itself, as web apps with their
// own key bindings do, and names the last one in its title (modifier keys
// pressed on their own, which pages get too, are not named).
QByteArray greedyPage(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title +
           "</title></head><body style='background:#1d3557;color:#fff'>"
           "<h1>" +
           title +
           "</h1><script>"
           "addEventListener('keydown', e => { e.preventDefault(); e.stopPropagation();"
           " if (!['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) document.title = 'key ' + e.key; }, true);"
           "</script></body></html>";
}

// Tall enough to scroll; says so in its title when it is scrolled.
QByteArray tallPage(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title +
           "</title></head><body style='background:#234;color:#fff'>"
           "<h1>" +
           title +
           "</h1><div style='height:5000px'></div><script>"
           "addEventListener('scroll', () => { document.title = 'scrolled'; });"
           "</script></body></html>";
}

bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// What a key is expected to do, checked against the tabs before the key.
enum class Effect {
    NewTab,
    CloseTab,
    NextTab,
    PreviousTab,
    FirstTab,
    LastTab,
    NoTabChange,
    History,
    Bookmarks,
    Downloads,
    Settings,
    FocusAddressBar,
    Reload,
    Back,
    Forward,
    Find,
    ZoomIn,
    ZoomOut,
    ZoomReset,
};
} // namespace

Q_DECLARE_METATYPE(Effect)

// Keyboard habits in the real browser: the shortcuts the interface names and
// those every browser has, from a page, the address bar and the tab strip;
// the address bar's keys with real history; where the focus goes; find in
// page; the tab overview's filter. Real web views show pages from 127.0.0.1.
class HabitsE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit HabitsE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    QQuickItem *field() { return m_app.item(u"addressField"_qs); }
    QQuickItem *focused() { return m_app.window()->activeFocusItem(); }
    OmniboxController *omnibox()
    {
        QQuickItem *bar = m_app.item(u"addressBar"_qs);
        return bar ? bar->findChild<OmniboxController *>(u"omniboxController"_qs) : nullptr;
    }
    QQuickItem *view(const QString &tabId)
    {
        QQuickItem *page = m_app.webPage(tabId);
        return page ? page->property("view").value<QQuickItem *>() : nullptr;
    }
    bool pageHasFocus(const QString &tabId)
    {
        QQuickItem *v = view(tabId);
        return v && isInside(focused(), v);
    }
    QString url(const QString &path) const { return m_pages.url(path).toString(); }

    // Which of the matches at `boxes` (the page's [left, top, width, height]
    // of each, in order) the window shows in the current match's orange,
    // counted from 1; 0 when not exactly one is.
    int drawnCurrentMatch(const QString &tabId, const QJSValue &boxes)
    {
        QQuickItem *target = view(tabId);
        if (!target)
            return 0;
        const QImage shot = m_app.window()->grabWindow();
        // Page pixels to the window's: the page's zoom, then the screen's.
        const qreal zoom = target->property("zoomFactor").toReal();
        const qreal scale = shot.devicePixelRatio();
        int current = 0;
        const int count = boxes.property(u"length"_qs).toInt();
        for (int i = 0; i < count; ++i) {
            const QJSValue box = boxes.property(quint32(i));
            const QPointF origin =
                target->mapToScene(QPointF(box.property(0).toNumber(), box.property(1).toNumber()) * zoom);
            const QSizeF size(box.property(2).toNumber() * zoom, box.property(3).toNumber() * zoom);
            const QRect area = QRectF(origin * scale, size * scale).toAlignedRect().intersected(shot.rect());
            int orange = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Orange has a clearly lower green than the yellow of the
                    // other matches; both have little blue.
                    if (c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 110)
                        ++orange;
                }
            }
            if (orange * 4 > area.width() * area.height()) {
                if (current != 0)
                    return 0;
                current = i + 1;
            }
        }
        return current;
    }

    void key(QKeyCombination combination)
    {
        QTest::keyClick(m_app.window(), combination.key(), combination.keyboardModifiers());
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
    }

    // What `script` gives back in the page of `tabId` (undefined after ten
    // seconds without an answer).
    QJSValue evaluate(const QString &tabId, const QString &script)
    {
        QQuickItem *target = view(tabId);
        QJSEngine *engine = target ? qjsEngine(target) : nullptr;
        if (!engine)
            return {};
        QJSValue box = engine->newObject();
        const QJSValue callback =
            engine
                ->evaluate(
                    u"(function (box) { return function (result) { box.answered = true; box.value = result; }; })"_qs)
                .call({box});
        if (!QMetaObject::invokeMethod(target, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback)))
            return {};
        QTest::qWaitFor([&] { return box.property(u"answered"_qs).toBool(); }, 10000);
        return box.property(u"value"_qs);
    }

    void openAndWait(const QString &path, const QString &title)
    {
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

    // The stage most shortcut rows start from: pages A, B and C in three
    // tabs, B showing /b.html after /b0.html (so it can go back) and active.
    // Only what the last row undid is made again.
    void setStage()
    {
        shell()->setShowHistoryPanel(false);
        shell()->setShowBookmarksPanel(false);
        shell()->setShowDownloadsPanel(false);
        shell()->setShowSettings(false);
        shell()->setShowFindBar(false);
        shell()->setShowTabSwitcher(false);
        TabListNotifier &tabs = m_app.tabs();
        const QList<TabItem> open = tabs.tabs();
        for (const TabItem &t : open) {
            if (t.isBlank() && tabs.count() > 1)
                tabs.closeTab(t.id());
        }
        if (tabs.indexOf(m_b) >= 0 && m_app.tab(m_b).url() == url(u"/b0.html"_qs)) {
            // Forward again once the way back has ended; if that fails, B is
            // made again below.
            tabs.selectTab(m_b);
            if (QTest::qWaitFor([&] { return !m_app.tab(m_b).isLoading() && m_app.tab(m_b).canGoForward(); }, 20000)) {
                shell()->goForward();
                if (!QTest::qWaitFor(
                        [&] { return m_app.tab(m_b).url() == url(u"/b.html"_qs) && !m_app.tab(m_b).isLoading(); },
                        20000))
                    qWarning("tab B did not go forward; it is made again");
            }
        }
        const bool intact = tabs.count() == 3 && tabs.indexOf(m_b) == 1 && m_app.tab(m_b).url() == url(u"/b.html"_qs) &&
                            m_app.tab(m_b).title() == u"Page B"_qs && m_app.tab(m_b).canGoBack();
        if (!intact) {
            m_app.resetTabs();
            openAndWait(u"/a.html"_qs, u"Page A"_qs);
            tabs.addTab();
            m_b = tabs.activeTabId();
            openAndWait(u"/b0.html"_qs, u"Page B0"_qs);
            openAndWait(u"/b.html"_qs, u"Page B"_qs);
            QTRY_VERIFY(m_app.tab(m_b).canGoBack());
            tabs.addTab();
            openAndWait(u"/c.html"_qs, u"Page C"_qs);
        }
        QCOMPARE(tabs.count(), 3);
        tabs.selectTab(m_b);
        QTRY_VERIFY(view(m_b) && view(m_b)->isVisible());
        view(m_b)->setProperty("zoomFactor", 1.0);
        QTRY_VERIFY(qFuzzyCompare(view(m_b)->property("zoomFactor").toReal(), 1.0));
        QTRY_COMPARE(field()->property("text").toString(), url(u"/b.html"_qs));
    }

    // Puts the keyboard focus at `place` and checks the router sees it there.
    void focusAt(Place place)
    {
        switch (place) {
        case Place::Page:
            view(m_b)->forceActiveFocus();
            QTRY_VERIFY(pageHasFocus(m_b));
            break;
        case Place::AddressBar:
            field()->forceActiveFocus();
            QTRY_VERIFY(field()->hasActiveFocus());
            break;
        case Place::TabStrip:
            m_app.item(u"draggableTabBar"_qs)->forceActiveFocus();
            QTRY_VERIFY(m_app.item(u"draggableTabBar"_qs)->hasActiveFocus());
            break;
        default:
            QFAIL("no such place in the shell");
        }
        QCOMPARE(ShortcutRouter::placeOf(focused()), place);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const char *name : {"a", "b0", "b", "c"}) {
            const QByteArray title = "Page " + QByteArray(name).toUpper();
            m_pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)), greedyPage(title));
        }
        m_pages.setPage(u"/tall.html"_qs, tallPage("Tall Page"));
        m_pages.setPage(u"/find.html"_qs, "<!doctype html><html><head><title>Find Page</title></head>"
                                          "<body style='background:#fff;color:#000;font-size:24px'>"
                                          "<p>A needle here.</p><p>Hay, hay, and a needle there.</p><p>Last needle.</p>"
                                          "</body></html>");
        m_pages.setPage(u"/habit-one.html"_qs, tallPage("Habit One"));
        m_pages.setPage(u"/habit-two.html"_qs, tallPage("Habit Two"));
        // Accepts and never answers: a load that stays under way.
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        QObject::connect(&m_silent, &QTcpServer::newConnection, &m_silent, [this] {
            while (QTcpSocket *socket = m_silent.nextPendingConnection())
                socket->setParent(&m_silent);
        });

        QVERIFY(m_app.start());
        QVERIFY(shell());
    }

    // Start-up shows one blank tab, and the address bar has the keyboard,
    // without a list over the dashboard.
    void startUpFocusesTheAddressBar()
    {
        QTRY_VERIFY(field()->hasActiveFocus());
        QVERIFY(!omnibox()->showSuggestions());
    }

    void shortcuts_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QKeyCombination>("combination");
        QTest::addColumn<Effect>("effect");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const struct
        {
            const char *name;
            QKeyCombination combination;
            Effect effect;
        } keys[] = {
            {"Ctrl+T", QKeyCombination(ctrl, Qt::Key_T), Effect::NewTab},
            {"Ctrl+H", QKeyCombination(ctrl, Qt::Key_H), Effect::History},
            {"Ctrl+B", QKeyCombination(ctrl, Qt::Key_B), Effect::Bookmarks},
            {"Ctrl+J", QKeyCombination(ctrl, Qt::Key_J), Effect::Downloads},
            {"Ctrl+Shift+Del", QKeyCombination(ctrlShift, Qt::Key_Delete), Effect::Settings},
            {"Ctrl+W", QKeyCombination(ctrl, Qt::Key_W), Effect::CloseTab},
            {"Ctrl+F4", QKeyCombination(ctrl, Qt::Key_F4), Effect::CloseTab},
            {"Ctrl+Tab", QKeyCombination(ctrl, Qt::Key_Tab), Effect::NextTab},
            {"Ctrl+PgDown", QKeyCombination(ctrl, Qt::Key_PageDown), Effect::NextTab},
            {"Ctrl+Shift+Tab", QKeyCombination(ctrlShift, Qt::Key_Tab), Effect::PreviousTab},
            {"Ctrl+Shift+Backtab", QKeyCombination(ctrlShift, Qt::Key_Backtab), Effect::PreviousTab},
            {"Ctrl+PgUp", QKeyCombination(ctrl, Qt::Key_PageUp), Effect::PreviousTab},
            {"Ctrl+1", QKeyCombination(ctrl, Qt::Key_1), Effect::FirstTab},
            {"Ctrl+3", QKeyCombination(ctrl, Qt::Key_3), Effect::LastTab},
            {"Ctrl+5 past the last tab", QKeyCombination(ctrl, Qt::Key_5), Effect::NoTabChange},
            {"Ctrl+9", QKeyCombination(ctrl, Qt::Key_9), Effect::LastTab},
            {"Ctrl+L", QKeyCombination(ctrl, Qt::Key_L), Effect::FocusAddressBar},
            {"Alt+D", QKeyCombination(Qt::AltModifier, Qt::Key_D), Effect::FocusAddressBar},
            {"F6", QKeyCombination(Qt::Key_F6), Effect::FocusAddressBar},
            {"Ctrl+R", QKeyCombination(ctrl, Qt::Key_R), Effect::Reload},
            {"F5", QKeyCombination(Qt::Key_F5), Effect::Reload},
            {"Alt+Left", QKeyCombination(Qt::AltModifier, Qt::Key_Left), Effect::Back},
            {"Alt+Right", QKeyCombination(Qt::AltModifier, Qt::Key_Right), Effect::Forward},
            {"Ctrl+F", QKeyCombination(ctrl, Qt::Key_F), Effect::Find},
            {"Ctrl+Plus", QKeyCombination(ctrlShift, Qt::Key_Plus), Effect::ZoomIn},
            {"Ctrl+=", QKeyCombination(ctrl, Qt::Key_Equal), Effect::ZoomIn},
            {"Ctrl+Minus", QKeyCombination(ctrl, Qt::Key_Minus), Effect::ZoomOut},
            {"Ctrl+0", QKeyCombination(ctrl, Qt::Key_0), Effect::ZoomReset},
        };
        const struct
        {
            const char *name;
            Place place;
        } places[] = {{"page", Place::Page}, {"address bar", Place::AddressBar}, {"tab strip", Place::TabStrip}};
        for (const auto &at : places) {
            for (const auto &k : keys)
                QTest::addRow("%s, %s", at.name, k.name) << at.place << k.combination << k.effect;
        }
    }

    // Every shortcut from each place the focus can be in the shell. The page
    // takes every key it gets for itself, and the browser's keys still work.
    void shortcuts()
    {
        QFETCH(Place, place);
        QFETCH(QKeyCombination, combination);
        QFETCH(Effect, effect);

        setStage();
        if (QTest::currentTestFailed())
            return;
        TabListNotifier &tabs = m_app.tabs();
        QQuickItem *bView = view(m_b);
        if (effect == Effect::Forward) {
            shell()->goBack();
            QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(m_b).url() == url(u"/b0.html"_qs) && !m_app.tab(m_b).isLoading(), 30000);
            QTRY_VERIFY(m_app.tab(m_b).canGoForward());
        }
        if (effect == Effect::ZoomReset) {
            bView->setProperty("zoomFactor", 1.5);
            QTRY_VERIFY(qFuzzyCompare(bView->property("zoomFactor").toReal(), 1.5));
        }
        focusAt(place);
        const int index = tabs.activeIndex();
        const QStringList before = [&] {
            QStringList ids;
            for (const TabItem &t : tabs.tabs())
                ids.append(t.id());
            return ids;
        }();
        const int reloads = m_pages.requestCount(u"/b.html"_qs);

        key(combination);

        switch (effect) {
        case Effect::NewTab:
            QCOMPARE(tabs.count(), 4);
            QVERIFY(tabs.activeTab().isBlank());
            QTRY_VERIFY(field()->hasActiveFocus());
            QVERIFY(!omnibox()->showSuggestions());
            break;
        case Effect::CloseTab:
            // The page is asked first whether it may go.
            QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 2, 15000);
            QCOMPARE(tabs.indexOf(m_b), -1);
            QTRY_VERIFY(!m_app.webPage(m_b));
            break;
        case Effect::NextTab:
            QCOMPARE(tabs.activeTabId(), before.at((index + 1) % 3));
            break;
        case Effect::PreviousTab:
            QCOMPARE(tabs.activeTabId(), before.at((index + 2) % 3));
            break;
        case Effect::FirstTab:
            QCOMPARE(tabs.activeTabId(), before.first());
            break;
        case Effect::LastTab:
            QCOMPARE(tabs.activeTabId(), before.last());
            break;
        case Effect::NoTabChange:
            QCOMPARE(tabs.activeTabId(), m_b);
            QCOMPARE(tabs.count(), 3);
            break;
        case Effect::History:
            QVERIFY(shell()->showHistoryPanel());
            break;
        case Effect::Bookmarks:
            QVERIFY(shell()->showBookmarksPanel());
            break;
        case Effect::Downloads:
            QVERIFY(shell()->showDownloadsPanel());
            break;
        case Effect::Settings:
            QVERIFY(shell()->showSettings());
            break;
        case Effect::FocusAddressBar:
            QTRY_VERIFY(field()->hasActiveFocus());
            QCOMPARE(field()->property("selectedText").toString(), url(u"/b.html"_qs));
            break;
        case Effect::Reload:
            QTRY_COMPARE_WITH_TIMEOUT(m_pages.requestCount(u"/b.html"_qs), reloads + 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_app.tab(m_b).isLoading(), 30000);
            break;
        case Effect::Back:
            QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(m_b).url() == url(u"/b0.html"_qs) && !m_app.tab(m_b).isLoading(), 30000);
            break;
        case Effect::Forward:
            QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(m_b).url() == url(u"/b.html"_qs) && !m_app.tab(m_b).isLoading(), 30000);
            break;
        case Effect::Find:
            QVERIFY(shell()->showFindBar());
            QTRY_VERIFY(m_app.item(u"findField"_qs)->hasActiveFocus());
            break;
        case Effect::ZoomIn:
            QTRY_VERIFY(qFuzzyCompare(bView->property("zoomFactor").toReal(), 1.1));
            break;
        case Effect::ZoomOut:
            QTRY_VERIFY(qFuzzyCompare(bView->property("zoomFactor").toReal(), 0.9));
            break;
        case Effect::ZoomReset:
            QTRY_VERIFY(qFuzzyCompare(bView->property("zoomFactor").toReal(), 1.0));
            break;
        }
        // None of the browser's keys reached the page, which names any key
        // it gets in its title.
        if (m_app.tabs().indexOf(m_b) >= 0)
            QVERIFY2(!m_app.tab(m_b).title().startsWith(u"key "_qs), qPrintable(m_app.tab(m_b).title()));
    }

    // Keys that are not the browser's reach the page, whatever it does with
    // them; the menu's Ctrl+Shift+N has no action, as its entry has none.
    void otherKeysReachThePage_data()
    {
        QTest::addColumn<QKeyCombination>("combination");
        QTest::addColumn<QString>("title");

        QTest::newRow("x") << QKeyCombination(Qt::Key_X) << u"key x"_qs;
        QTest::newRow("Ctrl+Shift+N") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N)
                                      << u"key N"_qs;
        QTest::newRow("Escape on a loaded page") << QKeyCombination(Qt::Key_Escape) << u"key Escape"_qs;
    }

    void otherKeysReachThePage()
    {
        QFETCH(QKeyCombination, combination);
        QFETCH(QString, title);
        setStage();
        focusAt(Place::Page);
        key(combination);
        // The page names the key as the engine spells it; letter case
        // depends on how the modifiers are read.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(m_b).title().toLower(), title.toLower(), 20000);
        QCOMPARE(m_app.tabs().count(), 3);
        QCOMPARE(m_app.tabs().activeTabId(), m_b);
    }

    void escapeStopsALoad_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("page") << Place::Page;
        QTest::newRow("tab strip") << Place::TabStrip;
    }

    void escapeStopsALoad()
    {
        QFETCH(Place, place);
        setStage();
        const QString silent = u"http://127.0.0.1:%1/never"_qs.arg(m_silent.serverPort());
        shell()->navigateToUrl(silent);
        QTRY_VERIFY(m_app.tab(m_b).isLoading());
        focusAt(place);
        key(QKeyCombination(Qt::Key_Escape));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.tab(m_b).isLoading(), 20000);
        QCOMPARE(m_app.tab(m_b).url(), url(u"/b.html"_qs));
    }

    // Ctrl+F on a page: the find bar counts the matches and steps through
    // them; Escape closes it, drops the highlights and gives the page the
    // keyboard back.
    void findInPage()
    {
        m_app.resetTabs();
        const QString id = m_app.tabs().activeTabId();
        openAndWait(u"/find.html"_qs, u"Find Page"_qs);
        view(id)->forceActiveFocus();
        QTRY_VERIFY(pageHasFocus(id));

        key(QKeyCombination(Qt::ControlModifier, Qt::Key_F));
        QQuickItem *bar = m_app.item(u"findBar"_qs);
        QQuickItem *count = m_app.item(u"findCount"_qs);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(m_app.item(u"findField"_qs)->hasActiveFocus());
        type(u"needle"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(count->property("text").toString(), u"1/3"_qs, 20000);
        QVERIFY(count->isVisible());
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_COMPARE(count->property("text").toString(), u"2/3"_qs);
        key(QKeyCombination(Qt::Key_F3));
        QTRY_COMPARE(count->property("text").toString(), u"3/3"_qs);
        key(QKeyCombination(Qt::ShiftModifier, Qt::Key_F3));
        QTRY_COMPARE(count->property("text").toString(), u"2/3"_qs);
        click(m_app.item(u"findNextButton"_qs));
        QTRY_COMPARE(count->property("text").toString(), u"3/3"_qs);
        // The page draws the count's match as the current one (orange), the
        // others as plain matches (yellow); the screenshot shows that frame.
        const QJSValue boxes =
            evaluate(id, u"(() => { const boxes = [];"
                         " const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                         " for (let node; (node = walker.nextNode());) {"
                         "  for (let at = node.data.indexOf('needle'); at >= 0;"
                         "       at = node.data.indexOf('needle', at + 1)) {"
                         "   const range = document.createRange(); range.setStart(node, at);"
                         "   range.setEnd(node, at + 6); const r = range.getBoundingClientRect();"
                         "   boxes.push([r.left, r.top, r.width, r.height]); } }"
                         " return boxes; })()"_qs);
        QCOMPARE(boxes.property(u"length"_qs).toInt(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(drawnCurrentMatch(id, boxes), 3, 10000);
        m_app.screenshot(u"habits-find-bar"_qs);
        key(QKeyCombination(Qt::ShiftModifier, Qt::Key_F3));
        QTRY_COMPARE(count->property("text").toString(), u"2/3"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(drawnCurrentMatch(id, boxes), 2, 10000);

        QTest::keyClick(m_app.window(), Qt::Key_Backspace);
        type(u"zz"_qs);
        QTRY_COMPARE(count->property("text").toString(), u"0/0"_qs);

        key(QKeyCombination(Qt::Key_Escape));
        QVERIFY(!shell()->showFindBar());
        QTRY_VERIFY(!bar->isVisible());
        QTRY_VERIFY(pageHasFocus(id));

        // Opening again searches the last text again.
        key(QKeyCombination(Qt::ControlModifier, Qt::Key_F));
        QTRY_VERIFY(m_app.item(u"findField"_qs)->hasActiveFocus());
        QCOMPARE(m_app.item(u"findField"_qs)->property("selectedText").toString(), u"needlzz"_qs);
        click(m_app.item(u"findCloseButton"_qs));
        QTRY_VERIFY(!bar->isVisible());
    }

    // Enter in the address bar of a blank tab opens the page, and the page
    // has the keyboard: a key scrolls it.
    void enterHandsTheNewPageTheKeys()
    {
        m_app.resetTabs();
        const QString id = m_app.tabs().activeTabId();
        QTRY_VERIFY(field()->hasActiveFocus());
        const QString tall = url(u"/tall.html"_qs);
        type(tall);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == tall && !m_app.tab(id).isLoading(), 30000);
        QTRY_COMPARE(m_app.tab(id).title(), u"Tall Page"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(pageHasFocus(id), 20000);
        QCOMPARE(evaluate(id, u"scrollY"_qs).toInt(), 0);

        key(QKeyCombination(Qt::Key_PageDown));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"scrolled"_qs, 10000);
        QVERIFY(evaluate(id, u"scrollY"_qs).toInt() > 0);
    }

    // Up, Down, Enter and Escape over suggestions from real history, and the
    // focus after Enter: the page scrolls with the keyboard.
    void addressBarKeysWithHistory()
    {
        await(LocalDatabase::db().clearHistory());
        m_app.resetTabs();
        openAndWait(u"/habit-one.html"_qs, u"Habit One"_qs);
        openAndWait(u"/habit-two.html"_qs, u"Habit Two"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(await(LocalDatabase::db().allHistory()).size(), 2, 10000);
        const QString one = url(u"/habit-one.html"_qs);
        const QString two = url(u"/habit-two.html"_qs);

        key(QKeyCombination(Qt::ControlModifier, Qt::Key_T));
        const QString id = m_app.tabs().activeTabId();
        QTRY_VERIFY(field()->hasActiveFocus());
        type(u"habit"_qs);
        // The answer for the whole text: an earlier one (the latest history
        // shown on focus, or a prefix) also has two rows, and the last answer
        // to arrive clears a highlight made before it.
        QTRY_VERIFY(!omnibox()->isQueryInFlight());
        QTRY_COMPARE(omnibox()->suggestions()->count(), 2);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = m_app.item(u"suggestionRow:1"_qs)) && row->isVisible());

        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QCOMPARE(omnibox()->highlight(), 0);
        QCOMPARE(field()->property("text").toString(), one);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        QCOMPARE(omnibox()->highlight(), 1);
        QCOMPARE(field()->property("text").toString(), two);
        QTRY_VERIFY(m_app.item(u"suggestionRow:1"_qs)->property("highlighted").toBool());
        m_app.screenshot(u"habits-omnibox-highlight"_qs);

        // Escape: the list closes and the typed text is back; again: the
        // page's address (none on a blank tab).
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QVERIFY(!omnibox()->showSuggestions());
        QCOMPARE(field()->property("text").toString(), u"habit"_qs);
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QCOMPARE(field()->property("text").toString(), QString());
        QVERIFY(field()->hasActiveFocus());

        // Type again, pick the second row with Up, open it with Enter.
        type(u"habit"_qs);
        QTRY_VERIFY(!omnibox()->isQueryInFlight());
        QTRY_COMPARE(omnibox()->suggestions()->count(), 2);
        QTRY_VERIFY(omnibox()->showSuggestions());
        QTest::keyClick(m_app.window(), Qt::Key_Up);
        QCOMPARE(field()->property("text").toString(), two);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == two && !m_app.tab(id).isLoading(), 30000);
        QCOMPARE(m_app.tabs().activeTabId(), id);

        // The page's view has the focus: the field has stopped blinking.
        QTRY_VERIFY_WITH_TIMEOUT(pageHasFocus(id), 20000);
        QVERIFY(!field()->hasActiveFocus());

        // Leaving the field with a click on the page, with text typed and
        // nothing opened, gives the page's address back once the list is gone.
        key(QKeyCombination(Qt::ControlModifier, Qt::Key_L));
        QTRY_VERIFY(field()->hasActiveFocus());
        type(u"habit o"_qs);
        QTRY_VERIFY(omnibox()->showSuggestions());
        click(view(id));
        QTRY_VERIFY(!omnibox()->showSuggestions());
        QTRY_COMPARE(field()->property("text").toString(), two);
        QCOMPARE(m_app.tab(id).url(), two);
    }

    // Clicking a suggestion opens it and hands the page the keyboard.
    void clickedSuggestionFocusesThePage()
    {
        m_app.resetTabs();
        const QString id = m_app.tabs().activeTabId();
        QTRY_VERIFY(field()->hasActiveFocus());
        click(field());
        type(u"habit one"_qs);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = m_app.item(u"suggestionRow:0"_qs)) && row->isVisible());
        QTRY_COMPARE(omnibox()->suggestions()->count(), 1);
        // The row drawn for the answer, not one left from the list before.
        QTRY_VERIFY((row = m_app.item(u"suggestionRow:0"_qs)) && row->isVisible() &&
                    row->property("url").toString() == url(u"/habit-one.html"_qs));
        click(row);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == url(u"/habit-one.html"_qs) && !m_app.tab(id).isLoading(),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pageHasFocus(id), 20000);
    }

    // A new blank tab from the "+" button and from the menu: the address bar
    // has the focus; going back to a page tab hands the keyboard to it.
    void newTabFocusesTheAddressBar()
    {
        m_app.resetTabs();
        const QString first = m_app.tabs().activeTabId();
        openAndWait(u"/tall.html"_qs, u"Tall Page"_qs);
        view(first)->forceActiveFocus();
        QTRY_VERIFY(pageHasFocus(first));

        click(m_app.item(u"newTabButton"_qs));
        QCOMPARE(m_app.tabs().count(), 2);
        QTRY_VERIFY(field()->hasActiveFocus());
        QVERIFY(!omnibox()->showSuggestions());

        m_app.tabs().selectTab(first);
        QTRY_VERIFY(pageHasFocus(first));

        click(m_app.item(u"mainMenuButton"_qs));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = m_app.item(u"menuEntry:new_tab"_qs)) && entry->isVisible());
        click(entry);
        QCOMPARE(m_app.tabs().count(), 3);
        QTRY_VERIFY(field()->hasActiveFocus());
    }

    // The overview: its filter has the focus, Enter opens the only match,
    // no match is said, Escape closes it and the page gets the keyboard.
    void tabOverviewKeys()
    {
        setStage();
        shell()->setShowTabSwitcher(true);
        QQuickItem *overlay = nullptr;
        QTRY_VERIFY((overlay = m_app.item(u"tabSwitcherOverlay"_qs)));
        QQuickItem *input = ShellFixture::findItem(overlay, u"tabFilterInput"_qs);
        QTRY_VERIFY(input->hasActiveFocus());
        type(u"zzz"_qs);
        QQuickItem *noMatch = ShellFixture::findItem(overlay, u"tabFilterNoMatch"_qs);
        QTRY_VERIFY(noMatch->isVisible());
        QCOMPARE(noMatch->property("text").toString(), u"No open tabs match"_qs);
        m_app.screenshot(u"habits-overview-no-match"_qs);

        key(QKeyCombination(Qt::Key_Escape));
        QVERIFY(!shell()->showTabSwitcher());
        QTRY_VERIFY(!m_app.item(u"tabSwitcherOverlay"_qs));
        QTRY_VERIFY(pageHasFocus(m_b));

        shell()->setShowTabSwitcher(true);
        QTRY_VERIFY((overlay = m_app.item(u"tabSwitcherOverlay"_qs)));
        QTRY_VERIFY(ShellFixture::findItem(overlay, u"tabFilterInput"_qs)->hasActiveFocus());
        type(u"PAGE A"_qs);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY(!shell()->showTabSwitcher());
        QCOMPARE(m_app.tab(m_app.tabs().activeTabId()).title(), u"Page A"_qs);
        QTRY_VERIFY(pageHasFocus(m_app.tabs().activeTabId()));
    }

private:
    PageServer m_pages;
    QTcpServer m_silent;
    // The stage's tab B.
    QString m_b;
};

int main(int argc, char *argv[])
{
    return runShellSuite<HabitsE2ETest>(argc, argv);
}

#include "tst_habits_e2e.moc"
