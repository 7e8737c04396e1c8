#include "AuthService.h"

#include "ConsentPage.h"
#include "SecretTools.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace nuvrela::devserver {

namespace {

// Passed to randomToken() for new refresh tokens and also the minimum length refreshGrant()
// accepts, so raising it makes that check refuse any shorter token a client still holds.
constexpr int kRefreshTokenLength = 12;
constexpr qint64 kConfirmationResendWindowSeconds = 60;
// tokenResponse() writes this as the "aud" claim and authenticate() demands it back, so changing
// it makes access tokens already handed out unusable.
const QString kAudience = QStringLiteral("authenticated");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The literal Z is true only because the time is converted to UTC first; 0 gives
// 1970-01-01T00:00:00.000Z. signUp() parses confirmationSentAt back as ISO with milliseconds, so
// the format must stay readable that way.
QString timestamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString timestampNow()
{
    return timestamp(nowMs());
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isValidEmail(const QString &email)
{
    // The domain needs at least one dot, and each label has 1 to 63 characters with a letter or
    // digit at both ends, so "localhost" fails as a domain. Whitespace never matches inside an
    // address, which is why callers trim the text first.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$)"));
    return email.size() <= 255 && pattern.match(email).hasMatch();
}

// Reads an optional text field; a present value of another JSON type is a decoding error,
// as it is for the hosted service's typed request structs.
bool readString(const QJsonObject &body, const QString &key, QString *out, ApiError *error)
{
    // Missing, null and "" all end as an empty string, so callers test isEmpty() and cannot tell
    // the three apart. On a false return *error is set and *out keeps its old value.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        out->clear();
        return true;
    }
    if (!value.isString()) {
        *error = ApiError(400, QStringLiteral("bad_json"),
                          QStringLiteral("Could not parse request body as JSON: json: cannot unmarshal ") +
                              QStringLiteral("value into field ") + key + QStringLiteral(" of type string"));
        return false;
    }
    *out = value.toString();
    return true;
}

std::optional<QJsonObject> parseBody(const QByteArray &body, ApiError *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A top-level array parses without an error, so isObject() is needed as well: "[1]" is
    // reported as "expected a JSON object", while an empty or blank body is reported as "EOF".
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString detail = body.trimmed().isEmpty() ? QStringLiteral("EOF")
                               : parseError.error != QJsonParseError::NoError
                                   ? parseError.errorString()
                                   : QStringLiteral("expected a JSON object");
        *error = ApiError(400, QStringLiteral("bad_json"),
                          QStringLiteral("Could not parse request body as JSON: ") + detail);
        return std::nullopt;
    }
    return document.object();
}

bool newErrorFormat(const HttpRequest &request)
{
    const QByteArray version = request.header("x-supabase-api-version");
    if (version.isEmpty())
        return false;
    // A value that is not an ISO date gives an invalid QDate and falls back to the older format,
    // just like a missing header. The boundary day itself, 2024-01-01, already counts as new.
    const QDate date = QDate::fromString(QString::fromLatin1(version.trimmed()), Qt::ISODate);
    return date.isValid() && date >= QDate(2024, 1, 1);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ApiError validatePkce(const QString &challenge, const QString &method)
{
    // Both fields empty means the client did not ask for PKCE; that is allowed and returns an
    // unset error. One field without the other is refused below.
    if (challenge.isEmpty() && method.isEmpty())
        return {};
    if (challenge.isEmpty() || method.isEmpty())
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    // An s256 challenge is a 32-byte hash in unpadded base64url, which takes 43 characters and so
    // sits exactly on the lower bound.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!allowed.match(challenge).hasMatch())
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("code challenge has to be between 43 and 128 characters long and "
                                       "contain only unreserved characters"));
    // The method is accepted in any letter case; authorize() stores it in lower case after this
    // check.
    const QString lower = method.toLower();
    if (lower != QStringLiteral("s256") && lower != QStringLiteral("plain"))
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("code challenge method not supported"));
    return {};
}

QJsonArray amrFor(const QString &method, qint64 seconds)
{
    // An array with a single entry, since a session here starts from one sign-in method. The time
    // is in seconds, like the other times in the token, not in the milliseconds used for stored
    // rows.
    return QJsonArray{QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("timestamp"), seconds}}};
}

} // namespace

AuthService::AuthService(AuthStore &store, QByteArray secret, const DevServerOptions &options, QString issuer)
    : m_store(store)
    , m_secret(secret)
    , m_jwt(secret)
    , m_options(options)
    , m_issuer(std::move(issuer))
    , m_dummyPasswordHash(SecretTools::hashPassword(SecretTools::randomToken(24)))
{
    // The anonymous key must stay the same across restarts with one data folder, so its
    // issue time is kept in the database. A 20-letter ref gives the 208-character key
    // shape of hosted projects.
    QString issuedAt = m_store.metaValue(QStringLiteral("anon_key_iat"));
    // Only the first start with a given database writes the time. Later starts read it back, so
    // the same claims and secret go into the signature again.
    if (issuedAt.isEmpty()) {
        issuedAt = QString::number(QDateTime::currentSecsSinceEpoch());
        m_store.setMetaValue(QStringLiteral("anon_key_iat"), issuedAt);
    }
    const qint64 iat = issuedAt.toLongLong();
    // The "anon" role is what isValidApiKey() looks for. The expiry lies ten 365-day years, or
    // 315,360,000 seconds, after the stored issue time, so a restart does not extend it.
    QJsonObject claims{{QStringLiteral("iss"), QStringLiteral("supabase")},
                       {QStringLiteral("ref"), QStringLiteral("localnuvreladevstand")},
                       {QStringLiteral("role"), QStringLiteral("anon")},
                       {QStringLiteral("iat"), iat},
                       {QStringLiteral("exp"), iat + 10LL * 365 * 24 * 3600}};
    m_anonKey = QString::fromLatin1(m_jwt.sign(claims));
}

bool AuthService::isValidApiKey(const QByteArray &key) const
{
    // Access tokens are signed with the same secret and pass this check too. The role is what
    // tells them apart: they carry "authenticated", which is refused below.
    const JwtCodec::Decoded decoded = m_jwt.verify(key, QDateTime::currentSecsSinceEpoch());
    if (decoded.failure != JwtCodec::Failure::None)
        return false;
    const QString role = decoded.claims.value(QStringLiteral("role")).toString();
    return role == QStringLiteral("anon") || role == QStringLiteral("service_role");
}

