/*
 * Holds a dashboard's wallpaper choice and news switch, supplies the texts that depend on the
 * switch, and routes searches. Changes are announced through signals, and a search leaves only as
 * a signal, so the receiver does the navigating or asking.
 */
#include "DashboardState.h"

#include <QColor>
#include <QVariantMap>

namespace nuvrela {

DashboardState::DashboardState(QObject *parent)
    : QObject(parent)
{}

void DashboardState::setWallpaper(Wallpaper wallpaper)
{
    // Setting the current value again emits nothing, which stops a two-way binding from looping.
    if (wallpaper == m_wallpaper)
        return;
    m_wallpaper = wallpaper;
    Q_EMIT wallpaperChanged();
}

QVariantList DashboardState::wallpapers()
{
    const auto entry = [](Wallpaper value, const char *icon, QRgb colour, const char *label) {
        // The value is stored as a plain int, which QML can compare with the enum and pass back to
        // the wallpaper property.
        return QVariantMap{{QStringLiteral("value"), int(value)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("color"), QColor::fromRgba(colour)},
                           {QStringLiteral("label"), QString::fromLatin1(label)}};
    };
    return {entry(ParticleCanvas, "grain", 0xFF00F2FE, "Animated Particle Matrix (Default)"),
            entry(WavyWood, "palette", 0xFFFFB300, "Wavy Amber Waves"),
            entry(CyberpunkCity, "nightlife", 0xFF7F00FF, "Cyberpunk Neon"),
            entry(DeepSpace, "stars", 0xFF448AFF, "Deep Space Nebula"),
            entry(MeshGradient, "waves", 0xFF00FF87, "Quantum Emerald Mesh")};
}

QString DashboardState::newsStatusText() const
{
    return m_newsEnabled ? QStringLiteral("Nuvrel News Active: AI tech stories live")
                         : QStringLiteral("Turn on Nuvrel News, and never miss a story");
}

QString DashboardState::newsButtonText() const
{
    return m_newsEnabled ? QStringLiteral("Hide News") : QStringLiteral("Turn on News");
}

void DashboardState::toggleNews()
{
    m_newsEnabled = !m_newsEnabled;
    // Both news texts use this signal too, so one emission refreshes the switch, the status and
    // the button.
    Q_EMIT newsEnabledChanged();
}

void DashboardState::submitSearch(const QString &text, const QString &engine)
{
    // An exact, case-sensitive match: "nuvrel ai" would go to navigation.
    if (engine == aiEngine)
        Q_EMIT askAiRequested(text);
    else
        Q_EMIT navigateRequested(text);
}

} // namespace nuvrela
