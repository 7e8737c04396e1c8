/*
 * Keeps one session in memory, mirrors it to the store and renews it before it expires. Each
 * operation sends its request through sendRequest, turns the answer into an AuthResponse and, when
 * that carries a session, passes it to saveSession; removeSession is the way out. Both change
 * m_session first, then the store, then announce the change, and let the caller's future finish
 * last. Because requests are asynchronous, m_session may have been replaced by the time an answer
 * arrives, so the renewal path compares refresh tokens before it acts. initialize must run first:
 * until then sendRequest refuses everything.
 */
#include "SupabaseAuthClient.h"

#include "GuardedRequest.h"
#include "NuvrelaLocalStorage.h"
#include "PkceCodes.h"
#include "ServiceUrlPolicy.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace nuvrela {

namespace {

// Sent with each request and also compared with the version in the answer, which selects how error
// bodies are read.
const QString kApiVersion = QStringLiteral("2024-01-01");

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Wraps a value that is known at once, for operations that end without a request. The promise must
// be finished before it goes out of scope, since destroying an unfinished QPromise cancels its
// future.
template <typename T> QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// Escapes a value for use inside a query, separators included: "a b&c" becomes "a%20b%26c", so it
// cannot start a new parameter. The result is plain ASCII, which makes the Latin-1 conversion
// lossless.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

AuthError sessionMissing()
{
    return AuthError::make(QStringLiteral("AuthSessionMissingError"), QStringLiteral("Auth session missing!"), 400);
}

} // namespace

SupabaseAuthClient::SupabaseAuthClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_refreshTimer(new QTimer(this))
{
    // Tokens travel in these requests; never follow a redirect with them.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(m_refreshTimer, &QTimer::timeout, this, &SupabaseAuthClient::onRefreshTick);
    // A non-empty text here makes sendRequest and getOAuthSignInUrl fail at once. initialize
    // replaces it with its verdict on the service URL.
    m_configurationError = QStringLiteral("The authentication client has not been initialised.");
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

// Restores the stored session, if there is one, and finishes the future once finishInitialize has
// run. The future does not wait for the renewal of an expired session, so that may still be
// running when the caller continues. A refused URL does not stop the restore; it makes later
// requests fail.
QFuture<void> SupabaseAuthClient::initialize(const SupabaseSettings &settings, NuvrelaLocalStorage *storage)
{
    m_settings = settings;
    m_storage = storage;
    m_configurationError = ServiceUrlPolicy::refusalReason(settings.url);

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // State is set before the future finishes, so a continuation of initialize already sees the
    // restored session. The promise is shared because QPromise cannot be copied, while this lambda
    // is copied into several continuations.
    auto done = [this, promise](std::optional<AuthSession> restored) {
        finishInitialize(std::move(restored));
        promise->finish();
    };

    // Without a store nothing is restored and the whole start-up happens inside this call, so the
    // returned future is already finished.
    if (!m_storage) {
        done(std::nullopt);
        return promise->future();
    }
    // One read of the keychain: whether there is a session and what it is
    // come in the same answer.
    m_storage->initialize().then(this, [this, done] {
        m_storage->accessToken().then(this, [this, done](const std::optional<QString> &text) {
            // No text means nobody was signed in; text that does not parse also gives nullopt. The
            // next condition tells the two apart by looking at the text again.
            std::optional<AuthSession> restored = text ? AuthSession::fromStoredJson(*text) : std::nullopt;
            if (!restored && text) {
                // A corrupt entry would fail on every start; drop it.
                m_storage->removePersistedSession().then(this, [done] { done(std::nullopt); });
                return;
            }
            done(std::move(restored));
        });
    });
    return promise->future();
}

// Takes over the restored session and decides which first event is sent. A session that is still
// valid, or none at all, is announced at once as InitialSession. An expired one waits for its
// renewal, but only with automatic refresh on; otherwise it is announced as it is. Exactly zero
// seconds left counts as expired.
void SupabaseAuthClient::finishInitialize(std::optional<AuthSession> restored)
{
    m_initialized = true;
    m_session = std::move(restored);
    if (m_session && m_session->secondsLeft(nowSecs()) <= 0 && m_settings.autoRefreshToken) {
        // Announce only what the renewal decides, so nobody briefly sees a
        // session that is about to be signed out.
        m_initialEventPending = true;
        recoverExpiredSession();
    } else {
        emitChange(AuthStateChange::Event::InitialSession, m_session);
    }
    if (m_settings.autoRefreshToken) {
        m_refreshTimer->start(m_settings.autoRefreshTickMs);
        // A session close to expiry should not wait a whole tick interval for its first check. If
        // the recovery above is already renewing, onRefreshTick sees that and returns.
        QTimer::singleShot(0, this, &SupabaseAuthClient::onRefreshTick);
    }
}

// Renews the expired session and settles the postponed first event. Success is announced by
// refreshSession as InitialSession, and a final refusal by applyRefreshFailure as SignedOut; both
// clear m_initialEventPending, so this continuation then does nothing. It speaks up for a failure
// that may pass, such as no network: the old session is kept and announced so that subscribers are
// not left waiting.
void SupabaseAuthClient::recoverExpiredSession()
{
    // Copied now, because by the time the answer comes m_session may be empty or belong to another
    // sign-in.
    const QString restoredToken = m_session->refreshToken();
    refreshSession().then(this, [this, restoredToken](const AuthResponse &response) {
        if (!m_initialEventPending)
            return;
        m_initialEventPending = false;
        // A sign-in or sign-out that happened meanwhile has announced itself.
        if (response.ok() || !m_session || m_session->refreshToken() != restoredToken)
            return;
        emitChange(AuthStateChange::Event::InitialSession, m_session);
    });
}

// Replays the latest change to a new subscriber straight away, inside this call, so one that
// arrives after start-up still learns the current state. Before the first announcement there is
// nothing to replay and the callback first runs with the next signal. The receiver bounds the
// lifetime of the connection.
QMetaObject::Connection SupabaseAuthClient::onAuthStateChange(QObject *receiver,
                                                              std::function<void(const AuthStateChange &)> callback)
{
    if (m_latest)
        callback(*m_latest);
    return connect(this, &SupabaseAuthClient::authStateChanged, receiver, std::move(callback));
}

std::optional<AuthUser> SupabaseAuthClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user();
}

