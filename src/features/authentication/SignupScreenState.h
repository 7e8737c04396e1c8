#pragma once

#include "AuthState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The sign-up screen's state and actions: the registration call and the
// message bars for a failure (red) and a completed sign-in (green).
class SignupScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static inline const QColor welcomeColor = QColor::fromRgba(0xFF4CAF50);

    explicit SignupScreenState(QObject *parent = nullptr);

    // Registers with the address and name trimmed and the password as typed;
    // the form has been checked already.
    Q_INVOKABLE void submit(const QString &displayName, const QString &email, const QString &password);

    static QString welcomeText();

private:
    void onStateChanged(const AuthState &state);
};

} // namespace nuvrela
