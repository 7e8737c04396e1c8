#pragma once

#include "ShellFixture.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace nuvrela::test {

// The base of an end-to-end suite: the browser started in-process (m_app)
// and the helpers every suite looks and clicks with. A suite derives from
// it, declares its test slots, and runs through runShellSuite<Suite>().
class ShellSuite : public QObject
{
public:
    explicit ShellSuite(StartupOptions options, ShellFixture::Account account = ShellFixture::Account::SignedIn)
        : m_app(std::move(options), account)
    {}

    // A small page titled `title` that shows it as a heading on a dark blue
    // background, followed by `body`.
    static QByteArray page(const QByteArray &title, const QByteArray &body = {})
    {
        return "<!doctype html><html><head><title>" + title +
               "</title></head><body style='background:#1d3557;color:white'><h1>" + title + "</h1>" + body +
               "</body></html>";
    }

    // Where a pointer aims at `item`, in window coordinates.
    static QPoint centreOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

protected:
    BrowserShellController *shell() { return m_app.shell(); }

    // The item named `name` anywhere in the window; says so when there is none.
    QQuickItem *item(const QString &name)
    {
        QQuickItem *found = m_app.item(name);
        if (!found)
            qWarning("no item named %s", qPrintable(name));
        return found;
    }

    // Presses and releases `button` over the middle of `target` as a
    // person would, once it is shown (an item fading in has begun to).
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible() && target->opacity() > 0);
        waitForFrame();
        QTest::mouseClick(m_app.window(), button, {}, centreOf(target));
    }

    // Lets the window lay out and draw what changed: a person clicks where
    // a button is drawn, and a row or a flow places its items only when it
    // is polished for the next frame.
    void waitForFrame()
    {
        QSignalSpy drawn(m_app.window(), &QQuickWindow::frameSwapped);
        m_app.window()->update();
        drawn.wait(5000);
    }

    ShellFixture m_app;
};

} // namespace nuvrela::test
