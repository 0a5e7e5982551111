#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

#include "foundation/TStringList.h"

class TLoadBudget;
class TSourceElementList;

// One word of a definition text (a section line or a key) and its code.
struct TRKeys {
    const char* Key;
    int Code;
};

// The words of definition texts, sorted, compared ignoring case.
class TKeysMan : public TStringList {
public:
    explicit TKeysMan(std::span<const TRKeys> Keys);
    // 0 for a text that is no word of the table.
    int CodeOf(const QString& Text) const;
};

// The constant table of the 86 section and key words.
std::span<const TRKeys> DefinitionKeys();
// Built from that table once per process.
const TKeysMan& DefinitionKeysMan();

// What the parser asks of its caller besides the text.
struct TParseOptions {
    // Registers hexadecimal picture data under Name (kind 1: picture data) with
    // the program's picture manager, which counts the uses of each name, charging
    // what it decodes to Budget, the load's. Past it ELoadTooCostly, and for data that
    // does not decode ELoadDamaged: nothing is registered then, and the text is refused.
    std::function<void(const QString& HexText, int Kind, const QString& Name, TLoadBudget& Budget)> AddHexPicture;
    // Receives one line for every value that the parser had to hold within bounds.
    QStringList* Messages = nullptr;
    // The load of the file the text is part of; none: the text is a load of its own.
    TLoadBudget* Budget = nullptr;
};

// Reads the lines of a definition text into definition elements, appended to
// Elements in layer order; PageNo is the page of elements that name none.
// Elements and pictures are charged to the load of Options.Budget, else to a load
// of the text alone. A number key whose value is not a number raises EQORError;
// a text past its load's budget raises ELoadTooCostly naming the load's file, or,
// outside a file, the damaged-definition error. Elements then receive nothing.
// Nothing happens without Lines or Elements.
void ParseDefinitionText(const TStringList* Lines, TSourceElementList* Elements, int PageNo,
                         const TParseOptions& Options = {});
