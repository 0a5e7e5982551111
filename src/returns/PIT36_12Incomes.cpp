#include "returns/PIT36_12Calc.h"

namespace pit36 {

void CalcPIT36Incomes(int, int, TRek36&, const TX&) {}

void CalcPIT36IncomeDeductions(int, int, TRek36&, const TX&) {}

void CalcPIT36IncomeTotals(int, int, TRek36&, const TX&) {}

} // namespace pit36
