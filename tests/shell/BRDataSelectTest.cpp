// The accounting-office program's folders, its taxpayer chooser and the frame that keeps
// the picked persons' data, on a data folder the tests write in the program's format.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "ImportBRFixture.h"
#include "WindowSteps.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "imports/BRDataSelect_Frame.h"
#include "options/FoldersParams_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "imports/PodatList_Form.h"
#include "imports/UBRData.h"

using namespace Qt::StringLiterals;

namespace {
// Acts on the modal window once it is open.
template <class Form>
void whenOpen(std::function<void(Form*)> Act)
{
    // Call this before the step that opens the window: that step blocks until the window closes,
    // and the zero timer fires in the window's own event loop. Act is copied into the lambda
    // because whenOpen() has returned by then.
    QTimer::singleShot(0, [Act] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "not the window expected";
            // Another window stands in the way: closed, so that the test ends.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        // Laid out and shown, so that clicks land on their items.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        // The window is already open and exposed at this point, so Act may click at once. It has
        // to close the window in the end, or the blocked caller would not go on.
        ActOnModal(form, Act);
    });
}

QStringList texts(const QListWidget* List)
{
    QStringList t;
    for (int i = 0; i < List->count(); ++i)
        t << List->item(i)->text();
    return t;
}

// Writes a data file as the office program would: code page 1250 and CR LF line ends, from text
// given here with plain line feeds.
void write(const QString& Path, const QString& Text)
{
    // Drops the last part of the path and makes the folders above it: for "a/b/c.ini" that is
    // "a/b".
    QDir().mkpath(Path.section(u'/', 0, -2));
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text is copied first because replace() changes the string it is called on, and Text is
    // const.
    f.write(Codec1250::fromUnicode(QString(Text).replace(u"\n"_s, u"\r\n"_s)));
}

// Days from 1899-12-30, as the forms keep dates.
QString serial(int Y, int M, int D) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(Y, M, D))); }

// Gives each test an empty settings store and special folders of its own, and paths for an office
// program that does not exist yet. Tests create as much of it as they need, up to the full set
// made by installed(). What the search finds is kept for the whole process, so it is reset before
// and after each test.
struct BRFixture : ::testing::Test {
    QTemporaryDir root;
    QString program;   // the office program's folder
    QString data;      // its data folder
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        // The store is moved first and the settings object freed after it, so that the next use of
        // ApliParams() reads from the temporary folder.
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        // Only paths, with the closing slash the program's functions return. Nothing is created on
        // disk here, so a test can begin without the program.
        program = root.filePath(u"QOR/BR"_s) + u'/';
        data = root.filePath(u"QOR/DANE"_s) + u'/';
        brforms::resetOfficeState();
    }
    // Settings are freed while the store still points to the temporary folder; the store goes back
    // to its usual place last.
    void TearDown() override
    {
        brforms::resetOfficeState();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    // Writes one value to the "Folders" section, where FindBRFolders() looks for the office
    // program. The search does not run by itself after this.
    static void setting(const QString& Name, const QString& Value)
    {
        ApliParams()->SetSectionStore(u"Folders"_s, 1);
        ApliParams()->WriteSectionValue(u"Folders"_s, Name, Value);
    }

    // Two taxpayers and one employee of the first, as the office program keeps them.
    // The second taxpayer's files carry the upper-case names that system gives them.
    void writeDataFolder()
    {
        // The second taxpayer stands first on purpose: indices follow the lines of this file, so
        // index 0 is number 0002 and index 1 is number 0001, while the chooser lists them by
        // number.
        write(data + u"sPodat.ini"_s,
              u"[nazwy]\n"
              "DANE0002.OBS=Nowak Anna\n"
              "DANE0001.OBS=Kowalski Jan\n"
              "[kody]\n"
              "DANE0001.OBS=K001\n"_s);
        // The second variant holds two keys, kodPoczt and kodPoczt_f, that become the same output
        // key, and dates written in two ways. The first variant has a single line, so the two are
        // easy to tell apart.
        write(data + u"DANE0001.OBS/danest.dta"_s,
              u"[warianty]\n"
              "1=Podstawowy\n"
              "2=Po przeprowadzce\n"
              "[wariant-1]\n"
              "nazwisko=KOWALSKI\n"
              "[wariant-2]\n"
              "nazwisko=KOWALSKI\n"
              "imie1=JAN\n"
              "pesel=70031512345\n"
              "NIP_f=123-456-32-18\n"
              "dataUr=15-03-1970\n"
              "kodPoczt=00-950\n"
              "kodPoczt_f=31-123\n"
              "miejsc_f=Kraków\n"
              "US=Urząd Skarbowy Kraków-Krowodrza\n"
              "dataZmiany=1970-03-15\n"_s);
        // This list alone decides which employees are offered. The data file below also has a
        // section for P08, which is not listed and must not show up.
        write(data + u"DANE0001.OBS/sPra.dta"_s,
              u"[nazwy]\n"
              "P07=Wiśniewska Ewa\n"_s);
        write(data + u"DANE0001.OBS/prac.dta"_s,
              u"[prac_P07]\n"
              "nazwisko=WIŚNIEWSKA\n"
              "imie1=EWA\n"
              "pesel=80020154321\n"
              "dataUr=01-02-1980\n"
              "nrDomu=12\n"
              "nrLok_f=3\n"
              "ulica=Długa\n"
              "[prac_P08]\n"
              "nazwisko=INNY\n"_s);
        // File, section names and their case differ from the first taxpayer's, so reading must
        // ignore case on a file system that does not.
        write(data + u"DANE0002.OBS/DANEST.DTA"_s,
              u"[WARIANTY]\n"
              "1=Jedyny\n"
              "[Wariant-1]\n"
              "nazwisko=NOWAK\n"
              "imie1=ANNA\n"_s);
    }
    // The office program found through the settings, its data folder set up.
    void installed()
    {
        // FORMUL.INI is the mark by which the program's folder is recognised; without it the
        // search reports nothing found. Files and setting must both be in place before
        // FindBRFolders(), which runs only once until its flag is reset.
        write(program + u"FORMUL.INI"_s, u"[Formularze]\n"_s);
        write(program + u"win.ini"_s, u"[Formularze]\nkatalog="_s + program + u"\nkat_danych="_s + data + u'\n');
        writeDataFolder();
        setting(u"BRDir"_s, program);
        FindBRFolders();
    }
};

