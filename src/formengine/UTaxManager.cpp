/*
 * Computes progressive income tax from a scale kept as text and reads decimal numbers
 * independently of the locale. CalcTax climbs the brackets of a year, getting each number from
 * scaleValue, which parses it with ShortStrToExtended and remembers it until Scale changes. Tax
 * does the same through one shared manager.
 */
#include "formengine/UTaxManager.h"

#include "foundation/UQORUtils.h"
#include "platform/QORError.h"

#include <charconv>

namespace {
// Year by year; per bracket limit, fixed amount, rate.
const char kScaleText[] =
    "doKwoty_1_2003=37024.00,kwota_1_2003=-530.08,proc_1_2003=19.00,"
    "doKwoty_2_2003=74048.00,kwota_2_2003=6504.48,proc_2_2003=30.00,"
    "doKwoty_3_2003=0.00,kwota_3_2003=17611.68,proc_3_2003=40.00,"
    "doKwoty_1_2004=37024.00,kwota_1_2004=-530.08,proc_1_2004=19.00,"
    "doKwoty_2_2004=74048.00,kwota_2_2004=6504.48,proc_2_2004=30.00,"
    "doKwoty_3_2004=0.00,kwota_3_2004=17611.68,proc_3_2004=40.00,"
    "doKwoty_1_2005=37024.00,kwota_1_2005=-530.08,proc_1_2005=19.00,"
    "doKwoty_2_2005=74048.00,kwota_2_2005=6504.48,proc_2_2005=30.00,"
    "doKwoty_3_2005=0.00,kwota_3_2005=17611.68,proc_3_2005=40.00,"
    "doKwoty_1_2006=37024.00,kwota_1_2006=-530.08,proc_1_2006=19.00,"
    "doKwoty_2_2006=74048.00,kwota_2_2006=6504.48,proc_2_2006=30.00,"
    "doKwoty_3_2006=0.00,kwota_3_2006=17611.68,proc_3_2006=40.00,"
    "doKwoty_1_2007=43405.00,kwota_1_2007=-572.54,proc_1_2007=19.00,"
    "doKwoty_2_2007=85528.00,kwota_2_2007=7674.41,proc_2_2007=30.00,"
    "doKwoty_3_2007=0,kwota_3_2007=20311.31,proc_3_2007=40.00";

constexpr int kMaxBrackets = 20;

TTaxManager* g_taxManager = nullptr;

}

TTaxManager::TTaxManager()
{
    // Values remembered from the old text must go whenever Scale changes. The handler captures
    // this, so it serves this object alone.
    Scale.OnChange = [this](TStringList&) { m_Read.clear(); };
    Scale.SetCommaText(QLatin1String(kScaleText));
}

long double TTaxManager::scaleValue(int Kind, int Bracket, int Year) const
{
    // The order must match Kind, which is used as the index.
    static const char* const prefixes[] = {"proc_", "doKwoty_", "kwota_"};
    // While Scale is being changed nothing read from it is kept.
    const bool keep = Scale.UpdateCount() == 0;
    const auto key = std::make_tuple(Kind, Bracket, Year);
    if (keep)
        if (const auto it = m_Read.find(key); it != m_Read.end())
            return it->second;
    const QString name =
        QLatin1String(prefixes[Kind]) + QString::number(Bracket) + QLatin1Char('_') + QString::number(Year);
    // An empty value reads as 0; CalcTax takes a limit and rate of 0 as the end of the brackets.
    const long double value = ShortStrToExtended(Scale.Values(name));
    if (keep)
        m_Read.emplace(key, value);
    return value;
}

TTaxManager::~TTaxManager()
{
    // Lets TaxManager make a new object instead of returning a freed one.
    if (g_taxManager == this)
        g_taxManager = nullptr;
}

long double TTaxManager::CalcTax(int Year, int& Status, Currency Income) const
{
    Status = 0;
    if (Scale.Count() == 0) {
        Status = 2;
        return 0;
    }
    const long double income = Income.toLongDouble();
    long double lower = 0;
    for (int n = 1; n <= kMaxBrackets; ++n) {
        const long double rate = scaleValue(0, n, Year);
        const long double limit = scaleValue(1, n, Year);
        // The last bracket has no upper limit: any income above the previous one falls into it.
        const bool open = limit == 0 && rate > 0;
        if (limit == 0 && !open) {
            if (n == 1)
                Status = 1;
            break;
        }
        if (open || income < limit) {
            // For 2007 and 50000 the second bracket applies: (50000 - 43405) * 30 / 100 + 7674.41
            // = 9652.91. The fixed amount of the first bracket is negative, so an income of 3000
            // gives 570 - 572.54, which is returned as 0.
            const long double tax = (income - lower) * rate / 100 + scaleValue(2, n, Year);
            return tax < 0 ? 0 : tax;
        }
        lower = limit;
    }
    return 0;
}

TTaxManager& TaxManager()
{
    if (!g_taxManager) {
        g_taxManager = new TTaxManager;
        AddToAutoFreeList(g_taxManager);
    }
    return *g_taxManager;
}

long double Tax(int Year, Currency Income, int& Status)
{
    return TaxManager().CalcTax(Year, Status, Income);
}

int CompareCurrency(Currency A, Currency B)
{
    // Amounts are whole ten-thousandths, so "closer than 1e-7 zloty" means equal.
    if (A == B)
        return 0;
    return A < B ? -1 : 1;
}

long double ShortStrToExtended(const QString& Text)
{
    const QByteArray bytes = Text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return 0;
    const char* first = bytes.constData();
    const char* const last = first + bytes.size();
    // from_chars takes no plus sign and never looks at the process locale.
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    long double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: "12,50" stops at the comma and throws.
    if (ec != std::errc() || end != last)
        throw EQORError(QStringLiteral("'%1' nie jest prawidłową wartością zmiennoprzecinkową").arg(Text));
    return value;
}
