#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace nuvrela::QmlSingletons {

// The composition root owns the shared objects and the QML engine; it hands
// each object to its engine, and a QML singleton's create() takes the one
// handed over for its type. A QML engine never builds its own copy, and
// two engines (two test fixtures in a row) never share one by accident.

template <typename T> QByteArray key()
{
    return QByteArrayLiteral("_nuvrela_singleton_") + T::staticMetaObject.className();
}

template <typename T> void handOver(QQmlEngine *engine, T *object)
{
    engine->setProperty(key<T>().constData(), QVariant::fromValue<QObject *>(object));
}

// The object handed to `engine` for T, owned by C++; null if none was.
template <typename T> T *take(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    auto *object = qobject_cast<T *>(engine->property(key<T>().constData()).template value<QObject *>());
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// The T handed to `engine`; an engine nobody handed one (a view test, a
// benchmark's own engine) gets one `make()` builds, kept by the engine and
// handed to it for the next reader. Only for objects whose default is right
// outside the browser.
template <typename T, typename Make> T *takeOrMake(QQmlEngine *engine, Make make)
{
    if (T *object = take<T>(engine))
        return object;
    if (!engine)
        return nullptr;
    T *object = make();
    object->setParent(engine);
    handOver(engine, object);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// For an object that QML created: the T handed to the engine that made it.
template <typename T> T *of(const QObject *qmlCreated)
{
    return take<T>(qmlEngine(qmlCreated));
}

} // namespace nuvrela::QmlSingletons
