/*
 * Declares a store whose rows travel as plain value structs. Single-row lookups return
 * std::optional, so a missing row differs from a row with empty fields, while inserts, updates and
 * deletes report failure only through a bool the caller has to check. The begin, commit and
 * rollback calls let a caller group several changes. Structs are tied together by string ids:
 * identities, sessions and refresh tokens carry a userId, and a refresh token also names its
 * session.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace nuvrela::devserver {

// The dev server's SQLite database: users, identities, sessions, refresh-token
// families, OAuth flow states and the backend's sign-up bookkeeping.
class AuthStore
{
public:
    struct User
    {
        QString id;
        QString email;
        QByteArray passwordHash; // Argon2id string; empty for provider-only accounts
        QString emailConfirmedAt;
        QString confirmationSentAt;
        QString lastSignInAt;
        QJsonObject appMetadata;
        QJsonObject userMetadata;
        QString createdAt;
        QString updatedAt;
    };

    struct Identity
    {
        QString identityId;
        QString providerId; // the provider's subject
        QString userId;
        QJsonObject identityData;
        QString provider;
        QString email;
        QString lastSignInAt;
        QString createdAt;
        QString updatedAt;
    };

    struct Session
    {
        QString id;
        QString userId;
        QString aal;
        QByteArray amrJson;
        QString createdAt;
    };

    // Times here and in FlowState are integer milliseconds, whereas users, identities and sessions
    // hold theirs as text, so the two kinds cannot be compared without conversion. The numbers and
    // the flag have initialisers because a default-constructed struct would otherwise leave them
    // indeterminate; the Qt members initialise themselves.
    struct RefreshToken
    {
        qint64 id = 0;
        QString digest;
        QByteArray sealedToken;
        QString sessionId;
        QString userId;
        QString parentDigest;
        bool revoked = false;
        qint64 createdAtMs = 0;
        qint64 updatedAtMs = 0;
    };

    struct FlowState
    {
        QString id;
        QString authCodeDigest;
        QString userId;
        QString codeChallenge;
        QString codeChallengeMethod;
        QString provider;
        QString redirectTo;
        QString flowType; // "pkce" or "implicit"
        QByteArray sealedProviderToken;
        qint64 createdAtMs = 0;
    };

    AuthStore();
    ~AuthStore();
    // A copy would carry the same m_connectionName, leaving two objects tied to one connection.
    // Deleting the copy operations also suppresses the implicit moves, so a store has to be shared
    // by reference.
    AuthStore(const AuthStore &) = delete;
    AuthStore &operator=(const AuthStore &) = delete;

    bool open(const QString &filePath, QString *error);

    bool begin();
    bool commit();
    void rollback();

    QString metaValue(const QString &key) const;
    bool setMetaValue(const QString &key, const QString &value);

    std::optional<User> userById(const QString &id) const;
    std::optional<User> userByEmail(const QString &email) const;
    bool insertUser(const User &user);
    bool updateUser(const User &user);

    QList<Identity> identitiesOf(const QString &userId) const;
    std::optional<Identity> identity(const QString &provider, const QString &providerId) const;
    bool insertIdentity(const Identity &identity);
    bool touchIdentity(const QString &identityId, const QString &when);

    bool insertSession(const Session &session);
    std::optional<Session> session(const QString &id) const;
    // Which sessions of a user to delete on sign-out.
    enum class Scope { All, Only, AllBut };
    bool deleteSessions(const QString &userId, Scope scope, const QString &sessionId);

    bool insertRefreshToken(const RefreshToken &token);
    std::optional<RefreshToken> refreshTokenByDigest(const QString &digest) const;
    std::optional<RefreshToken> activeRefreshToken(const QString &sessionId) const;
    // Takes the numeric row id, not the digest, so a caller holding a digest first fetches the
    // row. The current time is passed in as well, in the same milliseconds as the struct.
    bool revokeRefreshToken(qint64 id, qint64 nowMs);

    bool insertFlowState(const FlowState &state);
    std::optional<FlowState> flowStateById(const QString &id) const;
    std::optional<FlowState> flowStateByCodeDigest(const QString &digest) const;
    bool updateFlowState(const FlowState &state);
    bool deleteFlowState(const QString &id);
    bool deleteFlowStatesCreatedBefore(qint64 ms);

    bool insertSignupRecord(const QString &email, const QString &displayName, const QString &receivedAt);
    int signupRecordCount() const;

private:
    QString m_connectionName;
};

} // namespace nuvrela::devserver
