#pragma once

#include <QUrl>

namespace nuvrela {

// Whether a page's request for a new window (a target=_blank link, window.open)
// becomes a tab. Pages may not open tabs on their own, so only requests that come
// straight from a click or a key press open one, and only for addresses a tab can
// show: http, https and about:blank.
class NewWindowPolicy
{
public:
    enum class Decision {
        Open,
        BlockedWithoutGesture, // a pop-up: the user is told, once per page
        BlockedScheme,         // a click on javascript:, data:, file: and the like: dropped
    };

    static Decision decide(bool userInitiated, const QUrl &url);
};

} // namespace nuvrela
