// The pop-up frames that keep their entries in fields of their own: what was entered in
// them goes to the clipboard with the window's export, comes back whole with its import,
// and the frame opened on the imported set goes on from there.
#include "BatchRun.h"
#include "ReturnsSandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "docwindow/UFormulWindowController.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"
#include "returns/RehabilitacyjneField_Frame.h"
#include "returns/UFrame_KosztySPField.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-36 with its PIT/O and PIT/ZG, as the batch fixtures give them.
const QStringList kSet{
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT36_12"_s, u"ProjectFileName=PIT36_12.AFDef"_s,
    u"[PARAM]"_s, u"ID=nowak"_s, u"[FormulData]"_s, u"1=1234563218"_s, u"6=01"_s, u"8=01"_s, u"9=\"NOWAK\""_s,
    u"10=\"PIOTR\""_s, u"11=02-02-1961"_s, u"12=61020210109"_s, u"41=52340.00"_s, u"[ENDDATA]"_s,
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PITO_15"_s, u"ProjectFileName=PITO_15.AFDef"_s,
    u"[PARAM]"_s, u"ID=nowak_o"_s, u"MDID1=nowak"_s, u"ALIAS=PITO_Z1"_s, u"[FormulData]"_s, u"[ENDDATA]"_s,
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PITZG_2"_s, u"ProjectFileName=PITZG_2.AFDef"_s,
    u"[PARAM]"_s, u"ID=nowak_zg1"_s, u"MDID1=nowak"_s, u"ALIAS=PITZG_Z1"_s, u"[FormulData]"_s,
    u"7=\"NIEMCY\""_s, u"[ENDDATA]"_s};

struct FrameFieldsRoundTrip : TDocumentWindowSandbox {
    TFormulData* document(const QString& Symbol)
    {
        TFormulWindowController& set = frame().Controller();
        for (int i = 0; i < set.DocumentCount(); ++i)
            if (set.GetDocument(i)->FormSymbol() == Symbol)
                return set.GetDocument(i);
        return nullptr;
    }
    // The frame the editor shows on Position of the document of Symbol.
    template <class TFrame>
    TFrame* openFrame(const QString& Symbol, const QString& Position)
    {
        TFormulData* doc = document(Symbol);
        if (!doc)
            return nullptr;
        frame().ShowDocument(doc);
        if (!QTest::qWaitFor([&] { return frame().ActiveDocument() == doc && frame().ActiveEditManager(); }))
            return nullptr;
        TFormulEditManager* manager = frame().ActiveEditManager();
        manager->GoToField(Position, QString());
        const auto shown = [manager] {
            return manager->Editor() ? qobject_cast<TFrame*>(manager->Editor()->Control()) : nullptr;
        };
        return QTest::qWaitFor([&] { return shown() != nullptr; }) ? shown() : nullptr;
    }
    // Closes the open frame as the editor closes it when the user moves on.
    void leaveFrame()
    {
        TFormulEditManager* manager = frame().ActiveEditManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->StopEdit());
        QCoreApplication::processEvents();
    }
    static void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    Currency amount(const QString& Symbol, const QString& Field)
    {
        TFormulData* doc = document(Symbol);
        TFormulField* f = doc ? doc->FindField(Field) : nullptr;
        return f ? f->GetAmount() : Currency::min();
    }
    QString text(const QString& Symbol, const QString& Field)
    {
        TFormulData* doc = document(Symbol);
        TFormulField* f = doc ? doc->FindField(Field) : nullptr;
        return f ? f->GetValueText() : u"(none)"_s;
    }
    // "Plik > Eksportuj > Do schowka", then "Importuj > Ze schowka" in a window of its own.
    void exportAndImport()
    {
        frame().Command(u"menu_ExportClipboard"_s)->trigger();
        const QString exported = QGuiApplication::clipboard()->text();
        openWindow();
        QGuiApplication::clipboard()->setText(exported);
        frame().Command(u"menu_ImportClipboard"_s)->trigger();
        QCoreApplication::processEvents();
    }
};

Currency zl(const char16_t* Text) { return Currency::parse(QString::fromUtf16(Text)).value(); }

