/*
 * Turns documents into text for the clipboard or a transfer file, and clipboard text back into
 * values, with the Polish messages for each outcome. A set goes out through SetToClipboardText and
 * is checked and stripped of its marker by ClipboardTextToSet. For a single document the text is
 * first judged by CheckPasteText, then PasteLines settles the keys and PasteIntoDocument loads the
 * result. An export collects its losses while it writes, and ExportFormSetsDoneText words them
 * afterwards.
 */
#include "docwindow/UDataExchange.h"

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"
#include "docwindow/UDataFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString SetToClipboardText(const std::vector<TFormulData*>& Docs)
{
    TStringList lines;
    SaveSetToStrings(Docs, lines, false, true, true);
    lines.Insert(0, QString::fromLatin1(ClipboardSetMarker));
    return lines.Text();
}

TClipboardSet ClipboardTextToSet(const QString& Text, TStringList& Lines)
{
    // Cleared before the checks, so a refused text leaves the caller no lines from an earlier
    // call.
    Lines.Clear();
    TStringList all;
    all.SetText(Text);
    if (all.Count() == 0)
        return TClipboardSet::Empty;
    if (all[0] != QLatin1StringView(ClipboardSetMarker))
        return TClipboardSet::Foreign;
    all.Delete(0);
    Lines.AddStrings(all);
    return TClipboardSet::Ok;
}

QString ClipboardSetMessage(TClipboardSet Check)
{
    switch (Check) {
    case TClipboardSet::Empty: return u"Nie ma danych w schowku !"_s;
    case TClipboardSet::Foreign: return u"Dane w schowku nie są przeznaczone dla tego programu !"_s;
    case TClipboardSet::Ok: break;
    }
    return QString();
}

QString DocumentDataText(TFormulData& Data)
{
    TStringList lines;
    SaveAllDataToStrings(Data, &lines, true, false, true, false);
    return lines.Text();
}

TPasteText CheckPasteText(const QStringList& Lines)
{
    // Section names match in any letter case, as DocumentDataText writes "[FormulData]"; a blank
    // line in front already makes the text NotData.
    if (!Lines.isEmpty() && Lines[0].toUpper() == u"[FORMULDATA]"_s)
        return TPasteText::Ok;
    if (Lines.size() >= 2 && Lines[0] == QLatin1StringView(ClipboardSetMarker)
        && Lines[1].toUpper() == u"[BEGINDATA]"_s)
        return TPasteText::SetText;
    return TPasteText::NotData;
}

QString PasteTextMessage(TPasteText Check)
{
    switch (Check) {
    case TPasteText::SetText:
        return u"Dane w schowku mają format do importu formularzy. \nJeśli chcesz importować formularze wybierz "
               u"\"Pliki / Importuj\"."_s;
    case TPasteText::NotData: return u"Dane w schowku nie mają formatu danych dla formularzy"_s;
    case TPasteText::Ok: break;
    }
    return QString();
}

QStringList PasteLines(const QStringList& Selected, bool WithoutNumbers, const QStringList& FieldList, int Start)
{
    if (!WithoutNumbers)
        return Selected;
    QStringList lines;
    for (int i = 0; i < Selected.size(); ++i) {
        const qsizetype target = qsizetype(Start) + i;
        if (Start < 0 || target >= FieldList.size()) {
            lines << QString();
            continue;
        }
        const QString& line = Selected[i];
        const qsizetype eq = line.indexOf(u'=');
        // Only the first "=" splits: "P5=a=b" keeps "a=b" as its value, while a line without "="
        // gives its field an empty one.
        lines << FieldList[target] + u'=' + (eq < 0 ? QString() : line.mid(eq + 1));
    }
    return lines;
}

void PasteIntoDocument(TFormulData& Data, const QStringList& Lines)
{
    TStringList text;
    // This header declares the keys below to be extended symbols, the form DocumentDataText
    // writes.
    text.Add(u"[PARAM]"_s);
    text.Add(u"EXTSYMBOLS=1"_s);
    text.Add(u"[FORMULDATA]"_s);
    for (const QString& line : Lines)
        // An empty line would end nothing and name nothing: it is left out.
        if (!line.isEmpty())
            text.Add(line);
    // Pasted text comes from anywhere: a key the form does not have is reported,
    // not turned into a field that would then be saved with the set.
    const bool accept = Data.AcceptUndefinedField();
    Data.SetAcceptUndefinedField(false);
    // The document's own setting must come back on both ways out; a failure still reaches the
    // caller.
    try {
        LoadDataFromStrings(Data, &text, true, true, false);
    } catch (...) {
        Data.SetAcceptUndefinedField(accept);
        throw;
    }
    Data.SetAcceptUndefinedField(accept);
}

