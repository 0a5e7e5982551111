// The annual return from PIT-5 data, run through the tax-return window as the user runs
// it, and the set it makes computed as the batch run of the program computes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "../shell/WindowSteps.h"
#include "BatchRun.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "imports/UBRData.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "imports/PodatFormulList_Form.h"
#include "imports/UImportPIT52007zBR.h"
#include "imports/UImportPUZZLE.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {

void write(const QString& Path, const QString& Text)
{
    QDir().mkpath(Path.section(u'/', 0, -2));
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Codec1250::fromUnicode(QString(Text).replace(u"\n"_s, u"\r\n"_s)));
}


// Picks the line Row of the pick list that opens next.
void pickRow(int Row, const QString& Title)
{
    whenModal<TForm_UniversalListBox>([Row, Title](TForm_UniversalListBox* pick) {
        EXPECT_EQ(pick->windowTitle(), Title);
        pick->ListBox->setCurrentRow(Row);
        QTest::mouseClick(pick->b_OK, Qt::LeftButton);
    });
}

TFormulData* byAlias(TFormulWindowController& C, const QString& Alias)
{
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (C.GetDocument(i)->Alias() == Alias)
            return C.GetDocument(i);
    return nullptr;
}

Currency amount(TFormulData* D, int FieldNo)
{
    const TFormulField* f = D ? D->FindField(QString::number(FieldNo)) : nullptr;
    return f ? f->GetAmount() : Currency::min();
}

QString text(TFormulData* D, int FieldNo)
{
    const TFormulField* f = D ? D->FindField(QString::number(FieldNo)) : nullptr;
    return f ? f->GetValueText() : u"<brak>"_s;
}

Currency money(const char* Text) { return Currency::parse(QString::fromLatin1(Text)).value(); }

// A married couple's exports: the husband's December PIT-5 with an own business and a
// partnership at 50 %, his November PIT-5; her December and November PIT-5.
const char* const kHusband =
    "[Formularze]\nCount=2\n"
    "[Form_1]\nsymbol=PIT5_15\ndate=01122007\n"
    "P1=1234563218\nP5=Urząd Skarbowy Kraków-Krowodrza\nP6=KOWALSKI\nP7=JAN\nP8=15-03-1970\n"
    "P9=POLSKA\nP10=MAŁOPOLSKIE\nP11=KRAKÓW\nP12=KRAKÓW\nP13=DŁUGA\nP14=10\nP16=KRAKÓW\nP17=31-147\nP18=KRAKÓW\n"
    "P65=123456785\nP66=Usługi informatyczne\nP67=Kraków\nP68=100\nP69=120 000,00\nP70=40 000,00\n"
    "P73=5252525259\nP74=987654326\nP75=Alfa s.c.\nP76=Wieliczka\nP77=50\nP78=30 000,00\nP79=10 000,00\n"
    "P34=8 000,50\nP46=2 000,25\nP52=12 000\n"
    "[Form_2]\nsymbol=PIT5_15\ndate=01112007\nP53=1 000\n"
    "[ZALICZKI]\nkwota01=1 000\nkwota02=1 000\nkwota03=1 000\nkwota04=1 000\nkwota05=1 000\nkwota06=1 000\n"
    "kwota07=1 000\nkwota08=1 000\nkwota09=1 000\nkwota10=1 000\nkwota11=1 000\nkwota12=2 000\n"
    "[podatnik]\nnazwa=Kowalski Jan\nident=K001,1234563218\n"
    "[DaneIdent]\nPESEL=70031512357\n";
const char* const kWife =
    "[Formularze]\nCount=2\n"
    "[Form_1]\nsymbol=PIT5_15\ndate=01112007\nP53=400\n"
    "[Form_2]\nsymbol=PIT5_15\ndate=01122007\n"
    "P1=9876543210\nP5=Urząd Skarbowy Kraków-Krowodrza\nP6=KOWALSKA\nP7=ANNA\nP8=01-01-1975\n"
    "P9=POLSKA\nP10=MAŁOPOLSKIE\nP11=KRAKÓW\nP12=KRAKÓW\nP13=DŁUGA\nP14=10\nP16=KRAKÓW\nP17=31-147\nP18=KRAKÓW\n"
    "P65=222222220\nP66=Doradztwo\nP67=Kraków\nP69=40 000\nP70=15 000\n"
    "P34=3 000\nP46=900\nP52=2 500\n"
    "[ZALICZKI]\nkwota01=250\nkwota02=250\nkwota03=250\nkwota04=250\nkwota05=250\nkwota06=250\n"
    "kwota07=250\nkwota08=250\nkwota09=250\nkwota10=250\nkwota11=250\nkwota12=150\n"
    "[podatnik]\nnazwa=Kowalska Anna\nsubfolder=DANE0002.OBS\n";

