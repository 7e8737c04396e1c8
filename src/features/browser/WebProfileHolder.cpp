#include "WebProfileHolder.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace nuvrela {

QObject *WebProfileHolder::obtain(QQmlComponent *component)
{
    if (!m_profile && component) {
        QObject *profile = component->create(component->creationContext());
        if (!profile)
            return nullptr;
        profile->setParent(this);
        QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
        m_profile = profile;
    }
    return m_profile;
}

} // namespace nuvrela
