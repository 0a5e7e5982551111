// The form chooser of the accounting-office program and the import of a chosen return or
// of its whole set, on a data folder the tests write in that program's format.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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
#include <tuple>
#include <vector>

#include "WindowSteps.h"
#include "ImportBRFixture.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "imports/PodatFormulList_Form.h"
#include "imports/UBRData.h"
#include "imports/UImport2007BR.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kFiveReturns{u"P28_12B"_s, u"PIT36_10"_s, u"PIT36L_3"_s, u"PIT37_10"_s, u"PIT38_3"_s};

QStringList texts(const QListWidget* List)
{
    QStringList t;
    for (int i = 0; i < List->count(); ++i)
        t << List->item(i)->text();
    return t;
}

void clickItem(QListWidget* List, const QString& Text, bool Double = false)
{
    const QList<QListWidgetItem*> found = List->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << Text.toStdString();
    const QPoint at = List->visualItemRect(found.front()).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, at);
    if (Double)
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, at);
}


struct ImportBR : ::testing::Test {
    QTemporaryDir root;
    QString data;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        brforms::resetOfficeState();
        data = root.filePath(u"DANE"_s) + u'/';
        brforms::writeOfficeData(data);
        BRDataDir() = data;
        BRFound() = true;
        BRSearched() = true;
    }
    void TearDown() override
    {
        brforms::resetOfficeState();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    QString jan() const { return data + u"DANE0001.OBS/"_s; }
};

// Records what the import hands to the mapping of last year's forms.
struct RecordingImport : TForm_Import2006BR {
    std::vector<std::tuple<QString, QString, QStringList>> Mapped;
    void MapDocument(const QStringList& Fields, const QString& Symbol, const QString& Alias) override
    {
        Mapped.emplace_back(Symbol, Alias, Fields);
        TForm_Import2006BR::MapDocument(Fields, Symbol, Alias);
    }
};

} // namespace

// Both year folders, that of 2006 first, each in the order of the symbols asked for; only
// those symbols; the two lists of the chooser always describe the same lines.
TEST_F(ImportBR, TheChooserOffersTheReturnsOfBothYearsTheEarlierFirst)
{
    TForm_PodatFormulList chooser(2007, kFiveReturns);
    chooser.show();
    QApplication::setActiveWindow(&chooser);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(texts(chooser.ListBox),
              (QStringList{u"0001. Kowalski Jan"_s, u"0002. Kowalska Anna"_s, u"0003. Nowak Piotr"_s}));
    EXPECT_EQ(chooser.l_Szukaj->text(), u"Szukaj podatnika"_s);
    EXPECT_EQ(chooser.Label1->text(), u"&Szukaj formularz"_s);
    EXPECT_EQ(chooser.ListBox2->count(), 0);

    clickItem(chooser.ListBox, u"0001. Kowalski Jan"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.ListBox2->count() > 0; }, 3000));
    EXPECT_EQ(texts(chooser.ListBox2), (QStringList{u"Kowalski Jan - PIT-36 2006"_s,
                                                    u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s,
                                                    u"Kowalski Jan - PIT-38 z akcji"_s}));
    EXPECT_EQ(chooser.FFormLines, (QStringList{u"20063=Kowalski Jan - PIT-36 2006"_s,
                                               u"200612=Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s,
                                               u"20077=Kowalski Jan - PIT-38 z akcji"_s}));
    EXPECT_EQ(chooser.FFormSymbols, (QStringList{u"PIT36_10"_s, u"PIT37_10"_s, u"PIT38_3"_s}));

    // Another taxpayer, whose files carry names in other case: both lists anew.
    clickItem(chooser.ListBox, u"0003. Nowak Piotr"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(chooser.ListBox2) == QStringList{u"Nowak Piotr - PIT-37 2006"_s}; },
                                3000));
    EXPECT_EQ(chooser.FFormSymbols, QStringList{u"PIT37_10"_s});

    // The search looks at the year and set id too, half a second after the last key.
    clickItem(chooser.ListBox, u"0001. Kowalski Jan"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.ListBox2->count() == 3; }, 3000));
    const std::pair<QString, QStringList> searches[] = {
        {u"pit-37"_s, {u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s}},
        {u"20077"_s, {u"Kowalski Jan - PIT-38 z akcji"_s}},
        {u"pit-5"_s, {}},
    };
    for (const auto& [search, found] : searches) {
        chooser.e_Szukaj2->clear();
        QTest::keyClicks(chooser.e_Szukaj2, search);
        EXPECT_TRUE(QTest::qWaitFor([&] { return texts(chooser.ListBox2) == found; }, 3000)) << search.toStdString();
    }
}

