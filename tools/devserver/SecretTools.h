#pragma once

#include <QByteArray>
#include <QString>

namespace nuvrela::devserver {

// libsodium-backed helpers for everything secret: random tokens, Argon2id password
// hashes, lookup digests and sealing of tokens that must be readable again.
class SecretTools
{
public:
    // Must run once before anything else here; false when libsodium cannot start.
    static bool initialise();

    static QByteArray randomBytes(int count);
    // Random text over [a-z0-9], the shape of the service's classic refresh tokens.
    static QString randomToken(int length);

    static QByteArray hashPassword(const QString &password);
    static bool verifyPassword(const QString &password, const QByteArray &storedHash);

    // Hex SHA-256, used as the database key of tokens so the tokens themselves are not stored.
    static QString digest(const QString &token);

    // Authenticated encryption with a key derived from the server secret.
    static QByteArray seal(const QByteArray &plain, const QByteArray &serverSecret);
    static QByteArray open(const QByteArray &sealed, const QByteArray &serverSecret, bool *ok);
};

} // namespace nuvrela::devserver
