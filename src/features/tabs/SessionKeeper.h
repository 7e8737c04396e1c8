#pragma once

#include "TabSession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

class Database;
class TabListNotifier;
class WindowController;

// Keeps the window's tabs in the database as they change, so that a run
// cut short (a crash, a kill, a power cut) comes back on the next start,
// and offers the tabs of a run that ended by quitting to be brought back
// on request. Writes go to the database worker, at most one every
// minimumWriteIntervalMs however fast the tabs change.
class SessionKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canRestorePreviousSession READ canRestorePreviousSession NOTIFY previousSessionChanged)

public:
    // Four a second would be 250 ms; the margin keeps a late timer or a
    // write that waited on the worker from fitting a fifth one in a second.
    static constexpr int minimumWriteIntervalMs = 300;

    // `window` may be null (no window to remember).
    SessionKeeper(TabListNotifier *tabs, WindowController *window, QObject *parent);
    ~SessionKeeper() override;

    // `database` (the signed-in account's) is open: reads the session kept
    // there and then keeps the current one in it. A session that did not
    // end cleanly is brought back at once, before any tabs given at
    // start-up (which stay active); one that ended cleanly waits for
    // restorePreviousSession().
    void begin(Database *database);
    // The database is about to close (the account signs out): the last
    // state is stored as a session that ended cleanly, and nothing more
    // until the next begin().
    void end();
    // The program is quitting: as end(), and nothing is stored after this.
    void finish();

    bool canRestorePreviousSession() const { return m_previous.has_value(); }
    // Brings the tabs of the run that ended by quitting back, after the
    // open ones; their active tab becomes active. False when there is none.
    Q_INVOKABLE bool restorePreviousSession();

    // The object that AppServices handed to the QML engine.
    static SessionKeeper *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void previousSessionChanged();
    // The stored session was read, and brought back when it had not ended
    // cleanly.
    void begun(bool restored);
    // A write of the session has reached the database.
    void stored();

private:
    void onStoredSession(const TabSession &stored);
    void scheduleWrite();
    void write(bool endedCleanly);
    TabSession snapshot() const;

    QPointer<TabListNotifier> m_tabs;
    Database *m_database = nullptr;
    QPointer<WindowController> m_window;
    std::optional<TabSession> m_previous;
    std::optional<TabSession> m_lastWritten;
    QTimer m_writeTimer;
    QElapsedTimer m_sinceWrite;
    bool m_recording = false;
    bool m_finished = false;
    // Drops a stored session read for a database that has gone since.
    quint64 m_generation = 0;
};

} // namespace nuvrela
