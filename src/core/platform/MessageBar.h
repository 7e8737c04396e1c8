#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// The window's transient message bar: one short message at a time, shown for
// a given duration; a new message replaces the one on screen.
class MessageBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)

public:
    // No default argument: QML must get the instance from create().
    explicit MessageBar(QObject *parent);

    Q_INVOKABLE void show(const QString &text, int durationMs = 4000);
    Q_INVOKABLE void hide();

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }

    static MessageBar *instance();
    static void setInstance(MessageBar *bar);
    static MessageBar *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    bool m_visible = false;
    QTimer m_timer;
};

} // namespace nuvrela