// ---- conversions

TEST(BRDataLine, KeysAreRenamedAndDatesBecomeDaySerialsOrNoLine)
{
    // A row is the name and value read and the line expected; an empty line means the value is
    // dropped. Day serials may be negative: 1 February 1899 lies 332 days before day zero, 30
    // December 1899, and gives data_ur=-332. Mixed separators, as in 15-03.1970, are no date.
    const struct {
        QString name, value, line;
    } cases[] = {
        {u"NIP_f"_s, u"123"_s, u"nip=123"_s},
        {u"nip_F"_s, u"123"_s, u"nip=123"_s},   // names are compared without regard to case
        {u"kodPoczt_f"_s, u"31-123"_s, u"kod_p=31-123"_s},
        {u"kodPoczt"_s, u"00-950"_s, u"kod_p=00-950"_s},
        {u"poczta_F"_s, u"Kraków"_s, u"poczta=Kraków"_s},
        {u"US_f"_s, u"US"_s, u"urzadSkarb=US"_s},
        {u"US"_s, u"US"_s, u"urzadSkarb=US"_s},
        {u"konto_bank_us_f"_s, u"1"_s, u"konto_bank_us=1"_s},
        {u"telefon_f"_s, u"12 345"_s, u"telefon=12 345"_s},
        {u"nrDomu"_s, u"7a"_s, u"nr_domu=7a"_s},
        {u"nrLok_f"_s, u"3"_s, u"nr_lok=3"_s},
        {u"nazwisko"_s, u"NOWAK"_s, u"nazwisko=NOWAK"_s},
        {u"dataUr"_s, u"15-03-1970"_s, u"data_ur="_s + serial(1970, 3, 15)},
        {u"DATAur"_s, u"1-2-1899"_s, u"data_ur="_s + serial(1899, 2, 1)},
        {u"data_zmiany"_s, u"30-12-1899"_s, u"data_zmiany=0"_s},
        // The other ways a date is written, and a day serial as it stands.
        {u"dataUr"_s, u"21.12.1965"_s, u"data_ur="_s + serial(1965, 12, 21)},
        {u"dataUr"_s, u"1970-03-15"_s, u"data_ur="_s + serial(1970, 3, 15)},
        {u"dataUr"_s, u" 15/3/1970 "_s, u"data_ur="_s + serial(1970, 3, 15)},
        {u"dataUr"_s, u"25642"_s, u"data_ur="_s + serial(1970, 3, 15)},
        // No date: no line, so the field stays empty.
        {u"dataUr"_s, u"31-02-1970"_s, QString()},
        {u"dataUr"_s, u"15-03.1970"_s, QString()},
        {u"dataUr"_s, u"15031970"_s, QString()},
        {u"dataUr"_s, u"wczoraj"_s, QString()},
        {u"dataUr"_s, QString(), QString()},
        // Only names beginning with "data" hold dates.
        {u"urodz"_s, u"15-03-1970"_s, u"urodz=15-03-1970"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeBRDataLine(c.name, c.value), c.line) << c.name.toStdString() << " " << c.value.toStdString();
    // Ties the helper to a fixed number. Without it, the expected dates would be right only as far
    // as serial() itself is right.
    EXPECT_EQ(serial(1970, 3, 15), u"25642"_s);
}

TEST(BRDataLine, TheTaxpayersNumberIsTakenFromItsFolderKey)
{
    // The rows agree with taking off a leading "DANE" and keeping the next four characters:
    // DANE0001.OBS gives 0001. A key without that beginning gives its first four, so X0042.OB
    // gives X004, and an empty key gives nothing.
    const std::pair<QString, QString> cases[] = {
        {u"DANE0001.OBS"_s, u"0001"_s},
        {u"DANE1234.OBS"_s, u"1234"_s},
        {u"X0042.OB"_s, u"X004"_s},
        {u"AB.OBS"_s, u"AB.O"_s},
        {QString(), QString()},
    };
    for (const auto& [key, number] : cases)
        EXPECT_EQ(BRTaxpayerNumber(key), number) << key.toStdString();
}

TEST(BRDataLine, OnlyAPlainFolderNameIsATaxpayersKey)
{
    // Two dots are refused only as a path step: "..DANE" is an ordinary folder name, while ".."
    // alone, or with a slash or a backslash around it, would leave the data folder.
    const std::pair<QString, bool> cases[] = {
        {u"DANE0001.OBS"_s, true}, {u"..DANE"_s, true},   {QString(), false},       {u"."_s, false},
        {u".."_s, false},          {u"../poza"_s, false}, {u"a\\..\\..\\b"_s, false}, {u"/etc"_s, false},
    };
    for (const auto& [key, plain] : cases)
        EXPECT_EQ(IsBRFolderKey(key), plain) << key.toStdString();
}

// ---- folders

TEST_F(BRFixture, FoldersComeFromTheProgramsWinIniAndTheSettings)
{
    // "%P" stands for the program's folder, "%D" for a data folder, "%O" for another
    // folder, "%M" for one that is not there. Each case has folders of its own.
    const struct {
        // Printed by the trace, so that a failure names its case.
        const char* what;
        // Decides whether the case writes FORMUL.INI, and with it what found must be.
        bool formulIni;
        QString winIni;   // the text of "win.ini" in the program's folder; none when empty
        QString brDataDir;
        // Independent of the two folders below: with FORMUL.INI missing, both are still reported
        // while the program counts as not found.
        bool found;
        QString programDir, dataDir;
    } cases[] = {
        {"win.ini names both folders", true, u"[Formularze]\nkatalog=%P\nkat_danych=%D"_s, QString(), true, u"%P"_s,
         u"%D"_s},
        {"the data folder defaults to the program's", true, u"[formularze]\nKATALOG=%P"_s, QString(), true, u"%P"_s,
         u"%P"_s},
        {"the setting overrides the data folder", true, u"[Formularze]\nkatalog=%P\nkat_danych=%D"_s, u"%O"_s, true,
         u"%P"_s, u"%O"_s},
        {"win.ini names no folder: the settings alone decide", true, u"[Inne]\nx=1"_s, u"%D"_s, true, u"%P"_s,
         u"%D"_s},
        {"no win.ini and no data folder set", true, QString(), QString(), true, u"%P"_s, QString()},
        {"no FORMUL.INI: not found although the folder is set", false, QString(), u"%D"_s, false, u"%P"_s, u"%D"_s},
        {"a data folder that is not there is dropped", true, u"[Formularze]\nkatalog=%P\nkat_danych=%M"_s, QString(),
         true, u"%P"_s, QString()},
        {"a folder given relative to nothing is dropped", true, u"[Formularze]\nkatalog=%P\nkat_danych=QOR"_s,
         QString(), true, u"%P"_s, QString()},
    };
    // Numbers the cases, so each gets folders case1/, case2/ and so on, and files of one cannot be
    // found by the next.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = root.filePath(u"case%1/"_s.arg(++n));
        // Fills in the placeholders in inputs and expected values alike. In the first case "%P"
        // becomes the path of case1/BR/, closing slash included. The text is taken by value
        // because replace() works in place.
        const auto folders = [&](QString Text) {
            return Text.replace(u"%P"_s, base + u"BR/"_s)
                .replace(u"%D"_s, base + u"DANE/"_s)
                .replace(u"%O"_s, base + u"INNE/"_s)
                .replace(u"%M"_s, base + u"BRAK/"_s);
        };
        // BRAK is left out deliberately: it is the folder that "%M" names and that must not exist.
        for (const char* sub : {"BR", "DANE", "INNE"})
            QDir().mkpath(base + QString::fromLatin1(sub));
        if (c.formulIni)
            write(base + u"BR/FORMUL.INI"_s, QString());
        if (!c.winIni.isEmpty())
            write(base + u"BR/win.ini"_s, folders(c.winIni));
        // Set without the closing slash, yet expected with one below: the search adds it.
        setting(u"BRDir"_s, base + u"BR"_s);
        // Written in every case, even when empty, since the value of the case before would
        // otherwise still be in the settings.
        setting(u"BRDataDir"_s, folders(c.brDataDir));
        // The search does nothing once this flag is set. Lowering it makes each case look again;
        // without that all of them would see the result of the first.
        BRSearched() = false;
        FindBRFolders();
        EXPECT_TRUE(BRSearched());
        EXPECT_EQ(BRFound(), c.found);
        // Checked whether or not the program was found, since the folder from the settings is
        // reported either way.
        EXPECT_EQ(BRProgramDir(), folders(c.programDir));
        EXPECT_EQ(BRDataDir(), folders(c.dataDir));
    }
}

