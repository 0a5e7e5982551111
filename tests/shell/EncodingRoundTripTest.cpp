// What the program writes reads back as written, whatever it holds: every pair of the
// characters of Windows-1250, and "˙" beside each pair, goes out in a text through every
// writer of a set (the transfer text, the clipboard, the saved set, the *.PIT exchange file)
// and is read back by its reader. A text whose bytes read validly both as Windows-1250 and
// as UTF-8, and differently, may be refused with the doubt named; it is never read as
// something else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UDataTransfer.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/ULoadBudget.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"

using namespace Qt::StringLiterals;

namespace {

const QChar kDotAbove(char16_t(0x02D9));   // "˙", the character of byte 255

// The characters of Windows-1250 a text may hold: every byte from the blank up, except DEL
// and the five the code page gives no character (0x98 among them, the data texts' own "˙").
QList<QChar> codePageCharacters()
{
    QList<QChar> all;
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x7F && b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
            all << QChar(Codec1250::byteToChar(static_cast<unsigned char>(b)));
    return all;
}

// Every pair, and "˙" before, between and after each.
QStringList everyText()
{
    const QList<QChar> all = codePageCharacters();
    QStringList texts;
    for (const QChar a : all)
        for (const QChar b : all) {
            const QString pair = QString(a) + b;
            texts << pair << kDotAbove + pair << QString(a) + kDotAbove + b << pair + kDotAbove;
        }
    return texts;
}

std::unique_ptr<TFormulData> newDocument()
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    doc->SetFormSymbol(u"DT_1"_s);
    doc->SetID(u"dokument"_s);
    doc->SetVariable(u"ProjectFileName"_s, u"DT_1.AFDef"_s);
    return doc;
}

// A text goes into a set and comes back: its value, or nothing when the reader refused the
// file and said why.
struct Path {
    const char* name;
    // Whether a file's bytes say how it is read: a reader that may take UTF-8.
    bool decided;
    std::function<std::optional<QString>(TFormulData& Doc, const QString& File)> roundTrip;
};

// One document reads every text back, its values cleared before each.
QString valueRead(const TStringList& Lines)
{
    static const std::unique_ptr<TFormulData> reader = newDocument();
    LoadDataFromStrings(*reader, &Lines, false, false, false);
    return reader->FindField(u"10"_s)->GetValueText();
}

void writeFile(const QString& File, const QByteArray& Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(Bytes), Bytes.size());
}

// The text read as a transfer text is; nothing when it was refused with a doubt.
std::optional<QStringList> readTransferText(const QString& File)
{
    TStringList lines;
    TLoadBudget load(File, QFileInfo(File).size());
    try {
        LoadTransferTextFile(lines, File, load);
    } catch (const EQORError& e) {
        EXPECT_TRUE(e.text().contains(u"można odczytać i w Windows-1250, i w UTF-8"_s)) << e.text().toStdString();
        return std::nullopt;
    }
    return lines.ToStringList();
}

QString valueRead(const QStringList& Lines)
{
    TStringList lines;
    lines.AddStrings(Lines);
    return valueRead(lines);
}

const Path kPaths[] = {
    {"transfer text", true,
     [](TFormulData& Doc, const QString& File) -> std::optional<QString> {
         TStringList lines;
         SaveSetToStrings({&Doc}, lines, true, true, false);
         writeFile(File, lines.SaveToBytes());
         const std::optional<QStringList> read = readTransferText(File);
         return read ? std::optional(valueRead(*read)) : std::nullopt;
     }},
    {"clipboard", false,
     [](TFormulData& Doc, const QString&) -> std::optional<QString> {
         TStringList lines;
         EXPECT_EQ(ClipboardTextToSet(SetToClipboardText({&Doc}), lines), TClipboardSet::Ok);
         return valueRead(lines);
     }},
    {"saved set", false,
     [](TFormulData& Doc, const QString& File) -> std::optional<QString> {
         EXPECT_EQ(WriteDataFile(File, {&Doc}, false, false, false), TDataFileWriteResult::Saved);
         TDataFileReader reader(File);
         EXPECT_EQ(reader.Open(), TDataFileReader::TOpenResult::Data);
         QStringList record;
         EXPECT_TRUE(reader.NextRecord(record));
         TStringList lines;
         lines.AddStrings(record);
         return valueRead(lines);
     }},
    {".PIT", true,
     [](TFormulData& Doc, const QString& File) -> std::optional<QString> {
         TStringList text;
         TSetTransferLosses losses;
         EXPECT_EQ(ExportFormSetsText(&Doc, text, &losses), 1);
         EXPECT_TRUE(losses.Unencodable.isEmpty()) << losses.Unencodable.join(u'\n').toStdString();
         writeFile(File, text.SaveToBytes());
         const std::optional<QStringList> read = readTransferText(File);
         if (!read)
             return std::nullopt;
         TStringList lines;
         lines.AddStrings(*read);
         TStringList blocks;
         TLoadBudget load(File, QFileInfo(File).size());
         EXPECT_EQ(FormSetsToDataBlocks(&lines, &blocks, true, true, load), 1);
         return valueRead(blocks);
     }},
};

