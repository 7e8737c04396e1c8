#pragma once

#include "PageServer.h"
#include "ShellSuite.h"

#include <QByteArray>
#include <QJSEngine>
#include <QJSValue>
#include <QKeySequence>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

namespace nuvrela::test {

// The base of a suite about what pages do in the browser: a local page
// server (m_pages) and the helpers to open its pages in a tab, run script in
// them, click on them as a person would, and drive what the browser shows
// over a page (its menu, its file chooser).
class PageSuite : public ShellSuite
{
public:
    using ShellSuite::ShellSuite;

    // A page whose `element` is given the class "full" to cover it whole, so
    // a click anywhere on the view reaches that element.
    static QByteArray fullPage(const QByteArray &title, const QByteArray &element, const QByteArray &head = {})
    {
        return "<!doctype html><html><head><title>" + title +
               "</title><style>html,body{margin:0;height:100%;background:#234;color:#fff;font:16px sans-serif}"
               ".full{position:fixed;left:0;top:0;width:100%;height:100%;display:block;font-size:40px}</style>" +
               head + "</head><body>" + element + "</body></html>";
    }

    // The entry named `name` among those the open menu shows now (the entries
    // of its last opening are dropped only later), once the menu has laid it
    // out below the one before it; null until then (a click aimed at an entry
    // not yet in its place lands on another one or on none).
    static QQuickItem *menuEntry(QObject *menu, const QString &name)
    {
        if (!menu->property("visible").toBool())
            return nullptr;
        const int count = menu->property("count").toInt();
        QQuickItem *previous = nullptr;
        for (int i = 0; i < count; ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (entry && entry->objectName() == name)
                return !previous || entry->y() >= previous->y() + previous->height() ? entry : nullptr;
            previous = entry;
        }
        return nullptr;
    }

protected:
    // A tab of its own for each test, so tab counts start from one.
    void freshTab()
    {
        while (m_app.tabs().count() > 1)
            m_app.tabs().closeTab(m_app.tabs().tabs().last().id());
        if (!m_app.tabs().activeTab().isBlank())
            m_app.shell()->navigateToUrl(QStringLiteral("about:blank"));
        QTRY_VERIFY(m_app.tabs().activeTab().isBlank());
    }

    // Opens the page server's `path` in the active tab and waits for `title`.
    void open(const QString &path, const QString &title)
    {
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

    // The tab's WebEngineView.
    QObject *view(const QString &tabId)
    {
        QQuickItem *page = m_app.webPage(tabId);
        return page ? page->property("view").value<QObject *>() : nullptr;
    }

    // What the browser shows over the tab's page (its dialogs, chooser,
    // menu), by name: an item of the visual tree or any object below it.
    QObject *pageChild(const QString &tabId, const QString &name)
    {
        QQuickItem *page = m_app.webPage(tabId);
        if (!page)
            return nullptr;
        if (QQuickItem *found = ShellFixture::findItem(page, name))
            return found;
        return page->findChild<QObject *>(name);
    }

    void runScript(const QString &tabId, const QString &script)
    {
        QObject *target = view(tabId);
        QVERIFY(target);
        QVERIFY(QMetaObject::invokeMethod(target, "runJavaScript", Q_ARG(QString, script)));
    }

    // Runs `script` in the tab's page and waits for its value; invalid when
    // the page gave none in time.
    QVariant evaluate(const QString &tabId, const QString &script)
    {
        QObject *target = view(tabId);
        QJSEngine *engine = target ? qjsEngine(target) : nullptr;
        if (!engine)
            return {};
        QJSValue holder = engine->newObject();
        const QJSValue make =
            engine->evaluate(QStringLiteral("(function (h) { return function (r) { h.value = r; h.done = true; }; })"));
        const QJSValue callback = make.call({holder});
        QMetaObject::invokeMethod(target, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
        (void)QTest::qWaitFor([&] { return holder.property(QStringLiteral("done")).toBool(); }, 20000);
        return holder.property(QStringLiteral("value")).toVariant();
    }

    // A click on the page at a fraction of its height.
    void clickPage(const QString &tabId, qreal heightFraction = 0.5, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *page = m_app.webPage(tabId);
        QVERIFY(page);
        const QPoint at = page->mapToScene(QPointF(page->width() / 2, page->height() * heightFraction)).toPoint();
        QTest::mouseClick(m_app.window(), button, {}, at);
    }

    // Presses a key combination written as in menus ("Ctrl+Shift+I").
    void press(const QString &keys)
    {
        const QKeyCombination key = QKeySequence::fromString(keys, QKeySequence::PortableText)[0];
        QTest::keyClick(m_app.window(), key.key(), key.keyboardModifiers());
    }

    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
    }

    // The browser's file chooser over the tab's page.
    QQuickItem *chooserOf(const QString &tabId)
    {
        return qobject_cast<QQuickItem *>(pageChild(tabId, QStringLiteral("pageFileChooser")));
    }

    // Shows `folder` in the chooser, as if the path had been walked to.
    static void enterFolder(QQuickItem *chooser, const QString &folder)
    {
        QVERIFY(chooser);
        QVERIFY(QMetaObject::invokeMethod(chooser, "enter", Q_ARG(QVariant, QUrl::fromLocalFile(folder))));
    }

    // Clicks the entry `name` of the tab's file chooser once it is listed.
    void clickEntry(const QString &tabId, const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        QQuickItem *chooser = chooserOf(tabId);
        QVERIFY(chooser);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = ShellFixture::findItem(chooser, QStringLiteral("fileEntry:") + name)) &&
                                     entry->isVisible() && entry->height() > 0,
                                 15000);
        QTest::mouseClick(m_app.window(), Qt::LeftButton, modifiers, centreOf(entry));
    }

    // Presses the chooser's Open (or Save) button.
    void confirmChooser(QQuickItem *chooser)
    {
        QVERIFY(chooser);
        click(ShellFixture::findItem(chooser, QStringLiteral("fileChooserOpen")));
    }

    PageServer m_pages;
};

} // namespace nuvrela::test
