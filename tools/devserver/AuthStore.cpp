/*
 * Keeps accounts, identities, sessions, refresh tokens, OAuth flow states and sign-up records in
 * one SQLite file through Qt's SQL classes. The store holds only a connection name; each method
 * looks the connection up by that name and runs one prepared statement with bound values, so
 * open() must have succeeded first. Statements run between begin() and commit() share that
 * connection and therefore one transaction. Rows become structs through reader helpers that rely
 * on the column order of matching constant lists. Lookups report a failed query the same way as a
 * missing row, while writes return false on an SQL error.
 */
#include "AuthStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace nuvrela::devserver {

namespace {

// An empty object becomes "{}" and not empty bytes, so it is still a real value for the NOT NULL
// metadata columns.
QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// NULL, malformed text and JSON that is not an object all come back as an empty object; no parse
// error reaches the caller.
QJsonObject fromJson(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toByteArray()).object();
}

// Empty text is stored as SQL NULL and reads back as an empty string, so callers never see the
// difference. It matters for auth_code_digest, which is UNIQUE: SQLite lets many rows hold NULL
// there, whereas two rows holding '' would collide.
QVariant nullable(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// The same rule for binary columns: an empty password hash or sealed provider token is written as
// NULL and read back as empty bytes.
QVariant nullable(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

const char *const kSchema[] = {
    "PRAGMA foreign_keys = ON",
    "PRAGMA journal_mode = WAL",
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, encrypted_password TEXT,"
    " email_confirmed_at TEXT, confirmation_sent_at TEXT, last_sign_in_at TEXT, app_metadata TEXT NOT NULL,"
    " user_metadata TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS identities (id TEXT PRIMARY KEY, provider_id TEXT NOT NULL,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, identity_data TEXT NOT NULL,"
    " provider TEXT NOT NULL, email TEXT, last_sign_in_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,"
    " UNIQUE (provider, provider_id))",
    "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, aal TEXT NOT NULL, amr TEXT NOT NULL,"
    " created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_tokens (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " token_digest TEXT NOT NULL UNIQUE, sealed_token BLOB NOT NULL,"
    " session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE, user_id TEXT NOT NULL,"
    " parent_digest TEXT, revoked INTEGER NOT NULL DEFAULT 0, created_at_ms INTEGER NOT NULL,"
    " updated_at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS refresh_tokens_session ON refresh_tokens (session_id, revoked)",
    "CREATE TABLE IF NOT EXISTS flow_states (id TEXT PRIMARY KEY, auth_code_digest TEXT UNIQUE, user_id TEXT,"
    " code_challenge TEXT, code_challenge_method TEXT, provider TEXT NOT NULL, redirect_to TEXT NOT NULL,"
    " flow_type TEXT NOT NULL, sealed_provider_token BLOB, created_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS signup_records (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL,"
    " display_name TEXT, received_at TEXT NOT NULL)",
};

// Reads by position, so the query must select kUserColumns and be standing on a row. NULL columns
// turn into empty strings or bytes.
AuthStore::User readUser(const QSqlQuery &q)
{
    AuthStore::User user;
    user.id = q.value(0).toString();
    user.email = q.value(1).toString();
    user.passwordHash = q.value(2).toByteArray();
    user.emailConfirmedAt = q.value(3).toString();
    user.confirmationSentAt = q.value(4).toString();
    user.lastSignInAt = q.value(5).toString();
    user.appMetadata = fromJson(q.value(6));
    user.userMetadata = fromJson(q.value(7));
    user.createdAt = q.value(8).toString();
    user.updatedAt = q.value(9).toString();
    return user;
}

// The order is shared by readUser() and the binds in insertUser(). A new column has to be added in
// all three places, along with another placeholder; inserting one in the middle shifts each later
// index.
constexpr const char *kUserColumns = "id, email, encrypted_password, email_confirmed_at, confirmation_sent_at,"
                                     " last_sign_in_at, app_metadata, user_metadata, created_at, updated_at";

// Positions follow kIdentityColumns; index 3 is the JSON column and is parsed here, the rest are
// taken as text.
AuthStore::Identity readIdentity(const QSqlQuery &q)
{
    AuthStore::Identity identity;
    identity.identityId = q.value(0).toString();
    identity.providerId = q.value(1).toString();
    identity.userId = q.value(2).toString();
    identity.identityData = fromJson(q.value(3));
    identity.provider = q.value(4).toString();
    identity.email = q.value(5).toString();
    identity.lastSignInAt = q.value(6).toString();
    identity.createdAt = q.value(7).toString();
    identity.updatedAt = q.value(8).toString();
    return identity;
}

// Also the bind order of insertIdentity(), which has nine placeholders to match these nine names.
constexpr const char *kIdentityColumns =
    "id, provider_id, user_id, identity_data, provider, email, last_sign_in_at, created_at, updated_at";

// Positions follow kTokenColumns. The revoked flag is an integer in the table, and any non-zero
// value counts as revoked.
AuthStore::RefreshToken readToken(const QSqlQuery &q)
{
    AuthStore::RefreshToken token;
    token.id = q.value(0).toLongLong();
    token.digest = q.value(1).toString();
    token.sealedToken = q.value(2).toByteArray();
    token.sessionId = q.value(3).toString();
    token.userId = q.value(4).toString();
    token.parentDigest = q.value(5).toString();
    token.revoked = q.value(6).toInt() != 0;
    token.createdAtMs = q.value(7).toLongLong();
    token.updatedAtMs = q.value(8).toLongLong();
    return token;
}

// Used for reading only: insertRefreshToken() spells out its own list because it leaves the id to
// the database.
constexpr const char *kTokenColumns =
    "id, token_digest, sealed_token, session_id, user_id, parent_digest, revoked, created_at_ms, updated_at_ms";

// Positions follow kFlowColumns. An empty authCodeDigest or userId means the column was NULL, that
// is, not filled in yet.
AuthStore::FlowState readFlow(const QSqlQuery &q)
{
    AuthStore::FlowState state;
    state.id = q.value(0).toString();
    state.authCodeDigest = q.value(1).toString();
    state.userId = q.value(2).toString();
    state.codeChallenge = q.value(3).toString();
    state.codeChallengeMethod = q.value(4).toString();
    state.provider = q.value(5).toString();
    state.redirectTo = q.value(6).toString();
    state.flowType = q.value(7).toString();
    state.sealedProviderToken = q.value(8).toByteArray();
    state.createdAtMs = q.value(9).toLongLong();
    return state;
}

// Also the bind order of insertFlowState(); keep the list, its ten placeholders and readFlow() in
// step.
constexpr const char *kFlowColumns = "id, auth_code_digest, user_id, code_challenge, code_challenge_method, provider,"
                                     " redirect_to, flow_type, sealed_provider_token, created_at_ms";

} // namespace

// Qt keeps connections in a process-wide table keyed by name, so a fresh UUID lets several stores
// exist side by side without replacing each other's connection. Nothing is opened here.
AuthStore::AuthStore()
    : m_connectionName(QStringLiteral("nuvrela-devserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

AuthStore::~AuthStore()
{
    {
        // The inner block destroys this handle before removeDatabase() runs; Qt warns that a
        // connection is still in use if a copy is alive at that point. Passing false keeps the
        // lookup from opening a closed connection, and the handle is invalid if open() never got
        // as far as registering one.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Prepares the file, connects and applies the schema, stopping at the first failure. The error
// pointer is written without a check, so it must not be null. After a failure past addDatabase()
// the connection stays registered until the destructor removes it.
bool AuthStore::open(const QString &filePath, QString *error)
{
    // Accounts and their sessions are the owner's alone, also in a folder that
    // was there before (and open to others): the file is owner-only before
    // SQLite opens it, which gives its journal and WAL the same modes.
    {
        // ReadWrite creates a missing file and leaves the content of an existing one alone. The
        // block closes it again before SQLite opens the same path.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadWrite)) {
            *error = file.errorString();
            return false;
        }
    }
    // Companion files left by an earlier run keep the modes they were created with, so they are
    // tightened as well. Those that do not exist are skipped by the check in the loop.
    const QStringList files{filePath, filePath + QStringLiteral("-wal"), filePath + QStringLiteral("-shm"),
                            filePath + QStringLiteral("-journal")};
    for (const QString &path : files) {
        if (QFile::exists(path) && !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *error = QStringLiteral("cannot make ") + path + QStringLiteral(" private");
            return false;
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(filePath);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // One query object runs the statements one by one, since the SQLite driver executes a single
    // statement per call. They are not wrapped in a transaction, so a failure midway keeps the
    // tables already created.
    QSqlQuery q(db);
    for (const char *statement : kSchema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Looking the connection up by name gives another handle to the same connection, which is why
// later calls on this store join the transaction. SQLite does not nest transactions, so a second
// begin() before commit() or rollback() returns false.
bool AuthStore::begin()
{
    return QSqlDatabase::database(m_connectionName).transaction();
}

bool AuthStore::commit()
{
    return QSqlDatabase::database(m_connectionName).commit();
}

// The result is dropped: undo is the last step on a failure path, and the caller gets no sign of
// whether it worked.
void AuthStore::rollback()
{
    QSqlDatabase::database(m_connectionName).rollback();
}

// An empty result can mean a missing key, a stored empty value or a failed query.
QString AuthStore::metaValue(const QString &key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

// Insert or overwrite in a single statement: the first call for a key adds the row, and a later
// one hits the primary key and replaces only the value.
bool AuthStore::setMetaValue(const QString &key, const QString &value)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"
                             " ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(value);
    return q.exec();
}

std::optional<AuthStore::User> AuthStore::userById(const QString &id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kUserColumns) + QStringLiteral(" FROM users WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return readUser(q);
    return std::nullopt;
}

// The comparison is exact and case-sensitive, as is the UNIQUE constraint on the column. Addresses
// must be brought to one spelling before both storing and looking up, or "A@x" and "a@x" are two
// accounts.
std::optional<AuthStore::User> AuthStore::userByEmail(const QString &email) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kUserColumns) + QStringLiteral(" FROM users WHERE email = ?"));
    q.addBindValue(email);
    if (q.exec() && q.next())
        return readUser(q);
    return std::nullopt;
}

// Returns false when the id or e-mail is already taken, because the table's constraints reject the
// row. The binds must keep the order of kUserColumns.
bool AuthStore::insertUser(const User &user)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO users (") + QLatin1String(kUserColumns) +
              QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(user.id);
    q.addBindValue(user.email);
    q.addBindValue(nullable(user.passwordHash));
    q.addBindValue(nullable(user.emailConfirmedAt));
    q.addBindValue(nullable(user.confirmationSentAt));
    q.addBindValue(nullable(user.lastSignInAt));
    q.addBindValue(toJson(user.appMetadata));
    q.addBindValue(toJson(user.userMetadata));
    q.addBindValue(user.createdAt);
    q.addBindValue(user.updatedAt);
    return q.exec();
}

// Writes the whole record except created_at, so start from a user that was read from the store; a
// field left empty clears its column.
bool AuthStore::updateUser(const User &user)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("UPDATE users SET email = ?, encrypted_password = ?, email_confirmed_at = ?,"
                             " confirmation_sent_at = ?, last_sign_in_at = ?, app_metadata = ?, user_metadata = ?,"
                             " updated_at = ? WHERE id = ?"));
    q.addBindValue(user.email);
    q.addBindValue(nullable(user.passwordHash));
    q.addBindValue(nullable(user.emailConfirmedAt));
    q.addBindValue(nullable(user.confirmationSentAt));
    q.addBindValue(nullable(user.lastSignInAt));
    q.addBindValue(toJson(user.appMetadata));
    q.addBindValue(toJson(user.userMetadata));
    q.addBindValue(user.updatedAt);
    q.addBindValue(user.id);
    // An UPDATE that matches no row is still a success for SQL, so the row count is what turns an
    // unknown id into false.
    return q.exec() && q.numRowsAffected() == 1;
}

// Oldest first, with the id breaking ties so that the order is stable. The timestamps are compared
// as text, which is chronological only while they share one format. A failed query gives an empty
// list, just like a user without identities.
QList<AuthStore::Identity> AuthStore::identitiesOf(const QString &userId) const
{
    QList<Identity> out;
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kIdentityColumns) +
              QStringLiteral(" FROM identities WHERE user_id = ? ORDER BY created_at, id"));
    q.addBindValue(userId);
    if (q.exec()) {
        while (q.next())
            out.append(readIdentity(q));
    }
    return out;
}

// The pair is UNIQUE in the table, so at most one row can match; the same providerId may exist
// under another provider.
std::optional<AuthStore::Identity> AuthStore::identity(const QString &provider, const QString &providerId) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kIdentityColumns) +
              QStringLiteral(" FROM identities WHERE provider = ? AND provider_id = ?"));
    q.addBindValue(provider);
    q.addBindValue(providerId);
    if (q.exec() && q.next())
        return readIdentity(q);
    return std::nullopt;
}

