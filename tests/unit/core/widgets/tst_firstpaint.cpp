#include "FirstPaint.h"
#include "QmlSingletons.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <optional>

Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)

using namespace nuvrela;

// A start-up screen's costly decorations wait for the window's first
// frame, and join in the frame after it.
class TestFirstPaint : public QObject
{
    Q_OBJECT

private:
    // Whether the effects module's plugin is in the process: an engine loads
    // it when a file importing the module is compiled. Known on Linux only.
    static std::optional<bool> effectsLoaded()
    {
#ifdef Q_OS_LINUX
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (maps.open(QIODevice::ReadOnly))
            return maps.readAll().contains("libqtgraphicaleffectsplugin");
#endif
        return std::nullopt;
    }

    static QQuickItem *load(QQmlEngine &engine, QQuickWindow &window)
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Nuvrela.Widgets
            Item {
                width: 400; height: 300
                GlowText { text: "NUVRELA"; fontSize: 34; x: 20; y: 20 }
                NuvrelAnimatedLogo { objectName: "logo"; size: 64; x: 20; y: 120 }
                GlassContainer { width: 160; height: 80; x: 200; y: 120 }
            }
        )",
                          QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qWarning() << component.errors();
        else
            root->setParentItem(window.contentItem());
        return root;
    }

private Q_SLOTS:
    void decorationsJoinAfterTheFirstFrame()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(400, 300);
        // As start-up does: the engine's views follow the one it handed over.
        FirstPaint owned(nullptr);
        FirstPaint *paint = &owned;
        QmlSingletons::handOver(&engine, paint);
        paint->waitForFrame(&window);
        QVERIFY(!paint->isDone());

        std::unique_ptr<QQuickItem> root(load(engine, window));
        QVERIFY(root);
        // Made without its glow layers, and the logo without its halo and
        // disc; nothing has read the effects module yet.
        for (const char *name : {"innerGlow", "outerGlow", "logoHalo", "logoDisc"})
            QVERIFY2(!root->findChild<QQuickItem *>(QLatin1String(name)), name);
        QVERIFY(!effectsLoaded().value_or(false));

        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(swapped.count() >= 1);
        QTRY_VERIFY(paint->isDone());
        for (const char *name : {"innerGlow", "outerGlow", "logoHalo", "logoDisc"}) {
            auto *item = root->findChild<QQuickItem *>(QLatin1String(name));
            QVERIFY2(item && item->isVisible(), name);
        }
        QVERIFY(effectsLoaded().value_or(true));
        // ...and drawn in a later frame.
        const int framesAtDone = swapped.count();
        QTRY_VERIFY(swapped.count() > framesAtDone);
    }

    // Without a window to wait for, and by default, nothing waits.
    void nothingWaitsWithoutAWindow()
    {
        FirstPaint owned(nullptr);
        FirstPaint *paint = &owned;
        QQuickWindow window;
        paint->waitForFrame(&window);
        QVERIFY(!paint->isDone());
        QSignalSpy changed(paint, &FirstPaint::doneChanged);
        paint->waitForFrame(nullptr);
        QVERIFY(paint->isDone());
        QCOMPARE(changed.count(), 1);
        // An engine that nobody handed one (a tool's own) decorates at once,
        // and keeps asking the same one.
        QQmlEngine engine;
        FirstPaint *own = FirstPaint::create(&engine, &engine);
        QVERIFY(own && own != paint && own->isDone());
        QCOMPARE(FirstPaint::create(&engine, &engine), own);
    }
};

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
