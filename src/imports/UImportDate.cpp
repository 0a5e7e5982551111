#include "imports/UImportDate.h"

#include "platform/Clock.h"

#include <QDate>
#include <QRegularExpression>


using namespace Qt::StringLiterals;

QString ImportedDateSerial(const QString& Text)
{
    static const QRegularExpression serial(u"^\\s*(\\d{1,7})(?:[.,]\\d*)?\\s*$"_s);
    static const QRegularExpression dayFirst(u"^\\s*(\\d{1,2})([-./])(\\d{1,2})\\2(\\d{4})\\s*$"_s);
    static const QRegularExpression yearFirst(u"^\\s*(\\d{4})([-./])(\\d{1,2})\\2(\\d{1,2})\\s*$"_s);
    QDate date;
    if (const QRegularExpressionMatch m = serial.match(Text); m.hasMatch())
        date = DateTimeSerial::toDate(m.captured(1).toDouble());
    else if (const QRegularExpressionMatch m = dayFirst.match(Text); m.hasMatch())
        date = QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt());
    else if (const QRegularExpressionMatch m = yearFirst.match(Text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // The last day the serials of the files could hold is 31-12-9999.
    if (!date.isValid() || date.year() > 9999)
        return QString();
    return QString::number(qint64(DateTimeSerial::fromDate(date)));
}
