/*
 * Turns date texts from another program's file into day serials, and shows such serials again as
 * readable dates. Four patterns are tried in a fixed order, and a bare number must also pass a
 * range check before it counts as a day. Failure to read a date shows as an empty string, not as
 * an error.
 */
#include "imports/UImportDate.h"

#include "platform/Clock.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// A day number stands for a date only between the first births the returns hold and today;
// four digits that name a year of that span are the year alone, which is no date.
QDate plausibleDay(const QString& Digits)
{
    const QDate first(1900, 1, 1);
    const QDate today = Clock::today();
    const qint64 number = Digits.toLongLong();
    // "2007" gives no date, while "1850" is no year of the span and goes on to be read as a day
    // number.
    if (Digits.size() == 4 && number >= first.year() && number <= today.year())
        return QDate();
    const QDate date = DateTimeSerial::toDate(double(number));
    return date >= first && date <= today ? date : QDate();
}
}

QString ImportedDateSerial(const QString& Text)
{
    static const QRegularExpression compact(u"^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"_s);
    // At most seven digits, so an eight-digit text such as 20071231 can mean nothing but yyyyMMdd.
    static const QRegularExpression serial(u"^\\s*(\\d{1,7})(?:[.,]\\d*)?\\s*$"_s);
    // The \2 demands the same separator twice: 1-2-2007 matches, 1-2.2007 does not.
    static const QRegularExpression dayFirst(u"^\\s*(\\d{1,2})([-./])(\\d{1,2})\\2(\\d{4})\\s*$"_s);
    static const QRegularExpression yearFirst(u"^\\s*(\\d{4})([-./])(\\d{1,2})\\2(\\d{1,2})\\s*$"_s);
    QDate date;
    if (const QRegularExpressionMatch m = compact.match(Text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const QRegularExpressionMatch m = serial.match(Text); m.hasMatch())
        date = plausibleDay(m.captured(1));
    else if (const QRegularExpressionMatch m = dayFirst.match(Text); m.hasMatch())
        date = QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
    else if (const QRegularExpressionMatch m = yearFirst.match(Text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // The last day the serials of the files could hold is 31-12-9999.
    if (!date.isValid() || date.year() > 9999)
        return QString();
    return QString::number(qint64(DateTimeSerial::fromDate(date)));
}

bool IsPayerDateKey(const QString& Key)
{
    // Without an underscore indexOf gives -1, so the search starts at 0 and the whole key is
    // tested.
    return QStringView(Key).mid(Key.indexOf(u'_') + 1).startsWith(u"data"_s, Qt::CaseInsensitive);
}

QString PayerValueText(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    const QString value = Line.mid(eq + 1);
    // A line without '=' comes back whole, since mid(0) is the full text.
    if (eq < 0 || !IsPayerDateKey(Line.left(eq)))
        return value;
    bool number = false;
    const double serial = value.toDouble(&number);
    const QDate date = number ? DateTimeSerial::toDate(serial) : QDate();
    return date.isValid() ? date.toString(u"dd-MM-yyyy"_s) : value;
}
