/*
 * Turns a time or date into the dashboard's display strings, each computed afresh from its
 * argument. Formatting goes through one fixed US English locale, so the system language does not
 * change the names.
 */
#include "ClockGreeting.h"

#include <QLocale>

namespace nuvrela {

namespace {
const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QString ClockGreeting::greeting(const QTime &time)
{
    // An invalid time has hour -1 and so counts as morning; 12:00 is already afternoon and 17:00
    // evening.
    const int hour = time.hour();
    if (hour < 12)
        return QStringLiteral("Good Morning");
    if (hour < 17)
        return QStringLiteral("Good Afternoon");
    return QStringLiteral("Good Evening");
}

QString ClockGreeting::greetingLine(const QTime &time)
{
    return greeting(time) + QStringLiteral(", Explorer");
}

QString ClockGreeting::timeText(const QDateTime &moment)
{
    return usEnglish().toString(moment, QStringLiteral("HH:mm"));
}

QString ClockGreeting::secondsText(const QDateTime &moment)
{
    return usEnglish().toString(moment, QStringLiteral("ss"));
}

QString ClockGreeting::dateText(const QDateTime &moment)
{
    // Qt's "dddd" is the full weekday name (LDML's "EEEE").
    return usEnglish().toString(moment, QStringLiteral("dddd, MMMM d, yyyy"));
}

} // namespace nuvrela
