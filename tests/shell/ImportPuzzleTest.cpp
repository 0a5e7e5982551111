// The annual return built from the PIT-5 exports of TaxPro/Puzzle, on an accounting-office
// data folder the tests write in the formats of the two programs.
#include <gtest/gtest.h>

#include <QDate>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "ImportBRFixture.h"
#include "WindowSteps.h"
#include "formengine/UFormUtils.h"
#include "foundation/QORIni.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "imports/UBRData.h"
#include "imports/UImportPUZZLE.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace {

template <class Form>
void whenOpen(std::function<void(Form*)> Act)
{
    QTimer::singleShot(0, [Act] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "not the window expected";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        ActOnModal(form, Act);
    });
}

using brforms::write;

QByteArray bytesOf(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Currency money(const char* Text) { return Currency::parse(QString::fromLatin1(Text)).value(); }

// The taxpayer's export: a December PIT-5 with four business rows (two own, a partnership
// at 50 %, a third own one that needs a second PIT/B), deductions of every kind, and the
// November PIT-5 whose advance counts too.
const char* const kTaxpayerExport =
    "[Formularze]\nCount=2\n"
    "[Form_1]\nsymbol=PIT5_15\ndate=01122007\n"
    "P1=1234563218\nP5=Urząd Skarbowy Kraków-Krowodrza\nP6=KOWALSKI\nP7=JAN\nP8=15-03-1970\n"
    "P10=MAŁOPOLSKIE\nP16=Kraków\nP17=31-123\n"
    "P64=\nP65=123456785\nP66=Usługi informatyczne\nP67=Kraków\nP68=100\nP69=120 000,00\nP70=40 000,00\n"
    "P73=5252525252\nP74=987654321\nP75=Alfa s.c.\nP76=Wieliczka\nP77=50\nP78=30 000,00\nP79=10 000,00\n"
    "P84=Handel\nP83=111111111\nP85=Bochnia\nP87=5000\nP88=1000\n"
    "P93=Transport\nP96=2000,50\nP97=500\n"
    "P31=500\nP32=1 500\nP34=8 000,50\nP35=300\nP36=odsetki od kredytu\nP37=700\nP38=darowizna\nP39=200\n"
    "P46=2000,25\nP52=12 000\nP135=6000\nP136=1000\n"
    "[Form_2]\nsymbol=PIT5_15\ndate=01112007\nP53=1 000\n"
    "[podatnik]\nnazwa=Kowalski Jan\nident=K001,1234563218\n"
    "[DaneIdent]\nPESEL=70031512345\n";

// The spouse's export: the December PIT-5 after the November one, a monthly advances
// table that replaces the advances of the returns, and interest in March.
const char* const kSpouseExport =
    "[Formularze]\nCount=2\n"
    "[Form_1]\nsymbol=PIT5_15\ndate=01122007\n"
    "P1=9876543210\nP6=KOWALSKA\nP7=ANNA\n"
    "P65=222222222\nP66=Doradztwo\nP67=Kraków\nP69=40 000\nP70=15 000\n"
    "P31=100\nP34=3 000\nP36=remont\nP37=300\nP38=rehabilitacja\nP39=50\nP43=150,5\nP46=900\nP52=2 500\n"
    "[Form_2]\nsymbol=PIT5_15\ndate=01112007\nP53=400\n"
    "[podatnik]\nnazwa=Kowalska Anna\nsubfolder=DANE0002.OBS\n"
    "[ZALICZKI]\nkwota01=250\nkwota02=250\nkwota03=250\nkwota04=250\nkwota05=250\nkwota06=250\n"
    "kwota07=250\nkwota08=250\nkwota09=250\nkwota10=250\nkwota11=250\nkwota12=250\n"
    "[ODSETKI]\nkwota03=12,50\n"
    "[DaneIdent]\nPESEL=75010154321\n";

struct PuzzleFixture : brforms::TOfficeFolders {
    QString data;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        TOfficeFolders::SetUp();
        data = root.filePath(u"DANE"_s) + u'/';
        BRDataDir() = data;
        BRSearched() = true;
        ClearReport();
        write(data + u"sPodat.ini"_s,
              u"[nazwy]\nDANE0001.OBS=Kowalski Jan\nDANE0002.OBS=Kowalska Anna\n"
              "[kody]\nDANE0001.OBS=k001,1234563218\nDANE0002.OBS=K002\n"_s);
        write(data + u"DANE0001.OBS/danest.dta"_s, u"[warianty]\n1=Podstawowy\n[wariant-1]\npesel=70031512345\n"_s);
        write(data + u"DANE0002.OBS/DANEST.DTA"_s,
              u"[warianty]\n1=Panieńskie\n2=Po ślubie\n[wariant-1]\npesel=11111111111\n"
              "[wariant-2]\npesel=75010154321\n"_s);
    }
    QString puzzle(const QString& Name) { return data + u"PUZZLE/"_s + Name; }
    static TDoc* doc(const TForm_Import2006& Imp, const QString& Alias)
    {
        for (int i = 0; Imp.FDocs && i < Imp.FDocs->Count(); ++i)
            if (Imp.FDocs->GetDoc(i)->Alias == Alias)
                return Imp.FDocs->GetDoc(i);
        return nullptr;
    }
    static QStringList aliases(const TForm_Import2006& Imp)
    {
        QStringList a;
        for (int i = 0; Imp.FDocs && i < Imp.FDocs->Count(); ++i)
            a << Imp.FDocs->GetDoc(i)->Alias;
        return a;
    }
    static QStringList reportLines()
    {
        QStringList lines;
        for (int i = 0; i < Raport()->Lines().Count(); ++i)
            lines << Raport()->Lines()[i];
        return lines;
    }
};