struct Pit5Flow : ::testing::Test {
    QTemporaryDir root;
    QString data;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    QPointer<TForm_PITWindow> window;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        data = root.filePath(u"DANE"_s) + u'/';
        write(data + u"sPodat.ini"_s,
              u"[nazwy]\nDANE0001.OBS=Kowalski Jan\nDANE0002.OBS=Kowalska Anna\n"
              "[kody]\nDANE0001.OBS=K001,1234563218\n"_s);
        write(data + u"DANE0001.OBS/danest.dta"_s, u"[warianty]\n1=Podstawowy\n[wariant-1]\npesel=70031512357\n"_s);
        write(data + u"DANE0002.OBS/danest.dta"_s, u"[warianty]\n1=Podstawowy\n[wariant-1]\npesel=75010154326\n"_s);
        BRDataDir() = data;
        BRSearched() = true;
        BRFound() = true;
        window = new TForm_PITWindow;
        window->resize(1000, 760);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        DeleteAllFormWindows();
        BRDataDir().clear();
        BRSearched() = false;
        BRFound() = false;
        LastBRTaxpayerKey().clear();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    QString puzzle(const QString& Name) { return data + u"PUZZLE/"_s + Name; }
    bool clickImportItem(const QString& Name, const QString& Caption)
    {
        return ClickImportMenuItem(window->Frame(), Name, Caption);
    }
    TFormulWindowController& controller() { return window->Frame().Controller(); }
    // Ticks box Box of position Number in the window with a click on the page, as the user does.
    void tickBox(TFormulData* D, int Number, int Box)
    {
        TFormulField* group = D->FindField(QString::number(Number));
        ASSERT_NE(group, nullptr);
        if (group->GroupField())
            group = group->GroupField();
        TFormulField* box = nullptr;
        for (int i = 0; i < group->SwitchCount(); ++i)
            if (group->GetSwitch(i)->SwitchNumber() == Box)
                box = group->GetSwitch(i);
        ASSERT_NE(box, nullptr);
        TFormulScrollBox* view = window->Frame().ActiveView();
        TFormulPanel* page = view->FindPanelByPage(box->SourceElement()->Page);
        page->BuildPage();
        QRect at;
        ASSERT_TRUE(page->GetElementRect(box->SourceElement(), at));
        view->ScrollToPoint(page, at.center(), 0);   // the box in the middle of the view
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center() + QPoint(page->Left(), page->Top()));
        QCoreApplication::processEvents();
    }

    // The set in the window through the batch run of the program: the values it computes.
    batchrun::TValues batchOfWindowSet()
    {
        std::vector<TFormulData*> docs;
        for (int i = 0; i < controller().DocumentCount(); ++i)
            docs.push_back(controller().GetDocument(i));
        TStringList set;
        SaveSetToStrings(docs, set, false, false, false);
        QStringList lines;
        for (int i = 0; i < set.Count(); ++i)
            lines << set[i];
        QTemporaryDir dir;
        const QString input = dir.filePath(u"in.txt"_s);
        write(input, lines.join(u'\n'));
        return batchrun::runBatch(input);
    }
};

} // namespace

