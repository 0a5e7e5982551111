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

// A document of this year's set as the wizard makes it.
std::unique_ptr<TDoc> newDoc(const QString& Symbol, const QString& Alias)
{
    auto doc = std::make_unique<TDoc>();
    doc->SetProjectSymbol(Symbol);
    doc->SetAlias(Alias);
    doc->SetYear(2007);
    doc->SetVersion(1);
    return doc;
}

} // namespace

// Into a set filed alone: the taxpayer's data and the joint amounts land, the set is
// recalculated, and one undo step takes all of it away.
TEST(ImportDriver, LastYearsJointReturnIntoAnExistingSetIsOneUndoStep)
{
    RegisterReturnModules();
    RegisterAttachmentModules();
    TSetDocs set;
    auto ret = newDoc(u"PIT37_12"_s, u"PIT37_12"_s);
    ret->SetQuotedText(1005, u"1"_s);
    auto pitd = newDoc(u"PITD_19"_s, u"PITD"_s);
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
    auto ret = newDoc(u"PIT37_12"_s, u"PIT37_12"_s);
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
        auto ret = newDoc(u"PIT37_12"_s, u"PIT37_12"_s);
        ret->SetQuotedText(1005, u"1"_s);
        auto pitd = newDoc(u"PITD_19"_s, u"PITD"_s);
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

// ---- The links the import makes, and what the window's link commands leave of them

#include "BatchRun.h"
#include "formengine/UFormulCalcManager.h"
#include "pitwindow/UShortCaption.h"

namespace {

// Last year's returns and attachments, in the order of the records.
QString writeLastYears(const QString& Folder, const QList<QStringList>& Records)
{
    return writeLastYearsSet(Folder, u"Zestaw 2006.ZEFO2006NG"_s, Records);
}

struct ImportLinks : ImportWindow {
    void SetUp() override
    {
        ImportWindow::SetUp();
        // The name "Zapisz" asks for a set without one.
        PITWindowServices().AskSaveFormsName = [](QWidget*, const QString&) { return u"zestaw 2007"_s; };
        // The captions the program gives, which name an attachment's return after "do:".
        PITWindowServices().SetShortCaptionByAlias = &SetShortCaptionByAlias;
    }
    TFormulWindowController& set() { return frame().Controller(); }
    // The status line with Doc on show: an attachment's names its return after "do:".
    QString statusLine(TFormulData* Doc)
    {
        showDocument(Doc);
        return set().StatusText();
    }
    // Values typed into Doc, then the set computed as after typing.
    void enter(TFormulData* Doc, const QList<std::pair<QString, QString>>& Values)
    {
        TCustomFormulCalc* calc = set().CalcManager().CalcOfData(Doc);
        ASSERT_NE(calc, nullptr);
        for (const auto& [field, text] : Values)
            calc->SetFieldText(field, QString(), text);
        set().CalcManager().RecalcAll(nullptr, false, false, nullptr, true, false);
    }
    static Currency amount(TFormulData* Doc, const QString& Field)
    {
        const TFormulField* f = Doc ? Doc->FindField(Field) : nullptr;
        return f && !f->GetValueText().isEmpty() ? f->GetAmount() : Currency();
    }
    void import()
    {
        whenModal<TForm_Import2006>([](TForm_Import2006* d) { QTest::mouseClick(d->b_Imp, Qt::LeftButton); });
        ASSERT_TRUE(clickImportItem(window));
    }
    void showDocument(TFormulData* Doc)
    {
        QTabBar* tabs = frame().TabControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (frame().TabDocument(i) == Doc)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame().ActiveDocument() == Doc; }));
    }
    // "Dokument", "Odłącz od głównego" over the document on show.
    void detach(TFormulData* Doc)
    {
        ASSERT_NO_FATAL_FAILURE(showDocument(Doc));
        ASSERT_TRUE(ClickMenuItem(frame(), u"menu_Doc"_s, u"menu_DisconnectSubForm"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Doc->MainDataCount() == 0; }));
    }
    // The set as it stands saved with "Zapisz", then opened in a window of its own.
    TFormulWindowController& saveAndOpen(QPointer<TForm_PITWindow>& Reopened)
    {
        EXPECT_TRUE(ClickFileMenuItem(frame(), u"menu_Save"_s));
        const QString saved = frame().DataFileName();
        EXPECT_TRUE(QFileInfo::exists(saved)) << qPrintable(saved);
        Reopened = OpenDataFileInPITWindow(saved);
        EXPECT_TRUE(Reopened);
        return Reopened->Frame().Controller();
    }
    // The set as a transfer text, computed by the program without a window.
    batchrun::TValues batch()
    {
        TStringList lines;
        set().SaveAllToLines(lines);
        const QString file = QDir(docs.path()).filePath(u"zestaw.txt"_s);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(lines.SaveToBytes());
        out.close();
        const batchrun::TRun run = batchrun::runProgram(file, true);
        return batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    }
};

