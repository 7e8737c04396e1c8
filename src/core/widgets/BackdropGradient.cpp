#include "BackdropGradient.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nuvrela {

namespace {

struct Rgba
{
    double r, g, b, a; // premultiplied, 0..1
};

Rgba fromRgb(QRgb c, double alpha = 1.0)
{
    return {qRed(c) / 255.0 * alpha, qGreen(c) / 255.0 * alpha, qBlue(c) / 255.0 * alpha, alpha};
}

Rgba mix(const Rgba &a, const Rgba &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba over(const Rgba &top, const Rgba &under)
{
    const double k = 1.0 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

// A circle filled with a radial gradient from `rgb` at 12 % opacity in its
// centre to nothing at its rim.
Rgba glow(const QPointF &centre, double radius, QRgb rgb, const QPointF &p)
{
    const double d = std::hypot(p.x() - centre.x(), p.y() - centre.y()) / radius;
    if (d >= 1.0)
        return {0, 0, 0, 0};
    return fromRgb(rgb, 0.12 * (1.0 - d));
}

// Opaque: the renderer draws it in its opaque pass, without blending.
class OpaqueVertexColorMaterial : public QSGVertexColorMaterial
{
public:
    OpaqueVertexColorMaterial() { setFlag(Blending, false); }
};

} // namespace

BackdropGradient::BackdropGradient(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

namespace {

Rgba baseAt(const QSizeF &size, const QPointF &point)
{
    // Centred a fifth of the way in from the top left, reaching 1.5 times
    // the shorter side, three evenly spaced stops; beyond the radius the last
    // colour continues.
    const double w = size.width();
    const double h = size.height();
    const double radius = 1.5 * std::min(w, h);
    const double t = radius > 0 ? std::min(1.0, std::hypot(point.x() - 0.2 * w, point.y() - 0.2 * h) / radius) : 1.0;
    const Rgba stops[] = {fromRgb(0xFF0F172A), fromRgb(0xFF090D16), fromRgb(0xFF030712)};
    return t < 0.5 ? mix(stops[0], stops[1], t / 0.5) : mix(stops[1], stops[2], (t - 0.5) / 0.5);
}

// The cyan glow's box starts 100 px outside the top left corner and is 400
// px wide; the purple one's ends 100 px outside the bottom right, 450 wide.
struct GlowShape
{
    QPointF centre;
    double radius;
    QRgb rgb;
};

GlowShape glowShape(const QSizeF &size, BackdropGradient::Glow which)
{
    if (which == BackdropGradient::Glow::Cyan)
        return {QPointF(-100 + 200, -100 + 200), 200, 0xFF00F2FE};
    return {QPointF(size.width() + 100 - 225, size.height() + 100 - 225), 225, 0xFF7F00FF};
}

QRgb toRgb(const Rgba &c)
{
    const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return qRgba(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Where the backdrop's grid lines cross one side of the area (`extent`
// long): its ends, the base's centre, every `cell`, and every kGlowCell across each glow's
// extent along that side, counted from the glow's centre so that a line runs
// through it. Lines closer together than a few pixels are merged.
std::vector<double> gridLines(double extent, double cell, const double (&centres)[2], const double (&radii)[2])
{
    // The base's centre, a fifth of the way in, is where its colour bends.
    std::vector<double> lines{0.0, extent, 0.2 * extent};
    for (double at = cell; at < extent; at += cell)
        lines.push_back(at);
    for (int g = 0; g < 2; ++g) {
        const double from = std::max(0.0, centres[g] - radii[g]);
        const double to = std::min(extent, centres[g] + radii[g]);
        if (from >= to)
            continue;
        const int first = int(std::ceil((from - centres[g]) / BackdropGradient::kGlowCell));
        const int last = int(std::floor((to - centres[g]) / BackdropGradient::kGlowCell));
        for (int k = first; k <= last; ++k)
            lines.push_back(centres[g] + k * BackdropGradient::kGlowCell);
        lines.push_back(from);
        lines.push_back(to);
    }
    std::sort(lines.begin(), lines.end());
    std::vector<double> merged;
    for (const double at : lines) {
        if (at < 0 || at > extent)
            continue;
        if (merged.empty() || at - merged.back() >= std::min(4.0, cell / 2))
            merged.push_back(at);
        else if (at == extent)
            merged.back() = extent;
    }
    return merged;
}

struct Grid
{
    std::vector<double> xs, ys;
};

Grid backdropGrid(const QSizeF &size)
{
    const GlowShape cyan = glowShape(size, BackdropGradient::Glow::Cyan);
    const GlowShape purple = glowShape(size, BackdropGradient::Glow::Purple);
    const double radii[2] = {cyan.radius, purple.radius};
    const double xs[2] = {cyan.centre.x(), purple.centre.x()};
    const double ys[2] = {cyan.centre.y(), purple.centre.y()};
    // The base's gradient spans 1.5 times the shorter side: in a small area
    // its colours change faster, and the cells shrink with it.
    const double cell = std::min(BackdropGradient::kCell, 1.5 * std::min(size.width(), size.height()) / 6);
    return {gridLines(size.width(), cell, xs, radii), gridLines(size.height(), cell, ys, radii)};
}

} // namespace

QRgb BackdropGradient::baseColorAt(const QSizeF &size, const QPointF &point)
{
    return toRgb(baseAt(size, point));
}

QRgb BackdropGradient::colorAt(const QSizeF &size, const QPointF &point)
{
    Rgba c = baseAt(size, point);
    for (const Glow which : {Glow::Cyan, Glow::Purple}) {
        const GlowShape g = glowShape(size, which);
        c = over(glow(g.centre, g.radius, g.rgb, point), c);
    }
    return toRgb(c);
}

int BackdropGradient::backdropVertexCount(const QSizeF &size)
{
    if (size.isEmpty())
        return 0;
    const Grid grid = backdropGrid(size);
    return int(grid.xs.size() - 1) * int(grid.ys.size() - 1) * 6;
}

void BackdropGradient::fillBackdrop(const QSizeF &size, QSGGeometry::ColoredPoint2D *vertices)
{
    if (size.isEmpty())
        return;
    const Grid grid = backdropGrid(size);
    const int columns = int(grid.xs.size()) - 1;
    const int rows = int(grid.ys.size()) - 1;
    std::vector<QPointF> points;
    std::vector<QRgb> colors;
    points.reserve(size_t(columns + 1) * size_t(rows + 1));
    colors.reserve(points.capacity());
    for (const double y : grid.ys) {
        for (const double x : grid.xs) {
            const QPointF p(x, y);
            points.push_back(p);
            colors.push_back(colorAt(size, p));
        }
    }
    QSGGeometry::ColoredPoint2D *v = vertices;
    const auto put = [&](int i, int j) {
        const size_t k = size_t(j) * size_t(columns + 1) + size_t(i);
        const QRgb c = colors[k];
        v->set(float(points[k].x()), float(points[k].y()), uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), 255);
        ++v;
    };
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            put(i, j);
            put(i + 1, j);
            put(i, j + 1);
            put(i + 1, j);
            put(i + 1, j + 1);
            put(i, j + 1);
        }
    }
}

void BackdropGradient::fillGlow(const QSizeF &size, Glow which, QSGGeometry::ColoredPoint2D *vertices)
{
    const GlowShape g = glowShape(size, which);
    const Rgba centre = fromRgb(g.rgb, 0.12);
    const QRgb c = toRgb(centre);
    QSGGeometry::ColoredPoint2D *v = vertices;
    for (int i = 0; i < kGlowSegments; ++i) {
        const double a0 = 2 * std::numbers::pi * i / kGlowSegments;
        const double a1 = 2 * std::numbers::pi * (i + 1) / kGlowSegments;
        (v++)->set(float(g.centre.x()), float(g.centre.y()), uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)),
                   uchar(qAlpha(c)));
        (v++)->set(float(g.centre.x() + g.radius * std::cos(a0)), float(g.centre.y() + g.radius * std::sin(a0)), 0, 0,
                   0, 0);
        (v++)->set(float(g.centre.x() + g.radius * std::cos(a1)), float(g.centre.y() + g.radius * std::sin(a1)), 0, 0,
                   0, 0);
    }
}