namespace {
// Lines that lost characters named one by one; past them one note counts the rest.
constexpr qsizetype kNamedUnencodableLines = 10;

// The lines of a transfer text that hold characters the code page lacks, by their place:
// the alias of a set's form, or a position of a form's section.
QStringList unencodableNotes(const TStringList& Text)
{
    QStringList notes;
    qsizetype lines = 0;
    QString section;
    QString symbol;
    for (int i = 0; i < Text.Count(); ++i) {
        const QString& line = Text[i];
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.size() - 2);
            symbol.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // left() with a negative length returns the whole string, so a line without "=" is clamped
        // to an empty key.
        const QString key = line.left(std::max<qsizetype>(eq, 0));
        if (key.compare(u"Symbol"_s, Qt::CaseInsensitive) == 0)
            symbol = line.mid(eq + 1);
        // The counter moves only for lines that lose characters, and goes on past the limit: of 13
        // such lines, 10 are named and the closing note counts 3. The symbol is picked up before
        // this test because most lines leave the loop here.
        if (Codec1250::encodable(line) || lines++ >= kNamedUnencodableLines)
            continue;
        // A position without a number of its own goes by its symbol, "11\" when it has no sub-symbol.
        QString position = key.mid(1);
        if (position.endsWith(u'\\'))
            position.chop(1);
        const QString where = key.startsWith(u'p', Qt::CaseInsensitive)
            ? u"W poz. %1 formularza %2 (%3)"_s.arg(ReadablePart(position), ReadablePart(symbol), ReadablePart(section))
            : u"W wierszu \"%1\" sekcji %2"_s.arg(ReadablePart(key), ReadablePart(section));
        notes << u"%1 znaki spoza strony kodowej Windows-1250 (%2) zapisano jako \"?\"."_s.arg(
            where, Codec1250::unencodable(line).text());
    }
    if (lines > kNamedUnencodableLines)
        notes << u"Znaki spoza strony kodowej Windows-1250 zapisano jako \"?\" także w %1 innych wierszach."_s.arg(
            lines - kNamedUnencodableLines);
    return notes;
}

// What the documents the text is written from hold besides their values.
void noteLeftOut(TFormulData& Doc, TSetTransferLosses& Losses)
{
    // Flags are only ever raised, so one Losses can gather several documents; the caller resets it
    // first.
    Losses.DocumentNotes = Losses.DocumentNotes || !Doc.Note().isEmpty();
    for (const TFormulField* f : Doc.Fields()) {
        if (!f || f->InGroup())
            continue;
        Losses.Notes = Losses.Notes || !f->Note().isEmpty();
        Losses.AdderItems = Losses.AdderItems || !f->AdderData().isEmpty();
        const TSourceElement* e = f->SourceElement();
        // Where the form defines the field, only a mark that differs from the form's own is a
        // loss: a field read-only in both loses nothing, one unlocked in the document does.
        // Without a definition, being read-only is itself the loss.
        Losses.ReadOnlyMarks = Losses.ReadOnlyMarks || (e ? f->ReadOnly() != (e->ReadOnly != 0) : f->ReadOnly());
    }
}
}   // namespace

int ExportFormSetsText(TFormulData* Active, TStringList& Lines, TSetTransferLosses* Losses)
{
    if (!Active)
        return 0;
    TFormulData* doc = Active->MainDataCount() > 0 && Active->GetMainData(0) ? Active->GetMainData(0) : Active;
    TStringList text;
    // Written to a list of its own, so a failed write leaves Lines and Losses untouched and the
    // notes cover this export's text alone.
    if (WriteFormSetsText(doc, &text, true, true) != 1)
        return 0;
    if (Losses) {
        *Losses = TSetTransferLosses();
        Losses->Unencodable = unencodableNotes(text);
        // The writer walks the sets through every main and attachment link, as here.
        noteLeftOut(*doc, *Losses);
        // A document met more than once does no harm, as the flags only accumulate.
        doc->ForEachRelated(TFormulData::rMain | TFormulData::rSub, [Losses](TFormulData* D) {
            noteLeftOut(*D, *Losses);
            return false;
        });
    }
    Lines.AddStrings(text);
    return 1;
}

QString TSetTransferLosses::LeftOutText() const
{
    QStringList parts;
    if (Notes)
        parts << u"notatek pól"_s;
    if (DocumentNotes)
        parts << u"notatek dokumentów"_s;
    if (AdderItems)
        parts << u"pozycji sumatora"_s;
    if (ReadOnlyMarks)
        parts << u"oznaczeń pól tylko do odczytu"_s;
    if (parts.isEmpty())
        return QString();
    // The parts are in the genitive that "nie przenosi" requires; a new one must be too. Field
    // notes and adder items together give "notatek pól, pozycji sumatora".
    return u"Plik dla Formularzy QOR nie przenosi %1, które zestaw zawiera."_s.arg(parts.join(u", "_s));
}

QString ExportFormSetsDoneText(const QString& FileName, const TSetTransferLosses& Losses)
{
    QStringList text{u"Eksport do: \"%1\" został wykonany!"_s.arg(FileName)};
    if (const QString leftOut = Losses.LeftOutText(); !leftOut.isEmpty())
        text << leftOut;
    text << Losses.Unencodable;
    return text.join(u'\n');
}