// A chooser open in one window keeps offering its own year and forms while another
// window's chooser, for other forms, comes and goes.
TEST_F(ImportBR, AChooserKeepsItsFormsWhileAnotherWindowChoosesOthers)
{
    TForm_PodatFormulList chooser(2007, kFiveReturns);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    TResultWyborFormularzaBR other;
    whenModal<TForm_PodatFormulList>([](TForm_PodatFormulList* f) { QTest::mouseClick(f->BitBtn4, Qt::LeftButton); });
    EXPECT_FALSE(ChooseBRForm(other, 2008, {u"PIT5_15"_s, u"PIT5L_3"_s}));

    QApplication::setActiveWindow(&chooser);
    clickItem(chooser.ListBox, u"0001. Kowalski Jan"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.ListBox2->count() > 0; }, 3000));
    EXPECT_EQ(chooser.FFormSymbols, (QStringList{u"PIT36_10"_s, u"PIT37_10"_s, u"PIT38_3"_s}));
}

// "OK" names what is missing and keeps the chooser open; the pick names its taxpayer's
// folder, its year folder and its set; the next chooser starts on it.
TEST_F(ImportBR, TheChoiceNamesTheFormItsYearAndItsSet)
{
    TResultWyborFormularzaBR choice;
    whenModal<TForm_PodatFormulList>([this](TForm_PodatFormulList* f) {
        EXPECT_EQ(f->windowTitle(), u"Wybór formularza z Biura Rachunkowego QOR"_s);
        EXPECT_TRUE(f->b_OK2->isDefault());
        QTest::mouseClick(f->b_OK2, Qt::LeftButton);
        clickItem(f->ListBox, u"0001. Kowalski Jan"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox2->count() == 3; }, 3000));
        QTest::mouseClick(f->b_OK2, Qt::LeftButton);
        ASSERT_EQ(answers->asked().size(), 2u);
        for (const auto& [asked, text] : {std::pair{answers->asked()[0], u"Nie wybrano podatnika."_s},
                                          std::pair{answers->asked()[1], u"Nie wybrano formularza."_s}}) {
            EXPECT_EQ(asked.question.text, text);
            EXPECT_EQ(asked.question.caption, u"Uwaga !"_s);
            EXPECT_EQ(asked.question.kind, Questions::Kind::Error);
        }
        EXPECT_TRUE(f->isVisible());
        clickItem(f->ListBox2, u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s, true);
    });
    ASSERT_TRUE(ChooseBRForm(choice, 2007, kFiveReturns));
    EXPECT_EQ(choice.TaxpayerKey, u"DANE0001.OBS"_s);
    EXPECT_EQ(choice.TaxpayerDir, jan());
    EXPECT_EQ(choice.YearDir, jan() + u"ROK2006/"_s);
    EXPECT_EQ(choice.SetId, u"12"_s);
    EXPECT_EQ(choice.FormSymbol, u"PIT37_10"_s);
    EXPECT_EQ(choice.FormCaption, u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s);
    EXPECT_EQ(choice.TaxpayerIndex, 1);
    EXPECT_EQ(choice.FormIndex, 1);
    EXPECT_EQ(LastBRTaxpayerKey(), u"DANE0001.OBS"_s);

    // Again: the same taxpayer and form stand selected, the form search has the focus, and
    // the arrow key and Enter there take the next form.
    whenModal<TForm_PodatFormulList>([](TForm_PodatFormulList* f) {
        EXPECT_EQ(f->SelectedTaxpayerIndex(), 1);
        EXPECT_EQ(f->SelectedFormIndex(), 1);
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->e_Szukaj2->hasFocus(); }, 3000));
        QTest::keyClick(f->e_Szukaj2, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->SelectedFormIndex() == 2; }, 3000));
        QTest::keyClick(f->e_Szukaj2, Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseBRForm(choice, 2007, kFiveReturns));
    EXPECT_EQ(choice.YearDir, jan() + u"ROK2007/"_s);
    EXPECT_EQ(choice.SetId, u"7"_s);
    EXPECT_EQ(choice.FormSymbol, u"PIT38_3"_s);
    EXPECT_EQ(choice.FormIndex, 2);
}

