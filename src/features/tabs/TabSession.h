#pragma once

#include "BrowserSetting.h"
#include "BrowserTab.h"
#include "TabItem.h"

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace nuvrela {

class TabListNotifier;

// What the window shows, as kept between runs: the tabs in their order,
// which one is active, the window's place and whether it is maximised, and
// whether the run it came from ended by quitting (rather than a crash).
// The tabs are stored as BrowserTab records, the rest as one BrowserSetting
// beside them.
struct TabSession
{
    struct Tab
    {
        QString id;
        QString title;
        QString url;
        friend bool operator==(const Tab &, const Tab &) = default;
    };

    static inline const QString windowKey = QStringLiteral("session_window");

    QList<Tab> tabs;
    QString activeTabId;
    // The window's place when not maximised; empty when not known.
    QRect geometry;
    bool maximized = false;
    bool endedCleanly = false;

    // Nothing worth bringing back: no tab shows a page.
    bool isEmpty() const;
    // The tabs as the list takes them back: each waits to be shown before
    // its page loads.
    QList<TabItem> tabItems() const;

    QList<BrowserTab> tabRecords() const;
    BrowserSetting windowRecord() const;
    // Reads what tabRecords() and windowRecord() wrote, tabs by position.
    // Records that do not read as such (damaged, or from elsewhere) are
    // left out.
    static TabSession fromRecords(QList<BrowserTab> records, const std::optional<BrowserSetting> &window);

    // The tabs of `list` as they are now.
    static TabSession capture(const TabListNotifier &list);

    friend bool operator==(const TabSession &, const TabSession &) = default;
};

} // namespace nuvrela
