#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The checks the login and sign-up forms run when submitted. Each returns the
// message to show under the field, or an empty text when the field is fine.
// The text is judged as typed, without trimming.
class AccountFormRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr int kMinimumPasswordLength = 6;

    Q_INVOKABLE static QString emailError(const QString &text);
    Q_INVOKABLE static QString loginPasswordError(const QString &text);
    Q_INVOKABLE static QString signupPasswordError(const QString &text);
    Q_INVOKABLE static QString displayNameError(const QString &text);
};

} // namespace nuvrela
