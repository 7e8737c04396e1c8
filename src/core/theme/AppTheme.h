#pragma once

#include <QColor>
#include <QObject>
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
    Q_PROPERTY(QColor cyan MEMBER cyan CONSTANT)
    Q_PROPERTY(QColor purple MEMBER purple CONSTANT)
    Q_PROPERTY(QColor pink MEMBER pink CONSTANT)
    Q_PROPERTY(QColor blue MEMBER blue CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor amber MEMBER amber CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor mutedText MEMBER mutedText CONSTANT)
    Q_PROPERTY(QColor dimText MEMBER dimText CONSTANT)
    Q_PROPERTY(QColor windowBackground MEMBER windowBackground CONSTANT)
    Q_PROPERTY(QColor raisedSurface MEMBER raisedSurface CONSTANT)
    Q_PROPERTY(QColor glassBorder MEMBER glassBorder CONSTANT)
    Q_PROPERTY(QColor titleBarBackground MEMBER titleBarBackground CONSTANT)

public:
    using QObject::QObject;

    // Built anew on each request, like any theme value.
    static ThemeData darkTheme();
    // "Segoe UI" where installed, else the first available fallback.
    static QString fontFamily();
    // The embedded Material Icons font, loaded on first use.
    static QString iconFontFamily();

    const QColor cyan = QColor::fromRgba(0xFF00F2FEu);
    const QColor purple = QColor::fromRgba(0xFF7F00FFu);
    const QColor pink = QColor::fromRgba(0xFFFF007Fu);
    const QColor blue = QColor::fromRgba(0xFF4FACFEu);
    const QColor green = QColor::fromRgba(0xFF00FF87u);
    const QColor amber = QColor::fromRgba(0xFFFFB300u);
    const QColor text = QColor::fromRgba(0xFFF8FAFCu);
    const QColor mutedText = QColor::fromRgba(0xFF94A3B8u);
    const QColor dimText = QColor::fromRgba(0xFF64748Bu);
    const QColor windowBackground = QColor::fromRgba(0xFF090D16u);
    const QColor raisedSurface = QColor::fromRgba(0xFF0F172Au);
    const QColor glassBorder = QColor::fromRgba(0x2BFFFFFFu);
    const QColor titleBarBackground = QColor::fromRgba(0xFF0B0F19u);
};

} // namespace nuvrela