// The amount and the text of a field of a made document, as the tests expect them.
struct FieldCase {
    const char* alias;
    int field;
    const char* value;   // an amount, or a text when it is not one; "" for no line
};

void expectFields(const TForm_Import2006& Imp, std::initializer_list<FieldCase> Cases)
{
    for (const FieldCase& c : Cases) {
        const TDoc* d = PuzzleFixture::doc(Imp, QString::fromLatin1(c.alias));
        ASSERT_NE(d, nullptr) << c.alias;
        const QString expected = QString::fromUtf8(c.value);
        const QString got = ReadDocText(*d, quint16(c.field));
        const auto amount = Currency::parse(expected);
        if (amount && !expected.isEmpty())
            EXPECT_EQ(ReadDocMoney(*d, quint16(c.field)), *amount)
                << c.alias << " " << c.field << ": " << qPrintable(got);
        else
            EXPECT_EQ(got, expected) << c.alias << " " << c.field;
    }
}

} // namespace

TEST(PersonWords, ReportTextsNameTheSpouseWithTheWordsCapitals)
{
    const struct {
        const char16_t* text;
        int person;
        const char16_t* out;
    } cases[] = {
        {u"<u>podatnika</u> i polu podatnika.", 1, u"<u>małżonka</u> i polu małżonka."},
        {u"Podatnik, PODATNIKOWI, PoDatnika", 1, u"Małżonek, MAŁŻONKOWI, Małżonka"},
        {u"podatnika", 0, u"podatnika"},
        // A word with a Polish letter is never a whole word; parts of words are not words.
        {u"małżonka podatnikami podatnik2", 0, u"małżonka podatnikami podatnik2"},
        {u"podatnik", 2, u"podatnik"},
        {u"", 1, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePersonWords(QString::fromUtf16(c.text), c.person), QString::fromUtf16(c.out))
            << qPrintable(QString::fromUtf16(c.text));
    EXPECT_EQ(FormatAmountText(money("1234.565"), 2), u"1234.57"_s);
    EXPECT_EQ(FormatAmountText(money("1234.5"), 0), u"1235"_s);
    EXPECT_EQ(FormatAmountText(money("-0.5"), 0), u"-1"_s);
}

// Only exports that hold a November or December return of 2007 and name the taxpayer are
// offered; the NIP is shown when the identifier has two items.
TEST_F(PuzzleFixture, TheScanOffersTheExportsOfTheYearsLastMonths)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1002.dta"_s), QString::fromUtf8(kSpouseExport));
    write(puzzle(u"1003.DTA"_s), u"[Formularze]\nCount=1\n[Form_1]\nDATE=01122006\n[podatnik]\nnazwa=Stary\n"_s);
    write(puzzle(u"1004.DTA"_s), u"[Formularze]\nCount=1\n[Form_1]\ndate=01112007\n[podatnik]\nident=X\n"_s);
    write(puzzle(u"2001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1005.DTA"_s), u"[formularze]\ncount=2\n[Form_2]\nDate=01112007\n[PODATNIK]\nNAZWA=Nowak\nident=a,b,c\n"_s);
    TForm_ImportPUZZLE imp;
    EXPECT_EQ(imp.FPuzzleFiles, (QStringList{puzzle(u"1001.DTA"_s) + u"=Kowalski Jan (nip:1234563218)"_s,
                                             puzzle(u"1002.dta"_s) + u"=Kowalska Anna"_s,
                                             puzzle(u"1005.DTA"_s) + u"=Nowak"_s}));
    EXPECT_EQ(imp.windowTitle(), u"PIT-36/36L na podstawie TaxPro lub Puzzle"_s);
    EXPECT_FALSE(imp.c_DaneZony->isVisibleTo(&imp));
    EXPECT_FALSE(imp.c_NewFormul->isVisibleTo(&imp));

    // The pick list below the edit names each file and its taxpayer.
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) {
        EXPECT_EQ(pick->windowTitle(), u"Wybór danych dla małżonka z programu TaxPro/Puzzle"_s);
        ASSERT_EQ(pick->ListBox->count(), 3);
        EXPECT_EQ(pick->ListBox->item(1)->text(), u"1002.dta - Kowalska Anna"_s);
        pick->ListBox->setCurrentRow(1);
        QTest::mouseClick(pick->b_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(imp.ChoosePuzzleExport(imp.e_FileName_mal));
    EXPECT_EQ(imp.FSpouseFile, puzzle(u"1002.dta"_s));
    EXPECT_EQ(imp.e_FileName_mal->text(), u"1002.dta - Kowalska Anna"_s);
    EXPECT_TRUE(imp.FTaxpayerFile.isEmpty());
}

TEST_F(PuzzleFixture, WithoutExportsTheChoiceSaysSoAndTheDialogCloses)
{
    TForm_ImportPUZZLE imp;
    EXPECT_TRUE(imp.FPuzzleFiles.isEmpty());
    EXPECT_FALSE(imp.Run());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Nie znalałem danych z programu TaxPro/Puzzle !\n\nNapierw z programu TaxPro/Puzzle eksportuj dane dla "
              "programu Biuro Rachunkowe QOR."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
}

// The joint return of spouses who both paid PIT-5 advances, worked out by hand from the
// two exports above.
TEST_F(PuzzleFixture, JointReturnOfSpousesFromTheirDecemberAndNovemberReturns)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1002.DTA"_s), QString::fromUtf8(kSpouseExport));
    TForm_ImportPUZZLE imp;
    imp.c_CzyWspolne->setChecked(true);
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    imp.FSpouseFile = puzzle(u"1002.DTA"_s);
    // The spouse's data have two variants: the pick list asks which.
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) {
        EXPECT_EQ(pick->windowTitle(), u"Wybierz \"wariant\" danych małżonka"_s);
        pick->ListBox->setCurrentRow(1);
        QTest::mouseClick(pick->b_OK, Qt::LeftButton);
    });
    answers->enqueue(Button::Yes);
    answers->enqueue(Button::No);
    ASSERT_TRUE(imp.ReadSource()) << qPrintable(imp.FError);
    EXPECT_EQ(imp.FSourceMode, 3);

    // Taxpayer: 12 000 of December and 1 000 of November; the spouse's table (12 x 250)
    // replaces 2 500 + 400.
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Czy należna zaliczka podatnika w kwocie 13000 zł. została zapłacona w całości ?"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Pytanie ..."_s);
    EXPECT_EQ(answers->asked()[1].question.text,
              u"Czy należna zaliczka małżonka w kwocie 3000 zł. została zapłacona w całości ?"_s);

    EXPECT_EQ(aliases(imp),
              (QStringList{u"PIT36_12"_s, u"PITB_Z1"_s, u"PITB_Z2"_s, u"PITB_M_Z1"_s, u"PITD"_s, u"PITO_Z1"_s}));
    expectFields(imp, {
        {"PIT36_12", 1005, "3"},
        {"PIT36_12", 6, "001"},
        {"PIT36_12", 12, "70031512345"},
        {"PIT36_12", 25, "75010154321"},
        {"PIT36_12", 131, "500"},
        {"PIT36_12", 132, "100"},
        {"PIT36_12", 133, "1500"},
        {"PIT36_12", 333, "działalność gospodarcza"},
        {"PIT36_12", 134, ""},
        {"PIT36_12", 335, "8000.50"},
        {"PIT36_12", 336, "3000"},
        {"PIT36_12", 370, "2000.25"},
        {"PIT36_12", 371, "900"},
        {"PIT36_12", 142, ""},
        {"PIT36_12", 565, "6000"},
        {"PIT36_12", 566, "1000"},
        {"PIT36_12", 608, ""},
        // Business revenue: the advances go to the business rows, not to the rent rows.
        {"PIT36_12", 353, "13000"},
        {"PIT36_12", 69, ""},
        {"PIT36_12", 396, "3000"},
        {"PIT36_12", 112, ""},
        {"PIT36_12", 184, "13000"},   // the spouse's advance was not confirmed as paid
        {"PIT36_12", 249, ""},
        {"PIT36_12", 261, "250"},
        {"PIT36_12", 272, "250"},
        {"PIT36_12", 237, ""},
        {"PIT36_12", 239, "12.50"},
        // Own rows 1 and 2, the partnership's totals twice the person's half.
        {"PITB_Z1", 8, "Usługi informatyczne"},
        {"PITB_Z1", 9, "123456785"},
        {"PITB_Z1", 10, "Kraków"},
        {"PITB_Z1", 11, "120000"},
        {"PITB_Z1", 12, "40000"},
        {"PITB_Z1", 14, "Handel"},
        {"PITB_Z1", 15, "111111111"},
        {"PITB_Z1", 16, "Bochnia"},
        {"PITB_Z1", 17, "5000"},
        {"PITB_Z1", 18, "1000"},
        {"PITB_Z1", 20, "Alfa s.c."},
        {"PITB_Z1", 22, "5252525252"},
        {"PITB_Z1", 23, "987654321"},
        {"PITB_Z1", 24, "Wieliczka"},
        {"PITB_Z1", 25, "60000"},
        {"PITB_Z1", 26, "30000"},
        {"PITB_Z1", 27, "20000"},
        {"PITB_Z1", 28, "10000"},
        {"PITB_Z1", 31, ""},
        // The third own row starts the second PIT/B.
        {"PITB_Z2", 8, "Transport"},
        {"PITB_Z2", 11, "2000.50"},
        {"PITB_Z2", 12, "500"},
        {"PITB_M_Z1", 8, "Doradztwo"},
        {"PITB_M_Z1", 11, "40000"},
        {"PITB_M_Z1", 12, "15000"},
        // Both spouses' housing deductions in the one PIT/D.
        {"PITD", 37, "odsetki od kredytu, remont"},
        {"PITD", 38, "1000"},
        // The spouse's deduction in the spouse's column of the taxpayer's PIT/O.
        {"PITO_Z1", 25, "darowizna, rehabilitacja"},
        {"PITO_Z1", 26, "200"},
        {"PITO_Z1", 27, "50"},
    });
    const TDoc* partnership = doc(imp, u"PITB_Z1"_s);
    EXPECT_EQ(ReadDocText(*partnership, 21).trimmed().left(4), u"5.00"_s);
    // The attachments belong to the joint return.
    const TDoc* ret = doc(imp, u"PIT36_12"_s);
    for (const QString& a : {u"PITB_Z1"_s, u"PITB_M_Z1"_s, u"PITD"_s, u"PITO_Z1"_s})
        EXPECT_EQ(doc(imp, a)->MainIds, QStringList{ret->Id}) << qPrintable(a);

    EXPECT_EQ(imp.FPayerData,
              (QStringList{u"1_pesel=70031512345"_s, u"1_NIP=1234563218"_s,
                           u"1_urzadskarb=Urząd Skarbowy Kraków-Krowodrza"_s, u"1_nazwisko=KOWALSKI"_s,
                           u"1_imie1=JAN"_s, u"1_data_ur="_s + QString::number(QDate(1899, 12, 30).daysTo(QDate(1970, 3, 15))), u"1_woj=MAŁOPOLSKIE"_s, u"1_miejsc=Kraków"_s,
                           u"1_kod_p=31-123"_s, u"2_pesel=75010154321"_s, u"2_NIP=9876543210"_s,
                           u"2_nazwisko=KOWALSKA"_s, u"2_imie1=ANNA"_s}));
    EXPECT_EQ(reportLines(),
              (QStringList{
                  u"W zeznaniu małżonka należy samodzielnie usupełnić pole zapłacona zaliczka."_s,
                  u"UWAGA ! Wystapiła kwota 300.00zł. odliczenia od dochodu podatnika, "
                  "która powinna być umieszczona w załaczniku PIT/O. Ponieważ importowane dane nie zawierają "
                  "szczegółowych informacji o rodzaju odliczenia program nie może umieścić tej kwoty w załączniku. "
                  "Należy pamiętać o uzupełnieniu załącznika PIT/O !"_s,
                  u"Do PIT/D importowano kwotę odliczeń mieszkaniowych"_s,
                  u"Do PIT/O importowano kwotę innych odliczeń od dochodu."_s,
                  u"UWAGA ! W danych małżonka wystapiła kwota 150.50zł. zwiększająca "
                  "podstawe opodatkowania/zmniejszająca stratę z tyt.utraty praw do zwolnienia i ulg inwestycyjnych."
                  "Ponieważ importowane dane nie zawierają szczegółowych informacji o rodzaju kwoty program nie może "
                  "umieścić tej kwoty w odpowiednim polu małżonka na PIT-36. Należy pamiętać o uzupełnieniu PIT-36 "
                  "!"_s}));
}

