#pragma once

#include <QColor>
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
    // The colour behind the message; invalid for the theme's own.
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(bool hasBackground READ hasBackground NOTIFY changed)
    // How much of the window's bottom the bar takes while it is shown, its
    // margins included (set by the bar's view, which knows its height); 0
    // while hidden. Screens keep their content above it.
    Q_PROPERTY(qreal coveredHeight READ coveredHeight WRITE setCoveredHeight NOTIFY coveredHeightChanged)

public:
    // No default argument: QML must get the instance from create().
    explicit MessageBar(QObject *parent);

    Q_INVOKABLE void show(const QString &text, int durationMs = 4000);
    // The same on a background of its own (a green confirmation, say).
    Q_INVOKABLE void showOn(const QColor &background, const QString &text, int durationMs = 4000);
    Q_INVOKABLE void hide();

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    QColor background() const { return m_background; }
    bool hasBackground() const { return m_background.isValid(); }
    qreal coveredHeight() const { return m_coveredHeight; }
    void setCoveredHeight(qreal height);

    // The object that AppServices handed to the QML engine.
    static MessageBar *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void changed();
    void coveredHeightChanged();

private:
    QString m_text;
    bool m_visible = false;
    QColor m_background;
    qreal m_coveredHeight = 0;
    QTimer m_timer;
};

} // namespace nuvrela
