// Feeds arbitrary bytes to every parser that reads answers of the
// authentication service or the stored session, and checks that what parses
// also survives being written and read again.

#include "AuthError.h"
#include "AuthSession.h"
#include "AuthUser.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace nuvrela;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto session = AuthSession::fromTokenResponse(bytes, 1767225600)) {
        // A session that parsed must be storable and come back the same.
        const auto stored = AuthSession::fromStoredJson(session->toJson());
        if (!stored || stored->accessToken() != session->accessToken() ||
            stored->refreshToken() != session->refreshToken() || stored->expiresAt() != session->expiresAt() ||
            !(stored->user() == session->user()))
            std::abort();
    }

    if (const auto restored = AuthSession::fromStoredJson(QString::fromUtf8(bytes))) {
        if (restored->accessToken().isEmpty() || restored->refreshToken().isEmpty() || restored->user().id().isEmpty())
            std::abort();
        (void)restored->secondsLeft(1767225600);
    }

    for (int status : {400, 401, 422, 500}) {
        const AuthError withHeader = AuthError::fromHttp(status, bytes, true);
        const AuthError legacy = AuthError::fromHttp(status, bytes, false);
        if (withHeader.toString().isEmpty() || legacy.toString().isEmpty() || withHeader.message.size() > 301)
            std::abort();
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (const auto user = AuthUser::fromJson(document.object())) {
            (void)user->displayName();
            (void)user->userMetadata();
            (void)user->identities();
        }
    }
    return 0;
}
