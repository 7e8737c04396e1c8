/*
 * Drives a web view that is known only as a QObject: state is read and set through properties
 * named by string, and commands go through the meta-object system. Nothing is cached here, so each
 * getter asks the view afresh. Without a view, commands do nothing and getters answer neutral
 * values, such as an empty title or a zoom of 1.0.
 */
#include "WebViewController.h"

#include "BrowserLoadMark.h"

#include <QMetaMethod>

#include <QMetaObject>
#include <QVariant>

#include <atomic>
#include <iterator>

namespace nuvrela {

namespace {
std::atomic<int> s_liveCount = 0;
}

WebViewController::WebViewController(QObject *parent)
    : QObject(parent)
{
    ++s_liveCount;
}

WebViewController::~WebViewController()
{
    --s_liveCount;
}

int WebViewController::liveCount()
{
    return s_liveCount;
}

void WebViewController::setView(QObject *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void WebViewController::load(const QUrl &url)
{
    if (!m_view)
        return;
    BrowserLoadMark::mark(m_view);
    m_view->setProperty("url", url);
}

void WebViewController::goBack()
{
    invoke("goBack");
}

void WebViewController::goForward()
{
    invoke("goForward");
}

void WebViewController::reload()
{
    invoke("reload");
}

void WebViewController::stop()
{
    invoke("stop");
}

void WebViewController::zoom(int direction)
{
    if (m_view)
        m_view->setProperty("zoomFactor", nextZoom(zoomFactor(), direction));
}

// Steps to the nearest level beyond `current`, which need not be a level itself: 1.05 goes up to
// 1.1 and down to 1.0. Past either end it stays at 5.0 or 0.25, and direction 0 resets to 1.0. The
// loops rely on the levels being in ascending order.
qreal WebViewController::nextZoom(qreal current, int direction)
{
    static constexpr qreal levels[] = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                       1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
    // The engine hands the level back as it stored it, slightly off.
    constexpr qreal slack = 0.001;
    if (direction > 0) {
        for (qreal level : levels) {
            // With 1.1 handed back as 1.0999, a plain comparison would pick 1.1 again and zooming
            // in would stick; with the slack the next level is 1.25.
            if (level > current + slack)
                return level;
        }
        return levels[std::size(levels) - 1];
    }
    if (direction < 0) {
        for (auto it = std::rbegin(levels); it != std::rend(levels); ++it) {
            if (*it < current - slack)
                return *it;
        }
        return levels[0];
    }
    return 1.0;
}

qreal WebViewController::zoomFactor() const
{
    return m_view ? m_view->property("zoomFactor").toReal() : 1.0;
}

QString WebViewController::title() const
{
    if (!m_view)
        return {};
    const QString title = m_view->property("title").toString();
    // For a page without a title the engine reports its address without the
    // scheme; that is no title of the page's own.
    const QUrl address = url();
    QString bare = address.toString(QUrl::RemoveScheme);
    if (bare.startsWith(QLatin1String("//")))
        bare.remove(0, 2);
    if (title == bare || title == address.toString())
        return {};
    return title;
}

bool WebViewController::canGoBack() const
{
    return m_view && m_view->property("canGoBack").toBool();
}

bool WebViewController::canGoForward() const
{
    return m_view && m_view->property("canGoForward").toBool();
}

QUrl WebViewController::url() const
{
    return m_view ? m_view->property("url").toUrl() : QUrl();
}

void WebViewController::requestClose()
{
    if (!m_view)
        return;
    // The engine's own action, by name, since the browser does not link the
    // engine's types.
    const QMetaObject *meta = m_view->metaObject();
    const int index = meta->indexOfEnumerator("WebAction");
    bool ok = false;
    // `ok` stays false when either the enum or its key is absent, so an engine without this action
    // makes the request a no-op.
    const int action = index >= 0 ? meta->enumerator(index).keyToValue("RequestClose", &ok) : -1;
    if (!ok)
        return;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == "triggerWebAction" && method.parameterCount() == 1) {
            // The enum travels as the int it is, under the name the method declares.
            const QByteArray type = method.parameterTypeName(0);
            // The argument carries only the address of the local `action`, so the call must be
            // direct and finish before this function returns.
            method.invoke(m_view, Qt::DirectConnection, QGenericArgument(type.constData(), &action));
            return;
        }
    }
}

void WebViewController::invoke(const char *method)
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, method);
}

} // namespace nuvrela
