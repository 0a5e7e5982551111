#pragma once
// Whole documents of a PIT-37 set.
#include "ReturnSetFixture.h"
#include "returns/PIT37_12.h"

namespace pit37test {

using namespace Qt::StringLiterals;
using returntest::fixtureText;
using Pit37Set = returntest::ReturnSet<TPolaFormulPIT37_12>;

}   // namespace pit37test