TEST_F(BRFixture, WithoutTheProgramNothingIsFoundAndTheSearchRunsOncePerRun)
{
    // Finds nothing and still counts as the one search of this run, which is what the next steps
    // depend on.
    FindBRFolders();
    EXPECT_FALSE(BRFound());
    EXPECT_TRUE(BRProgramDir().isEmpty());
    EXPECT_TRUE(BRDataDir().isEmpty());

    // Set up afterwards: not seen until the search is asked for again.
    write(program + u"FORMUL.INI"_s, QString());
    setting(u"BRDir"_s, program);
    // Ignored, because the flag is already up, even though the program is now there and set.
    FindBRFolders();
    EXPECT_FALSE(BRFound());
    BRSearched() = false;
    FindBRFolders();
    EXPECT_TRUE(BRFound());
    EXPECT_EQ(BRProgramDir(), program);
}

// The folders page stores the settings and looks again; the tax-return window looks
// when it is made, unless that was done before in the run.
TEST_F(BRFixture, TheFoldersPageAndTheTaxReturnWindowLookForTheProgram)
{
    write(program + u"FORMUL.INI"_s, QString());
    // The data folder has to exist, since one that does not is dropped by the search.
    QDir().mkpath(data);
    FindBRFolders();
    // FORMUL.INI is there already; what is missing is the setting that points to its folder. The
    // page below has to supply it.
    ASSERT_FALSE(BRFound());
    {
        // Made without a dialog: the page is complete enough to fill in and store on its own.
        TFrame_FoldersParams page(nullptr);
        page.e_BRDir->setText(program);
        page.e_BRDataDir->setText(data);
        // The earlier failed search has raised the flag, so storing the page has to look again in
        // spite of it.
        ASSERT_TRUE(page.OnUse());
    }
    EXPECT_TRUE(BRFound());
    EXPECT_EQ(BRProgramDir(), program);
    EXPECT_EQ(BRDataDir(), data);

    // Forgets what was found but leaves the stored settings, so whatever the window finds comes
    // from its own search.
    brforms::resetOfficeState();
    QPointer<TForm_PITWindow> window = new TForm_PITWindow;
    EXPECT_TRUE(BRSearched());
    EXPECT_TRUE(BRFound());
    EXPECT_EQ(BRDataDir(), data);
    delete window.data();
}

