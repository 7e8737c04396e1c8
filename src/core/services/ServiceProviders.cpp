/*
 * Builds the two shared clients lazily, the backend client pulling in the authentication client it
 * depends on.
 */
#include "ServiceProviders.h"

#include "ApiClient.h"
#include "AppConfig.h"
#include "SupabaseAuthClient.h"

#include <QCoreApplication>
#include <QPointer>

namespace nuvrela {

SupabaseAuthClient *supabaseClientProvider()
{
    // QPointer turns null when the application object deletes the client, so a later call never
    // returns a dangling pointer.
    static QPointer<SupabaseAuthClient> instance;
    if (!instance)
        instance = new SupabaseAuthClient(QCoreApplication::instance());
    return instance;
}

ApiClient *apiClientProvider()
{
    static QPointer<ApiClient> instance;
    if (!instance) {
        const AppConfig *config = AppConfig::instance();
        Q_ASSERT(config);
        instance = new ApiClient(config ? config->apiBaseUrl() : QUrl(), supabaseClientProvider(),
                                 QCoreApplication::instance());
    }
    return instance;
}

} // namespace nuvrela
