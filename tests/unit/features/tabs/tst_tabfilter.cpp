/*
 * Tests a text filter over the tab list, from the plain matching rule up to a model set up the way
 * QML does it. Tabs flow from a TabListNotifier through setSourceModel() into the filter model,
 * and setQuery() decides which rows remain; the tests read titles and counts back from the filter
 * side. Later changes to the list must reach the filtered rows without setting the query again.
 * The list is declared before the model in each test, so the model that refers to it is destroyed
 * first.
 */
#include "QmlSingletons.h"
#include "TabFilterModel.h"
#include "TabListNotifier.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;

namespace {
// Reads through the filter's own indexes, so a wrong mapping from filtered rows to list rows shows
// up as a wrong title.
QStringList shownTitles(const TabFilterModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.index(row, 0).data(TabListNotifier::TitleRole).toString());
    return titles;
}
} // namespace

// The overview's filter over the live tab list.
class TabFilterTest : public QObject
{
    Q_OBJECT

private:
    // Tabs "Alpha Page" (alpha.test), "Beta" (EXAMPLE.org), a blank tab and
    // "Two Words"; returns their ids.
    QStringList fill(TabListNotifier &tabs)
    {
        // The empty pair stands for the blank tab, which keeps the title "New Tab" and the address
        // about:blank.
        const QList<std::pair<QString, QString>> pages = {
            {u"Alpha Page"_qs, u"http://alpha.test/one"_qs},
            {u"Beta"_qs, u"https://EXAMPLE.org/Path"_qs},
            {},
            {u"Two Words"_qs, u"http://d.test/"_qs},
        };
        QStringList ids;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // A new list already holds one blank tab, so the first page goes into that one.
            // addTab() makes the new tab active, which is why activeTabId() names the right tab
            // each time round.
            if (i > 0)
                tabs.addTab();
            ids.append(tabs.activeTabId());
            if (!pages[i].first.isEmpty())
                tabs.updateTab(ids.last(), TabItem::Change{.url = pages[i].second, .title = pages[i].first});
        }
        return ids;
    }

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");

        QTest::newRow("empty query matches all") << QString() << u"x"_qs << u"y"_qs << true;
        QTest::newRow("upper-case query, lower-case title") << u"ALPHA"_qs << u"alpha page"_qs << u"u"_qs << true;
        QTest::newRow("lower-case query, upper-case address")
            << u"example"_qs << u"t"_qs << u"https://EXAMPLE.org"_qs << true;
        // The query is used untrimmed, so a lone space looks for a real space: "Two Words" has
        // one, "Beta" and its address have none.
        QTest::newRow("lone space, title with space") << u" "_qs << u"Two Words"_qs << u"http://d.test/"_qs << true;
        QTest::newRow("lone space, nothing with space") << u" "_qs << u"Beta"_qs << u"http://b.test/"_qs << false;
        QTest::newRow("untrimmed query") << u" beta"_qs << u"Beta"_qs << u"http://b.test/"_qs << false;
        QTest::newRow("no match") << u"zzz"_qs << u"Beta"_qs << u"http://b.test/"_qs << false;
        // Case is ignored beyond ASCII too: "Ü" must match "ü".
        QTest::newRow("non-ASCII case") << u"ÜBER"_qs << u"über uns"_qs << u"http://u.test/"_qs << true;
    }

    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(TabFilterModel::matches(query, title, url), expected);
    }

    void filtersTheListInOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("empty") << QString()
                               << QStringList{u"Alpha Page"_qs, u"Beta"_qs, u"New Tab"_qs, u"Two Words"_qs};
        QTest::newRow("space") << u" "_qs << QStringList{u"Alpha Page"_qs, u"New Tab"_qs, u"Two Words"_qs};
        // The blank tab's title has no "about:", so this row matches by address alone, and across
        // case.
        QTest::newRow("address") << u"ABOUT:"_qs << QStringList{u"New Tab"_qs};
        QTest::newRow("none") << u"zzz"_qs << QStringList{};
    }

    void filtersTheListInOrder()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        TabListNotifier tabs(nullptr);
        fill(tabs);
        TabFilterModel model;
        // The tester is attached before the source model is set, so it also checks the signals of
        // that switch.
        QAbstractItemModelTester tester(&model);
        model.setSourceModel(&tabs);
        QSignalSpy queryChanged(&model, &TabFilterModel::queryChanged);
        model.setQuery(query);
        // A new model's query is already empty, so setting an empty one is no change and sends no
        // signal.
        QCOMPARE(queryChanged.size(), query.isEmpty() ? 0 : 1);
        QCOMPARE(shownTitles(model), titles);
        QCOMPARE(model.count(), titles.size());
    }

    void followsTheListWhileFiltered()
    {
        TabListNotifier tabs(nullptr);
        const QStringList ids = fill(tabs);
        TabFilterModel model;
        QAbstractItemModelTester tester(&model);
        model.setSourceModel(&tabs);
        model.setQuery(u"page"_qs);
        QCOMPARE(shownTitles(model), QStringList{u"Alpha Page"_qs});
        QSignalSpy countChanged(&model, &TabFilterModel::countChanged);

        // A page load that changes a title brings its tab in, in list order.
        tabs.updateTab(ids[3], TabItem::Change{.title = u"Front PAGE"_qs});
        // The renamed tab was "Two Words", which did not match "page" before. It is last in the
        // list, so it comes after "Alpha Page".
        QCOMPARE(shownTitles(model), (QStringList{u"Alpha Page"_qs, u"Front PAGE"_qs}));
        QCOMPARE(countChanged.size(), 1);

        // New tabs appear only when they match.
        tabs.addTab();
        // The new tab is blank, and neither "New Tab" nor about:blank contains "page".
        QCOMPARE(model.count(), 2);
        // The address alone lets the tab in; its title is still "New Tab", as the check after the
        // closing shows.
        tabs.updateTab(tabs.activeTabId(), TabItem::Change{.url = u"http://pages.test/"_qs});
        QCOMPARE(model.count(), 3);

        // Closing a shown tab removes its row; the others stay.
        tabs.closeTab(ids[0]);
        QCOMPARE(shownTitles(model), (QStringList{u"Front PAGE"_qs, u"New Tab"_qs}));

        // Clearing the query shows everything again.
        model.setQuery(QString());
        QCOMPARE(model.count(), tabs.count());
    }

    void filtersTheListHandedToItsEngine()
    {
        TabListNotifier tabs(nullptr);
        QQmlEngine engine;
        // The list must be handed over before classBegin(), after which the model is expected to
        // have it as its source.
        QmlSingletons::handOver(&engine, &tabs);
        // As QML makes it: in one of the engine's contexts, then begun.
        TabFilterModel model;
        // An object made in C++ has no QML context, and without one its engine cannot be found.
        QQmlEngine::setContextForObject(&model, engine.rootContext());
        model.classBegin();
        QCOMPARE(model.sourceModel(), &tabs);
        // The single row is the blank tab of a new list, let through by the empty query.
        QCOMPARE(model.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TabFilterTest)
#include "tst_tabfilter.moc"