// Piotr Nowak's PIT-37 of this year, alone (box 1), and his PIT/O:
//   60 = 60 000,00 - 1 302,00 = 58 698,00 = 91; health contribution 104 = 5 309,31
//   PIT/O attached: Internet 21 = 500,00 = 28 = 93; 99 = 58 198,00; 100 = 58 198
//     101 = 7 674,41 + 0,30 x (58 198 - 43 405) = 7 674,41 + 4 437,90 = 12 112,31
//     108 = 12 112,31 - 5 309,31 = 6 803,00; 112 = 6 803
//   PIT/O detached: 93 empty; 99 = 58 698,00; 100 = 58 698
//     101 = 7 674,41 + 0,30 x 15 293 = 7 674,41 + 4 587,90 = 12 262,31
//     108 = 12 262,31 - 5 309,31 = 6 953,00; 112 = 6 953
const QList<std::pair<QString, QString>> kNowak37{
    {u"35"_s, u"60000,00"_s}, {u"436"_s, u"1302,00"_s}, {u"314"_s, u"5309,31"_s}};
const QList<std::pair<QString, QString>> kNowakO{{u"221"_s, u"500,00"_s}};

// The set made by the import, its PIT/O detached: the window, undo and redo, the saved set
// read again and the batch all give the detached figures.
void checkDetachedThroughout(ImportLinks& T, TFormulData* R, TFormulData* O)
{
    ASSERT_NO_FATAL_FAILURE(T.enter(R, kNowak37));
    ASSERT_NO_FATAL_FAILURE(T.enter(O, kNowakO));
    EXPECT_EQ(ImportLinks::amount(R, u"93"_s), Currency::fromInteger(500));
    EXPECT_EQ(ImportLinks::amount(R, u"112"_s), Currency::fromInteger(6803));
    // Attached, the status line with the PIT/O on show names its return after "do:"; detached,
    // it does not.
    const auto attachedShows = [&](TFormulData* Doc, bool Attached) {
        const QString status = T.statusLine(Doc);
        EXPECT_EQ(status.contains(u" do: "_s), Attached) << qPrintable(status);
    };
    attachedShows(O, true);

    ASSERT_NO_FATAL_FAILURE(T.detach(O));
    attachedShows(O, false);
    EXPECT_EQ(ImportLinks::amount(R, u"93"_s), Currency());
    EXPECT_EQ(ImportLinks::amount(R, u"112"_s), Currency::fromInteger(6953));
    EXPECT_EQ(O->LinkedDataCount(), 0);
    EXPECT_EQ(R->LinkedDataCount(), 0);

    // Undo brings the PIT/O back under its return, redo takes it away again, each whole.
    TFormulWindowController& c = T.set();
    c.Undo();
    R = byAlias(c, u"PIT37_12"_s);
    O = byAlias(c, u"PITO_Z1"_s);
    ASSERT_TRUE(R && O);
    EXPECT_EQ(O->MainDataCount(), 1);
    EXPECT_EQ(ImportLinks::amount(R, u"93"_s), Currency::fromInteger(500));
    attachedShows(O, true);
    c.Redo();
    R = byAlias(c, u"PIT37_12"_s);
    O = byAlias(c, u"PITO_Z1"_s);
    ASSERT_TRUE(R && O);
    EXPECT_EQ(O->MainDataCount(), 0);
    EXPECT_EQ(O->LinkedDataCount(), 0);
    EXPECT_EQ(ImportLinks::amount(R, u"93"_s), Currency());
    EXPECT_EQ(ImportLinks::amount(R, u"112"_s), Currency::fromInteger(6953));
    attachedShows(O, false);

    const batchrun::TValues computed = T.batch();
    EXPECT_EQ(batchrun::amountOf(computed[R->ID()].value(u"93"_s)), Currency());
    EXPECT_EQ(batchrun::amountOf(computed[R->ID()].value(u"112"_s)), Currency::fromInteger(6953));

    QPointer<TForm_PITWindow> reopened;
    TFormulWindowController& read = T.saveAndOpen(reopened);
    ASSERT_TRUE(reopened);
    TFormulData* r = byAlias(read, u"PIT37_12"_s);
    TFormulData* o = byAlias(read, u"PITO_Z1"_s);
    ASSERT_TRUE(r && o);
    EXPECT_EQ(o->MainDataCount(), 0);
    EXPECT_EQ(r->LinkedDataCount(), 0);
    EXPECT_EQ(ImportLinks::amount(r, u"93"_s), Currency());
    EXPECT_EQ(ImportLinks::amount(r, u"112"_s), Currency::fromInteger(6953));
    T.window = reopened;
    attachedShows(o, false);
    for (int i = 0; i < read.DocumentCount(); ++i)
        EXPECT_EQ(read.GetDocument(i)->Errors().Count(), 0) << qPrintable(read.GetDocument(i)->GetAlias());
}

}   // namespace

