#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// Whether someone is using the program: the ornaments (the particle field,
// the logo's ring and halo, other decorative motion) move only while the
// user is active and come to rest when nobody watches. Active means input
// (pointer, keys, wheel, touch) in one of the program's windows within the
// last `restDelay` while the program has the focus. The rule watches every
// event of the application through an event filter; the first input after a
// rest wakes it at once, before that input is handled, so the frame that
// answers it already moves.
class AmbientActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool resting READ isResting NOTIFY restingChanged)
    Q_PROPERTY(bool focused READ isFocused NOTIFY focusedChanged)
    Q_PROPERTY(int restDelay READ restDelay WRITE setRestDelay NOTIFY restDelayChanged)

public:
    static constexpr int kRestDelayMs = 20000;

    // The rule AppServices handed to the QML engine (an engine without one
    // gets its own, following the application).
    static AmbientActivity *create(QQmlEngine *engine, QJSEngine *);
    static AmbientActivity *of(QQmlEngine *engine);

    // A separate rule that nothing feeds but its caller until it follows
    // the application. (Not default constructible, so that QML takes the
    // one handed over from `create`.)
    explicit AmbientActivity(QObject *parent);

    // Filters the application's events and follows its focus from now on.
    void followApplication();

    bool isResting() const { return m_resting; }
    bool isFocused() const { return m_focused; }
    int restDelay() const { return m_restDelay; }
    void setRestDelay(int ms);

    // The user did something just now.
    void noteInput();
    // Whether one of the program's windows has the focus. The program is
    // taken to have it from its start until it is known to have lost it;
    // gaining it back counts as input.
    void setFocused(bool focused);

    // Events that come from the user's hands.
    static bool isUserInput(QEvent::Type type);

Q_SIGNALS:
    void restingChanged();
    void focusedChanged();
    void restDelayChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkIdle();
    void update();

    QElapsedTimer m_sinceInput;
    QTimer m_idleTimer;
    int m_restDelay = kRestDelayMs;
    bool m_idle = false;
    bool m_focused = true;
    bool m_resting = false;
};

} // namespace nuvrela
