// Last year's data brought into a set of the built-in PIT-37 and PIT/D.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include "../shell/WindowSteps.h"
#include "PIT37_12Fixture.h"
#include "UndoStepCheck.h"
#include "formengine/UFormUtils.h"
#include "foundation/UF3I.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/UFormulWindowController.h"
#include "imports/UImport2007.h"
#include "pitwindow/UImportDriver.h"

using namespace Qt::StringLiterals;
using namespace pit37test;

namespace {

QString writeLastYear(const QTemporaryDir& Dir)
{
    const QString path = QDir(Dir.path()).filePath(u"2006.ZEFO2006NG"_s);
    TF3IFile file(path, true);
    file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=PIT37_10"_s, u"[PARAM]"_s, u"alias=PIT37_10"_s,
                       u"[FormulData]"_s, u"1=1234563218"_s, u"6=001"_s, u"9=Kowalski"_s, u"10=Jan"_s,
                       u"11=14-03-1972"_s, u"21=Kowalska"_s, u"96=\"1 200,50\""_s, u"109=300"_s},
                      true, QString(), false);
    EXPECT_TRUE(file.SaveToDisk());
    return path;
}

TFormulData* byAlias(TFormulWindowController& C, const QString& Alias)
{
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (C.GetDocument(i)->Alias() == Alias)
            return C.GetDocument(i);
    return nullptr;
}

} // namespace