TEST_F(ImportLinks, ADetachedPitOOfAnImportedSetStaysDetachedSavedAndReadAgain)
{
    lastYear = writeLastYears(docs.path(), {lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s,
                                                            {u"1=1234563218"_s, u"6=01"_s, u"9=Nowak"_s}),
                                            lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s, {})});
    ASSERT_NO_FATAL_FAILURE(import());
    TFormulData* r = byAlias(set(), u"PIT37_12"_s);
    TFormulData* o = byAlias(set(), u"PITO_Z1"_s);
    ASSERT_TRUE(r && o);
    // Tied by its MDID alone, as the wizard ties an attachment.
    ASSERT_EQ(o->MainDataCount(), 1);
    EXPECT_EQ(r->LinkedDataCount(), 0);
    checkDetachedThroughout(*this, r, o);
}

// Attached again with "Załącz do głównego" in the set read back, the PIT/O is its return's once
// more: on screen, through undo and redo, and in the set saved and read again
// (93 = 500,00, 112 = 6 803, worked above), its tab naming the return after "do:".
TEST_F(ImportLinks, APitOAttachedAgainAfterTheDetachStaysAttachedSavedAndReadAgain)
{
    lastYear = writeLastYears(docs.path(), {lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s,
                                                            {u"1=1234563218"_s, u"6=01"_s, u"9=Nowak"_s}),
                                            lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s, {})});
    ASSERT_NO_FATAL_FAILURE(import());
    ASSERT_NO_FATAL_FAILURE(enter(byAlias(set(), u"PIT37_12"_s), kNowak37));
    ASSERT_NO_FATAL_FAILURE(enter(byAlias(set(), u"PITO_Z1"_s), kNowakO));
    ASSERT_NO_FATAL_FAILURE(detach(byAlias(set(), u"PITO_Z1"_s)));
    QPointer<TForm_PITWindow> reopened;
    saveAndOpen(reopened);
    ASSERT_TRUE(reopened);
    window = reopened;
    TFormulData* r = byAlias(set(), u"PIT37_12"_s);
    TFormulData* o = byAlias(set(), u"PITO_Z1"_s);
    ASSERT_TRUE(r && o);
    ASSERT_EQ(o->MainDataCount(), 0);
    ASSERT_EQ(amount(r, u"112"_s), Currency::fromInteger(6953));

    frame().OnSelectMainData = [&](const std::vector<TFormulData*>&, QString& Alias) {
        Alias = u"PITO_Z1"_s;
        return byAlias(set(), u"PIT37_12"_s);
    };
    ASSERT_NO_FATAL_FAILURE(showDocument(o));
    ASSERT_TRUE(ClickMenuItem(frame(), u"menu_Doc"_s, u"menu_ConnectToMainForm"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return o->MainDataCount() == 1; }));
    const auto attached = [&](bool Attached) {
        TFormulData* ret = byAlias(set(), u"PIT37_12"_s);
        TFormulData* att = byAlias(set(), u"PITO_Z1"_s);
        ASSERT_TRUE(ret && att);
        EXPECT_EQ(att->MainDataCount(), Attached ? 1 : 0);
        EXPECT_EQ(att->LinkedDataCount(), 0);
        EXPECT_EQ(ret->LinkedDataCount(), 0);
        EXPECT_EQ(amount(ret, u"93"_s), Attached ? Currency::fromInteger(500) : Currency());
        EXPECT_EQ(amount(ret, u"112"_s), Currency::fromInteger(Attached ? 6803 : 6953));
        const QString status = statusLine(att);
        EXPECT_EQ(status.contains(u" do: "_s), Attached) << qPrintable(status);
    };
    attached(true);
    set().Undo();
    attached(false);
    set().Redo();
    attached(true);
    // Undo and redo read the set again: its documents are new ones.
    const QString id = byAlias(set(), u"PIT37_12"_s)->ID();
    const batchrun::TValues computed = batch();
    EXPECT_EQ(batchrun::amountOf(computed[id].value(u"93"_s)), Currency::fromInteger(500));
    EXPECT_EQ(batchrun::amountOf(computed[id].value(u"112"_s)), Currency::fromInteger(6803));

    QPointer<TForm_PITWindow> again;
    saveAndOpen(again);
    ASSERT_TRUE(again);
    window = again;
    attached(true);
    for (int i = 0; i < set().DocumentCount(); ++i)
        EXPECT_EQ(set().GetDocument(i)->Errors().Count(), 0) << qPrintable(set().GetDocument(i)->GetAlias());
}

