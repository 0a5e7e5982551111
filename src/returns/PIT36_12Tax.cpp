#include "returns/PIT36_12Calc.h"

namespace pit36 {

void CalcPIT36Tax(int, int, TRek36&, const TX&) {}

void CalcPIT36Due(int, int, TRek36&, const TX&) {}

} // namespace pit36