std::optional<QString> SupabaseAuthClient::currentAccessToken() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->accessToken();
}

// Reduces a renewal to the new access token. Every kind of failure becomes nullopt, so a caller
// that needs the reason has to use refreshSession.
QFuture<std::optional<QString>> SupabaseAuthClient::refreshAccessToken()
{
    return refreshSession().then(this, [](const AuthResponse &response) -> std::optional<QString> {
        if (!response.ok() || !response.session)
            return std::nullopt;
        return response.session->accessToken();
    });
}

// ---- requests ---------------------------------------------------------------

void SupabaseAuthClient::sendRequest(const QByteArray &method, const QString &path, const QString &query,
                                     const std::optional<QJsonObject> &body, const QString &bearer, HttpDone done)
{
    // Here `done` runs before sendRequest returns. Callers must therefore have their promise
    // started and their state in place before they call.
    if (!m_configurationError.isEmpty()) {
        HttpOutcome outcome;
        outcome.transportError = AuthError::make(QStringLiteral("AuthConfigurationError"), m_configurationError);
        done(outcome);
        return;
    }
    QString base = m_settings.url.toString(QUrl::FullyEncoded);
    // Trailing slashes are cut because the path brings its own: a base ending in "//" would
    // otherwise give "///auth/v1/token".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString target = base + QStringLiteral("/auth/v1") + path;
    if (!query.isEmpty())
        target += QLatin1Char('?') + query;

    // Strict mode does not repair bad characters, so path and query have to arrive already
    // percent-encoded.
    QNetworkRequest request{QUrl(target, QUrl::StrictMode)};
    request.setRawHeader("apikey", m_settings.anonKey.toUtf8());
    // Requests made without a user's token, such as sign-in and renewal, identify themselves with
    // the anonymous key instead; sign-out passes the user's access token.
    request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_settings.anonKey : bearer).toUtf8());
    request.setRawHeader("X-Client-Info", "nuvrela-auth-cpp/0.1");
    request.setRawHeader("X-Supabase-Api-Version", kApiVersion.toLatin1());
    if (method != "GET")
        request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    // An absent body and an empty object differ: nullopt, as sign-out passes it, sends no bytes,
    // while an empty object would send "{}".
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();

    // The service is given as long to accept the connection as to answer once
    // it stands: only a silent service is given up on.
    GuardedRequest::Limits limits;
    limits.connectTimeoutMs = m_idleTimeoutMs;
    limits.idleTimeoutMs = m_idleTimeoutMs;
    limits.maxResponseBytes = kMaxResponseBytes;
    GuardedRequest::send(
        m_network, request, method, payload, limits, this,
        [limits, done = std::move(done)](const GuardedRequest::Outcome &reply) {
            HttpOutcome outcome;
            switch (reply.failure) {
            // No failure means that an answer arrived, not that it was a good one. A 400 or 500
            // also lands here, and the caller judges the status.
            case GuardedRequest::Failure::None:
                outcome.status = reply.status;
                outcome.body = reply.body;
                // Versions are dates written year first, so comparing them as text also orders
                // them in time: "2023-12-31" sorts before "2024-01-01" and selects the older error
                // format.
                outcome.newErrorFormat = reply.header("X-Supabase-Api-Version") >= kApiVersion.toLatin1();
                break;
            case GuardedRequest::Failure::ConnectTimeout:
            case GuardedRequest::Failure::IdleTimeout:
            case GuardedRequest::Failure::Deadline:
                // Dividing as double keeps fractions, so a limit of 1500 ms reads as 1.5 s.
                outcome.transportError =
                    AuthError::network(QStringLiteral("The authentication service did not answer for %1 s")
                                           .arg(double(limits.idleTimeoutMs) / 1000.0));
                break;
            case GuardedRequest::Failure::TooLarge:
                outcome.transportError =
                    AuthError::make(QStringLiteral("AuthUnknownError"),
                                    QStringLiteral("The authentication service sent too much data"));
                break;
            case GuardedRequest::Failure::Aborted:
            case GuardedRequest::Failure::Network:
                outcome.transportError = AuthError::network(
                    reply.errorString.isEmpty() ? QStringLiteral("Request aborted") : reply.errorString);
                break;
            }
            done(outcome);
        });
}

