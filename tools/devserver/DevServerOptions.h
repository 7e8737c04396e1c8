#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace nuvrela::devserver {

// Command-line settings of nuvrela-devserver, with their defaults and checks.
class DevServerOptions
{
public:
    enum class ParseResult { Ok, Help, Error };

    QString host = QStringLiteral("127.0.0.1");
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 54321;
    QString dataDir;
    QString jwtSecretFile;
    qint64 accessTokenTtl = 3600;
    qint64 refreshTokenReuseInterval = 10;
    qint64 flowStateLifetime = 300;
    bool requireEmailConfirmation = false;
    bool oauthAutoApprove = false;
    bool allowRemote = false;
    QString oauthEmail = QStringLiteral("google-user@example.test");
    QString siteUrl = QStringLiteral("http://127.0.0.1:3000");

    // On Error, message says what was wrong; on Help, message is the usage text.
    static ParseResult parse(const QStringList &arguments, DevServerOptions *out, QString *message);
};

} // namespace nuvrela::devserver
