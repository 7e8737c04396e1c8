#include "NewWindowPolicy.h"

namespace nuvrela {

NewWindowPolicy::Decision NewWindowPolicy::decide(bool userInitiated, const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool openable =
        url.isValid() &&
        (((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) ||
         url == QUrl(QStringLiteral("about:blank")));
    // Without a gesture it is a pop-up whatever it points at.
    if (!userInitiated)
        return Decision::BlockedWithoutGesture;
    return openable ? Decision::Open : Decision::BlockedScheme;
}

} // namespace nuvrela
