#include "AmbientClock.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace nuvrela;

// A paced window draws a running animation in fewer frames, and the
// animation still plays to its end; without a pacer the same window draws
// it in many more.
class TestFramePacer : public QObject
{
    Q_OBJECT

private:
    // Frames the window draws while a 600 ms slide plays, up to its last
    // frame (the one that shows the slide's end).
    int framesOfASlide(int paceMs)
    {
        QQuickWindow window;
        window.resize(200, 200);
        std::unique_ptr<FramePacer> pacer;
        if (paceMs > 0)
            pacer = std::make_unique<FramePacer>(&window, paceMs);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Rectangle { width: 10; height: 10; color: 'red'\n"
                          "  NumberAnimation on x { id: slide; running: false; from: 0; to: 100; duration: 600 }\n"
                          "  function play() { slide.start() } }",
                          QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item) {
            qWarning() << component.errors();
            return -1;
        }
        item->setParentItem(window.contentItem());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return -1;
        QTest::qWait(100);
        int frames = 0;
        bool endShown = false;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] {
            if (endShown)
                return;
            ++frames;
            endShown = item->x() == 100;
        });
        QMetaObject::invokeMethod(item.get(), "play");
        if (!QTest::qWaitFor([&] { return endShown; }, 10000))
            return -1;
        return frames;
    }

private Q_SLOTS:
    // The browser's render loop: animations follow the wall clock.
    void initTestCase() { qputenv("QSG_RENDER_LOOP", "basic"); }

    void pacedWindowDrawsASlideInFewerFrames()
    {
        const int paced = framesOfASlide(150);
        QVERIFY2(paced >= 2 && paced <= 7, qPrintable(QString::number(paced)));
        const int unpaced = framesOfASlide(0);
        QVERIFY2(unpaced > paced, qPrintable(u"%1 vs %2"_qs.arg(unpaced).arg(paced)));
    }
};

QTEST_MAIN(TestFramePacer)
#include "tst_framepacer.moc"
