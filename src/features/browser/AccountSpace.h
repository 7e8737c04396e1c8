#pragma once

#include "AuthState.h"
#include "TabItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

class AuthNotifier;
class TabListNotifier;

// Keeps each account's browsing apart: when an account signs in, its folder
// in the profile is made (the profile's older data adopted by the first
// account) and its database opened there, and the browsing profile is set
// to keep its storage there too; the shell is shown once that is done
// (`ready`). When it signs out, its pages are closed (the shell waits on
// `ready`), its open tabs are put aside, the browsing profile is dropped and
// its database closed, so the next account starts with none of it; the same
// account signing in again gets its tabs back.
class AccountSpace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The signed-in account's storage is open: the shell may be shown.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QString accountDir READ accountDir NOTIFY readyChanged)

public:
    AccountSpace(const QString &profileDir, TabListNotifier *tabs, QObject *parent = nullptr);
    ~AccountSpace() override;

    // Follows every state `notifier` publishes from now on, starting with
    // the current one.
    void follow(AuthNotifier *notifier);
    // Takes a published state: a signed-in user is entered, anything else
    // leaves the account that was in.
    void apply(const AuthState &state);

    bool isReady() const { return m_ready; }
    QString accountDir() const { return m_ready ? m_openDir : QString(); }
    QString openUserId() const { return m_openUserId; }

    // The object that AppServices handed to the QML engine.
    static AccountSpace *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void readyChanged();
    // The account's database is open in `accountDir`.
    void opened(const QString &userId, const QString &accountDir);
    // The account's pages are closed and its database is closing.
    void closed(const QString &userId);
    // Its storage could not be opened: `message` says why.
    void failed(const QString &message);

private:
    struct PutAside
    {
        QList<TabItem> tabs;
        QString activeId;
    };

    void step();
    void leave();
    void enter(const QString &userId);
    void setReady(bool ready);

    QString m_profileDir;
    TabListNotifier *m_tabs;
    QString m_wantedUserId;
    QString m_openUserId;
    QString m_openDir;
    bool m_ready = false;
    bool m_busy = false;
    QHash<QString, PutAside> m_putAside;
};

} // namespace nuvrela
