#pragma once
// Constant tables the return modules hand to the engine through their
// descriptors: field procedures by field (27), calculation order (15), entry
// order (18), sub-fields (24) and the fields with a tax-office list (22).
#include <QStringView>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "formengine/UFormulModule.h"

namespace returns {

// When a row of the field-procedure table answers.
enum class TFieldProcCondition : std::uint8_t {
    Always,
    UnlessFeaturedOPPOnly,
    ModuleScan,          // the module decides after its set scan (address rows)
    PitZGPresent,        // replaces every answer of the rows before it
    PartnerPitZGPresent, // likewise, for the spouse's PIT/ZG
};

struct TFieldProcRow {
    std::span<const TFieldRange> Fields;
    const char* Procedure = nullptr;
    const char* AltProcedure = nullptr; // second choice of a ModuleScan row, or nullptr
    TFieldProcCondition Condition = TFieldProcCondition::Always;

    bool Covers(std::uint16_t FieldNo) const;
};

struct TReturnTables {
    const char16_t* UnitName = nullptr;
    std::span<const TFieldProcRow> FieldProcs;
    std::span<const TFieldRange> FieldOrder;
    // The entry order; for PIT-36 list A, for PIT-37 the base list.
    std::span<const std::uint16_t> TabOrder;
    // PIT-36 list B (filing without a spouse); empty elsewhere.
    std::span<const std::uint16_t> TabOrderSingle;
    std::span<const TRTabPodpol> SubFields;
    std::span<const std::uint16_t> ChoiceListFields;
};

// The tables of a return module by its unit name ("PIT37_12", "PIT36l_4", ...;
// letter case ignored); nullptr for any other form.
const TReturnTables* ReturnTablesFor(QStringView UnitName);

// All seven modules' tables.
std::span<const TReturnTables* const> AllReturnTables();

// The facts a field-procedure decision reads besides the module's own scan.
struct TFieldProcFacts {
    bool FeaturedOPPOnly = false;
    bool PitZGPresent = false;
    bool PartnerPitZGPresent = false;
    // Answers a ModuleScan row: 0 none, 1 Procedure, 2 AltProcedure.
    // Without it such rows answer none.
    std::function<int(const TFieldProcRow& Row, std::uint16_t FieldNo)> Scan;
};

// The name of the field procedure for FieldNo (code 27), nullptr for none.
const char* FieldProcedureName(const TReturnTables& Tables, std::uint16_t FieldNo, const TFieldProcFacts& Facts);

// The entry order (code 18) for the filing variant marked in field 6 (box 1..4,
// 0 when none is marked). PIT-37 gives its full 154-entry buffer with 0 for the
// entries passed over; the others give their list of field numbers.
const std::vector<std::uint16_t>& TabOrderForVariant(const TReturnTables& Tables, int VariantBox);

// The field numbers of ranges, walked in order.
std::vector<std::uint16_t> ExpandRanges(std::span<const TFieldRange> Ranges);

} // namespace returns