struct EncodingRoundTrip : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
    }
    void TearDown() override
    {
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
};

}   // namespace

// Texts whose bytes alone cannot be UTF-8 read back the same in one file as each alone would:
// one invalid sequence makes a whole file Windows-1250. The others each go in a file of their own.
TEST_F(EncodingRoundTrip, EveryPairOfCharactersAndTheDotAboveBesideThemReadsBackAsWritten)
{
    const QStringList texts = everyText();
    QStringList together;
    QStringList alone;
    for (const QString& t : texts) {
        const QByteArray bytes = Codec1250::fromUnicode(EscapeLineBreaks(t));
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
        (bytes.isValidUtf8() && !ascii ? alone : together) << t;
    }
    ASSERT_GT(alone.size(), 1000);
    ASSERT_GT(together.size(), 150000);

    auto doc = newDocument();
    TFormulField* field = doc->FindField(u"10"_s);
    ASSERT_NE(field, nullptr);
    const QString file = root.filePath(u"zestaw"_s);
    const QString separator = u" | "_s;
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        {
            const QString value = u"x"_s + together.join(separator) + u"y"_s;
            field->SetValue(value);
            const std::optional<QString> read = path.roundTrip(*doc, file);
            ASSERT_TRUE(read.has_value());
            // A failure names the text where the two first differ.
            qsizetype at = 0;
            while (at < value.size() && at < read->size() && value[at] == (*read)[at])
                ++at;
            EXPECT_EQ(at, value.size()) << "written " << value.mid(at - 8, 16).toStdString() << ", read "
                                        << read->mid(at - 8, 16).toStdString();
            EXPECT_EQ(read->size(), value.size());
        }
        // The reader that never guesses needs no file of each.
        const QStringList& single = path.decided ? alone : QStringList{alone.join(separator)};
        int refused = 0;
        for (const QString& t : single) {
            const QString value = u"x"_s + t + u"y"_s;
            field->SetValue(value);
            const std::optional<QString> read = path.roundTrip(*doc, file);
            if (!read) {
                ++refused;
                continue;
            }
            EXPECT_EQ(*read, value) << QString(t).toStdString();
        }
        EXPECT_EQ(refused > 0, path.decided);
    }
    EXPECT_TRUE(answers->asked().empty());
}

// The program's own texts that happen to be UTF-8: read as written where their UTF-8 reading
// would hold characters no data of the program's holds, named where both readings are texts
// the program could hold.
TEST_F(EncodingRoundTrip, AnOwnTextThatIsUtf8TooIsReadAsWrittenOrNamed)
{
    const struct {
        QString text;
        bool named;
    } cases[] = {
        {u"Ó˙"_s, false},            // bytes D3 98: UTF-8 "Ә"
        {u"JÓŹWIAK"_s, false},       // "JӏWIAK"
        {u"ęŹ˙"_s, false},          // EA 8F 98: a Chinese character
        {u"MÄ…LLER"_s, true},       // "MąLLER"
        {u"RĂ“Ĺ»A"_s, true},        // "RÓŻA"
    };
    auto doc = newDocument();
    const QString file = root.filePath(u"zestaw"_s);
    for (const Path& path : kPaths) {
        for (const auto& c : cases) {
            doc->FindField(u"10"_s)->SetValue(c.text);
            const std::optional<QString> read = path.roundTrip(*doc, file);
            EXPECT_EQ(!read.has_value(), c.named && path.decided) << path.name << " " << c.text.toStdString();
            if (read) {
                EXPECT_EQ(*read, c.text) << path.name;
            }
        }
    }
}

