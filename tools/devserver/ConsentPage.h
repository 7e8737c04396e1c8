#pragma once

#include <QString>

namespace nuvrela::devserver {

// The small HTML page that stands in for the identity provider's account chooser.
class ConsentPage
{
public:
    static QString render(const QString &stateId, const QString &provider, const QString &redirectHost,
                          const QString &email, const QString &error);
    static QString renderExpired();
};

} // namespace nuvrela::devserver