// ---- the chooser

TEST_F(BRFixture, ChooserListsTaxpayersByNumberAndTheEmployeesOfTheOneSelected)
{
    // The file lists number 0002 first, but the chooser must show 0001 on top: it sorts by number.
    installed();
    TForm_PodatList chooser;
    chooser.show();
    QApplication::setActiveWindow(&chooser);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(texts(chooser.ListBox), (QStringList{u"0001. Kowalski Jan"_s, u"0002. Nowak Anna"_s}));
    EXPECT_EQ(chooser.ListBox2->count(), 0);

    // Items live in the list's viewport, and visualItemRect() gives its coordinates; a click sent
    // to the list itself could land elsewhere.
    QTest::mouseClick(chooser.ListBox->viewport(), Qt::LeftButton, {},
                      chooser.ListBox->visualItemRect(chooser.ListBox->item(0)).center());
    EXPECT_EQ(chooser.SelectedTaxpayerIndex(), 1);   // its line in "sPodat.ini"
    // After a click the employees may arrive with a delay, so the test waits for them instead of
    // reading at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts(chooser.ListBox2) == QStringList{u"Wiśniewska Ewa"_s}; }, 3000));
    // No taxpayer selected: no employees, not those of the one before.
    chooser.SelectTaxpayer(-1);
    EXPECT_EQ(chooser.ListBox2->count(), 0);
    EXPECT_TRUE(chooser.FEmployeeNames.isEmpty());
    chooser.SelectTaxpayer(1);

    // Typed searches, filtered half a second after the last key.
    const std::pair<QString, QStringList> searches[] = {
        {u"nowak"_s, {u"0002. Nowak Anna"_s}},
        {u"0001kowal"_s, {u"0001. Kowalski Jan"_s}},
        // The search text loses its blanks and full stops as the candidates do.
        {u"kowalski jan"_s, {u"0001. Kowalski Jan"_s}},
        {u"kowalskijan"_s, {u"0001. Kowalski Jan"_s}},
        {u"0001."_s, {u"0001. Kowalski Jan"_s}},
        {u"jan kowalski"_s, {}},
        {u"a"_s, {u"0001. Kowalski Jan"_s, u"0002. Nowak Anna"_s}},
    };
    // Text and candidates lose case, blanks and full stops before they are compared, and the text
    // must occur in one piece. "0001. Kowalski Jan" becomes "0001kowalskijan", so "0001kowal" is
    // found in it, but "jankowalski" is not. The edit is cleared first because keyClicks() adds to
    // what is there.
    for (const auto& [search, found] : searches) {
        chooser.e_Szukaj->clear();
        QTest::keyClicks(chooser.e_Szukaj, search);
        // The wait covers the delay of the filter. The binding is captured under a new name
        // because older language rules do not let a lambda capture a structured binding directly.
        EXPECT_TRUE(QTest::qWaitFor([&, &found = found] { return texts(chooser.ListBox) == found; }, 3000))
            << search.toStdString();
    }
}