// The transport error goes first because status and body are filled in only when an answer
// arrived.
AuthError SupabaseAuthClient::errorFrom(const HttpOutcome &outcome)
{
    if (outcome.transportError)
        return *outcome.transportError;
    return AuthError::fromHttp(outcome.status, outcome.body, outcome.newErrorFormat);
}

// Turns an answer to a token request into a response without touching m_session; storing the
// result is left to the caller. Any status outside 200 to 299 is a failure, which covers a
// redirect such as 302. A good status with a body that is no complete session is reported as an
// error with code 500.
AuthResponse SupabaseAuthClient::sessionResponse(const HttpOutcome &outcome)
{
    if (outcome.transportError || outcome.status < 200 || outcome.status > 299)
        return AuthResponse::failure(errorFrom(outcome));
    std::optional<AuthSession> session = AuthSession::fromTokenResponse(outcome.body, nowSecs());
    if (!session) {
        return AuthResponse::failure(AuthError::make(QStringLiteral("AuthInvalidTokenResponseError"),
                                                     QStringLiteral("Auth session or user missing"), 500));
    }
    AuthResponse response;
    // The user is copied out before the next line moves the session away.
    response.user = session->user();
    response.session = std::move(session);
    return response;
}

// ---- operations -------------------------------------------------------------

