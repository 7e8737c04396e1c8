#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

namespace nuvrela {

// The clock's texts for one moment: the greeting of the time of day and the
// time, seconds and date lines, with English (United States) names.
class ClockGreeting
{
public:
    // "Good Morning" before noon, "Good Afternoon" until five, then
    // "Good Evening".
    static QString greeting(const QTime &time);
    // The greeting as shown: "Good Morning, Explorer".
    static QString greetingLine(const QTime &time);
    // "09:05", 24-hour with two digits each.
    static QString timeText(const QDateTime &moment);
    // "07".
    static QString secondsText(const QDateTime &moment);
    // "Monday, March 4, 2024".
    static QString dateText(const QDateTime &moment);
};

} // namespace nuvrela
