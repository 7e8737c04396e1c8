/*
 * Drives VpnSecurityDialogState through whole openings: start sets the state, toggle and
 * selectServer stand for the user's actions, and restart begins the next opening on the same
 * object. Signal spies count what is emitted from the moment they are made, so the place of a spy
 * decides which calls it covers. Expected values are either written out or read from a second,
 * newly started object. Each test builds its own state objects, so none depends on what another
 * left behind.
 */
#include "VpnSecurityDialogState.h"

#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;

// The shield dialog's rules: the state it opens with, what a switch does to
// the counters and the latency, what it reports, and the server choice.
class VpnDialogStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each switch to on adds 14 ads and 8 trackers; a switch to off, or opening already connected,
    // adds nothing. So "off, four switches" goes on, off, on, off and ends at 1420 + 2 * 14 = 1448
    // and 890 + 2 * 8 = 906. A latency is shown only while connected.
    void switching_data()
    {
        QTest::addColumn<bool>("openedConnected");
        QTest::addColumn<int>("switches");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("ads");
        QTest::addColumn<int>("trackers");
        QTest::addColumn<QString>("latency");
        QTest::addColumn<QString>("status");

        const QString on = QStringLiteral("VPN PROTECTED & ENCRYPTED");
        const QString off = QStringLiteral("VPN DISCONNECTED");
        QTest::newRow("opened on") << true << 0 << true << 1420 << 890 << QStringLiteral("18 ms") << on;
        QTest::newRow("on, switched off") << true << 1 << false << 1420 << 890 << QStringLiteral("--") << off;
        QTest::newRow("on, off and on again") << true << 2 << true << 1434 << 898 << QStringLiteral("18 ms") << on;
        QTest::newRow("on, three switches") << true << 3 << false << 1434 << 898 << QStringLiteral("--") << off;
        QTest::newRow("opened off") << false << 0 << false << 1420 << 890 << QStringLiteral("--") << off;
        QTest::newRow("off, switched on") << false << 1 << true << 1434 << 898 << QStringLiteral("18 ms") << on;
        QTest::newRow("off, on and off") << false << 2 << false << 1434 << 898 << QStringLiteral("--") << off;
        QTest::newRow("off, four switches") << false << 4 << false << 1448 << 906 << QStringLiteral("--") << off;
    }

    // Runs once per row of switching_data and follows the state with its own flag, flipped at each
    // switch, so a wrong step fails at once and not only in the end result.
    void switching()
    {
        QFETCH(bool, openedConnected);
        QFETCH(int, switches);

        VpnSecurityDialogState state;
        state.start(openedConnected);
        // Made after start, so the counts below begin at zero and belong to the switches alone.
        QSignalSpy reported(&state, &VpnSecurityDialogState::connectionChanged);
        QList<bool> expectedReports;
        bool expected = openedConnected;
        for (int i = 0; i < switches; ++i) {
            state.toggle();
            expected = !expected;
            expectedReports.append(expected);
            // Reported at once, with the state already shown.
            QCOMPARE(reported.count(), i + 1);
            // The newest emission is checked by its argument, which must agree with connected() at
            // that moment.
            QCOMPARE(reported.last().first().toBool(), expected);
            QCOMPARE(state.connected(), expected);
        }

        // QTEST compares with the column of that name in the current row, so the names here must
        // match those in switching_data.
        QTEST(state.connected(), "connected");
        QTEST(state.adsBlocked(), "ads");
        QTEST(state.trackersStopped(), "trackers");
        QTEST(state.latencyText(), "latency");
        QTEST(state.statusText(), "status");
        QCOMPARE(state.selectedServer(), QStringLiteral("Frankfurt, Germany (Fastest)"));
    }

    // The shell's state is read once, when the dialog opens; later calls
    // (a binding re-evaluating) must not undo the user's switch.
    void startedOnlyOnce()
    {
        VpnSecurityDialogState state;
        // Made before the first start, unlike in switching(): the single report expected below
        // must be the toggle's, which also proves that neither start emits connectionChanged.
        QSignalSpy reported(&state, &VpnSecurityDialogState::connectionChanged);
        state.start(true);
        state.toggle();
        state.start(true);
        QCOMPARE(state.connected(), false);
        QCOMPARE(reported.count(), 1);
    }

    // Pins the server list with its order and wording, since the entry shown at opening is the
    // first one, and then checks that a choice touches nothing else.
    void servers()
    {
        VpnSecurityDialogState state;
        state.start(true);
        QCOMPARE(state.servers(),
                 QStringList({u"Frankfurt, Germany (Fastest)"_qs, u"US East (New York)"_qs, u"US West (Los Angeles)"_qs,
                              u"Tokyo, Japan"_qs, u"Singapore"_qs, u"London, UK"_qs}));
        QCOMPARE(state.selectedServer(), QStringLiteral("Frankfurt, Germany (Fastest)"));

        // Both spies come after start, so one changed and no connectionChanged is exactly what
        // selectServer may cause.
        QSignalSpy changed(&state, &VpnSecurityDialogState::changed);
        QSignalSpy reported(&state, &VpnSecurityDialogState::connectionChanged);
        state.selectServer(QStringLiteral("Tokyo, Japan"));
        QCOMPARE(state.selectedServer(), QStringLiteral("Tokyo, Japan"));
        QCOMPARE(changed.count(), 1);
        // Only the shown server changes.
        QCOMPARE(state.connected(), true);
        QCOMPARE(state.adsBlocked(), 1420);
        QCOMPARE(state.trackersStopped(), 890);
        QCOMPARE(state.latencyText(), QStringLiteral("18 ms"));
        QCOMPARE(reported.count(), 0);

        // An empty name is ignored: the earlier choice stays and changed is not emitted again, so
        // its count is still 1.
        state.selectServer(QString());
        QCOMPARE(state.selectedServer(), QStringLiteral("Tokyo, Japan"));
        QCOMPARE(changed.count(), 1);
    }

    // A new dialog (a reopening) starts from the counters and the first
    // server again, whatever the last one showed.
    void reopeningStartsAfresh()
    {
        // Stands in for the shell: it is written only by the reports of the first dialog and read
        // again to open the second. It is declared outside the inner block because the lambda
        // holds a reference to it and must not outlive it.
        bool shellState = true;
        {
            VpnSecurityDialogState first;
            connect(&first, &VpnSecurityDialogState::connectionChanged, [&](bool c) { shellState = c; });
            first.start(shellState);
            first.toggle();
            first.toggle();
            first.selectServer(QStringLiteral("Singapore"));
            QCOMPARE(first.adsBlocked(), 1434);
        }
        // The two switches reported false and then true, so the shell is back at on although the
        // counters of the first dialog had moved.
        QCOMPARE(shellState, true);
        VpnSecurityDialogState second;
        second.start(shellState);
        QCOMPARE(second.connected(), true);
        QCOMPARE(second.adsBlocked(), 1420);
        QCOMPARE(second.trackersStopped(), 890);
        QCOMPARE(second.selectedServer(), QStringLiteral("Frankfurt, Germany (Fastest)"));
    }

    // The rows cover both outcomes for the changed signal: in the first and third the state
    // already equals a new opening, in the second and fourth it does not.
    void restartIsANewOpening_data()
    {
        QTest::addColumn<bool>("openedConnected");
        QTest::addColumn<int>("switches");
        QTest::addColumn<bool>("shellState");
        QTest::newRow("untouched, shell on") << true << 0 << true;
        QTest::newRow("switched twice, server chosen") << true << 2 << true;
        QTest::newRow("switched off, shell off") << true << 1 << false;
        QTest::newRow("shell changed while closed") << false << 0 << true;
    }

    // The dialog is kept between openings: a restart shows what a new
    // dialog opened on the shell's state would, and reports nothing.
    void restartIsANewOpening()
    {
        QFETCH(bool, openedConnected);
        QFETCH(int, switches);
        QFETCH(bool, shellState);

        VpnSecurityDialogState state;
        state.start(openedConnected);
        for (int i = 0; i < switches; ++i)
            state.toggle();
        // Only the row with two switches gets here, so that restart has a server choice to drop as
        // well as raised counters.
        if (switches > 1)
            state.selectServer(QStringLiteral("London, UK"));
        VpnSecurityDialogState fresh;
        fresh.start(shellState);
        // Must be worked out before restart, which removes the difference. After one switch from
        // on to off the counters are still 1420 and 890, the same as a dialog opened off, so that
        // row expects no changed signal.
        const bool differed = state.connected() != fresh.connected() || state.adsBlocked() != fresh.adsBlocked() ||
                              state.selectedServer() != fresh.selectedServer();
        // Both spies are made just before restart, leaving out the signals of the switches and the
        // server choice above.
        QSignalSpy reported(&state, &VpnSecurityDialogState::connectionChanged);
        QSignalSpy changed(&state, &VpnSecurityDialogState::changed);
        state.restart(shellState);

        QCOMPARE(state.connected(), fresh.connected());
        QCOMPARE(state.adsBlocked(), fresh.adsBlocked());
        QCOMPARE(state.trackersStopped(), fresh.trackersStopped());
        QCOMPARE(state.selectedServer(), fresh.selectedServer());
        QCOMPARE(state.latencyText(), fresh.latencyText());
        QCOMPARE(state.statusText(), fresh.statusText());
        QCOMPARE(reported.count(), 0);
        QCOMPARE(changed.count(), differed ? 1 : 0);
        // Read once per opening, as at first.
        state.start(!shellState);
        // The start above passed the opposite value, so this holds only if restart counts as the
        // opening's one reading of the shell.
        QCOMPARE(state.connected(), shellState);
    }
};

// Runs the tests on a QCoreApplication, with no display needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(VpnDialogStateTest)
#include "tst_vpndialogstate.moc"
