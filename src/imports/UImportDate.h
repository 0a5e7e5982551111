#pragma once
#include <QString>

// A date brought in from another program's file, as the day serial that linked values
// carry for dates. Read: a day serial itself, and a date written day first (dd-MM-yyyy,
// dd.MM.yyyy, dd/MM/yyyy) or year first (yyyy-MM-dd and the same separators). Empty when
// the text is no existing date.
QString ImportedDateSerial(const QString& Text);