// Without a taxpayer list the program's own first data folder is offered, chosen at once.
// Closed without a pick: false, and the record is left as it was.
TEST_F(ImportBR, AnEmptyTaxpayerListOffersTheProgramsOwnDataFolder)
{
    ASSERT_TRUE(QFile::remove(data + u"sPodat.ini"_s));
    TResultWyborFormularzaBR choice;
    whenModal<TForm_PodatFormulList>([](TForm_PodatFormulList* f) {
        EXPECT_EQ(texts(f->ListBox), QStringList{u"0001. Katalog danych programu Formularze QOR"_s});
        EXPECT_EQ(f->SelectedTaxpayerIndex(), 0);
        EXPECT_EQ(f->ListBox2->count(), 3);
        QTest::mouseClick(f->BitBtn4, Qt::LeftButton);
    });
    EXPECT_FALSE(ChooseBRForm(choice, 2007, kFiveReturns));
    EXPECT_EQ(choice.TaxpayerIndex, -1);
    EXPECT_EQ(choice.FormIndex, -1);
    EXPECT_TRUE(choice.TaxpayerKey.isEmpty());
}

// What each choice reads, form by form: the folder "!podat_" names, the year "!rok_" names
// (2006 without one), the alias "!alias_" names; a set without lines is the form alone;
// "P" and "p" lines are fields, their values taken whole.
TEST_F(ImportBR, EachFormOfTheSetIsReadFromTheFolderItsSetNames)
{
    using Mapped = std::tuple<QString, QString, QStringList>;
    const QStringList pit37{u"1=\"1234563218\""_s,  u"2=\"9876543210\""_s,
                            u"6=\"001\""_s,         u"9=\"Kowalski\""_s,
                            u"10=\"Jan\""_s,        u"15=\"Długa \"\"Nowa\"\", 5\""_s,
                            u"ESEL=\"70031512345\""_s, u"21=\"Kowalska\""_s,
                            u"22=\"Anna\""_s,       u"96=\"1 200,50\""_s,
                            u"109=\"300\""_s};
    const struct {
        const char* what;
        QString year, setId, symbol;
        std::vector<Mapped> mapped;
    } cases[] = {
        {"the joint return's set, the wife's PIT/O from her own folder",
         u"2006"_s,
         u"12"_s,
         u"PIT37_10"_s,
         {{u"PIT37_10"_s, u"PIT37_10"_s, pit37},
          {u"PITO_14"_s, u"PITO_Z1"_s, {u"20=\"100\""_s}},
          {u"PITO_14"_s, u"PITO_MAL_Z1"_s, {u"20=\"200\""_s}},
          {u"PITD_18"_s, u"PITD"_s, {u"39=\"50\""_s}}}},
        {"a set without lines: the form alone", u"2006"_s, u"3"_s, u"PIT36_10"_s,
         {{u"PIT36_10"_s, u"PIT36_10"_s, {u"1=\"1234563218\""_s, u"6=\"01\""_s, u"9=\"Kowalski\""_s, u"144=\"10\""_s}}}},
        {"listed in 2007, read from 2006", u"2007"_s, u"7"_s, u"PIT38_3"_s,
         {{u"PIT38_3"_s, u"PIT38_3"_s, {u"1=\"1234563218\""_s, u"7=\"Kowalski\""_s}}}},
        {"no set and no fields", u"2006"_s, u"99"_s, u"PIT37_10"_s, {{u"PIT37_10"_s, u"PIT37_10"_s, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingImport imp;
        imp.FChoice = std::make_unique<TResultWyborFormularzaBR>();
        imp.FChoice->TaxpayerKey = u"DANE0001.OBS"_s;
        imp.FChoice->TaxpayerDir = jan();
        imp.FChoice->YearDir = jan() + u"ROK"_s + c.year + u'/';
        imp.FChoice->SetId = c.setId;
        imp.FChoice->FormSymbol = c.symbol;
        ASSERT_TRUE(imp.ReadSource());
        EXPECT_EQ(imp.Mapped, c.mapped);
    }
    RecordingImport none;
    EXPECT_FALSE(none.ReadSource());
    EXPECT_TRUE(none.Mapped.empty());
}

// The set goes through the mapping of last year's forms: a joint return, its people, its
// housing amounts and the documents of this year's set.
TEST_F(ImportBR, TheJointReturnsSetGivesPayerDataAmountsAndTheNewSet)
{
    TForm_Import2006BR imp;
    imp.c_NewFormul->setChecked(true);
    imp.FChoice = std::make_unique<TResultWyborFormularzaBR>();
    imp.FChoice->TaxpayerKey = u"DANE0001.OBS"_s;
    imp.FChoice->YearDir = jan() + u"ROK2006/"_s;
    imp.FChoice->SetId = u"12"_s;
    imp.FChoice->FormSymbol = u"PIT37_10"_s;
    ASSERT_TRUE(imp.ReadSource());
    EXPECT_EQ(imp.FSourceMode, 3);
    EXPECT_EQ(imp.FPayerData, (QStringList{u"1_NIP=1234563218"_s, u"1_nazwisko=Kowalski"_s, u"1_imie1=Jan"_s,
                                           u"1_ulica=Długa \"Nowa\", 5"_s, u"2_NIP=9876543210"_s,
                                           u"2_nazwisko=Kowalska"_s, u"2_imie1=Anna"_s}));
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T39], Currency::parse(u"1200.50").value());
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T48], Currency::fromInteger(300));
    EXPECT_EQ(imp.FHousingTotal, Currency::parse(u"1500.50").value());
    ASSERT_TRUE(imp.FDocs);
    QStringList made;
    for (int i = 0; i < imp.FDocs->Count(); ++i)
        made << imp.FDocs->GetDoc(i)->ProjectSymbol + u' ' + imp.FDocs->GetDoc(i)->Alias;
    EXPECT_EQ(made, (QStringList{u"PIT37_12 PIT37_12"_s, u"PITO_15 PITO_Z1"_s, u"PITO_15 PITO_M_Z1"_s,
                                 u"PITD_19 PITD"_s}));
}