// The user row has to exist already, since the foreign key is enforced; within one transaction,
// insert the user first. A repeated provider and providerId pair returns false.
bool AuthStore::insertIdentity(const Identity &identity)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO identities (") + QLatin1String(kIdentityColumns) +
              QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(identity.identityId);
    q.addBindValue(identity.providerId);
    q.addBindValue(identity.userId);
    q.addBindValue(toJson(identity.identityData));
    q.addBindValue(identity.provider);
    q.addBindValue(nullable(identity.email));
    q.addBindValue(nullable(identity.lastSignInAt));
    q.addBindValue(identity.createdAt);
    q.addBindValue(identity.updatedAt);
    return q.exec();
}

// Sets both timestamps to the same moment. An unknown id changes nothing and still returns true.
bool AuthStore::touchIdentity(const QString &identityId, const QString &when)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("UPDATE identities SET last_sign_in_at = ?, updated_at = ? WHERE id = ?"));
    q.addBindValue(when);
    q.addBindValue(when);
    q.addBindValue(identityId);
    return q.exec();
}

// Must come after the user's row and before the session's first refresh token, because each
// references the one before it.
bool AuthStore::insertSession(const Session &session)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO sessions (id, user_id, aal, amr, created_at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(session.id);
    q.addBindValue(session.userId);
    q.addBindValue(session.aal);
    q.addBindValue(session.amrJson);
    q.addBindValue(session.createdAt);
    return q.exec();
}

