#pragma once

#include "AmbientClock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace nuvrela {

// The dashboard clock's state: the moment shown and its texts, read from the
// local clock once a second while the clock is active. An inactive clock (its
// page hidden, its window minimised) keeps no timer and reads the clock again
// as soon as it becomes active.
class DigitalClock : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool ticking READ isTicking NOTIFY activeChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    Q_PROPERTY(QString greetingLine READ greetingLine NOTIFY nowChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY nowChanged)
    Q_PROPERTY(QString secondsText READ secondsText NOTIFY nowChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY nowChanged)

public:
    using Source = std::function<QDateTime()>;

    static constexpr int tickIntervalMs = 1000;

    // Made by QML, its ticks follow the ambient clock handed to its engine;
    // without one they come at the timer's own pace.
    explicit DigitalClock(QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // Where the time comes from; the local clock unless a test says otherwise.
    void setSource(Source source);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isTicking() const { return m_timer.isActive(); }
    QDateTime now() const { return m_now; }
    QString greetingLine() const;
    QString timeText() const;
    QString secondsText() const;
    QString dateText() const;

Q_SIGNALS:
    void activeChanged();
    void nowChanged();

private:
    void read();

    QPointer<AmbientClock> m_clock;
    Source m_source;
    QDateTime m_now;
    QTimer m_timer;
    bool m_active = false;
};

} // namespace nuvrela