// A set the import made before, each return listing its attachments as linked (LDID) beside
// their MDID: the detach takes both ties away.
TEST_F(ImportLinks, ADetachedPitOOfASetWithLinkedAttachmentsStaysDetached)
{
    TSetDocs old;
    auto ret = newDoc(u"PIT37_12"_s, u"PIT37_12"_s);
    ret->SetQuotedText(1005, u"1"_s);
    TCheckWords alone{};
    alone[0] = quint16(1u << 1);
    ret->SetCheckBits(6, alone);
    auto pito = newDoc(u"PITO_15"_s, u"PITO_Z1"_s);
    pito->AddMainId(ret->Id);
    ret->AddLinkedId(pito->Id);
    old.AddDoc(std::move(ret));
    old.AddDoc(std::move(pito));
    TStringList lines;
    old.WriteBlocks(lines);
    ASSERT_TRUE(set().LoadDataFile(QString(), false, &lines, false, true, true));
    TFormulData* r = byAlias(set(), u"PIT37_12"_s);
    TFormulData* o = byAlias(set(), u"PITO_Z1"_s);
    ASSERT_TRUE(r && o);
    ASSERT_EQ(r->LinkedDataCount(), 1);
    checkDetachedThroughout(*this, r, o);
}

// Spouses filing separately (1005 = 4), last year's records interleaved: each return gets its
// own PIT/O and a PIT/D of its own with that spouse's housing amounts, and the returns are
// linked only with each other.
//   Piotr Nowak: last year 96 = 1 000,00 (for 39), 109 = 200,00 (for 48); this year
//     60 = 60 000,00 - 1 302,00 = 58 698,00 = 91; 96 = 97 = 1 000,00 (PIT/D 39 -> 40 -> 42)
//     99 = 57 698,00; 100 = 57 698; 101 = 7 674,41 + 0,30 x 14 293 = 11 962,31
//     108 = 11 962,31 - 5 309,31 = 6 653,00; 109 = 110 = 200,00 (48 -> 49 -> 51); 112 = 6 453
//   Ewa Nowak: last year 96 = 2 000,00, 109 = 300,00; this year
//     60 = 40 000,00 - 1 302,00 = 38 698,00 = 91; 96 = 97 = 2 000,00; 99 = 36 698,00; 100 = 36 698
//     101 = 0,19 x 36 698 - 572,54 = 6 972,62 - 572,54 = 6 400,08
//     108 = 6 400,08 - 3 000,00 = 3 400,08; 109 = 110 = 300,00; 112 = 3 100
//   (One PIT/D under both, holding 3 000,00 and 500,00, gave the husband 112 = 5 553 and the
//   wife nothing: 112 = 3 780.)
TEST_F(ImportLinks, SpousesFilingSeparatelyEachGetTheirOwnAttachments)
{
    lastYear = writeLastYears(
        docs.path(),
        {lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s,
                         {u"1005=4"_s, u"1=1234563218"_s, u"9=Nowak"_s, u"10=Piotr"_s, u"96=\"1 000,00\""_s,
                          u"109=200"_s}),
         lastYearsRecord(u"PITO_14"_s, u"PITO_MAL_Z1"_s, {}),
         lastYearsRecord(u"PIT37_10"_s, u"PIT37_10_M"_s,
                         {u"1005=4"_s, u"1=5260250995"_s, u"9=Nowak"_s, u"10=Ewa"_s, u"96=2000"_s, u"109=300"_s}),
         lastYearsRecord(u"PITD_18"_s, u"PITD"_s, {}), lastYearsRecord(u"PITO_14"_s, u"PITO_Z1"_s, {})});
    ASSERT_NO_FATAL_FAILURE(import());
    TFormulData* h = byAlias(set(), u"PIT37_12"_s);
    TFormulData* w = byAlias(set(), u"PIT37_12_M"_s);
    ASSERT_TRUE(h && w);
    EXPECT_EQ(byAlias(set(), u"PITD"_s), nullptr);
    const struct {
        QString alias;
        TFormulData* main;
    } ties[] = {{u"PITO_Z1"_s, h}, {u"PITO_M_Z1"_s, w}, {u"PITD_P"_s, h}, {u"PITD_M"_s, w}};
    for (const auto& t : ties) {
        TFormulData* a = byAlias(set(), t.alias);
        ASSERT_NE(a, nullptr) << qPrintable(t.alias);
        ASSERT_EQ(a->MainDataCount(), 1) << qPrintable(t.alias);
        EXPECT_EQ(a->GetMainData(0), t.main) << qPrintable(t.alias);
        EXPECT_EQ(a->LinkedDataCount(), 0) << qPrintable(t.alias);
    }
    ASSERT_EQ(h->LinkedDataCount(), 1);
    EXPECT_EQ(h->GetLinkedData(0), w);
    // Saved, only the returns list each other as linked; no attachment is listed by either.
    {
        TStringList lines;
        set().SaveAllToLines(lines);
        QStringList linkedLines;
        for (int i = 0; i < lines.Count(); ++i)
            if (lines[i].startsWith(u"LDID"_s, Qt::CaseInsensitive))
                linkedLines << lines[i].section(u'=', 1);
        std::sort(linkedLines.begin(), linkedLines.end());
        QStringList returns{h->ID(), w->ID()};
        std::sort(returns.begin(), returns.end());
        EXPECT_EQ(linkedLines, returns);
    }
    TFormulData* ownD = byAlias(set(), u"PITD_P"_s);
    TFormulData* spouseD = byAlias(set(), u"PITD_M"_s);
    EXPECT_EQ(amount(ownD, u"39"_s), Currency::fromInteger(1000));
    EXPECT_EQ(amount(ownD, u"48"_s), Currency::fromInteger(200));
    EXPECT_EQ(amount(spouseD, u"39"_s), Currency::fromInteger(2000));
    EXPECT_EQ(amount(spouseD, u"48"_s), Currency::fromInteger(300));
    EXPECT_TRUE(reportLines().contains(u"Przeniesiono kwoty z rozliczenia podatnika do jego PIT/D do poz. 39 i 48."_s))
        << qPrintable(reportLines().join(u'\n'));
    EXPECT_TRUE(reportLines().contains(u"Przeniesiono kwoty z rozliczenia małżonka do jego PIT/D do poz. 39 i 48."_s));

    ASSERT_NO_FATAL_FAILURE(enter(h, kNowak37));
    ASSERT_NO_FATAL_FAILURE(
        enter(w, {{u"35"_s, u"40000,00"_s}, {u"436"_s, u"1302,00"_s}, {u"314"_s, u"3000,00"_s}}));
    EXPECT_EQ(amount(h, u"96"_s), Currency::fromInteger(1000));
    EXPECT_EQ(amount(h, u"112"_s), Currency::fromInteger(6453));
    EXPECT_EQ(amount(w, u"96"_s), Currency::fromInteger(2000));
    EXPECT_EQ(amount(w, u"112"_s), Currency::fromInteger(3100));
    const batchrun::TValues computed = batch();
    EXPECT_EQ(batchrun::amountOf(computed[h->ID()].value(u"112"_s)), Currency::fromInteger(6453));
    EXPECT_EQ(batchrun::amountOf(computed[w->ID()].value(u"112"_s)), Currency::fromInteger(3100));
}

