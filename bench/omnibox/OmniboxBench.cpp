/*
 * Sends key events to an address bar and matches the controller's answers to the keystrokes they
 * belong to. run() lets earlier queries drain, then typeKey() records and sends each character.
 * onApplied() finds the newest waiting keystroke whose text was answered, and onFrameSwapped()
 * stamps it and those waiting before it with the time of the next presented frame. The steps share
 * m_keys and two indexes into it, of which m_resolvedUpTo never passes m_appliedUpTo. A heartbeat
 * timer measures gaps in the event loop on the same clock.
 */
#include "OmniboxBench.h"

#include "OmniboxController.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace nuvrela {

namespace {
// Runs the event loop for `ms`, or until `done` holds.
template <typename Done> void spin(int ms, Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}
} // namespace

OmniboxBench::OmniboxBench(QQuickWindow *window, QQuickItem *bar, OmniboxController *controller, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_field(bar->property("field").value<QQuickItem *>())
    , m_controller(controller)
{
    connect(controller, &OmniboxController::suggestionsApplied, this, &OmniboxBench::onApplied);
    connect(window, &QQuickWindow::frameSwapped, this, &OmniboxBench::onFrameSwapped);
    // Precise, because heartbeat() takes the whole gap between beats as the stall: an idle loop
    // already reads about 2 ms.
    m_heartbeat.setInterval(2);
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&m_heartbeat, &QTimer::timeout, this, &OmniboxBench::heartbeat);
}

OmniboxBench::Result OmniboxBench::run(const QStringList &words, int rounds, int intervalMs)
{
    m_keys.clear();
    m_appliedUpTo = m_resolvedUpTo = -1;
    m_dispatchMs.clear();
    m_longestStallMs = 0;
    // The counter belongs to the controller, so a run reports the difference between two readings.
    const int queriesBefore = m_controller->queriesStarted();
    m_clock.start();
    m_field->forceActiveFocus();
    spin(2000, [&] { return !m_controller->isQueryInFlight(); });

    Result result;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &word : words) {
            // A fresh field; settling first so one word's answers do not
            // time the next.
            m_field->setProperty("text", QString());
            spin(5000, [&] { return !m_controller->isQueryInFlight(); });
            spin(50, [] { return false; });
            // Closes the earlier words: a late answer can no longer match their keystrokes, and
            // those never shown keep -1 and count as unresolved. With no keys yet, both indexes
            // become -1.
            m_resolvedUpTo = m_appliedUpTo = m_keys.size() - 1;
            // Without this the pause since the last word would count as a stall.
            m_lastBeatNs = m_clock.nsecsElapsed();
            m_heartbeat.start();
            for (const QChar c : word) {
                typeKey(c);
                spin(intervalMs, [] { return false; });
            }
            const qsizetype last = m_keys.size() - 1;
            // The last keystroke is enough, since a frame that resolves it resolves those before
            // it too.
            spin(10000, [&] { return m_resolvedUpTo >= last; });
            m_heartbeat.stop();
        }
    }
    const bool verbose = qEnvironmentVariableIsSet("NUVRELA_BENCH_VERBOSE");
    for (const Keystroke &key : std::as_const(m_keys)) {
        if (verbose && (key.shownNs < 0 || key.shownNs - key.sentNs > 100'000'000))
            std::fprintf(stderr, "  slow: '%s' %s\n", qPrintable(key.text),
                         key.shownNs < 0 ? "never shown" : qPrintable(QString::number((key.shownNs - key.sentNs) / 1e6)));
        if (key.shownNs < 0)
            ++result.unresolved;
        else
            result.keystrokeToShownMs.push_back(double(key.shownNs - key.sentNs) / 1e6);
    }
    result.keystrokes = int(m_keys.size());
    result.keyDispatchMs = m_dispatchMs;
    result.longestStallMs = m_longestStallMs;
    result.queriesSent = m_controller->queriesStarted() - queriesBefore;
    return result;
}

void OmniboxBench::typeKey(QChar c)
{
    // Qt's codes for Latin letters are those of the capitals, so 'w' is sent as 0x57, Qt::Key_W.
    const int key = c.isLetter() ? int(c.toUpper().unicode()) : c == u' ' ? int(Qt::Key_Space) : int(c.unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    // Recorded before it is sent: an answer that is ready at once is
    // applied while the key is still being handled.
    Keystroke stroke;
    // The text expected after this key, with the caret at the end: "wi" and 'k' give "wik".
    // onApplied() compares answers with it.
    stroke.text = m_field->property("text").toString() + c;
    m_keys.append(stroke);
    const qint64 sent = m_clock.nsecsElapsed();
    m_keys.last().sentNs = sent;
    QGuiApplication::sendEvent(m_window, &press);
    // Taken before the release is sent, so the dispatch time covers the press alone.
    const qint64 handled = m_clock.nsecsElapsed();
    QGuiApplication::sendEvent(m_window, &release);
    m_dispatchMs.push_back(double(handled - sent) / 1e6);
    if (m_field->property("text").toString() != m_keys.last().text)
        std::fprintf(stderr, "typed text differs: '%s'\n", qPrintable(m_field->property("text").toString()));
}

void OmniboxBench::onApplied(const QString &text)
{
    if (qEnvironmentVariableIsSet("NUVRELA_BENCH_VERBOSE"))
        std::fprintf(stderr, "  applied '%s' at %.1f ms (resolved up to %lld of %lld)\n", qPrintable(text),
                     m_clock.nsecsElapsed() / 1e6, qint64(m_resolvedUpTo), qint64(m_keys.size()));
    for (qsizetype i = m_keys.size() - 1; i > m_resolvedUpTo; --i) {
        if (m_keys.at(i).text == text) {
            // The maximum keeps a late answer for a shorter text from moving the index back.
            m_appliedUpTo = std::max(m_appliedUpTo, i);
            // An answer that changes nothing on screen would not cause a
            // frame; change a pixel so "shown" is always a presented frame.
            QQuickItem *scene = m_window->contentItem()->childItems().value(0);
            if (scene)
                scene->setProperty("answers", scene->property("answers").toInt() + 1);
            return;
        }
    }
}

void OmniboxBench::onFrameSwapped()
{
    if (m_appliedUpTo <= m_resolvedUpTo)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    // With 3 resolved and 6 applied, keystrokes 4, 5 and 6 get the same time, even if 4 and 5 had
    // no answer of their own.
    for (qsizetype i = m_resolvedUpTo + 1; i <= m_appliedUpTo; ++i)
        m_keys[i].shownNs = now;
    m_resolvedUpTo = m_appliedUpTo;
}

void OmniboxBench::heartbeat()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longestStallMs = std::max(m_longestStallMs, double(now - m_lastBeatNs) / 1e6);
    m_lastBeatNs = now;
}

} // namespace nuvrela
