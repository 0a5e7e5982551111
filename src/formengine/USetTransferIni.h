#pragma once
#include <QString>

#include "foundation/TStringList.h"

class TLoadBudget;

// Whole sets of forms exchanged with the general forms program as a ".PIT" INI text:
// "[Zestawy]" with the set count, "[Zest_k]" per set with its forms and aliases, and one
// "[ZestkForm_i]" section per form with "Symbol" and one "p" + field key line per field.
// A value the program could not read goes out as it came, with an "sv" + key line "0":
// in storage form it might read back as something else ("2005" as a date's day number).

// One field of a document as the transfer text needs it.
struct TSetTransferField {
    int Kind = 0;            // the field kinds of the form engine; 7 = switch of a group
    bool InGroup = false;    // switch whose value lives in its group field
    QString NumberText;      // position label, or symbol and sub-symbol joined by "\"
    QString Symbol;
    QString ValueText;       // the value as shown
    QString StorageText;     // amounts and numbers as plain decimal text, dates as serials
    bool Unreadable = false; // the value could not be read: ValueText is what was given
};

// What the writer needs of a form document and its links; the form document implements it.
class ISetTransferDocument {
public:
    virtual ~ISetTransferDocument() = default;

    virtual int TransferMainCount() const = 0;
    virtual const ISetTransferDocument* TransferMain(int Index) const = 0;
    virtual int TransferSubCount() const = 0;
    virtual const ISetTransferDocument* TransferSub(int Index) const = 0;
    // The document's alias, or its form symbol when it has none.
    virtual QString TransferAlias() const = 0;
    virtual QString TransferFormSymbol() const = 0;
    virtual int TransferFieldCount() const = 0;
    // Field Index in the document's field order; false for an empty slot.
    virtual bool TransferField(int Index, TSetTransferField& Field) const = 0;
};

// Values that hold a line break, or begin with a double quote, are written in double quotes
// with inner quotes doubled and line breaks as byte 255; all others unchanged. The reader
// gives back the escaped text (byte 255 stays: the data text turns it into a line break).
QString SetTransferValue(const QString& Value);
QString SetTransferValueRead(const QString& Text);

// Appends the transfer text of every set reachable from Data. 1 when done; 0 when Data or
// Dest is missing or a step failed, and Dest is then left as it was.
int WriteFormSetsText(const ISetTransferDocument* Data, TStringList* Dest, bool StorageValues, bool UseNumbers);

// Appends one "[BEGINDATA]" block per form of the transfer text in Source. 1 when done,
// -1 when "[Zestawy]" "Count" is missing or 0, 0 when Source or Dest is missing. A form's
// section is copied into a block for every set that names it: each block is charged to
// Budget, the load of the file Source was read from, before it is made (ELoadTooCostly
// naming the file past it, Dest then as it was).
int FormSetsToDataBlocks(const TStringList* Source, TStringList* Dest, bool SysValues, bool ExtSymbols,
                         TLoadBudget& Budget);