// The returns the import makes are linked as equals in a chain, each with the one made before
// it: a return deleted from the middle leaves the others linked, through undo and redo and in
// the saved set, so that the spouses' returns still find each other.
TEST_F(ImportLinks, ADeletedReturnLeavesTheOthersLinked)
{
    lastYear = writeLastYears(docs.path(), {lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s, {u"1005=4"_s}),
                                            lastYearsRecord(u"PIT38_3"_s, u"PIT38_3"_s, {u"1005=4"_s}),
                                            lastYearsRecord(u"PIT37_10"_s, u"PIT37_10_M"_s, {u"1005=4"_s})});
    ASSERT_NO_FATAL_FAILURE(import());
    QStringList returns{u"PIT37_12"_s, u"PIT38_4"_s, u"PIT37_12_M"_s};
    // The one in the middle of the chain goes; the two at its ends stay linked.
    QString middle;
    for (const QString& a : returns) {
        ASSERT_NE(byAlias(set(), a), nullptr) << qPrintable(a);
        if (byAlias(set(), a)->LinkedDataCount() == 2)
            middle = a;
    }
    ASSERT_FALSE(middle.isEmpty());
    returns.removeOne(middle);
    const auto linked = [&](TFormulWindowController& C) {
        TFormulData* a = byAlias(C, returns[0]);
        TFormulData* b = byAlias(C, returns[1]);
        return a && b && a->IndexOfLinkedData(b) >= 0 && b->IndexOfLinkedData(a) >= 0;
    };
    ASSERT_FALSE(linked(set()));
    ASSERT_NO_FATAL_FAILURE(showDocument(byAlias(set(), middle)));
    answers->enqueue(Questions::Button::Yes);
    ASSERT_TRUE(ClickMenuItem(frame(), u"menu_Doc"_s, u"menu_DocDelete"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return byAlias(set(), middle) == nullptr; }));
    EXPECT_TRUE(linked(set()));
    set().Undo();
    ASSERT_NE(byAlias(set(), middle), nullptr);
    EXPECT_EQ(byAlias(set(), middle)->LinkedDataCount(), 2);
    set().Redo();
    EXPECT_EQ(byAlias(set(), middle), nullptr);
    EXPECT_TRUE(linked(set()));
    QPointer<TForm_PITWindow> reopened;
    TFormulWindowController& read = saveAndOpen(reopened);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(linked(read));
}