// The couple's exports through the window: the joint PIT-36 with both persons' PIT/B,
// computed; the exports are archived and gone.
TEST_F(Pit5Flow, JointReturnFromTaxProExportsThroughTheWindow)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kHusband));
    write(puzzle(u"1002.DTA"_s), QString::fromUtf8(kWife));
    bool dialogSeen = false;
    // The dialog opens on the taxpayer's choice.
    pickRow(0, u"Wybór danych dla podatnika z programu TaxPro/Puzzle"_s);
    whenModal<TForm_ImportPUZZLE>([&](TForm_ImportPUZZLE* d) {
        dialogSeen = true;
        // The pick list opens over the dialog as soon as it shows; the choice comes first.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !d->e_FileName->text().isEmpty() && QApplication::activeModalWidget() == d; }));
        EXPECT_EQ(d->e_FileName->text(), u"1001.DTA - Kowalski Jan (nip:1234563218)"_s);
        EXPECT_FALSE(d->e_FileName_mal->isEnabled());
        QTest::mouseClick(d->c_CzyWspolne, Qt::LeftButton, {}, QPoint(8, d->c_CzyWspolne->height() / 2));
        ASSERT_TRUE(d->e_FileName_mal->isEnabled());
        pickRow(1, u"Wybór danych dla małżonka z programu TaxPro/Puzzle"_s);
        QTest::mouseClick(d->e_FileName_malBrowse, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->e_FileName_mal->text().isEmpty(); }));
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
    });
    answers->enqueue(Button::Yes);
    answers->enqueue(Button::Yes);
    ASSERT_TRUE(clickImportItem(u"m_ImportPuzzle"_s,
                                u"Dane eksportowane z programu TaxPro/Puzzle - tworzenie PIT-36, PIT-36L"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogSeen && controller().DocumentCount() > 0; }, 10000));

    TFormulWindowController& c = controller();
    TFormulData* r = byAlias(c, u"PIT36_12"_s);
    TFormulData* b1 = byAlias(c, u"PITB_Z1"_s);
    TFormulData* bm = byAlias(c, u"PITB_M_Z1"_s);
    ASSERT_TRUE(r && b1 && bm);
    EXPECT_EQ(c.DocumentCount(), 3);
    EXPECT_EQ(text(r, 1005), u"3"_s);
    EXPECT_EQ(text(r, 9), u"KOWALSKI"_s);
    EXPECT_EQ(text(r, 22), u"KOWALSKA"_s);
    EXPECT_EQ(text(r, 12), u"70031512357"_s);
    // The PIT/B rows as the exports hold them, the partnership's totals twice his half.
    EXPECT_EQ(amount(b1, 11), money("120000"));
    EXPECT_EQ(amount(b1, 25), money("60000"));
    EXPECT_EQ(amount(b1, 26), money("30000"));
    EXPECT_EQ(amount(b1, 28), money("10000"));
    EXPECT_EQ(amount(bm, 11), money("40000"));
    // Advances: 12 000 + 1 000 of his, 2 500 + 400 of hers, both paid.
    EXPECT_EQ(amount(r, 353), money("13000"));
    EXPECT_EQ(amount(r, 396), money("2900"));
    EXPECT_EQ(amount(r, 184), money("15900"));

    // Worked by hand: his income 150 000 - 50 000, hers 40 000 - 15 000, less the social
    // contributions 8 000,50 and 3 000: 113 999,50, half 57 000; the tax of the scale
    // 7 674,41 + 30 % of 13 595 = 11 752,91, twice 23 505,82; less the health contributions
    // 2 900,25: 20 606 due, 15 900 paid in advance, 4 706 to pay.
    EXPECT_EQ(amount(r, 164), money("57000"));
    EXPECT_EQ(amount(r, 165), money("23505.82"));
    EXPECT_EQ(amount(r, 177), money("20606"));
    EXPECT_EQ(amount(r, 181), money("15900"));
    EXPECT_EQ(amount(r, 182), money("4706"));

    // The exports are in the archive, and gone.
    EXPECT_FALSE(QFile::exists(puzzle(u"1001.DTA"_s)));
    EXPECT_FALSE(QFile::exists(puzzle(u"1002.DTA"_s)));
    EXPECT_TRUE(QFile::exists(puzzle(u"archiwum.txt"_s)));

    // The exports hold no purpose of the return: the user ticks it, and the set computed in
    // the window is the set the batch run computes, a return filed whole.
    tickBox(r, 8, 1);
    const batchrun::TValues batch = batchOfWindowSet();
    ASSERT_FALSE(batch.isEmpty());
    EXPECT_EQ(batch.value(r->ID()).value(u"8"_s), u"01"_s);   // the return, no correction
    for (TFormulData* d : {r, b1, bm}) {
        const auto& written = batch.value(d->ID());
        ASSERT_FALSE(written.isEmpty()) << qPrintable(d->Alias());
        for (int n : {49, 50, 51, 53, 92, 93, 94, 96, 135, 136, 137, 161, 165, 170, 177, 180, 181, 182, 183}) {
            if (d != r && n > 56)
                continue;
            EXPECT_EQ(amount(d, n), batchrun::amountOf(written.value(QString::number(n))))
                << qPrintable(d->Alias()) << " " << n << ": window " << qPrintable(text(d, n)) << ", batch "
                << qPrintable(written.value(QString::number(n)));
        }
    }
}