// Filed separately, the spouse gets a PIT-36 of her own, with her attachments, her months
// and her advance, and the report texts name her.
TEST_F(PuzzleFixture, SeparateReturnsGiveTheSpouseHerOwnReturn)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1002.DTA"_s), QString::fromUtf8(kSpouseExport));
    TForm_ImportPUZZLE imp;
    QTest::mouseClick(imp.c_CzyWspolne, Qt::LeftButton);
    QTest::mouseClick(imp.c_CzyOsobne, Qt::LeftButton);
    EXPECT_FALSE(imp.c_CzyWspolne->isChecked());
    EXPECT_EQ(imp.Label1->text(), u"Mąż z TaxPro/Puzzle"_s);
    EXPECT_EQ(imp.l_FileName_mal->text(), u"Żona z TaxPro/Puzzle"_s);
    EXPECT_TRUE(imp.e_FileName_mal->isEnabled());
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    imp.FSpouseFile = puzzle(u"1002.DTA"_s);
    whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) { pick->reject(); });
    answers->enqueue(Button::No);
    answers->enqueue(Button::Yes);
    ASSERT_TRUE(imp.ReadSource()) << qPrintable(imp.FError);
    EXPECT_EQ(aliases(imp), (QStringList{u"PIT36_12"_s, u"PITB_Z1"_s, u"PITB_Z2"_s, u"PIT36_12_M"_s, u"PITB_M_Z1"_s,
                                         u"PITD"_s, u"PITO_Z1"_s, u"PITO_M_Z1"_s}));
    expectFields(imp, {
        {"PIT36_12", 1005, "4"},
        {"PIT36_12", 6, "01"},
        {"PIT36_12", 353, "13000"},
        {"PIT36_12", 184, ""},
        {"PIT36_12", 132, ""},
        {"PIT36_12_M", 1005, "4"},
        {"PIT36_12_M", 6, "01"},
        {"PIT36_12_M", 12, "75010154321"},
        {"PIT36_12_M", 131, "100"},
        {"PIT36_12_M", 335, "3000"},
        {"PIT36_12_M", 370, "900"},
        {"PIT36_12_M", 353, "3000"},
        {"PIT36_12_M", 184, "3000"},
        {"PIT36_12_M", 249, "250"},
        {"PIT36_12_M", 227, "12.50"},
        {"PITD", 37, "odsetki od kredytu, remont"},
        {"PITD", 38, "1000"},
        {"PITO_M_Z1", 25, "rehabilitacja"},
        {"PITO_M_Z1", 26, "50"},
    });
    EXPECT_EQ(doc(imp, u"PITB_M_Z1"_s)->MainIds, QStringList{doc(imp, u"PIT36_12_M"_s)->Id});
    // The cancelled variant pick gives no PESEL line for her.
    EXPECT_FALSE(imp.FPayerData.join(u'|').contains(u"2_pesel"_s));
    const QStringList report = reportLines();
    EXPECT_TRUE(report.contains(u"W zeznaniu podatnika należy samodzielnie usupełnić pole zapłacona zaliczka."_s));
    // Both persons' lines are alike; the report lists such a line once.
    EXPECT_EQ(report.filter(u"Do PIT/D importowano"_s).size(), 1);
    EXPECT_TRUE(report.filter(u"W danych małżonka wystapiła kwota 150.50zł."_s).size() == 1);
    EXPECT_TRUE(report.filter(u"polu małżonka na PIT-36. Należy"_s).size() == 1);
}

