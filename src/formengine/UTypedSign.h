#pragma once
// No position a person fills in on these forms takes a sign: a loss has a position of
// its own. A value given below zero there counts as none in every calculation.
class TFormulField;

// A number a person typed (or a data text gave) below zero. A position the calculation
// gives, and a hidden or read-only one, is not typed.
bool TypedBelowZero(const TFormulField& Field);
