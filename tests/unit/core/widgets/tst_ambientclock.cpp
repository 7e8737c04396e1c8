#include "AmbientActivity.h"
#include "AmbientClock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace nuvrela;

class TestAmbientClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cpuRenderers_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("cpu");
        QTest::newRow("mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("mesa softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("swiftshader") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("windows without a driver") << QByteArray("GDI Generic") << true;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
        QTest::newRow("virgl, a GPU behind a VM") << QByteArray("virgl (AMD Radeon RX 6600)") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void cpuRenderers()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, cpu);
        QCOMPARE(AmbientClock::isCpuRenderer(renderer), cpu);
    }

    // A frame takes the 60 Hz steps that fit in the time since the last one
    // and what was left over from before.
    void stepsForElapsedTime_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("carry");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("carried");
        const double step = AmbientClock::kStepMs;
        QTest::newRow("no time") << 0.0 << 0.0 << 0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.25 << 0 << 0.25;
        QTest::newRow("not a number") << std::nan("") << 0.0 << 0 << 0.0;
        QTest::newRow("one display frame") << step << 0.0 << 1 << 0.0;
        QTest::newRow("half a frame") << step / 2 << 0.0 << 0 << 0.5;
        QTest::newRow("half a frame with half left over") << step / 2 << 0.5 << 1 << 0.0;
        QTest::newRow("30 Hz") << 2 * step << 0.0 << 2 << 0.0;
        QTest::newRow("12 Hz") << 5 * step << 0.0 << 5 << 0.0;
        QTest::newRow("10 Hz") << 6 * step << 0.0 << 6 << 0.0;
        QTest::newRow("a late 10 Hz tick") << 6.5 * step << 0.25 << 6 << 0.75;
        QTest::newRow("a stall catches up only a little") << 1000.0 << 0.0 << 8 << 1.0;
    }

    void stepsForElapsedTime()
    {
        QFETCH(double, elapsed);
        QFETCH(double, carry);
        QFETCH(int, steps);
        QFETCH(double, carried);
        QCOMPARE(AmbientClock::takeSteps(elapsed, &carry), steps);
        QVERIFY2(std::abs(carry - carried) < 1e-6, qPrintable(QString::number(carry)));
    }

    // The clock runs only while someone listens; a ticker's time grows only
    // while it runs and carries on from where it stopped.
    void tickerFollowsTheClockOnlyWhileRunning()
    {
        AmbientActivity activity(nullptr);
        AmbientClock owned(&activity);
        AmbientClock *clock = &owned;
        QVERIFY(!clock->isRunning());
        AmbientTicker ticker(clock);
        ticker.setRunning(true);
        QVERIFY(clock->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(ticker.elapsed() >= 100, 5000);

        ticker.setRunning(false);
        QVERIFY(!clock->isRunning());
        const double stopped = ticker.elapsed();
        QTest::qWait(3 * clock->interval());
        QCOMPARE(ticker.elapsed(), stopped);

        ticker.setRunning(true);
        QSignalSpy spy(&ticker, &AmbientTicker::elapsedChanged);
        QVERIFY(spy.wait(5000));
        // No jump by the time it was stopped.
        QVERIFY2(ticker.elapsed() - stopped < 2 * clock->interval() + 50,
                 qPrintable(QString::number(ticker.elapsed() - stopped)));
    }

    // A small change (a caret's blink, the clock's next second) shares the
    // ornaments' frames: while they move it waits for the next tick and runs
    // just before that tick goes out; with nothing ticking it runs at once; a
    // change whose owner is gone by then is dropped.
    void smallChangesShareTheOrnamentsTicks()
    {
        AmbientActivity activity(nullptr);
        AmbientClock owned(&activity);
        AmbientClock *clock = &owned;
        QObject owner;
        int ran = 0;
        clock->alignWithFrames(&owner, [&] { ++ran; });
        QCOMPARE(ran, 1);

        AmbientTicker ornament(clock);
        ornament.setRunning(true);
        QVERIFY(clock->isRunning());
        int ranBeforeTick = -1;
        connect(clock, &AmbientClock::ticked, &owner, [&] {
            if (ranBeforeTick < 0)
                ranBeforeTick = ran;
        });
        clock->alignWithFrames(&owner, [&] { ++ran; });
        {
            QObject gone;
            clock->alignWithFrames(&gone, [&] { ran += 100; });
        }
        QCOMPARE(ran, 1);
        QTRY_VERIFY_WITH_TIMEOUT(ranBeforeTick >= 0, 5000);
        QCOMPARE(ranBeforeTick, 2);
        QCOMPARE(ran, 2);

        // The last ornament stops: what still waits runs at once.
        clock->alignWithFrames(&owner, [&] { ++ran; });
        ornament.setRunning(false);
        QCOMPARE(ran, 3);
    }

    // An ambient timer's triggers each arrive together with a tick while the
    // ornaments move (never in a pass of the event loop of their own), and at
    // the timer's own pace when nothing else moves.
    void ambientTimerTriggersWithTheTicks()
    {
        AmbientActivity activity(nullptr);
        AmbientClock owned(&activity);
        AmbientClock *clock = &owned;
        AmbientTimer timer(clock);
        timer.setInterval(20);
        timer.setRepeat(true);
        int triggers = 0;
        int alone = 0;
        bool waitingForTick = false;
        connect(&timer, &AmbientTimer::triggered, this, [&] {
            ++triggers;
            waitingForTick = true;
            QTimer::singleShot(0, this, [&] {
                if (waitingForTick)
                    ++alone;
                waitingForTick = false;
            });
        });
        const auto tick = connect(clock, &AmbientClock::ticked, this, [&] { waitingForTick = false; });

        AmbientTicker ornament(clock);
        ornament.setRunning(true);
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(triggers >= 4, 5000);
        timer.stop();
        ornament.setRunning(false);
        QCOMPARE(alone, 0);

        disconnect(tick);
        triggers = 0;
        timer.start();
        QVERIFY(!clock->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(triggers >= 2, 5000);
        timer.stop();
        const int stopped = triggers;
        QTest::qWait(100);
        QCOMPARE(triggers, stopped);
    }

    void twoListenersShareOneClock()
    {
        AmbientActivity activity(nullptr);
        AmbientClock owned(&activity);
        AmbientClock *clock = &owned;
        AmbientTicker a(clock);
        AmbientTicker b(clock);
        a.setRunning(true);
        b.setRunning(true);
        a.setRunning(false);
        QVERIFY(clock->isRunning());
        b.setRunning(false);
        QVERIFY(!clock->isRunning());
        {
            AmbientTicker dropped(clock);
            dropped.setRunning(true);
        }
        QVERIFY2(!clock->isRunning(), "a ticker destroyed while running lets the clock stop");
    }
};

QTEST_GUILESS_MAIN(TestAmbientClock)
#include "tst_ambientclock.moc"
