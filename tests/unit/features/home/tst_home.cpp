/*
 * Checks the state objects behind the home page by calling them directly and watching their
 * signals. ClockGreeting turns a given moment into texts, and DigitalClock feeds it from a
 * replaceable time source while active. HomeSearchBarState emits the trimmed text with the chosen
 * engine, and DashboardState sends such a pair either to the assistant or to navigation; the tests
 * check the two ends separately, without connecting them. AppConfig settles the speed-dial
 * addresses when it loads, so the environment and the file must be in place before that, and
 * SpeedDials pairs them with fixed names.
 */
#include "AppConfig.h"
#include "ClockGreeting.h"
#include "DashboardState.h"
#include "DigitalClock.h"
#include "HomeSearchBarState.h"
#include "SpeedDials.h"
#include "WavyWoodGeometry.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace nuvrela;

// The dashboard's rules without a window: the clock's texts and ticking, the
// wallpaper's curves, the search bar's submit rule and where submissions go,
// the news switch and the speed-dial addresses from the configuration.
class HomeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void greetingFollowsTheHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        // The rows sit on both sides of each change: morning runs from 0:00 up to 12:00, afternoon
        // up to 17:00, and evening for the rest of the day. There is no separate greeting for the
        // night.
        QTest::newRow("midnight") << QTime(0, 0) << u"Good Morning"_qs;
        QTest::newRow("half past midnight") << QTime(0, 30) << u"Good Morning"_qs;
        QTest::newRow("last second of the morning") << QTime(11, 59, 59) << u"Good Morning"_qs;
        QTest::newRow("noon") << QTime(12, 0) << u"Good Afternoon"_qs;
        QTest::newRow("16:59") << QTime(16, 59) << u"Good Afternoon"_qs;
        QTest::newRow("17:00") << QTime(17, 0) << u"Good Evening"_qs;
        QTest::newRow("last second of the day") << QTime(23, 59, 59) << u"Good Evening"_qs;
    }

    void greetingFollowsTheHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        QCOMPARE(ClockGreeting::greeting(time), greeting);
        QCOMPARE(ClockGreeting::greetingLine(time), greeting + u", Explorer"_qs);
    }

    void textsUseTwentyFourHoursAndUsEnglishNames_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("date");
        // The same date at 9:05 and 21:05 shows that the hour is padded to two digits and counted
        // to 24, so the two can't be mistaken for each other.
        QTest::newRow("five past nine in the morning")
            << QDateTime(QDate(2024, 3, 4), QTime(9, 5, 7)) << u"09:05"_qs << u"07"_qs << u"Monday, March 4, 2024"_qs;
        QTest::newRow("five past nine in the evening")
            << QDateTime(QDate(2024, 3, 4), QTime(21, 5, 0)) << u"21:05"_qs << u"00"_qs << u"Monday, March 4, 2024"_qs;
        QTest::newRow("just after midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)) << u"00:00"_qs << u"01"_qs
                                             << u"Wednesday, January 1, 2025"_qs;
    }

    void textsUseTwentyFourHoursAndUsEnglishNames()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, time);
        QFETCH(QString, seconds);
        QFETCH(QString, date);
        // The names are English whatever the user's own locale.
        const QLocale before;
        // The default locale is shared by the whole process. A default-constructed QLocale holds
        // the one in force, so the copy taken above can be put back after the checks. German would
        // give "Montag" and "März" if a text followed the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ClockGreeting::timeText(moment), time);
        QCOMPARE(ClockGreeting::secondsText(moment), seconds);
        QCOMPARE(ClockGreeting::dateText(moment), date);
        QLocale::setDefault(before);
    }

    void clockTicksOnlyWhileActive()
    {
        // Starts one second before noon, so that a single step of the fake time crosses into the
        // next greeting.
        QDateTime fake(QDate(2024, 3, 4), QTime(11, 59, 59));
        DigitalClock clock;
        // The lambda reads fake by reference, so assigning to it later moves the clock's time
        // without waiting for the real one. The variable is declared before the clock and
        // therefore outlives it.
        clock.setSource([&] { return fake; });
        QVERIFY(!clock.isTicking());
        // The new source already shows in the texts although the clock is not ticking yet.
        QCOMPARE(clock.greetingLine(), u"Good Morning, Explorer"_qs);

        QSignalSpy ticks(&clock, &DigitalClock::nowChanged);
        clock.setActive(true);
        QVERIFY(clock.isTicking());
        // Within a second after noon the greeting follows.
        fake = QDateTime(QDate(2024, 3, 4), QTime(12, 0, 0));
        // The macro runs the event loop while it waits, which lets the clock's timer fire. 1500 ms
        // covers one tick of a second with half a second to spare.
        QTRY_COMPARE_WITH_TIMEOUT(clock.greetingLine(), u"Good Afternoon, Explorer"_qs, 1500);
        QCOMPARE(clock.timeText(), u"12:00"_qs);

        // Hidden: no timer, and a changed clock is not read.
        clock.setActive(false);
        QVERIFY(!clock.isTicking());
        // Drops the ticks of the active time, so that the count after the wait covers the hidden
        // time alone.
        ticks.clear();
        fake = QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1));
        // Waits longer than the one-second interval with events running; a timer left on would
        // have fired in this time and read the new date.
        QTest::qWait(1300);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(clock.dateText(), u"Monday, March 4, 2024"_qs);

        // Shown again: the new day at once, then one tick a second.
        clock.setActive(true);
        // No events are processed between setActive(true) and this check, so the date can be right
        // only if activating reads the source itself and does not leave it to the first tick.
        QCOMPARE(clock.dateText(), u"Tuesday, March 5, 2024"_qs);
        QCOMPARE(clock.secondsText(), u"01"_qs);
        // Activation may have signalled a change of its own; clearing leaves just the timer's
        // ticks to count.
        ticks.clear();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, 1500);
        // The upper bound catches a timer that runs much faster than once a second, and still
        // leaves room for one late extra tick.
        QVERIFY(ticks.count() <= 2);
    }

    void wavyCurvesFollowTheAreaSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        // Two sizes with different proportions are needed to tell the parts that scale with the
        // area from the fixed offsets.
        QTest::newRow("1000 x 500") << QSizeF(1000, 500);
        QTest::newRow("1366 x 700") << QSizeF(1366, 700);
    }

    void wavyCurvesFollowTheAreaSize()
    {
        QFETCH(QSizeF, size);
        const double w = size.width(), h = size.height();
        const QList<WavyWoodGeometry::Curve> curves = WavyWoodGeometry::curves(size);
        QCOMPARE(curves.size(), 12);
        // The alphas are written out, not computed, so the rounding is pinned too. They rise with
        // the index, which makes the lower curves more opaque.
        const QList<int> alphas{20, 24, 28, 32, 36, 40, 43, 47, 51, 55, 59, 62};
        for (int i = 0; i < 12; ++i) {
            const WavyWoodGeometry::Curve &c = curves.at(i);
            // Start heights are spread in steps of 8% of the height: for 500 the first curve
            // starts at 50 and the last, at 0.98, at 490.
            const double y0 = (0.1 + 0.08 * i) * h;
            QCOMPARE(c.start, QPointF(0, y0));
            // Only the base height and the x positions scale; the vertical offsets are fixed
            // units. At 1000 x 500 the first curve has this point at (350, -70), above the area,
            // so a control point may lie outside it. The offset grows from -120 to 45 over the
            // twelve curves.
            QCOMPARE(c.control1, QPointF(0.35 * w, y0 - 120 + 15 * i));
            // This offset shrinks from 140 to 30 as the index rises, so the curves flatten towards
            // the bottom.
            QCOMPARE(c.control2, QPointF(0.65 * w, y0 + 140 - 10 * i));
            QCOMPARE(c.end, QPointF(w, y0 + 20));
            QCOMPARE(c.alpha, alphas.at(i));
            QCOMPARE(c.color().rgba(), qRgba(0xFF, 0xB3, 0x00, alphas.at(i)));
        }
        // The two outermost points are checked again with the index already worked in, as a guard
        // against a mistake in the loop's own formulas: 0.1 + 0.08 * 11 is 0.98, and 140 - 10 * 11
        // is 30.
        QCOMPARE(curves.first().control1, QPointF(0.35 * w, 0.1 * h - 120));
        QCOMPARE(curves.last().control2, QPointF(0.65 * w, 0.98 * h + 30));
    }

    void searchBarHandsOnTrimmedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handedOn"); // empty: nothing handed on
        QTest::newRow("plain") << u"qt quick"_qs << u"qt quick"_qs;
        // Trimming affects the ends alone; the double space inside the words must survive.
        QTest::newRow("spaces around, inner kept") << u"  what is  QML \t"_qs << u"what is  QML"_qs;
        QTest::newRow("spaces only") << u"    "_qs << QString();
        QTest::newRow("white space only") << u" \t\n "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void searchBarHandsOnTrimmedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, handedOn);
        HomeSearchBarState bar;
        QSignalSpy submitted(&bar, &HomeSearchBarState::submitted);
        // The return value tells the caller whether anything was handed on, so it must agree with
        // the signal count checked next.
        QCOMPARE(bar.submit(typed), !handedOn.isEmpty());
        // Leaves before the argument checks, as there is no recorded signal to read in these rows.
        if (handedOn.isEmpty()) {
            QCOMPARE(submitted.count(), 0);
            return;
        }
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), handedOn);
        // The signal carries the engine next to the text, here the one a new bar starts with, so a
        // receiver does not have to ask the bar for it.
        QCOMPARE(submitted.at(0).at(1).toString(), u"Google"_qs);
        // The text is not consumed: the same submission again hands it on again.
        QVERIFY(bar.submit(typed));
        QCOMPARE(submitted.count(), 2);
    }

    void enginesSetIconAndPlaceholder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("ai");
        QTest::newRow("Google") << u"Google"_qs << u"search"_qs << u"Search web or enter URL..."_qs << false;
        QTest::newRow("DuckDuckGo") << u"DuckDuckGo"_qs << u"shield"_qs << u"Search web or enter URL..."_qs << false;
        QTest::newRow("Bing") << u"Bing"_qs << u"travel_explore"_qs << u"Search web or enter URL..."_qs << false;
        // This is the one engine that sets the assistant flag and changes the placeholder; the
        // three web engines differ in their icon alone.
        QTest::newRow("Nuvrel AI") << u"Nuvrel AI"_qs << u"auto_awesome"_qs
                                   << u"Ask Neural AI anything or enter URL..."_qs << true;
    }

    void enginesSetIconAndPlaceholder()
    {
        QFETCH(QString, engine);
        QFETCH(QString, icon);
        QFETCH(QString, placeholder);
        QFETCH(bool, ai);
        HomeSearchBarState bar;
        // The order counts as well as the names, because the lists are compared entry by entry.
        QCOMPARE(bar.engines(), QStringList({u"Google"_qs, u"DuckDuckGo"_qs, u"Bing"_qs, u"Nuvrel AI"_qs}));
        QCOMPARE(bar.selectedEngine(), u"Google"_qs);
        bar.setSelectedEngine(engine);
        QCOMPARE(bar.selectedEngine(), engine);
        QCOMPARE(bar.engineIcon(), icon);
        QCOMPARE(bar.placeholder(), placeholder);
        QCOMPARE(bar.aiSelected(), ai);
        QSignalSpy submitted(&bar, &HomeSearchBarState::submitted);
        QVERIFY(bar.submit(u" words "_qs));
        // Shows that a submission uses the engine chosen last and not the starting one.
        QCOMPARE(submitted.at(0).at(1).toString(), engine);
        // A name outside the list changes nothing.
        bar.setSelectedEngine(u"AltaVista"_qs);
        // An unknown name is ignored, not answered with a fallback to the first engine; for the
        // rows other than Google the two would differ.
        QCOMPARE(bar.selectedEngine(), engine);
    }

    void submissionsGoToTheAssistantOnlyForItsEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("toAssistant");
        QTest::newRow("Nuvrel AI") << u"Nuvrel AI"_qs << true;
        QTest::newRow("Bing") << u"Bing"_qs << false;
        QTest::newRow("Google") << u"Google"_qs << false;
        QTest::newRow("DuckDuckGo") << u"DuckDuckGo"_qs << false;
        // The name is compared exactly, including case. Anything that doesn't match goes to
        // navigation, so an unknown engine still leads somewhere.
        QTest::newRow("not exactly the name") << u"nuvrel ai"_qs << false;
    }

    void submissionsGoToTheAssistantOnlyForItsEngine()
    {
        QFETCH(QString, engine);
        QFETCH(bool, toAssistant);
        DashboardState dashboard;
        QSignalSpy navigate(&dashboard, &DashboardState::navigateRequested);
        QSignalSpy askAi(&dashboard, &DashboardState::askAiRequested);
        dashboard.submitSearch(u"rust borrow checker"_qs, engine);
        // Both counts are checked so that a submission goes to exactly one receiver. They also
        // make sure that the spy read below has an entry.
        QCOMPARE(askAi.count(), toAssistant ? 1 : 0);
        QCOMPARE(navigate.count(), toAssistant ? 0 : 1);
        QCOMPARE((toAssistant ? askAi : navigate).at(0).at(0).toString(), u"rust borrow checker"_qs);
    }

    void dashboardStartsAfreshAndNewsSwitches()
    {
        DashboardState dashboard;
        QCOMPARE(dashboard.wallpaper(), DashboardState::ParticleCanvas);
        QVERIFY(dashboard.newsEnabled());
        QCOMPARE(dashboard.newsStatusText(), u"Nuvrel News Active: AI tech stories live"_qs);
        QCOMPARE(dashboard.newsButtonText(), u"Hide News"_qs);
        // Switching off and on again must bring back the first texts, so both directions of the
        // switch are covered.
        dashboard.toggleNews();
        QCOMPARE(dashboard.newsStatusText(), u"Turn on Nuvrel News, and never miss a story"_qs);
        QCOMPARE(dashboard.newsButtonText(), u"Turn on News"_qs);
        dashboard.toggleNews();
        QCOMPARE(dashboard.newsStatusText(), u"Nuvrel News Active: AI tech stories live"_qs);
        QCOMPARE(dashboard.newsButtonText(), u"Hide News"_qs);

        QStringList labels;
        QList<int> values;
        // The list is made of QVariant maps with a label and a value, so the entries are taken
        // apart before comparing.
        for (const QVariant &entry : DashboardState::wallpapers()) {
            labels.append(entry.toMap().value(u"label"_qs).toString());
            values.append(entry.toMap().value(u"value"_qs).toInt());
        }
        QCOMPARE(labels, QStringList({u"Animated Particle Matrix (Default)"_qs, u"Wavy Amber Waves"_qs,
                                      u"Cyberpunk Neon"_qs, u"Deep Space Nebula"_qs, u"Quantum Emerald Mesh"_qs}));
        // Comparing with the enumerators ties each label to its value by position; reordering one
        // list without the other fails here.
        QCOMPARE(values,
                 QList<int>({DashboardState::ParticleCanvas, DashboardState::WavyWood, DashboardState::CyberpunkCity,
                             DashboardState::DeepSpace, DashboardState::MeshGradient}));
        // Each dashboard has its own choice.
        dashboard.setWallpaper(DashboardState::WavyWood);
        // Created after the change above, so a choice kept in shared state would show up in it.
        DashboardState other;
        QCOMPARE(other.wallpaper(), DashboardState::ParticleCanvas);
        QVERIFY(other.newsEnabled());
    }

    void speedDialAddressesComeFromTheConfiguration_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("fileValue");
        QTest::addColumn<QStringList>("urls");
        const QStringList defaults{u"https://www.google.com"_qs, u"https://www.youtube.com"_qs,
                                   u"https://github.com"_qs,     u"https://www.wikipedia.org"_qs,
                                   u"https://x.com"_qs,          u"https://www.reddit.com"_qs,
                                   u"https://chatgpt.com"_qs,    u"https://docs.nuvrel.ai"_qs};
        QTest::newRow("defaults") << QByteArray() << QString() << defaults;
        // Starts from the defaults because a short list replaces just the first dials: two given
        // addresses leave the other six as they were.
        QStringList firstTwo = defaults;
        firstTwo[0] = u"http://127.0.0.1:8080/a.html"_qs;
        firstTwo[1] = u"http://127.0.0.1:8080/b.html"_qs;
        // The extra spaces at the ends and between the addresses must not produce empty entries,
        // which would push the second address to a later dial.
        QTest::newRow("environment, the first two")
            << QByteArray("  http://127.0.0.1:8080/a.html   http://127.0.0.1:8080/b.html ") << QString() << firstTwo;
        QTest::newRow("file, the first two")
            << QByteArray() << u"http://127.0.0.1:8080/a.html, http://127.0.0.1:8080/b.html"_qs << firstTwo;
        // Nine addresses for eight dials: those ending in /0 to /7 are used and the one ending in
        // /8 is left out.
        QStringList all;
        for (int i = 0; i < 9; ++i)
            all.append(u"http://127.0.0.1:9/%1"_qs.arg(i));
        QTest::newRow("environment, too many") << all.join(u' ').toUtf8() << QString() << all.mid(0, 8);
    }

    void speedDialAddressesComeFromTheConfiguration()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QString, fileValue);
        QFETCH(QStringList, urls);
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        // Without a value no config.ini is written, so those rows also cover a profile that has no
        // configuration file. The file object ends with this block, which closes it and gets its
        // contents written before load() reads them.
        if (!fileValue.isEmpty()) {
            QFile file(profile.filePath(u"config.ini"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[speedDials]\nurls=" + fileValue.toUtf8() + "\n");
        }
        // Must be set before load() and is removed right after it, so that it can't reach the next
        // row. In the rows without an environment value it is empty, and the file or the defaults
        // must still apply.
        qputenv("NUVRELA_SPEED_DIALS", environment);
        AppConfig config(nullptr);
        config.load(profile.path());
        qunsetenv("NUVRELA_SPEED_DIALS");
        QCOMPARE(config.speedDialUrls(), urls);

        const SpeedDials dials(config.speedDialUrls());
        const QList<SpeedDialItem> items = dials.items();
        QCOMPARE(items.size(), 8);
        QStringList names;
        for (const SpeedDialItem &item : items)
            names.append(item.name);
        // The names are the same in each row, even where the first two addresses point elsewhere:
        // the configuration changes where a dial leads, not what it is called.
        QCOMPARE(names, QStringList({u"Google"_qs, u"YouTube"_qs, u"GitHub"_qs, u"Wikipedia"_qs, u"Twitter / X"_qs,
                                     u"Reddit"_qs, u"ChatGPT"_qs, u"Nuvrel Docs"_qs}));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(items.at(i).url, urls.at(i));
        QCOMPARE(items.at(7).icon, u"space_dashboard"_qs);
        // The value is in ARGB order, so the leading FF means fully opaque.
        QCOMPARE(items.at(7).color.rgba(), 0xFFFFD740u);
        // sites() offers the same dials as QVariant maps; one entry is compared to show that it
        // carries the configured address too.
        QCOMPARE(dials.sites().at(4).toMap().value(u"url"_qs).toString(), urls.at(4));
    }
};

// No GUI application is needed, but the clock test does need the event loop that the core
// application provides for its timer.
QTEST_GUILESS_MAIN(HomeTest)
#include "tst_home.moc"
