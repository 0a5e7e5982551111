// Last year's joint return and its set, taken from the accounting-office program through
// the tax-return window's import menu, as the user does it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "../shell/WindowSteps.h"
#include "../shell/ImportBRFixture.h"
#include "PIT37_12Fixture.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "options/ApliParams_Form.h"
#include "options/FoldersParams_Frame.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "imports/PodatFormulList_Form.h"
#include "help/Raport_Form.h"
#include "imports/UBRData.h"
#include "docwindow/UFormulWindowController.h"
#include "imports/UImport2007BR.h"

using namespace Qt::StringLiterals;
using namespace pit37test;

namespace {


// The click needs exactly one item with this text: none or two fail the assertion, which ends this
// helper but not the test that called it. Nothing scrolls the list, so the item has to be in view
// already.
void clickItem(QListWidget* List, const QString& Text, bool Double = false)
{
    const QList<QListWidgetItem*> found = List->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << Text.toStdString();
    // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
    // list widget itself.
    const QPoint at = List->visualItemRect(found.front()).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, at);
    if (Double)
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, at);
}

// Gives the first document with the alias, or null, so callers check the result before reading
// fields. The controller keeps ownership, and an undo or redo replaces its documents, so a pointer
// has to be looked up again afterwards.
TFormulData* byAlias(TFormulWindowController& C, const QString& Alias)
{
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (C.GetDocument(i)->Alias() == Alias)
            return C.GetDocument(i);
    return nullptr;
}

// Copies the program-wide report into a plain list, which lets a test compare its lines and their
// order in one step.
QStringList reportLines()
{
    QStringList lines;
    for (int i = 0; i < Raport()->Lines().Count(); ++i)
        lines << Raport()->Lines()[i];
    return lines;
}

const QString kItem = u"Z programu Biuro Rachunkowe QOR - PIT-y za 2006 r."_s;

struct ImportBRWindow : ::testing::Test {
    // The settings, special folders and office files of a test all lie under this directory. It is
    // removed with the fixture, after TearDown has turned the redirections back.
    QTemporaryDir root;
    QString program, data;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Built from answers, so it must stay declared below it. While it lives, the program's
    // questions take the queued replies and are recorded in asked().
    Questions::ScopedAnswerer scope{answers};
    TPITWindowServices savedServices;
    QPointer<TForm_PITWindow> window;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        // Settings kept from an earlier test are dropped after the redirection, so that they are
        // built again on this test's folders.
        FreeApliParams();
        ClearParamsPages();
        RegisterFoldersParamsPage();
        RegisterReturnModules();
        RegisterAttachmentModules();
        brforms::resetOfficeState();
        // The slash at the end matters because file names are appended directly: BR/ gives
        // BR/FORMUL.INI, without it the name would be BRFORMUL.INI beside the folder.
        program = root.filePath(u"BR"_s) + u'/';
        data = root.filePath(u"DANE"_s) + u'/';
        // The office files exist in both tests, but the program does not know of them until the
        // folder settings name them. That is why BRFound() is false at the start of the second
        // test.
        brforms::write(program + u"FORMUL.INI"_s, u"[Formularze]\n"_s);
        brforms::writeOfficeData(data);
        savedServices = PITWindowServices();
        // Replaces the caption service with a predictable one: alias PITD in a joint set becomes
        // "PITD wspólnie". The tab and report texts expected below are built on it.
        PITWindowServices().SetShortCaptionByAlias = [](TFormulData* D, bool Joint, bool Separate) {
            D->SetShortUserCaption(D->Alias() + (Joint ? u" wspólnie"_s : u""_s) + (Separate ? u" osobno"_s : u""_s));
        };
    }
    void TearDown() override
    {
        // The windows go first, while the services and settings they were opened with are still in
        // place.
        DeleteAllFormWindows();
        PITWindowServices() = savedServices;
        brforms::resetOfficeState();
        ClearParamsPages();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    // Writes one folder setting directly, the short way round the settings page that the second
    // test fills in by hand.
    static void setting(const QString& Name, const QString& Value)
    {
        ApliParams()->SetSectionStore(u"Folders"_s, 1);
        ApliParams()->WriteSectionValue(u"Folders"_s, Name, Value);
    }
    void openWindow()
    {
        window = new TForm_PITWindow;
        ASSERT_TRUE(ShowActive(window));
    }
    // Dereferences the window, so openWindow() has to come first.
    TFrame_FormulWindow& frame() { return window->Frame(); }
    bool clickImportItem(const QString& Name) { return ClickImportMenuItem(frame(), Name); }
};

} // namespace

