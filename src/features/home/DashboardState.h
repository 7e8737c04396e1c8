#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The state of one tab's dashboard: the chosen wallpaper and the news switch,
// both starting afresh with every dashboard and never stored; and where a
// search bar submission goes.
class DashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(nuvrela::DashboardState::Wallpaper wallpaper READ wallpaper WRITE setWallpaper NOTIFY wallpaperChanged)
    // The wallpaper menu's entries in order: value, icon, color, label.
    Q_PROPERTY(QVariantList wallpapers READ wallpapers CONSTANT)
    Q_PROPERTY(bool newsEnabled READ newsEnabled NOTIFY newsEnabledChanged)
    Q_PROPERTY(QString newsStatusText READ newsStatusText NOTIFY newsEnabledChanged)
    Q_PROPERTY(QString newsButtonText READ newsButtonText NOTIFY newsEnabledChanged)

public:
    enum Wallpaper { ParticleCanvas, WavyWood, CyberpunkCity, DeepSpace, MeshGradient };
    Q_ENUM(Wallpaper)

    // The engine whose submissions go to the assistant.
    static inline const QString aiEngine = QStringLiteral("Nuvrel AI");

    explicit DashboardState(QObject *parent = nullptr);

    Wallpaper wallpaper() const { return m_wallpaper; }
    void setWallpaper(Wallpaper wallpaper);
    static QVariantList wallpapers();
    bool newsEnabled() const { return m_newsEnabled; }
    QString newsStatusText() const;
    QString newsButtonText() const;

    // The news card's button: switches the (display-only) news strip.
    Q_INVOKABLE void toggleNews();
    // A search bar submission, already trimmed and non-empty: to the
    // assistant for "Nuvrel AI", to navigation for any other engine.
    Q_INVOKABLE void submitSearch(const QString &text, const QString &engine);

Q_SIGNALS:
    void wallpaperChanged();
    void newsEnabledChanged();
    void navigateRequested(const QString &text);
    void askAiRequested(const QString &text);

private:
    Wallpaper m_wallpaper = ParticleCanvas;
    bool m_newsEnabled = true;
};

} // namespace nuvrela
