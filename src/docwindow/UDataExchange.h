#pragma once
#include <QString>
#include <QStringList>

#include <vector>

#include "formengine/UDataContract.h"

class TFormulData;
class TStringList;

// Moving data in and out of a document window as text: the whole set through the
// clipboard, one document's values through the clipboard, and the set-transfer text
// of the general forms program (*.PIT). No widget here: the window hands the texts
// to and from the clipboard and the files.

// The first line of a set put on the clipboard; compared exactly.
inline constexpr auto ClipboardSetMarker = datacontract::kClipboardMarker.data();

// The set (saving order) as clipboard text: the marker, then one "[BEGINDATA]"
// block per document with values in storage form and extended symbols, without
// empty fields.
QString SetToClipboardText(const std::vector<TFormulData*>& Docs);

enum class TClipboardSet {
    Ok,        // Lines hold the blocks, without the marker
    Empty,     // "Nie ma danych w schowku !"
    Foreign,   // "Dane w schowku nie są przeznaczone dla tego programu !"
};
TClipboardSet ClipboardTextToSet(const QString& Text, TStringList& Lines);
QString ClipboardSetMessage(TClipboardSet Check);

// One document's data text for "Kopiuj dane": empty fields too, values as shown,
// extended symbols, no parameter block; it begins with "[FormulData]".
QString DocumentDataText(TFormulData& Data);

enum class TPasteText {
    Ok,
    SetText,   // a set copied with "Do schowka": it belongs to the import
    NotData,
};
TPasteText CheckPasteText(const QStringList& Lines);
// The message of a refused paste; empty for Ok.
QString PasteTextMessage(TPasteText Check);

// The lines to read from the lines chosen in the paste dialog. WithoutNumbers:
// line i goes to FieldList[Start + i] with the part after its first "="; lines
// past the list's end become empty. Otherwise the lines keep their own keys.
QStringList PasteLines(const QStringList& Selected, bool WithoutNumbers, const QStringList& FieldList, int Start);

// Reads Lines into Data over its values; fields the lines do not name keep theirs.
// A key that names no field of the document makes no new field: it is reported in
// the document's messages.
void PasteIntoDocument(TFormulData& Data, const QStringList& Lines);

// What a *.PIT transfer text written did not carry as the set holds it.
struct TSetTransferLosses {
    // Characters outside Windows-1250, written as "?": the first lines named, the rest counted.
    QStringList Unencodable;
    bool Notes = false;
    bool DocumentNotes = false;
    bool AdderItems = false;
    bool ReadOnlyMarks = false;
    // Polish: what the text leaves out, one sentence; empty when it carries it all.
    QString LeftOutText() const;
};

// The *.PIT transfer text of every set reachable from Active's main document (Active
// itself when it is no attachment), appended to Lines. 1 when done. Losses, when given,
// gets what the text does not carry.
int ExportFormSetsText(TFormulData* Active, TStringList& Lines, TSetTransferLosses* Losses = nullptr);
// The message closing an export to FileName: done, and what the file does not carry.
QString ExportFormSetsDoneText(const QString& FileName, const TSetTransferLosses& Losses);
