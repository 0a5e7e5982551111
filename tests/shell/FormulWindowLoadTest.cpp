// Opening a set in the document window when one of its documents cannot be opened.
#include "WindowTestFixture.h"

#include "foundation/UQORUtils.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"

namespace shelltest {
QList<QByteArray> RecordsOf(const QString& File);   // UFormulWindowControllerTest.cpp
}

namespace {

struct WindowSetLoadTest : WindowTest {};

using shelltest::RecordsOf;

// The set's file, opened as the program is started with it: the message names the form,
// the window shows the rest of the set, and saving writes the record back unchanged.
TEST_F(WindowSetLoadTest, SetWithAnUnknownFormShowsTheRestAndKeepsThatRecord)
{
    const QString path = QDir(defs.path()).filePath(u"zestaw.ZEFO2007NG"_s);
    {
        TF3IFile file(path, true);
        file.WriteStrings({u"[FileInfo]"_s, u"UseSymbols=MAIN_1,PIT99_1,ZAL_1"_s, u"[Files]"_s,
                           u"ProjectSymbol=MAIN_1"_s, u"ProjectFileName=C:\\Zefo\\MAIN_1.AFDef"_s,
                           u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=M-1"_s, u"[FormulData]"_s,
                           u"10=Kowalski"_s},
                          true, QString(), false);
        file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"ProjectFileName=PIT99_1.AFDef"_s,
                           u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=U-1"_s, u"MDID1=M-1"_s,
                           u"[FormulData]"_s, u"1=\"Zażółć, gęślą\""_s},
                          true, QString(), false);
        file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=ZAL_1"_s, u"ProjectFileName="_s,
                           u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=Z-1"_s, u"MDID1=M-1"_s,
                           u"alias=ZAL1"_s, u"[FormulData]"_s, u"1=Załącznik"_s},
                          true, QString(), false);
        ASSERT_TRUE(file.SaveToDisk());
    }

    delete form.data();
    SetParamList({path});
    TForm_MainFormFormul start(CreateDocumentWindow, defs.path());
    start.FormCreate();
    SetParamList({});
    ASSERT_EQ(FormWindowList().size(), 1u);
    form = FormWindowList()[0];
    EXPECT_TRUE(form->isVisible());

    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"PIT99_1"_s));
    ASSERT_EQ(frame().TabCount(), 2);
    EXPECT_EQ(frame().TabDocument(0)->FormSymbol(), u"MAIN_1"_s);
    EXPECT_EQ(frame().TabDocument(0)->GetFieldValue(u"10"_s, QString()).toString(), u"Kowalski"_s);
    EXPECT_EQ(frame().TabDocument(1)->FormSymbol(), u"ZAL_1"_s);
    EXPECT_EQ(frame().ActiveDocument(), frame().TabDocument(0));
    EXPECT_EQ(frame().Controller().DocumentCount(), 3);

    const QString copy = QDir(defs.path()).filePath(u"kopia.ZEFO2007NG"_s);
    frame().SetDataFileName(copy);
    ASSERT_TRUE(SaveAll(frame(), nullptr, false, false, false, false));
    const QList<QByteArray> before = RecordsOf(path);
    const QList<QByteArray> after = RecordsOf(copy);
    ASSERT_EQ(after.size(), 3);
    // The tabs come first; the record that was not opened follows them, as it was.
    EXPECT_EQ(after[2], before[1]);
    EXPECT_TRUE(after[0].startsWith("[FileInfo]\r\nUseSymbols=MAIN_1,ZAL_1,PIT99_1\r\n")) << after[0].toStdString();
}

