/*
 * Two table-driven tests look up fields of the loaded definition by position number. The first
 * compares kind and visibility of the listed positions, and for amounts also decimals and
 * rounding; the second compares the link names of matching taxpayer and spouse fields. A number
 * without a field comes back as null, so both tests assert the pointer before they read through
 * it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "BuiltInDefinition.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

// The built-in PIT/O definition: every position the PIT/O module reads or writes,
// with the kind and precision it relies on, the hidden fields behind positions 17,
// 18 and the child relief, and the link names shared with the returns.
namespace {

// The name given to the constructor picks the definition. A fatal failure in SetUp makes gtest
// skip the test body, so the tests can use doc without checking it again.
struct PitODefinition : ::testing::Test, BuiltInDefinition {
    PitODefinition() : BuiltInDefinition(u"PITO_15"_s) {}
    void SetUp() override { ASSERT_NE(doc, nullptr); }
};

TEST_F(PitODefinition, PositionsHaveTheKindsTheModuleReads)
{
    // One kind and one hidden flag hold for all positions of a row. The rows fill each other's
    // gaps: the texts leave out 3, 4, 7 and 11, which the date and integer rows list.
    const struct {
        const char* what;
        std::vector<int> fields;
        std::uint8_t kind;
        bool hidden;
    } cases[] = {
        {"identification texts", Positions({{1, 2}, {5, 6}, {8, 10}, {12, 12}}), fkText, false},
        {"year and birth dates", {3, 7, 11}, fkDate, false},
        {"attachment number and children", {4, 34}, fkInteger, false},
        {"deductions from income", Positions({{13, 24}, {26, 29}}), fkAmount, false},
        {"kinds of the further reliefs", {25, 37}, fkText, false},
        {"deductions from tax", Positions({{30, 33}, {35, 36}, {38, 41}}), fkAmount, false},
        {"donees", Positions({{42, 50}, {53, 61}}), fkText, false},
        {"donations", {51, 52, 62, 63}, fkAmount, false},
        {"itemised rehabilitation", Positions({{840, 855}, {860, 875}}), fkAmount, true},
        {"children per month", Positions({{2101, 2112}}), fkInteger, true},
        {"calculator marks", {2120, 2121}, fkText, true},
        {"filing mode", {1005}, fkInteger, true},
    };
    for (const auto& c : cases)
        for (const int n : c.fields) {
            const TFormulField* f = field(n);
            // A missing field ends the whole test here, while a wrong kind or flag is only
            // recorded and the loops go on.
            ASSERT_NE(f, nullptr) << c.what << ": " << n;
            EXPECT_EQ(f->Kind(), c.kind) << c.what << ": " << n;
            EXPECT_EQ(f->Hidden(), c.hidden) << c.what << ": " << n;
            if (c.kind == fkAmount) {
                EXPECT_EQ(f->Decimals(), 2) << c.what << ": " << n;
                // An upper limit, not an exact value: rounding to whole units would fail, 0.01 or
                // finer passes.
                EXPECT_LE(f->RoundUnit(), 0.01) << "zloty and grosze: " << c.what << ": " << n;
            }
        }
    // Stops at 839, because 840 is the first of the hidden fields the table expects to exist.
    for (int n = 64; n < 840; ++n)
        EXPECT_EQ(field(n), nullptr) << "the paper form ends at 63: " << n;
}

// The identification fields carry the names the returns link theirs by.
TEST_F(PitODefinition, PersonsShareTheReturnsLinkNames)
{
    // The distance between the two numbers varies, 1 to 2 but 5 to 9, so each pair is written out.
    const struct {
        int taxpayer, spouse;
        QString name;
    } pairs[] = {{1, 2, u"NIP"_s}, {5, 9, u"nazwisko"_s}, {6, 10, u"imie1"_s}, {7, 11, u"data_ur"_s},
                 {8, 12, u"pesel"_s}};
    for (const auto& p : pairs) {
        ASSERT_NE(field(p.taxpayer), nullptr);
        ASSERT_NE(field(p.spouse), nullptr);
        EXPECT_EQ(field(p.taxpayer)->SymbolList(), p.name) << p.taxpayer;
        EXPECT_EQ(field(p.spouse)->SymbolList(), p.name) << p.spouse;
    }
}

}   // namespace