QFuture<AuthResponse> SupabaseAuthClient::signInWithPassword(const QString &email, const QString &password)
{
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("gotrue_meta_security"), QJsonObject()}};
    sendRequest("POST", QStringLiteral("/token"), QStringLiteral("grant_type=password"), body, {},
                [this, promise](const HttpOutcome &outcome) {
                    const AuthResponse response = sessionResponse(outcome);
                    if (!response.ok()) {
                        promise->addResult(response);
                        promise->finish();
                        return;
                    }
                    // The future finishes from saveSession's continuation, so a caller that sees
                    // the success finds the session current and subscribers already told.
                    saveSession(*response.session, AuthStateChange::Event::SignedIn, [promise, response] {
                        promise->addResult(response);
                        promise->finish();
                    });
                });
    return promise->future();
}

// A good answer has two shapes. With tokens it is a finished sign-in and goes through saveSession
// like the others. With a bare user the account still needs confirming: the response then has a
// user but no session, m_session stays as it was and no event is sent.
QFuture<AuthResponse> SupabaseAuthClient::signUp(const QString &email, const QString &password, const QJsonObject &data)
{
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    // No PKCE challenge here: the confirmation link opens outside the browser,
    // and a sign-up must not replace the verifier of a running Google sign-in.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("data"), data},
                           {QStringLiteral("gotrue_meta_security"), QJsonObject()},
                           {QStringLiteral("code_challenge"), QJsonValue::Null},
                           {QStringLiteral("code_challenge_method"), QJsonValue::Null}};
    sendRequest("POST", QStringLiteral("/signup"), QString(), body, {}, [this, promise](const HttpOutcome &outcome) {
        const auto finish = [promise](const AuthResponse &response) {
            promise->addResult(response);
            promise->finish();
        };
        if (outcome.transportError || outcome.status < 200 || outcome.status > 299) {
            finish(AuthResponse::failure(errorFrom(outcome)));
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(outcome.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            finish(AuthResponse::failure(
                AuthError::make(QStringLiteral("AuthUnknownError"),
                                QStringLiteral("Unexpected answer from the authentication service"), outcome.status)));
            return;
        }
        const QJsonObject json = document.object();
        if (AuthSession::looksLikeSession(json)) {
            const AuthResponse response = sessionResponse(outcome);
            if (!response.ok()) {
                finish(response);
                return;
            }
            saveSession(*response.session, AuthStateChange::Event::SignedIn, [finish, response] { finish(response); });
            return;
        }
        // Confirmation required: the service answers with the bare user.
        const QJsonObject userJson =
            json.value(QLatin1String("user")).isObject() ? json.value(QLatin1String("user")).toObject() : json;
        // The user may sit under "user" or be the whole body; either way it has to pass the same
        // checks as the user of a session, so a body without an id is reported as a failure.
        std::optional<AuthUser> user = AuthUser::fromJson(userJson);
        if (!user) {
            finish(AuthResponse::failure(AuthError::make(QStringLiteral("AuthInvalidTokenResponseError"),
                                                         QStringLiteral("Auth session or user missing"), 500)));
            return;
        }
        AuthResponse response;
        response.user = std::move(user);
        finish(response);
    });
    return promise->future();
}