// A PIT-5L payer gets a PIT-36L; a joint filing with a PIT-5L spouse turns separate, and
// the return made while the set was still joint is brought into line.
TEST_F(PuzzleFixture, FlatRatePayerGetsPit36LAndTurnsAJointFilingSeparate)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1002.DTA"_s),
          u"[Formularze]\nCount=2\n"
          "[Form_1]\nsymbol=PIT5L_3\ndate=01122007\nP6=KOWALSKA\n"
          "P44=333333333\nP45=Sklep\nP46=Tarnów\nP48=90 000\nP49=50 000\n"
          "P23=2 000\nP24=4 100,10\nP26=75\nP29=1 500\nP31=6 000\n"
          "[Form_2]\nsymbol=PIT5L_3\ndate=01112007\nP32=700\n"
          "[podatnik]\nnazwa=Kowalska Anna\n"
          "[ZALICZKI]\nkwota12=6500\n"_s);
    TForm_ImportPUZZLE imp;
    imp.c_CzyWspolne->setChecked(true);
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    imp.FSpouseFile = puzzle(u"1002.DTA"_s);
    answers->enqueue(Button::Yes);
    answers->enqueue(Button::Yes);
    ASSERT_TRUE(imp.ReadSource()) << qPrintable(imp.FError);
    EXPECT_EQ(imp.FSourceMode, 4);
    EXPECT_EQ(aliases(imp),
              (QStringList{u"PIT36_12"_s, u"PITB_Z1"_s, u"PITB_Z2"_s, u"PIT36L_4_M"_s, u"PITB_M_Z1"_s, u"PITD"_s,
                           u"PITO_Z1"_s}));
    expectFields(imp, {
        {"PIT36_12", 1005, "4"},
        {"PIT36_12", 6, "01"},
        {"PIT36_12", 184, "13000"},
        {"PIT36L_4_M", 1005, "4"},
        {"PIT36L_4_M", 233, "2000"},
        {"PIT36L_4_M", 133, "działalność gospodarcza"},
        {"PIT36L_4_M", 334, "4100.10"},
        {"PIT36L_4_M", 348, "1500"},
        // The monthly table (6 500) replaces 6 000 + 700.
        {"PIT36L_4_M", 27, "6500"},
        {"PIT36L_4_M", 55, "6500"},
        {"PIT36L_4_M", 100, "6500"},
        {"PITB_M_Z1", 8, "Sklep"},
        {"PITB_M_Z1", 9, "333333333"},
        {"PITB_M_Z1", 10, "Tarnów"},
        {"PITB_M_Z1", 11, "90000"},
        {"PITB_M_Z1", 12, "50000"},
    });
    EXPECT_EQ(doc(imp, u"PITB_M_Z1"_s)->MainIds, QStringList{doc(imp, u"PIT36L_4_M"_s)->Id});
    EXPECT_EQ(reportLines().filter(u"polu małżonka na PIT-36L. Należy pamiętać o uzupełnieniu PIT-36L !"_s).size(), 1);
}

