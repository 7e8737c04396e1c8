/*
 * Builds the fixed list of speed-dial tiles once, in the constructor, and gives it to QML as a
 * list of maps. Names, icons and colours are set here, while the addresses come from the
 * configuration and are matched to tiles by position alone.
 */
#include "SpeedDials.h"
#include "QmlSingletons.h"

#include "AppConfig.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace nuvrela {

SpeedDials::SpeedDials(const QStringList &urls, QObject *parent)
    : QObject(parent)
    , m_items(defaultSites(urls))
{}

QList<SpeedDialItem> SpeedDials::defaultSites(const QStringList &urls)
{
    // The order matters: reordering tiles without reordering the configured addresses would put
    // addresses under the wrong names.
    QList<SpeedDialItem> items{
        {QStringLiteral("Google"), {}, QStringLiteral("search"), QColor::fromRgba(0xFF448AFF)},
        {QStringLiteral("YouTube"), {}, QStringLiteral("play_circle_fill"), QColor::fromRgba(0xFFFF5252)},
        {QStringLiteral("GitHub"), {}, QStringLiteral("code"), QColor::fromRgba(0xFFE040FB)},
        {QStringLiteral("Wikipedia"), {}, QStringLiteral("menu_book"), QColor::fromRgba(0xFF18FFFF)},
        // The icon set's bird.
        {QStringLiteral("Twitter / X"), {}, QStringLiteral("flutter_dash"), QColor::fromRgba(0xFF40C4FF)},
        {QStringLiteral("Reddit"), {}, QStringLiteral("forum"), QColor::fromRgba(0xFFFF6E40)},
        {QStringLiteral("ChatGPT"), {}, QStringLiteral("auto_awesome"), QColor::fromRgba(0xFF64FFDA)},
        {QStringLiteral("Nuvrel Docs"), {}, QStringLiteral("space_dashboard"), QColor::fromRgba(0xFFFFD740)},
    };
    // Bounded by both lists: with three addresses the first three tiles get them and the other
    // five stay empty, and a ninth address is ignored.
    for (qsizetype i = 0; i < items.size() && i < urls.size(); ++i)
        items[i].url = urls.at(i);
    return items;
}

QVariantList SpeedDials::sites() const
{
    QVariantList list;
    for (const SpeedDialItem &item : m_items)
        list.append(QVariantMap{{QStringLiteral("name"), item.name},
                                {QStringLiteral("url"), item.url},
                                {QStringLiteral("icon"), item.icon},
                                {QStringLiteral("color"), item.color}});
    return list;
}

SpeedDials *SpeedDials::create(QQmlEngine *engine, QJSEngine *)
{
    const AppConfig *config = QmlSingletons::take<AppConfig>(engine);
    auto *dials = new SpeedDials(config ? config->speedDialUrls() : AppConfig::defaultSpeedDialUrls(), engine);
    // The engine is the parent and deletes the object, so the QML garbage collector must leave it
    // alone.
    QQmlEngine::setObjectOwnership(dials, QQmlEngine::CppOwnership);
    return dials;
}

} // namespace nuvrela
