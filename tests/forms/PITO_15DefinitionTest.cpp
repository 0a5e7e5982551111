#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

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

struct PitODefinition : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TFormulWindowController window;
    TFormulData* doc = nullptr;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        doc = window.LoadDefinition(u"PITO_15.AFDef"_s, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    TFormulField* field(int Number) const
    {
        return doc->Fields().FindField(QString::number(Number), QString(), false, false, true);
    }
};

std::vector<int> numbers(std::initializer_list<std::pair<int, int>> Ranges)
{
    std::vector<int> out;
    for (const auto& [first, last] : Ranges)
        for (int n = first; n <= last; ++n)
            out.push_back(n);
    return out;
}

TEST_F(PitODefinition, PositionsHaveTheKindsTheModuleReads)
{
    const struct {
        const char* what;
        std::vector<int> fields;
        std::uint8_t kind;
        bool hidden;
    } cases[] = {
        {"identification texts", numbers({{1, 2}, {5, 6}, {8, 10}, {12, 12}}), fkText, false},
        {"year and birth dates", {3, 7, 11}, fkDate, false},
        {"attachment number and children", {4, 34}, fkInteger, false},
        {"deductions from income", numbers({{13, 24}, {26, 29}}), fkAmount, false},
        {"kinds of the further reliefs", {25, 37}, fkText, false},
        {"deductions from tax", numbers({{30, 33}, {35, 36}, {38, 41}}), fkAmount, false},
        {"donees", numbers({{42, 50}, {53, 61}}), fkText, false},
        {"donations", {51, 52, 62, 63}, fkAmount, false},
        {"itemised rehabilitation", numbers({{840, 855}, {860, 875}}), fkAmount, true},
        {"children per month", numbers({{2101, 2112}}), fkInteger, true},
        {"calculator marks", {2120, 2121}, fkText, true},
        {"filing mode", {1005}, fkInteger, true},
    };
    for (const auto& c : cases)
        for (const int n : c.fields) {
            const TFormulField* f = field(n);
            ASSERT_NE(f, nullptr) << c.what << ": " << n;
            EXPECT_EQ(f->Kind(), c.kind) << c.what << ": " << n;
            EXPECT_EQ(f->Hidden(), c.hidden) << c.what << ": " << n;
            if (c.kind == fkAmount) {
                EXPECT_EQ(f->Decimals(), 2) << c.what << ": " << n;
                EXPECT_LE(f->RoundUnit(), 0.01) << "zloty and grosze: " << c.what << ": " << n;
            }
        }
    for (int n = 64; n < 840; ++n)
        EXPECT_EQ(field(n), nullptr) << "the paper form ends at 63: " << n;
}

// The identification fields carry the names the returns link theirs by.
TEST_F(PitODefinition, PersonsShareTheReturnsLinkNames)
{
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