TEST_F(BRFixture, TaxpayerChosenWithItsVariantGivesThatVariantsLines)
{
    installed();
    TResultWyborPodatLubPrac choice;
    // Armed before ChooseBRPerson(), which blocks while the chooser is open. The steps use the
    // keyboard only, with the focus staying in the search edit.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        EXPECT_EQ(f->windowTitle(), u"Wybór podatnika lub pracownika"_s);
        // Found by typing, taken with the arrow key and Enter from the search edit.
        QApplication::setActiveWindow(f);
        f->e_Szukaj->setFocus();
        QTest::keyClicks(f->e_Szukaj, u"kowal"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox->count() == 1; }, 3000));
        QTest::keyClick(f->e_Szukaj, Qt::Key_Down);
        // The arrow key moves the selection in the list although the edit has the focus. Enter
        // must wait for it, because without a selection no taxpayer would be taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->SelectedTaxpayerIndex() == 1; }, 3000));
        // Armed inside the chooser's steps, just before the Enter that opens the second modal
        // window on top of it. Armed earlier, it could fire while the chooser was still the active
        // one.
        whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) {
            EXPECT_EQ(pick->windowTitle(), u"Wybierz \"wariant\" danych"_s);
            EXPECT_EQ(texts(pick->ListBox), (QStringList{u"1=Podstawowy"_s, u"2=Po przeprowadzce"_s}));
            pick->ListBox->setCurrentRow(1);
            QTest::mouseClick(pick->b_OK, Qt::LeftButton);
        });
        QTest::keyClick(f->e_Szukaj, Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseBRPerson(choice, false, false));
    EXPECT_EQ(choice.Caption, u"0001. Kowalski Jan / Po przeprowadzce"_s);
    EXPECT_EQ(choice.TaxpayerKey, u"DANE0001.OBS"_s);
    EXPECT_EQ(choice.TaxpayerDir, data + u"DANE0001.OBS/"_s);
    EXPECT_EQ(choice.VariantNo, u"2"_s);
    EXPECT_EQ(choice.VariantName, u"Po przeprowadzce"_s);
    // The line in sPodat.ini, not the row on screen: the taxpayer shown first has index 1. No
    // employee was taken, hence -1 and an empty id next.
    EXPECT_EQ(choice.TaxpayerIndex, 1);
    EXPECT_EQ(choice.EmployeeIndex, -1);
    EXPECT_TRUE(choice.EmployeeId.isEmpty());
    // Lines keep the order of the file. Both kodPoczt and kodPoczt_f become kod_p and both stay.
    // The key dataZmiany keeps its name, but beginning with "data" it gets its value turned into a
    // day serial.
    EXPECT_EQ(choice.Data, (QStringList{u"nazwisko=KOWALSKI"_s, u"imie1=JAN"_s, u"pesel=70031512345"_s,
                                        u"nip=123-456-32-18"_s, u"data_ur="_s + serial(1970, 3, 15),
                                        u"kod_p=00-950"_s, u"kod_p=31-123"_s, u"miejsc=Kraków"_s,
                                        u"urzadSkarb=Urząd Skarbowy Kraków-Krowodrza"_s,
                                        u"dataZmiany="_s + serial(1970, 3, 15)}));
    // Remembered only for a choice that was completed; the test of cancelled choices finds it
    // empty.
    EXPECT_EQ(LastBRTaxpayerKey(), u"DANE0001.OBS"_s);
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(BRFixture, ATaxpayerWithOneVariantIsTakenWithoutAQuestion)
{
    installed();
    TResultWyborPodatLubPrac choice;
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        // Looked up by its text, so the test does not depend on the row the sorting gives it.
        const QListWidgetItem* nowak = f->ListBox->findItems(u"0002. Nowak Anna"_s, Qt::MatchExactly).value(0);
        ASSERT_NE(nowak, nullptr);
        const QPoint at = f->ListBox->visualItemRect(nowak).center();
        QTest::mouseClick(f->ListBox->viewport(), Qt::LeftButton, {}, at);
        // The single click before it selects the taxpayer, and the double click takes it without a
        // button.
        QTest::mouseDClick(f->ListBox->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_TRUE(ChooseBRPerson(choice, false, false));
    EXPECT_EQ(choice.Caption, u"0002. Nowak Anna"_s);
    // The number of the only variant is filled in, but its name stays empty and is not added to
    // the caption, since there was nothing to choose.
    EXPECT_EQ(choice.VariantNo, u"1"_s);
    EXPECT_TRUE(choice.VariantName.isEmpty());
    // Shows that DANEST.DTA and its section [Wariant-1] are found despite their different case.
    EXPECT_EQ(choice.Data, (QStringList{u"nazwisko=NOWAK"_s, u"imie1=ANNA"_s}));
}

TEST_F(BRFixture, CancelledChoicesLeaveTheChoiceAsItWas)
{
    installed();
    TResultWyborPodatLubPrac choice;
    // Filled in beforehand, so that a cancelled choice that wrote anything into the structure
    // would be noticed.
    choice.Caption = u"dawny"_s;
    // The variant pick cancelled keeps the chooser open; "Zamknij" then cancels it.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        f->SelectTaxpayer(1);
        whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) { pick->reject(); });
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
        // The click returns only after the variant window has closed, so here the chooser is seen
        // right after that cancellation.
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(ChooseBRPerson(choice, false, false));
    EXPECT_EQ(choice.Caption, u"dawny"_s);
    EXPECT_TRUE(choice.Data.isEmpty());
    EXPECT_TRUE(LastBRTaxpayerKey().isEmpty());

    // "Wybierz pracownika" without an employee closes the chooser as cancelled.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        f->SelectTaxpayer(1);
        // Nothing is asked and no employee is selected: the chooser closes, and the caller gets
        // false with the old caption intact.
        QTest::mouseClick(f->b_OK2, Qt::LeftButton);
    });
    EXPECT_FALSE(ChooseBRPerson(choice, false, false));
    EXPECT_EQ(choice.Caption, u"dawny"_s);
}

