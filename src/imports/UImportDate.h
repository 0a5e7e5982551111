#pragma once
#include <QString>

// A date brought in from another program's file, as the day serial that linked values
// carry for dates. Read: a day serial itself when it falls between 01-01-1900 and today
// (four digits naming a year of that span are a year, not a day), a date written day first
// (dd-MM-yyyy, dd.MM.yyyy, dd/MM/yyyy), year first (yyyy-MM-dd and the same separators) or
// as yyyyMMdd. Empty when the text is no existing date.
QString ImportedDateSerial(const QString& Text);

// A payer-data key ("1_data_ur") of a date: its name after the person's prefix begins with "data".
bool IsPayerDateKey(const QString& Key);
// The value of a payer-data line as a report shows it: a date as dd-MM-yyyy, not its serial.
QString PayerValueText(const QString& Line);
