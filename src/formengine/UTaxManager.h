#pragma once
#include "foundation/TStringList.h"
#include "platform/Currency.h"

#include <QString>

#include <map>
#include <tuple>

// The progressive income-tax scale of the tax years 2003 to 2007. Scale holds
// name=value lines "doKwoty_<n>_<year>" (upper limit of bracket n in zloty, 0 with
// a positive rate for the open last bracket), "kwota_<n>_<year>" (fixed amount)
// and "proc_<n>_<year>" (rate in per cent), values with "." as separator.
class TTaxManager : public TObject {
public:
    TTaxManager();
    ~TTaxManager() override;

    // Tax in zloty, not rounded. Status: 0 computed, 1 no scale for the year,
    // 2 the scale is empty.
    long double CalcTax(int Year, int& Status, Currency Income) const;

    TStringList Scale;

private:
    // Kind 0 rate, 1 limit, 2 fixed amount. Kept as read until Scale changes: a tax is
    // asked for on every pass of every return.
    long double scaleValue(int Kind, int Bracket, int Year) const;
    mutable std::map<std::tuple<int, int, int>, long double> m_Read;
};

// The shared scale, made on first use and freed with the auto-free list.
TTaxManager& TaxManager();

// Tax by the shared scale; Status as TTaxManager::CalcTax gives it.
long double Tax(int Year, Currency Income, int& Status);

// 0 when A and B differ by less than 1e-7 zloty, -1 when A is below B, else 1.
int CompareCurrency(Currency A, Currency B);

// The value of a decimal text with "." as separator; 0 for an empty text.
// Throws EQORError for a text that is no number.
long double ShortStrToExtended(const QString& Text);
