#include "AmbientActivity.h"
#include "AmbientClock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace nuvrela;

namespace {

using EventMaker = std::function<std::unique_ptr<QEvent>()>;

std::unique_ptr<QEvent> mouse(QEvent::Type type)
{
    return std::make_unique<QMouseEvent>(type, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10),
                                         type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(),
                                         Qt::NoModifier);
}

} // namespace

Q_DECLARE_METATYPE(EventMaker)

class TestAmbientActivity : public QObject
{
    Q_OBJECT

    // Follows the application, as the one AppServices owns does.
    std::unique_ptr<AmbientActivity> m_activity;

private Q_SLOTS:
    void initTestCase()
    {
        m_activity = std::make_unique<AmbientActivity>(nullptr);
        m_activity->followApplication();
    }

    void init()
    {
        AmbientActivity *activity = m_activity.get();
        activity->setRestDelay(AmbientActivity::kRestDelayMs);
        activity->setFocused(true);
        activity->noteInput();
        QVERIFY(!activity->isResting());
    }

    // Whatever object of the application an event is sent to, input keeps
    // the user active and wakes the ornaments at once, before the event is
    // handled; other events do not.
    void applicationEventsWakeTheOrnaments_data()
    {
        QTest::addColumn<EventMaker>("make");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("pointer move") << EventMaker([] { return mouse(QEvent::MouseMove); }) << true;
        QTest::newRow("button press") << EventMaker([] { return mouse(QEvent::MouseButtonPress); }) << true;
        QTest::newRow("wheel") << EventMaker([] {
            return std::make_unique<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                                                 Qt::NoModifier, Qt::NoScrollPhase, false);
        }) << true;
        QTest::newRow("key press") << EventMaker([] {
            return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        }) << true;
        QTest::newRow("timer") << EventMaker([] { return std::make_unique<QTimerEvent>(1); }) << false;
        QTest::newRow("pointer enters") << EventMaker([] { return std::make_unique<QEvent>(QEvent::Enter); }) << false;
    }

    void applicationEventsWakeTheOrnaments()
    {
        QFETCH(EventMaker, make);
        QFETCH(bool, wakes);
        AmbientActivity *activity = m_activity.get();
        activity->setRestDelay(50);
        QTRY_VERIFY_WITH_TIMEOUT(activity->isResting(), 5000);

        QObject receiver;
        QSignalSpy changes(activity, &AmbientActivity::restingChanged);
        bool restingWhenHandled = true;
        // The receiver's own filter runs after the application's.
        struct Probe : QObject
        {
            bool *seen;
            AmbientActivity *activity;
            bool eventFilter(QObject *, QEvent *) override
            {
                *seen = activity->isResting();
                return false;
            }
        } probe;
        probe.seen = &restingWhenHandled;
        probe.activity = activity;
        receiver.installEventFilter(&probe);
        std::unique_ptr<QEvent> event = make();
        QCoreApplication::sendEvent(&receiver, event.get());
        QCOMPARE(activity->isResting(), !wakes);
        QCOMPARE(restingWhenHandled, !wakes);
        QCOMPARE(changes.count(), wakes ? 1 : 0);
        if (wakes) {
            // And rests again once nothing more comes.
            QTRY_VERIFY_WITH_TIMEOUT(activity->isResting(), 5000);
        }
    }

    // Without the focus the program is at rest whatever the input; getting
    // it back counts as input.
    void restsWhileUnfocused()
    {
        AmbientActivity activity(nullptr);
        activity.setFocused(false);
        QVERIFY(activity.isResting());
        activity.noteInput();
        QVERIFY(activity.isResting());
        activity.setFocused(true);
        QVERIFY(!activity.isResting());
    }

    // The ornaments slow down to a stop, then the clock stops ticking
    // unless work still listens; the ornaments' time stands still
    // meanwhile. Input sets them going again in the same turn of the event
    // loop, one step further.
    void ornamentsComeToRestAndWakeAtOnce()
    {
        AmbientActivity activity(nullptr);
        AmbientClock clock(&activity);
        QObject ornament;
        clock.subscribe(&ornament);
        QVERIFY(clock.isRunning());
        QSignalSpy ticks(&clock, &AmbientClock::ticked);
        QVERIFY(ticks.wait(5000));
        QCOMPARE(clock.pace(), 1.0);

        activity.setFocused(false);
        QVERIFY(ticks.wait(5000));
        const double slowing = clock.pace();
        QVERIFY2(slowing > 0 && slowing < 1, qPrintable(QString::number(slowing)));
        QTRY_VERIFY_WITH_TIMEOUT(!clock.isRunning(), 10000);
        QCOMPARE(clock.pace(), 0.0);
        const double stopped = clock.ornamentTime();

        // A spinner of real work keeps the clock going, not the ornaments.
        QObject spinner;
        clock.subscribe(&spinner, AmbientClock::Kind::Work);
        QVERIFY(clock.isRunning());
        ticks.clear();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
        QCOMPARE(clock.ornamentTime(), stopped);
        clock.unsubscribe(&spinner);
        QVERIFY(!clock.isRunning());

        ticks.clear();
        activity.setFocused(true);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(clock.pace(), 1.0);
        QCOMPARE(clock.ornamentTime(), stopped + AmbientClock::kStepMs);
        QVERIFY(clock.isRunning());
        clock.unsubscribe(&ornament);
        QVERIFY(!clock.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestAmbientActivity)
#include "tst_ambientactivity.moc"