// A set of many documents of forms the program lacks asks one answer per form,
// telling how many were kept; they all stay in the set and are written back.
TEST_F(WindowSetLoadTest, DocumentsOfAnUnknownFormAskOneAnswerPerForm)
{
    const int many = 300;
    const QString path = QDir(defs.path()).filePath(u"obce.ZEFO2007NG"_s);
    {
        TF3IFile file(path, true);
        file.WriteStrings({u"[FileInfo]"_s, u"UseSymbols=MAIN_1"_s, u"[Files]"_s, u"ProjectSymbol=MAIN_1"_s,
                           u"ProjectFileName=MAIN_1.AFDef"_s, u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s,
                           u"ID=M-1"_s, u"[FormulData]"_s, u"10=Kowalski"_s},
                          false, QString(), false);
        // The two forms interleaved, as another program may have saved them.
        for (int i = 0; i < many + 2; ++i) {
            const QString symbol = i % 100 == 99 ? u"PIT98_1"_s : u"PIT99_1"_s;
            file.WriteStrings({u"[Files]"_s, u"ProjectSymbol="_s + symbol, u"ProjectFileName="_s + symbol + u".AFDef"_s,
                               u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=U-%1"_s.arg(i),
                               u"[FormulData]"_s, u"1=%1"_s.arg(i)},
                              false, QString(), false);
        }
        ASSERT_TRUE(file.SaveToDisk());
    }
    ASSERT_TRUE(frame().Controller().OpenDataFile(path, true));
    ASSERT_EQ(answers->asked().size(), 2u);
    // 302 documents: every hundredth of PIT98_1 (3), the rest of PIT99_1.
    const struct {
        QString symbol;
        int kept;
    } forms[] = {{u"PIT99_1"_s, 299}, {u"PIT98_1"_s, 3}};
    for (size_t i = 0; i < 2; ++i) {
        const QString& text = answers->asked()[i].question.text;
        EXPECT_TRUE(text.startsWith(u"Nie znaleziono definicji dokumentu o symbolu %1 ."_s.arg(forms[i].symbol)))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(u"Takich dokumentów: %1. Nie zostaną otwarte, a ich dane zostaną zachowane w "
                                  u"zestawie bez zmian i zapisane razem z nim."_s.arg(forms[i].kept)))
            << qPrintable(text);
    }
    EXPECT_EQ(frame().TabCount(), 1);
    EXPECT_EQ(frame().Controller().DocumentCount(), many + 3);

    const QString copy = QDir(defs.path()).filePath(u"kopia.ZEFO2007NG"_s);
    frame().SetDataFileName(copy);
    ASSERT_TRUE(SaveAll(frame(), nullptr, false, false, false, false));
    const QList<QByteArray> before = RecordsOf(path);
    const QList<QByteArray> after = RecordsOf(copy);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.mid(1), before.mid(1));
}

// Documents of a form the program lacks have no tab; reading each must not number again
// every document read before it, which made a megabyte of them take minutes: the set
// read tells its status as often whatever the number of its documents.
TEST_F(WindowSetLoadTest, DocumentsOfAnUnknownFormAreNumberedOnceTheSetIsRead)
{
    auto statusChangesOpening = [&](int Count) {
        const QString path = QDir(defs.path()).filePath(u"obce%1.ZEFO2007NG"_s.arg(Count));
        {
            TF3IFile file(path, true);
            for (int i = 0; i < Count; ++i)
                file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"ProjectFileName=PIT99_1.AFDef"_s,
                                   u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=U-%1"_s.arg(i),
                                   u"[FormulData]"_s, u"1=%1"_s.arg(i)},
                                  false, QString(), false);
            EXPECT_TRUE(file.SaveToDisk());
        }
        TFormulWindowController& c = frame().Controller();
        const auto shown = c.OnStatusChanged;
        int changes = 0;
        c.OnStatusChanged = [&](TFormulWindowController* C) {
            ++changes;
            shown(C);
        };
        EXPECT_TRUE(c.OpenDataFile(path, true));
        c.OnStatusChanged = shown;
        EXPECT_EQ(c.DocumentCount(), Count);
        return changes;
    };
    EXPECT_EQ(statusChangesOpening(30), statusChangesOpening(2));
}

}   // namespace
