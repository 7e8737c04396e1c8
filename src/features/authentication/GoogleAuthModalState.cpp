/*
 * Turns the addresses reported by the embedded view into at most one reported sign-in. Load
 * starts, load ends and intercepted navigations all reach checkUrl, which has decide classify the
 * address and then starts the matching client call. These paths share the set of values in flight
 * and the success flag, so repeated reports of one address do not repeat a running exchange.
 */
#include "GoogleAuthModalState.h"

#include "AppConfig.h"
#include "AuthRepository.h"
#include "ProcessClock.h"
#include "QmlSingletons.h"
#include "SupabaseAuthClient.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace nuvrela {

GoogleAuthModalState::GoogleAuthModalState(QObject *parent)
    : QObject(parent)
{
    ProcessClock::trace("google-window-made");
    m_redirectTarget = AuthRepository::googleRedirectUrl(QStringLiteral("127.0.0.1"));
}

void GoogleAuthModalState::classBegin()
{
    // Without a configuration the constructor's target stays. QML calls this before it assigns
    // properties, so a redirectTarget set there still wins.
    if (const AppConfig *config = QmlSingletons::of<AppConfig>(this))
        m_redirectTarget = AuthRepository::googleRedirectUrl(config->oauthRedirectHost());
    if (!m_client)
        m_client = QmlSingletons::of<SupabaseAuthClient>(this);
}

void GoogleAuthModalState::setRedirectTarget(const QUrl &target)
{
    if (target == m_redirectTarget)
        return;
    m_redirectTarget = target;
    Q_EMIT redirectTargetChanged();
}

bool GoogleAuthModalState::isRedirectTarget(const QUrl &url, const QUrl &target)
{
    if (!url.isValid() || !target.isValid())
        return false;
    // A missing port counts as the scheme's default, so an http address without a port matches one
    // with port 80. One default serves both sides because the schemes must be equal anyway.
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.scheme().compare(target.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(target.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == target.port(defaultPort) && url.path() == target.path();
}

GoogleAuthModalState::Decision GoogleAuthModalState::decide(const QUrl &url, const QUrl &target,
                                                            SupabaseSettings::FlowType flow)
{
    if (!isRedirectTarget(url, target))
        return {};
    const QString text = url.toString(QUrl::FullyEncoded);
    // A coarse substring test: "errorcode=1" passes because it contains "code=", but the exact
    // parameter names looked up below then yield no action.
    if (!text.contains(QLatin1String("error=")) && !text.contains(QLatin1String("access_token=")) &&
        !text.contains(QLatin1String("code=")) && !text.contains(QLatin1String("#access_token")))
        return {};
    // A fragment carries its parameters like a query: read it as one.
    QString asQuery = text;
    const qsizetype hash = asQuery.indexOf(QLatin1Char('#'));
    // A path ending in "callback#code=x" becomes "callback?code=x", from which QUrl yields the
    // query "code=x".
    if (hash >= 0)
        asQuery[hash] = QLatin1Char('?');
    const QUrlQuery query(QUrl(asQuery).query(QUrl::FullyEncoded));
    const auto value = [&query](const QString &key) -> std::optional<QString> {
        if (!query.hasQueryItem(key))
            return std::nullopt;
        // Percent sequences are decoded, so %2F arrives as a slash, while a plus sign stays a plus
        // because QUrlQuery does not read it as a space.
        return query.queryItemValue(key, QUrl::FullyDecoded);
    };
    const std::optional<QString> accessToken = value(QStringLiteral("access_token"));
    const std::optional<QString> refreshToken = value(QStringLiteral("refresh_token"));
    const std::optional<QString> code = value(QStringLiteral("code"));
    // Both tokens must be present although just the refresh token is passed on; otherwise a code
    // is looked for. A code also wins over an error in the same address.
    if (flow == SupabaseSettings::FlowType::Implicit && accessToken && refreshToken)
        return {Action::SetSession, *refreshToken};
    if (code)
        return {Action::ExchangeCode, *code};
    if (value(QStringLiteral("error")))
        return {Action::Dismiss, {}};
    return {};
}

QString GoogleAuthModalState::browserUserAgent(const QString &engineDefault)
{
    static const QRegularExpression token(QStringLiteral("\\s*QtWebEngine/\\S+"));
    QString agent = engineDefault;
    agent.remove(token);
    return agent.simplified();
}

SupabaseAuthClient *GoogleAuthModalState::client() const
{
    return m_client.data();
}

void GoogleAuthModalState::loadStarted(const QUrl &url)
{
    if (m_isLoading)
        ProcessClock::trace("google-load-started");
    checkUrl(url);
}

void GoogleAuthModalState::loadFinished(const QUrl &url)
{
    // The flag starts true and the first finished load clears it for good, so later pages are
    // neither traced nor shown as loading.
    if (m_isLoading) {
        ProcessClock::trace("google-load-finished");
        m_isLoading = false;
        Q_EMIT isLoadingChanged();
    }
    checkUrl(url);
}

bool GoogleAuthModalState::interceptNavigation(const QUrl &url)
{
    if (!isRedirectTarget(url, m_redirectTarget))
        return false;
    checkUrl(url);
    // True whatever checkUrl made of the address, even when it carried no result.
    return true;
}

void GoogleAuthModalState::checkUrl(const QUrl &url)
{
    SupabaseAuthClient *authClient = client();
    if (!authClient)
        return;
    const Decision decision = decide(url, m_redirectTarget, authClient->settings().authFlowType);
    if (decision.action == Action::None || m_successReported)
        return;
    if (decision.action == Action::Dismiss) {
        Q_EMIT dismissed();
        return;
    }
    if (m_inFlight.contains(decision.value))
        return;
    QFuture<AuthResponse> call;
    switch (decision.action) {
    case Action::None:
    case Action::Dismiss:
        return;
    case Action::SetSession:
        call = authClient->setSession(decision.value);
        break;
    case Action::ExchangeCode:
        call = authClient->exchangeCodeForSession(decision.value);
        break;
    }
    // Inserted before the continuation is attached, so that one finds the value to remove even if
    // the call has finished already.
    m_inFlight.insert(decision.value);
    // A failure changes nothing: the window stays on the page it shows, and
    // a later report of the same result may try again.
    call.then(this, [this, value = decision.value](const AuthResponse &response) {
        m_inFlight.remove(value);
        // Two different codes can be in flight together; the first to succeed sets the flag and
        // the other's success is dropped here.
        if (!response.ok() || m_successReported)
            return;
        m_successReported = true;
        Q_EMIT succeeded();
    });
}

} // namespace nuvrela