// An empty window: the menu item opens the form chooser, the joint return is picked, and the
// window holds this year's set made from the return's whole set, with the identification of
// both spouses and the housing amounts of the return in PIT/D.
TEST_F(ImportBRWindow, TheJointReturnAndItsSetFromTheMenu)
{
    setting(u"BRDir"_s, program);
    setting(u"BRDataDir"_s, data);
    openWindow();
    // A precondition for the rest: were the program not found, the menu item would ask its
    // question instead of opening the chooser.
    ASSERT_TRUE(BRFound());
    QAction* item = frame().findChild<QAction*>(u"m_ImportZefoBR"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), kItem);

    // Set in the innermost handler, so the wait below cannot succeed unless both dialogs were
    // reached.
    bool imported = false;
    whenModal<TForm_PodatFormulList>([&](TForm_PodatFormulList* f) {
        clickItem(f->ListBox, u"0001. Kowalski Jan"_s);
        // The second list is filled for the taxpayer selected in the first, so its three entries
        // are awaited before one is clicked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->ListBox2->count() == 3; }, 3000));
        clickItem(f->ListBox2, u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s, true);
        // Registering this after the double click is in time, because the import dialog comes up
        // once the chooser's handler has returned.
        whenModal<TForm_Import2006BR>([&](TForm_Import2006BR* d) {
            EXPECT_EQ(d->e_FileName->text(), u"Kowalski Jan - PIT-37 wspólnie z żoną 2006"_s);
            // Nothing open: the new set is the only choice.
            EXPECT_TRUE(d->c_NewFormul->isChecked());
            EXPECT_FALSE(d->c_NewFormul->isEnabled());
            QTest::mouseClick(d->b_Imp, Qt::LeftButton);
            imported = true;
        });
    });
    ASSERT_TRUE(clickImportItem(u"m_ImportZefoBR"_s));
    // The flag alone is not enough: it is set inside the dialog's handler, while the documents may
    // still be on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported && frame().Controller().DocumentCount() > 0; }, 5000));
    EXPECT_TRUE(answers->asked().empty());

    TFormulWindowController& c = frame().Controller();
    ASSERT_EQ(c.DocumentCount(), 4);
    TFormulData* r = byAlias(c, u"PIT37_12"_s);
    TFormulData* d = byAlias(c, u"PITD"_s);
    ASSERT_TRUE(r && d && byAlias(c, u"PITO_Z1"_s) && byAlias(c, u"PITO_M_Z1"_s));
    // Field 1005 holds the filing mode: 3 for a joint return, where 1 is a return filed alone and
    // 4 spouses filing separately.
    EXPECT_EQ(Pit37Set::text(r, 1005), u"3"_s);
    EXPECT_EQ(Pit37Set::text(r, 6), u"001"_s);
    EXPECT_EQ(Pit37Set::text(r, 1), u"1234563218"_s);
    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
    EXPECT_EQ(Pit37Set::text(r, 10), u"Jan"_s);
    // The quotation marks and the comma inside the address must come through the transfer
    // unchanged.
    EXPECT_EQ(Pit37Set::text(r, 16), u"Długa \"Nowa\", 5"_s);
    EXPECT_EQ(Pit37Set::text(r, 2), u"9876543210"_s);
    EXPECT_EQ(Pit37Set::text(r, 22), u"Kowalska"_s);
    EXPECT_EQ(Pit37Set::text(r, 23), u"Anna"_s);
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency::parse(u"1200.50").value());
    EXPECT_EQ(Pit37Set::amount(d, 48), Currency::fromInteger(300));

    QStringList tabs;
    for (int i = 0; i < frame().TabControl()->count(); ++i)
        tabs << frame().TabControl()->tabText(i);
    // The attachments linked to the return name it; the wife's PIT/O of a joint set has no
    // return of her own to be linked to.
    const QStringList made{u"PIT37_12 wspólnie"_s, u"PITO_Z1 wspólnie do: PIT37_12 wspólnie"_s,
                           u"PITO_M_Z1 wspólnie"_s, u"PITD wspólnie do: PIT37_12 wspólnie"_s};
    EXPECT_EQ(tabs, made)
        << tabs.join(u"|"_s).toStdString();
    // The note on the unattached form uses the source's names, PITO_14 and PITO_MAL_Z1, while the
    // same document stands in the new set as PITO_M_Z1.
    EXPECT_EQ(reportLines(),
              (QStringList{u"Utworzono: "_s + made[0], u"Utworzono: "_s + made[1], u"Utworzono: "_s + made[2],
                           u"Utworzono: "_s + made[3],
                           u"Formularz PITO_14 (PITO_MAL_Z1) utworzono jako osobny dokument, niezałączony do "
                           u"żadnego zeznania: w pliku nie ma zeznania, do którego należy."_s,
                           u"Przeniesiono dane identyfikacyjne:"_s, u"1234563218"_s, u"Kowalski"_s, u"Jan"_s,
                           u"Długa \"Nowa\", 5"_s, u"9876543210"_s, u"Kowalska"_s, u"Anna"_s,
                           u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. 39 i 48."_s}))
        << reportLines().join(u"|"_s).toStdString();
    EXPECT_EQ(c.UndoLabel(), u"Import Z Zefo 2006"_s);
}

// Without the office program the user is asked to point to it: "Nie" ends the command, "Tak"
// opens the folders page of the settings, and once the program is found there the form
// chooser comes. The commands of the other imports stand in the same menu.
TEST_F(ImportBRWindow, WithoutTheProgramTheUserIsAskedToPointToIt)
{
    openWindow();
    ASSERT_FALSE(BRFound());
    auto* imports = frame().findChild<QMenu*>(u"menu_ImportMenu"_s);
    ASSERT_NE(imports, nullptr);
    QStringList captions;
    for (const QAction* a : imports->actions())
        captions << a->text();
    // Checks that the captions are present, not the whole menu, so further items do not break the
    // test.
    for (const QString& caption :
         {kItem, u"Dane eksportowane z programu TaxPro/Puzzle - tworzenie PIT-36, PIT-36L"_s,
          u"Dane z \"Księgi Dochodów\" programu Biuro Rachunkowe QOR - tworzenie PIT-36, PIT-36L"_s})
        EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();

    const QString question = u"Program nie odnalazł programu Biuro Rachunkowe QOR.\n\nCzy chcesz samodzielnie "
                             u"wskazać folder z tym programem Biuro Rachunkowe QOR ?"_s;
    answers->enqueue(Questions::Button::No);
    ASSERT_TRUE(clickImportItem(u"m_ImportZefoBR"_s));
    // asked() grows through the whole test, so the counts below are running totals: 1, then 2,
    // then 3.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, question);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Brak programu..."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Question);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // "Tak", then the settings left without OK: asked once, nothing more.
    answers->enqueue(Questions::Button::Yes);
    whenModal<TForm_ApliParams>([](TForm_ApliParams* p) { QTest::mouseClick(p->b_Cancel, Qt::LeftButton); });
    ASSERT_TRUE(clickImportItem(u"m_ImportZefoBR"_s));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_EQ(answers->asked().size(), 2u);

    // "Tak", the folders typed on the page and OK: the chooser follows.
    answers->enqueue(Questions::Button::Yes);
    bool chooserShown = false;
    whenModal<TForm_ApliParams>([&](TForm_ApliParams* p) {
        auto* page = p->findChild<TFrame_FoldersParams*>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(p->PageControl->tabText(p->PageControl->currentIndex()), u"Foldery"_s);
        page->e_BRDir->setText(program);
        page->e_BRDataDir->setText(data);
        // Registered before OK is pressed, since that click is what leads on to the chooser.
        whenModal<TForm_PodatFormulList>([&](TForm_PodatFormulList* f) {
            chooserShown = true;
            EXPECT_EQ(f->ListBox->count(), 3);
            QTest::mouseClick(f->BitBtn4, Qt::LeftButton);
        });
        QTest::mouseClick(p->b_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(clickImportItem(u"m_ImportZefoBR"_s));
    // chooserShown turns true while the chooser is still open, so the wait also needs the last
    // modal window to be gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserShown && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(answers->asked().size(), 3u);
    EXPECT_TRUE(BRFound());
    // The chooser was closed without a choice, so the window stays empty although the program is
    // now found.
    EXPECT_EQ(frame().Controller().DocumentCount(), 0);
}
