#pragma once
#include <QLatin1String>
#include <QString>

#include <cstdint>
#include <vector>

class TFormulData;
class TFormulField;

// The source of a field's own error (its error kind): the value it holds could not be
// read, is out of range or unlike the computed one. A message of the field's list keeps
// the source its poster gave it.
inline constexpr QLatin1String FieldStateSource("field");

// A message that marks a field wrong, as the check before an output counts them: an
// error, a warning or the third level (or the field's own error); information marks
// nothing.
struct TFieldFault {
    const TFormulField* Field = nullptr;
    std::uint8_t Kind = 0;   // TMessageKind, or the field's error kind
    QString Source;
    QString Text;
};

// In field order: each field's own error first, then its messages in the order given.
std::vector<TFieldFault> FieldFaults(const TFormulData& Data);