// Rent alone, no business: the advance goes to the rent row.
TEST_F(PuzzleFixture, AdvanceOfRentAloneGoesToTheRentRow)
{
    write(puzzle(u"1001.DTA"_s),
          u"[Formularze]\nCount=1\n[Form_1]\nsymbol=PIT5_15\ndate=01122007\nP135=24 000\nP136=2 000\nP52=3 300\n"
          "[podatnik]\nnazwa=Najemca\n"_s);
    TForm_ImportPUZZLE imp;
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    answers->enqueue(Button::Yes);
    ASSERT_TRUE(imp.ReadSource()) << qPrintable(imp.FError);
    EXPECT_EQ(aliases(imp), QStringList{u"PIT36_12"_s});
    expectFields(imp, {{"PIT36_12", 565, "24000"}, {"PIT36_12", 566, "2000"}, {"PIT36_12", 69, "3300"},
                       {"PIT36_12", 353, ""}, {"PIT36_12", 184, "3300"}, {"PIT36_12", 6, "01"}});
}

// An amount that is not one ends the import: nothing comes back and the export stays.
TEST_F(PuzzleFixture, AnUnreadableAmountEndsTheImport)
{
    write(puzzle(u"1001.DTA"_s),
          u"[Formularze]\nCount=1\n[Form_1]\nsymbol=PIT5_15\ndate=01122007\nP52=12 tys.\n[podatnik]\nnazwa=X\n"_s);
    TForm_ImportPUZZLE imp;
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    EXPECT_FALSE(imp.ReadSource());
    EXPECT_EQ(imp.FError, u"'12 tys.' nie jest poprawną wartością liczbową."_s);
    EXPECT_TRUE(answers->asked().empty());
    EXPECT_TRUE(QFile::exists(puzzle(u"1001.DTA"_s)));
}

