#include "GlassBenchProbe.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QTimer>
#include <unistd.h>

namespace nuvrela {

GlassBenchProbe::GlassBenchProbe(QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_counting) {
            ++m_frames;
            ++m_framesThisSecond;
        }
    });
    auto *ticker = new QTimer(this);
    connect(ticker, &QTimer::timeout, this, [this] {
        if (!m_counting)
            return;
        m_maxFramesInASecond = std::max(m_maxFramesInASecond, m_framesThisSecond);
        Q_EMIT secondElapsed(std::exchange(m_framesThisSecond, 0), std::exchange(m_resamplesThisSecond, 0));
    });
    ticker->start(1000);
}

void GlassBenchProbe::start()
{
    QQuickItem *content = m_window->contentItem();
    QQuickItem *backdrop = findItem(content, QStringLiteral("backdrop"));
    if (backdrop)
        attachToBlurSources(content, backdrop);
    m_frames = m_resamples = 0;
    m_framesThisSecond = m_resamplesThisSecond = m_maxFramesInASecond = 0;
    m_cpuStartMs = processCpuMs();
    m_clock.start();
    m_counting = true;
}

GlassBenchProbe::Result GlassBenchProbe::finish()
{
    m_counting = false;
    Result result;
    result.seconds = m_clock.nsecsElapsed() / 1e9;
    result.frames = m_frames;
    result.maxFramesInASecond = std::max(m_maxFramesInASecond, m_framesThisSecond);
    result.resamples = m_resamples;
    result.blurSources = m_blurSources;
    result.cpuPercent = result.seconds > 0 ? 100.0 * (processCpuMs() - m_cpuStartMs) / 1000.0 / result.seconds : 0;
    return result;
}

// Items declared inside a Window are not QObject children of its content
// item, so the visual tree is walked instead of findChild().
QQuickItem *GlassBenchProbe::findItem(QQuickItem *item, const QString &objectName)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The panels sample the backdrop through a live ShaderEffectSource. Its
// texture announces every re-render it needs with updateRequested(); that
// signal lives on the scene graph's layer class, which has no public header,
// so it is connected by name.
void GlassBenchProbe::attachToBlurSources(QQuickItem *item, QQuickItem *backdrop)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickShaderEffectSource")
            && child->property("sourceItem").value<QQuickItem *>() == backdrop) {
            QSGTextureProvider *provider = child->textureProvider();
            QSGTexture *texture = provider ? provider->texture() : nullptr;
            if (texture && connect(texture, SIGNAL(updateRequested()), this, SLOT(countResample()))) {
                ++m_blurSources;
            } else {
                qWarning("glass bench: cannot observe a backdrop sampler; re-samples will read 0");
            }
        }
        attachToBlurSources(child, backdrop);
    }
}

void GlassBenchProbe::countResample()
{
    if (m_counting) {
        ++m_resamples;
        ++m_resamplesThisSecond;
    }
}

qint64 GlassBenchProbe::processCpuMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // utime and stime, fields 14 and 15 overall (12 and 13 after the name and state).
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace nuvrela
