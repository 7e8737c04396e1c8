/*
 * Drives a web view through the names of its properties and methods, so this code needs no web
 * engine type. setView() supplies the view that the other calls act on. Without one, commands do
 * nothing and the getters return empty values or false.
 */
#include "WebViewController.h"

#include <QMetaObject>
#include <QVariant>

#include <atomic>

namespace nuvrela {

namespace {
// Atomic, so controllers created or destroyed on different threads still count correctly.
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
    // Navigation is a write to the view's url property. An address given while there is no view is
    // dropped, not kept for a later one.
    if (m_view)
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

QString WebViewController::title() const
{
    if (!m_view)
        return {};
    const QString title = m_view->property("title").toString();
    // For a page without a title the engine reports its address without the
    // scheme; that is no title of the page's own.
    const QUrl address = url();
    // RemoveScheme leaves the slashes: "//host/page" is trimmed to "host/page" before the
    // comparison.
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

void WebViewController::invoke(const char *method)
{
    // The name is looked up at run time, so a misspelt one still compiles and merely fails here,
    // with the result ignored.
    if (m_view)
        QMetaObject::invokeMethod(m_view, method);
}

} // namespace nuvrela
