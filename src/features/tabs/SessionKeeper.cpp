/*
 * Mirrors the open tabs and the window's place into a database and decides, once a stored session
 * is read, whether to bring it back or only offer it. begin() starts the read; its result reaches
 * onStoredSession(), which turns recording on. From then on tab and window signals pass through
 * scheduleWrite(), a single-shot timer and write(), which stores a fresh snapshot. end() and
 * finish() skip the timer and store a last snapshot marked as cleanly ended, so they have to run
 * while the database is still usable.
 */
#include "SessionKeeper.h"
#include "QmlSingletons.h"

#include "Database.h"
#include "TabListNotifier.h"
#include "WhenFinished.h"
#include "WindowController.h"

#include <QQmlEngine>
#include <QWindow>
#include <algorithm>

namespace nuvrela {

SessionKeeper::SessionKeeper(TabListNotifier *tabs, WindowController *window, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_window(window)
{
    m_writeTimer.setSingleShot(true);
    // A coarse timer may fire early, which would shorten the interval.
    m_writeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] { write(false); });
    if (m_tabs)
        connect(m_tabs, &TabListNotifier::published, this, &SessionKeeper::scheduleWrite);
    if (m_window)
        connect(m_window, &WindowController::placeChanged, this, &SessionKeeper::scheduleWrite);
}

SessionKeeper::~SessionKeeper() {}

void SessionKeeper::begin(Database *database)
{
    if (!database || m_finished)
        return;
    end();
    m_database = database;
    if (m_previous) {
        m_previous.reset();
        Q_EMIT previousSessionChanged();
    }
    // Both begin() and end() raise the number, so a read that returns after either call no longer
    // matches and its session is dropped.
    const quint64 generation = ++m_generation;
    using Stored = std::pair<QList<BrowserTab>, std::optional<BrowserSetting>>;
    auto onStored = [this, generation](const TabSession &stored) {
        if (generation == m_generation)
            onStoredSession(stored);
    };
    whenFinished(
        database->browserTabsWithSetting(TabSession::windowKey), this,
        [onStored](const Stored &stored) { onStored(TabSession::fromRecords(stored.first, stored.second)); },
        [onStored] { onStored({}); });
}

void SessionKeeper::end()
{
    m_writeTimer.stop();
    // Must come before the fields below are cleared, since write() needs the database. Until the
    // stored session has been read nothing is recorded, so that session is left untouched.
    if (m_recording)
        write(true);
    m_recording = false;
    // The comparison in write() starts afresh, as what was stored in one database says nothing
    // about the next.
    m_lastWritten.reset();
    m_database = nullptr;
    ++m_generation;
}

void SessionKeeper::onStoredSession(const TabSession &stored)
{
    if (m_finished)
        return;
    bool restored = false;
    if (!stored.isEmpty() && !stored.endedCleanly && m_tabs) {
        m_tabs->restoreTabs(stored.tabItems(), stored.activeTabId, TabListNotifier::RestorePlace::BeforeOpenTabs);
        if (m_window)
            m_window->restorePlace(stored.geometry, stored.maximized);
        restored = true;
    } else if (!stored.isEmpty()) {
        m_previous = stored;
        Q_EMIT previousSessionChanged();
    }
    // Set only now, so the changes signalled by restoreTabs() above schedule nothing; the direct
    // write below covers them.
    m_recording = true;
    // The run is marked as under way at once: a crash from here on brings
    // these tabs back.
    write(false);
    Q_EMIT begun(restored);
}

bool SessionKeeper::restorePreviousSession()
{
    if (!m_previous || !m_tabs)
        return false;
    // Emptied before the signal, so its handlers already see that there is nothing left to
    // restore.
    const TabSession previous = *std::exchange(m_previous, std::nullopt);
    Q_EMIT previousSessionChanged();
    m_tabs->restoreTabs(previous.tabItems(), previous.activeTabId, TabListNotifier::RestorePlace::AfterOpenTabs);
    return true;
}

void SessionKeeper::finish()
{
    if (m_finished)
        return;
    // First end(), then the flag: write() refuses to store once m_finished is set.
    end();
    m_finished = true;
}

void SessionKeeper::scheduleWrite()
{
    if (!m_recording || m_finished || m_writeTimer.isActive())
        return;
    // A write 100 ms ago leaves 200 ms to wait; one 450 ms ago, or none yet, gives 0. A running
    // timer is not restarted, so constant changes cannot put the write off, and the snapshot taken
    // when it fires includes them.
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : minimumWriteIntervalMs;
    m_writeTimer.start(int(std::max<qint64>(0, minimumWriteIntervalMs - since)));
}

TabSession SessionKeeper::snapshot() const
{
    TabSession session = m_tabs ? TabSession::capture(*m_tabs) : TabSession();
    if (m_window) {
        session.geometry = m_window->normalGeometry();
        session.maximized = m_window->isMaximized();
    }
    return session;
}

void SessionKeeper::write(bool endedCleanly)
{
    if (!m_database || m_finished)
        return;
    TabSession session = snapshot();
    session.endedCleanly = endedCleanly;
    // Page events that change nothing kept (loading flags, the same title
    // again) cost no write.
    if (m_lastWritten && *m_lastWritten == session)
        return;
    m_lastWritten = session;
    m_sinceWrite.start();
    // The keeper may be destroyed right after its last write is asked for
    // (quitting, a window closing), while the worker finishes that write.
    whenFinished(m_database->replaceBrowserTabs(session.tabRecords(), session.windowRecord()), this,
                 [this] { Q_EMIT stored(); });
}

SessionKeeper *SessionKeeper::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<SessionKeeper>(engine);
}

} // namespace nuvrela
