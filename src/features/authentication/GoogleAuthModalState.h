#pragma once

#include "SupabaseAuthClient.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The Google sign-in window's state and its one rule: watch the addresses
// the embedded view reports and, when one is the configured redirect target
// carrying the result of the sign-in, have the hosted client establish the
// session, then report success once. Created with the window and dropped
// with it; an answer that arrives after that is ignored.
//
// Only the redirect target counts (scheme, host, port and path), so a page
// shown during the flow cannot plant a session by putting "code=" or tokens
// into an address of its own.
class GoogleAuthModalState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QUrl redirectTarget READ redirectTarget WRITE setRedirectTarget NOTIFY redirectTargetChanged)

public:
    enum class Action { None, SetSession, ExchangeCode, Dismiss };
    // What an address asks for, with the refresh token or the code.
    struct Decision
    {
        Action action = Action::None;
        QString value;
    };

    // The redirect target is on 127.0.0.1 until set. Made by QML, it takes
    // the configured one and the hosted client handed to its engine.
    explicit GoogleAuthModalState(QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // Whether `url` is the redirect target: same scheme, host, port and path.
    static bool isRedirectTarget(const QUrl &url, const QUrl &target);
    // The action `url` calls for: under PKCE only a "code" parameter, which
    // is exchanged (tokens there would be whoever's tokens they are, not the
    // answer to this window's request); in the implicit flow tokens (in the
    // query, or in the fragment read as a query) set the session from the
    // refresh token, else a code is exchanged. An "error" parameter (the user
    // declined or the provider refused) dismisses the window. Anything else,
    // or any address that is not the redirect target, calls for nothing.
    static Decision decide(const QUrl &url, const QUrl &target,
                           SupabaseSettings::FlowType flow = SupabaseSettings::FlowType::Pkce);
    // The engine's default user agent without the toolkit's own product
    // token, which is what a desktop browser on the same engine sends.
    Q_INVOKABLE static QString browserUserAgent(const QString &engineDefault);

    bool isLoading() const { return m_isLoading; }
    QUrl redirectTarget() const { return m_redirectTarget; }
    void setRedirectTarget(const QUrl &target);
    // The client that establishes the session.
    void setClient(SupabaseAuthClient *client) { m_client = client; }

    // Page-load reports of the embedded view.
    Q_INVOKABLE void loadStarted(const QUrl &url);
    Q_INVOKABLE void loadFinished(const QUrl &url);
    // A navigation the view is about to make. True when it goes to the
    // redirect target: the caller must not let the view request it (nothing
    // listens there); the address has been checked instead.
    Q_INVOKABLE bool interceptNavigation(const QUrl &url);
    Q_INVOKABLE void checkUrl(const QUrl &url);

Q_SIGNALS:
    void isLoadingChanged();
    void redirectTargetChanged();
    // At most once per window: a session has been established.
    void succeeded();
    // The sign-in ended without a session (declined on the consent page):
    // the window should close.
    void dismissed();

private:
    SupabaseAuthClient *client() const;

    bool m_isLoading = true;
    bool m_successReported = false;
    // Codes and tokens being exchanged now: the start and the end of one
    // page load both report the same address, and a code is spent by its
    // first exchange.
    QSet<QString> m_inFlight;
    QUrl m_redirectTarget;
    QPointer<SupabaseAuthClient> m_client;
};

} // namespace nuvrela
