/*
 * Supplies the current time, which can be pinned to a fixed value, and converts dates to and from
 * day-count serials.
 */
#include "platform/Clock.h"

#include <cmath>

namespace {
QDateTime& fixedNow()
{
    static QDateTime value;
    return value;
}
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

namespace Clock {
QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}
QDate today() { return now().date(); }
void setFixed(const QDateTime& when) { fixedNow() = when; }
}

namespace DateTimeSerial {
double fromDate(const QDate& d)
{
    // An invalid date and the epoch day both give 0.0, so the serial cannot tell them apart.
    return d.isValid() ? double(kEpoch.daysTo(d)) : 0.0;
}

double fromDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0.0;
    const double days = fromDate(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction counts away from zero too: -1.25 is 29-12-1899 06:00.
    return days < 0 ? days - frac : days + frac;
}

QDate toDate(double serial)
{
    return kEpoch.addDays(static_cast<qint64>(std::trunc(serial)));
}

QDateTime toDateTime(double serial)
{
    // Truncating toward zero keeps day and time apart for negatives: -1.25 gives day -1 and a
    // fraction of 0.25, which is 21600000 ms, hence 06:00.
    const double whole = std::trunc(serial);
    const qint64 ms = std::llround(std::fabs(serial - whole) * kMsPerDay);
    return QDateTime(toDate(serial), QTime(0, 0)).addMSecs(ms);
}
}
