/*
 * Holds the one message currently shown and hides it when its timer runs out. A new message
 * replaces the old one at once; nothing is queued.
 */
#include "MessageBar.h"
#include "QmlSingletons.h"

#include <QQmlEngine>

namespace nuvrela {

MessageBar::MessageBar(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::hide);
}

void MessageBar::show(const QString &text, int durationMs)
{
    showOn(QColor(), text, durationMs);
}

void MessageBar::showOn(const QColor &background, const QString &text, int durationMs)
{
    m_background = background;
    m_text = text;
    m_visible = true;
    // Starting a running timer restarts it, so a replacement message gets its full duration.
    m_timer.start(durationMs);
    Q_EMIT changed();
}

void MessageBar::setCoveredHeight(qreal height)
{
    // qFuzzyCompare() is unreliable when a value is 0, a normal height here, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(m_coveredHeight + 1, height + 1))
        return;
    m_coveredHeight = height;
    Q_EMIT coveredHeightChanged();
}

void MessageBar::hide()
{
    m_timer.stop();
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT changed();
}

MessageBar *MessageBar::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<MessageBar>(engine);
}

} // namespace nuvrela