HttpResponse AuthService::handle(const HttpRequest &request, const QString &subPath)
{
    // Must be set before routing, because handlers that get no format argument read m_newFormat
    // when they build an error. It holds the format of the current request only, so one object
    // handles one request at a time.
    m_newFormat = newErrorFormat(request);
    const bool newFormat = m_newFormat;
    // One trailing slash is dropped, so "/user/" routes like "/user". A lone "/" is kept as it is
    // and ends in the 404.
    const QString path = subPath.endsWith(QLatin1Char('/')) && subPath.size() > 1 ? subPath.chopped(1) : subPath;

    // A browser reaches /authorize and the consent form's /callback by plain navigation, which
    // cannot add an apikey header, so these routes skip the key check.
    const bool openRoute = path == QStringLiteral("/authorize") || path == QStringLiteral("/callback") ||
                           path == QStringLiteral("/verify") || path == QStringLiteral("/.well-known/jwks.json");
    if (!openRoute) {
        // The header wins; the query parameter is read only if the header is missing or empty. The
        // two 401 bodies below have the same "message" and "hint" shape whichever error format the
        // client asked for.
        QByteArray key = request.header("apikey");
        if (key.isEmpty())
            key = request.queryValue(QStringLiteral("apikey")).toUtf8();
        if (key.isEmpty())
            return HttpResponse::json(
                401, QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                                 {QStringLiteral("hint"),
                                  QStringLiteral("No `apikey` request header or url param was found.")}});
        if (!isValidApiKey(key))
            return HttpResponse::json(
                401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                                 {QStringLiteral("hint"),
                                  QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}});
    }
    // Stands before routing so that no handler parses the body of an oversized request. On routes
    // that need a key, a bad key is reported first, with 401.
    if (request.problem == HttpRequest::Problem::BodyTooLarge)
        return ApiError(413, QStringLiteral("request_entity_too_large"), QStringLiteral("Request body too large"))
            .toResponse(newFormat);

    const QByteArray method = request.method;
    auto notAllowed = [newFormat] {
        return ApiError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method Not Allowed"))
            .toResponse(newFormat);
    };
    // Runs the handler only with a parsed JSON object, so handlers need no syntax check of their
    // own; a parse failure becomes the 400 response here.
    auto withBody = [&](auto handler) -> HttpResponse {
        ApiError error;
        const auto body = parseBody(request.body, &error);
        if (!body)
            return error.toResponse(newFormat);
        return handler(*body);
    };

    // From here on the path is matched before the method, so a known path with the wrong method
    // gives 405 and an unknown path falls through to the 404 at the end.
    if (path == QStringLiteral("/signup"))
        return method == "POST" ? withBody([this](const QJsonObject &body) { return signUp(body); }) : notAllowed();
    if (path == QStringLiteral("/token"))
        return method == "POST" ? withBody([&](const QJsonObject &body) { return token(request, body); })
                                : notAllowed();
    // Not wrapped in withBody(): logout takes its input from the bearer token and the query, so an
    // empty body is fine.
    if (path == QStringLiteral("/logout"))
        return method == "POST" ? logout(request) : notAllowed();
    if (path == QStringLiteral("/user"))
        return method == "GET" ? user(request) : notAllowed();
    if (path == QStringLiteral("/authorize"))
        return method == "GET" ? authorize(request, newFormat) : notAllowed();
    // The consent form posts here. Its body is form-encoded, so it skips withBody(), which would
    // refuse it as bad JSON.
    if (path == QStringLiteral("/callback"))
        return method == "POST" ? consentSubmitted(request) : notAllowed();
    if (path == QStringLiteral("/settings"))
        return method == "GET" ? settings() : notAllowed();
    if (path == QStringLiteral("/health"))
        return method == "GET"
                   ? HttpResponse::json(200, QJsonObject{{QStringLiteral("name"), QStringLiteral("nuvrela-devserver")},
                                                         {QStringLiteral("description"),
                                                          QStringLiteral("Local stand-in for the hosted auth service")},
                                                         {QStringLiteral("version"), QStringLiteral("1")}})
                   : notAllowed();
    // The key set is empty because tokens are signed and verified with one shared secret, which
    // leaves no public key to publish.
    if (path == QStringLiteral("/.well-known/jwks.json"))
        return method == "GET" ? HttpResponse::json(200, QJsonObject{{QStringLiteral("keys"), QJsonArray()}})
                               : notAllowed();
    return ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not Found")).toResponse(newFormat);
}

HttpResponse AuthService::settings() const
{
    const QJsonObject external{{QStringLiteral("email"), true},
                               {QStringLiteral("google"), true},
                               {QStringLiteral("phone"), false},
                               {QStringLiteral("anonymous_users"), false}};
    // "mailer_autoconfirm" is the inverse of requireEmailConfirmation, the option by which
    // signUp() decides between opening a session at once and returning a user that waits for
    // confirmation.
    return HttpResponse::json(200,
                              QJsonObject{{QStringLiteral("external"), external},
                                          {QStringLiteral("disable_signup"), false},
                                          {QStringLiteral("mailer_autoconfirm"), !m_options.requireEmailConfirmation},
                                          {QStringLiteral("phone_autoconfirm"), false},
                                          {QStringLiteral("sms_provider"), QString()},
                                          {QStringLiteral("saml_enabled"), false}});
}

QJsonObject AuthService::userJson(const AuthStore::User &user) const
{
    QJsonObject json{{QStringLiteral("id"), user.id},
                     {QStringLiteral("aud"), kAudience},
                     {QStringLiteral("role"), QStringLiteral("authenticated")},
                     {QStringLiteral("email"), user.email},
                     {QStringLiteral("phone"), QString()},
                     {QStringLiteral("app_metadata"), user.appMetadata},
                     {QStringLiteral("user_metadata"), user.userMetadata},
                     {QStringLiteral("created_at"), user.createdAt},
                     {QStringLiteral("updated_at"), user.updatedAt},
                     {QStringLiteral("is_anonymous"), false}};
    // Times that are not set are left out instead of being sent as empty strings, so a client can
    // take the presence of the key as the answer. The confirmation time goes out under two names
    // with one value.
    if (!user.emailConfirmedAt.isEmpty()) {
        json.insert(QStringLiteral("email_confirmed_at"), user.emailConfirmedAt);
        json.insert(QStringLiteral("confirmed_at"), user.emailConfirmedAt);
    }
    if (!user.confirmationSentAt.isEmpty())
        json.insert(QStringLiteral("confirmation_sent_at"), user.confirmationSentAt);
    if (!user.lastSignInAt.isEmpty())
        json.insert(QStringLiteral("last_sign_in_at"), user.lastSignInAt);
    QJsonArray identities;
    const QList<AuthStore::Identity> rows = m_store.identitiesOf(user.id);
    for (const AuthStore::Identity &identity : rows) {
        // "identity_id" is the row's own id, while "id" is the provider's id for the person. For
        // the email identity made in signUp() the latter equals the user id; for a simulated OAuth
        // identity it is the 21-digit subject.
        QJsonObject item{{QStringLiteral("identity_id"), identity.identityId},
                         {QStringLiteral("id"), identity.providerId},
                         {QStringLiteral("user_id"), identity.userId},
                         {QStringLiteral("identity_data"), identity.identityData},
                         {QStringLiteral("provider"), identity.provider},
                         {QStringLiteral("email"), identity.email},
                         {QStringLiteral("created_at"), identity.createdAt},
                         {QStringLiteral("updated_at"), identity.updatedAt}};
        if (!identity.lastSignInAt.isEmpty())
            item.insert(QStringLiteral("last_sign_in_at"), identity.lastSignInAt);
        identities.append(item);
    }
    json.insert(QStringLiteral("identities"), identities);
    return json;
}

