#pragma once

#include "AuthState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

class AuthNotifier;

// The sign-in gate and its route table: "/login", "/signup" and "/", where
// "/" lets only a signed-in user through to the browser and sends everyone
// else to "/login". The root view shows what the gate decides.
//
// The table is built anew (a fresh page stack starting at "/") when the user
// signs in or out or a different user is signed in. A state that keeps the
// user signed in, such as the periodic renewal of the session, leaves the
// pages alone, so open pages keep their input and history; so does a
// sign-in or sign-up that runs or fails, so the login or sign-up screen
// keeps what was typed and shows why it failed.
class SignInGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Where the current table landed: "/" (the browser) or "/login".
    Q_PROPERTY(QString location READ location NOTIFY rebuilt)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY rebuilt)
    // Counts the tables built so far.
    Q_PROPERTY(int generation READ generation NOTIFY rebuilt)

public:
    static inline const QString loginRoute = QStringLiteral("/login");
    static inline const QString signupRoute = QStringLiteral("/signup");
    static inline const QString homeRoute = QStringLiteral("/");

    explicit SignInGate(const AuthState &initial, QObject *parent = nullptr);

    // Where "/" leads for a table built with `status`.
    static QString gate(AuthStatus status);
    // Whether a newly published state needs a new table after `previous`.
    static bool needsRebuild(const AuthState &previous, const AuthState &next);

    // Takes a newly published state; true when the table was rebuilt.
    bool apply(const AuthState &state);
    // Applies every state `notifier` publishes from now on.
    void follow(AuthNotifier *notifier);

    QString location() const { return gate(m_state.status()); }
    bool isSignedIn() const { return m_state.status() == AuthStatus::authenticated; }
    int generation() const { return m_generation; }
    const AuthState &state() const { return m_state; }

    // QML singleton: the gate AppServices handed to the QML engine.
    static SignInGate *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // A new table was built: drop every page and show `location`.
    void rebuilt();

private:
    AuthState m_state;
    int m_generation = 1;
};

} // namespace nuvrela