// Names from the office program's files that would lead out of the data folder (a symbol
// with a slash, a taxpayer number or key that is no plain folder name) read nothing; a
// key found in the taxpayer list by the number it contains is read.
TEST_F(ImportBR, NamesThatLeadOutOfTheDataFolderReadNothing)
{
    using brforms::write;
    write(data + u"sPodat.ini"_s,
          u"[nazwy]\n"
          "DANE0001.OBS=Kowalski Jan\n"
          "KOPIA_DANE0004.OBS=Wiśniewska Ewa\n"
          "../DANE0005.OBS=Poza\n"_s);
    write(jan() + u"ROK2006/ZESTFORM.DTA"_s,
          u"[zestaw_66]\n"
          "1=../PIT37_10\n"
          "!podat_1=0\n"
          "2=PIT37_10\n"
          "!podat_2=1/../..\n"
          "3=PIT37_10\n"
          "!podat_3=4\n"
          "4=PIT37_10\n"
          "!podat_4=5\n"_s);
    // What each would reach, were the names taken as paths.
    write(jan() + u"PIT37_10.FRI"_s, u"[1]\nP9=POZA1\n"_s);
    write(data + u"...OBS/ROK2006/PIT37_10.FRI"_s, u"[2]\nP9=POZA2\n"_s);
    write(data + u"KOPIA_DANE0004.OBS/ROK2006/PIT37_10.FRI"_s, u"[3]\nP9=Wiśniewska\n"_s);
    write(root.filePath(u"DANE0005.OBS/ROK2006/PIT37_10.FRI"_s), u"[4]\nP9=POZA4\n"_s);

    RecordingImport imp;
    imp.FChoice = std::make_unique<TResultWyborFormularzaBR>();
    imp.FChoice->TaxpayerKey = u"DANE0001.OBS"_s;
    imp.FChoice->YearDir = jan() + u"ROK2006/"_s;
    imp.FChoice->SetId = u"66"_s;
    imp.FChoice->FormSymbol = u"PIT37_10"_s;
    ASSERT_TRUE(imp.ReadSource());
    using Mapped = std::tuple<QString, QString, QStringList>;
    EXPECT_EQ(imp.Mapped, (std::vector<Mapped>{{u"../PIT37_10"_s, u"../PIT37_10"_s, {}},
                                               {u"PIT37_10"_s, u"PIT37_10"_s, {}},
                                               {u"PIT37_10"_s, u"PIT37_10"_s, {u"9=\"Wiśniewska\""_s}},
                                               {u"PIT37_10"_s, u"PIT37_10"_s, {}}}));
}

