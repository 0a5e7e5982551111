#pragma once
// No position a person fills in on these forms takes a sign: a loss has a position of
// its own. A value given below zero there is not taken by any calculation: it counts as
// none, and typed over a computed position, the computed value counts.
class TFormulField;

// A number a person typed (or a data text gave) below zero, also over a computed
// position. What the calculation gives, and a hidden or read-only position, is not typed.
bool TypedBelowZero(const TFormulField& Field);
