// What the program writes reads back as written. A set holding a document of each of the
// 27 forms, every position of each filled with every kind of value ("˙" at the start, in
// the middle and at the end of texts and after every letter, in shown texts and notes;
// texts of full length, longer where the form carries them on; the panels' own keys; the
// set's filing mode; switch groups; marks), goes through each
// writer and each reader of what it wrote: nothing is said, and what the reader made,
// written again, is the same bytes.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

#include "BatchInProcess.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "formengine/UDataContract.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USetTransferIni.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/Currency.h"
#include "returns/PITO_15Rehabilitacja.h"

using namespace Qt::StringLiterals;

namespace {

const QString kForms[] = {
    u"PIT37_12"_s, u"PIT36_12"_s, u"PIT36L_4"_s, u"PIT38_4"_s, u"PIT28_13"_s, u"P28A_11"_s, u"P28B_10"_s,
    u"PITO_15"_s,  u"PITD_19"_s,  u"PIT2K_4"_s,  u"PITB_10"_s, u"PITM_4"_s,   u"PITZ_2"_s,  u"PITZG_2"_s,
    u"SSER_2"_s,   u"SSEA_1A"_s,  u"SERA_2"_s,   u"NIP1_4"_s,  u"NIPB_4"_s,   u"NIPC_4"_s,  u"NIP3_4"_s,
    u"USP1_2"_s,   u"USP4_2"_s,   u"USP5_2"_s,   u"BPW2_1"_s,  u"BPW4_1"_s,   u"BPW5_1"_s,
};

const QChar kDot(datacontract::kLineBreakChar);

// A text of exactly Length characters in one of the shapes a person's text takes.
QString textOf(int Shape, int Length)
{
    const auto repeated = [Length](const QString& Piece) {
        QString t;
        while (t.size() < Length)
            t += Piece;
        return t.left(Length);
    };
    QString t;
    switch (Shape % 4) {
    case 0:   // "˙" at the start, in the middle and at the end
        t = repeated(u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ "_s);
        t[0] = kDot;
        t[Length / 2] = kDot;
        t[Length - 1] = kDot;
        break;
    case 1: {   // "˙" after every letter
        const QString letters = u"AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ"_s;
        for (int i = 0; t.size() < Length; ++i)
            t += i % 2 ? kDot : letters[(i / 2) % letters.size()];
        break;
    }
    case 2:   // quotes, a comma and blanks, a blank at the end
        t = repeated(u"O\"REILLY, ŁUKASZ "_s);
        break;
    default:
        t = repeated(u"00-950 WARSZAWA UL. ZŁOTA 5/7 "_s);
        break;
    }
    return t;
}

int cells(const TFormulField& F)
{
    const TSourceElement* e = F.SourceElement();
    return e && e->MaxChars > 0 ? e->MaxChars : 40;
}

// Every position of the document given a value of its kind, and some of them a shown
// text, a note or marks other than their form's.
void fill(TFormulData& Doc)
{
    Doc.SetNote(u"Notatka"_s + kDot + u"\r\nw dwóch wierszach"_s);
    // The filing mode of the set, which the tax-return window keeps in every document.
    if (!Doc.FindField(u"1005"_s))
        Doc.FindOrCreateValueField(u"1005"_s, QString(), true, fkText, 0);
    int i = 0;
    for (TFormulField* f : Doc.Fields()) {
        if (f->InGroup())
            continue;
        ++i;
        QString value;
        switch (f->Kind()) {
        case fkText:
            value = f->GetFullSymbol() == u"1005"_s ? u"1"_s
                : f->SourceElement() && f->SourceElement()->DigitsOnly
                ? u"1234567890"_s.repeated(cells(*f)).left(cells(*f))
                // A text the form's own rule carries whole onto other lines may be longer.
                : CarriesWholeText(Doc.FormSymbol(), f->GetFullSymbol()) ? textOf(i, 2 * cells(*f))
                                                                           : textOf(i, cells(*f));
            break;
        case fkAmount:
            value = f->Decimals() == 0 ? u"12 345"_s : u"12 345,67"_s;
            break;
        case fkNumber:
        case fkNumber2:
            value = f->Decimals() == 0 ? u"12"_s : u"12,5"_s;
            break;
        case fkInteger:
            value = u"7"_s;
            break;
        case fkDate:
            value = f->DateFormat().size() <= 4 ? u"2007"_s : u"15-03-2007"_s;
            break;
        case fkSwitch:
            value = u"1"_s;
            break;
        case fkSwitchGroup: {
            const TFormulField* box = f->SwitchCount() > 0 ? f->GetSwitch(i % f->SwitchCount()) : nullptr;
            if (box)
                value = QString(box->SwitchNumber(), u'0') + u'1';
            break;
        }
        default:
            break;
        }
        // As a person types it and leaves the position: a number takes its field's own form.
        f->SetValue(value);
        if (!value.isEmpty() && f->Kind() != fkText && f->ErrorKind() == 0)
            f->Reformat();
        ASSERT_EQ(f->ErrorKind(), 0) << qPrintable(Doc.FormSymbol()) << " " << qPrintable(f->GetFullSymbol()) << " "
                                     << qPrintable(value);
        if (f->Kind() == fkText && i % 5 == 0 && !(f->SourceElement() && f->SourceElement()->DigitsOnly))
            f->SetShownText(textOf(i + 1, cells(*f)));
        if (i % 7 == 0)
            f->SetNote(u"Uwaga "_s + kDot + u" do pozycji\r\n"_s + kDot + u"druga linia"_s + kDot);
        if (i % 4 == 1)
            f->SetReadOnly(!f->ReadOnly());
        if (i % 6 == 2)
            f->SetHidden(!f->Hidden());
        if (i % 9 == 3)
            f->SetNoTabStop(!f->NoTabStop());
    }
    // A position the form works out from the document's own items holds what they give, as
    // the panel that takes the items writes it: given otherwise, every reader names it.
    if (Doc.FormSymbol() == u"PITO_15"_s)
        for (const int position : {17, 18})
            if (const std::optional<Currency> total = RehabilitacjaTotal(Doc, position))
                Doc.FindField(QString::number(position))->SetAmount(*total);
}

QByteArray readAll(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two texts the same, or where they part: the lines of each from the first that differs.
::testing::AssertionResult sameText(const QString& Got, const QString& Expected)
{
    if (Got == Expected)
        return ::testing::AssertionSuccess();
    const QStringList got = Got.split(u"\r\n"_s), expected = Expected.split(u"\r\n"_s);
    qsizetype i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    QString block;
    for (qsizetype k = i; k >= 0; --k)
        if (k < expected.size() && expected[k].startsWith(u"ProjectSymbol="_s)) {
            block = expected[k];
            break;
        }
    return ::testing::AssertionFailure()
        << "line " << i + 1 << " (" << qPrintable(block) << "):\n  got:      "
        << qPrintable(got.mid(i, 3).join(u"\n            "_s)) << "\n  expected: "
        << qPrintable(expected.mid(i, 3).join(u"\n            "_s));
}

// The records of a saved set (its container's header carries the time it was written).
QString records(const QString& File)
{
    TDataFileReader reader(File);
    if (reader.Open() != TDataFileReader::TOpenResult::Data)
        return QString();
    QString text;
    QStringList record;
    while (reader.NextRecord(record))
        text += record.join(u"\r\n"_s) + u"\r\n[rekord]\r\n"_s;
    return text;
}

std::vector<TFormulData*> documents(const TFormulWindowController& W)
{
    std::vector<TFormulData*> docs;
    for (int i = 0; i < W.DocumentCount(); ++i)
        docs.push_back(W.GetDocument(i));
    return docs;
}

// The set's data-transfer text as the batch writes it: the one text every reader's set
// must give again.
QString transferText(const std::vector<TFormulData*>& Docs)
{
    TStringList lines;
    SaveSetToStrings(Docs, lines, true, true, false);
    return lines.Text();
}

// What a reader said: the questions asked of the user, and the messages its documents got
// while they were read.
QStringList documentMessages(const TFormulWindowController& W)
{
    QStringList said;
    for (const TFormulData* d : documents(W))
        for (int k = 0; k < d->Errors().Count(); ++k)
            said << d->FormSymbol() + u": "_s + d->Errors().GetText(k);
    return said;
}

struct WritersReaders : BatchInProcess {
    std::unique_ptr<TFormulWindowController> window;
    std::vector<TFormulData*> docs;
    QString transfer;   // the set as the batch writes it

    void SetUp() override
    {
        BatchInProcess::SetUp();
        // Every form alone in its block, read as a window reads a text, then filled.
        TStringList lines;
        for (const QString& form : kForms)
            lines.AddStrings(QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + form, u"[PARAM]"_s,
                                         u"ID="_s + form.toLower(), u"[FormulData]"_s, u"[ENDDATA]"_s});
        window = std::make_unique<TFormulWindowController>();
        ASSERT_TRUE(window->LoadDataFile(QString(), false, &lines, false, false, false));
        docs = documents(*window);
        ASSERT_EQ(docs.size(), std::size(kForms));
        for (TFormulData* d : docs) {
            ASSERT_FALSE(d->Unopened()) << qPrintable(d->KeptSymbol());
            ASSERT_NO_FATAL_FAILURE(fill(*d));
        }
        ASSERT_EQ(documentMessages(*window).join(u'\n').toStdString(), "");
        transfer = transferText(docs);
        ASSERT_TRUE(transfer.contains(kDot));
        asked = answers->asked().size();
    }

    size_t asked = 0;
    // The questions asked since the last look.
    QStringList questions()
    {
        QStringList said;
        for (size_t i = asked; i < answers->asked().size(); ++i)
            said << answers->asked()[i].question.text;
        asked = answers->asked().size();
        return said;
    }

    QString save(const QString& Name, const QByteArray& Bytes)
    {
        const QString file = dir.filePath(Name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
        return file;
    }

    // The batch run of Input (a transfer text, -DTX=, or a data file, -D=), without -CALC=:
    // it says nothing, ends well and writes the set's transfer text.
    void expectBatchGivesTheSet(const QString& Switch, const QString& Input)
    {
        SCOPED_TRACE(qPrintable(Switch));
        const QString out = dir.filePath(u"out.txt"_s);
        QFile::remove(out);
        SetParamList({Switch + Input, u"-DTXOUT="_s + out, u"-HIDE="_s});
        TForm_MainFormFormul run(CreateControllerWindow, dir.path());
        run.ProcessCommandLine();
        EXPECT_TRUE(run.Terminated());
        EXPECT_FALSE(run.Failed());
        EXPECT_EQ(questions().join(u'\n').toStdString(), "");
        EXPECT_TRUE(sameText(Codec1250::toUnicode(readAll(out)), transfer));
    }

    // A window's reading of a text of the set: it says nothing, and its set is the one written.
    std::unique_ptr<TFormulWindowController> windowReading(TStringList& Lines)
    {
        auto w = std::make_unique<TFormulWindowController>();
        EXPECT_TRUE(w->LoadDataFile(QString(), false, &Lines, false, false, false));
        expectSaidNothing(*w);
        return w;
    }
    void expectSaidNothing(const TFormulWindowController& W)
    {
        EXPECT_EQ(questions().join(u'\n').toStdString(), "");
        EXPECT_EQ(documentMessages(W).join(u'\n').toStdString(), "");
        EXPECT_TRUE(sameText(transferText(documents(W)), transfer));
    }
};

// The batch's output, read by the batch and by a window.
TEST_F(WritersReaders, TheTransferText)
{
    expectBatchGivesTheSet(u"-DTX="_s, save(u"in.txt"_s, Codec1250::fromUnicode(transfer)));
    TStringList lines;
    lines.SetText(transfer);
    const auto w = windowReading(lines);
}

// "Plik > Eksportuj > Do schowka", read by the batch and by the window's import from the
// clipboard, which exports it again the same.
TEST_F(WritersReaders, TheClipboardExport)
{
    const QString exported = SetToClipboardText(docs);
    ASSERT_TRUE(exported.startsWith(QLatin1StringView(ClipboardSetMarker)));
    expectBatchGivesTheSet(u"-DTX="_s, save(u"schowek.txt"_s, Codec1250::fromUnicode(exported)));
    TStringList lines;
    ASSERT_EQ(ClipboardTextToSet(exported, lines), TClipboardSet::Ok);
    const auto w = windowReading(lines);
    EXPECT_TRUE(sameText(SetToClipboardText(documents(*w)), exported));
}

// The clipboard export of each form alone, as the window exports a set of one document: read
// by the window's import, it says nothing and gives that document again.
TEST_F(WritersReaders, TheClipboardExportOfEachForm)
{
    for (TFormulData* d : docs) {
        SCOPED_TRACE(qPrintable(d->FormSymbol()));
        const QString exported = SetToClipboardText({d});
        TStringList lines;
        ASSERT_EQ(ClipboardTextToSet(exported, lines), TClipboardSet::Ok);
        TFormulWindowController w;
        EXPECT_TRUE(w.LoadDataFile(QString(), false, &lines, false, false, false));
        EXPECT_EQ(questions().join(u'\n').toStdString(), "");
        EXPECT_EQ(documentMessages(w).join(u'\n').toStdString(), "");
        EXPECT_TRUE(sameText(transferText(documents(w)), transferText({d})));
        EXPECT_TRUE(sameText(SetToClipboardText(documents(w)), exported));
    }
}

// The saved set, read by the batch (-D=) and opened in a window, which saves it again the same.
TEST_F(WritersReaders, TheSavedSet)
{
    const QString file = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, docs, false, false, false), TDataFileWriteResult::Saved);
    expectBatchGivesTheSet(u"-D="_s, file);
    TFormulWindowController w;
    ASSERT_TRUE(w.LoadDataFile(file, false, nullptr, true, false, false));
    expectSaidNothing(w);
    const QString again = dir.filePath(u"znowu.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(again, documents(w), false, false, false), TDataFileWriteResult::Saved);
    EXPECT_TRUE(sameText(records(again), records(file)));
}

// The undo history's snapshots: a document's data text put back into it, and the set's text
// read as a structural step reads it (and by the batch).
TEST_F(WritersReaders, TheUndoSnapshots)
{
    for (TFormulData* d : docs) {
        SCOPED_TRACE(qPrintable(d->FormSymbol()));
        TStringList snapshot;
        SaveAllDataToStrings(*d, &snapshot, true, false, false, true);
        const int before = d->Errors().Count();
        LoadDataFromStrings(*d, &snapshot, false, false, true);
        EXPECT_EQ(d->Errors().Count(), before);
        TStringList again;
        SaveAllDataToStrings(*d, &again, true, false, false, true);
        EXPECT_TRUE(sameText(again.Text(), snapshot.Text()));
    }
    EXPECT_TRUE(sameText(transferText(docs), transfer));
    TStringList set;
    window->SaveAllToLines(set);
    expectBatchGivesTheSet(u"-DTX="_s, save(u"cofnij.txt"_s, set.SaveToBytes()));
    const auto w = windowReading(set);
}

// The set-transfer text of each form's set (".PIT"), imported into a window, which exports
// it again the same.
TEST_F(WritersReaders, TheSetTransferText)
{
    for (TFormulData* d : docs) {
        SCOPED_TRACE(qPrintable(d->FormSymbol()));
        TStringList exported;
        ASSERT_EQ(ExportFormSetsText(d, exported), 1);
        const QString file = save(u"zestaw.PIT"_s, exported.SaveToBytes());
        TFormulWindowController w;
        ASSERT_EQ(w.ImportFormSetsFile(file, false, false), 1);
        EXPECT_EQ(questions().join(u'\n').toStdString(), "");
        EXPECT_EQ(documentMessages(w).join(u'\n').toStdString(), "");
        ASSERT_EQ(w.DocumentCount(), 1);
        TStringList again;
        ASSERT_EQ(ExportFormSetsText(w.GetDocument(0), again), 1);
        EXPECT_TRUE(sameText(again.Text(), exported.Text()));
    }
}

// The table the writers write from names every key they write, and each reader takes what
// the table holds: a key of the table in each of its places is read silently.
TEST_F(WritersReaders, EveryKeyOfTheTableIsOneAWriterWrites)
{
    using namespace datacontract;
    for (const TEntry& e : Table()) {
        SCOPED_TRACE(e.Name.data());
        EXPECT_TRUE(e.Writers != 0 || e.Key == TKey::StoredMessage);
        if (e.Place == TPlace::Param || e.Place == TPlace::Tag || e.Place == TPlace::Files
            || e.Place == TPlace::FileInfo) {
            EXPECT_EQ(Find(e.Place, e.Shape == TShape::Fixed ? QString(e.Name) : QString(e.Name) + u'1'), &e);
        }
    }
    // Each key of [PARAM] and each tag the data text writes is one of the table's.
    TStringList lines;
    SaveAllDataToStrings(*docs.front(), &lines, true, true, true, true);
    QString section;
    for (const QString& line : lines.ToStringList()) {
        if (line.startsWith(u'[')) {
            section = line;
            continue;
        }
        const QString key = line.section(u'=', 0, 0);
        if (section == u"[PARAM]"_s) {
            EXPECT_NE(Find(TPlace::Param, key), nullptr) << qPrintable(line);
        }
    }
}

}   // namespace
