#pragma once
#include <QChar>
#include <QStringView>

#include "platform/Currency.h"

// Arithmetic typed in place of an amount or a number.
//
//   expression := term { ( "+" | "-" ) term }
//   term       := unary { ( "*" | "/" ) unary }
//   unary      := ( "+" | "-" ) unary | power
//   power      := primary [ "^" unary ]            right-associative: -2^2 = -4, 2^-1 = 0.5
//   primary    := number | "(" expression ")"
//   number     := digits [ sep [ digits ] ] | sep digits
//   digits     := "0".."9" { "0".."9" }
//
// sep is the decimal separator the caller names ("," or "."); the other one is an
// error. Blanks, tabs and non-breaking blanks are skipped wherever they stand, so
// "1 234,56" is one number. The exponent of "^" must be a whole number.
//
// Precision: the evaluation is exact. Every number and every intermediate result is
// a fraction of two integers of at most 120 bits kept in lowest terms, so
// 0,1+0,2 is exactly 3/10 and 10/3*3 exactly 10; only the final result is rounded.
// A number or intermediate result that does not fit is reported, never rounded.
//
// Every fault (bad syntax, unbalanced parentheses, division by zero, a value out of
// range, more than 100 levels of parentheses, signs and powers inside each other)
// throws EQORError with a Polish text that names the position where useful.

// The result rounded half away from zero to four decimals (ten-thousandths).
Currency EvaluateArithmeticCurrency(QStringView text, QChar decimalSeparator);

// The exact result converted to long double (off by at most a unit or two in the
// last place of the long double).
long double EvaluateArithmetic(QStringView text, QChar decimalSeparator);