TEST_F(BRFixture, WithoutADataFolderTheChooserIsEmptyAndSaysNoTaxpayerWasChosen)
{
    FindBRFolders();   // no office program on this machine
    ASSERT_FALSE(BRFound());
    TResultWyborPodatLubPrac choice;
    // The warning is checked while the chooser is still open, because the chooser has to survive
    // it. The closing reject() is needed to let ChooseBRPerson() return.
    whenOpen<TForm_PodatList>([this](TForm_PodatList* f) {
        EXPECT_EQ(f->ListBox->count(), 0);
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_EQ(answers->asked()[0].question.text, u"Nie wybrano podatnika."_s);
        EXPECT_EQ(answers->asked()[0].question.caption, u"Uwaga !"_s);
        EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
        EXPECT_TRUE(f->isVisible());
        f->reject();
    });
    EXPECT_FALSE(ChooseBRPerson(choice, false, false));
}

TEST_F(BRFixture, TaxpayersOnlyHidesTheEmployees)
{
    installed();
    TResultWyborPodatLubPrac choice;
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        EXPECT_FALSE(f->Panel1->isVisible());
        EXPECT_TRUE(f->b_OK1->isDefault());
        EXPECT_EQ(f->ListBox2->count(), 0);
        // Index 0 is the first line of sPodat.ini, which is number 0002, though the chooser shows
        // it second.
        f->SelectTaxpayer(0);
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
    });
    // With both switches on, neither employees nor variants are offered. The caller gets the key
    // and the caption and has to read any data itself.
    ASSERT_TRUE(ChooseBRPerson(choice, true, true));
    EXPECT_EQ(choice.TaxpayerKey, u"DANE0002.OBS"_s);
    EXPECT_EQ(choice.Caption, u"0002. Nowak Anna"_s);
    EXPECT_TRUE(choice.VariantNo.isEmpty());
    EXPECT_TRUE(choice.Data.isEmpty());   // no variant asked, no data read
}

// Names read from "sPodat.ini" never lead outside the data folder.
TEST_F(BRFixture, ATaxpayerWhoseKeyLeadsOutsideTheDataFolderIsNotOffered)
{
    installed();
    // Replaces the list written by installed(): one ordinary taxpayer and two whose keys would
    // climb out of the data folder.
    write(data + u"sPodat.ini"_s,
          u"[nazwy]\n"
          "DANE0001.OBS=Kowalski Jan\n"
          "../poza=Obcy Adam\n"
          "..=Wyżej Ewa\n"_s);
    // A real file at the place "../poza" leads to. Were the key followed, the data would be there
    // to read, so the empty results below come from the refusal and not from a missing file.
    write(root.filePath(u"QOR/poza/danest.dta"_s), u"[wariant-1]\nnazwisko=OBCY\n"_s);
    TForm_PodatList chooser;
    EXPECT_EQ(texts(chooser.ListBox), QStringList{u"0001. Kowalski Jan"_s});
    // Asking for the key directly, past the list, must not select it either.
    chooser.SelectTaxpayerByKey(u"../poza"_s);
    EXPECT_EQ(chooser.SelectedTaxpayerIndex(), -1);
    EXPECT_TRUE(BRTaxpayerDir(u"../poza"_s).isEmpty());
    // The refused key gives an empty folder, and reading a section from an empty folder gives no
    // lines.
    EXPECT_TRUE(ReadBRSection(BRTaxpayerDir(u"../poza"_s), u"danest.dta"_s, u"wariant-1"_s).isEmpty());
}

// ---- the frame

struct BRFrame : BRFixture {
    // Owns the frame through Qt's parent link, so resetting it destroys both and leaves the frame
    // pointer stale until openFrame() sets it again.
    std::unique_ptr<QWidget> window;
    TFrame_BRDataSelect* frame = nullptr;