std::optional<AuthStore::Session> AuthStore::session(const QString &id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT id, user_id, aal, amr, created_at FROM sessions WHERE id = ?"));
    q.addBindValue(id);
    // Leaves early on a failed query or a missing row; a session that was deleted therefore looks
    // like one that never existed.
    if (!q.exec() || !q.next())
        return std::nullopt;
    Session session;
    session.id = q.value(0).toString();
    session.userId = q.value(1).toString();
    session.aal = q.value(2).toString();
    session.amrJson = q.value(3).toByteArray();
    session.createdAt = q.value(4).toString();
    return session;
}

// Removes sessions and, through the cascade, their refresh tokens. For a user with sessions A, B
// and C and sessionId B, All deletes the three, Only deletes B, and AllBut deletes A and C.
// Matching no row still counts as success.
bool AuthStore::deleteSessions(const QString &userId, Scope scope, const QString &sessionId)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    switch (scope) {
    // sessionId is ignored in this case.
    case Scope::All:
        q.prepare(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"));
        q.addBindValue(userId);
        break;
    case Scope::Only:
        // The user_id condition stays next to the id so that a session belonging to another user
        // is never matched.
        q.prepare(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id = ?"));
        q.addBindValue(userId);
        q.addBindValue(sessionId);
        break;
    case Scope::AllBut:
        q.prepare(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"));
        q.addBindValue(userId);
        q.addBindValue(sessionId);
        break;
    }
    return q.exec();
}

// The id in the struct is not written: the table assigns it, and the caller's copy keeps its old
// value. The digest is UNIQUE, so storing the same token twice returns false. An empty
// parentDigest becomes NULL, marking a token with no predecessor.
bool AuthStore::insertRefreshToken(const RefreshToken &token)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO refresh_tokens (token_digest, sealed_token, session_id, user_id,"
                             " parent_digest, revoked, created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(token.digest);
    q.addBindValue(token.sealedToken);
    q.addBindValue(token.sessionId);
    q.addBindValue(token.userId);
    q.addBindValue(nullable(token.parentDigest));
    q.addBindValue(token.revoked ? 1 : 0);
    q.addBindValue(token.createdAtMs);
    q.addBindValue(token.updatedAtMs);
    return q.exec();
}

// Finds revoked tokens too, so the caller can tell a used token from an unknown one and has to
// check the revoked flag itself.
std::optional<AuthStore::RefreshToken> AuthStore::refreshTokenByDigest(const QString &digest) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kTokenColumns) +
              QStringLiteral(" FROM refresh_tokens WHERE token_digest = ?"));
    q.addBindValue(digest);
    if (q.exec() && q.next())
        return readToken(q);
    return std::nullopt;
}

