#include <gtest/gtest.h>

#include <QDate>
#include <QScopeGuard>

#include "imports/UImportDate.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {
QString serial(int Y, int M, int D) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(Y, M, D))); }
}

// Dates brought in from another program's file, written every way they come: a day number
// only where a birth can lie, a year alone never, and yyyyMMdd read.
TEST(ImportedDate, TheReaderTakesDatesAndPlausibleDayNumbersOnly)
{
    Clock::setFixed(QDateTime(QDate(2007, 5, 20), QTime(12, 0)));
    const auto back = qScopeGuard([] { Clock::setFixed(QDateTime()); });
    const struct {
        QString text, serial;
    } cases[] = {
        // Day numbers from 01-01-1900 to today.
        {u"26372"_s, serial(1972, 3, 14)},
        {u" 26372,0 "_s, serial(1972, 3, 14)},
        {u"2"_s, serial(1900, 1, 1)},
        {serial(2007, 5, 20), serial(2007, 5, 20)},
        {u"1"_s, QString()},
        {serial(2007, 5, 21), QString()},
        {u"9999999"_s, QString()},
        // A year is no day number.
        {u"2005"_s, QString()},
        {u"1961"_s, QString()},
        {u"1900"_s, QString()},
        // Written dates.
        {u"14-03-1972"_s, serial(1972, 3, 14)},
        {u"14.03.1972"_s, serial(1972, 3, 14)},
        {u" 14/3/1972 "_s, serial(1972, 3, 14)},
        {u"1972-03-14"_s, serial(1972, 3, 14)},
        {u"20070514"_s, serial(2007, 5, 14)},
        {u"19720314"_s, serial(1972, 3, 14)},
        // What is no date.
        {u"20071314"_s, QString()},
        {u"14031972"_s, QString()},
        {u"31-02-1972"_s, QString()},
        {u"14-03-72"_s, QString()},
        {u"14-03.1972"_s, QString()},
        {u"abc"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportedDateSerial(c.text), c.serial) << '"' << c.text.toStdString() << '"';
}
