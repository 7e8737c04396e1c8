/*
 * Moves a window's tabs and state between the live tab list, a plain TabSession value and the
 * stored records. capture() copies the tabs and the active id from the list; geometry, maximized
 * and endedCleanly keep their defaults until a caller sets them. tabRecords() and windowRecord()
 * write the value out unchecked, and the checks sit on the way back, in fromRecords().
 */
#include "TabSession.h"

#include "TabListNotifier.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

namespace nuvrela {

namespace {
// Bounds what a damaged or foreign record can bring into the tab strip.
constexpr qsizetype maxStoredText = 8192;

// The blank page passes before the parser is asked. Other text must parse strictly and carry a
// scheme, so "page.html" is refused as relative.
bool usableAddress(const QString &url)
{
    if (url.isEmpty() || url.size() > 2 * 1024 * 1024)
        return false;
    if (url == TabItem::blankUrl)
        return true;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.isRelative();
}
} // namespace

bool TabSession::isEmpty() const
{
    // none_of is also true for an empty list, so a session without tabs counts as empty just like
    // one with blank tabs only.
    return std::none_of(tabs.cbegin(), tabs.cend(), [](const Tab &tab) { return tab.url != TabItem::blankUrl; });
}

QList<TabItem> TabSession::tabItems() const
{
    QList<TabItem> items;
    items.reserve(tabs.size());
    for (const Tab &tab : tabs)
        items.append(TabItem::restored(tab.id, tab.url, tab.title));
    return items;
}

QList<BrowserTab> TabSession::tabRecords() const
{
    QList<BrowserTab> records;
    records.reserve(tabs.size());
    // Three tabs get positions 0, 1 and 2. fromRecords() sorts by them, so the order survives
    // however the records are handed back.
    qint64 position = 0;
    for (const Tab &tab : tabs) {
        BrowserTab record;
        record.uuid = tab.id;
        record.title = tab.title;
        record.url = tab.url;
        record.position = position++;
        record.isPinned = false;
        record.isMuted = false;
        record.workspaceUuid = QString();
        records.append(record);
    }
    return records;
}

BrowserSetting TabSession::windowRecord() const
{
    QJsonObject value{
        {QStringLiteral("activeTab"), activeTabId},
        {QStringLiteral("maximized"), maximized},
        {QStringLiteral("endedCleanly"), endedCleanly},
    };
    // An unknown place writes no keys at all. On reading, the missing numbers become 0, fail the
    // size test, and geometry stays empty again.
    if (geometry.isValid()) {
        value.insert(QStringLiteral("x"), geometry.x());
        value.insert(QStringLiteral("y"), geometry.y());
        value.insert(QStringLiteral("width"), geometry.width());
        value.insert(QStringLiteral("height"), geometry.height());
    }
    BrowserSetting record;
    record.key = windowKey;
    record.value = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    return record;
}

TabSession TabSession::fromRecords(QList<BrowserTab> records, const std::optional<BrowserSetting> &window)
{
    // Stable, so records that share a position keep the order they came in.
    std::stable_sort(records.begin(), records.end(),
                     [](const BrowserTab &a, const BrowserTab &b) { return a.position < b.position; });
    TabSession session;
    for (const BrowserTab &record : std::as_const(records)) {
        if (record.uuid.isEmpty() || record.uuid.size() > 64 || !usableAddress(record.url))
            continue;
        // Ids stay unique within a session: of two records with the same uuid, the one with the
        // lower position wins.
        const bool seen = std::any_of(session.tabs.cbegin(), session.tabs.cend(),
                                      [&](const Tab &tab) { return tab.id == record.uuid; });
        if (!seen)
            session.tabs.append({record.uuid, record.title.left(maxStoredText), record.url});
    }
    if (!window)
        return session;
    // Damaged JSON gives an empty object, so the active id ends up empty and both flags false.
    // Such a session, like one without a window record, therefore reads as not ended cleanly.
    const QJsonObject value = QJsonDocument::fromJson(window->value.toUtf8()).object();
    session.activeTabId = value.value(QStringLiteral("activeTab")).toString();
    session.maximized = value.value(QStringLiteral("maximized")).toBool();
    session.endedCleanly = value.value(QStringLiteral("endedCleanly")).toBool();
    const QRect geometry(value.value(QStringLiteral("x")).toInt(), value.value(QStringLiteral("y")).toInt(),
                         value.value(QStringLiteral("width")).toInt(), value.value(QStringLiteral("height")).toInt());
    if (geometry.width() > 0 && geometry.height() > 0 && geometry.width() <= 100000 && geometry.height() <= 100000)
        session.geometry = geometry;
    return session;
}

TabSession TabSession::capture(const TabListNotifier &list)
{
    TabSession session;
    session.tabs.reserve(list.count());
    for (const TabItem &tab : list.tabs())
        session.tabs.append({tab.id(), tab.title(), tab.url()});
    session.activeTabId = list.activeTab().id();
    return session;
}

} // namespace nuvrela