// A text field's value through every writer and its reader, over the texts that sit nearest
// each rule of the texts: line breaks of every kind, the escapes themselves, what opens a
// line, a section or a key, blanks at either end, quotes and very long values. Each reads
// back as written, but for the two rules the texts hold by design: every kind of line break
// is one break, read as CR LF; and the character the dot above is written as, which stands
// for nothing of the code page, is written as any such character is, "?".
TEST_F(EncodingRoundTrip, AwkwardValuesReadBackAsWrittenOnEveryPath)
{
    const QString dot(kDotAbove);
    const QString own(QChar(char16_t(0x0098)));
    struct TCase {
        QString Written;
        QString Read;   // when other than written
    };
    const TCase cases[] = {
        {u"a\r\nb"_s, {}}, {u"\r\n"_s, {}}, {u"a\r\n\r\nb"_s, {}}, {u"\r\na\r\n"_s, {}},
        {u"a\nb"_s, u"a\r\nb"_s}, {u"a\rb"_s, u"a\r\nb"_s}, {u"\r"_s, u"\r\n"_s}, {u"a\n\r\nb"_s, u"a\r\n\r\nb"_s},
        {u"\n\r"_s, u"\r\n\r\n"_s},
        {dot, {}}, {dot + dot, {}}, {u"a"_s + dot + u"\r\n"_s + dot + u"b"_s, {}},
        {own, u"?"_s}, {u"a"_s + own + u"b"_s, u"a?b"_s}, {dot + own + dot, dot + u"?"_s + dot},
        {own + u"\r\n"_s + dot, u"?\r\n"_s + dot},
        {u" lead"_s, {}}, {u"trail "_s, {}}, {u"  "_s, {}}, {u"\t"_s, {}}, {u"a\u0001b"_s, {}}, {u"a\u00A0"_s, {}},
        {u"="_s, {}}, {u"a=b"_s, {}}, {u"10=5"_s, {}}, {u";x"_s, {}}, {u"[x]"_s, {}}, {u"[BEGINDATA]"_s, {}},
        {u"[ENDDATA]"_s, {}}, {u"]"_s, {}}, {u"%41"_s, {}}, {u"a\\b"_s, {}},
        {u"\""_s, {}}, {u"\"q\""_s, {}}, {u"x\""_s, {}}, {u"\"\""_s, {}}, {u"\"a\"\"b\""_s, {}},
        {u"a,b"_s, {}}, {u"a, b"_s, {}}, {u"a,KIND=1"_s, {}}, {u",KIND=1"_s, {}}, {u"\"a\",b"_s, {}},
        {u"1,5"_s, {}}, {u"1.5"_s, {}}, {u"ŻÓŁĆ ęą"_s, {}}, {u"€‰"_s, {}},
        {QString(70000, u'x'), {}}, {QString(3000, u'"'), {}}, {QString(5000, kDotAbove), {}},
        {QString(5000, QChar(char16_t(0x0098))), QString(5000, u'?')},
    };
    auto doc = newDocument();
    TFormulField* field = doc->FindField(u"10"_s);
    ASSERT_NE(field, nullptr);
    const QString file = root.filePath(u"zestaw"_s);
    for (const Path& path : kPaths)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(path.name) + ": " + ReadablePart(c.Written).toStdString());
            field->SetValue(c.Written);
            ASSERT_EQ(field->GetValueText(), c.Written);
            const std::optional<QString> read = path.roundTrip(*doc, file);
            ASSERT_TRUE(read.has_value());
            const QString& expected = c.Read.isNull() ? c.Written : c.Read;
            EXPECT_TRUE(*read == expected) << "read " << ReadablePart(*read).toStdString() << " of " << read->size();
        }
}