void BackdropGradient::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_sizeChanged = true;
        update();
    }
}

void BackdropGradient::setBaseShown(bool shown)
{
    if (m_baseShown == shown)
        return;
    m_baseShown = shown;
    m_sizeChanged = true;
    update();
    Q_EMIT baseShownChanged();
}

QSGNode *BackdropGradient::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    QSGNode *root = oldNode;
    if (!root) {
        root = new QSGNode;
        for (int i = 0; i < 3; ++i) {
            auto *node = new QSGGeometryNode;
            auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
            geometry->setDrawingMode(QSGGeometry::DrawTriangles);
            node->setGeometry(geometry);
            node->setFlag(QSGNode::OwnsGeometry);
            // The base is opaque and drawn without blending; the glows blend.
            node->setMaterial(i == 0 ? new OpaqueVertexColorMaterial : new QSGVertexColorMaterial);
            node->setFlag(QSGNode::OwnsMaterial);
            root->appendChildNode(node);
        }
        m_sizeChanged = true;
    }
    if (m_sizeChanged) {
        m_sizeChanged = false;
        auto *base = static_cast<QSGGeometryNode *>(root->childAtIndex(0));
        base->geometry()->allocate(m_baseShown ? backdropVertexCount(size()) : 0);
        if (m_baseShown)
            fillBackdrop(size(), base->geometry()->vertexDataAsColoredPoint2D());
        base->markDirty(QSGNode::DirtyGeometry);
        // Over the base the glows are in its colours already; alone, they
        // blend over whatever lies beneath.
        const Glow glows[] = {Glow::Cyan, Glow::Purple};
        for (int i = 0; i < 2; ++i) {
            auto *node = static_cast<QSGGeometryNode *>(root->childAtIndex(i + 1));
            node->geometry()->allocate(m_baseShown ? 0 : kGlowVertices);
            if (!m_baseShown)
                fillGlow(size(), glows[i], node->geometry()->vertexDataAsColoredPoint2D());
            node->markDirty(QSGNode::DirtyGeometry);
        }
    }
    return root;
}

} // namespace nuvrela
