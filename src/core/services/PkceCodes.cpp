/*
 * Makes the verifier that stays with the client and derives from it the challenge that may travel
 * in a sign-in URL.
 */
#include "PkceCodes.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace nuvrela {

PkceCodes PkceCodes::generate()
{
    QByteArray bytes(56, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    PkceCodes codes;
    // Two hex digits per byte turn 56 bytes into 112 characters, inside the 43 to 128 that PKCE
    // permits.
    codes.verifier = QString::fromLatin1(bytes.toHex());
    codes.challenge = challengeFor(codes.verifier);
    return codes;
}

QString PkceCodes::challengeFor(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace nuvrela
