#pragma once

#include <QString>
#include <QUrl>

namespace nuvrela {

// How the hosted authentication client is set up at start-up.
class SupabaseSettings
{
public:
    enum class FlowType { Pkce, Implicit };

    QUrl url;        // the project's address, without /auth/v1
    QString anonKey; // public anonymous key, sent as "apikey"
    FlowType authFlowType = FlowType::Pkce;
    bool autoRefreshToken = true;
    bool detectSessionInUri = true;
    // How often the automatic refresh looks at the session, and how close to
    // expiry it renews it; the official client's values. Tests shorten the tick.
    int autoRefreshTickMs = 30000;
    int autoRefreshMarginSecs = 120;
};

} // namespace nuvrela