// Signs out locally first and tells the service afterwards, so the user is signed out here even
// when the service cannot be reached. A failure in the result therefore concerns the service's
// side: m_session is already empty and SignedOut already announced.
QFuture<AuthResponse> SupabaseAuthClient::signOut()
{
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    // Read before removeSession empties m_session, since the logout request has to carry this
    // token.
    const QString accessToken = m_session ? m_session->accessToken() : QString();
    // Drops an OAuth sign-in that was started but not completed; its code can no longer be
    // exchanged after this.
    m_codeVerifier.reset();
    removeSession([this, promise, accessToken] {
        const auto finish = [promise](const AuthResponse &response) {
            promise->addResult(response);
            promise->finish();
        };
        // Without a session there is nothing to end at the service. SignedOut has still been
        // announced, and the result counts as a success.
        if (accessToken.isEmpty()) {
            finish(AuthResponse());
            return;
        }
        sendRequest("POST", QStringLiteral("/logout"), QStringLiteral("scope=global"), std::nullopt, accessToken,
                    [finish](const HttpOutcome &outcome) {
                        const int status = outcome.status;
                        // Already gone at the service: the goal is reached.
                        if (!outcome.transportError &&
                            ((status >= 200 && status <= 299) || status == 401 || status == 403 || status == 404)) {
                            finish(AuthResponse());
                            return;
                        }
                        finish(AuthResponse::failure(errorFrom(outcome)));
                    });
    });
    return promise->future();
}

// Sends nothing: it assembles the address the user has to open, and the future is finished on
// return. With the PKCE flow the sign-in is completed later by exchangeCodeForSession.
QFuture<AuthResponse> SupabaseAuthClient::getOAuthSignInUrl(const QString &provider, const QUrl &redirectTo,
                                                            const QString &scopes)
{
    if (!m_configurationError.isEmpty())
        return readyFuture(
            AuthResponse::failure(AuthError::make(QStringLiteral("AuthConfigurationError"), m_configurationError)));
    if (provider.isEmpty())
        return readyFuture(AuthResponse::failure(AuthError::make(QStringLiteral("AuthInvalidCredentialsError"),
                                                                 QStringLiteral("An OAuth provider is required"))));

    QString base = m_settings.url.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString query = QStringLiteral("provider=") + encoded(provider);
    if (redirectTo.isValid())
        query += QStringLiteral("&redirect_to=") + encoded(redirectTo.toString(QUrl::FullyEncoded));
    if (!scopes.isEmpty())
        query += QStringLiteral("&scopes=") + encoded(scopes);
    if (m_settings.authFlowType == SupabaseSettings::FlowType::Pkce) {
        const PkceCodes codes = PkceCodes::generate();
        // The verifier stays in this object while its challenge goes into the URL. A second call
        // overwrites it, so only the most recent URL can still be completed.
        m_codeVerifier = codes.verifier;
        query += QStringLiteral("&code_challenge=") + codes.challenge + QStringLiteral("&code_challenge_method=s256");
    }
    AuthResponse response;
    response.url = QUrl(base + QStringLiteral("/auth/v1/authorize?") + query, QUrl::StrictMode);
    return readyFuture(response);
}

// Renews the current session, one renewal at a time: a call made while one is running gets that
// one's future, so the same refresh token is not sent twice in parallel. The result is used only
// if the session still has the token the renewal started with.
QFuture<AuthResponse> SupabaseAuthClient::refreshSession()
{
    if (m_refreshInFlight)
        return m_refreshInFlight->future();
    if (!m_session)
        return readyFuture(AuthResponse::failure(sessionMissing()));

    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    // Set before refreshGrant, which may finish within the call when the client is not configured.
    // Set afterwards, it would keep a finished promise and every later renewal would return that
    // old result.
    m_refreshInFlight = promise;
    const QString usedToken = m_session->refreshToken();
    refreshGrant(
        usedToken, std::make_shared<QElapsedTimer>(), 0, [this, promise, usedToken](const AuthResponse &response) {
            // Frees the slot before finishing the promise, so a continuation that asks for another
            // renewal starts a new one. On success this runs after the store has been written,
            // which keeps the slot taken until then.
            const auto finish = [this, promise](const AuthResponse &result) {
                if (m_refreshInFlight == promise)
                    m_refreshInFlight.reset();
                promise->addResult(result);
                promise->finish();
            };
            if (!response.ok()) {
                // Runs before the future finishes, so a caller that sees the failure also sees
                // whether the session was given up.
                applyRefreshFailure(*response.error, usedToken);
                finish(response);
                return;
            }
            if (!m_session || m_session->refreshToken() != usedToken) {
                // Signed out or signed in again while the renewal ran: its result
                // belongs to a session that no longer exists.
                finish(AuthResponse::failure(
                    AuthError::make(QStringLiteral("AuthRefreshDiscardedError"),
                                    QStringLiteral("The session changed while it was being refreshed"), 409)));
                return;
            }
            // The first renewal after an expired restore takes the place of the postponed
            // InitialSession; later ones are TokenRefreshed. Clearing the flag keeps
            // recoverExpiredSession from announcing a second time.
            const AuthStateChange::Event event =
                m_initialEventPending ? AuthStateChange::Event::InitialSession : AuthStateChange::Event::TokenRefreshed;
            m_initialEventPending = false;
            saveSession(*response.session, event, [finish, response] { finish(response); });
        });
    return promise->future();
}

