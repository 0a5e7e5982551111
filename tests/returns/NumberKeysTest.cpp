// A set copied with number keys (as the clipboard copy writes it) reads back into
// the same fields, the switch groups with their several boxes included.
#include "PIT36_12Fixture.h"

#include "formengine/UDataText.h"

using namespace pit36test;

namespace {

using NumberKeys = Pit36Set;

TEST_F(NumberKeys, EveryValueReadsBackIntoItsOwnField)
{
    for (const QString& name : {u"PIT36_12"_s, u"PIT37_12"_s}) {
        TFormulData* source = open(name);
        check(source, 6, 2);
        set(source, 9, u"SOWA"_s);
        set(source, 23, u"ANNA"_s);
        ASSERT_FALSE(text(source, 6).isEmpty()) << qPrintable(name);

        TStringList lines;
        SaveAllDataToStrings(*source, &lines, false, false, true, true);
        TFormulData* copy = open(name);
        LoadDataFromStrings(*copy, &lines, false, false, true);

        for (TFormulField* f : source->Fields()) {
            const TFormulField* g = copy->Fields().FindByFullSymbol(f->GetFullSymbol());
            ASSERT_NE(g, nullptr) << qPrintable(f->GetFullSymbol());
            EXPECT_EQ(g->GetValueText(), f->GetValueText())
                << qPrintable(name) << " " << qPrintable(f->GetFullSymbol());
        }
        EXPECT_TRUE(field(copy, 6, 2)->GetChecked()) << qPrintable(name);
    }
}

} // namespace
