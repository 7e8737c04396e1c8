#include "ShellSuite.h"
#include "WindowController.h"

#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
QByteArray habitPage(const QByteArray &title, const QByteArray &extra = {})
{
    return "<!doctype html><html><head><title>" + title +
           "</title><style>html,body{margin:0;height:100%;background:#1d3557;color:#fff}</style></head><body>" + title +
           extra + "</body></html>";
}

// A page that guards leaving once it has been clicked (the engine asks only
// for pages the user has touched), and says so in its title.
const QByteArray guarded =
    habitPage("Draft", "<script>onbeforeunload = e => { e.preventDefault(); e.returnValue = 'x'; };"
                       "onclick = () => { document.title = 'Touched'; };</script>");

QPoint middleOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
} // namespace

// Everyday tab habits in the real browser: reopening closed tabs, dragging
// tabs into another order, and pages that guard leaving when their tab or
// the window is closed.
class TabHabitsE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit TabHabitsE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    QQuickItem *tile(const QString &id) { return m_app.item(u"tabTile:"_qs + id); }
    QStringList order()
    {
        QStringList ids;
        for (const TabItem &tab : m_app.tabs().tabs())
            ids.append(tab.id());
        return ids;
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(m_app.window(), key, modifiers); }
    QQuickItem *dialogOf(const QString &tabId)
    {
        return ShellFixture::findItem(m_app.webPage(tabId), u"pageDialog"_qs);
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item);
        QTest::mouseClick(m_app.window(), button, {}, middleOf(item));
    }

    // Waits for the page's question, then answers it with its button
    // ("Stay" or "Leave") once the dialog is laid out, as a person reads it
    // first; and gives the page a moment to take the answer in.
    void answer(QQuickItem *dialog, bool leave)
    {
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QCOMPARE(dialog->property("kind").toString(), u"leave"_qs);
        QTest::qWait(300);
        click(ShellFixture::findItem(dialog, leave ? u"pageDialogAccept"_qs : u"pageDialogReject"_qs));
        QTRY_VERIFY(!dialog->isVisible());
        QTest::qWait(300);
    }

    // A second tab showing the guarded page, touched so that it asks; the
    // first tab shows page A. Returns the guarded tab's id.
    QString openGuardedPage()
    {
        m_app.shell()->navigateToUrl(m_pages.url(u"/a.html"_qs).toString());
        m_app.tabs().addTab();
        const QString id = m_app.tabs().activeTabId();
        if (!m_app.openAndWait(m_pages.url(u"/guard.html"_qs), u"Draft"_qs))
            return {};
        for (int i = 0; i < 10 && m_app.tab(id).title() != u"Touched"_qs; ++i) {
            QQuickItem *view = m_app.webPage(id);
            QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, middleOf(view));
            QTest::qWaitFor([&] { return m_app.tab(id).title() == u"Touched"_qs; }, 2000);
        }
        return m_app.tab(id).title() == u"Touched"_qs ? id : QString();
    }

    // Closes the tab `id` the way `how` names.
    void closeTab(const QString &how, const QString &id)
    {
        if (how == u"Ctrl+W"_qs) {
            m_app.tabs().selectTab(id);
            keys(Qt::Key_W, Qt::ControlModifier);
        } else if (how == u"close button"_qs) {
            QTest::mouseMove(m_app.window(), middleOf(tile(id)));
            QQuickItem *button = ShellFixture::findItem(tile(id), u"tabCloseButton"_qs);
            QTRY_VERIFY(button->isVisible());
            click(button);
        } else {
            click(tile(id), Qt::MiddleButton);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const char *name : {"a", "b", "c"})
            m_pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)), habitPage("Page " + QByteArray(name).toUpper()));
        m_pages.setPage(u"/guard.html"_qs, guarded);
        QVERIFY(m_app.start());
    }

    void init()
    {
        m_app.resetTabs();
        QTest::mouseMove(m_app.window(), QPoint(600, 400));
    }

    // Ctrl+Shift+T after closing two tabs brings them back, the last closed
    // first, each at its old place with its page.
    void reopenClosedTabs()
    {
        const QStringList ids = m_app.openThreePages(m_pages);
        QCOMPARE(ids.size(), 3);
        m_app.tabs().selectTab(ids.at(1));
        keys(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(m_app.tabs().count(), 2);
        m_app.tabs().selectTab(ids.at(0));
        keys(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(m_app.tabs().count(), 1);
        keys(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(order(), (QStringList{ids.at(0), ids.at(2)}));
        keys(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(order(), ids);
        QCOMPARE(m_app.tabs().activeTabId(), ids.at(1));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(ids.at(1)).title() == u"Page B"_qs && !m_app.tab(ids.at(1)).isLoading() &&
                                     m_app.tab(ids.at(1)).controller(),
                                 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(ids.at(0)).title(), u"Page A"_qs, 60000);
    }

    // A tile dragged sideways by hand (small moves) takes its new place, the
    // others making room; the window stays where it is.
    void dragReordersTabs()
    {
        const QStringList ids = m_app.openThreePages(m_pages);
        QCOMPARE(ids.size(), 3);
        QQuickItem *first = tile(ids.at(0));
        QVERIFY(first);
        const QPoint windowAt = m_app.window()->position();
        const QPoint start = middleOf(first);
        QTest::mousePress(m_app.window(), Qt::LeftButton, {}, start);
        for (int dx = 10; dx <= 300; dx += 10) {
            QTest::mouseMove(m_app.window(), start + QPoint(dx, dx % 30 == 0 ? 1 : 0));
            QTest::qWait(10);
            if (dx == 150)
                m_app.screenshot(u"tabs-drag"_qs);
        }
        QTest::mouseRelease(m_app.window(), Qt::LeftButton, {}, start + QPoint(300, 0));
        QTRY_COMPARE(order(), (QStringList{ids.at(1), ids.at(0), ids.at(2)}));
        QCOMPARE(m_app.window()->position(), windowAt);
        // The keys move the active tab (C) too.
        keys(Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(order(), (QStringList{ids.at(1), ids.at(2), ids.at(0)}));
        // The pages stayed with their tabs.
        QCOMPARE(m_app.tab(ids.at(0)).title(), u"Page A"_qs);
        QCOMPARE(m_app.tabs().activeTab().title(), u"Page C"_qs);
    }

    void guardAsksBeforeATabCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+W") << u"Ctrl+W"_qs;
        QTest::newRow("close button") << u"close button"_qs;
        QTest::newRow("middle click") << u"middle click"_qs;
    }

    // "Stay" keeps the tab and its page; "Leave" closes it.
    void guardAsksBeforeATabCloses()
    {
        QFETCH(QString, how);
        const QString id = openGuardedPage();
        QVERIFY(!id.isEmpty());
        // From the other tab, so the question brings its own tab forward.
        if (how != u"Ctrl+W"_qs)
            m_app.tabs().selectTab(m_app.tabs().tabAt(0).id());
        closeTab(how, id);
        QQuickItem *dialog = dialogOf(id);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QCOMPARE(m_app.tabs().activeTabId(), id);
        if (how == u"close button"_qs)
            m_app.screenshot(u"tabs-guard"_qs);
        answer(dialog, false);
        QCOMPARE(m_app.tabs().count(), 2);
        QCOMPARE(m_app.tab(id).title(), u"Touched"_qs);

        closeTab(how, id);
        answer(dialog, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 1, 15000);
        QCOMPARE(m_app.tabs().activeTab().title(), u"Page A"_qs);
    }

    // Closing the window asks a guarded page in a background tab, showing
    // it; "Stay" keeps the window and every tab, "Leave" closes the window.
    // Runs last: the window is gone afterwards.
    void guardAsksBeforeTheWindowCloses()
    {
        const QString id = openGuardedPage();
        QVERIFY(!id.isEmpty());
        const QString other = m_app.tabs().tabAt(0).id();
        m_app.tabs().selectTab(other);
        QQuickWindow *window = m_app.window();
        m_app.services().window()->close();
        QQuickItem *dialog = dialogOf(id);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QCOMPARE(m_app.tabs().activeTabId(), id);
        answer(dialog, false);
        QVERIFY(window->isVisible());
        QCOMPARE(m_app.tabs().count(), 2);

        m_app.services().window()->close();
        answer(dialog, true);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
        // The tabs stay for the next start.
        QCOMPARE(m_app.tabs().count(), 2);
    }

private:
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<TabHabitsE2ETest>(argc, argv);
}

#include "tst_tabhabits_e2e.moc"
