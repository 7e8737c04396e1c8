/*
 * Turns a set of claims into a signed HS256 token and checks such tokens again. sign() joins the
 * encoded header, payload and HMAC with dots, and verify() undoes this in stages, stopping at the
 * first failure: structure, then algorithm, then signature, then expiry. Both use the same secret
 * and the same base64url settings, so a token verifies only under the secret that signed it.
 */
#include "JwtCodec.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <sodium.h>

namespace nuvrela::devserver {

namespace {
// Shared by encoding and decoding. JWT uses the URL-safe alphabet without "=" padding.
constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
} // namespace

JwtCodec::JwtCodec(QByteArray secret)
    : m_secret(std::move(secret))
{}

QByteArray JwtCodec::base64Url(const QByteArray &data)
{
    return data.toBase64(kEncoding);
}

QByteArray JwtCodec::sign(const QJsonObject &claims) const
{
    // Fixed header text so the output matches what the hosted service issues byte for byte.
    const QByteArray header = base64Url(QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})"));
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The signature covers the encoded text, not the raw JSON, so the dot and both parts must go
    // into the HMAC exactly as they are sent.
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature = QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
    return signingInput + '.' + base64Url(signature);
}

JwtCodec::Decoded JwtCodec::verify(const QByteArray &token, qint64 nowSeconds) const
{
    Decoded result;
    const QList<QByteArray> parts = token.split('.');
    // An empty third part passes here and fails the length check on the signature below.
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
        result.failure = Failure::Malformed;
        return result;
    }
    // Without AbortOnBase64DecodingErrors Qt skips invalid characters, and differently written
    // tokens would decode to the same bytes.
    const auto headerBytes =
        QByteArray::fromBase64Encoding(parts.at(0), kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto payloadBytes =
        QByteArray::fromBase64Encoding(parts.at(1), kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto signature =
        QByteArray::fromBase64Encoding(parts.at(2), kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!headerBytes || !payloadBytes || !signature) {
        result.failure = Failure::Malformed;
        return result;
    }
    const QJsonDocument header = QJsonDocument::fromJson(*headerBytes);
    const QJsonDocument payload = QJsonDocument::fromJson(*payloadBytes);
    if (!header.isObject() || !payload.isObject()) {
        result.failure = Failure::Malformed;
        return result;
    }
    // The token does not get to choose its algorithm: "none" or any other value ends here, before
    // an HMAC is computed.
    if (header.object().value(QStringLiteral("alg")).toString() != QStringLiteral("HS256")) {
        result.failure = Failure::BadSignature;
        return result;
    }
    // Uses the parts as received. Encoding the parsed JSON again could change key order or spacing
    // and break a valid signature.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts.at(0) + '.' + parts.at(1), m_secret, QCryptographicHash::Sha256);
    // The sizes are compared first because sodium_memcmp() reads the same number of bytes from
    // both sides. It takes constant time, so the duration does not show how many bytes matched.
    if (signature.decoded.size() != expected.size() ||
        sodium_memcmp(signature.decoded.constData(), expected.constData(), size_t(expected.size())) != 0) {
        result.failure = Failure::BadSignature;
        return result;
    }
    // Claims are filled in only once the signature holds. An expired token therefore still carries
    // its claims, while the earlier failures leave them empty.
    result.claims = payload.object();
    const QJsonValue exp = result.claims.value(QStringLiteral("exp"));
    // A token without "exp" does not expire; one whose "exp" is not a number counts as expired.
    // The limit itself is already too late: with exp 1000 the token passes at 999 and fails at
    // 1000.
    if (!exp.isUndefined() && (!exp.isDouble() || qint64(exp.toDouble()) <= nowSeconds)) {
        result.failure = Failure::Expired;
        return result;
    }
    return result;
}

} // namespace nuvrela::devserver
