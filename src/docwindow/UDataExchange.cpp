#include "docwindow/UDataExchange.h"

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "docwindow/UDataFile.h"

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
        lines << FieldList[target] + u'=' + (eq < 0 ? QString() : line.mid(eq + 1));
    }
    return lines;
}

void PasteIntoDocument(TFormulData& Data, const QStringList& Lines)
{
    TStringList text;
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
    try {
        LoadDataFromStrings(Data, &text, true, true, false);
    } catch (...) {
        Data.SetAcceptUndefinedField(accept);
        throw;
    }
    Data.SetAcceptUndefinedField(accept);
}

int ExportFormSetsText(TFormulData* Active, TStringList& Lines)
{
    if (!Active)
        return 0;
    TFormulData* doc = Active->MainDataCount() > 0 && Active->GetMainData(0) ? Active->GetMainData(0) : Active;
    return WriteFormSetsText(doc, &Lines, true, true);
}