// The imported exports go into the archive in full, one after another, and are deleted;
// a path that the scan did not offer is never touched.
TEST_F(PuzzleFixture, ImportedExportsAreArchivedInFullAndDeleted)
{
    Clock::setFixed(QDateTime(QDate(2008, 3, 14), QTime(9, 5, 7)));
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"1002.DTA"_s), QString::fromUtf8(kSpouseExport));
    write(data + u"1009.DTA"_s, QString::fromUtf8(kTaxpayerExport));
    write(puzzle(u"archiwum.txt"_s), u"dawne\n"_s);
    const QByteArray first = bytesOf(puzzle(u"1001.DTA"_s)), second = bytesOf(puzzle(u"1002.DTA"_s));
    TForm_ImportPUZZLE imp;
    imp.ArchiveAndDelete(data + u"1009.DTA"_s);
    imp.ArchiveAndDelete(puzzle(u"../1009.DTA"_s));
    EXPECT_TRUE(QFile::exists(data + u"1009.DTA"_s));
    imp.ArchiveAndDelete(puzzle(u"1001.DTA"_s));
    imp.ArchiveAndDelete(puzzle(u"1002.DTA"_s));
    imp.ArchiveAndDelete(QString());
    EXPECT_FALSE(QFile::exists(puzzle(u"1001.DTA"_s)));
    EXPECT_FALSE(QFile::exists(puzzle(u"1002.DTA"_s)));
    const QByteArray head = QByteArray(60, '*') + "\r\nImportowane do programu Zefo 2007 dnia: 14-03-2008 09:05:07\r\n"
                            + QByteArray(60, '*') + "\r\n";
    EXPECT_EQ(bytesOf(puzzle(u"archiwum.txt"_s)), "dawne\r\n" + head + first + "\r\n" + head + second + "\r\n");
    Clock::setFixed({});
}

// An archive past what is read of it is named, and the export stays where it is.
TEST_F(PuzzleFixture, AnArchivePastItsLimitIsNamedAndTheExportStays)
{
    const QString archive = puzzle(u"archiwum.txt"_s);
    write(archive, u"dawne\n"_s);
    const qint64 size = 4 * MaxIniFileBytes + 1;
    ASSERT_TRUE(QFile::resize(archive, size));   // sparse: nothing is written
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    TForm_ImportPUZZLE imp;
    imp.ArchiveAndDelete(puzzle(u"1001.DTA"_s));
    EXPECT_TRUE(QFile::exists(puzzle(u"1001.DTA"_s)));
    EXPECT_EQ(QFileInfo(archive).size(), size);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"ma ponad 64 MB"_s))
        << answers->asked()[0].question.text.toStdString();
}