// An attachment whose return the file does not hold is made alone, and the report names it by
// its form and alias: a spouse's PIT/O beside a return filed alone, a PIT/ZG without a PIT-36.
TEST_F(ImportLinks, AnAttachmentWhoseReturnIsAbsentIsNamedInTheReport)
{
    lastYear = writeLastYears(docs.path(), {lastYearsRecord(u"PIT37_10"_s, u"PIT37_10"_s,
                                                            {u"1=1234563218"_s, u"6=01"_s, u"9=Nowak"_s}),
                                            lastYearsRecord(u"PITO_14"_s, u"PITO_MAL_Z1"_s, {}),
                                            lastYearsRecord(u"PITZG_1"_s, u"PITZG_Z1"_s, {})});
    ASSERT_NO_FATAL_FAILURE(import());
    ASSERT_EQ(set().DocumentCount(), 3);
    for (const QString& a : {u"PITO_M_Z1"_s, u"PITZG_Z1"_s}) {
        TFormulData* d = byAlias(set(), a);
        ASSERT_NE(d, nullptr) << qPrintable(a);
        EXPECT_EQ(d->MainDataCount(), 0) << qPrintable(a);
    }
    const QStringList report = reportLines();
    const QString alone = u"Formularz %1 (%2) utworzono jako osobny dokument, niezałączony do żadnego zeznania: w "
                          u"pliku nie ma zeznania, do którego należy."_s;
    EXPECT_TRUE(report.contains(alone.arg(u"PITO_14"_s, u"PITO_MAL_Z1"_s))) << qPrintable(report.join(u'\n'));
    EXPECT_TRUE(report.contains(alone.arg(u"PITZG_1"_s, u"PITZG_Z1"_s)));
}

