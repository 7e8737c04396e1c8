#include "AccountSpace.h"
#include "QmlSingletons.h"

#include "AccountFolder.h"
#include "AuthNotifier.h"
#include "DatabaseError.h"
#include "LocalDatabase.h"
#include "TabListNotifier.h"
#include "WebProfileHolder.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace nuvrela {

AccountSpace::AccountSpace(const QString &profileDir, TabListNotifier *tabs, QObject *parent)
    : QObject(parent)
    , m_profileDir(profileDir)
    , m_tabs(tabs)
{}

AccountSpace::~AccountSpace() {}

void AccountSpace::follow(AuthNotifier *notifier)
{
    connect(notifier, &AuthNotifier::stateChanged, this, &AccountSpace::apply);
    apply(notifier->state());
}

void AccountSpace::apply(const AuthState &state)
{
    const QString wanted = state.status() == AuthStatus::authenticated && state.user() ? state.user()->id() : QString();
    if (wanted == m_wantedUserId)
        return;
    m_wantedUserId = wanted;
    // The pages go at once, whatever comes next.
    if (m_ready && m_openUserId != wanted)
        setReady(false);
    step();
}

void AccountSpace::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    Q_EMIT readyChanged();
}

// One opening or closing at a time; each one ends by looking again at which
// account is wanted by then.
void AccountSpace::step()
{
    if (m_busy)
        return;
    if (!m_openUserId.isEmpty() && m_openUserId != m_wantedUserId)
        leave();
    else if (m_openUserId.isEmpty() && !m_wantedUserId.isEmpty())
        enter(m_wantedUserId);
}

void AccountSpace::leave()
{
    m_busy = true;
    setReady(false);
    const QString userId = m_openUserId;
    if (m_tabs) {
        m_putAside.insert(userId, {m_tabs->tabs(), m_tabs->activeTabId()});
        m_tabs->replaceTabs({}, {});
    }
    // The shell's pages were told to close just now; they are deleted once
    // control is back in the event loop. The profile and the database go
    // after them.
    QTimer::singleShot(0, this, [this, userId] {
        WebProfileHolder::releaseProfiles();
        WebProfileHolder::useStorage({}, {});
        Q_EMIT closed(userId);
        LocalDatabase::close().then(this, [this](QFuture<void> done) {
            try {
                done.waitForFinished(); // finished already; rethrows a failure
            } catch (...) {
            }
            m_openUserId.clear();
            m_openDir.clear();
            m_busy = false;
            step();
        });
    });
}

void AccountSpace::enter(const QString &userId)
{
    const AccountFolder::Result folder = AccountFolder::prepare(m_profileDir, userId);
    if (!folder.ok()) {
        Q_EMIT failed(tr("Your browsing data could not be opened: %1").arg(folder.error));
        return;
    }
    m_busy = true;
    m_openUserId = userId;
    m_openDir = folder.path;
    WebProfileHolder::useStorage(AccountFolder::webEngineStoragePath(folder.path),
                                 AccountFolder::webEngineCachePath(folder.path));
    LocalDatabase::initialize(folder.path)
        .then(this,
              [this, userId](const OpenReport &report) {
                  if (m_tabs) {
                      // Tabs opened while nobody was signed in (from the
                      // command line, from another start) stay for whoever
                      // signs in first; an account that was in before gets
                      // its own back.
                      if (const auto it = m_putAside.constFind(userId); it != m_putAside.cend()) {
                          m_tabs->replaceTabs(it->tabs, it->activeId);
                          m_putAside.erase(it);
                      }
                  }
                  m_busy = false;
                  if (m_wantedUserId == userId) {
                      setReady(true);
                      Q_EMIT opened(userId, m_openDir);
                      if (!report.keptCorruptFile.isEmpty())
                          Q_EMIT failed(tr("Your browsing data could not be read, so a new, empty store was "
                                           "started. The damaged file was kept as %1")
                                            .arg(report.keptCorruptFile));
                  }
                  step();
              })
        .onFailed(this, [this](const DatabaseError &error) {
            m_openUserId.clear();
            m_openDir.clear();
            m_busy = false;
            Q_EMIT failed(tr("Your browsing data could not be opened: %1").arg(error.message()));
        });
}

AccountSpace *AccountSpace::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<AccountSpace>(engine);
}

} // namespace nuvrela
