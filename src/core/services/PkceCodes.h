#pragma once

#include <QString>

namespace nuvrela {

// A PKCE (RFC 7636) verifier and its S256 challenge.
class PkceCodes
{
public:
    QString verifier;  // 112 lower-case hex characters from the system's secure random source
    QString challenge; // base64url(SHA-256(verifier)) without padding, 43 characters

    static PkceCodes generate();
    static QString challengeFor(const QString &verifier);
};

} // namespace nuvrela
