/*
 * Loads two attachment definitions by name and compares each with a table of position numbers and
 * expected kinds. Both tests hand their table to expectKinds, which also makes sure that no
 * position exists beyond the last one given. What the table cannot express, such as switch counts,
 * the precision of shares and link names, is checked afterwards in the test itself.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "BuiltInDefinition.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

// The built-in PIT/M and PIT/B definitions: every position their modules read or
// write, with the kind it relies on, and the link names shared with the returns
// and the other attachments of the person.
namespace {

using Definition = BuiltInDefinition;

// Both ends belong to the range: span(11, 13) gives 11, 12 and 13.
std::vector<int> span(int First, int Last) { return Positions({{First, Last}}); }

struct TKinds {
    const char* what;
    std::vector<int> fields;
    std::uint8_t kind;
};

// Last is the highest number allowed to exist, which need not be listed in Cases. The ASSERT
// macros need a void function, and a failed one ends this helper, not the test that called it.
void expectKinds(const Definition& D, const std::vector<TKinds>& Cases, int Last)
{
    ASSERT_NE(D.doc, nullptr);
    for (const auto& c : Cases)
        for (const int n : c.fields) {
            const TFormulField* f = D.field(n);
            ASSERT_NE(f, nullptr) << c.what << ": " << n;
            EXPECT_EQ(f->Kind(), c.kind) << c.what << ": " << n;
            EXPECT_FALSE(f->Hidden()) << n;
            // Only amounts have their precision checked here. A round unit of 0.01 or less passes,
            // while 1, used for whole zloty, fails.
            if (c.kind == fkAmount) {
                EXPECT_EQ(f->Decimals(), 2) << "zloty and grosze: " << n;
                EXPECT_LE(f->RoundUnit(), 0.01) << "zloty and grosze: " << n;
            }
        }
    // With Last at 31 this sweeps 32 to 1004 and expects no field at any of them; 1005 is outside
    // the sweep.
    for (int n = Last + 1; n < 1005; ++n)
        EXPECT_EQ(D.field(n), nullptr) << "the paper form ends at " << Last << ": " << n;
}

TEST(PitMDefinition, PositionsHaveTheKindsTheModuleReads)
{
    Definition D(u"PITM_4"_s);
    expectKinds(D,
                {{"identification texts", {1, 3, 4, 6}, fkText},
                 {"year and birth date", {2, 5}, fkDate},
                 {"sources and totals", span(7, 28), fkAmount},
                 {"the parent's part", {30, 31}, fkAmount}},
                31);
    // Position 29 is missing from the table above, between 7 to 28 and 30 to 31, because it is
    // judged by its number of switches.
    ASSERT_NE(D.field(29), nullptr);
    EXPECT_EQ(D.field(29)->SwitchCount(), 2) << "the two squares of 29";
    const struct {
        int field;
        QString name;
    } links[] = {{1, u"NIP"_s}, {3, u"nazwisko"_s}, {4, u"imie1"_s}, {5, u"data_ur"_s}, {6, u"pesel"_s}};
    for (const auto& l : links)
        EXPECT_EQ(D.field(l.field)->SymbolList(), l.name) << l.field;
}

TEST(PitBDefinition, PositionsHaveTheKindsTheModuleReads)
{
    Definition D(u"PITB_10"_s);
    std::vector<int> amounts;
    // A table row takes one list, so the five ranges are joined: 3 + 3 + 6 + 6 + 10 gives 28
    // amounts.
    for (const auto& r : {span(11, 13), span(17, 19), span(25, 30), span(36, 41), span(47, 56)})
        amounts.insert(amounts.end(), r.begin(), r.end());
    // The rows name each position from 1 to 56 exactly once; 57 only marks where the form ends.
    expectKinds(D,
                {{"identification texts", {1, 4, 5, 7}, fkText},
                 {"year and birth date", {2, 6}, fkDate},
                 {"number of PIT/B", {3}, fkInteger},
                 {"activities and partnerships", {8, 9, 10, 14, 15, 16, 20, 22, 23, 24, 31, 33, 34, 35, 42, 44, 45, 46},
                  fkText},
                 {"shares", {21, 32, 43}, fkNumber},
                 {"amounts", amounts, fkAmount}},
                57);
    // The shared helper looks at decimals for amounts only, so the shares need their own check.
    for (int n : {21, 32, 43})
        EXPECT_EQ(D.field(n)->Decimals(), 3) << "a share in thousandths of a percent: " << n;
    // Each activity's and partnership's data go with the person's other PIT/B by
    // these names; the module adds the group of the activity.
    const struct {
        // Fields in one row must carry the same name. The blocks repeat at a fixed distance: 8 and
        // 14 are six apart, 20, 31 and 42 eleven apart.
        std::vector<int> fields;
        QString name;
    } links[] = {{{1}, u"NIP"_s},          {{4}, u"nazwisko"_s},     {{5}, u"imie1"_s},
                 {{6}, u"data_ur"_s},      {{7}, u"pesel"_s},        {{8, 14}, u"rodzaj_dz"_s},
                 {{9, 15}, u"regon_dz"_s}, {{10, 16}, u"miejsce_dz"_s}, {{20, 31, 42}, u"nazwa_sp"_s},
                 {{22, 33, 44}, u"nip_sp"_s}, {{23, 34, 45}, u"regon_sp"_s}, {{24, 35, 46}, u"miejsce_sp"_s}};
    for (const auto& l : links)
        for (int n : l.fields)
            EXPECT_EQ(D.field(n)->SymbolList(), l.name) << n;
}

}   // namespace