    // May be called again after window.reset() to get a second frame in the same run; the choices
    // already made are kept outside the frame.
    void openFrame()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        frame = new TFrame_BRDataSelect(window.get());
        layout->addWidget(frame);
        window->resize(420, 160);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Only arms the steps; the test then clicks the button that opens the chooser. The same steps
    // serve the taxpayer's button and the spouse's.
    void pickEmployee()
    {
        whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
            f->SelectTaxpayer(1);
            ASSERT_EQ(texts(f->ListBox2), QStringList{u"Wiśniewska Ewa"_s});
            QApplication::setActiveWindow(f);
            f->e_Szukaj2->setFocus();
            // With the focus in the employees' search edit the employee button is the default one,
            // so Enter below takes the employee and not the taxpayer.
            EXPECT_TRUE(f->b_OK2->isDefault());
            QTest::keyClick(f->e_Szukaj2, Qt::Key_Down);
            ASSERT_TRUE(QTest::qWaitFor([&] { return f->SelectedEmployeeIndex() == 0; }, 3000));
            QTest::keyClick(f->e_Szukaj2, Qt::Key_Return);
        });
    }
    // Arms the steps for the first taxpayer with the variant in the given row. Suits a taxpayer
    // with several variants, as one with a single variant opens no second window.
    void pickVariant(int Row)
    {
        whenOpen<TForm_PodatList>([Row](TForm_PodatList* f) {
            f->SelectTaxpayer(1);
            whenOpen<TForm_UniversalListBox>([Row](TForm_UniversalListBox* pick) {
                pick->ListBox->setCurrentRow(Row);
                QTest::mouseClick(pick->b_OK, Qt::LeftButton);
            });
            QTest::mouseClick(f->b_OK1, Qt::LeftButton);
        });
    }
};

TEST_F(BRFrame, ChosenPersonsBecomeTheTaxpayersAndTheSpousesPayerDataLines)
{
    installed();
    openFrame();
    EXPECT_EQ(frame->Panel1->text(), u" Dane z programu BIURO RACHUNKOWE QOR"_s);
    EXPECT_EQ(frame->b_dane1->text(), u"podatnik >"_s);
    EXPECT_EQ(frame->b_dane2->text(), u"małżonek >"_s);
    // A clear button appears only beside a filled choice, so both are hidden at the start.
    EXPECT_FALSE(frame->b_Clear1->isVisible());
    EXPECT_FALSE(frame->b_Clear2->isVisible());

    // The taxpayer: Kowalski with his second variant (the chooser starts on no one).
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        EXPECT_EQ(f->SelectedTaxpayerIndex(), -1);
        f->SelectTaxpayer(1);
        whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) {
            pick->ListBox->setCurrentRow(1);
            QTest::mouseClick(pick->b_OK, Qt::LeftButton);
        });
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
    });
    // Returns only after the chooser armed above has closed, so the label can be read straight
    // away.
    QTest::mouseClick(frame->b_dane1, Qt::LeftButton);
    EXPECT_EQ(frame->l_p->text(), u"0001. Kowalski Jan / Po przeprowadzce"_s);
    EXPECT_TRUE(frame->b_Clear1->isVisible());
    EXPECT_FALSE(frame->b_Clear2->isVisible());
    // The section's lines, last first: of two lines with one key the later stands first.
    const QStringList taxpayer{
        u"1_dataZmiany="_s + serial(1970, 3, 15),
        u"1_urzadSkarb=Urząd Skarbowy Kraków-Krowodrza"_s,
        u"1_miejsc=Kraków"_s,
        u"1_kod_p=31-123"_s,
        u"1_kod_p=00-950"_s,
        u"1_data_ur="_s + serial(1970, 3, 15),
        u"1_nip=123-456-32-18"_s,
        u"1_pesel=70031512345"_s,
        u"1_imie1=JAN"_s,
        u"1_nazwisko=KOWALSKI"_s,
    };
    // The frame has turned the chosen lines round and put "1_" before each; the spouse's get "2_".
    // Reversed, kod_p=31-123 stands before 00-950, so a reader that takes the first match gets the
    // later line.
    EXPECT_EQ(BRPayerData(), taxpayer);

    // The spouse: the employee of the same taxpayer (the chooser starts on that taxpayer).
    pickEmployee();
    QTest::mouseClick(frame->b_dane2, Qt::LeftButton);
    EXPECT_EQ(frame->l_m->text(), u"0001. Kowalski Jan / Wiśniewska Ewa"_s);
    EXPECT_EQ(BRSpouseChoice().EmployeeId, u"P07"_s);
    EXPECT_EQ(BRSpouseChoice().EmployeeIndex, 0);
    EXPECT_TRUE(frame->b_Clear2->isVisible());
    const QStringList spouse{
        u"2_ulica=Długa"_s,
        u"2_nr_lok=3"_s,
        u"2_nr_domu=12"_s,
        u"2_data_ur="_s + serial(1980, 2, 1),
        u"2_pesel=80020154321"_s,
        u"2_imie1=EWA"_s,
        u"2_nazwisko=WIŚNIEWSKA"_s,
    };
    // The taxpayer's block stays in front and unchanged, with the spouse's block after it.
    EXPECT_EQ(BRPayerData(), taxpayer + spouse);

    // Choosing the spouse again replaces exactly the spouse's lines.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        // This taxpayer has a single variant, so no second window is armed.
        f->SelectTaxpayer(0);
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
    });
    QTest::mouseClick(frame->b_dane2, Qt::LeftButton);
    EXPECT_EQ(frame->l_m->text(), u"0002. Nowak Anna"_s);
    EXPECT_EQ(BRPayerData(), taxpayer + QStringList({u"2_imie1=ANNA"_s, u"2_nazwisko=NOWAK"_s}));

    // A new frame shows the choices of the run and keeps their lines.
    window.reset();
    openFrame();
    EXPECT_EQ(frame->l_p->text(), u"0001. Kowalski Jan / Po przeprowadzce"_s);
    EXPECT_EQ(frame->l_m->text(), u"0002. Nowak Anna"_s);
    EXPECT_EQ(BRPayerData(), taxpayer + QStringList({u"2_imie1=ANNA"_s, u"2_nazwisko=NOWAK"_s}));

    // The taxpayer's clear button drops the taxpayer alone.
    QTest::mouseClick(frame->b_Clear1, Qt::LeftButton);
    EXPECT_TRUE(frame->l_p->text().isEmpty());
    EXPECT_FALSE(frame->b_Clear1->isVisible());
    EXPECT_TRUE(frame->b_Clear2->isVisible());
    // Lines are dropped by owner: the "2_" block survives untouched.
    EXPECT_EQ(BRPayerData(), (QStringList{u"2_imie1=ANNA"_s, u"2_nazwisko=NOWAK"_s}));
    EXPECT_EQ(BRTaxpayerChoice().TaxpayerIndex, -1);
    EXPECT_TRUE(BRTaxpayerChoice().TaxpayerKey.isEmpty());
}

