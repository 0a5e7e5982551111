#pragma once
// No position a person fills in on these forms takes a sign: a loss has a position of
// its own. A value given below zero there is not taken by any calculation: it counts as
// none, and typed over a computed position, the computed value counts.
#include <QHash>
#include <QLatin1String>
#include <QString>

#include "foundation/TStringList.h"
#include "platform/Currency.h"

class TFormulField;

// The source of the message that names a value given below zero.
inline constexpr QLatin1String TypedSignSource("sign");

// The text a person typed (or a data text gave) below zero: the text typed over the
// position (its formula) when that reads below zero, else the value it holds when that
// is below zero; empty when neither is. What the calculation gives, and a hidden or
// read-only position, is not typed.
QString TypedBelowZeroText(const TFormulField& Field);
bool TypedBelowZero(const TFormulField& Field);

// What the calculation gave the positions that keep a value below zero typed over them,
// read in the typed value's place. The calculation manager holds one and empties it
// when a recalculation begins.
class TComputedUnderTyped {
public:
    struct TValue {
        Currency Amount;
        long double Number = 0;
    };
    // Kept while Field holds a value typed below zero; forgotten otherwise.
    void Keep(const TFormulField& Field, Currency Amount, long double Number);
    // nullptr when nothing is kept for Field.
    const TValue* Find(const TFormulField& Field) const;
    void Clear() { m_kept.clear(); }

private:
    struct TEntry {
        TGuardedPtr<const TFormulField> Field;   // a field freed never matches one made at its address
        TValue Value;
    };
    QHash<const TFormulField*, TEntry> m_kept;
};