// The dialog opens on the chooser; without a pick it closes. A pick shows in the edit,
// which takes no typing; a second chooser closed without a pick leaves no choice, and
// "Importuj" then asks for one.
TEST_F(ImportBR, TheDialogAsksForAReturnOfTheYearBefore)
{
    {
        TForm_Import2006BR d;
        whenModal<TForm_PodatFormulList>([](TForm_PodatFormulList* f) { QTest::mouseClick(f->BitBtn4, Qt::LeftButton); });
        EXPECT_FALSE(d.Run());
        EXPECT_FALSE(d.FChoice);
    }

    TForm_Import2006BR d;
    EXPECT_EQ(d.windowTitle(), u"Import danych z 2006 z programu Biuro Rachunkowe QOR"_s);
    EXPECT_EQ(d.Label3->text(), u"Zeznanie za 2006r. z programu Biuro Rachunkowe QOR"_s);
    EXPECT_TRUE(d.Label1->text().isEmpty());
    EXPECT_EQ(d.l_ZamienDane->text(), u"Dane z importowanego wspólnego rozliczenia małżonków"_s);
    EXPECT_EQ(d.l_ZDanychMal->text(), u"Z importowanego wspólnego rozliczenia małżonków"_s);
    const QString pit37 = u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s;
    bool done = false;
    whenModal<TForm_PodatFormulList>([&](TForm_PodatFormulList* f) {
        clickItem(f->ListBox, u"0001. Kowalski Jan"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox2->count() == 3; }, 3000));
        clickItem(f->ListBox2, pit37, true);
        whenModal<TForm_Import2006BR>([&](TForm_Import2006BR* dlg) {
            EXPECT_TRUE(dlg->b_pokaz->isHidden());
            EXPECT_EQ(dlg->e_FileName->text(), pit37);
            QApplication::setActiveWindow(dlg);
            dlg->e_FileName->setFocus();
            QTest::keyClicks(dlg->e_FileName, u"x"_s);
            QTest::keyClick(dlg->e_FileName, Qt::Key_Delete);
            QTest::keyClick(dlg->e_FileName, Qt::Key_Backspace);
            EXPECT_EQ(dlg->e_FileName->text(), pit37);
            // The browse button opens the chooser again; closed without a pick.
            whenModal<TForm_PodatFormulList>([&](TForm_PodatFormulList* again) {
                QTest::mouseClick(again->BitBtn4, Qt::LeftButton);
                whenModal<TForm_Import2006BR>([&](TForm_Import2006BR* dlg2) {
                    EXPECT_TRUE(dlg2->e_FileName->text().isEmpty());
                    EXPECT_FALSE(dlg2->FChoice);
                    QTest::mouseClick(dlg2->b_Imp, Qt::LeftButton);
                    ASSERT_EQ(answers->asked().size(), 1u);
                    EXPECT_EQ(answers->asked()[0].question.text, u"Wybierz zeznanie za 2006 rok."_s);
                    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
                    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Information);
                    EXPECT_TRUE(dlg2->isVisible());
                    whenModal<TForm_PodatFormulList>([&](TForm_PodatFormulList* third) {
                        // The last taxpayer stands selected.
                        EXPECT_EQ(third->SelectedTaxpayerIndex(), 1);
                        clickItem(third->ListBox2, pit37, true);
                        whenModal<TForm_Import2006BR>([&](TForm_Import2006BR* dlg3) {
                            EXPECT_EQ(dlg3->e_FileName->text(), pit37);
                            dlg3->e_FileName->setFocus();
                            QTest::keyClick(dlg3->e_FileName, Qt::Key_Return);
                            done = true;
                        });
                    });
                    QTest::mouseClick(dlg2->e_FileNameBrowse, Qt::LeftButton);
                });
            });
            QTest::mouseClick(dlg->e_FileNameBrowse, Qt::LeftButton);
        });
    });
    d.c_NewFormul->setChecked(true);
    ASSERT_TRUE(d.Run());
    EXPECT_TRUE(done);
    ASSERT_TRUE(d.FDocs);
    EXPECT_EQ(d.FDocs->Count(), 4);
    EXPECT_EQ(d.FSourceMode, 3);
}
