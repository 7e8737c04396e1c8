#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QQmlComponent>

namespace nuvrela {

// Keeps the one web profile that every tab's view shares. The profile itself
// is a web engine object made by the first page, so nothing here links the
// engine.
class WebProfileHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The shared profile, made from `component` by the first caller. A plain
    // call rather than a property, so a binding on it never re-evaluates.
    Q_INVOKABLE QObject *obtain(QQmlComponent *component);

private:
    QPointer<QObject> m_profile;
};

} // namespace nuvrela
