#pragma once
// Whole documents of a PIT-36 set.
#include "ReturnSetFixture.h"
#include "returns/PIT36_12.h"

namespace pit36test {

using namespace Qt::StringLiterals;
using returntest::fixtureText;
using Pit36Set = returntest::ReturnSet<TPolaFormulPIT36_12>;

}   // namespace pit36test
