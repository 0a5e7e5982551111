/*
 * Keeps the field-number tables of seven tax-return modules and answers lookups on them. The
 * constant rows are written as compact ranges; on first use All() expands them into lists owned by
 * one static object, and each TReturnTables holds views into those lists or into the constants.
 * Callers find a module by unit name, then ask FieldProcedureName which procedure belongs to a
 * field, or TabOrderForVariant for the tab order under a chosen variant. The procedure rows are
 * order-sensitive, because a later row covering the same field can replace the answer of an
 * earlier one. The tables stay unchanged once built, which is what lets the tab orders be cached
 * by address, one cache per thread.
 */
#include "returns/UReturnTables.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "formengine/UFormulCalc.h"

namespace returns {

// True when FieldNo lies in at least one of the row's ranges, both ends included. For the row over
// kP36Opp, {312, 314} and {814, 814}, fields 312, 313, 314 and 814 are covered and 315 is not. A
// row without ranges covers nothing.
bool TFieldProcRow::Covers(std::uint16_t FieldNo) const
{
    return std::any_of(Fields.begin(), Fields.end(), [FieldNo](const TFieldRange& R) {
        // The ends are sorted first because a range may be written downwards to express an order,
        // as ExpandRanges allows. A test of First <= FieldNo <= Last alone would find nothing in
        // such a range.
        const auto lo = std::min(R.First, R.Last);
        const auto hi = std::max(R.First, R.Last);
        return FieldNo >= lo && FieldNo <= hi;
    });
}

// Writes the ranges out as single field numbers, in the order of the ranges and, within a range,
// from First towards Last. {1, 2}, {5, 7} gives 1, 2, 5, 6, 7, and a downward {7, 5} gives 7, 6,
// 5. Nothing is sorted and duplicates are not removed, so the order of the ranges is the order of
// the result.
std::vector<std::uint16_t> ExpandRanges(std::span<const TFieldRange> Ranges)
{
    std::vector<std::uint16_t> out;
    for (const TFieldRange& R : Ranges) {
        // A range of one number takes step 1, but the step is never applied, since the loop ends
        // after the first push.
        const int step = R.First <= R.Last ? 1 : -1;
        // The end test stands after the push so that Last itself is included and the loop stops
        // exactly on it. The counter is an int, so a range ending at 65535, or running down to 0,
        // cannot wrap around as a 16-bit counter would.
        for (int n = R.First;; n += step) {
            out.push_back(std::uint16_t(n));
            if (n == R.Last)
                break;
        }
    }
    return out;
}

namespace {

// Captions keep the definition files' line-break mark (byte 0xFF in Windows-1250).
struct TSubFieldRow {
    // Number of the form position that the row divides. Rows with the same Parent stand together,
    // and their sequence is not always that of the labels: position 44 of PIT-37 starts with 44g
    // and 44h.
    std::uint16_t Parent;
    // Number of the field holding the part. It may equal Parent: rows such as {135, 335} and {135,
    // 135} offer the full amount as 135a next to position 135 itself. There is no fixed offset
    // from the parent: 42a is 442, 49a is 349 and 89a of PIT-37 is 299, so the number has to be
    // looked up.
    std::uint16_t Sub;
    // Short name of the part as printed on the form. The letter does not follow the field number:
    // in PIT-36, 75a is field 376, 75b is 377 and 75c is 375.
    const char16_t* Label;
    // Long description, repeating the label at its start. Neighbouring literals join into one
    // string, so a caption written in several pieces is a single text with U+02D9 at its line
    // breaks.
    const char16_t* Caption;
};

using C = TFieldProcCondition;

// --- Field procedures ---------------------------------------------------------

constexpr TFieldRange kP36Addr[] = {{13, 21}};
// The spouse's address block, nine fields like the taxpayer's 13 to 21. It has its own range
// because its row names a second procedure for the module's scan to choose.
constexpr TFieldRange kP36SpouseAddr[] = {{26, 34}};
// Position 149 together with its parts 149a, 149b and 149c, so the question belongs to the total
// as well as to each part. kP36LossMal is the spouse's counterpart around position 150.
constexpr TFieldRange kP36LossPod[] = {{149, 149}, {449, 449}, {749, 749}, {849, 849}};
constexpr TFieldRange kP36LossMal[] = {{150, 150}, {450, 450}, {750, 750}, {850, 850}};
constexpr TFieldRange kP36Advances[] = {{184, 184}};
// Three neighbouring positions plus field 814, which is the part 314a of the last one. The OPP
// ranges of the other returns have the same shape: three numbers in a row, then the sub-field of
// the third.
constexpr TFieldRange kP36Opp[] = {{312, 314}, {814, 814}};
// Field 442 is sub-field 42a, costs of a single employment. The same number stands in kP36ZG, so
// two rows of kP36Procs cover it and their order decides.
constexpr TFieldRange kP36CostPod[] = {{442, 442}};
// Fields 444 and 445 are 42c and 42d, the two commuting parts that carry a limit. The part proved
// by tickets, 42e in field 446, is left out.
constexpr TFieldRange kP36SeparationPod[] = {{444, 445}};
// Sub-fields 61c and 61a. Field 467 is also in kP36ZG, so its answer changes when a PIT/ZG is
// present.
constexpr TFieldRange kP36PersonalPod[] = {{461, 461}, {467, 467}};
constexpr TFieldRange kP36CostMal[] = {{485, 485}};
constexpr TFieldRange kP36SeparationMal[] = {{487, 488}};
// Sub-fields 104c and 104a, the spouse's match of 461 and 467. Field 510 is repeated in
// kP36PartnerZG.
constexpr TFieldRange kP36PersonalMal[] = {{504, 504}, {510, 510}};
// Taxpayer's income positions and some of their sub-fields that lead to InfoZG. Fields 442 and 467
// also belong to rows with a procedure of their own; 468 belongs to this range alone, so it has no
// procedure without a PIT/ZG.
constexpr TFieldRange kP36ZG[] = {{41, 42},   {49, 50},   {60, 61},   {65, 66},   {70, 71},   {75, 76}, {349, 349},
                                  {375, 377}, {442, 442}, {467, 468}};
// The spouse's positions, 43 above the taxpayer's: 41 and 42 become 84 and 85, 75 and 76 become
// 118 and 119. The sub-fields keep the same shift: 349 becomes 392, 375 to 377 become 418 to 420,
// and 442, 467 and 468 become 485, 510 and 511. A change to one list normally needs the same
// change in the other.
constexpr TFieldRange kP36PartnerZG[] = {{84, 85},   {92, 93},   {103, 104}, {108, 109}, {113, 114}, {118, 119},
                                         {392, 392}, {418, 420}, {485, 485}, {510, 511}};

// Row order matters here, because FieldProcedureName lets a later matching row replace an earlier
// one. The two InfoZG rows must stay last: field 442 first gets InfoPIT36_KosztySP_pod and then
// InfoZG if a PIT/ZG is present. With the rows swapped, the cost procedure would win in every case
// and InfoZG would never be reached from 442, 467, 485 or 510.
constexpr TFieldProcRow kP36Procs[] = {
    {kP36Addr, "CzyAdres36", nullptr, C::ModuleScan},
    {kP36SpouseAddr, "CzyAdres36M", "CzyAdresMalzonka", C::ModuleScan},
    {kP36LossPod, "PytaniePIT36_UtrataPrawDoOdliczen_pod", nullptr, C::Always},
    {kP36LossMal, "PytaniePIT36_UtrataPrawDoOdliczen_mal", nullptr, C::Always},
    {kP36Advances, "PytaniePIT36_SumaWplaconychZaliczek", nullptr, C::Always},
    {kP36Opp, "PytanieOPP", nullptr, C::UnlessFeaturedOPPOnly},
    {kP36CostPod, "InfoPIT36_KosztySP_pod", nullptr, C::Always},
    {kP36SeparationPod, "PytanieDodatekZaRozlake_pod", nullptr, C::Always},
    {kP36PersonalPod, "InfoPIT36_KosztyDzialOsob_pod", nullptr, C::Always},
    {kP36CostMal, "InfoPIT36_KosztySP_mal", nullptr, C::Always},
    {kP36SeparationMal, "PytanieDodatekZaRozlake_mal", nullptr, C::Always},
    {kP36PersonalMal, "InfoPIT36_KosztyDzialOsob_mal", nullptr, C::Always},
    {kP36ZG, "InfoZG", nullptr, C::PitZGPresent},
    {kP36PartnerZG, "InfoZG", nullptr, C::PartnerPitZGPresent},
};

constexpr TFieldRange kP36LAddr[] = {{11, 19}};
// One position, against which the procedure about the sum of paid advances is set; the PIT-36
// counterpart is 184.
constexpr TFieldRange kP36LAdvances[] = {{55, 55}};
constexpr TFieldRange kP36LOpp[] = {{108, 110}, {410, 410}};
// Sub-fields 36a and 36b only. Position 36 itself is not listed, whereas the PIT-36 ranges do
// include their positions 149 and 150.
constexpr TFieldRange kP36LLoss[] = {{436, 436}, {536, 536}};

// No field occurs in two of these rows, so their order has no effect, unlike in kP36Procs.
constexpr TFieldProcRow kP36LProcs[] = {
    {kP36LAddr, "CzyAdres36L", nullptr, C::ModuleScan},
    {kP36LAdvances, "PytaniePIT36L_SumaZaliczekWplaconych", nullptr, C::Always},
    {kP36LOpp, "PytanieOPP", nullptr, C::UnlessFeaturedOPPOnly},
    {kP36LLoss, "PytaniePIT36L_OdliczeniaDoKtorychUtraconoPrawo", nullptr, C::Always},
};

constexpr TFieldRange kP37Addr[] = {{13, 21}};
constexpr TFieldRange kP37SpouseAddr[] = {{26, 34}};
// Positions 124 to 126 and 326, which is 126a.
constexpr TFieldRange kP37Opp[] = {{124, 126}, {326, 326}};
constexpr TFieldRange kP37CostPod[] = {{436, 436}};
// Sub-fields 36c and 36d, the limited commuting costs; they correspond to 444 and 445 in PIT-36,
// so the same numbers must not be carried from one form to the other.
constexpr TFieldRange kP37SeparationPod[] = {{438, 439}};
// Sub-fields 44a and 44g. Number 444 means something else in PIT-36, where it is 42c; field
// numbers have a meaning only within their own module.
constexpr TFieldRange kP37PersonalPod[] = {{444, 444}, {450, 450}};
constexpr TFieldRange kP37CostMal[] = {{463, 463}};
constexpr TFieldRange kP37SeparationMal[] = {{465, 466}};
constexpr TFieldRange kP37PersonalMal[] = {{471, 471}, {477, 477}};

// The procedure names differ from those of PIT-36 even where the question is alike, for example
// PytanieCzyRozlaka_pod here and PytanieDodatekZaRozlake_pod there. PytanieOPP and
// CzyAdresMalzonka are named in both. There are no InfoZG rows, and no two rows share a field.
constexpr TFieldProcRow kP37Procs[] = {
    {kP37Addr, "CzyAdres37", nullptr, C::ModuleScan},
    {kP37SpouseAddr, "CzyAdres37M", "CzyAdresMalzonka", C::ModuleScan},
    {kP37Opp, "PytanieOPP", nullptr, C::UnlessFeaturedOPPOnly},
    {kP37CostPod, "InfoKosztySP_pod", nullptr, C::Always},
    {kP37SeparationPod, "PytanieCzyRozlaka_pod", nullptr, C::Always},
    {kP37PersonalPod, "InfoKosztyDzialOsob_pod", nullptr, C::Always},
    {kP37CostMal, "InfoKosztySP_mal", nullptr, C::Always},
    {kP37SeparationMal, "PytanieCzyRozlaka_mal", nullptr, C::Always},
    {kP37PersonalMal, "InfoKosztyDzialOsob_mal", nullptr, C::Always},
};

constexpr TFieldRange kP38Addr[] = {{11, 19}};
constexpr TFieldRange kP38Opp[] = {{60, 62}, {362, 362}};

// The return of one person: there is an address row for the taxpayer and none for a spouse, and
// the OPP row is the other one.
constexpr TFieldProcRow kP38Procs[] = {
    {kP38Addr, "CzyAdresP38", nullptr, C::ModuleScan},
    {kP38Opp, "PytanieOPP", nullptr, C::UnlessFeaturedOPPOnly},
};

// Ten fields, one more than the nine of the address blocks in the other returns.
constexpr TFieldRange kP28Addr[] = {{11, 20}};
constexpr TFieldRange kP28Months[] = {{108, 108}};
constexpr TFieldRange kP28Opp[] = {{136, 138}, {438, 438}};

// The address question waits on the module's scan, the question on field 108 is unconditional, and
// the OPP question falls away when only the featured OPP is allowed.
constexpr TFieldProcRow kP28Procs[] = {
    {kP28Addr, "CzyAdresPIT28", nullptr, C::ModuleScan},
    {kP28Months, "CzySumaMiesPIT28", nullptr, C::Always},
    {kP28Opp, "PytanieOPP", nullptr, C::UnlessFeaturedOPPOnly},
};

// --- Tax-office choice lists ----------------------------------------------------

constexpr std::uint16_t kP36Choice[] = {7, 369};
// A one-element array rather than a plain number, so that every module passes the same kind of
// list to TModuleData. Modules with a second field, such as PIT-37 with 7 and 322, simply have two
// elements.
constexpr std::uint16_t kP36LChoice[] = {5};
// Field 322 is also among the numbers taken out of the tab order for variant 4, as 369 is for
// PIT-36. If one of these numbers changes, makeTabOrderForVariant has to change with it.
constexpr std::uint16_t kP37Choice[] = {7, 322};
constexpr std::uint16_t kP38Choice[] = {5};
constexpr std::uint16_t kP28Choice[] = {5, 434};

// --- Orders and sub-fields ------------------------------------------------------

constexpr TFieldRange kP36Order[] = {{1, 40}, {541, 577}, {442, 447}, {41, 45}, {46, 48}, {349, 350}, {49, 52}, {353, 354}, {53, 54}, {355, 356}, {55, 59}, {60, 60}, {461, 468}, {61, 74}, {376, 377}, {375, 375}, {75, 83}, {584, 620}, {485, 490}, {84, 88}, {89, 91}, {392, 393}, {92, 95}, {396, 397}, {96, 97}, {398, 399}, {98, 102}, {103, 103}, {504, 511}, {104, 117}, {419, 420}, {418, 418}, {118, 126}, {127, 132}, {333, 333}, {133, 134}, {335, 335}, {135, 135}, {336, 336}, {136, 141}, {341, 342}, {142, 145}, {345, 346}, {146, 148}, {449, 449}, {749, 749}, {849, 849}, {149, 149}, {450, 450}, {750, 750}, {850, 850}, {150, 166}, {867, 867}, {877, 877}, {167, 167}, {868, 868}, {878, 878}, {168, 168}, {169, 169}, {370, 370}, {170, 170}, {371, 371}, {171, 310}, {359, 359}, {369, 369}, {311, 313}, {814, 814}, {314, 317}, {404, 407}};
// Each sub-field listed in kP36LSub stands before its position: 323 to 325 before 23, 424 and 524
// before 24, 436 and 536 before 36. A new sub-field belongs in front of its parent in the same
// way. Fields 404 to 407 close the list.
constexpr TFieldRange kP36LOrder[] = {{1, 22}, {323, 325}, {424, 424}, {524, 524}, {23, 32}, {133, 133}, {233, 233}, {333, 333}, {33, 33}, {334, 334}, {34, 35}, {436, 436}, {536, 536}, {36, 45}, {346, 346}, {46, 47}, {348, 348}, {48, 109}, {410, 410}, {110, 112}, {404, 407}};
// Sub-fields again precede their positions, for example 299 and 300 before 89 and 90. Fields 404
// to 407 do not close the list here as they do in the PIT-36, PIT-36L and PIT-38 orders; they
// stand after 125, ahead of 326 and 126.
constexpr TFieldRange kP37Order[] = {{1, 35}, {436, 441}, {36, 43}, {444, 451}, {44, 62}, {463, 468}, {63, 70}, {471, 478}, {71, 88}, {299, 300}, {89, 95}, {96, 103}, {314, 315}, {104, 122}, {222, 222}, {322, 322}, {123, 125}, {404, 407}, {326, 326}, {126, 129}};
// Both parts of a position come first: 322 and 323 before 22, then 423 and 424 before 23, then 332
// before 32 and 362 before 62.
constexpr TFieldRange kP38Order[] = {{1, 21}, {322, 323}, {22, 22}, {423, 424}, {23, 23}, {24, 31}, {332, 332}, {32, 61}, {362, 362}, {62, 64}, {404, 407}};
// The two parts of each rate precede its position, so 221 and 321 come before 21. Field 204 is an
// exception and follows 104, because it states how much of 104 is exempt rather than a part from
// which 104 is built. Fields 108 to 110 are also out of numeric order, placed after 111 to 122.
constexpr TFieldRange kP28Order[] = {{1, 20}, {221, 221}, {321, 321}, {222, 222}, {322, 322}, {223, 223}, {323, 323}, {224, 224}, {324, 324}, {225, 225}, {325, 325}, {226, 226}, {326, 326}, {21, 27}, {228, 228}, {328, 328}, {229, 229}, {329, 329}, {230, 230}, {330, 330}, {231, 231}, {331, 331}, {232, 232}, {332, 332}, {233, 233}, {333, 333}, {28, 37}, {238, 238}, {338, 338}, {239, 239}, {339, 339}, {240, 240}, {340, 340}, {241, 241}, {341, 341}, {242, 242}, {342, 342}, {243, 243}, {343, 343}, {38, 98}, {199, 199}, {99, 104}, {204, 204}, {105, 107}, {111, 122}, {108, 110}, {123, 133}, {433, 433}, {434, 434}, {134, 134}, {438, 438}, {135, 141}};
// Runs in triples of taxed part, exempt part and position: 210, 310, 10, then 211, 311, 11, up to
// 215, 315, 15. Fields 2 to 9 come at the very end although their numbers are low.
constexpr TFieldRange kP28AOrder[] = {{1, 1}, {210, 210}, {310, 310}, {10, 10}, {211, 211}, {311, 311}, {11, 11}, {212, 212}, {312, 312}, {12, 12}, {213, 213}, {313, 313}, {13, 13}, {214, 214}, {314, 314}, {14, 14}, {215, 215}, {315, 315}, {15, 15}, {16, 24}, {2, 9}};
// The same triples as in kP28AOrder, in five blocks of six rates. Positions 24 and 66 are moved
// behind 31 to 36 and 73 to 78, so the list must not be put into numeric order.
constexpr TFieldRange kP28BOrder[] = {{1, 23}, {225, 225}, {325, 325}, {25, 25}, {226, 226}, {326, 326}, {26, 26}, {227, 227}, {327, 327}, {27, 27}, {228, 228}, {328, 328}, {28, 28}, {229, 229}, {329, 329}, {29, 29}, {230, 230}, {330, 330}, {30, 30}, {31, 36}, {24, 24}, {37, 37}, {238, 238}, {338, 338}, {38, 38}, {239, 239}, {339, 339}, {39, 39}, {240, 240}, {340, 340}, {40, 40}, {241, 241}, {341, 341}, {41, 41}, {242, 242}, {342, 342}, {42, 42}, {243, 243}, {343, 343}, {43, 43}, {44, 65}, {267, 267}, {367, 367}, {67, 67}, {268, 268}, {368, 368}, {68, 68}, {269, 269}, {369, 369}, {69, 69}, {270, 270}, {370, 370}, {70, 70}, {271, 271}, {371, 371}, {71, 71}, {272, 272}, {372, 372}, {72, 72}, {73, 78}, {66, 66}, {79, 79}, {280, 280}, {380, 380}, {80, 80}, {281, 281}, {381, 381}, {81, 81}, {282, 282}, {382, 382}, {82, 82}, {283, 283}, {383, 383}, {83, 83}, {284, 284}, {384, 384}, {84, 84}, {285, 285}, {385, 385}, {85, 85}, {86, 91}, {292, 292}, {392, 392}, {92, 92}, {293, 293}, {393, 393}, {93, 93}, {294, 294}, {394, 394}, {94, 94}, {295, 295}, {395, 395}, {95, 95}, {296, 296}, {396, 396}, {96, 96}, {297, 297}, {397, 397}, {97, 97}, {98, 103}};
// Tab order, which differs from the order above: positions such as 23 are visited themselves and
// their sub-fields 323 to 325 are not listed. The extra field 133 is visited between 32 and 33.
constexpr TFieldRange kP36LTabRanges[] = {{1, 32}, {133, 133}, {33, 112}};
// The positions 1 to 64 in plain sequence, with no sub-field number among them.
constexpr TFieldRange kP38TabRanges[] = {{1, 64}};
// For the rates, the sub-fields replace the position: 221 and 321 are listed and 21 is not,
// likewise for 22 to 26, 28 to 33 and 38 to 43. Position 27 has no parts and is listed itself.
// Positions 99, 104 and 138 do stay, next to their sub-fields 199, 204 and 438.
constexpr TFieldRange kP28TabRanges[] = {{1, 20}, {221, 221}, {321, 321}, {222, 222}, {322, 322}, {223, 223}, {323, 323}, {224, 224}, {324, 324}, {225, 225}, {325, 325}, {226, 226}, {326, 326}, {27, 27}, {228, 228}, {328, 328}, {229, 229}, {329, 329}, {230, 230}, {330, 330}, {231, 231}, {331, 331}, {232, 232}, {332, 332}, {233, 233}, {333, 333}, {34, 37}, {238, 238}, {338, 338}, {239, 239}, {339, 339}, {240, 240}, {340, 340}, {241, 241}, {341, 341}, {242, 242}, {342, 342}, {243, 243}, {343, 343}, {44, 98}, {199, 199}, {99, 104}, {204, 204}, {105, 107}, {111, 122}, {108, 110}, {123, 133}, {433, 433}, {434, 434}, {134, 137}, {438, 438}, {138, 141}};
// Positions 10 to 15 are absent because their pairs, 210 and 310 to 215 and 315, take their
// places. Unlike in kP28AOrder, fields 2 to 9 are visited at the start.
constexpr TFieldRange kP28ATabRanges[] = {{1, 9}, {210, 210}, {310, 310}, {211, 211}, {311, 311}, {212, 212}, {312, 312}, {213, 213}, {313, 313}, {214, 214}, {314, 314}, {215, 215}, {315, 315}, {16, 24}};
// Each position with parts is replaced by its pair, so 25 appears as 225 and 325. Positions 24 and
// 66 keep the late places they have in kP28BOrder.
constexpr TFieldRange kP28BTabRanges[] = {{1, 23}, {225, 225}, {325, 325}, {226, 226}, {326, 326}, {227, 227}, {327, 327}, {228, 228}, {328, 328}, {229, 229}, {329, 329}, {230, 230}, {330, 330}, {31, 36}, {24, 24}, {37, 37}, {238, 238}, {338, 338}, {239, 239}, {339, 339}, {240, 240}, {340, 340}, {241, 241}, {341, 341}, {242, 242}, {342, 342}, {243, 243}, {343, 343}, {44, 65}, {267, 267}, {367, 367}, {268, 268}, {368, 368}, {269, 269}, {369, 369}, {270, 270}, {370, 370}, {271, 271}, {371, 371}, {272, 272}, {372, 372}, {73, 78}, {66, 66}, {79, 79}, {280, 280}, {380, 380}, {281, 281}, {381, 381}, {282, 282}, {382, 382}, {283, 283}, {383, 383}, {284, 284}, {384, 384}, {285, 285}, {385, 385}, {86, 91}, {292, 292}, {392, 392}, {293, 293}, {393, 393}, {294, 294}, {394, 394}, {295, 295}, {395, 395}, {296, 296}, {396, 396}, {297, 297}, {397, 397}, {98, 103}};
// The full PIT-36 tab order, with both spouses. Some positions are replaced by the field 500
// higher: 541 stands for 41, 550 for 50, 584 for 84. The ranges are split around those numbers, so
// {42, 49}, {550, 550}, {51, 59} visits 49, 550, 51. Joining them into {42, 59} would bring back
// 50 in place of 550.
constexpr TFieldRange kP36TabARanges[] = {{1, 2}, {5, 40}, {541, 541}, {42, 49}, {550, 550}, {51, 59}, {560, 560}, {61, 64}, {565, 566}, {67, 69}, {570, 571}, {72, 75}, {576, 576}, {77, 83}, {584, 584}, {85, 92}, {593, 593}, {94, 102}, {603, 603}, {104, 107}, {608, 609}, {110, 112}, {613, 614}, {115, 118}, {619, 619}, {120, 132}, {333, 333}, {133, 141}, {341, 342}, {142, 145}, {345, 346}, {146, 310}, {359, 359}, {369, 369}, {311, 317}};
// The order for a return without a spouse, written out in full instead of being derived from the
// list above. The spouse's address and income, 22 to 34 and 84 to 126, are gone, and where the two
// persons alternate only the taxpayer's number is kept, as with 149 without 150. A field added to
// the full order must be added here too if the taxpayer alone can fill it.
constexpr TFieldRange kP36TabBRanges[] = {{1, 1}, {5, 21}, {35, 39}, {541, 541}, {42, 49}, {550, 550}, {51, 59}, {560, 560}, {61, 64}, {565, 566}, {67, 69}, {570, 571}, {72, 75}, {576, 576}, {77, 83}, {127, 127}, {129, 129}, {131, 131}, {333, 333}, {133, 133}, {135, 135}, {137, 137}, {139, 139}, {141, 141}, {341, 342}, {142, 142}, {144, 145}, {345, 346}, {146, 147}, {149, 149}, {151, 151}, {153, 153}, {155, 155}, {157, 157}, {159, 159}, {161, 162}, {164, 167}, {169, 170}, {172, 172}, {174, 178}, {180, 185}, {187, 187}, {189, 189}, {191, 191}, {193, 193}, {195, 195}, {197, 197}, {199, 212}, {225, 236}, {249, 260}, {273, 284}, {297, 310}, {359, 359}, {369, 369}, {311, 315}, {317, 317}};
// The 153 numbers of the full PIT-37 order. Sub-fields stand in for positions 36, 44, 63 and 71;
// for 44 and 71 the last two come first, 450 and 451 before 444 to 449, as in the rows of kP37Sub.
// makeTabOrderForVariant copies this list into a buffer of 154 entries, which leaves at least one
// zero at the end.
constexpr TFieldRange kP37TabRanges[] = {{1, 2}, {5, 35}, {436, 441}, {37, 43}, {450, 451}, {444, 449}, {45, 62}, {463, 468}, {64, 70}, {477, 478}, {471, 476}, {72, 122}, {222, 222}, {322, 322}, {123, 129}};
// Sub-fields of PIT-36, the taxpayer's rows mostly mirrored by the spouse's. The limits in the
// captions, such as max 1302 zł, are fixed text and do not follow the year, so they need editing
// by hand when amounts change. Fields 442 to 445 run in the same sequence as kinds 1 to 4 of
// GetEmploymentCostLimit: one employment, several, one with commuting, several with commuting.
constexpr TSubFieldRow kP36Sub[] = {
    {42, 442, u"42a", u"42a. Koszty uzyskania przychodu z jednego stosunku pracy (jeden PIT-11) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {42, 443, u"42b", u"42b. Koszty uzyskania przychodu z wielu stosunków pracy (wiele PIT-11) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {42, 444, u"42c", u"42c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej" u"\u02D9" u"miejscowości (jeden PIT-11) max 1627,56 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {42, 445, u"42d", u"42d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej" u"\u02D9" u"miejscowości (wiele PIT-11) max 2441,54 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {42, 446, u"42e", u"42e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd" u"\u02D9" u"z innej miejscowości udokumentowany biletami imiennymi" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {42, 447, u"42f", u"42f. Inne koszty uzyskania przychodu - nielimitowane" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {49, 349, u"49a", u"49a. Przychód z pozarolniczej działalności gospodarczej"},
    {49, 350, u"49b", u"49b. Kwoty zwiększające przychód z tytułu utraty przez podatnika" u"\u02D9" u" prawa do ulg inwestycyjnych, w związku z art.7 ust.19 i 20 ustawy z" u"\u02D9" u" dnia 9 listopada 2000 r. (Dz.U. Nr 104, poz.1104, z późn. zm.)"},
    {53, 353, u"53a", u"53a. Suma należnych zaliczek." u"\u02D9" u"Uwaga! Zaliczki z najmu i działalności gosp. należy wpisać jako jedną kwotę w poz.53a lub poz.69 - patrz objaśnienia." u"\u02D9" u"(wybierz właściwe podpole!)"},
    {53, 354, u"53b", u"53b. Kwota zaliczek, jeśli podatnik obliczał zaliczkę metodą uproszczoną " u"\u02D9" u"lub korzystał w roku podatkowym ze zwolnienia (art.44 ust.7a ustawy)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {55, 355, u"55a", u"55a. Przychód podatnika nieprowadzącego ksiąg" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {55, 356, u"55b", u"55b. Przychód podatnika prowadzącego księgi," u"\u02D9" u"w kolumnie tej również należy wykazać kwoty zwiększające przychód z tytułu utraty przez podatnika prawa do ulg inwestycyjnych, w związku z art.7 ust.19 i 20 ustawy z dnia 9 listopada 2000 r. (Dz.U. Nr 104, poz. 1104, z późn. zm.)."},
    {98, 398, u"98a", u"98a. Przychód małżonka nieprowadzącego ksiąg" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {98, 399, u"98b", u"98b. Przychód małżonka prowadzącego księgi," u"\u02D9" u"w kolumnie tej również należy wykazać kwoty zwiększające przychód z tytułu utraty przez małżonka prawa do ulg inwestycyjnych, w związku z art.7 ust.19 i 20 ustawy z dnia 9 listopada 2000 r. (Dz.U. Nr 104, poz. 1104, z późn. zm.)."},
    {61, 467, u"61a", u"61a. Koszty uzyskania przychodu - art.13 pkt 2, 4, 6, 8 ustawy" u"\u02D9" u"(jeśli podatnik otrzymał jeden lub więcej PIT-11 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 468, u"61b", u"61b. Koszty uzyskania przychodu (jeśli podatnik otrzymał PIT-40 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 461, u"61c", u"61c. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 462, u"61d", u"61d. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 463, u"61e", u"61e. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 464, u"61f", u"61f. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 465, u"61g", u"61g. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {61, 466, u"61h", u"61h. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {75, 376, u"75a", u"75a. Emerytury - renty zagraniczne nieubruttowione stosownie do art.55 ust.6 ustawy" u"\u02D9" u"(prawo do emer. - renty i obowiązek podatkowy istniał w dniu 1 stycznia 1992 r. lub po tym dniu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {75, 377, u"75b", u"75b. Emerytury - renty zagraniczne, do których nie stosuje się art.55 ust.6 ustawy" u"\u02D9" u"(prawo do emer. - renty i obowiązek podatkowy istniały przed dniem 1 stycznia 1992 r.)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {75, 375, u"75c", u"75c. Inne źródła, niewymienione w wierszach od 1 do 7 i w podpolach 75a i 75b" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 485, u"85a", u"85a. Koszty uzyskania przychodu z jednego stosunku pracy (jeden PIT-11) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 486, u"85b", u"85b. Koszty uzyskania przychodu z wielu stosunków pracy (wiele PIT-11) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 487, u"85c", u"85c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej" u"\u02D9" u"miejscowości (jeden PIT-11) max 1627,56 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 488, u"85d", u"85d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej" u"\u02D9" u"miejscowości (wiele PIT-11) max 2441,54 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 489, u"85e", u"85e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd" u"\u02D9" u"z innej miejscowości udokumentowany biletami imiennymi" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {85, 490, u"85f", u"85f. Inne koszty nielimitowane uzyskania przychodu" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {92, 392, u"92a", u"92a. Pozarolnicza działalność gospodarcza"},
    {92, 393, u"92b", u"92b. Kwoty zwiększające przychód z tytułu utraty przez małżonka" u"\u02D9" u" prawa do ulg inwestycyjnych, w związku z art.7 ust.19 i 20 ustawy z" u"\u02D9" u" dnia 9 listopada 2000 r. (Dz.U. Nr 104, poz.1104, z późn. zm.)"},
    {96, 396, u"96a", u"96a. Suma należnych zaliczek małżonka." u"\u02D9" u"Uwaga! Zaliczki z najmu i działalności gosp. należy wpisać jako jedną kwotę w poz.96a lub poz.112 - patrz objaśnienia." u"\u02D9" u"(wybierz właściwe podpole!)"},
    {96, 397, u"96b", u"96b. Kwota zaliczek, jeśli małżonek obliczał zaliczkę metodą uproszczoną " u"\u02D9" u"lub korzystał w roku podatkowym ze zwolnienia (art.44 ust.7a ustawy)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 510, u"104a", u"104a. Koszty uzyskania przychodu - art.13 pkt 2, 4, 6, 8 ustawy" u"\u02D9" u"(jeśli podatnik otrzymał jeden lub więcej PIT-11 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 511, u"104b", u"104b. Koszty uzyskania przychodu (jeśli podatnik otrzymał PIT-40 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 504, u"104c", u"104c. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 505, u"104d", u"104d. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 506, u"104e", u"104e. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 507, u"104f", u"104f. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 508, u"104g", u"104g. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {104, 509, u"104h", u"104h. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {118, 419, u"118a", u"118a. Emerytury - renty zagraniczne nieubruttowione stosownie do art.55 ust.6 ustawy" u"\u02D9" u"(prawo do emer. - renty i obowiązek podatkowy istniał w dniu 1 stycznia 1992 r. lub po tym dniu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {118, 420, u"118b", u"118b. Emerytury - renty zagraniczne, do których nie stosuje się art.55 ust.6 ustawy" u"\u02D9" u"(prawo do emer. - renty i obowiązek podatkowy istniały przed dniem 1 stycznia 1992 r.)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {118, 418, u"118c", u"118c. Inne źródła, niewymienione w wierszach od 1 do 7 i w podpolach 118a i 118b" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {135, 335, u"135a", u"135a. Składki na ubezpieczenia społeczne podatnika"},
    {135, 135, u"135", u"135. Składki na ubezpieczenia społeczne podatnika - w wysokości nieprzekraczającej dochodu"},
    {136, 336, u"136a", u"136a. Składki na ubezpieczenia społeczne małżonka"},
    {136, 136, u"136", u"136. Składki na ubezpieczenia społeczne małżonka - w wysokości nieprzekraczającej dochodu"},
    {141, 141, u"141", u"141. Odsetki od kredytu (pożyczki) mieszkaniowego"},
    {141, 341, u"141a", u"141a. Odsetki od kredytu (pożyczki) mieszkaniowego przypadające na podatnika"},
    {141, 342, u"141b", u"141b. Odsetki od kredytu (pożyczki) mieszkaniowego przypadające na małżonka"},
    {145, 145, u"145", u"145. Wydatki mieszkaniowe do odliczenia w roku podatkowym"},
    {145, 345, u"145a", u"145a. Wydatki mieszkaniowe przypadające na podatnika do odliczenia w roku podatkowym"},
    {145, 346, u"145b", u"145b. Wydatki mieszkaniowe przypadające na małżonka do odliczenia w roku podatkowym"},
    {149, 449, u"149a", u"149a. Utrata prawa podatnika do odliczeń z pozarolniczej działalności gospodarczej"},
    {149, 749, u"149b", u"149b. Utrata prawa podatnika do odliczeń z działów specjalnych produkcji rolnej"},
    {149, 849, u"149c", u"149c. Utrata prawa podatnika do zwolnienia z " u"\u02D9" u"pozarolniczej dział. gosp. - na podst. przepisów wykonawczych do " u"\u02D9" u"ustawy z dnia 20 października 1994 r. o spec. strefach ekonom."},
    {150, 450, u"150a", u"150a. Utrata prawa małżonka do odliczeń z pozarolniczej działalności gospodarczej"},
    {150, 750, u"150b", u"150b. Utrata prawa małżonka do odliczeń z działów specjalnych produkcji rolnej"},
    {150, 850, u"150c", u"150c. Utrata prawa małżonka do zwolnienia z " u"\u02D9" u"pozarolniczej dział. gosp. - na podst. przepisów wykonawczych do " u"\u02D9" u"ustawy z dnia 20 października 1994 r. o spec. strefach ekonom."},
    {167, 867, u"167a", u"167a. Dochód podatnika uzyskany za granicą przeliczony na złote"},
    {167, 877, u"167b", u"167b. Podatek podatnika zapłacony za granicą przeliczony na złote"},
    {167, 167, u"167", u"167. Podatek podatnika możliwy do odliczenia przeliczony na złote"},
    {168, 868, u"168a", u"168a. Dochód małżonka uzyskany za granicą przeliczony na złote"},
    {168, 878, u"168b", u"168b. Podatek małżonka zapłacony za granicą przeliczony na złote"},
    {168, 168, u"168", u"168. Podatek małżonka możliwy do odliczenia przeliczony na złote"},
    {170, 370, u"170a", u"170a. Składka na ubezpieczenie zdrowotne podatnika " u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne podatnika, o którą zmniejsza się podatek, " u"\u02D9" u"nie może przekroczyć 7,75% podstawy wymiaru tej składki."},
    {170, 170, u"170", u"170. Składka na ubezpieczenie zdrowotne podatnika - w wysokości nieprzekraczającej podatku"},
    {171, 371, u"171a", u"171a. Składka na ubezpieczenie zdrowotne małżonka" u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne małżonka, o którą zmniejsza się podatek, " u"\u02D9" u"nie może przekroczyć 7,75% podstawy wymiaru tej składki."},
    {171, 171, u"171", u"171. Składka na ubezpieczenie zdrowotne małżonka - w wysokości nieprzekraczającej podatku"},
    {314, 814, u"314a", u"314a. Maksymalna kwota jaką podatnik (i małżonek) chce przekazać dla OPP " u"\u02D9" u"(wypełnić w przypadku wnioskowania niższej kwoty niż limit 1% podatku)"},
    {314, 314, u"314", u"314. Wnioskowana kwota dla OPP (do 1% podatku)"},
};
// Position 33 has the parts 233 and 333, while position 23 has 323 to 325 and 24 has 424 and 524;
// the numbering differs from position to position. Where a row has equal numbers, as {34, 34}, the
// position itself holds the amount after capping and its "a" part the amount before.
constexpr TSubFieldRow kP36LSub[] = {
    {23, 323, u"23a", u"23a. Przychód z pozarolniczej działalności gospodarczej"},
    {23, 324, u"23b", u"23b. Kwoty zwiększające przychód z tytułu utraty przez podatnika" u"\u02D9" u" prawa do ulg inwestycyjnych, w związku z art.7 ust.19 i 20 ustawy z" u"\u02D9" u" dnia 9 listopada 2000 r. (Dz.U. Nr 104, poz.1104, z późn. zm.)"},
    {23, 325, u"23c", u"23c. Przychód uzyskany z zagranicy, o którym mowa w art.30c ust.4 i 5 ustawy" u"\u02D9" u" wykazany w informacji PIT/ZG"},
    {24, 424, u"24a", u"24a. Koszty uzyskania przychodów z pozarolniczej działalności gospodarczej"},
    {24, 524, u"24b", u"24b. Koszty uzyskania przychodów z zagranicy, o których mowa w art.30c ust.4 i 5 ustawy" u"\u02D9" u" wykazanych w informacji PIT/ZG"},
    {33, 233, u"33a", u"33a. Straty z lat ubiegłych z pozarolniczej działalności gospodarczej"},
    {33, 333, u"33b", u"33b. Straty z lat ubiegłych z działów specjalnych produkcji rolnej"},
    {34, 334, u"34a", u"34a. Składki na ubezpieczenia społeczne"},
    {34, 34, u"34", u"34. Składki na ubezpieczenia społeczne - w wysokości nieprzekraczającej" u"\u02D9" u"dochodu pomniejszonego o straty z lat ubiegłych"},
    {48, 348, u"48a", u"48a. Składka na ubezpieczenie zdrowotne " u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne, o którą zmniejsza się podatek, " u"\u02D9" u"nie może przekroczyć 7,75% podstawy wymiaru tej składki"},
    {48, 48, u"48", u"48. Składka na ubezpieczenie zdrowotne - w wysokości nieprzekraczającej podatku"},
    {46, 346, u"46a", u"46a. Podatek zapłacony za granicą przeliczony na złote"},
    {46, 46, u"46", u"46. Podatek możliwy do odliczenia przeliczony na złote"},
    {36, 436, u"36a", u"36a. Utrata prawa do odliczeń z pozarolniczej działalności gospodarczej " u"\u02D9" u"albo utrata prawa do zwolnienia na podst. przepisów wykonawcz." u"\u02D9" u"do ustawy o SSE lub art.21 ust.5b - 5c ustawy"},
    {36, 536, u"36b", u"36b. Utrata prawa do odliczeń z działów specjalnych produkcji rolnej"},
    {110, 410, u"110a", u"110a. Maksymalna kwota jaką podatnik chce przekazać dla OPP " u"\u02D9" u"(wypełnić w przypadku wnioskowania niższej kwoty niż limit 1% podatku)"},
    {110, 110, u"110", u"110. Wnioskowana kwota dla OPP (do 1% podatku)"},
};
// The rows of positions 44 and 71 begin with g and h and go on with a to f, which is also the
// order in which kP37TabRanges visits them. The health and social contributions use numbers of
// their own, 299, 300, 314 and 315, not the parent plus a constant.
constexpr TSubFieldRow kP37Sub[] = {
    {36, 436, u"36a", u"36a. Koszty uzyskania przychodu z jednego stosunku pracy (jeden PIT-11) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {36, 437, u"36b", u"36b. Koszty uzyskania przychodu z wielu stosunków pracy (wiele PIT-11) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {36, 438, u"36c", u"36c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej" u"\u02D9" u"miejscowości (jeden PIT-11) max 1627,56 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {36, 439, u"36d", u"36d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej" u"\u02D9" u"miejscowości (wiele PIT-11) max 2441,54 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {36, 440, u"36e", u"36e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd" u"\u02D9" u"z innej miejscowości udokumentowany imiennymi biletami okresowymi" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {36, 441, u"36f", u"36f. Inne koszty nielimitowane" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 450, u"44g", u"44g. Koszty uzyskania przychodu - art.13 pkt 2, 4, 6, 8 ustawy" u"\u02D9" u"(jeśli podatnik otrzymał jeden lub więcej PIT-11 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 451, u"44h", u"44h. Koszty uzyskania przychodu (jeśli podatnik otrzymał PIT-40 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 444, u"44a", u"44a. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 445, u"44b", u"44b. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 446, u"44c", u"44c. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 447, u"44d", u"44d. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 448, u"44e", u"44e. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {44, 449, u"44f", u"44f. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 463, u"63a", u"63a. Koszty uzyskania przychodu z jednego stosunku pracy (jeden PIT-11) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 464, u"63b", u"63b. Koszty uzyskania przychodu z wielu stosunków pracy (wiele PIT-11) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 465, u"63c", u"63c. Koszty uzyskania przychodu z jednego stosunku pracy + dojazd z innej" u"\u02D9" u"miejscowości (jeden PIT-11) max 1627,56 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 466, u"63d", u"63d. Koszty uzyskania przychodu z wielu stosunków pracy + dojazd z innej" u"\u02D9" u"miejscowości (wiele PIT-11) max 2441,54 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 467, u"63e", u"63e. Koszty uzyskania przychodu z jednego lub wielu stosunków pracy + dojazd" u"\u02D9" u"z innej miejscowości udokumentowany imiennymi biletami okresowymi" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {63, 468, u"63f", u"63f. Inne koszty nielimitowane" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 477, u"71g", u"71g. Koszty uzyskania przychodu - art.13 pkt 2, 4, 6, 8 ustawy" u"\u02D9" u"(jeśli podatnik otrzymał jeden lub więcej PIT-11 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 478, u"71h", u"71h. Koszty uzyskania przychodu (jeśli podatnik otrzymał PIT-40 z tego tytułu)" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 471, u"71a", u"71a. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 472, u"71b", u"71b. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 5 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 473, u"71c", u"71c. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 474, u"71d", u"71d. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 7 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 475, u"71e", u"71e. Koszty uzyskania przychodu od jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(jeden PIT-11 z tego tytułu) max 1302 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {71, 476, u"71f", u"71f. Koszty uzyskania przychodu od więcej niż jednego podmiotu - art.13 pkt 9 ustawy" u"\u02D9" u"(wiele PIT-11 z tego tytułu) max 1953,23 zł" u"\u02D9" u"(wybierz właściwe podpole!)"},
    {89, 299, u"89a", u"89a. Składki na ubezpieczenia społeczne podatnika"},
    {89, 89, u"89", u"89. Składki na ubezpieczenia społeczne podatnika - w wysokości nieprzekraczającej dochodu"},
    {90, 300, u"90a", u"90a. Składki na ubezpieczenia społeczne małżonka"},
    {90, 90, u"90", u"90. Składki na ubezpieczenia społeczne małżonka - w wysokości nieprzekraczającej dochodu"},
    {104, 314, u"104a", u"104a. Składka na ubezpieczenie zdrowotne podatnika " u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne podatnika, o którą zmniejsza się podatek, " u"\u02D9" u"nie może przekroczyć 7,75% podstawy wymiaru tej składki."},
    {104, 104, u"104", u"104. Składka na ubezpieczenie zdrowotne podatnika - w wysokości nieprzekraczającej podatku"},
    {105, 315, u"105a", u"105a. Składka na ubezpieczenie zdrowotne małżonka" u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne małżonka, o którą zmniejsza się podatek, " u"\u02D9" u"nie może przekroczyć 7,75% podstawy wymiaru tej składki."},
    {105, 105, u"105", u"105. Składka na ubezpieczenie zdrowotne małżonka - w wysokości nieprzekraczającej podatku"},
    {126, 326, u"126a", u"126a. Maksymalna kwota jaką podatnik (i małżonek) chce przekazać dla OPP " u"\u02D9" u"(wypełnić w przypadku wnioskowania niższej kwoty niż limit 1% podatku)"},
    {126, 126, u"126", u"126. Wnioskowana kwota dla OPP (do 1% podatku)"},
};
// Positions 22 and 23 are split into other income and income from abroad. Positions 32 and 62 pair
// an entered value, 332 or 362, with the position that holds the resulting amount.
constexpr TSubFieldRow kP38Sub[] = {
    {22, 322, u"22a", u"22a. Przychód - inne przychody"},
    {22, 323, u"22b", u"22b. Przychód uzyskany z zagranicy, o którym mowa w art.30b ust.5a i 5b ustawy" u"\u02D9" u" wykazany w informacji PIT/ZG"},
    {23, 423, u"23a", u"23a. Koszty - inne przychody"},
    {23, 424, u"23b", u"23b. Koszty uzyskania przychodów z zagranicy, o których mowa w art.30b ust.5a i 5b ustawy" u"\u02D9" u" wykazanych w informacji PIT/ZG"},
    {32, 332, u"32a", u"32a. Podatek zapłacony za granicą przeliczony na złote (art.30b ust.5a i 5b ustawy)"},
    {32, 32, u"32", u"32. Podatek możliwy do odliczenia przeliczony na złote (art.30b ust.5a i 5b ustawy)"},
    {62, 362, u"62a", u"62a. Maksymalna kwota jaką podatnik chce przekazać dla OPP. " u"\u02D9" u"(wypełnić w przypadku wnioskowania niższej kwoty niż limit 1% podatku)"},
    {62, 62, u"62", u"62. Wnioskowana kwota dla OPP (do 1% podatku)"},
};
// The rate rows follow one pattern: the taxed part is the position plus 200, the exempt part plus
// 300, so 21 has 221 and 321. It holds for 21 to 26, 28 to 33 and 38 to 43. Positions 99, 104 and
// 138 depart from it with 199, 204 and 438, and 104 is the one position listed ahead of its own
// part.
constexpr TSubFieldRow kP28Sub[] = {
    {21, 221, u"21a", u"21a. Przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {21, 321, u"21b", u"21b. Przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {22, 222, u"22a", u"22a. Przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {22, 322, u"22b", u"22b. Przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {23, 223, u"23a", u"23a. Przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {23, 323, u"23b", u"23b. Przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {24, 224, u"24a", u"24a. Przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {24, 324, u"24b", u"24b. Przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {25, 225, u"25a", u"25a. Przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {25, 325, u"25b", u"25b. Przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {26, 226, u"26a", u"26a. Przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {26, 326, u"26b", u"26b. Przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {28, 228, u"28a", u"28a. Przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {28, 328, u"28b", u"28b. Przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {29, 229, u"29a", u"29a. Przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {29, 329, u"29b", u"29b. Przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {30, 230, u"30a", u"30a. Przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {30, 330, u"30b", u"30b. Przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {31, 231, u"31a", u"31a. Przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {31, 331, u"31b", u"31b. Przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {32, 232, u"32a", u"32a. Przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {32, 332, u"32b", u"32b. Przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {33, 233, u"33a", u"33a. Przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {33, 333, u"33b", u"33b. Przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {38, 238, u"38a", u"38a. Razem przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {38, 338, u"38b", u"38b. Razem przychody podatnika objęte ryczałtem 3,0%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {39, 239, u"39a", u"39a. Razem przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {39, 339, u"39b", u"39b. Razem przychody podatnika objęte ryczałtem 5,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {40, 240, u"40a", u"40a. Razem przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {40, 340, u"40b", u"40b. Razem przychody podatnika objęte ryczałtem 8,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {41, 241, u"41a", u"41a. Razem przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {41, 341, u"41b", u"41b. Razem przychody podatnika objęte ryczałtem 10%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {42, 242, u"42a", u"42a. Razem przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {42, 342, u"42b", u"42b. Razem przychody podatnika objęte ryczałtem 17%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {43, 243, u"43a", u"43a. Razem przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {43, 343, u"43b", u"43b. Razem przychody podatnika objęte ryczałtem 20%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {99, 199, u"99a", u"99a. Kwota składki na ubezpieczenie zdrowotne." u"\u02D9" u"Kwota składki na ubezpieczenie zdrowotne, o którą zmniejsza się podatek,nie może przekroczyć 7,75% podstawy wymiaru tej składki"},
    {99, 99, u"99", u"99. Kwota składki na ubezpieczenie zdrowotne - w wysokości nieprzekraczającej podatku"},
    {104, 104, u"104", u"104. Kwota należnego ryczałtu po zmniejszeniu"},
    {104, 204, u"104a", u"104a. W tym kwota należnego ryczałtu OBJĘTEGO ZWOLNIENIEM" u"\u02D9" u"na podst. art.21 ust.6-13 ustawy"},
    {138, 438, u"138a", u"138a. Maksymalna kwota jaką podatnik chce przekazać dla OPP " u"\u02D9" u"(wypełnić w przypadku wnioskowania niższej kwoty niż limit 1% podatku)"},
    {138, 138, u"138", u"138. Wnioskowana kwota dla OPP (do 1% podatku)"},
};
// Six rates with two parts each, twelve rows, all by the plus 200 and plus 300 pattern: position
// 12 at 8,5% has 212 for the taxed part and 312 for the exempt one.
constexpr TSubFieldRow kP28ASub[] = {
    {10, 210, u"10a", u"10a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 3,0%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {10, 310, u"10b", u"10b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 3,0%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {11, 211, u"11a", u"11a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 5,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {11, 311, u"11b", u"11b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 5,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {12, 212, u"12a", u"12a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 8,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {12, 312, u"12b", u"12b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 8,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {13, 213, u"13a", u"13a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 10%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {13, 313, u"13b", u"13b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 10%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {14, 214, u"14a", u"14a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 17%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {14, 314, u"14b", u"14b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 17%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {15, 215, u"15a", u"15a. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 20%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {15, 315, u"15b", u"15b. Przychody z działalności prowadzonej na własne nazwisko opodatkowane stawką 20%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
};
// Five blocks of six rates with two parts, sixty rows. Two blocks give the partnership's income,
// 25 to 30 and 67 to 72; two give the taxpayer's share of it, 38 to 43 and 80 to 85; the last, 92
// to 97, gives the totals of the shares. All use the plus 200 and plus 300 pattern.
constexpr TSubFieldRow kP28BSub[] = {
    {25, 225, u"25a", u"25a. Przychód spółki opodatkowany stawką 3,0%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {25, 325, u"25b", u"25b. Przychód spółki opodatkowany stawką 3,0%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {26, 226, u"26a", u"26a. Przychód spółki opodatkowany stawką 5,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {26, 326, u"26b", u"26b. Przychód spółki opodatkowany stawką 5,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {27, 227, u"27a", u"27a. Przychód spółki opodatkowany stawką 8,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {27, 327, u"27b", u"27b. Przychód spółki opodatkowany stawką 8,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {28, 228, u"28a", u"28a. Przychód spółki opodatkowany stawką 10%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {28, 328, u"28b", u"28b. Przychód spółki opodatkowany stawką 10%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {29, 229, u"29a", u"29a. Przychód spółki opodatkowany stawką 17%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {29, 329, u"29b", u"29b. Przychód spółki opodatkowany stawką 17%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {30, 230, u"30a", u"30a. Przychód spółki opodatkowany stawką 20%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {30, 330, u"30b", u"30b. Przychód spółki opodatkowany stawką 20%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {38, 238, u"38a", u"38a. Przychód przypadający na podatnika opodatkowany stawką 3,0%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {38, 338, u"38b", u"38b. Przychód przypadający na podatnika opodatkowany stawką 3,0%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {39, 239, u"39a", u"39a. Przychód przypadający na podatnika opodatkowany stawką 5,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {39, 339, u"39b", u"39b. Przychód przypadający na podatnika opodatkowany stawką 5,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {40, 240, u"40a", u"40a. Przychód przypadający na podatnika opodatkowany stawką 8,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {40, 340, u"40b", u"40b. Przychód przypadający na podatnika opodatkowany stawką 8,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {41, 241, u"41a", u"41a. Przychód przypadający na podatnika opodatkowany stawką 10%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {41, 341, u"41b", u"41b. Przychód przypadający na podatnika opodatkowany stawką 10%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {42, 242, u"42a", u"42a. Przychód przypadający na podatnika opodatkowany stawką 17%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {42, 342, u"42b", u"42b. Przychód przypadający na podatnika opodatkowany stawką 17%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {43, 243, u"43a", u"43a. Przychód przypadający na podatnika opodatkowany stawką 20%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {43, 343, u"43b", u"43b. Przychód przypadający na podatnika opodatkowany stawką 20%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {67, 267, u"67a", u"67a. Przychód spółki opodatkowany stawką 3,0%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {67, 367, u"67b", u"67b. Przychód spółki opodatkowany stawką 3,0%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {68, 268, u"68a", u"68a. Przychód spółki opodatkowany stawką 5,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {68, 368, u"68b", u"68b. Przychód spółki opodatkowany stawką 5,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {69, 269, u"69a", u"69a. Przychód spółki opodatkowany stawką 8,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {69, 369, u"69b", u"69b. Przychód spółki opodatkowany stawką 8,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {70, 270, u"70a", u"70a. Przychód spółki opodatkowany stawką 10%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {70, 370, u"70b", u"70b. Przychód spółki opodatkowany stawką 10%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {71, 271, u"71a", u"71a. Przychód spółki opodatkowany stawką 17%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {71, 371, u"71b", u"71b. Przychód spółki opodatkowany stawką 17%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {72, 272, u"72a", u"72a. Przychód spółki opodatkowany stawką 20%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {72, 372, u"72b", u"72b. Przychód spółki opodatkowany stawką 20%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {80, 280, u"80a", u"80a. Przychód przypadający na podatnika opodatkowany stawką 3,0%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {80, 380, u"80b", u"80b. Przychód przypadający na podatnika opodatkowany stawką 3,0%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {81, 281, u"81a", u"81a. Przychód przypadający na podatnika opodatkowany stawką 5,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {81, 381, u"81b", u"81b. Przychód przypadający na podatnika opodatkowany stawką 5,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {82, 282, u"82a", u"82a. Przychód przypadający na podatnika opodatkowany stawką 8,5%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {82, 382, u"82b", u"82b. Przychód przypadający na podatnika opodatkowany stawką 8,5%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {83, 283, u"83a", u"83a. Przychód przypadający na podatnika opodatkowany stawką 10%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {83, 383, u"83b", u"83b. Przychód przypadający na podatnika opodatkowany stawką 10%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {84, 284, u"84a", u"84a. Przychód przypadający na podatnika opodatkowany stawką 17%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {84, 384, u"84b", u"84b. Przychód przypadający na podatnika opodatkowany stawką 17%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {85, 285, u"85a", u"85a. Przychód przypadający na podatnika opodatkowany stawką 20%" u"\u02D9" u"NIEOBJĘTY ZWOLNIENIEM"},
    {85, 385, u"85b", u"85b. Przychód przypadający na podatnika opodatkowany stawką 20%" u"\u02D9" u"OBJĘTY ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {92, 292, u"92a", u"92a. Razem przychody przypadające na podatnika opodatkowane stawką 3,0%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {92, 392, u"92b", u"92b. Razem przychody przypadające na podatnika opodatkowane stawką 3,0%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {93, 293, u"93a", u"93a. Razem przychody przypadające na podatnika opodatkowane stawką 5,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {93, 393, u"93b", u"93b. Razem przychody przypadające na podatnika opodatkowane stawką 5,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {94, 294, u"94a", u"94a. Razem przychody przypadające na podatnika opodatkowane stawką 8,5%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {94, 394, u"94b", u"94b. Razem przychody przypadające na podatnika opodatkowane stawką 8,5%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {95, 295, u"95a", u"95a. Razem przychody przypadające na podatnika opodatkowane stawką 10%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {95, 395, u"95b", u"95b. Razem przychody przypadające na podatnika opodatkowane stawką 10%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {96, 296, u"96a", u"96a. Razem przychody przypadające na podatnika opodatkowane stawką 17%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {96, 396, u"96b", u"96b. Razem przychody przypadające na podatnika opodatkowane stawką 17%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
    {97, 297, u"97a", u"97a. Razem przychody przypadające na podatnika opodatkowane stawką 20%" u"\u02D9" u"NIEOBJĘTE ZWOLNIENIEM"},
    {97, 397, u"97b", u"97b. Razem przychody przypadające na podatnika opodatkowane stawką 20%" u"\u02D9" u"OBJĘTE ZWOLNIENIEM na podst. art.21 ust.6-13 ustawy"},
};

// Turns the constant rows into records with QString texts, in the same sequence. The texts are
// copied by fromUtf16, which reads up to the terminating zero, so the records do not depend on the
// literals afterwards. No rows give an empty list.
std::vector<TRTabPodpol> SubFieldsOf(std::span<const TSubFieldRow> Rows)
{
    std::vector<TRTabPodpol> out;
    // One allocation for the known number of rows.
    out.reserve(Rows.size());
    for (const TSubFieldRow& R : Rows)
        out.push_back({R.Parent, R.Sub, QString::fromUtf16(R.Label), QString::fromUtf16(R.Caption)});
    return out;
}

// Owns the expanded lists and the sub-field records the tables point into.
struct TModuleData {
    // Storage behind the tab order view in Tables. It must not be changed after construction,
    // since a reallocation would leave that view pointing at freed memory.
    std::vector<std::uint16_t> Tab;
    // Tab order without a spouse; filled for PIT-36 alone and empty for the other modules, which
    // receive {} for it.
    std::vector<std::uint16_t> TabSingle;
    std::vector<TRTabPodpol> Sub;
    // Views into the three vectors above and into the constant arrays. A copy of a TModuleData
    // would carry views into the vectors of the source object, so the objects are built in place
    // in TAllModules and handed out by address.
    TReturnTables Tables;

    // Not explicit, because the braced rows in TAllModules are converted by this constructor. Two
    // range lists of the same type stand side by side, full order first and order without a spouse
    // second; swapping them would still compile.
    TModuleData(const char16_t* UnitName, std::span<const TFieldProcRow> Procs, std::span<const TFieldRange> Order,
                std::span<const TFieldRange> TabRanges, std::span<const TFieldRange> TabSingleRanges,
                std::span<const TSubFieldRow> SubRows, std::span<const std::uint16_t> Choice)
        : Tab(ExpandRanges(TabRanges)), TabSingle(ExpandRanges(TabSingleRanges)), Sub(SubFieldsOf(SubRows))
    {
        // Assigned in the body, when the three vectors already have their final contents and
        // addresses. The values follow the member sequence of TReturnTables, so a member inserted
        // there shifts them all.
        Tables = {UnitName, Procs, Order, Tab, TabSingle, Sub, Choice};
    }
};

struct TAllModules {
    // The count must match the rows below. TModuleData has no default constructor, so too few rows
    // fail to compile, as do too many. It is declared before Pointers because the pointers refer
    // to its elements.
    std::array<TModuleData, 7> Modules;
    // Gives callers a plain list of tables without showing them TModuleData. Its size has to be
    // kept equal to that of Modules.
    std::array<const TReturnTables*, 7> Pointers{};

    // The row sequence is the sequence in which AllReturnTables lists the modules. The attachments
    // P28A_11 and P28B_10 have neither field procedures nor a tax-office choice, so
    // FieldProcedureName gives null for every field of theirs.
    TAllModules()
        : Modules{{
              {u"PIT36_12", kP36Procs, kP36Order, kP36TabARanges, kP36TabBRanges, kP36Sub, kP36Choice},
              {u"PIT36l_4", kP36LProcs, kP36LOrder, kP36LTabRanges, {}, kP36LSub, kP36LChoice},
              {u"PIT37_12", kP37Procs, kP37Order, kP37TabRanges, {}, kP37Sub, kP37Choice},
              {u"PIT38_4", kP38Procs, kP38Order, kP38TabRanges, {}, kP38Sub, kP38Choice},
              {u"PIT28_13", kP28Procs, kP28Order, kP28TabRanges, {}, kP28Sub, kP28Choice},
              {u"P28A_11", {}, kP28AOrder, kP28ATabRanges, {}, kP28ASub, {}},
              {u"P28B_10", {}, kP28BOrder, kP28BTabRanges, {}, kP28BSub, {}},
          }}
    {
        // Taken after Modules is complete. The addresses hold as long as this object is not copied
        // or moved, which is why All() keeps a single static one.
        for (std::size_t i = 0; i < Modules.size(); ++i)
            Pointers[i] = &Modules[i].Tables;
    }
};

// The one set of tables, built at the first call and kept until the program ends. Initialisation
// of a local static is guarded by the language, so threads arriving together wait for a single
// construction. Later calls return the same object, which keeps the addresses of the tables
// stable.
const TAllModules& All()
{
    static const TAllModules all;
    return all;
}

// Compares the characters of the names, not the pointers, and with regard to case. ReturnTablesFor
// ignores case, but here both sides are spelled in this code. Renaming a unit in TAllModules needs
// the same change where IsUnit is called, or the module silently falls through to its unfiltered
// tab order.
bool IsUnit(const TReturnTables& Tables, const char16_t* UnitName)
{
    return QStringView(Tables.UnitName) == QStringView(UnitName);
}

// Copies Src less Excluded to the front of a buffer of BufferSize zeros.
std::vector<std::uint16_t> WithoutFields(std::span<const std::uint16_t> Src, const QList<std::uint16_t>& Excluded,
                                         std::size_t BufferSize)
{
    // The buffer is never smaller than Src, so it has room even when nothing is excluded. The zero
    // fill matters when a size is asked for: entries behind the copied numbers then read as 0.
    std::vector<std::uint16_t> out(std::max(BufferSize, Src.size()), 0);
    // Set by RemoveFieldNumbers to how many numbers it kept; it stays 0 for an empty source, which
    // then gives an empty list or a buffer of zeros.
    int count = 0;
    // The second argument is the last index, not the count: 153 numbers are passed as 152. An
    // empty source would give -1 and possibly a null pointer, so the call is left out.
    if (!Src.empty())
        RemoveFieldNumbers(Src.data(), int(Src.size()) - 1, Excluded, out.data(), count);
    // Size 0 asks for an exact list, cut to the numbers kept. With any other size the whole buffer
    // goes back, trailing zeros included, and the caller has to skip them.
    if (BufferSize == 0)
        out.resize(std::size_t(count));
    return out;
}

} // namespace

// The view and the tables it points to stay valid until the program ends, so callers may keep the
// pointers. The sequence is that of TAllModules, starting with PIT36_12.
std::span<const TReturnTables* const> AllReturnTables()
{
    return All().Pointers;
}

// Finds a module by its unit name regardless of case, so "pit37_12" and "PIT37_12" give the same
// tables. The name must match in full, version suffix included. The result is one of the addresses
// AllReturnTables lists, which makes it usable as the cache key in TabOrderForVariant.
const TReturnTables* ReturnTablesFor(QStringView UnitName)
{
    for (const TReturnTables* t : All().Pointers)
        if (UnitName.compare(QStringView(t->UnitName), Qt::CaseInsensitive) == 0)
            return t;
    // A unit without tables is an ordinary outcome, and the caller has to test for null before
    // dereferencing.
    return nullptr;
}

// Goes through all rows of the module and keeps the answer of the last one that decides; null
// means the field has no procedure at present. PIT-36 field 442 gives InfoZG with a PIT/ZG and
// InfoPIT36_KosztySP_pod without, while 468 gives InfoZG or null. The names are string constants,
// so the pointer needs no freeing and stays valid.
const char* FieldProcedureName(const TReturnTables& Tables, std::uint16_t FieldNo, const TFieldProcFacts& Facts)
{
    const char* answer = nullptr;
    // No early exit on a match: a later row may still replace the answer, and the InfoZG rows of
    // PIT-36 depend on that.
    for (const TFieldProcRow& row : Tables.FieldProcs) {
        if (!row.Covers(FieldNo))
            continue;
        switch (row.Condition) {
            case C::Always:
                answer = row.Procedure;
                break;
            case C::UnlessFeaturedOPPOnly:
                // Sets null instead of leaving the answer alone, so this row would also cancel an
                // earlier match. With FeaturedOPPOnly set, fields 312 to 314 and 814 of PIT-36
                // therefore have no procedure.
                answer = Facts.FeaturedOPPOnly ? nullptr : row.Procedure;
                break;
            case C::ModuleScan: {
                // The choice is left to a callback of the module, which receives the row and the
                // field. Without a callback the choice counts as 0, so address fields then have no
                // procedure.
                const int choice = Facts.Scan ? Facts.Scan(row, FieldNo) : 0;
                // 1 takes the main procedure, 2 the alternative, anything else none. For field 26
                // of PIT-36 that means CzyAdres36M, CzyAdresMalzonka or null. Rows that have no
                // alternative give null for 2 as well.
                answer = choice == 1 ? row.Procedure : choice == 2 ? row.AltProcedure : nullptr;
                break;
            }
            case C::PitZGPresent:
                // Without a PIT/ZG the earlier answer is deliberately kept, unlike in the two
                // cases above, which overwrite it with null. That is how field 467 falls back to
                // InfoPIT36_KosztyDzialOsob_pod.
                if (Facts.PitZGPresent)
                    answer = row.Procedure;
                break;
            case C::PartnerPitZGPresent:
                // The same fallback for the spouse: 485 and 510 keep their cost procedures when
                // the partner has no PIT/ZG, and 511 is left with none.
                if (Facts.PartnerPitZGPresent)
                    answer = row.Procedure;
                break;
        }
    }
    return answer;
}

namespace {

// Builds the tab order of one module for one variant from the lists in Tables. PIT-36 chooses
// between two ready lists and drops a few numbers, PIT-37 filters its single list, and all other
// modules take theirs unchanged whatever the variant. Called through TabOrderForVariant, which
// keeps the result.
std::vector<std::uint16_t> makeTabOrderForVariant(const TReturnTables& Tables, int VariantBox)
{
    // Variants 1 and 4 both drop the spouse's fields; 4 drops a few more on top. Any other value,
    // 0 included, keeps the spouse.
    const bool withoutSpouse = VariantBox == 1 || VariantBox == 4;
    if (IsUnit(Tables, u"PIT36_12")) {
        // The spouse's fields are already missing from TabOrderSingle, so variant 1 excludes
        // nothing further. Variant 4 also drops 310, 359 and 369; the last is the second field of
        // kP36Choice.
        if (withoutSpouse)
            return WithoutFields(Tables.TabOrderSingle, VariantBox == 4 ? QList<std::uint16_t>{310, 359, 369}
                                                                        : QList<std::uint16_t>{}, 0);
        // Variant 3 keeps both persons and loses just field 316, which the list without a spouse
        // does not have either. The final 0 asks for a list cut to its real length.
        return WithoutFields(Tables.TabOrder, VariantBox == 3 ? QList<std::uint16_t>{316} : QList<std::uint16_t>{},
                             0);
    }
    if (IsUnit(Tables, u"PIT37_12")) {
        // The engine gets the whole buffer; entries left at 0 are passed over.
        constexpr std::size_t kBuffer = 154;
        // The full list has 153 numbers, so even with nothing excluded the 154 entries end in a
        // zero. Variant 1 removes 59 of them and leaves 94 numbers followed by 60 zeros; variant 4
        // removes three more and leaves 91.
        QList<std::uint16_t> excluded;
        if (withoutSpouse) {
            // The spouse's fields as ranges: address, income, deductions and the cost sub-fields
            // 463 to 468 and 471 to 478. Numbers such as 63 and 71 lie inside {62, 88} but are not
            // in the tab order, where sub-fields replace them, so excluding them changes nothing.
            // Each range is expanded alone by passing it as a span of one element. A new spouse
            // field in kP37TabRanges has to be added here too.
            for (const TFieldRange& r : std::initializer_list<TFieldRange>{
                     {2, 2}, {22, 34}, {62, 88}, {90, 90}, {92, 92}, {94, 94}, {105, 105}, {107, 107}, {128, 128},
                     {463, 468}, {471, 478}})
                for (std::uint16_t n : ExpandRanges(std::span(&r, 1)))
                    excluded.append(n);
            // Counterpart of 310, 359 and 369 in PIT-36; 322 is the second field of kP37Choice.
            if (VariantBox == 4)
                excluded << 122 << 222 << 322;
        } else if (VariantBox == 3) {
            // Counterpart of 316 in PIT-36. Variants 1 and 4 drop 128 as well, through the ranges
            // above.
            excluded << 128;
        }
        // The result always has 154 entries for this module, so its size says nothing about the
        // number of fields. For PIT-36 and the remaining modules the size is the number of fields.
        return WithoutFields(Tables.TabOrder, excluded, kBuffer);
    }
    // A copy, because the caller stores a vector of its own for each key. The variant has no
    // influence here, so different variants of PIT-38, for example, give equal lists.
    return {Tables.TabOrder.begin(), Tables.TabOrder.end()};
}

} // namespace

// Returns the tab order for a variant, making it at the first request for that pair in the current
// thread. Tables must be one of the objects from AllReturnTables or ReturnTablesFor: the key is
// its address, and a temporary copy could later share an address with another module. The
// reference stays valid while the calling thread lives, since entries of a std::map do not move
// when others are added and nothing is erased here. Do not hand it to a thread that may outlive
// this one.
const std::vector<std::uint16_t>& TabOrderForVariant(const TReturnTables& Tables, int VariantBox)
{
    // Asked on every pass of every document, the same for every document of a form; the
    // tables never change, so a run makes each order once.
    thread_local std::map<std::pair<const TReturnTables*, int>, std::vector<std::uint16_t>> made;
    // One search serves both lookup and insertion; a new entry starts as an empty vector and is
    // filled just below. The variant is used as given, so 0 and 2 get separate entries even though
    // their orders are equal.
    const auto [it, added] = made.try_emplace({&Tables, VariantBox});
    if (added)
        it->second = makeTabOrderForVariant(Tables, VariantBox);
    return it->second;
}

} // namespace returns
