#include "HttpRequest.h"

namespace nuvrela::devserver {

QString HttpRequest::queryValue(const QString &key) const
{
    // FullyDecoded so "+"-free percent-encoded values (redirect URLs) arrive as plain text.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace nuvrela::devserver
