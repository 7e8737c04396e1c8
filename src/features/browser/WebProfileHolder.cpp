#include "WebProfileHolder.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace nuvrela {

WebProfileHolder::WebProfileHolder(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

WebProfileHolder *WebProfileHolder::create(QQmlEngine *engine, QJSEngine *)
{
    // One per engine, owned by it: every page of that engine shares it.
    return new WebProfileHolder(engine);
}

const char *WebProfileHolder::profileSourceUrl()
{
    return "qrc:/qt/qml/Nuvrela/Browser/web/BrowsingProfile.qml";
}

QObject *WebProfileHolder::profile()
{
    if (m_profile || !m_engine)
        return m_profile;
    QQmlComponent component(m_engine, QUrl(QString::fromLatin1(profileSourceUrl())));
    QObject *made = component.create();
    if (!made) {
        qWarning("nuvrela: the browsing profile could not be made: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    made->setParent(this);
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_profile = made;
    Q_EMIT profileCreated(made);
    return m_profile;
}

} // namespace nuvrela
