// One reader decides what a block gives: every key of [Files], [FileInfo] and [PARAM] is taken
// once, by one rule, and what the run says it took is what the output holds. Whatever the
// program cannot keep as given is named with its line; lines outside the documents are named
// and the rest is read; messages name documents by what was given and linked, and show the
// input's control characters by their codes.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <functional>

#include "BatchInProcess.h"
#include "docwindow/UMainFormFormul.h"
#include "formengine/UDataText.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

namespace {

QStringList fixture()
{
    QFile f(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pito_alone.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return Codec1250::toUnicode(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

// Lines put after the first line that is At (the first block's, counted from its start).
QStringList after(QStringList Lines, const QString& At, const QStringList& Added)
{
    const qsizetype i = Lines.indexOf(At);
    EXPECT_GE(i, 0) << qPrintable(At);
    for (qsizetype k = 0; k < Added.size(); ++k)
        Lines.insert(i + 1 + k, Added[k]);
    return Lines;
}

QStringList replaced(QStringList Lines, const QString& Line, const QString& By)
{
    const qsizetype i = Lines.indexOf(Line);
    EXPECT_GE(i, 0) << qPrintable(Line);
    Lines[i] = By;
    return Lines;
}

struct TRunResult {
    bool failed = false;
    QStringList said;
    QString output;
};

struct BatchOneReader : BatchInProcess {
    TRunResult run(const QStringList& Input, bool Calc = false)
    {
        const QString in = dir.filePath(u"in.txt"_s);
        {
            QFile f(in);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(Codec1250::fromUnicode(Input.join(u"\r\n"_s) + u"\r\n"_s));
        }
        const QString out = dir.filePath(u"out.txt"_s);
        SetBatchParams(in, out, Calc);
        const size_t before = answers->asked().size();
        TForm_MainFormFormul batch(CreateControllerWindow, dir.path());
        batch.ProcessCommandLine();
        TRunResult result;
        result.failed = batch.Failed();
        for (size_t i = before; i < answers->asked().size(); ++i)
            result.said << answers->asked()[i].question.text;
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            result.output = Codec1250::toUnicode(f.readAll()).remove(u'\r');
        return result;
    }
};

QString firstBlock(const QString& Text) { return Text.left(Text.indexOf(u"[ENDDATA]"_s)); }

// Each shape: the run says Said and nothing else, and its output's first block holds every
// line of Kept and nothing of Lost.
TEST_F(BatchOneReader, WhatTheRunSaysItTookIsWhatItWrites)
{
    const QStringList input = fixture();
    const QString doc = u"W danych dokumentu PIT37_12 (blok 1, ID zielinska): "_s;
    const auto unread = [&](int Line, const QStringList& In, const QString& Why) {
        return doc + UnreadLineText(Line, In[Line - 1], Why);
    };
    struct TShape {
        const char* name;
        QStringList in;
        std::function<QStringList(const QStringList&)> said;
        QStringList kept, lost;
    };
    const QStringList twoCaptions = after(input, u"ID=zielinska"_s, {u"UC=pierwszy"_s, u"UC=drugi"_s});
    const QStringList symbolInParam = [&] {
        QStringList in = input;
        in.insert(1, u"[PARAM]"_s);
        in.insert(2, u"ProjectSymbol=PITO_15"_s);
        return in;
    }();
    const TShape shapes[] = {
        {"a key given twice: the first holds, in the document and the output",
         twoCaptions,
         [&](const QStringList& In) {
             return QStringList{unread(8, In, u"Klucz \"UC\" podano już w wierszu 7; wzięto wartość z tamtego wiersza."_s)};
         },
         {u"UC=pierwszy"_s},
         {u"UC=drugi"_s}},
        {"the form's symbol in [PARAM] opens nothing",
         symbolInParam,
         [&](const QStringList& In) {
             return QStringList{unread(3, In, u"Sekcja [PARAM] nie ma klucza \"ProjectSymbol\"."_s)};
         },
         {u"ProjectSymbol=PIT37_12"_s, u"1=1234563218"_s},
         {u"ProjectSymbol=PITO_15"_s}},
        {"the form's symbol before [Files] is the block's own, given twice",
         [&] {
             QStringList in = input;
             in.insert(1, u"ProjectSymbol=PIT37_12"_s);
             return in;
         }(),
         [&](const QStringList& In) {
             return QStringList{
                 unread(4, In, u"Klucz \"ProjectSymbol\" podano już w wierszu 2; wzięto wartość z tamtego wiersza."_s)};
         },
         {u"ProjectSymbol=PIT37_12"_s, u"1=1234563218"_s},
         {}},
        {"settings the document cannot hold as given",
         after(input, u"ID=zielinska"_s, {u"FontColor=zielony"_s, u"StrikeOut=x"_s}),
         [&](const QStringList& In) {
             return QStringList{unread(7, In, u"Klucz FontColor nie przyjmuje wartości \"zielony\": pominięto ją."_s),
                                unread(8, In, u"Klucz StrikeOut nie przyjmuje wartości \"x\": przyjęto 0."_s)};
         },
         {u"StrikeOut=0"_s},
         {u"FontColor="_s}},
        {"a message stored with the document",
         after(input, u"ID=zielinska"_s, {u"ERR2=Zapisany komunikat"_s}),
         [&](const QStringList&) { return QStringList{doc + u"Zapisany komunikat"_s}; },
         {},
         {u"Zapisany komunikat"_s}},
        {"[Files] and [FileInfo] lines that say otherwise than the document",
         [&] {
             QStringList in = replaced(input, u"ProjectFileName=PIT37_12.AFDef"_s, u"ProjectFileName=PIT36_12.AFDef"_s);
             in = after(in, u"ProjectFileName=PIT36_12.AFDef"_s, {u"DedicationId=ZEFO2005NG"_s});
             in.insert(1, u"[FileInfo]"_s);
             in.insert(2, u"UseSymbols=PIT36_12,PITO_15"_s);
             return in;
         }(),
         [&](const QStringList& In) {
             return QStringList{
                 unread(3, In, u"Lista formularzy zestawu nie wymienia formularza PIT37_12 tego dokumentu."_s),
                 unread(6, In, u"Dokument otwarto z definicji formularza PIT37_12 z pliku \"PIT37_12.AFDef\" i z tą "
                               u"nazwą pliku go zapisano."_s),
                 unread(7, In, u"Dane oznaczono jako dane programu \"ZEFO2005NG\", a zestaw zapisze je jako dane "
                               u"\"ZEFO2006NG_1_1\"."_s)};
         },
         {u"ProjectFileName=PIT37_12.AFDef"_s, u"DedicationId=ZEFO2006NG_1_1"_s},
         {}},
        {"a switch group given as a group and by a box",
         after(input, u"6=01"_s, {u"6/2=1"_s}),
         [&](const QStringList& In) {
             return QStringList{
                 unread(10, In, u"Pola wyboru poz. 6 podano już w wierszu 9; wzięto wartość z tamtego wiersza."_s)};
         },
         {u"6=01"_s},
         {u"6=001"_s}},
        {"two boxes of a group that takes one",
         replaced(after(input, u"6=01"_s, {u"6/2=1"_s}), u"6=01"_s, u"6/1=1"_s),
         [&](const QStringList& In) {
             return QStringList{unread(10, In, u"Z pól wyboru poz. 6 można zaznaczyć tylko jedno, a zaznaczono już "
                                               u"pole w wierszu 9; wzięto wartość z tamtego wiersza."_s)};
         },
         {u"6=01"_s},
         {u"6=001"_s}},
        {"a tab after a text without quotes",
         replaced(input, u"9=\"ZIELINSKA\""_s, u"9=ZIELINSKA\t"_s),
         [&](const QStringList& In) {
             return QStringList{unread(11, In, u"Odstępy i znaki sterujące na początku i na końcu tekstu bez "
                                               u"cudzysłowu pominięto: tekst z nimi podaje się w cudzysłowie."_s)};
         },
         {u"9=ZIELINSKA"_s},
         {}},
    };
    for (const TShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const TRunResult result = run(shape.in);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.said.join(u'\n').toStdString(), shape.said(shape.in).join(u'\n').toStdString());
        const QString written = firstBlock(result.output);
        // A kept line with the tags the writer puts after its value, or without any.
        for (const QString& line : shape.kept)
            EXPECT_TRUE(written.contains(u'\n' + line + u'\n') || written.contains(u'\n' + line + u','))
                << qPrintable(line) << "\n" << qPrintable(written);
        for (const QString& line : shape.lost)
            EXPECT_FALSE(written.contains(line)) << qPrintable(line);
        // Read again, the output says the same of what it still holds, and holds the same.
        EXPECT_EQ(firstBlock(run(result.output.split(u'\n')).output), written);
    }
}

// An empty ID and an empty MDID line: the attachment is linked to no document, and the run
// says so of the documents as given, the same in every run, with no ID the run made.
TEST_F(BatchOneReader, EmptyIDsAreNamedAsGivenAndLinkNothing)
{
    QStringList input = replaced(fixture(), u"ID=zielinska"_s, u"ID="_s);
    input = replaced(replaced(input, u"ID=zielinska_o"_s, u"ID="_s), u"MDID1=zielinska"_s, u"MDID1="_s);
    for (const bool calc : {false, true}) {
        SCOPED_TRACE(calc ? "-CALC=" : "without -CALC=");
        const TRunResult first = run(input, calc);
        const TRunResult second = run(input, calc);
        EXPECT_EQ(first.said, second.said);
        EXPECT_EQ(first.output, second.output);
        EXPECT_TRUE(first.said.contains(u"Dokumenty PIT37_12 (blok 1, puste ID) i PITO_15 (blok 2, puste ID) mają to "
                                        u"samo ID . Nie wiadomo, który z nich wskazują inne dokumenty, więc nie "
                                        u"powiązano z nimi żadnego dokumentu; zapisano je z ID takim, jak podano."_s));
        EXPECT_TRUE(first.said.contains(u"Dokument PITO_15 (blok 2, puste ID) ma pusty wiersz MDID lub LDID: nie "
                                        u"powiązano go przez ten wiersz z żadnym dokumentem."_s));
        static const QRegularExpression made(u"\\d+-\\d+\\.\\d+-\\d+"_s);
        for (const QString& said : first.said) {
            EXPECT_FALSE(made.match(said).hasMatch()) << qPrintable(said);
            EXPECT_FALSE(said.contains(u"zataczają koło"_s)) << qPrintable(said);
            EXPECT_FALSE(said.contains(u"Żaden dokument nie ma ID"_s)) << qPrintable(said);
        }
        EXPECT_EQ(first.output.count(u"\nID=\n"_s), 2);
        EXPECT_EQ(first.output.count(u"\nMDID1=\n"_s), 1);
    }
}

// Lines that belong to no document are named and left out; the documents are read and
// written all the same.
TEST_F(BatchOneReader, LinesOutsideTheDocumentsAreNamedAndTheRestRead)
{
    const QStringList input = fixture();
    const QString in = dir.filePath(u"in.txt"_s);
    {
        const TRunResult unknown = run(input + QStringList{u"[Uwagi]"_s, u"autor=Jan"_s, u""_s});
        EXPECT_TRUE(unknown.failed);
        EXPECT_EQ(unknown.said, QStringList{u"Wiersze %1-%2 pliku \"%3\" należą do sekcji [Uwagi], której program nie "
                                            u"zna, i nie do żadnego dokumentu: pominięto je."_s.arg(input.size() + 1)
                                                .arg(input.size() + 2)
                                                .arg(in)});
        EXPECT_EQ(unknown.output, run(input).output);
        EXPECT_EQ(unknown.output.count(u"[ENDDATA]"_s), 2);
    }
    {
        QStringList strays = after(input, u"[ENDDATA]"_s, QStringList(150, u"[ENDDATA]"_s));
        const TRunResult run150 = run(strays);
        EXPECT_TRUE(run150.failed);
        ASSERT_EQ(run150.said.size(), 101);
        EXPECT_EQ(run150.said.first(),
                  u"Wiersz %1 pliku \"%2\" (\"[ENDDATA]\") nie kończy żadnego dokumentu: pominięto go."_s
                      .arg(input.indexOf(u"[ENDDATA]"_s) + 2)
                      .arg(in));
        EXPECT_EQ(run150.said.last(), u"W pliku \"%1\" jest jeszcze 50 innych wierszy [ENDDATA], które nie kończą "
                                      u"żadnego dokumentu: pominięto je."_s.arg(in));
        EXPECT_EQ(run150.output, run(input).output);
    }
}

// A text is counted as the window shows it, a "˙" of it as one character wherever it stands;
// a payment slip's name, which the slip's own rule carries on to the next line or the stub's
// long-name lines, is not cut at all. A text that is cut is named with what its cells hold
// and where the rest goes.
TEST_F(BatchOneReader, ATextIsCountedAsTheWindowShowsIt)
{
    const QChar ownDot(0x0098);   // the data text's escape of a "˙" of the text
    const auto slip = [](const QStringList& Fields) {
        return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=USP1_2"_s, u"[PARAM]"_s, u"ID=przelew"_s,
                           u"[FormulData]"_s}
            + Fields + QStringList{u"[ENDDATA]"_s};
    };
    const QString fourteen = u"ABCDEFGHIJKLMN"_s;
    // Fourteen characters shown, "˙" at the start, in the middle and at the end.
    const QString dotted = QString(ownDot) + u"BCDEF"_s + ownDot + u"HIJKLM"_s + ownDot;
    const TRunResult right = run(slip({u"9=\""_s + fourteen + u"\",vv="_s + dotted,
                                       u"7=\"PRZEDSIĘBIORSTWO HANDLOWO-USŁUGOWE KOWALSKI I SYNOWIE\""_s,
                                       u"1=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE I OŚRODEK ZAMIEJSCOWY W PIASECZNIE\""_s}));
    EXPECT_EQ(right.said.join(u'\n').toStdString(), "");
    EXPECT_FALSE(right.failed);
    EXPECT_TRUE(right.output.contains(u"9="_s + fourteen + u",vv="_s + dotted + u'\n'))
        << qPrintable(right.output);
    EXPECT_EQ(dotted.size(), fourteen.size());

    const QStringList longer = slip({u"9=\""_s + fourteen + u"O\""_s});
    const TRunResult cut = run(longer);
    EXPECT_TRUE(cut.failed);
    EXPECT_EQ(cut.said,
              QStringList{u"W danych dokumentu USP1_2 (blok 1, ID przelew): "_s
                          + UnreadLineText(7, longer[6], u"Tekst jest zbyt długi. Pole mieści 14 znaków, a podano 15: "
                                                         u"wydruk i okno pokażą tylko początek „ABCDEFGHIJKLMN”, w danych "
                                                         u"zostaje cały."_s)});
}

// A control character or an escape sequence of the input stands in a message by its code.
TEST_F(BatchOneReader, ControlCharactersOfTheInputAreShownByTheirCodes)
{
    const QStringList input = after(fixture(), u"[FormulData]"_s, {u"9a=\"\x1b[31mX\x07\""_s});
    const TRunResult result = run(input);
    EXPECT_TRUE(result.failed);
    ASSERT_EQ(result.said.size(), 1);
    EXPECT_TRUE(result.said.first().contains(u"\\x1B[31mX\\x07"_s)) << qPrintable(result.said.first());
    for (const QChar c : result.said.first())
        EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x7F) << int(c.unicode());
}

}   // namespace
