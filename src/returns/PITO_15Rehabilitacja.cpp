/*
 * Turns the spending fields of one rehabilitation position into a single deduction.
 * RehabilitacjaTotal picks the limits by the form's year, finds the position's first field and
 * adds up what RehabilitacjaDeduction allows for each filled item.
 */
#include "returns/PITO_15Rehabilitacja.h"

#include <QDate>

#include <algorithm>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"

TRehabilitacjaLimits RehabilitacjaLimits(int Year)
{
    const Currency Limit = Currency::fromInteger(100);
    const Currency Cap = Currency::fromInteger(2280);
    switch (Year) {
    case 2004: return {Limit, Cap, 12};
    case 2005:
    case 2006: return {Limit, Cap, 15};
    case 2007: return {Limit, Cap, 17};
    default: return {Currency(), Currency(), 12};
    }
}

Currency RehabilitacjaDeduction(int Item, Currency Spent, const TRehabilitacjaLimits& Limits)
{
    // Items count from 0, so 0 to 11 are the months. With a limit of 100, spending 130 deducts 30
    // and spending 100 deducts nothing.
    if (Item < 12)
        return Spent > Limits.MonthlyLimit ? Spent - Limits.MonthlyLimit : Currency();
    if (Item == RehabilitacjaUnlimitedItem)
        return Spent;
    return std::min(Spent, Limits.ItemCap);
}

int RehabilitacjaYear(const TFormulData& Doc)
{
    // A form whose year field is empty is still this year's form.
    const TFormulField* f = Doc.FindField(QStringLiteral("3"));
    const QDate date = f ? f->GetQDate() : QDate();
    return date.isValid() ? date.year() : 2007;
}

std::optional<Currency> RehabilitacjaTotal(const TFormulData& Doc, int Position)
{
    const TRehabilitacjaLimits limits = RehabilitacjaLimits(RehabilitacjaYear(Doc));
    const int base = RehabilitacjaItemBase(Position);
    bool given = false;
    Currency sum;
    for (int i = 0; i < RehabilitacjaItemCount; ++i) {
        const TFormulField* item = Doc.FindField(QString::number(base + i));
        if (!item || item->GetValueText().isEmpty())
            continue;
        // Set before the limits apply: a single month of 80 deducts nothing, yet the result is
        // zero and not none.
        given = true;
        sum += RehabilitacjaDeduction(i, item->GetAmount(), limits);
    }
    return given ? std::optional<Currency>(sum) : std::nullopt;
}
