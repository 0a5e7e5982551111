#pragma once
#include <QString>

// Page-set text for printing pages FirstPage..LastPage: sheets in brackets,
// "A=180 n" for a page turned upside down, "S" where the stack is turned over.
// Flags: exactly one of 1 (in order), 2 (booklet, one side), 4 (booklet, both
// sides); at most one of 8 (odd sheets, S, even sheets) and 16 (the same with
// the even sheets reversed); 32 descending.
// Text is "-1" for no pages per sheet or a booklet size other than a power of
// two up to 128, "-2" for a booklet of one page per sheet.
void BuildPageOrder(quint16 PagesPerSheet, quint8 Flags, int FirstPage, QString& Text, int LastPage);

// Every comma-separated item of Items, trimmed, as "A=<Angle> <item>", joined by ",".
QString AddPageAngle(int Angle, const QString& Items);
