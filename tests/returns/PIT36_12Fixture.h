#pragma once
// Whole documents of a PIT-36 set.
#include "ReturnSetFixture.h"
#include "returns/PIT36_12.h"

namespace pit36test {

using namespace Qt::StringLiterals;
using returntest::fixtureText;
using Pit36Set = returntest::ReturnSet<TPolaFormulPIT36_12>;

struct Given {
    int field;
    QString value;
};

// A PIT-36 for Year (0: none) with Box of field 6 marked (0: none) and the fields Given
// fixed, as the earlier steps would have left them.
inline TFormulData* returnWith(Pit36Set& T, int Box, std::initializer_list<Given> Fields, int Year = 2007)
{
    TFormulData* doc = T.open(u"PIT36_12"_s);
    if (Box)
        T.check(doc, 6, Box);
    if (Year)
        T.setDate(doc, 5, Year, 12, 31);
    for (const Given& g : Fields) {
        TFormulField* f = T.field(doc, g.field);
        EXPECT_NE(f, nullptr) << g.field;
        if (!f)
            continue;
        f->SetCalcBlocked(true);
        f->SetValue(g.value);
    }
    return doc;
}

}   // namespace pit36test