// The months of medicines and the other items of PIT/O 17 come back in their entries,
// and a month typed after the import adds to them.
TEST_F(FrameFieldsRoundTrip, RehabilitationItemsComeBackAndAMonthTypedAfterAddsToThem)
{
    openWindow();
    TStringList lines;
    lines.AddStrings(kSet);
    ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    auto* rehab = openFrame<TFrame_RehabilitacyjneField_2007>(u"PITO_15"_s, u"17"_s);
    ASSERT_NE(rehab, nullptr);
    type(rehab->InputEdit(0), u"1000"_s);   // 900 above the monthly limit
    rehab->PageControl1->setCurrentWidget(rehab->ts_Inne);
    type(rehab->InputEdit(TFrame_RehabilitacyjneField_2007::UnlimitedEntry), u"1980"_s);
    leaveFrame();
    ASSERT_EQ(amount(u"PITO_15"_s, u"17"_s), zl(u"2880"));

    exportAndImport();
    ASSERT_EQ(amount(u"PITO_15"_s, u"17"_s), zl(u"2880"));
    rehab = openFrame<TFrame_RehabilitacyjneField_2007>(u"PITO_15"_s, u"17"_s);
    ASSERT_NE(rehab, nullptr);
    EXPECT_EQ(rehab->InputEdit(0)->text(), u"1000"_s);
    EXPECT_EQ(rehab->InputEdit(TFrame_RehabilitacyjneField_2007::UnlimitedEntry)->text(), u"1980"_s);
    type(rehab->InputEdit(1), u"200"_s);   // February: 100 more
    leaveFrame();
    EXPECT_EQ(amount(u"PITO_15"_s, u"17"_s), zl(u"2980"));
    // One field a month: none made again beside what the import filled.
    const TFormulData* pitO = document(u"PITO_15"_s);
    int january = 0;
    for (const TFormulField* f : pitO->Fields())
        january += f->GetNumberText().compare(u"17 styczeń"_s, Qt::CaseInsensitive) == 0;
    EXPECT_EQ(january, 1);
}

// The tick "Był wypłacany dodatek za rozłąkę" of the costs frames of PIT-36 and PIT/ZG
// comes back ticked, and stays so when one more amount is typed in the frame.
TEST_F(FrameFieldsRoundTrip, SeparationAllowanceTickComesBackAndStays)
{
    const struct {
        QString Form, Position, Cost, Costs;
    } cases[] = {{u"PIT36_12"_s, u"42"_s, u"442"_s, u"42"_s}, {u"PITZG_2"_s, u"9"_s, u"430"_s, u"9"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form.toStdString());
        openWindow();
        TStringList lines;
        lines.AddStrings(kSet);
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        auto* costs = openFrame<TFrame_KosztySPField>(c.Form, c.Position);
        ASSERT_NE(costs, nullptr);
        QTest::mouseClick(costs->c_Dodatek, Qt::LeftButton, {}, QPoint(8, costs->c_Dodatek->height() / 2));
        ASSERT_TRUE(costs->c_Dodatek->isChecked());
        type(costs->e_KosztySP, u"1000"_s);
        leaveFrame();
        ASSERT_EQ(text(c.Form, u"891"_s), u"1"_s);

        exportAndImport();
        costs = openFrame<TFrame_KosztySPField>(c.Form, c.Position);
        ASSERT_NE(costs, nullptr);
        EXPECT_TRUE(costs->c_Dodatek->isChecked());
        type(costs->e_KosztySP, u"1100"_s);
        leaveFrame();
        EXPECT_EQ(text(c.Form, u"891"_s), u"1"_s);
        EXPECT_EQ(amount(c.Form, c.Cost), zl(u"1100"));
    }
}

// The allowance flags of the costs frame (891, 892), which the PIT-36's form does not
// have, are there before any frame opens, yet a set is written without them when nothing
// was given for them, computed or not: the batch writes every field of the forms, and an
// empty "891=" would be a value no one gave. One given comes back as given, an empty one too.
TEST(FrameFieldsBatch, OnlyTheFlagsGivenAreWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool given : {false, true}) {
        QStringList set = kSet;
        if (given) {
            set.insert(set.indexOf(u"41=52340.00"_s) + 1, u"891=1"_s);
            set.insert(set.indexOf(u"891=1"_s) + 1, u"892="_s);
        }
        QFile in(dir.filePath(u"in.txt"_s));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(Codec1250::fromUnicode(set.join(u"\r\n"_s) + u"\r\n"_s));
        in.close();
        for (const bool calc : {false, true}) {
            SCOPED_TRACE(std::string(given ? "given" : "not given") + (calc ? ", -CALC=" : ", no -CALC="));
            const batchrun::TRun run = batchrun::runProgram(in.fileName(), calc);
            const batchrun::TValues written =
                batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
            ASSERT_EQ(written.size(), 3);
            const QHash<QString, QString>& pit36 = written[u"nowak"_s];
            EXPECT_EQ(pit36.value(u"891"_s, u"(none)"_s), given ? u"1"_s : u"(none)"_s);
            EXPECT_EQ(pit36.value(u"892"_s, u"(none)"_s), given ? QString() : u"(none)"_s);
            // What the form holds is still written whole, empty or not.
            EXPECT_TRUE(pit36.contains(u"42"_s));
        }
    }
}

}   // namespace