// The archive holds the taxpayers' data: the owner's alone, also when an older archive
// was readable by others.
TEST_F(PuzzleFixture, TheArchiveIsTheOwnersAlone)
{
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QString archive = puzzle(u"archiwum.txt"_s);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        QFile::remove(archive);
        if (existed) {
            write(archive, u"dawne\n"_s);
            ASSERT_TRUE(QFile::setPermissions(archive, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
        TForm_ImportPUZZLE imp;
        imp.ArchiveAndDelete(puzzle(u"1001.DTA"_s));
        EXPECT_FALSE(QFile::exists(puzzle(u"1001.DTA"_s)));
        EXPECT_EQ(QFile::permissions(archive), kOwnerOnly);
    }
}

// "Importuj" asks for a taxpayer's file and refuses one file for both spouses.
TEST_F(PuzzleFixture, TheImportButtonChecksTheChosenFiles)
{
    write(puzzle(u"1001.DTA"_s), QString::fromUtf8(kTaxpayerExport));
    TForm_ImportPUZZLE imp;
    // Chosen before it shows, so that no choice opens by itself.
    imp.FTaxpayerFile = puzzle(u"1001.DTA"_s);
    imp.show();
    imp.FTaxpayerFile.clear();
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    imp.FTaxpayerFile = imp.FSpouseFile = puzzle(u"1001.DTA"_s);
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Wybierz dane do importowania."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Information);
    EXPECT_EQ(answers->asked()[1].question.text, u"Dla podatnika i małżonka wybrano te same dane !."_s);
    EXPECT_EQ(answers->asked()[1].question.kind, Questions::Kind::Error);
    EXPECT_EQ(imp.result(), 0);
    // Typing does not change the edit.
    imp.e_FileName->setText(u"wybrany"_s);
    QTest::keyClicks(imp.e_FileName, u"abc"_s);
    QTest::keyClick(imp.e_FileName, Qt::Key_Delete);
    EXPECT_EQ(imp.e_FileName->text(), u"wybrany"_s);
}

// ---- The same from the PIT-5 forms kept by the accounting-office program

#include "imports/PodatFormulList_Form.h"
#include "imports/UImport2007BR.h"
#include "imports/UImportPIT52007zBR.h"

namespace {

// The PIT-5L forms of December and November 2007 of taxpayer 0001, as the office
// program saves them.
void writeOfficeForms(const QString& Data)
{
    write(Data + u"DANE0001.OBS/ROK2007/DANEFORM.FRI"_s,
          u"[PIT5L_3]\n21=Kowalski Jan - PIT-5L grudzień 2007\n22=Kowalski Jan - PIT-5L listopad 2007\n"
          "[PIT37_12]\n5=Kowalski Jan - PIT-37\n"_s);
    write(Data + u"DANE0001.OBS/ROK2007/PIT5L_3.FRI"_s,
          u"[21]\nP1=1234563218\nP6=KOWALSKI\nP44=123456785\nP45=Usługi\nP46=Kraków\nP48=90 000\nP49=30 000\n"
          "P24=4 100,10\nP29=1 500\nP31=9 000\nsymbol=INNY\n"
          "[22]\nP32=800\n"_s);
}

TResultWyborFormularzaBR choiceOf(const QString& Data, const QString& SetId, const QString& Caption)
{
    TResultWyborFormularzaBR c;
    c.TaxpayerKey = u"DANE0001.OBS"_s;
    c.TaxpayerDir = Data + u"DANE0001.OBS/"_s;
    c.FormSymbol = u"PIT5L_3"_s;
    c.SetId = SetId;
    c.FormCaption = Caption;
    c.YearDir = c.TaxpayerDir + u"ROK2007/"_s;
    return c;
}

} // namespace

// The chosen forms become, in memory, an export as TaxPro/Puzzle writes it; the PESEL
// comes from the taxpayer's data.
TEST_F(PuzzleFixture, TheOfficeProgramsFormsMakeTheFlatRateReturn)
{
    writeOfficeForms(data);
    TForm_ImportPIT5zBR imp;
    EXPECT_EQ(imp.windowTitle(), u"PIT-36 / 36L na podstawie \"Księgi dochodów\""_s);
    imp.FTaxpayerDecember = std::make_unique<TResultWyborFormularzaBR>(choiceOf(data, u"21"_s, u"grudzień"_s));
    imp.FTaxpayerNovember = std::make_unique<TResultWyborFormularzaBR>(choiceOf(data, u"22"_s, u"listopad"_s));
    EXPECT_EQ(imp.OpenPersonSource(2), nullptr);
    {
        const std::unique_ptr<TQORIniFile> ini = imp.OpenPersonSource(1);
        ASSERT_NE(ini, nullptr);
        EXPECT_EQ(ini->ReadInteger(u"Formularze"_s, u"Count"_s, 0), 2);
        EXPECT_EQ(ini->ReadString(u"Form_1"_s, u"symbol"_s, QString()), u"PIT5L_3"_s);
        EXPECT_EQ(ini->ReadString(u"Form_1"_s, u"date"_s, QString()), u"01122007"_s);
        EXPECT_EQ(ini->ReadString(u"Form_1"_s, u"P48"_s, QString()), u"90 000"_s);
        EXPECT_EQ(ini->ReadString(u"Form_2"_s, u"date"_s, QString()), u"01112007"_s);
        EXPECT_EQ(ini->ReadString(u"podatnik"_s, u"subfolder"_s, QString()), u"DANE0001.OBS"_s);
        EXPECT_FALSE(ini->SectionExists(u"ZALICZKI"_s));
    }
    answers->enqueue(Button::No);
    ASSERT_TRUE(imp.ReadSource()) << qPrintable(imp.FError);
    EXPECT_EQ(aliases(imp), (QStringList{u"PIT36L_4"_s, u"PITB_Z1"_s}));
    expectFields(imp, {
        {"PIT36L_4", 1005, "1"},
        {"PIT36L_4", 334, "4100.10"},
        {"PIT36L_4", 348, "1500"},
        {"PIT36L_4", 27, "9800"},
        {"PIT36L_4", 55, ""},
        {"PIT36L_4", 89, ""},   // no monthly tables in the office program's forms
        {"PITB_Z1", 8, "Usługi"},
        {"PITB_Z1", 11, "90000"},
        {"PITB_Z1", 12, "30000"},
    });
    EXPECT_EQ(imp.FPayerData, (QStringList{u"1_pesel=70031512345"_s, u"1_NIP=1234563218"_s, u"1_nazwisko=KOWALSKI"_s}));
    // Nothing of the office program is archived or deleted.
    EXPECT_TRUE(QFile::exists(data + u"DANE0001.OBS/ROK2007/PIT5L_3.FRI"_s));
}

// "Importuj" wants both forms of the taxpayer, and the spouse's November form with her
// December one; the chooser offers only the PIT-5 forms.
TEST_F(PuzzleFixture, TheOfficeImportAsksForEveryMonthsForm)
{
    writeOfficeForms(data);
    TForm_ImportPIT5zBR imp;
    imp.show();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);   // no chooser opens by itself
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    whenOpen<TForm_PodatFormulList>([](TForm_PodatFormulList* f) {
        f->SelectTaxpayer(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox2->count() == 2; }, 3000));
        EXPECT_EQ(f->ListBox2->item(0)->text(), u"Kowalski Jan - PIT-5L grudzień 2007"_s);
        f->ListBox2->setCurrentRow(0);
        QTest::mouseClick(f->b_OK2, Qt::LeftButton);
    });
    QTest::mouseClick(imp.e_FileNameBrowse, Qt::LeftButton);
    ASSERT_TRUE(imp.FTaxpayerDecember);
    EXPECT_EQ(imp.e_FileName->text(), u"Kowalski Jan - PIT-5L grudzień 2007"_s);
    EXPECT_EQ(imp.FTaxpayerDecember->SetId, u"21"_s);
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    imp.FTaxpayerNovember = std::make_unique<TResultWyborFormularzaBR>(choiceOf(data, u"22"_s, u"listopad"_s));
    imp.FSpouseDecember = std::make_unique<TResultWyborFormularzaBR>(choiceOf(data, u"21"_s, u"grudzień"_s));
    // While the spouse's edits are off, her November form is not asked for.
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    EXPECT_EQ(imp.result(), int(QDialog::Accepted));
    imp.setResult(0);
    QTest::mouseClick(imp.c_CzyWspolne, Qt::LeftButton, {}, QPoint(8, imp.c_CzyWspolne->height() / 2));
    EXPECT_TRUE(imp.e_FileNameListopad_mal->isEnabled());
    EXPECT_EQ(imp.Label1->text(), u"PIT-5 podatnika wygenerowany z danymi za cały rok (PIT-5 za grudzień)"_s);
    QTest::mouseClick(imp.b_Imp, Qt::LeftButton);
    const auto& asked = answers->asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].question.text, u"Wybierz PIT-5 podatnika za grudzień."_s);
    EXPECT_EQ(asked[1].question.text, u"Wybierz PIT-5 podatnika za listopad."_s);
    EXPECT_EQ(asked[2].question.text, u"Wybierz PIT-5 małżonka za listopad."_s);
    EXPECT_EQ(asked[2].question.caption, u"UWAGA !"_s);
    EXPECT_EQ(asked[2].question.kind, Questions::Kind::Information);

    // The chooser closed without a form leaves no choice.
    whenOpen<TForm_PodatFormulList>([](TForm_PodatFormulList* f) { f->reject(); });
    QTest::mouseClick(imp.e_FileNameBrowse, Qt::LeftButton);
    EXPECT_FALSE(imp.FTaxpayerDecember);
    EXPECT_TRUE(imp.e_FileName->text().isEmpty());
}
