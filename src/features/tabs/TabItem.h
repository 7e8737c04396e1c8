#pragma once

#include "WebViewController.h"

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace nuvrela {

// One open tab: an immutable value. Every change goes through copyWith and
// yields a new value with the same id.
class TabItem
{
    Q_GADGET
    QML_VALUE_TYPE(tabItem)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
    Q_PROPERTY(bool canGoForward READ canGoForward CONSTANT)
    Q_PROPERTY(bool isSecure READ isSecure CONSTANT)
    Q_PROPERTY(bool popupsBlocked READ popupsBlocked CONSTANT)
    Q_PROPERTY(bool isDeferred READ isDeferred CONSTANT)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)

public:
    static inline const QString blankUrl = QStringLiteral("about:blank");
    static inline const QString newTabTitle = QStringLiteral("New Tab");

    // The fields a change may replace; an unset field keeps its value.
    struct Change
    {
        std::optional<QString> url;
        std::optional<QString> title;
        std::optional<bool> isLoading;
        std::optional<bool> canGoBack;
        std::optional<bool> canGoForward;
        std::optional<bool> isSecure;
        std::optional<bool> popupsBlocked;
        std::optional<bool> isDeferred;
        WebViewController *controller = nullptr; // null keeps the current one
    };

    TabItem() = default; // an absent tab (isValid false)

    // A fresh blank tab with a new random id.
    static TabItem create();
    // A tab brought back from an earlier run (or from being closed) under
    // its old id, its page not yet loaded: its view is made when the tab is
    // first shown.
    static TabItem restored(const QString &id, const QString &url, const QString &title);

    TabItem copyWith(const Change &change) const;
    TabItem copyWith() const;

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString url() const { return m_url; }
    bool isLoading() const { return m_isLoading; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    // The page on screen finished loading over https without a certificate error.
    bool isSecure() const { return m_isSecure; }
    // The page on screen asked for pop-ups without a user gesture and was refused.
    bool popupsBlocked() const { return m_popupsBlocked; }
    // The page has not been loaded since the tab came back: it waits to be
    // shown before its view is made.
    bool isDeferred() const { return m_isDeferred; }
    WebViewController *controller() const { return m_controller; }
    bool isValid() const { return !m_id.isEmpty(); }
    bool isBlank() const { return m_url == blankUrl; }
    // A page that can be driven: not blank and its view has reported itself.
    bool hasLiveWebView() const { return !isBlank() && m_controller; }

private:
    QString m_id;
    QString m_title;
    QString m_url;
    bool m_isLoading = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_isSecure = false;
    bool m_popupsBlocked = false;
    bool m_isDeferred = false;
    QPointer<WebViewController> m_controller;
};

} // namespace nuvrela
