#pragma once
// Given to every test file before its own text, so that a failed expectation shows values
// as a reader knows them, not as bytes.
#include <ostream>

#include "platform/Currency.h"

// Found by GoogleTest's printer through the type's namespace.
inline void PrintTo(const Currency& Value, std::ostream* Out)
{
    *Out << Value.format(4, false, u'.').toStdString();
}
