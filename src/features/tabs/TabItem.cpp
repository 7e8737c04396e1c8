/*
 * Builds tab values and derives changed ones. create() and restored() settle the id, address and
 * title; copyWith() copies a value and overwrites the fields set in the change, leaving the
 * original untouched.
 */
#include "TabItem.h"

#include <QUuid>

namespace nuvrela {

TabItem TabItem::create()
{
    TabItem tab;
    tab.m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tab.m_title = newTabTitle;
    tab.m_url = blankUrl;
    return tab;
}

TabItem TabItem::restored(const QString &id, const QString &url, const QString &title)
{
    TabItem tab;
    tab.m_id = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    tab.m_url = url.isEmpty() ? blankUrl : url;
    // An empty address and title give about:blank titled New Tab; a real address without a title
    // keeps the title empty.
    tab.m_title = title.isEmpty() && tab.m_url == blankUrl ? newTabTitle : title;
    tab.m_isDeferred = tab.m_url != blankUrl;
    return tab;
}

TabItem TabItem::copyWith() const
{
    return *this;
}

TabItem TabItem::copyWith(const Change &change) const
{
    TabItem next = *this;
    // A set field counts even when it holds an empty string or false; only an unset one is
    // skipped.
    if (change.url)
        next.m_url = *change.url;
    if (change.title)
        next.m_title = *change.title;
    if (change.isLoading)
        next.m_isLoading = *change.isLoading;
    if (change.canGoBack)
        next.m_canGoBack = *change.canGoBack;
    if (change.canGoForward)
        next.m_canGoForward = *change.canGoForward;
    if (change.isSecure)
        next.m_isSecure = *change.isSecure;
    if (change.popupsBlocked)
        next.m_popupsBlocked = *change.popupsBlocked;
    if (change.isDeferred)
        next.m_isDeferred = *change.isDeferred;
    if (change.controller)
        next.m_controller = change.controller;
    return next;
}

} // namespace nuvrela