// AUTOINCREMENT ids only grow, so the highest id is the newest token. With ids 5 (revoked), 7 and
// 8 (both active) in a session, this returns 8.
std::optional<AuthStore::RefreshToken> AuthStore::activeRefreshToken(const QString &sessionId) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kTokenColumns) +
              QStringLiteral(" FROM refresh_tokens WHERE session_id = ? AND revoked = 0 ORDER BY id DESC LIMIT 1"));
    q.addBindValue(sessionId);
    if (q.exec() && q.next())
        return readToken(q);
    return std::nullopt;
}

// The revoked = 0 condition keeps the time of the first revocation: a token revoked at 1000 and
// passed in again at 5000 keeps updated_at_ms 1000. The second call also returns true, so the
// result does not say which call did the revoking.
bool AuthStore::revokeRefreshToken(qint64 id, qint64 nowMs)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("UPDATE refresh_tokens SET revoked = 1, updated_at_ms = ? WHERE id = ? AND revoked = 0"));
    q.addBindValue(nowMs);
    q.addBindValue(id);
    return q.exec();
}

// Digest, user and provider token may be empty at this stage and are filled in later by
// updateFlowState().
bool AuthStore::insertFlowState(const FlowState &state)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO flow_states (") + QLatin1String(kFlowColumns) +
              QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(state.id);
    q.addBindValue(nullable(state.authCodeDigest));
    q.addBindValue(nullable(state.userId));
    q.addBindValue(nullable(state.codeChallenge));
    q.addBindValue(nullable(state.codeChallengeMethod));
    q.addBindValue(state.provider);
    q.addBindValue(state.redirectTo);
    q.addBindValue(state.flowType);
    q.addBindValue(nullable(state.sealedProviderToken));
    q.addBindValue(state.createdAtMs);
    return q.exec();
}

