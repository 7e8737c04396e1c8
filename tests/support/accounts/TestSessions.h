#pragma once

#include <QByteArray>
#include <QString>

namespace nuvrela::test {

// Bodies shaped like the authentication service's answers, for scripted servers.
class TestSessions
{
public:
    static QByteArray user(const QString &id = QStringLiteral("0b6f3c1e-5d2a-4a7e-9a51-3c2f0d9e7b11"),
                           const QString &email = QStringLiteral("ada@example.com"));
    static QByteArray tokenResponse(const QString &accessToken, const QString &refreshToken, int expiresIn = 3600,
                                    const QString &email = QStringLiteral("ada@example.com"));
    // A stored session text whose access token expires `expiresIn` seconds from now.
    static QString storedSession(const QString &accessToken, const QString &refreshToken, qint64 expiresIn);
    static QByteArray error(const QByteArray &code, const QByteArray &message);
};

} // namespace nuvrela::test