// Trades a refresh token for a session and repeats the request after errors that may pass. It
// leaves m_session alone, so refreshSession and setSession each decide what the outcome means.
// `done` is called once, with the first success, the first final error or the last error before
// the window closes.
void SupabaseAuthClient::refreshGrant(const QString &refreshToken, std::shared_ptr<QElapsedTimer> started, int attempt,
                                      ResponseDone done)
{
    // The timer is shared by all attempts and starts with the first, so the window covers the time
    // spent in requests as well as the pauses.
    if (!started->isValid())
        started->start();
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    sendRequest("POST", QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"), body, {},
                [this, refreshToken, started, attempt, done](const HttpOutcome &outcome) {
                    const AuthResponse response = sessionResponse(outcome);
                    if (response.ok() || !response.error->isRetryable()) {
                        done(response);
                        return;
                    }
                    // Back off 200, 400, 800 ms ... while the next try still
                    // starts within the retry window, as the official client does.
                    const qint64 delay = qint64(200) << qMin(attempt, 10);
                    // The pause is counted in advance: at attempt 2 it is 800 ms, and if the
                    // elapsed time plus 800 reaches the window, the error is handed over now. The
                    // cap of 10 on the shift limits a pause to 204800 ms, which fits an int.
                    if (started->elapsed() + delay >= kRetryWindowMs) {
                        done(response);
                        return;
                    }
                    QTimer::singleShot(int(delay), this, [this, refreshToken, started, attempt, done] {
                        refreshGrant(refreshToken, started, attempt + 1, done);
                    });
                });
}

// Decides whether a failed renewal ends the session. Errors that may pass never do, and neither
// does a failure for a token that is no longer the current one, as after a new sign-in.
void SupabaseAuthClient::applyRefreshFailure(const AuthError &error, const QString &usedToken)
{
    if (error.isRetryable() || !m_session || m_session->refreshToken() != usedToken)
        return;
    // The service refused the refresh token. While the access token still
    // works the session is kept (it may still serve requests); once it has
    // expired there is nothing left to use.
    if (m_session->secondsLeft(nowSecs()) <= 0) {
        // Cleared first, so that SignedOut stands as the first event and no InitialSession follows
        // it.
        m_initialEventPending = false;
        removeSession({});
    }
}

// Signs in from a refresh token alone. The current session is replaced only on success; a failure
// leaves it untouched. The in-flight slot is not used, because this token need not be that of the
// current session.
QFuture<AuthResponse> SupabaseAuthClient::setSession(const QString &refreshToken)
{
    if (refreshToken.isEmpty())
        return readyFuture(AuthResponse::failure(sessionMissing()));
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    refreshGrant(refreshToken, std::make_shared<QElapsedTimer>(), 0, [this, promise](const AuthResponse &response) {
        if (!response.ok()) {
            promise->addResult(response);
            promise->finish();
            return;
        }
        // SignedIn takes the place of a first event still waiting for the recovery of an expired
        // session.
        m_initialEventPending = false;
        saveSession(*response.session, AuthStateChange::Event::SignedIn, [promise, response] {
            promise->addResult(response);
            promise->finish();
        });
    });
    return promise->future();
}

