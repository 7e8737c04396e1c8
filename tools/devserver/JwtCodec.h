#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace nuvrela::devserver {

// Signs and verifies HS256 JSON Web Tokens with one shared secret.
class JwtCodec
{
public:
    enum class Failure { None, Malformed, BadSignature, Expired };

    struct Decoded
    {
        Failure failure = Failure::None;
        QJsonObject claims;
    };

    explicit JwtCodec(QByteArray secret);

    QByteArray sign(const QJsonObject &claims) const;
    // Checks structure, algorithm, signature and "exp" (when present) against nowSeconds.
    Decoded verify(const QByteArray &token, qint64 nowSeconds) const;

    static QByteArray base64Url(const QByteArray &data);

private:
    QByteArray m_secret;
};

} // namespace nuvrela::devserver