// Into a set filed alone: the taxpayer's data and the joint amounts land, the set is
// recalculated, and one undo step takes all of it away.
TEST(ImportDriver, LastYearsJointReturnIntoAnExistingSetIsOneUndoStep)
{
    RegisterReturnModules();
    RegisterAttachmentModules();
    TSetDocs set;
    auto ret = std::make_unique<TDoc>();
    ret->SetProjectSymbol(u"PIT37_12"_s);
    ret->SetAlias(u"PIT37_12"_s);
    ret->SetYear(2007);
    ret->SetVersion(1);
    ret->SetQuotedText(1005, u"1"_s);
    auto pitd = std::make_unique<TDoc>();
    pitd->SetProjectSymbol(u"PITD_19"_s);
    pitd->SetAlias(u"PITD"_s);
    pitd->SetYear(2007);
    pitd->SetVersion(1);
    pitd->AddMainId(ret->Id);
    ret->AddLinkedId(pitd->Id);
    set.AddDoc(std::move(ret));
    set.AddDoc(std::move(pitd));
    TStringList lines;
    set.WriteBlocks(lines);
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    TFormulData* r = byAlias(window, u"PIT37_12"_s);
    TFormulData* d = byAlias(window, u"PITD"_s);
    ASSERT_TRUE(r && d);
    ASSERT_EQ(ImportFilingMode(window), 1);

    QTemporaryDir dir;
    TForm_Import2006 imp;
    imp.FFileName = writeLastYear(dir);
    ASSERT_TRUE(imp.ReadSource());
    ClearReport();
    const TImportOutcome outcome = ApplyImportResults(window, imp, u"Z Zefo 2006"_s);
    EXPECT_TRUE(outcome.Written);
    EXPECT_FALSE(outcome.NeedsPitD);

    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
    EXPECT_EQ(Pit37Set::text(r, 11), u"14-03-1972"_s);   // the date as the program writes it
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency::parse(u"1200.50").value());
    EXPECT_EQ(Pit37Set::amount(d, 48), Currency::fromInteger(300));
    const QStringList report = Raport()->Lines().Text().split(u"\r\n"_s);
    EXPECT_TRUE(report.contains(u"Przeniesiono dane identyfikacyjne:"_s)) << report.join(u'|').toStdString();
    EXPECT_TRUE(report.contains(u"Kowalski"_s));
    // A date is reported as a date, not as the day number it travels as.
    EXPECT_TRUE(report.contains(u"14-03-1972"_s));
    EXPECT_FALSE(report.contains(u"26372"_s));
    EXPECT_FALSE(report.contains(u"Kowalska"_s));   // the spouse's line has no place in a return filed alone
    EXPECT_TRUE(report.contains(u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. 39 i 48."_s));
    EXPECT_EQ(window.UndoLabel(), u"Import Z Zefo 2006"_s);

    window.Undo();
    r = byAlias(window, u"PIT37_12"_s);
    d = byAlias(window, u"PITD"_s);
    ASSERT_TRUE(r && d);
    EXPECT_TRUE(Pit37Set::text(r, 9).isEmpty());
    EXPECT_TRUE(Pit37Set::text(r, 11).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency());
}

TEST(ImportDriver, AmountsWithoutAPitDAreReportedAndNothingElseMoves)
{
    RegisterReturnModules();
    TSetDocs set;
    auto ret = std::make_unique<TDoc>();
    ret->SetProjectSymbol(u"PIT37_12"_s);
    ret->SetAlias(u"PIT37_12"_s);
    ret->SetYear(2007);
    ret->SetVersion(1);
    set.AddDoc(std::move(ret));
    TStringList lines;
    set.WriteBlocks(lines);
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    TForm_Import2006 imp;
    imp.FSourceMode = 1;
    imp.FHousing[TForm_Import2006::h37T39] = Currency::fromInteger(10);
    imp.FHousingTotal = Currency::fromInteger(10);
    window.AddUndo(u"Wczytanie"_s);
    ClearReport();
    const TImportOutcome outcome = ApplyImportResults(window, imp, u"Z Zefo 2006"_s);
    EXPECT_TRUE(outcome.NeedsPitD);
    EXPECT_FALSE(outcome.Written);
    EXPECT_TRUE(Raport()->Lines().Text().contains(ImportNeedsPitDText()));
    // Nothing moved, so there is nothing to undo.
    EXPECT_NE(window.UndoLabel(), u"Import Z Zefo 2006"_s);
}

// ---- Through the tax-return window, as the user runs it

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UDataFile.h"
#include "options/UFolderDialog.h"
#include "docwindow/USaveSet.h"

namespace {

QStringList lastYearsRecord(const QString& Symbol, const QString& Alias, const QStringList& Fields)
{
    return QStringList{u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"ProjectFileName="_s + Symbol + u".AFDef"_s,
                       u"[PARAM]"_s, u"ID=2006-"_s + Alias, u"alias="_s + Alias, u"[FormulData]"_s}
           + Fields;
}

const QStringList kLastYearsPit37 = lastYearsRecord(
    u"PIT37_10"_s, u"PIT37_10"_s,
    {u"1=1234563218"_s, u"2=9876543210"_s, u"6=001"_s, u"9=Kowalski"_s, u"10=Jan"_s, u"21=Kowalska"_s, u"22=Anna"_s,
     u"96=\"1 200,50\""_s, u"109=300"_s});

// Last year's set of Records in Folder under Name.
QString writeLastYearsSet(const QString& Folder, const QString& Name, const QList<QStringList>& Records)
{
    const QString path = QDir(Folder).filePath(Name);
    TF3IFile file(path, true);
    for (const QStringList& r : Records)
        file.WriteStrings(r, true, QString(), false);
    EXPECT_TRUE(file.SaveToDisk());
    return path;
}

// Last year's joint PIT-37 with one PIT/O and a PIT/D, as last year's program saved them.
QString writeLastYearsSet(const QString& Folder)
{
    return writeLastYearsSet(Folder, u"Kowalscy 2006.ZEFO2006NG"_s,
                             {kLastYearsPit37, lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s, {u"20=100"_s}),
                              lastYearsRecord(u"PITD_18"_s, u"PITD"_s, {u"39=50"_s})});
}

QStringList dataBlock(const QString& Symbol, const QString& Alias, const QStringList& Values)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol,
                       u"ProjectFileName="_s + Symbol + u".AFDef"_s, u"[PARAM]"_s, u"ID="_s + Alias,
                       u"alias="_s + Alias, u"[FormulData]"_s}
           + Values + QStringList{u"[ENDDATA]"_s};
}