std::optional<AuthStore::FlowState> AuthStore::flowStateById(const QString &id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kFlowColumns) +
              QStringLiteral(" FROM flow_states WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return readFlow(q);
    return std::nullopt;
}

// A flow that has no code yet holds NULL in this column, and NULL never equals a bound value, so
// such a flow cannot be found this way.
std::optional<AuthStore::FlowState> AuthStore::flowStateByCodeDigest(const QString &digest) const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("SELECT ") + QLatin1String(kFlowColumns) +
              QStringLiteral(" FROM flow_states WHERE auth_code_digest = ?"));
    q.addBindValue(digest);
    if (q.exec() && q.next())
        return readFlow(q);
    return std::nullopt;
}

// Only the three fields that change during a flow are written. The challenge, provider, redirect
// and creation time stay as inserted, whatever the passed struct holds. An unknown id returns
// false.
bool AuthStore::updateFlowState(const FlowState &state)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("UPDATE flow_states SET auth_code_digest = ?, user_id = ?, sealed_provider_token = ?"
                             " WHERE id = ?"));
    q.addBindValue(nullable(state.authCodeDigest));
    q.addBindValue(nullable(state.userId));
    q.addBindValue(nullable(state.sealedProviderToken));
    q.addBindValue(state.id);
    return q.exec() && q.numRowsAffected() == 1;
}

// True means the statement ran, not that a row was there to delete.
bool AuthStore::deleteFlowState(const QString &id)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("DELETE FROM flow_states WHERE id = ?"));
    q.addBindValue(id);
    return q.exec();
}

// The bound is exclusive: with ms = 1000, a flow created at 999 goes and one created at 1000
// stays.
bool AuthStore::deleteFlowStatesCreatedBefore(qint64 ms)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("DELETE FROM flow_states WHERE created_at_ms < ?"));
    q.addBindValue(ms);
    return q.exec();
}

// The e-mail is not unique in this table, so each call adds a row, also for an address recorded
// before.
bool AuthStore::insertSignupRecord(const QString &email, const QString &displayName, const QString &receivedAt)
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.prepare(QStringLiteral("INSERT INTO signup_records (email, display_name, received_at) VALUES (?, ?, ?)"));
    q.addBindValue(email);
    q.addBindValue(nullable(displayName));
    q.addBindValue(receivedAt);
    return q.exec();
}

// A failed query gives -1, which keeps it apart from an empty table's 0.
int AuthStore::signupRecordCount() const
{
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM signup_records")) && q.next())
        return q.value(0).toInt();
    return -1;
}

} // namespace nuvrela::devserver