// A flat-rate taxpayer's PIT-5L forms of December and November, kept by the
// accounting-office program, chosen in its chooser: a PIT-36L with the business in PIT/B.
TEST_F(Pit5Flow, FlatRateReturnFromTheOfficeProgramsFormsThroughTheWindow)
{
    write(data + u"DANE0001.OBS/ROK2007/DANEFORM.FRI"_s,
          u"[PIT5L_3]\n21=Kowalski Jan - PIT-5L grudzień 2007\n22=Kowalski Jan - PIT-5L listopad 2007\n"_s);
    write(data + u"DANE0001.OBS/ROK2007/PIT5L_3.FRI"_s,
          u"[21]\nP1=1234563218\nP5=Urząd Skarbowy Kraków-Krowodrza\nP6=KOWALSKI\nP7=JAN\nP8=15-03-1970\n"
          "P9=POLSKA\nP10=MAŁOPOLSKIE\nP11=KRAKÓW\nP12=KRAKÓW\nP13=DŁUGA\nP14=10\nP16=KRAKÓW\nP17=31-147\nP18=KRAKÓW\n"
          "P44=123456785\nP45=Usługi\nP46=Kraków\nP48=90 000\nP49=30 000\n"
          "P24=4 100,10\nP29=1 500\nP31=9 000\n"
          "[22]\nP32=800\n"_s);
    // Picks, in the office program's chooser, the form with the description Caption.
    auto chooseForm = [](const QString& Caption) {
        whenModal<TForm_PodatFormulList>([Caption](TForm_PodatFormulList* f) {
            EXPECT_EQ(f->windowTitle(), u"Wybór formularza z Biura Rachunkowego QOR"_s);
            f->SelectTaxpayer(0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox2->count() == 2; }, 3000));
            const QListWidgetItem* item = f->ListBox2->findItems(Caption, Qt::MatchExactly).value(0);
            ASSERT_NE(item, nullptr);
            const QPoint at = f->ListBox2->visualItemRect(item).center();
            QTest::mouseClick(f->ListBox2->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(f->ListBox2->viewport(), Qt::LeftButton, {}, at);
        });
    };
    bool dialogSeen = false;
    whenModal<TForm_ImportPIT5zBR>([&](TForm_ImportPIT5zBR* d) {
        dialogSeen = true;
        EXPECT_EQ(d->windowTitle(), u"PIT-36 / 36L na podstawie \"Księgi dochodów\""_s);
        chooseForm(u"Kowalski Jan - PIT-5L grudzień 2007"_s);
        QTest::mouseClick(d->e_FileNameBrowse, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->e_FileName->text().isEmpty(); }));
        chooseForm(u"Kowalski Jan - PIT-5L listopad 2007"_s);
        QTest::mouseClick(d->e_FileNameListopadBrowse, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d->e_FileNameListopad->text().isEmpty(); }));
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
    });
    answers->enqueue(Button::Yes);
    ASSERT_TRUE(clickImportItem(u"worzeniePIT36iPIT36LnapodstawiedanychzKsigidochodwprogramuBiuroRachunkoweQOR1"_s,
                                u"Dane z \"Księgi Dochodów\" programu Biuro Rachunkowe QOR - tworzenie PIT-36, PIT-36L"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogSeen && controller().DocumentCount() > 0; }, 10000));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Czy należna zaliczka podatnika w kwocie 9800 zł. została zapłacona w całości ?"_s);

    TFormulWindowController& c = controller();
    ASSERT_EQ(c.DocumentCount(), 2);
    TFormulData* r = byAlias(c, u"PIT36L_4"_s);
    TFormulData* b = byAlias(c, u"PITB_Z1"_s);
    ASSERT_TRUE(r && b);
    EXPECT_EQ(text(r, 7), u"KOWALSKI"_s);
    EXPECT_EQ(text(r, 10), u"70031512357"_s);   // from the taxpayer's data in the office program
    EXPECT_EQ(amount(b, 11), money("90000"));
    EXPECT_EQ(amount(b, 12), money("30000"));
    EXPECT_EQ(amount(r, 27), money("9800"));
    EXPECT_EQ(amount(r, 55), money("9800"));
    // Worked by hand: 90 000 - 30 000 = 60 000, less the social contributions 4 100,10:
    // 55 900 (rounded), 19 % = 10 621, less the health contribution 1 500: 9 121 due;
    // 9 800 paid in advance, 679 back.
    EXPECT_EQ(amount(r, 23), money("90000"));
    EXPECT_EQ(amount(r, 43), money("55900"));
    EXPECT_EQ(amount(r, 44), money("10621"));
    EXPECT_EQ(amount(r, 51), money("9121"));
    EXPECT_EQ(amount(r, 54), money("679"));
    // Nothing of the office program is deleted.
    EXPECT_TRUE(QFile::exists(data + u"DANE0001.OBS/ROK2007/PIT5L_3.FRI"_s));

    // The purpose of the return is not in the office program's forms: the user ticks it.
    tickBox(r, 6, 1);
    const batchrun::TValues batch = batchOfWindowSet();
    const auto& written = batch.value(r->ID());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.value(u"6"_s), u"01"_s);
    for (int n : {23, 24, 25, 34, 35, 42, 43, 44, 47, 48, 49, 51, 52, 53, 54, 63, 64})
        EXPECT_EQ(amount(r, n), batchrun::amountOf(written.value(QString::number(n))))
            << n << ": window " << qPrintable(text(r, n)) << ", batch " << qPrintable(written.value(QString::number(n)));
}
