#pragma once
#include <QString>

// Polish words for Value written with Decimals decimals (rounded half away from
// zero): the words of the whole part and UnitName, then two blanks, the words of
// the decimals and FracName. An empty UnitName leaves one blank after the words.
// Values of 1e100 or more give an empty text.
void AmountToWords(int Decimals, const QString& UnitName, const QString& FracName, QString& Text, long double Value);
