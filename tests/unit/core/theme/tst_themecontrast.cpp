#include "AppTheme.h"

#include <QColor>
#include <QTest>

#include <cmath>
#include <initializer_list>

using namespace nuvrela;

namespace {

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` (with its own alpha) drawn over the opaque `under`.
QColor over(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// What a text is drawn on: the layers from the bottom (opaque) up.
QColor stack(std::initializer_list<QColor> layers)
{
    QColor result;
    for (const QColor &layer : layers)
        result = result.isValid() ? over(layer, result) : layer;
    return result;
}

const QColor white = QColor(Qt::white);
const QColor black = QColor(Qt::black);

} // namespace

// Every text of the theme against the darkest and the lightest things it is
// drawn on meets WCAG AA: 4.5:1 for small text, 3:1 for large text and for
// glyphs that carry meaning.
class ThemeContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textIsReadable_data()
    {
        const AppTheme t;
        const ThemeData d = AppTheme::darkTheme();
        // A glass panel as GlassContainer draws it over `behind`: the
        // shadow's part under the panel, its body, then its white fill.
        auto glass = [&](const QColor &behind, double fill, const QColor &shadow = withAlpha(black, 0.2)) {
            return stack({behind, shadow, t.glassTint, withAlpha(white, fill)});
        };
        // A dialog's backdrop: the page blurred, black at 60 % over it.
        auto dimmed = [&](const QColor &page) { return stack({page, withAlpha(black, 0.6)}); };
        const QColor hoverShadow = withAlpha(t.cyan, 0.15);

        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        auto row = [](const char *name, const QColor &text, const QColor &background, double minimum = 4.5) {
            QTest::newRow(name) << text << background << minimum;
        };

        row("text on the window", t.text, t.windowBackground);
        row("muted text on the window", t.mutedText, t.windowBackground);
        row("subtle text on the window", t.subtleText, t.windowBackground);
        row("subtle text on the raised surface (menus, lists)", t.subtleText, t.raisedSurface);
        row("subtle text on the active tab", t.subtleText, QColor::fromRgba(0xFF1E293Bu));
        row("muted tab title on the strip", t.mutedText, t.titleBarBackground);
        row("bookmarks bar hint", t.mutedText, t.titleBarBackground);
        row("placeholder in the address bar", t.subtleText, stack({t.windowBackground, withAlpha(white, 0.06)}));

        // Library panels over the page they cover.
        row("row address on a panel over a dark page", t.subtleText, stack({t.windowBackground, t.panelFill}));
        row("row address on a panel over a white page", t.subtleText, stack({white, t.panelFill}));
        row("panel search hint over a white page", t.mutedText,
            stack({white, t.panelFill, QColor::fromRgba(0x14FFFFFFu)}));

        // The tab overview: the pages blurred under black at 70 %, the card.
        for (const QColor &page : {t.windowBackground, white}) {
            const QColor backdrop = stack({page, withAlpha(black, 0.7)});
            const bool dark = page == t.windowBackground;
            QTest::newRow(dark ? "overview address, dark pages" : "overview address, white pages")
                << t.subtleText << stack({glass(backdrop, 0.08), withAlpha(black, 0.12)}) << 4.5;
            QTest::newRow(dark ? "overview filter hint, dark pages" : "overview filter hint, white pages")
                << t.mutedText << stack({backdrop, t.glassTint, withAlpha(white, 0.1)}) << 4.5;
        }

        // The shield and the settings dialogs over a dark and a white page.
        for (const QColor &page : {t.windowBackground, white}) {
            const bool dark = page == t.windowBackground;
            const QColor panel = glass(dimmed(page), 0.12);
            QTest::newRow(dark ? "shield metric label, dark page" : "shield metric label, white page")
                << t.mutedText << stack({panel, withAlpha(white, 0.04)}) << 4.5;
            QTest::newRow(dark ? "settings subtitle, dark page" : "settings subtitle, white page")
                << t.mutedText << panel << 4.5;
            QTest::newRow(dark ? "settings side bar entry, dark page" : "settings side bar entry, white page")
                << t.mutedText << stack({panel, withAlpha(black, 0.25)}) << 4.5;
            QTest::newRow(dark ? "shield metric value, dark page" : "shield metric value, white page")
                << t.text << stack({panel, withAlpha(white, 0.04)}) << 4.5;
        }

        // The account screens: their glass over the backdrop's lightest
        // part (the base gradient's first stop), at rest and hovered.
        const QColor panelAtRest = glass(t.raisedSurface, 0.1);
        const QColor panelHovered = glass(t.raisedSurface, 0.14, hoverShadow);
        row("sign-up error text, panel at rest", t.errorText, panelAtRest);
        row("sign-up error text, panel hovered", t.errorText, panelHovered);
        row("field label in a field, panel hovered", t.labelText, stack({panelHovered, withAlpha(white, 0.04)}));
        row("OR divider, panel hovered", t.mutedText, panelHovered);
        row("message bar text over a white page", d.messageBarText, stack({white, d.messageBarBackground}));
        row("message bar text over the window", d.messageBarText, stack({t.windowBackground, d.messageBarBackground}));

        // The dashboard's cards over the brightest wallpaper (the emerald
        // mesh's middle stop) and the default one.
        for (const QColor &wallpaper : {QColor::fromRgba(0xFF135D66u), t.raisedSurface}) {
            const bool mesh = wallpaper != t.raisedSurface;
            QTest::newRow(mesh ? "stat label over the emerald mesh" : "stat label over the particle canvas")
                << t.mutedText << glass(wallpaper, 0.12) << 4.5;
            QTest::newRow(mesh ? "VPN card line over the emerald mesh" : "VPN card line over the particle canvas")
                << t.mutedText << glass(wallpaper, 0.12) << 4.5;
            QTest::newRow(mesh ? "insight chip over the emerald mesh" : "insight chip over the particle canvas")
                << t.mutedText << stack({glass(wallpaper, 0.1), withAlpha(white, 0.06)}) << 4.5;
        }

        row("tooltip text", d.tooltipText, stack({white, d.tooltipBackground}));
        row("label on the cyan submit bar", d.onPrimary, d.primary);
        row("error on error", d.onError, d.error);
        // Glyphs and large text: 3:1.
        row("dim glyph on the window", t.dimText, t.windowBackground, 3.0);
        row("dim glyph on the raised surface", t.dimText, t.raisedSurface, 3.0);
    }

    void textIsReadable()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const double ratio = contrast(text, background);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3:1, needs %4:1")
                                                  .arg(text.name(), background.name())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(minimum)));
    }
};

QTEST_GUILESS_MAIN(ThemeContrastTest)
#include "tst_themecontrast.moc"