// Stores a new refresh token for the session and returns its raw text for the client, or nullopt
// if the insert fails. parentDigest is empty for the first token of a session and otherwise the
// digest of the token being replaced; refreshGrant() follows that link.
std::optional<QString> AuthService::issueRefreshToken(const AuthStore::Session &session, const QString &parentDigest)
{
    const QString token = SecretTools::randomToken(kRefreshTokenLength);
    AuthStore::RefreshToken row;
    // The digest is the lookup key, so a presented token can be found without keeping its plain
    // text. The sealed copy exists because a digest cannot be turned back: refreshGrant() has to
    // open it when it must hand out the same token a second time.
    row.digest = SecretTools::digest(token);
    row.sealedToken = SecretTools::seal(token.toLatin1(), m_secret);
    row.sessionId = session.id;
    row.userId = session.userId;
    row.parentDigest = parentDigest;
    row.createdAtMs = row.updatedAtMs = nowMs();
    if (!m_store.insertRefreshToken(row))
        return std::nullopt;
    return token;
}

// Builds the answer for both sign-in and refresh and writes nothing to the store. "aal" and "amr"
// come from the session row, so a refreshed access token still reports the method and time of the
// original sign-in.
QJsonObject AuthService::tokenResponse(const AuthStore::User &user, const AuthStore::Session &session,
                                       const QString &refreshToken) const
{
    // One clock reading serves both times, so "expires_in" equals accessTokenTtl exactly: with iat
    // 1000 and a lifetime of 3600, exp is 4600 and expires_in is 3600.
    const qint64 iat = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = iat + m_options.accessTokenTtl;
    const QJsonObject claims{{QStringLiteral("iss"), m_issuer},
                             {QStringLiteral("sub"), user.id},
                             {QStringLiteral("aud"), kAudience},
                             {QStringLiteral("exp"), exp},
                             {QStringLiteral("iat"), iat},
                             {QStringLiteral("email"), user.email},
                             {QStringLiteral("phone"), QString()},
                             {QStringLiteral("app_metadata"), user.appMetadata},
                             {QStringLiteral("user_metadata"), user.userMetadata},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("aal"), session.aal},
                             {QStringLiteral("amr"), QJsonDocument::fromJson(session.amrJson).array()},
                             {QStringLiteral("session_id"), session.id},
                             {QStringLiteral("is_anonymous"), false}};
    return QJsonObject{{QStringLiteral("access_token"), QString::fromLatin1(m_jwt.sign(claims))},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), exp - iat},
                       {QStringLiteral("expires_at"), exp},
                       {QStringLiteral("refresh_token"), refreshToken},
                       {QStringLiteral("user"), userJson(user)}};
}

// Neither begins, commits nor rolls back, so the caller must hold an open transaction and roll it
// back on nullopt. The user is taken by reference and saved whole: changes the caller has made to
// it but not yet stored are written here too, which signUp() uses to confirm an address.
std::optional<QJsonObject> AuthService::startSession(AuthStore::User &user, const QString &method,
                                                     const QString &provider, ApiError *error)
{
    const qint64 now = nowMs();
    user.lastSignInAt = timestamp(now);
    AuthStore::Session session;
    session.id = newUuid();
    session.userId = user.id;
    session.aal = QStringLiteral("aal1");
    // The clock gives milliseconds and the amr entry wants whole seconds, so 12,345 ms becomes 12.
    // The JSON is kept as text in the session row and parsed again by tokenResponse().
    session.amrJson = QJsonDocument(amrFor(method, now / 1000)).toJson(QJsonDocument::Compact);
    session.createdAt = timestamp(now);

    bool ok = m_store.updateUser(user) && m_store.insertSession(session);
    if (ok) {
        // Only the identity of the provider used now gets the new sign-in time; others linked to
        // the same user keep theirs. Once a write fails, ok stays false and the remaining ones are
        // skipped.
        const QList<AuthStore::Identity> identities = m_store.identitiesOf(user.id);
        for (const AuthStore::Identity &identity : identities) {
            if (identity.provider == provider)
                ok = ok && m_store.touchIdentity(identity.identityId, user.lastSignInAt);
        }
    }
    // The empty parent marks this as the first token of the session. After an earlier failure no
    // token is made, so the check below covers every write above it.
    std::optional<QString> refreshToken = ok ? issueRefreshToken(session, QString()) : std::nullopt;
    if (!refreshToken) {
        *error = ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error creating session"));
        return std::nullopt;
    }
    // Built last because userJson() reads the identities back from the store and has to show the
    // sign-in time just written.
    return tokenResponse(user, session, *refreshToken);
}

