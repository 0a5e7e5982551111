#pragma once
// The rehabilitation deductions of PIT/O (17 taxpayer, 18 spouse) worked out from their
// spending items, one rule for the panel that takes the items, the calculation and the
// reading of a set.
#include <optional>

#include "platform/Currency.h"

class TFormulData;

// What the rehabilitation deductions are limited by in a form year.
struct TRehabilitacjaLimits {
    Currency MonthlyLimit;     // medicines: only what a month's spending exceeds this by
    Currency ItemCap;          // each limited item: at most this much
    int TaxpayerPosition = 0;  // the taxpayer's position on that year's form; the spouse's is the next
};

// The limits of Year; a year the panel does not know has no limits.
TRehabilitacjaLimits RehabilitacjaLimits(int Year);

// Sixteen items a position: twelve months of medicines above the monthly limit, the
// unlimited item, then three items each capped.
inline constexpr int RehabilitacjaItemCount = 16;
inline constexpr int RehabilitacjaUnlimitedItem = 12;

// The field of the first item of Position (840 for 17, 860 for 18).
constexpr int RehabilitacjaItemBase(int Position)
{
    return Position * 20 + 500;
}

// What may be deducted of Spent under Item.
Currency RehabilitacjaDeduction(int Item, Currency Spent, const TRehabilitacjaLimits& Limits);

// The form year of a PIT/O: the year of its field 3, this year's form when that is empty.
int RehabilitacjaYear(const TFormulData& Doc);

// What Position of Doc deducts: its items' deductions summed, under the limits of the
// form's year; none when no item of it is given, and then the position stands as given.
std::optional<Currency> RehabilitacjaTotal(const TFormulData& Doc, int Position);