QStringList reportLines()
{
    QStringList lines;
    for (int i = 0; i < Raport()->Lines().Count(); ++i)
        lines << Raport()->Lines()[i];
    return lines;
}

struct ImportWindow : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir docs;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TPITWindowServices savedServices;
    TImportOpenDialog savedOpenDialog;
    QStringList offeredFolders;
    QString lastYear;
    QPointer<TForm_PITWindow> window;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        LastImportFolder().clear();
        SetUserDocumentsFolder(docs.path() + u'/');
        SetDocumentsDir({});
        lastYear = writeLastYearsSet(docs.path());
        savedServices = PITWindowServices();
        PITWindowServices().SetShortCaptionByAlias = [](TFormulData* D, bool Joint, bool Separate) {
            D->SetShortUserCaption(D->Alias() + (Joint ? u" wspólnie"_s : u""_s) + (Separate ? u" osobno"_s : u""_s));
        };
        savedOpenDialog = ImportOpenDialogHook();
        ImportOpenDialogHook() = [this](QWidget*, const QString&, const QString& Folder, const QString&) {
            offeredFolders << Folder;
            return lastYear;
        };
        window = new TForm_PITWindow;
        window->resize(1000, 760);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        DeleteAllFormWindows();
        ImportOpenDialogHook() = savedOpenDialog;
        PITWindowServices() = savedServices;
        LastImportFolder().clear();
        SetDocumentsDir({});
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    TFrame_FormulWindow& frame() { return window->Frame(); }
    // A set of this year's PIT-37 filed alone with its PIT/D, in the window.
    void loadSetFiledAlone()
    {
        TSetDocs set;
        auto ret = std::make_unique<TDoc>();
        ret->SetProjectSymbol(u"PIT37_12"_s);
        ret->SetAlias(u"PIT37_12"_s);
        ret->SetYear(2007);
        ret->SetVersion(1);
        ret->SetQuotedText(1005, u"1"_s);
        auto pitd = std::make_unique<TDoc>();
        pitd->SetProjectSymbol(u"PITD_19"_s);
        pitd->SetAlias(u"PITD"_s);
        pitd->SetYear(2007);
        pitd->SetVersion(1);
        pitd->AddMainId(ret->Id);
        ret->AddLinkedId(pitd->Id);
        set.AddDoc(std::move(ret));
        set.AddDoc(std::move(pitd));
        TStringList lines;
        set.WriteBlocks(lines);
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        ASSERT_EQ(frame().Controller().DocumentCount(), 2);
        // PIT/D belongs to the return, as the wizard links them.
        ASSERT_NE(byAlias(frame().Controller(), u"PITD"_s)->GetMainData(0), nullptr);
    }
    // "Plik", "Importuj", "Z Zefo 2006", chosen with the mouse from the window's menu bar.
    bool clickImportItem(TForm_PITWindow* W)
    {
        auto* bar = W->Frame().findChild<QMenuBar*>(u"tb_Menu"_s);
        auto* files = W->Frame().findChild<QMenu*>(u"menu_Files"_s);
        auto* imports = W->Frame().findChild<QMenu*>(u"menu_ImportMenu"_s);
        QAction* item = W->Frame().findChild<QAction*>(u"FormulWindowmenu_ImpFormulQOR"_s);
        if (!bar || !files || !imports || !item || item->text() != u"Z Zefo 2006"_s
            || item->toolTip() != u"Importuje dane z programu Zefo 2006 do otwartych formularzy"_s)
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(files->menuAction()).center());
        if (!QTest::qWaitFor([&] { return files->isVisible(); }))
            return false;
        QTest::mouseClick(files, Qt::LeftButton, {}, files->actionGeometry(imports->menuAction()).center());
        if (!QTest::qWaitFor([&] { return imports->isVisible(); }) || !item->isEnabled())
            return false;
        QTest::mouseClick(imports, Qt::LeftButton, {}, imports->actionGeometry(item).center());
        return QTest::qWaitFor([&] { return !files->isVisible() && !imports->isVisible(); });
    }
    // "Edycja", then the undo item, which names the step, chosen with the mouse.
    bool clickUndoItem(TForm_PITWindow* W, const QString& Expected)
    {
        auto* bar = W->Frame().findChild<QMenuBar*>(u"tb_Menu"_s);
        auto* edit = W->Frame().findChild<QMenu*>(u"menu_Edit"_s);
        QAction* item = W->Frame().findChild<QAction*>(u"menu_UndoData"_s);
        if (!bar || !edit || !item)
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
        if (!QTest::qWaitFor([&] { return edit->isVisible(); }) || item->text() != Expected || !item->isEnabled())
            return false;
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(item).center());
        return QTest::qWaitFor([&] { return !edit->isVisible(); });
    }
};

} // namespace

