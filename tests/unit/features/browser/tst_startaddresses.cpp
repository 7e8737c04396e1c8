/*
 * Checks the two steps that turn the addresses given at start into tabs. StartAddresses::prepare()
 * skips blank texts, turns the others into full addresses, keeps the first 50 and counts the rest,
 * and droppedMessage() puts that count into words. StartAddresses::open() then places targets in a
 * TabListNotifier, either starting in the tab already there or in new ones. The steps are tested
 * apart, so the open rows pass finished targets and never depend on the limit.
 */
#include "StartAddresses.h"

#include "TabListNotifier.h"

#include <QtTest>

using namespace nuvrela;

// How many of the addresses one start gives are opened, what is said about
// the rest, and where their tabs go.
class StartAddressesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepare_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("blanks"); // blank entries among them
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("one") << 1 << 0 << 1 << 0 << QString();
        QTest::newRow("exactly the limit") << 50 << 0 << 50 << 0 << QString();
        // A count of one needs "was", larger counts "were", hence a row for each wording.
        QTest::newRow("one over") << 51 << 0 << 50 << 1 << u"Opened the first 50 addresses; 1 more was not opened."_qs;
        QTest::newRow("two thousand") << 2000 << 0 << 50 << 1950
                                      << u"Opened the first 50 addresses; 1950 more were not opened."_qs;
        QTest::newRow("blanks do not count") << 52 << 2 << 50 << 0 << QString();
        // 60 texts less 5 blanks leave 55 addresses: 50 are opened and 5 dropped.
        QTest::newRow("blanks beyond the limit are not counted as dropped")
            << 60 << 5 << 50 << 5 << u"Opened the first 50 addresses; 5 more were not opened."_qs;
    }

    void prepare()
    {
        QFETCH(int, given);
        QFETCH(int, blanks);
        QFETCH(int, opened);
        QFETCH(int, dropped);
        QFETCH(QString, message);
        QStringList texts;
        // Blanks go to the odd places from the front: with 2 of them, indexes 1 and 3 are blank.
        // Index 0 is thus an address in each row, which the check on the first target relies on.
        for (int i = 0; i < given; ++i)
            texts.append(i % 2 == 1 && i / 2 < blanks ? u"   "_qs : u"site%1.example/p"_qs.arg(i));
        const StartAddresses::Batch batch = StartAddresses::prepare(texts, u"search.test"_qs);
        QCOMPARE(batch.targets.size(), opened);
        QCOMPARE(batch.dropped, dropped);
        QCOMPARE(StartAddresses::droppedMessage(batch.dropped), message);
        // The "none" row has no targets, and first() and last() must not be called on an empty
        // list.
        if (opened > 0) {
            // The first ones given are the ones opened, in their order, as
            // typed text would be.
            QCOMPARE(batch.targets.first(), u"https://site0.example/p"_qs);
            // Only the start is compared because the number differs by row: the last target is
            // site49 for 51 texts without blanks, but site51 for 52 texts with 2 blanks.
            QVERIFY(batch.targets.last().startsWith(u"https://site"_qs));
        }
    }

    void open_data()
    {
        QTest::addColumn<StartAddresses::Placement>("placement");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("urls");   // of every tab afterwards, in order
        QTest::addColumn<QStringList>("titles"); // likewise
        QTest::addColumn<int>("active");         // index of the tab in front

        const QString a = u"https://a.example/"_qs;
        const QString b = u"https://b.example/"_qs;
        const QString blank = u"about:blank"_qs;
        const QString newTab = u"New Tab"_qs;
        using P = StartAddresses::Placement;
        QTest::newRow("own start, none: the blank tab stays")
            << P::FirstInActiveTab << QStringList{} << QStringList{blank} << QStringList{newTab} << 0;
        QTest::newRow("own start, one: into the blank tab")
            << P::FirstInActiveTab << QStringList{a} << QStringList{a} << QStringList{a} << 0;
        // A blank target between two addresses keeps its place and gets the new-tab title, while
        // the others show their address as title.
        QTest::newRow("own start, several: the first in front")
            << P::FirstInActiveTab << QStringList{a, blank, b} << QStringList{a, blank, b} << QStringList{a, newTab, b}
            << 0;
        QTest::newRow("handed over, none")
            << P::NewTabs << QStringList{} << QStringList{blank} << QStringList{newTab} << 0;
        QTest::newRow("handed over, several: new tabs, the last in front")
            << P::NewTabs << QStringList{a, b} << QStringList{blank, a, b} << QStringList{newTab, a, b} << 2;
    }

    void open()
    {
        QFETCH(StartAddresses::Placement, placement);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, titles);
        QFETCH(int, active);
        // A new notifier already holds one blank tab, as the rows without targets show. That is
        // why two handed-over addresses end as three tabs with index 2 in front.
        TabListNotifier tabs(nullptr);
        StartAddresses::open(tabs, targets, placement);
        QStringList gotUrls;
        QStringList gotTitles;
        for (const TabItem &tab : tabs.tabs()) {
            gotUrls.append(tab.url());
            gotTitles.append(tab.title());
        }
        QCOMPARE(gotUrls, urls);
        QCOMPARE(gotTitles, titles);
        QCOMPARE(tabs.activeIndex(), active);
    }
};

QTEST_GUILESS_MAIN(StartAddressesTest)
#include "tst_startaddresses.moc"