TEST_F(BRFrame, TheTaxpayerTakenWhileAnEmployeeWasPreselectedDropsTheEmployee)
{
    installed();
    openFrame();
    // Here the employee goes into the taxpayer's place, so the lines begin with "1_" although they
    // come from the employees' file.
    pickEmployee();
    QTest::mouseClick(frame->b_dane1, Qt::LeftButton);
    ASSERT_EQ(BRTaxpayerChoice().EmployeeIndex, 0);
    ASSERT_EQ(BRPayerData().value(0), u"1_ulica=Długa"_s);

    // The chooser opens on the employee; "Wybierz podatnika" takes the taxpayer's data.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) {
        // The chooser reopens on the stored choice, employee included. This leftover selection is
        // what must not slip into the next result.
        EXPECT_EQ(f->SelectedTaxpayerIndex(), 1);
        EXPECT_EQ(f->SelectedEmployeeIndex(), 0);
        whenOpen<TForm_UniversalListBox>([](TForm_UniversalListBox* pick) {
            pick->ListBox->setCurrentRow(0);
            QTest::mouseClick(pick->b_OK, Qt::LeftButton);
        });
        QTest::mouseClick(f->b_OK1, Qt::LeftButton);
    });
    QTest::mouseClick(frame->b_dane1, Qt::LeftButton);
    EXPECT_EQ(frame->l_p->text(), u"0001. Kowalski Jan / Podstawowy"_s);
    // Taking the taxpayer clears both the index and the id. The only line left is the one from the
    // first variant, so nothing of the employee remains.
    EXPECT_EQ(BRTaxpayerChoice().EmployeeIndex, -1);
    EXPECT_TRUE(BRTaxpayerChoice().EmployeeId.isEmpty());
    EXPECT_EQ(BRTaxpayerChoice().VariantNo, u"1"_s);
    EXPECT_EQ(BRPayerData(), QStringList{u"1_nazwisko=KOWALSKI"_s});
}

TEST_F(BRFrame, ACancelledChooserChangesNothing)
{
    installed();
    openFrame();
    pickVariant(0);
    QTest::mouseClick(frame->b_dane1, Qt::LeftButton);
    // Checked against its expected content before use; comparing two empty lists afterwards would
    // prove nothing.
    const QStringList before = BRPayerData();
    ASSERT_EQ(before, QStringList{u"1_nazwisko=KOWALSKI"_s});
    // Closes the chooser by its other closing button, although it opened with the earlier choice
    // selected. Neither the lines nor the label may change.
    whenOpen<TForm_PodatList>([](TForm_PodatList* f) { QTest::mouseClick(f->BitBtn4, Qt::LeftButton); });
    QTest::mouseClick(frame->b_dane1, Qt::LeftButton);
    EXPECT_EQ(BRPayerData(), before);
    EXPECT_EQ(frame->l_p->text(), u"0001. Kowalski Jan / Podstawowy"_s);
}
}   // namespace
