/*
 * Builds the theme's values: font family names, a QPalette for widgets and choosers that read one,
 * and the ThemeData handed to QML. The text font is looked up among the installed families on each
 * call, while each icon font is loaded from the application's resources once and its family name
 * kept. darkTheme() spells out its own colour values, whereas palette() takes most of its colours
 * from the members of an AppTheme instance, so a colour change may be needed in both places.
 */
#include "AppTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace nuvrela {

namespace {
QColor argb(quint32 value)
{
    // Values are 0xAARRGGBB. fromRgba() keeps the alpha byte, which the QColor constructor taking
    // a QRgb would ignore.
    return QColor::fromRgba(value);
}

const QStringList &fallbacks()
{
    // Segoe UI ships with Windows; elsewhere fall back to a humanist sans.
    static const QStringList list{QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    return list;
}
} // namespace

QString AppTheme::fontFamily()
{
    // The font database needs a QGuiApplication; with none, or with only a QCoreApplication, the
    // first choice is returned unchecked.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fallbacks().first();
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : fallbacks()) {
        if (installed.contains(family))
            return family;
    }
    // With none of the families installed, the name is still returned and Qt's font matching picks
    // a substitute.
    return fallbacks().first();
}

namespace {
QString loadIconFont(const QString &file, const QString &expectedFamily)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Nuvrela/Theme/fonts/") + file);
    // addApplicationFont() returns -1 on failure; the expected name is then used, which still
    // works if that font is installed on the system.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? expectedFamily : families.first();
}
} // namespace

QString AppTheme::iconFontFamily()
{
    // The static runs the load on the first call only, so a failed load is not retried either.
    static const QString family =
        loadIconFont(QStringLiteral("MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons"));
    return family;
}

QString AppTheme::outlinedIconFontFamily()
{
    static const QString family =
        loadIconFont(QStringLiteral("MaterialIcons-Outlined.ttf"), QStringLiteral("Material Icons Outlined"));
    return family;
}

QString AppTheme::roundIconFontFamily()
{
    static const QString family =
        loadIconFont(QStringLiteral("MaterialIcons-Round.ttf"), QStringLiteral("Material Icons Round"));
    return family;
}

QString AppTheme::sharpIconFontFamily()
{
    static const QString family =
        loadIconFont(QStringLiteral("MaterialIcons-Sharp.ttf"), QStringLiteral("Material Icons Sharp"));
    return family;
}

QPalette AppTheme::palette()
{
    // The colours are per-object members, so a temporary instance is needed to read them from this
    // static method.
    const AppTheme theme;
    QPalette palette;
    palette.setColor(QPalette::Window, theme.raisedSurface);
    palette.setColor(QPalette::WindowText, theme.text);
    palette.setColor(QPalette::Base, theme.windowBackground);
    palette.setColor(QPalette::AlternateBase, theme.titleBarBackground);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::PlaceholderText, theme.dimText);
    palette.setColor(QPalette::Button, theme.raisedSurface);
    palette.setColor(QPalette::ButtonText, theme.text);
    palette.setColor(QPalette::BrightText, theme.text);
    palette.setColor(QPalette::Highlight, theme.cyan);
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(0xFF000000u));
    palette.setColor(QPalette::ToolTipBase, theme.raisedSurface);
    palette.setColor(QPalette::ToolTipText, theme.text);
    palette.setColor(QPalette::Link, theme.cyan);
    palette.setColor(QPalette::Light, QColor::fromRgba(0xFF1E293Bu));
    palette.setColor(QPalette::Midlight, QColor::fromRgba(0xFF1A2336u));
    palette.setColor(QPalette::Mid, QColor::fromRgba(0xFF334155u));
    palette.setColor(QPalette::Dark, theme.titleBarBackground);
    palette.setColor(QPalette::Shadow, QColor::fromRgba(0xFF000000u));
    // setColor() without a group writes all groups, so these disabled overrides must come after
    // the calls above or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, theme.dimText);
    return palette;
}

ThemeData AppTheme::darkTheme()
{
    ThemeData t;
    t.dark = true;
    t.fontFamily = fontFamily();
    t.fontFallbacks = fallbacks();
    t.background = argb(0xFF090D16);
    t.onBackground = argb(0xFFFFFFFF);
    t.primary = argb(0xFF00F2FE);
    t.onPrimary = argb(0xFF000000);
    t.secondary = argb(0xFF7F00FF);
    t.onSecondary = argb(0xFF000000);
    t.error = argb(0xFFCF6679);
    t.onError = argb(0xFF000000);
    t.surface = argb(0xFF0F172A);
    t.onSurface = argb(0xFFF8FAFC);
    // Alpha 0xEC is 236 of 255, about 93 % opaque; the border's 0x2B is 43 of 255, about 17 %.
    t.tooltipBackground = argb(0xEC0F172A);
    t.tooltipBorder = argb(0x2BFFFFFF);
    t.tooltipRadius = 8;
    t.tooltipText = argb(0xFFF8FAFC);
    t.tooltipFontSize = 12;
    t.messageBarBackground = argb(0xF10F172A);
    t.messageBarText = argb(0xFFF8FAFC);
    t.messageBarRadius = 12;
    t.messageBarOutline = argb(0xFF00F2FE);
    t.messageBarOutlineWidth = 0.8;
    t.themeChangeDuration = 200;
    return t;
}

} // namespace nuvrela
