#include "returns/PIT36_12Calc.h"

namespace pit36 {

void CalcPIT36Deductions(int, int, TRek36&, const TX&) {}

void CalcPIT36Base(int, int, TRek36&, const TX&) {}

} // namespace pit36
