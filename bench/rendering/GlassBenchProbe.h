#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace nuvrela {

// Counts presented frames and backdrop re-samples of the glass panels in one
// window, and the process's CPU time, over a measurement interval.
class GlassBenchProbe : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        double seconds = 0;
        qint64 frames = 0;
        int maxFramesInASecond = 0;
        qint64 resamples = 0;
        int blurSources = 0;
        double cpuPercent = 0;
    };

    explicit GlassBenchProbe(QQuickWindow *window, QObject *parent = nullptr);

    // Starts counting; call once the scene has rendered at least one frame.
    void start();
    Result finish();

Q_SIGNALS:
    void secondElapsed(int frames, int resamples);

private Q_SLOTS:
    void countResample();

private:
    void attachToBlurSources(QQuickItem *item, QQuickItem *backdrop);
    static QQuickItem *findItem(QQuickItem *item, const QString &objectName);
    static qint64 processCpuMs();

    QPointer<QQuickWindow> m_window;
    QElapsedTimer m_clock;
    qint64 m_cpuStartMs = 0;
    qint64 m_frames = 0;
    qint64 m_resamples = 0;
    int m_framesThisSecond = 0;
    int m_resamplesThisSecond = 0;
    int m_maxFramesInASecond = 0;
    int m_blurSources = 0;
    bool m_counting = false;
};

} // namespace nuvrela