// Validates the whole input before touching the store, then takes one of three paths: the address
// is confirmed already, it is known but unconfirmed, or it is new. Whether a session is opened
// depends on requireEmailConfirmation.
HttpResponse AuthService::signUp(const QJsonObject &body)
{
    ApiError error;
    QString email, phone, password, challenge, challengeMethod;
    if (!readString(body, QStringLiteral("email"), &email, &error) ||
        !readString(body, QStringLiteral("phone"), &phone, &error) ||
        !readString(body, QStringLiteral("password"), &password, &error) ||
        !readString(body, QStringLiteral("code_challenge"), &challenge, &error) ||
        !readString(body, QStringLiteral("code_challenge_method"), &challengeMethod, &error))
        return error.toResponse(m_newFormat);
    // The object becomes the user's metadata, so other JSON types are refused. Missing and null
    // pass, and toObject() turns them into an empty object.
    const QJsonValue dataValue = body.value(QStringLiteral("data"));
    if (!dataValue.isUndefined() && !dataValue.isNull() && !dataValue.isObject())
        return ApiError(400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON: data must be an object"))
            .toResponse(m_newFormat);
    const QJsonObject data = dataValue.toObject();

    // With neither address the request counts as an anonymous sign-in, with a phone alone as a
    // phone sign-up; each is refused with its own code. If both are given, the phone number is
    // ignored.
    if (email.isEmpty() && phone.isEmpty())
        return ApiError(422, QStringLiteral("anonymous_provider_disabled"),
                        QStringLiteral("Anonymous sign-ins are disabled"))
            .toResponse(m_newFormat);
    if (email.isEmpty())
        return ApiError(422, QStringLiteral("phone_provider_disabled"), QStringLiteral("Phone signups are disabled"))
            .toResponse(m_newFormat);
    if (password.isEmpty())
        return ApiError(400, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"))
            .toResponse(m_newFormat);
    // The upper limit counts UTF-8 bytes while the lower one below counts UTF-16 units. Forty
    // letters "é" take 80 bytes and are refused here, although they are only 40 characters.
    if (password.toUtf8().size() > 72)
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Password cannot be longer than 72 characters"))
            .toResponse(m_newFormat);
    if (password.size() < 6)
        return ApiError(422, QStringLiteral("weak_password"),
                        QStringLiteral("Password should be at least 6 characters."))
            .with(QStringLiteral("weak_password"),
                  QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}})
            .toResponse(m_newFormat);
    const ApiError pkceError = validatePkce(challenge, challengeMethod);
    if (pkceError.isSet())
        return pkceError.toResponse(m_newFormat);
    // Done before the lookup and before storing. passwordGrant() and the OAuth paths normalise
    // typed addresses the same way, so one address in different letter case leads to one account.
    email = email.trimmed().toLower();
    if (!isValidEmail(email))
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unable to validate email address: invalid format"))
            .toResponse(m_newFormat);

    const qint64 now = nowMs();
    if (std::optional<AuthStore::User> existing = m_store.userByEmail(email)) {
        if (!existing->emailConfirmedAt.isEmpty()) {
            if (!m_options.requireEmailConfirmation)
                return ApiError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"))
                    .toResponse(m_newFormat);
            // With confirmations on the service hides which addresses exist: it answers
            // with an unsaved look-alike user that has no identities.
            const QString when = timestamp(now);
            return HttpResponse::json(
                200, QJsonObject{{QStringLiteral("id"), newUuid()},
                                 {QStringLiteral("aud"), kAudience},
                                 {QStringLiteral("role"), QString()},
                                 {QStringLiteral("email"), email},
                                 {QStringLiteral("phone"), QString()},
                                 {QStringLiteral("confirmation_sent_at"), when},
                                 {QStringLiteral("app_metadata"),
                                  QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                              {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
                                 {QStringLiteral("user_metadata"), data},
                                 {QStringLiteral("identities"), QJsonArray()},
                                 {QStringLiteral("created_at"), when},
                                 {QStringLiteral("updated_at"), when},
                                 {QStringLiteral("is_anonymous"), false}});
        }
        if (!m_options.requireEmailConfirmation) {
            // An address left unconfirmed from a run with confirmations on: only its owner
            // (who knows the password) may finish it.
            if (!SecretTools::verifyPassword(password, existing->passwordHash))
                return ApiError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"))
                    .toResponse(m_newFormat);
            // These changes are only in memory; updateUser() inside startSession() stores them.
            // They therefore belong to the transaction begun below, and a rollback leaves the
            // address unconfirmed.
            existing->emailConfirmedAt = timestamp(now);
            existing->userMetadata.insert(QStringLiteral("email_verified"), true);
            existing->updatedAt = timestamp(now);
            if (!m_store.begin())
                return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
                    .toResponse(m_newFormat);
            const auto response = startSession(*existing, QStringLiteral("password"), QStringLiteral("email"), &error);
            if (!response || !m_store.commit()) {
                m_store.rollback();
                return error.toResponse(m_newFormat);
            }
            return HttpResponse::json(200, *response);
        }
        const QDateTime sent = QDateTime::fromString(existing->confirmationSentAt, Qt::ISODateWithMs);
        // Whole seconds, rounded down: 45.9 seconds since the last request give 45, and the
        // message asks for 15 more. An empty or unreadable sent time counts as a full window, so
        // it does not block the request.
        const qint64 elapsed =
            sent.isValid() ? (now - sent.toMSecsSinceEpoch()) / 1000 : kConfirmationResendWindowSeconds;
        if (elapsed < kConfirmationResendWindowSeconds)
            return ApiError(429, QStringLiteral("over_email_send_rate_limit"),
                            QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                                .arg(kConfirmationResendWindowSeconds - elapsed))
                .toResponse(m_newFormat);
        // Only the times move. The password and data of this repeated sign-up are dropped, so the
        // password from the first one stays in force.
        existing->confirmationSentAt = timestamp(now);
        existing->updatedAt = timestamp(now);
        if (!m_store.updateUser(*existing))
            return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
                .toResponse(m_newFormat);
        return HttpResponse::json(200, userJson(*existing));
    }

    // Hashing comes before begin(), so a failure here needs no rollback. An empty result must not
    // be stored: passwordGrant() reads an empty hash as an account without a password and would
    // refuse every login.
    const QByteArray hash = SecretTools::hashPassword(password);
    if (hash.isEmpty())
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Unable to hash password"))
            .toResponse(m_newFormat);

    // Decides which of the two times is set, what "email_verified" says, and further down whether
    // the answer is a session or just the user.
    const bool confirmed = !m_options.requireEmailConfirmation;
    AuthStore::User user;
    user.id = newUuid();
    user.email = email;
    user.passwordHash = hash;
    user.createdAt = user.updatedAt = timestamp(now);
    if (confirmed)
        user.emailConfirmedAt = timestamp(now);
    else
        user.confirmationSentAt = timestamp(now);
    user.appMetadata = QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                   {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}};
    // The client's own data goes in first so that the server's values overwrite keys of the same
    // name. A request with "email_verified": true in its data therefore cannot mark an unconfirmed
    // address as verified.
    QJsonObject identityData = data;
    identityData.insert(QStringLiteral("sub"), user.id);
    identityData.insert(QStringLiteral("email"), email);
    identityData.insert(QStringLiteral("email_verified"), confirmed);
    identityData.insert(QStringLiteral("phone_verified"), false);
    user.userMetadata = identityData;

    AuthStore::Identity identity;
    identity.identityId = newUuid();
    // An e-mail identity has no outside provider to name the person, so the user's own id takes
    // that place, here and as "sub" in the identity data.
    identity.providerId = user.id;
    identity.userId = user.id;
    identity.identityData = identityData;
    identity.provider = QStringLiteral("email");
    identity.email = email;
    identity.createdAt = identity.updatedAt = user.createdAt;

    if (!m_store.begin())
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(m_newFormat);
    // The user goes in before the identity that refers to its id, and both share a transaction, so
    // a failed second insert leaves no user without an identity.
    if (!m_store.insertUser(user) || !m_store.insertIdentity(identity)) {
        m_store.rollback();
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error saving new user"))
            .toResponse(m_newFormat);
    }
    // While confirmation is pending the answer is the plain user without tokens, and
    // passwordGrant() refuses a login until emailConfirmedAt is set.
    if (!confirmed) {
        if (!m_store.commit()) {
            m_store.rollback();
            return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error saving new user"))
                .toResponse(m_newFormat);
        }
        return HttpResponse::json(200, userJson(user));
    }
    // The session joins the transaction that inserts the user. If it fails, the user is rolled
    // back too, and the same address can be signed up again.
    const auto response = startSession(user, QStringLiteral("password"), QStringLiteral("email"), &error);
    if (!response || !m_store.commit()) {
        m_store.rollback();
        // error is set only when startSession() failed. A failed commit leaves it unset, so a
        // general database error takes its place.
        return error.isSet() ? error.toResponse(m_newFormat)
                             : ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
                                   .toResponse(m_newFormat);
    }
    return HttpResponse::json(200, *response);
}

HttpResponse AuthService::token(const HttpRequest &request, const QJsonObject &body)
{
    // The grant type comes from the URL query, while the credentials come from the JSON body. A
    // missing type ends in the same 400 as an unknown one.
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    if (grant == QStringLiteral("password"))
        return passwordGrant(body);
    if (grant == QStringLiteral("refresh_token"))
        return refreshGrant(body);
    if (grant == QStringLiteral("pkce"))
        return pkceGrant(body);
    return ApiError(400, QStringLiteral("invalid_credentials"), QStringLiteral("unsupported_grant_type"))
        .toResponse(m_newFormat);
}

HttpResponse AuthService::passwordGrant(const QJsonObject &body)
{
    ApiError error;
    QString email, phone, password;
    if (!readString(body, QStringLiteral("email"), &email, &error) ||
        !readString(body, QStringLiteral("phone"), &phone, &error) ||
        !readString(body, QStringLiteral("password"), &password, &error))
        return error.toResponse(m_newFormat);
    // Exactly one kind of address is expected: both or neither give 400, and a phone number alone
    // gives 422 because phone logins are switched off.
    if (!email.isEmpty() && !phone.isEmpty())
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Only an email address or phone number should be provided on login."))
            .toResponse(m_newFormat);
    if (email.isEmpty() && phone.isEmpty())
        return ApiError(400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"))
            .toResponse(m_newFormat);
    if (email.isEmpty())
        return ApiError(422, QStringLiteral("phone_provider_disabled"), QStringLiteral("Phone logins are disabled"))
            .toResponse(m_newFormat);

    // One answer shared by an unknown address, an account without a password and a wrong password,
    // so the response body does not tell which of them it was.
    const ApiError invalid(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    std::optional<AuthStore::User> user = m_store.userByEmail(email.trimmed().toLower());
    // Accounts created by findOrCreateOAuthUser() have no password hash, so they take the same
    // path as an unknown address.
    if (!user || user->passwordHash.isEmpty()) {
        // The same hash work as for a known address, so the answer time does not tell which addresses exist.
        SecretTools::verifyPassword(password, m_dummyPasswordHash);
        return invalid.toResponse(m_newFormat);
    }
    if (!SecretTools::verifyPassword(password, user->passwordHash))
        return invalid.toResponse(m_newFormat);
    // Checked after the password, so only someone who knows it learns that the address still waits
    // for confirmation.
    if (user->emailConfirmedAt.isEmpty())
        return ApiError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"))
            .toResponse(m_newFormat);

    if (!m_store.begin())
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(m_newFormat);
    const auto response = startSession(*user, QStringLiteral("password"), QStringLiteral("email"), &error);
    // commit() runs only if startSession() produced a response. Failure of either one rolls back
    // the user update, the session and its refresh token together.
    if (!response || !m_store.commit()) {
        m_store.rollback();
        return (error.isSet() ? error
                              : ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error")))
            .toResponse(m_newFormat);
    }
    return HttpResponse::json(200, *response);
}

// Rotates refresh tokens: an active token is revoked and replaced by a child that records its
// digest as parent. A revoked token is judged by context: it may get the current active token
// again, may still get a child inside the reuse interval, or else ends the session.
HttpResponse AuthService::refreshGrant(const QJsonObject &body)
{
    ApiError error;
    QString token;
    if (!readString(body, QStringLiteral("refresh_token"), &token, &error))
        return error.toResponse(m_newFormat);
    // A cheap length check that turns away input too short to be a token before any transaction is
    // opened.
    if (token.size() < kRefreshTokenLength)
        return ApiError(400, QStringLiteral("validation_failed"), QStringLiteral("Refresh token is not valid"))
            .toResponse(m_newFormat);

    // Rolls back before it builds the answer, so one call is enough at each failing step once the
    // transaction is open.
    const auto databaseError = [this] {
        m_store.rollback();
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(m_newFormat);
    };
    // Revoking the old token and storing the new one belong together. If the insert fails, the
    // rollback also undoes the revocation, and the client can try again with the token it has.
    if (!m_store.begin())
        return databaseError();
    const std::optional<AuthStore::RefreshToken> row = m_store.refreshTokenByDigest(SecretTools::digest(token));
    if (!row) {
        m_store.rollback();
        return ApiError(400, QStringLiteral("refresh_token_not_found"),
                        QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"))
            .toResponse(m_newFormat);
    }
    // The token row alone is not enough: the user and session rows supply the claims of the new
    // access token, so a token whose session is gone ends here.
    std::optional<AuthStore::User> user = m_store.userById(row->userId);
    const std::optional<AuthStore::Session> session = m_store.session(row->sessionId);
    if (!user || !session) {
        m_store.rollback();
        return ApiError(400, QStringLiteral("session_not_found"),
                        QStringLiteral("Invalid Refresh Token: No Valid Session Found"))
            .toResponse(m_newFormat);
    }

    const qint64 now = nowMs();
    QString issued;
    if (row->revoked) {
        // Suppose token A was exchanged for B and the answer got lost. The client sends A again, B
        // is active and names A as its parent, so B is returned. This match is tested before the
        // reuse interval, so it holds however long ago A was spent.
        const std::optional<AuthStore::RefreshToken> active = m_store.activeRefreshToken(row->sessionId);
        if (active && active->parentDigest == row->digest) {
            // The client lost the answer to its last refresh: hand it the same active token again.
            bool ok = false;
            // Opens the copy that issueRefreshToken() sealed with the same m_secret; the digest
            // alone could not give the token text back.
            issued = QString::fromLatin1(SecretTools::open(active->sealedToken, m_secret, &ok));
            if (!ok)
                return databaseError();
        } else if (now - row->updatedAtMs > m_options.refreshTokenReuseInterval * 1000) {
            // Replay of a spent token outside the grace window: treat the family as stolen and
            // end the whole session, so no token of it can come back through the reuse window.
            if (!m_store.deleteSessions(row->userId, AuthStore::Scope::Only, row->sessionId) || !m_store.commit())
                return databaseError();
            // Unlike the other error paths, this one has already committed. A rollback here would
            // bring the session back and keep its other tokens usable.
            return ApiError(400, QStringLiteral("refresh_token_already_used"),
                            QStringLiteral("Invalid Refresh Token: Already Used"))
                .toResponse(m_newFormat);
        }
    }
    // Still empty for an active token and for a revoked one inside the reuse interval. With an
    // interval of 10 seconds, a revoked token whose updatedAtMs lies 8 seconds back gets a new
    // child; at 11 seconds it has been refused above.
    if (issued.isEmpty()) {
        if (!m_store.revokeRefreshToken(row->id, now))
            return databaseError();
        const std::optional<QString> child = issueRefreshToken(*session, row->digest);
        if (!child)
            return databaseError();
        issued = *child;
    }
    if (!m_store.commit())
        return databaseError();
    // The session row is reused unchanged, so the session id and the sign-in method stay the same
    // across refreshes; only the access token's times and the refresh token are new.
    return HttpResponse::json(200, tokenResponse(*user, *session, issued));
}

// Second half of the PKCE flow. completeOAuth() has stored the digest of the code together with
// the user and the sealed provider token; here the client shows the code and its verifier and gets
// a session in return.
HttpResponse AuthService::pkceGrant(const QJsonObject &body)
{
    ApiError error;
    QString code, verifier;
    if (!readString(body, QStringLiteral("auth_code"), &code, &error) ||
        !readString(body, QStringLiteral("code_verifier"), &verifier, &error))
        return error.toResponse(m_newFormat);
    if (code.isEmpty() || verifier.isEmpty())
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("invalid request: both auth code and code verifier should be non-empty"))
            .toResponse(m_newFormat);
    // completeOAuth() keeps only a digest of the code, so the presented code is digested before
    // the lookup.
    const std::optional<AuthStore::FlowState> state = m_store.flowStateByCodeDigest(SecretTools::digest(code));
    if (!state)
        return ApiError(404, QStringLiteral("flow_state_not_found"),
                        QStringLiteral("invalid flow state, no valid flow state found"))
            .toResponse(m_newFormat);
    // The age counts from createdAtMs, which authorize() sets. Time spent on the consent page
    // therefore uses up the same lifetime as the wait for this call.
    if (nowMs() - state->createdAtMs > m_options.flowStateLifetime * 1000)
        return ApiError(422, QStringLiteral("flow_state_expired"),
                        QStringLiteral("invalid flow state, flow state has expired"))
            .toResponse(m_newFormat);
    // For "plain" the verifier itself must equal the stored challenge. For "s256" its SHA-256 hash
    // in base64url must, so the challenge sent through the browser earlier does not reveal the
    // verifier.
    QString computed = verifier;
    if (state->codeChallengeMethod.compare(QStringLiteral("s256"), Qt::CaseInsensitive) == 0)
        computed = QString::fromLatin1(
            JwtCodec::base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
    if (computed != state->codeChallenge)
        return ApiError(400, QStringLiteral("bad_code_verifier"),
                        QStringLiteral("code challenge does not match previously saved code verifier"))
            .toResponse(m_newFormat);
    std::optional<AuthStore::User> user = m_store.userById(state->userId);
    if (!user)
        return ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"))
            .toResponse(m_newFormat);

    if (!m_store.begin())
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(m_newFormat);
    // Deleting the flow state makes the code good for one exchange; a repeat finds no row and gets
    // 404. It shares the transaction with the new session, so if that fails the row is restored
    // and the code can be used again.
    std::optional<QJsonObject> response =
        m_store.deleteFlowState(state->id)
            ? startSession(*user,
                           state->provider == QStringLiteral("email") ? QStringLiteral("password")
                                                                      : QStringLiteral("oauth"),
                           state->provider, &error)
            : std::nullopt;
    if (!response || !m_store.commit()) {
        m_store.rollback();
        return (error.isSet() ? error
                              : ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error")))
            .toResponse(m_newFormat);
    }
    bool ok = false;
    // The provider token is an extra. If its sealed copy cannot be opened, the answer goes out
    // without it, because the session is already committed and stands on its own.
    const QByteArray providerToken = SecretTools::open(state->sealedProviderToken, m_secret, &ok);
    if (ok)
        response->insert(QStringLiteral("provider_token"), QString::fromLatin1(providerToken));
    return HttpResponse::json(200, *response);
}

// Checks the header, then signature and expiry, then the claims, and last the user and session
// rows. The session lookup is what makes logout take effect at once: a token that is correctly
// signed and not expired is still refused when its session row is gone.
std::optional<AuthService::Caller> AuthService::authenticate(const HttpRequest &request, ApiError *error) const
{
    const QByteArray authorization = request.header("authorization");
    const QByteArray prefix = "bearer ";
    // The scheme is matched in any letter case. The size must exceed the 7 characters of the
    // prefix, so "Bearer " with nothing after it counts as a missing token and gives 401.
    if (authorization.size() <= prefix.size() || authorization.left(prefix.size()).toLower() != prefix) {
        *error = ApiError(401, QStringLiteral("no_authorization"),
                          QStringLiteral("This endpoint requires a valid Bearer token"));
        return std::nullopt;
    }
    const QByteArray bearer = authorization.mid(prefix.size()).trimmed();
    const JwtCodec::Decoded decoded = m_jwt.verify(bearer, QDateTime::currentSecsSinceEpoch());
    const QString badJwt = QStringLiteral("invalid JWT: unable to parse or verify signature, ");
    // Each kind of failure gets its own message under one code, "bad_jwt", with status 403. Only a
    // missing or wrongly formed header gives 401.
    switch (decoded.failure) {
    case JwtCodec::Failure::None:
        break;
    case JwtCodec::Failure::Malformed:
        *error = ApiError(403, QStringLiteral("bad_jwt"), badJwt + QStringLiteral("token is malformed"));
        return std::nullopt;
    case JwtCodec::Failure::BadSignature:
        *error = ApiError(403, QStringLiteral("bad_jwt"),
                          badJwt + QStringLiteral("token signature is invalid: signature is invalid"));
        return std::nullopt;
    case JwtCodec::Failure::Expired:
        *error = ApiError(403, QStringLiteral("bad_jwt"),
                          badJwt + QStringLiteral("token has invalid claims: token is expired"));
        return std::nullopt;
    }
    const QString subject = decoded.claims.value(QStringLiteral("sub")).toString();
    // The anonymous API key is signed with the same secret and passes verification, but it has no
    // "sub" claim. A client that sends it as a bearer token is stopped here.
    if (subject.isEmpty()) {
        *error = ApiError(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
        return std::nullopt;
    }
    if (decoded.claims.value(QStringLiteral("aud")).toString() != kAudience) {
        *error = ApiError(400, QStringLiteral("validation_failed"),
                          QStringLiteral("Invalid token: token audience doesn't match request audience"));
        return std::nullopt;
    }
    std::optional<AuthStore::User> user = m_store.userById(subject);
    if (!user) {
        *error = ApiError(403, QStringLiteral("user_not_found"),
                          QStringLiteral("User from sub claim in JWT does not exist"));
        return std::nullopt;
    }
    const QString sessionId = decoded.claims.value(QStringLiteral("session_id")).toString();
    const std::optional<AuthStore::Session> session = sessionId.isEmpty() ? std::nullopt : m_store.session(sessionId);
    // The session must also belong to the user named in "sub", so that the two claims cannot point
    // to different accounts. A missing session_id takes the same path as a deleted session.
    if (!session || session->userId != user->id) {
        *error = ApiError(403, QStringLiteral("session_not_found"),
                          QStringLiteral("Session from session_id claim in JWT does not exist"));
        return std::nullopt;
    }
    return Caller{*user, sessionId, decoded.claims};
}

HttpResponse AuthService::logout(const HttpRequest &request)
{
    ApiError error;
    const std::optional<Caller> caller = authenticate(request, &error);
    if (!caller)
        return error.toResponse(m_newFormat);
    // An absent scope means "global". The value is checked before anything is deleted, so a
    // misspelt scope ends in 400 and leaves the sessions alone.
    const QString scope = request.queryValue(QStringLiteral("scope"));
    AuthStore::Scope which;
    if (scope.isEmpty() || scope == QStringLiteral("global"))
        which = AuthStore::Scope::All;
    else if (scope == QStringLiteral("local"))
        which = AuthStore::Scope::Only;
    else if (scope == QStringLiteral("others"))
        which = AuthStore::Scope::AllBut;
    else
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported logout scope \"%1\"").arg(scope))
            .toResponse(m_newFormat);
    // Both ids come from the verified token, not from the request's own parameters, so a caller
    // cannot name someone else's session.
    if (!m_store.deleteSessions(caller->user.id, which, caller->sessionId))
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(m_newFormat);
    return HttpResponse::empty(204);
}

HttpResponse AuthService::user(const HttpRequest &request)
{
    ApiError error;
    const std::optional<Caller> caller = authenticate(request, &error);
    if (!caller)
        return error.toResponse(m_newFormat);
    // The user row was read from the store for this request, so the answer shows current data even
    // when the claims in the access token are older.
    return HttpResponse::json(200, userJson(caller->user));
}

QString AuthService::sanitizedRedirect(const QString &requested) const
{
    // Loopback targets are always allowed, as the hosted service does for desktop apps;
    // "localhost" by name too, which the hosted service would only take from its allow-list.
    const QUrl url(requested, QUrl::StrictMode);
    // Anything that is not a valid http or https URL falls back to siteUrl instead of causing an
    // error, and so does an empty request. authorize() can therefore store the result without
    // checking it again.
    if (!requested.isEmpty() && url.isValid() &&
        (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"))) {
        // Outside loopback, scheme, host and port must all equal those of siteUrl; path and query
        // may differ. A port that is not written counts as -1, so an explicit 443 does not match a
        // site URL without a port.
        const QUrl site(m_options.siteUrl);
        if (isLoopbackHost(url.host()) ||
            (url.scheme() == site.scheme() && url.host() == site.host() && url.port() == site.port()))
            return requested;
    }
    return m_options.siteUrl;
}

// Sends the error both as query parameters and in the fragment. A server only sees the query,
// since browsers keep the fragment to themselves, while a script in the page can read either.
HttpResponse AuthService::oauthErrorRedirect(const QString &redirectTo, const QString &error,
                                             const QString &description) const
{
    QUrl target(redirectTo);
    // Starts from the target's own query so that parameters the client put there survive.
    QUrlQuery query(target);
    // QUrlQuery expects values that are already percent-encoded; encoding them here keeps a "&" or
    // "#" in the description from cutting the value short.
    query.addQueryItem(QStringLiteral("error"), QString::fromLatin1(QUrl::toPercentEncoding(error)));
    query.addQueryItem(QStringLiteral("error_code"), QString::fromLatin1(QUrl::toPercentEncoding(error)));
    query.addQueryItem(QStringLiteral("error_description"), QString::fromLatin1(QUrl::toPercentEncoding(description)));
    target.setQuery(query);
    // Clears a fragment the target may have had, because a new one is appended as text after "#"
    // below.
    target.setFragment(QString());
    const QByteArray fragment = "error=" + QUrl::toPercentEncoding(error) +
                                "&error_code=" + QUrl::toPercentEncoding(error) +
                                "&error_description=" + QUrl::toPercentEncoding(description) + "&sb=";
    return HttpResponse::redirect(302, target.toEncoded() + '#' + fragment);
}

// First step of the OAuth sign-in: checks the parameters, stores a flow state and shows the
// consent page, or finishes at once when oauthAutoApprove is set. The later steps work from the
// stored row.
HttpResponse AuthService::authorize(const HttpRequest &request, bool newFormat)
{
    const QString provider = request.queryValue(QStringLiteral("provider"));
    // Errors up to the insert are answered as JSON rather than by redirect, since no flow state
    // with a checked redirect target has been stored yet.
    if (provider != QStringLiteral("google"))
        return ApiError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported provider: provider is not enabled"))
            .toResponse(newFormat);
    const QString challenge = request.queryValue(QStringLiteral("code_challenge"));
    const QString method = request.queryValue(QStringLiteral("code_challenge_method"));
    const ApiError pkceError = validatePkce(challenge, method);
    if (pkceError.isSet())
        return pkceError.toResponse(newFormat);

    AuthStore::FlowState state;
    state.id = newUuid();
    state.codeChallenge = challenge;
    state.codeChallengeMethod = method.toLower();
    state.provider = provider;
    // The target is checked once here and then read from the stored row, so the consent form has
    // no say in where the browser goes.
    state.redirectTo = sanitizedRedirect(request.queryValue(QStringLiteral("redirect_to")));
    // The challenge alone picks the flow. With one, completeOAuth() redirects with a code for
    // pkceGrant(); without one, it puts the tokens straight into the redirect.
    state.flowType = challenge.isEmpty() ? QStringLiteral("implicit") : QStringLiteral("pkce");
    state.createdAtMs = nowMs();
    // Abandoned sign-ins would otherwise pile up; anything past its lifetime is useless anyway.
    m_store.deleteFlowStatesCreatedBefore(state.createdAtMs - m_options.flowStateLifetime * 1000);
    if (!m_store.insertFlowState(state))
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"))
            .toResponse(newFormat);

    const QString hint = request.queryValue(QStringLiteral("login_hint")).trimmed().toLower();
    // Without a consent page there is nobody to ask, so a missing or malformed hint is no error:
    // the configured oauthEmail is used instead.
    if (m_options.oauthAutoApprove)
        return completeOAuth(state, isValidEmail(hint) ? hint : m_options.oauthEmail);
    // The page receives state.id because consentSubmitted() needs it back in the "state" field to
    // find this row.
    return HttpResponse::html(200,
                              ConsentPage::render(state.id, provider, QUrl(state.redirectTo).host(), hint, QString()));
}

HttpResponse AuthService::consentSubmitted(const HttpRequest &request)
{
    QByteArray form = request.body;
    // Forms send a space as "+", which QUrlQuery would keep as a plus sign. A real plus arrives as
    // %2B and is not touched by the replacement, so "a%2Bb" still decodes to "a+b".
    form.replace('+', "%20");
    const QUrlQuery fields(QString::fromUtf8(form));
    const QString stateId = fields.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const std::optional<AuthStore::FlowState> state = stateId.isEmpty() ? std::nullopt : m_store.flowStateById(stateId);
    // completeOAuth() fills in userId once a PKCE consent has gone through, so a non-empty one
    // means the form was already used. A second submit then gets the expired page instead of a
    // second code.
    if (!state || !state->userId.isEmpty() || nowMs() - state->createdAtMs > m_options.flowStateLifetime * 1000)
        return HttpResponse::html(400, ConsentPage::renderExpired());
    // Handled before the address is looked at, so a user can cancel with the field empty. Removing
    // the flow state keeps the abandoned form from being submitted afterwards.
    if (fields.queryItemValue(QStringLiteral("action")) == QStringLiteral("cancel")) {
        m_store.deleteFlowState(state->id);
        return oauthErrorRedirect(state->redirectTo, QStringLiteral("access_denied"),
                                  QStringLiteral("The user declined the sign-in"));
    }
    const QString email = fields.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed().toLower();
    // The page is shown again with the same state id, so the user can correct the address without
    // starting over, as long as the lifetime of the flow state lasts.
    if (!isValidEmail(email))
        return HttpResponse::html(400, ConsentPage::render(state->id, state->provider, QUrl(state->redirectTo).host(),
                                                           email, QStringLiteral("Enter a valid e-mail address.")));
    // Typing an address proves nothing about owning it; an account with a password is
    // entered with that password only.
    if (const std::optional<AuthStore::User> existing = m_store.userByEmail(email);
        existing && hasPasswordIdentity(*existing))
        return HttpResponse::html(
            400, ConsentPage::render(state->id, state->provider, QUrl(state->redirectTo).host(), email,
                                     QStringLiteral("This address belongs to an account that signs in with a "
                                                    "password. Sign in with your e-mail and password instead.")));
    // The password check is made once more in findOrCreateOAuthUser(), because the auto-approve
    // path in authorize() gets there without passing through this form.
    return completeOAuth(*state, email);
}

bool AuthService::hasPasswordIdentity(const AuthStore::User &user) const
{
    // The hash settles most of it without a query. The identities are read only when it is empty,
    // so an account with an "email" identity counts even if no hash is stored.
    if (!user.passwordHash.isEmpty())
        return true;
    const QList<AuthStore::Identity> identities = m_store.identitiesOf(user.id);
    return std::any_of(identities.cbegin(), identities.cend(), [](const AuthStore::Identity &identity) {
        return identity.provider == QStringLiteral("email");
    });
}

// Looks for an account in a fixed order: refuse one that has a password, then take a known
// identity, then link a user with the same address, then create a user. It may write two tables
// and leaves the rollback to completeOAuth(), so it must run inside that transaction.
std::optional<AuthStore::User> AuthService::findOrCreateOAuthUser(const QString &provider, const QString &email,
                                                                  ApiError *error)
{
    // The simulated provider vouches for whatever address was typed or hinted, so it
    // may only reach accounts that have no password of their own.
    if (const std::optional<AuthStore::User> existing = m_store.userByEmail(email);
        existing && hasPasswordIdentity(*existing)) {
        *error = ApiError(422, QStringLiteral("email_exists"),
                          QStringLiteral("This address belongs to an account that signs in with a password"));
        return std::nullopt;
    }
    // A stable fake provider subject per address, digits only like Google's.
    const QByteArray hash =
        QCryptographicHash::hash((provider + QLatin1Char(':') + email).toUtf8(), QCryptographicHash::Sha256);
    QString subject;
    // Takes the first 21 of the 32 hash bytes and keeps each one modulo 10, so a byte of 237 gives
    // the digit 7. The cast to quint8 matters because char may be signed, and a negative value
    // would give something other than a digit.
    for (int i = 0; i < 21; ++i)
        subject.append(QLatin1Char(char('0' + quint8(hash.at(i)) % 10)));
    // A leading zero becomes 1, so the subject keeps its 21 digits even where it is read as a
    // number.
    if (subject.startsWith(QLatin1Char('0')))
        subject[0] = QLatin1Char('1');

    const QString now = timestampNow();
    // The simulated provider knows no real name, so the part before the "@" stands in for it.
    const QString localPart = email.section(QLatin1Char('@'), 0, 0);
    QJsonObject identityData{{QStringLiteral("iss"), QStringLiteral("https://accounts.google.com")},
                             {QStringLiteral("sub"), subject},
                             {QStringLiteral("provider_id"), subject},
                             {QStringLiteral("email"), email},
                             {QStringLiteral("email_verified"), true},
                             {QStringLiteral("phone_verified"), false},
                             {QStringLiteral("name"), localPart},
                             {QStringLiteral("full_name"), localPart}};

    // A returning user is found by the subject, which is the same for the same provider and
    // address, and nothing is written here. If the identity's user no longer exists, the search
    // goes on by address.
    if (const std::optional<AuthStore::Identity> existing = m_store.identity(provider, subject)) {
        if (std::optional<AuthStore::User> user = m_store.userById(existing->userId))
            return user;
    }
    const auto fail = [&] {
        *error = ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error linking identity"));
        return std::nullopt;
    };
    std::optional<AuthStore::User> user = m_store.userByEmail(email);
    if (user) {
        // The provider vouches for the address, so an existing account with it is linked.
        QJsonArray providers = user->appMetadata.value(QStringLiteral("providers")).toArray();
        // Avoids listing a provider twice. The single "provider" entry of a linked account is left
        // alone and still names the one it started with.
        if (!providers.contains(provider))
            providers.append(provider);
        user->appMetadata.insert(QStringLiteral("providers"), providers);
        // An earlier confirmation time is kept; only an unconfirmed account gets the current one.
        if (user->emailConfirmedAt.isEmpty())
            user->emailConfirmedAt = now;
        user->updatedAt = now;
    } else {
        AuthStore::User created;
        created.id = newUuid();
        created.email = email;
        created.emailConfirmedAt = now;
        created.createdAt = created.updatedAt = now;
        created.appMetadata =
            QJsonObject{{QStringLiteral("provider"), provider}, {QStringLiteral("providers"), QJsonArray{provider}}};
        // Only a new user takes its metadata from the provider; a linked account keeps what it
        // had.
        created.userMetadata = identityData;
        // Inserted before the identity below, which refers to the new user's id.
        if (!m_store.insertUser(created))
            return fail();
        user = created;
    }
    AuthStore::Identity identity;
    identity.identityId = newUuid();
    identity.providerId = subject;
    identity.userId = user->id;
    identity.identityData = identityData;
    identity.provider = provider;
    identity.email = email;
    identity.createdAt = identity.updatedAt = now;
    // updateUser() stores the changes made while linking. For a user created just above it writes
    // the same values once more.
    if (!m_store.insertIdentity(identity) || !m_store.updateUser(*user))
        return fail();
    return user;
}

// Finishes the sign-in for both the consent form and auto-approval. Success and failure alike end
// in a redirect, since a browser is waiting for the answer. The state is taken by value, so the
// fields filled in here reach the store only through updateFlowState().
HttpResponse AuthService::completeOAuth(AuthStore::FlowState state, const QString &email)
{
    ApiError error;
    const auto failed = [&] {
        m_store.rollback();
        // A status below 500 is a refusal by rule, such as the 422 for an account with a password,
        // and is reported as "access_denied". Server errors, and failures that set no error,
        // become "server_error".
        const bool refused = error.isSet() && error.status < 500;
        return oauthErrorRedirect(state.redirectTo,
                                  refused ? QStringLiteral("access_denied") : QStringLiteral("server_error"),
                                  error.isSet() ? error.message : QStringLiteral("Database error"));
    };
    if (!m_store.begin())
        return failed();
    std::optional<AuthStore::User> user = findOrCreateOAuthUser(state.provider, email, &error);
    if (!user)
        return failed();
    const QString providerToken = QStringLiteral("ya29.local-") + SecretTools::randomToken(40);

    if (state.flowType == QStringLiteral("pkce")) {
        const QString code = newUuid();
        // The raw code leaves only through the redirect, and the row keeps its digest. Setting
        // userId also marks the consent as used, and the provider token waits sealed until
        // pkceGrant() hands it out.
        state.authCodeDigest = SecretTools::digest(code);
        state.userId = user->id;
        state.sealedProviderToken = SecretTools::seal(providerToken.toLatin1(), m_secret);
        // The user and identity are committed here, but no session is opened yet; that happens in
        // pkceGrant() once the client has proved it holds the verifier.
        if (!m_store.updateFlowState(state) || !m_store.commit())
            return failed();
        QUrl target(state.redirectTo);
        // Parameters already in the client's redirect target are kept, and the code is added after
        // them.
        QUrlQuery query(target);
        query.addQueryItem(QStringLiteral("code"), code);
        target.setQuery(query);
        return HttpResponse::redirect(302, target.toEncoded());
    }

    // The implicit flow needs no second step, so the flow state is deleted together with opening
    // the session. A repeated form post then finds nothing, and a failure restores the row along
    // with undoing the session.
    const std::optional<QJsonObject> session =
        m_store.deleteFlowState(state.id) ? startSession(*user, QStringLiteral("oauth"), state.provider, &error)
                                          : std::nullopt;
    if (!session || !m_store.commit())
        return failed();
    // An old fragment has to go, because the tokens are appended after a "#" of their own.
    const QUrl target = QUrl(state.redirectTo).adjusted(QUrl::RemoveFragment);
    // Browsers do not send the fragment to the target's server, so the tokens stay out of its
    // request line. The times come out of JSON as doubles and are cast to qint64 before printing,
    // as a large double would otherwise be written with an exponent.
    const QByteArray fragment =
        "access_token=" + session->value(QStringLiteral("access_token")).toString().toLatin1() +
        "&expires_at=" + QByteArray::number(qint64(session->value(QStringLiteral("expires_at")).toDouble())) +
        "&expires_in=" + QByteArray::number(qint64(session->value(QStringLiteral("expires_in")).toDouble())) +
        "&provider_token=" + QUrl::toPercentEncoding(providerToken) +
        "&refresh_token=" + session->value(QStringLiteral("refresh_token")).toString().toLatin1() +
        "&sb=&token_type=bearer";
    return HttpResponse::redirect(302, target.toEncoded() + '#' + fragment);
}

} // namespace nuvrela::devserver
