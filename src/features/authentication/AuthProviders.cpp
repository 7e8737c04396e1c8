/*
 * Creates the repository and the notifier on first use and wires both to the same hosted client.
 */
#include "AuthProviders.h"

#include "AppConfig.h"
#include "AuthNotifier.h"
#include "AuthRepository.h"
#include "ServiceProviders.h"

#include <QCoreApplication>
#include <QPointer>

namespace nuvrela {

AuthRepository *authRepositoryProvider()
{
    // The pointer turns null when the application object deletes the instance, so a stale address
    // is not returned.
    static QPointer<AuthRepository> instance;
    if (!instance) {
        const AppConfig *config = AppConfig::instance();
        // Without a configuration the host is empty and googleRedirectUrl uses its loopback
        // default.
        instance = new AuthRepository(supabaseClientProvider(), apiClientProvider(),
                                      config ? config->oauthRedirectHost() : QString(), QCoreApplication::instance());
    }
    return instance;
}

AuthNotifier *authNotifierProvider()
{
    static QPointer<AuthNotifier> instance;
    if (!instance)
        instance = new AuthNotifier(authRepositoryProvider(), supabaseClientProvider(), QCoreApplication::instance());
    return instance;
}

} // namespace nuvrela
