#pragma once
#include <QDateTime>

// "Now" for the whole program. Tests and batch runs may fix it.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime& when);   // an invalid value returns to the system clock
}

// TDateTime: days since 1899-12-30 as a double, the fraction being the time of day.
namespace DateTimeSerial {
double fromDateTime(const QDateTime& dt);
QDateTime toDateTime(double serial);
double fromDate(const QDate& d);
QDate toDate(double serial);
}