// Completes the sign-in begun by getOAuthSignInUrl by sending the returned code with the verifier
// kept from then. After a failure the verifier stays, so the exchange can be tried again; success
// uses it up.
QFuture<AuthResponse> SupabaseAuthClient::exchangeCodeForSession(const QString &authCode)
{
    if (!m_codeVerifier) {
        return readyFuture(AuthResponse::failure(AuthError::make(
            QStringLiteral("AuthPKCECodeVerifierMissingError"),
            QStringLiteral("PKCE code verifier not found in storage. This can happen if the auth flow was "
                           "initiated in a different browser or device, or if the storage was cleared."),
            400, QStringLiteral("pkce_code_verifier_not_found"))));
    }
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    const QString verifier = *m_codeVerifier;
    const QJsonObject body{{QStringLiteral("auth_code"), authCode}, {QStringLiteral("code_verifier"), verifier}};
    sendRequest("POST", QStringLiteral("/token"), QStringLiteral("grant_type=pkce"), body, {},
                [this, promise, verifier](const HttpOutcome &outcome) {
                    const AuthResponse response = sessionResponse(outcome);
                    if (!response.ok()) {
                        promise->addResult(response);
                        promise->finish();
                        return;
                    }
                    // A new sign-in may have been started while this request ran. Comparing with
                    // the copy leaves its verifier in place; an empty optional simply compares
                    // unequal.
                    if (m_codeVerifier == verifier)
                        m_codeVerifier.reset();
                    m_initialEventPending = false;
                    saveSession(*response.session, AuthStateChange::Event::SignedIn, [promise, response] {
                        promise->addResult(response);
                        promise->finish();
                    });
                });
    return promise->future();
}

// ---- session bookkeeping ----------------------------------------------------

void SupabaseAuthClient::saveSession(const AuthSession &session, AuthStateChange::Event event,
                                     std::function<void()> then)
{
    // Takes effect at once: currentUser and currentAccessToken answer from the new session while
    // the store is still writing and the event is still to come.
    m_session = session;
    // Captures its own copy of the session, so the event describes this change even if m_session
    // has moved on by the time the write is done.
    const auto announce = [this, event, session, then = std::move(then)] {
        emitChange(event, session);
        if (then)
            then();
    };
    if (!m_storage) {
        announce();
        return;
    }
    // The store runs its operations in call order, so announcements keep the
    // order of the changes even when several overlap.
    m_storage->persistSession(session.toJson()).then(this, announce);
}

void SupabaseAuthClient::removeSession(std::function<void()> then)
{
    // Emptied before the store is touched, so no request started from now on picks up the old
    // tokens, and renewals in flight find their session gone.
    m_session.reset();
    const auto announce = [this, then = std::move(then)] {
        emitChange(AuthStateChange::Event::SignedOut, std::nullopt);
        if (then)
            then();
    };
    if (!m_storage) {
        announce();
        return;
    }
    m_storage->removePersistedSession().then(this, announce);
}

void SupabaseAuthClient::emitChange(AuthStateChange::Event event, const std::optional<AuthSession> &session)
{
    AuthStateChange change;
    change.event = event;
    change.session = session;
    // Recorded before the signal, so a subscriber that registers from within a handler is replayed
    // this change and not the one before.
    m_latest = change;
    Q_EMIT authStateChanged(change);
}

// The timer keeps running after a sign-out, so a tick without a session has to be harmless, as
// does one during a renewal.
void SupabaseAuthClient::onRefreshTick()
{
    if (!m_settings.autoRefreshToken || !m_session || m_refreshInFlight)
        return;
    // With a margin of 90, a session with 90 seconds left waits for a later tick and one with 89
    // is renewed. Expired sessions have zero or negative seconds left and so qualify with any
    // positive margin, which retries renewals that failed earlier.
    if (m_session->secondsLeft(nowSecs()) < m_settings.autoRefreshMarginSecs)
        refreshSession();
}

} // namespace nuvrela
