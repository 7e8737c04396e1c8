#pragma once

#include "WebEngineBridge.h"

#include <QObject>

namespace nuvrela {

// The web engine plugin: WebEngineBridge over the engine's public C++ API.
class WebEngineBridgePlugin : public QObject, public WebEngineBridge
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NuvrelaWebEngineBridge_iid)
    Q_INTERFACES(nuvrela::WebEngineBridge)

public:
    bool deleteAllCookies(QObject *profile) override;
    bool keepLocalFilesApart(QObject *profile) override;
};

} // namespace nuvrela