// An empty window: the menu item opens the dialog on last year's file, Enter imports, and
// the window holds the analogous set with last year's identification and housing amounts.
TEST_F(ImportWindow, LastYearsSetIntoAnEmptyWindowFromTheMenu)
{
    bool checked = false;
    whenModal<TForm_Import2006>([&](TForm_Import2006* d) {
        EXPECT_EQ(d->windowTitle(), u"Import danych z poprzedniego roku"_s);
        EXPECT_EQ(d->e_FileName->text(), QDir::toNativeSeparators(lastYear));
        // Nothing open: the new set is the only choice, and so are the spouse options.
        EXPECT_TRUE(d->c_NewFormul->isChecked());
        EXPECT_FALSE(d->c_NewFormul->isEnabled());
        EXPECT_TRUE(d->c_DaneZony->isEnabled() && d->c_ZamienDane->isEnabled() && d->c_ZDanychMal->isEnabled());
        checked = true;
        d->e_FileName->setFocus();
        QTest::keyClick(d->e_FileName, Qt::Key_Return);
    });
    ASSERT_TRUE(clickImportItem(window));
    ASSERT_TRUE(checked);
    EXPECT_EQ(offeredFolders, QStringList{QDir::cleanPath(docs.path()) + u'/'});
    EXPECT_EQ(LastImportFolder(), QDir(docs.path()).absolutePath() + u'/');

    TFormulWindowController& c = frame().Controller();
    ASSERT_EQ(c.DocumentCount(), 3);
    TFormulData* r = byAlias(c, u"PIT37_12"_s);
    TFormulData* o = byAlias(c, u"PITO_Z1"_s);
    TFormulData* d = byAlias(c, u"PITD"_s);
    ASSERT_TRUE(r && o && d);
    EXPECT_FALSE(window->ReadOnly());
    EXPECT_EQ(Pit37Set::text(r, 1005), u"3"_s);
    EXPECT_EQ(Pit37Set::text(r, 6), u"001"_s);
    EXPECT_EQ(Pit37Set::text(r, 1), u"1234563218"_s);
    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
    EXPECT_EQ(Pit37Set::text(r, 10), u"Jan"_s);
    EXPECT_EQ(Pit37Set::text(r, 2), u"9876543210"_s);
    EXPECT_EQ(Pit37Set::text(r, 22), u"Kowalska"_s);
    EXPECT_EQ(Pit37Set::text(r, 23), u"Anna"_s);
    // Last year's PIT/O and PIT/D amounts are not this year's; the housing relief is.
    EXPECT_TRUE(Pit37Set::text(o, 20).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency::parse(u"1200.50").value());
    EXPECT_EQ(Pit37Set::amount(d, 48), Currency::fromInteger(300));

    QStringList tabs;
    for (int i = 0; i < frame().TabControl()->count(); ++i)
        tabs << frame().TabControl()->tabText(i);
    EXPECT_EQ(tabs, QStringList({u"PIT37_12 wspólnie"_s, u"PITO_Z1 wspólnie"_s, u"PITD wspólnie"_s}));
    EXPECT_EQ(reportLines(),
              QStringList({u"Utworzono: PIT37_12 wspólnie"_s, u"Utworzono: PITO_Z1 wspólnie"_s,
                           u"Utworzono: PITD wspólnie"_s, u"Przeniesiono dane identyfikacyjne:"_s, u"1234563218"_s,
                           u"Kowalski"_s, u"Jan"_s, u"9876543210"_s, u"Kowalska"_s, u"Anna"_s,
                           u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. 39 i 48."_s}));

    EXPECT_EQ(c.UndoLabel(), u"Import Z Zefo 2006"_s);
    c.Undo();
    r = byAlias(c, u"PIT37_12"_s);
    d = byAlias(c, u"PITD"_s);
    ASSERT_TRUE(r && d);
    EXPECT_TRUE(Pit37Set::text(r, 9).isEmpty());
    EXPECT_TRUE(Pit37Set::text(r, 22).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency());
    EXPECT_EQ(Pit37Set::text(r, 1005), u"3"_s);   // the set itself stays
}

// Attachments whose records stand before their return's are attached to it in the new set,
// and take the set's filing mode; a PIT/D of an alias the new set has no place for is
// named in the report.
TEST_F(ImportWindow, AttachmentsBeforeTheirReturnAreAttachedAndOneWithoutAPlaceIsReported)
{
    lastYear = writeLastYearsSet(docs.path(), u"Kowalscy odwrotnie.ZEFO2006NG"_s,
                                 {lastYearsRecord(u"PITD_18"_s, u"PITD"_s, {u"39=50"_s}),
                                  lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s, {u"20=100"_s}),
                                  lastYearsRecord(u"PITD_18"_s, u"PITD_P"_s, {}), kLastYearsPit37});
    whenModal<TForm_Import2006>([](TForm_Import2006* d) {
        d->e_FileName->setFocus();
        QTest::keyClick(d->e_FileName, Qt::Key_Return);
    });
    ASSERT_TRUE(clickImportItem(window));

    TFormulWindowController& c = frame().Controller();
    ASSERT_EQ(c.DocumentCount(), 3);
    TFormulData* r = byAlias(c, u"PIT37_12"_s);
    ASSERT_TRUE(r);
    for (const QString& alias : {u"PITD"_s, u"PITO_Z1"_s}) {
        TFormulData* a = byAlias(c, alias);
        ASSERT_TRUE(a) << qPrintable(alias);
        ASSERT_EQ(a->MainDataCount(), 1) << qPrintable(alias);
        EXPECT_EQ(a->GetMainData(0), r) << qPrintable(alias);
        EXPECT_EQ(Pit37Set::text(a, 1005), u"3"_s) << qPrintable(alias);
    }
    EXPECT_EQ(Pit37Set::amount(byAlias(c, u"PITD"_s), 39), Currency::parse(u"1200.50").value());
    EXPECT_TRUE(reportLines().contains(
        u"Pominięto formularz PITD_18 (PITD_P): program nie przenosi go do nowego zestawu."_s))
        << qPrintable(reportLines().join(u'\n'));
}

// A set in the window: the save question comes first ("Anuluj" stops everything, "Nie"
// goes on and leaves the set marked as changed); without a new set the data go into it.
TEST_F(ImportWindow, LastYearsDataIntoTheOpenSetAfterTheSaveQuestion)
{
    loadSetFiledAlone();
    frame().SetSetChanged(true);
    const QString question = u"Czy zapisać zmienione dane w formularzach ?"_s;

    answers->enqueue(Questions::Button::Cancel);
    ASSERT_TRUE(clickImportItem(window));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, question);
    EXPECT_TRUE(Pit37Set::text(byAlias(frame().Controller(), u"PIT37_12"_s), 9).isEmpty());

    // "Nie", then the dialog cancelled: nothing imported, and the set is still unsaved.
    answers->enqueue(Questions::Button::No);
    whenModal<TForm_Import2006>([](TForm_Import2006* d) { QTest::mouseClick(d->b_Cancel, Qt::LeftButton); });
    ASSERT_TRUE(clickImportItem(window));
    EXPECT_TRUE(IsSetChanged(frame()));
    EXPECT_TRUE(Pit37Set::text(byAlias(frame().Controller(), u"PIT37_12"_s), 9).isEmpty());

    const QString statusBefore = frame().StatusBarText();
    const QList<undocheck::TSeen> seen = undocheck::See(frame().Controller());
    answers->enqueue(Questions::Button::No);
    whenModal<TForm_Import2006>([](TForm_Import2006* d) {
        EXPECT_TRUE(d->c_NewFormul->isChecked());
        EXPECT_TRUE(d->c_NewFormul->isEnabled());
        QTest::mouseClick(d->c_NewFormul, Qt::LeftButton);
        // Into a return filed alone: only the spouse's data of a joint return can be taken.
        EXPECT_FALSE(d->c_DaneZony->isEnabled());
        EXPECT_FALSE(d->l_ZamienDane->isEnabled());
        EXPECT_TRUE(d->c_ZDanychMal->isEnabled());
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
    });
    ASSERT_TRUE(clickImportItem(window));
    ASSERT_EQ(FormWindowList().size(), 1u);
    TFormulWindowController& c = frame().Controller();
    ASSERT_EQ(c.DocumentCount(), 2);
    TFormulData* r = byAlias(c, u"PIT37_12"_s);
    TFormulData* d = byAlias(c, u"PITD"_s);
    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
    EXPECT_TRUE(Pit37Set::text(r, 22).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency::parse(u"1200.50").value());
    EXPECT_EQ(Pit37Set::amount(d, 48), Currency::fromInteger(300));
    EXPECT_EQ(reportLines(),
              QStringList({u"Przeniesiono dane identyfikacyjne:"_s, u"1234563218"_s, u"Kowalski"_s, u"Jan"_s,
                           u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. 39 i 48."_s}));
    // The status line shows the names the import brought.
    EXPECT_TRUE(frame().StatusBarText().contains(u"Kowalski"_s, Qt::CaseInsensitive))
        << frame().StatusBarText().toStdString();
    // Each document the import wrote is taken again by its step.
    EXPECT_EQ(undocheck::ExpectChangesMarked(seen), 2);
    undocheck::ExpectLastStepHoldsSet(c);
    ASSERT_TRUE(clickUndoItem(window, u"Cofnij Import Z Zefo 2006"_s));
    r = byAlias(c, u"PIT37_12"_s);
    d = byAlias(c, u"PITD"_s);
    EXPECT_TRUE(Pit37Set::text(r, 9).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency());
    // The status line shows the document as it is again, not as the import left it.
    EXPECT_EQ(frame().StatusBarText(), statusBefore);
    // The import was one step: undone once, it is not offered again, and one redo brings it back.
    EXPECT_NE(c.UndoLabel(), u"Import Z Zefo 2006"_s);
    c.Redo();
    r = byAlias(c, u"PIT37_12"_s);
    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
}

// With a set open and a new set asked for, the new set gets its own window, which from
// then on is the tax-return window the program addresses.
TEST_F(ImportWindow, ANewSetBesideAnOpenOneGetsAWindowOfItsOwn)
{
    loadSetFiledAlone();
    whenModal<TForm_Import2006>([](TForm_Import2006* d) { QTest::mouseClick(d->b_Imp, Qt::LeftButton); });
    TForm_PITWindow* target = window->RunImport([](QWidget* Owner) { return new TForm_Import2006(Owner); });
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, window.data());
    EXPECT_EQ(PITWindow(), target);
    EXPECT_EQ(target->windowTitle().left(26), u"Nowe zeznanie(a) podatkowe"_s);
    EXPECT_EQ(target->Frame().Controller().DocumentCount(), 3);
    EXPECT_EQ(Pit37Set::amount(byAlias(target->Frame().Controller(), u"PITD"_s), 39), Currency::parse(u"1200.50").value());
    // The open set is left as it was.
    EXPECT_EQ(frame().Controller().DocumentCount(), 2);
    EXPECT_TRUE(Pit37Set::text(byAlias(frame().Controller(), u"PIT37_12"_s), 9).isEmpty());
    EXPECT_EQ(Pit37Set::amount(byAlias(frame().Controller(), u"PITD"_s), 39), Currency());
}

// "Pokaż" shows the chosen file for reading only, or names the file it cannot find; a
// window that shows a file for reading takes no imported data.
TEST_F(ImportWindow, TheSourceIsShownForReadingOnlyAndAReadOnlySetTakesNothing)
{
    const QString shownFile = QDir(docs.path()).filePath(u"Pokaz.ZEFO2006NG"_s);
    {
        TFormulWindowController c;
        TStringList lines;
        lines.AddStrings(dataBlock(u"PIT37_12"_s, u"PIT37_12"_s, {u"6=01"_s, u"9=Nowak"_s}));
        ASSERT_TRUE(c.LoadDataFile(QString(), false, &lines, false, false, false));
        std::vector<TFormulData*> set{c.GetDocument(0)};
        ASSERT_EQ(WriteDataFile(shownFile, set, false, false, false), TDataFileWriteResult::Saved);
    }
    QPointer<TForm_PITWindow> viewer;
    whenModal<TForm_Import2006>([&](TForm_Import2006* d) {
        const QString missing = QDir(docs.path()).filePath(u"brak.ZEFO2006NG"_s);
        d->e_FileName->setText(missing);
        QTest::mouseClick(d->b_pokaz, Qt::LeftButton);
        ASSERT_EQ(answers->asked().size(), 1u);
        EXPECT_EQ(answers->asked()[0].question.text, u"Nie znalazłem pliku: "_s + missing);
        EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
        EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);

        d->e_FileName->setText(shownFile);
        QTest::mouseClick(d->b_pokaz, Qt::LeftButton);
        viewer = PITWindow();
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        // An empty name is refused with its message; a name that is not there too.
        d->e_FileName->clear();
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
        d->e_FileName->setText(missing);
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
        ASSERT_EQ(answers->asked().size(), 3u);
        EXPECT_EQ(answers->asked()[1].question.text, u"Wybierz plik z danymi programu Zefo 2006!"_s);
        EXPECT_EQ(answers->asked()[2].question.text, u"Nie znalazłem pliku "_s + missing + u"!"_s);
        EXPECT_TRUE(d->isVisible());
        d->e_FileName->setText(lastYear);
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
    });
    ASSERT_NE(window->RunImport([](QWidget* Owner) { return new TForm_Import2006(Owner); }), nullptr);
    ASSERT_TRUE(viewer);
    EXPECT_NE(viewer.data(), window.data());
    EXPECT_TRUE(viewer->ReadOnly());
    ASSERT_EQ(viewer->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(Pit37Set::text(viewer->Frame().Controller().GetDocument(0), 9), u"Nowak"_s);
    // The import went into the importing window, empty before.
    EXPECT_EQ(Pit37Set::text(byAlias(frame().Controller(), u"PIT37_12"_s), 9), u"Kowalski"_s);

    // From the window that shows the file, without a new set: nothing is written there.
    whenModal<TForm_Import2006>([](TForm_Import2006* d) {
        QTest::mouseClick(d->c_NewFormul, Qt::LeftButton);
        QTest::mouseClick(d->b_Imp, Qt::LeftButton);
    });
    viewer->RunImport([](QWidget* Owner) { return new TForm_Import2006(Owner); });
    EXPECT_EQ(Pit37Set::text(viewer->Frame().Controller().GetDocument(0), 9), u"Nowak"_s);
    EXPECT_FALSE(IsSetChanged(viewer->Frame()));
}
