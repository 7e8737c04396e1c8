#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The one dark theme of the browser: the colours, font and component looks
// that every screen inherits.
struct ThemeData
{
    Q_GADGET
    QML_VALUE_TYPE(themeData)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QStringList fontFallbacks MEMBER fontFallbacks CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor tooltipBackground MEMBER tooltipBackground CONSTANT)
    Q_PROPERTY(QColor tooltipBorder MEMBER tooltipBorder CONSTANT)
    Q_PROPERTY(qreal tooltipRadius MEMBER tooltipRadius CONSTANT)
    Q_PROPERTY(QColor tooltipText MEMBER tooltipText CONSTANT)
    Q_PROPERTY(qreal tooltipFontSize MEMBER tooltipFontSize CONSTANT)
    Q_PROPERTY(QColor messageBarBackground MEMBER messageBarBackground CONSTANT)
    Q_PROPERTY(QColor messageBarText MEMBER messageBarText CONSTANT)
    Q_PROPERTY(qreal messageBarRadius MEMBER messageBarRadius CONSTANT)
    Q_PROPERTY(QColor messageBarOutline MEMBER messageBarOutline CONSTANT)
    Q_PROPERTY(qreal messageBarOutlineWidth MEMBER messageBarOutlineWidth CONSTANT)
    Q_PROPERTY(int themeChangeDuration MEMBER themeChangeDuration CONSTANT)

public:
    bool dark = true;
    QString fontFamily;
    QStringList fontFallbacks;
    QColor background, onBackground, primary, onPrimary, secondary, onSecondary;
    QColor error, onError, surface, onSurface;
    QColor tooltipBackground, tooltipBorder, tooltipText;
    qreal tooltipRadius = 0, tooltipFontSize = 0;
    QColor messageBarBackground, messageBarText, messageBarOutline;
    qreal messageBarRadius = 0, messageBarOutlineWidth = 0;
    int themeChangeDuration = 0;
};

// Theme tokens for QML (`AppTheme.darkTheme`, the shared palette).
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(nuvrela::ThemeData darkTheme READ darkTheme CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(QString outlinedIconFontFamily READ outlinedIconFontFamily CONSTANT)
    Q_PROPERTY(QString roundIconFontFamily READ roundIconFontFamily CONSTANT)
    Q_PROPERTY(QString sharpIconFontFamily READ sharpIconFontFamily CONSTANT)
    Q_PROPERTY(QColor cyan MEMBER cyan CONSTANT)
    Q_PROPERTY(QColor purple MEMBER purple CONSTANT)
    Q_PROPERTY(QColor pink MEMBER pink CONSTANT)
    Q_PROPERTY(QColor blue MEMBER blue CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor amber MEMBER amber CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor mutedText MEMBER mutedText CONSTANT)
    Q_PROPERTY(QColor dimText MEMBER dimText CONSTANT)
    Q_PROPERTY(QColor subtleText MEMBER subtleText CONSTANT)
    Q_PROPERTY(QColor labelText MEMBER labelText CONSTANT)
    Q_PROPERTY(QColor errorText MEMBER errorText CONSTANT)
    Q_PROPERTY(QColor windowBackground MEMBER windowBackground CONSTANT)
    Q_PROPERTY(QColor raisedSurface MEMBER raisedSurface CONSTANT)
    Q_PROPERTY(QColor glassBorder MEMBER glassBorder CONSTANT)
    Q_PROPERTY(QColor glassTint MEMBER glassTint CONSTANT)
    Q_PROPERTY(QColor panelFill MEMBER panelFill CONSTANT)
    Q_PROPERTY(QColor titleBarBackground MEMBER titleBarBackground CONSTANT)

public:
    using QObject::QObject;

    // Built anew on each request, like any theme value.
    static ThemeData darkTheme();
    // "Segoe UI" where installed, else the first available fallback.
    static QString fontFamily();
    // The embedded Material Icons fonts, each loaded on first use: the
    // regular (filled) style and the outlined, round and sharp ones.
    static QString iconFontFamily();
    static QString outlinedIconFontFamily();
    static QString roundIconFontFamily();
    static QString sharpIconFontFamily();
    // The application palette in the theme's colours. Qt Quick's own file,
    // folder and colour choosers draw from the palette, not from the style.
    static QPalette palette();

    const QColor cyan = QColor::fromRgba(0xFF00F2FEu);
    const QColor purple = QColor::fromRgba(0xFF7F00FFu);
    const QColor pink = QColor::fromRgba(0xFFFF007Fu);
    const QColor blue = QColor::fromRgba(0xFF4FACFEu);
    const QColor green = QColor::fromRgba(0xFF00FF87u);
    const QColor amber = QColor::fromRgba(0xFFFFB300u);
    const QColor text = QColor::fromRgba(0xFFF8FAFCu);
    const QColor mutedText = QColor::fromRgba(0xFF94A3B8u);
    // For dim glyphs and disabled looks: 4.1:1 on the window background,
    // too faint for small text.
    const QColor dimText = QColor::fromRgba(0xFF64748Bu);
    // The lightest step from dim towards muted text that small text needs
    // (4.5:1) on the lightest surface it is drawn on (0xFF1E293B, the active
    // tab and the raised glass); small texts that would be dim use it.
    const QColor subtleText = QColor::fromRgba(0xFF8190A6u);
    // Field labels on the account screens' glass, which a hovered panel
    // lightens past what muted text reads on.
    const QColor labelText = QColor::fromRgba(0xFFA0AEC0u);
    // Messages in the error colour drawn as text: a lighter step of the
    // theme's error colour (0xFFCF6679 reads at about 4.2:1 on the glass).
    const QColor errorText = QColor::fromRgba(0xFFE28997u);
    const QColor windowBackground = QColor::fromRgba(0xFF090D16u);
    const QColor raisedSurface = QColor::fromRgba(0xFF0F172Au);
    const QColor glassBorder = QColor::fromRgba(0x2BFFFFFFu);
    // The body of every glass panel, laid over what it blurs: the window's
    // background at 92 %, so a panel keeps one dark tint (and its texts
    // their contrast) over a white page as over a teal wallpaper.
    const QColor glassTint = QColor::fromRgba(0xEB090D16u);
    // The library panels' fill over the page they lie on (92 %).
    const QColor panelFill = QColor::fromRgba(0xEB090D16u);
    const QColor titleBarBackground = QColor::fromRgba(0xFF0B0F19u);
};

} // namespace nuvrela