// Housing amounts of last year's joint return into a set whose spouses have a PIT/D each: the
// file does not say whose part is whose, so the report says so and neither PIT/D takes them.
TEST(ImportDriver, JointAmountsGoIntoNeitherOfTwoOwnPitDs)
{
    RegisterReturnModules();
    RegisterAttachmentModules();
    TSetDocs set;
    const auto add = [&set](const QString& Symbol, const QString& Alias, const QString& Main) {
        auto doc = newDoc(Symbol, Alias);
        doc->SetQuotedText(1005, u"4"_s);
        for (int i = 0; i < set.Count(); ++i)
            if (set.GetDoc(i)->Alias == Main)
                doc->AddMainId(set.GetDoc(i)->Id);
        set.AddDoc(std::move(doc));
    };
    add(u"PIT37_12"_s, u"PIT37_12"_s, {});
    add(u"PIT37_12"_s, u"PIT37_12_M"_s, {});
    add(u"PITD_19"_s, u"PITD_P"_s, u"PIT37_12"_s);
    add(u"PITD_19"_s, u"PITD_M"_s, u"PIT37_12_M"_s);
    TStringList lines;
    set.WriteBlocks(lines);
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    QTemporaryDir dir;
    TForm_Import2006 imp;
    imp.FFileName = writeLastYear(dir);   // joint: field 6 "001"
    ASSERT_TRUE(imp.ReadSource());
    ASSERT_EQ(imp.FSourceMode, 3);
    ClearReport();
    ApplyImportResults(window, imp, u"Z Zefo 2006"_s);
    EXPECT_EQ(Pit37Set::amount(byAlias(window, u"PITD_P"_s), 39), Currency());
    EXPECT_EQ(Pit37Set::amount(byAlias(window, u"PITD_M"_s), 39), Currency());
    EXPECT_TRUE(Raport()->Lines().Text().contains(
        u"Kwot ze wspólnego rozliczenia małżonków nie przeniesiono do PIT/D: zestaw ma osobne PIT/D podatnika i "
        u"małżonka, a plik nie mówi, która część kwot jest czyja."_s))
        << qPrintable(Raport()->Lines().Text());
}
