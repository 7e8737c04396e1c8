#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// One speed-dial tile: its label, the address it opens, its icon (a Material
// Design ligature) and its accent colour.
struct SpeedDialItem
{
    QString name;
    QString url;
    QString icon;
    QColor color;
};

// The dashboard's fixed speed-dial tiles, their addresses taken from the
// configuration. Made once, on first use, and never changed.
class SpeedDials : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each tile as a map of name, url, icon and color.
    Q_PROPERTY(QVariantList sites READ sites CONSTANT)

public:
    explicit SpeedDials(const QStringList &urls, QObject *parent = nullptr);

    // The tiles in order with `urls` as their addresses (missing ones empty).
    static QList<SpeedDialItem> defaultSites(const QStringList &urls);
    QList<SpeedDialItem> items() const { return m_items; }
    QVariantList sites() const;

    // Takes the addresses from AppConfig, or its defaults without one.
    static SpeedDials *create(QQmlEngine *engine, QJSEngine *);

private:
    QList<SpeedDialItem> m_items;
};

} // namespace nuvrela
