/*
 * Feeds milliseconds to the splash timeline and checks stage, message, progress and completion at
 * known times: the stage changes at 700, 1400 and 2100 ms, ticking stops at 2800 ms and completion
 * comes at 3400 ms. Most tests use the manual clock, calling start() and then advance(); the last
 * one lets the default clock run in real time. Stopping and destroying the timeline are both
 * tested as ways to end it before completion.
 */
#include "SplashTimeline.h"

#include <QtTest>

#include <memory>

using namespace nuvrela;

// The splash's stage sequence, on a manual clock.
class SplashTimelineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stagesFollowTheTimeline_data()
    {
        // The rows sit on both sides of the edges, such as 699 and 700 or 3399 and 3400. The
        // fourth tick at 2800 ms ends the ticking without a new stage, and completion follows 600
        // ms later.
        QTest::addColumn<int>("atMs");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("ticking");
        QTest::addColumn<int>("completions");
        QTest::newRow("start") << 0 << 0 << true << 0;
        QTest::newRow("just before the first tick") << 699 << 0 << true << 0;
        QTest::newRow("first tick") << 700 << 1 << true << 0;
        QTest::newRow("second tick") << 1400 << 2 << true << 0;
        QTest::newRow("last message") << 2100 << 3 << true << 0;
        QTest::newRow("timer stops") << 2800 << 3 << false << 0;
        QTest::newRow("just before completion") << 3399 << 3 << false << 0;
        QTest::newRow("completion") << 3400 << 3 << false << 1;
        QTest::newRow("long after") << 60000 << 3 << false << 1;
    }

    void stagesFollowTheTimeline()
    {
        QFETCH(int, atMs);
        QFETCH(int, stage);
        QFETCH(bool, ticking);
        QFETCH(int, completions);
        SplashTimeline timeline(SplashTimeline::Clock::Manual);
        QSignalSpy completed(&timeline, &SplashTimeline::completed);
        timeline.start();
        // In uneven steps, as frames would come.
        for (int left = atMs; left > 0;) {
            // Steps of 37 ms do not land on the ticks: the nineteenth goes from 666 to 703. The 3
            // ms beyond the first tick must count towards the second, or the row at 1400 ms would
            // still show stage 1.
            const int step = std::min(left, 37);
            timeline.advance(step);
            left -= step;
        }
        QCOMPARE(timeline.stageIndex(), stage);
        QCOMPARE(timeline.message(), SplashTimeline::stages().at(stage));
        // Progress counts the current stage as done: stage 0 gives 0.25 and stage 3 gives 1.0.
        QCOMPARE(timeline.progress(), (stage + 1) / 4.0);
        QCOMPARE(timeline.isTicking(), ticking);
        QCOMPARE(completed.count(), completions);
        QCOMPARE(timeline.isFinished(), completions == 1);
    }

    void oneBigStepStillPassesEveryStage()
    {
        SplashTimeline timeline(SplashTimeline::Clock::Manual);
        QList<int> seen;
        // The slot runs during the emission, so it reads the index as it is at each change, even
        // when one advance() causes several.
        connect(&timeline, &SplashTimeline::stageIndexChanged, this, [&] { seen.append(timeline.stageIndex()); });
        QSignalSpy completed(&timeline, &SplashTimeline::completed);
        timeline.start();
        timeline.advance(100000);
        // Stage 0 is missing because starting is not a change of stage.
        QCOMPARE(seen, QList<int>({1, 2, 3}));
        QCOMPARE(completed.count(), 1);
    }

    void messagesAndTheFullBar()
    {
        QCOMPARE(SplashTimeline::stages(),
                 QStringList({u"Initializing Nuvrela Engine..."_qs, u"Loading Privacy & Security Shield..."_qs,
                              u"Starting Neural AI Assistant..."_qs, u"Ready to Browse!"_qs}));
        SplashTimeline timeline(SplashTimeline::Clock::Manual);
        // A quarter at once, before any tick.
        QCOMPARE(timeline.progress(), 0.25);
        timeline.start();
        timeline.advance(2100);
        // "Ready to Browse!" with the bar full from 2.1 s until the end at 3.4 s.
        QCOMPARE(timeline.message(), u"Ready to Browse!"_qs);
        QCOMPARE(timeline.progress(), 1.0);
    }

    void removedBeforeTheEndNeverCompletes_data()
    {
        QTest::addColumn<int>("removedAtMs");
        // The times fall between two ticks, in the pause when just the completion is pending, and
        // at the last moment before it.
        QTest::newRow("during the messages") << 1000;
        QTest::newRow("after the timer stopped") << 3000;
        QTest::newRow("one millisecond early") << 3399;
    }

    void removedBeforeTheEndNeverCompletes()
    {
        QFETCH(int, removedAtMs);
        SplashTimeline timeline(SplashTimeline::Clock::Manual);
        QSignalSpy completed(&timeline, &SplashTimeline::completed);
        QSignalSpy stages(&timeline, &SplashTimeline::stageIndexChanged);
        timeline.start();
        timeline.advance(removedAtMs);
        // Taken before stop(), so that any stage change caused by stopping or by the later time
        // would show as a difference.
        const int stagesSeen = stages.count();
        timeline.stop();
        timeline.advance(10000);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(stages.count(), stagesSeen);
        // Starting again after removal does nothing either.
        timeline.start();
        timeline.advance(10000);
        QCOMPARE(completed.count(), 0);
    }

    void startsOnlyOnce()
    {
        SplashTimeline timeline(SplashTimeline::Clock::Manual);
        QSignalSpy completed(&timeline, &SplashTimeline::completed);
        timeline.start();
        timeline.advance(1000);
        timeline.start();
        // 1000 and 2400 add up to exactly 3400 ms. Had the second start() begun the sequence
        // again, only 2400 ms would have passed and nothing would have completed.
        timeline.advance(2400);
        QCOMPARE(completed.count(), 1);
    }

    void liveTimelineCompletesOnceAndIsSilentAfterDestruction()
    {
        SplashTimeline live;
        QSignalSpy completed(&live, &SplashTimeline::completed);
        QElapsedTimer clock;
        clock.start();
        live.start();
        // The default clock needs a running event loop, which wait() provides while it waits.
        QVERIFY(completed.wait(20000));
        QCOMPARE(live.stageIndex(), 3);
        QVERIFY(clock.elapsed() >= 3000); // four ticks and the pause, on precise timers
        // Keeps the event loop running a little longer, so that a second completion would be seen.
        QTest::qWait(800);
        QCOMPARE(completed.count(), 1);

        // Destroyed (the splash was removed) while the completion is pending.
        bool fired = false;
        auto doomed = std::make_unique<SplashTimeline>();
        connect(doomed.get(), &SplashTimeline::completed, this, [&] { fired = true; });
        doomed->start();
        // This state lasts just for the pause between the last tick and the completion, which is
        // the moment the test wants.
        QTRY_VERIFY_WITH_TIMEOUT(doomed->isCompletionPending(), 20000);
        doomed.reset();
        // Longer than the 600 ms pause, so a completion that outlived the object would have
        // arrived by now.
        QTest::qWait(1000);
        QVERIFY(!fired);
    }
};

QTEST_GUILESS_MAIN(SplashTimelineTest)
#include "tst_splashtimeline.moc"
