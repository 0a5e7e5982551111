// The chooser of saved sets and the save dialog, driven by keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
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

#include <memory>

#include "formengine/UFormUtils.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UFolders.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "options/UFolderDialog.h"
#include "savedforms/USavedFormsIndex.h"
#include "savedforms/WyborFormularza_Form.h"
#include "../ScopedHook.h"
#include "../ModalStep.h"

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty bytes as an empty file. The tests that cut or
// compare the index read it through this.
QByteArray fileBytes(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows come in the order shown, so a comparison with an expected list checks order as well as
// content.
QStringList texts(const QListWidget* List)
{
    QStringList t;
    for (int i = 0; i < List->count(); ++i)
        t << List->item(i)->text();
    return t;
}

// Everything the chooser reads or writes is redirected into two temporary folders: settings and
// special folders under root, data files under docs. Questions go to a scripted answerer instead
// of the screen, and tests read them back through asked().
struct SavedFormsChooser : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir docs;
    QString folder;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    std::unique_ptr<TForm_WyborFormularza> chooser;

    // The redirections are set before the documents folder is written, so that the setting lands
    // under the temporary root.
    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        // The trailing slash is part of the value. Tests build paths as folder + name and compare
        // the folder label with this exact string.
        folder = docs.filePath(u"Dokumenty"_s) + u'/';
        QDir().mkpath(folder);
        SetUserDocumentsFolder(folder);
        // The remembered taxpayer outlives a chooser, and a key left by an earlier test would have
        // the next chooser start on that taxpayer.
        LastTaxpayerKey().clear();
    }
    // The chooser goes first, while the settings and folders it works with are still redirected.
    // The hook and the redirections are global and are put back for the next test.
    void TearDown() override
    {
        chooser.reset();
        BrowseForFolderHook() = {};
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    // Writes one data file with the PESEL number in field 12, the surname in 9 and the first name
    // in 10, and returns its full path. With Index false the file is on the disk but unknown to
    // the index, which is how the tests tell a rebuild from a plain read.
    QString save(const QString& Name, const QString& Pesel, const QString& Surname, const QString& First,
                 bool Index = true)
    {
        const QString path = folder + Name;
        // Name may hold a sub-folder, as in "2006/stary.ZEFO2007NG", which has to exist before the
        // file is saved.
        QDir().mkpath(QFileInfo(path).absolutePath());
        TF3IFile file(path, true);
        // As the data text keeps them: a value with a blank in quotes.
        const auto stored = [](const QString& Value) {
            return Value.contains(u' ') ? u'"' + Value + u'"' : Value;
        };
        file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"[FormulData]"_s, u"12="_s + Pesel,
                           u"9="_s + stored(Surname), u"10="_s + stored(First)},
                          true, QString(), false);
        file.SaveToDisk();
        if (Index)
            UpdateSavedFormsIndex(path, u"ZEFO2007NG"_s);
        return path;
    }
    // Three sets of two taxpayers.
    void threeSets()
    {
        save(u"kowalska 2007.ZEFO2007NG"_s, u"70010112345"_s, u"KOWALSKA-NOWAK"_s, u"JAN MARIA"_s);
        save(u"kowalska korekta.ZEFO2007NG"_s, u"70010112345"_s, u"KOWALSKA-NOWAK"_s, u"JAN MARIA"_s);
        save(u"dav.ZEFO2007NG"_s, u"80020254321"_s, u"DAVAREDA"_s, u"JAN"_s);
    }
    // The index name and the extension are set before show(), so the window has them when it first
    // fills its lists. A failed ASSERT here leaves this function but not the calling test.
    void open()
    {
        chooser = std::make_unique<TForm_WyborFormularza>();
        chooser->IndexName = u"ZEFO2007NG"_s;
        chooser->DataExtension = u".ZEFO2007NG"_s;
        chooser->show();
        QApplication::setActiveWindow(chooser.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser.get()));
    }
    // Works through key events, as a user would: the old text is selected and erased with
    // Backspace, then the new one is typed letter by letter. The lists may pass through in-between
    // states, so callers wait for the final one.
    void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    }
    // Runs the event loop until the whole list equals Expected, order included, and gives false
    // after 3 seconds. Callers wrap it in ASSERT when later steps need the rows, in EXPECT
    // otherwise.
    bool waitForTaxpayers(const QStringList& Expected)
    {
        return QTest::qWaitFor([&] { return texts(chooser->ListBox) == Expected; }, 3000);
    }
    bool waitForFiles(const QStringList& Expected)
    {
        return QTest::qWaitFor([&] { return texts(chooser->ListBox2) == Expected; }, 3000);
    }
};

TEST_F(SavedFormsChooser, TypingFindsTheTaxpayerAndTheFileOpensWithEnter)
{
    threeSets();
    open();
    // Three files give two lines, since two of them share a taxpayer key. Davareda stands first
    // though saved last, so the order is not that of saving.
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    EXPECT_EQ(chooser->l_Dir->text(), folder);

    // Name, name and first name written together, the PESEL number: each finds its line.
    const std::pair<QString, QStringList> searches[] = {
        {u"davareda"_s, {u"Davareda Jan"_s}},
        {u"davaredajan"_s, {u"Davareda Jan"_s}},
        {u"davareda jan"_s, {}},
        {u"70010112"_s, {u"Kowalska-Nowak Jan Maria"_s}},
        {u"jan"_s, {u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}},
    };
    // The searches run one after another in the same chooser, each replacing the text before it.
    // "davaredajan" matches because the names are compared without a blank between them, and for
    // the same reason "davareda jan" finds nothing. "70010112" is the start of a PESEL number, and
    // "jan" is in both first names.
    for (const auto& [search, found] : searches) {
        type(chooser->e_Szukaj, search);
        EXPECT_TRUE(waitForTaxpayers(found)) << qPrintable(search) << ": "
                                             << qPrintable(texts(chooser->ListBox).join(u'|'));
    }

    // Down from the search edit moves in the list; the files follow.
    type(chooser->e_Szukaj, u"kowal"_s);
    ASSERT_TRUE(waitForTaxpayers({u"Kowalska-Nowak Jan Maria"_s}));
    QTest::keyClick(chooser->e_Szukaj, Qt::Key_Down);
    ASSERT_TRUE(waitForFiles({u"kowalska 2007"_s, u"kowalska korekta"_s}));
    // With two files listed none is chosen by itself. The next step narrows them to one, and then
    // the choice is made without a click.
    EXPECT_EQ(chooser->SelectedFormIndex(), -1);

    // Narrowed to one file, that file is chosen and Enter takes it.
    type(chooser->e_Szukaj2, u"korekta"_s);
    ASSERT_TRUE(waitForFiles({u"kowalska korekta"_s}));
    // The list shows the bare name, but the chooser returns the full path with its extension.
    EXPECT_EQ(chooser->GetSelectedFileName(), folder + u"kowalska korekta.ZEFO2007NG"_s);
    QTest::keyClick(chooser->e_Szukaj2, Qt::Key_Return);
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    // The key is number, surname and first name joined by underscores, in the capitals of the data
    // file, not in the spelling of the list.
    EXPECT_EQ(chooser->GetSelectedTaxpayerKey(), u"70010112345_KOWALSKA-NOWAK_JAN MARIA"_s);
}

TEST_F(SavedFormsChooser, OkWithoutAChoiceSaysWhatIsMissing)
{
    threeSets();
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    // Nothing is chosen yet, so this first OK asks for the taxpayer. The click on row 1 then
    // chooses Kowalska-Nowak, whose two files leave the file open, and the second OK asks for the
    // form.
    QTest::mouseClick(chooser->b_OK2, Qt::LeftButton);
    QTest::mouseClick(chooser->ListBox->viewport(), Qt::LeftButton, {},
                      chooser->ListBox->visualItemRect(chooser->ListBox->item(1)).center());
    ASSERT_TRUE(waitForFiles({u"kowalska 2007"_s, u"kowalska korekta"_s}));
    QTest::mouseClick(chooser->b_OK2, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Nie wybrano podatnika."_s);
    EXPECT_EQ(answers->asked()[1].question.text, u"Nie wybrano formularza."_s);
    EXPECT_EQ(answers->asked()[1].question.caption, u"Uwaga !"_s);
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(SavedFormsChooser, AFileGoneFromTheDiskIsToldAndTakenOffTheIndex)
{
    threeSets();
    // Removed after it was indexed, so the index still names it and the taxpayer is still listed
    // when the chooser opens.
    QFile::remove(folder + u"dav.ZEFO2007NG"_s);
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    chooser->SelectTaxpayerByKey(u"80020254321_DAVAREDA_JAN"_s);
    ASSERT_TRUE(waitForFiles({u"dav"_s}));
    const QPoint at = chooser->ListBox2->visualItemRect(chooser->ListBox2->item(0)).center();
    QTest::mouseClick(chooser->ListBox2->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(chooser->ListBox2->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Wybranego pliku nie ma już na dysku w zapamiętanej lokalizacji !"_s);
    EXPECT_TRUE(chooser->isVisible());
    // A new chooser starts from the stored index. Davareda missing there shows that the entry was
    // taken out of the index itself and not just out of the open window's list.
    chooser.reset();
    open();
    EXPECT_TRUE(waitForTaxpayers({u"Kowalska-Nowak Jan Maria"_s}));
}

TEST_F(SavedFormsChooser, AFileGoneFromTheDiskIsNoLongerListedAfterTheMessage)
{
    threeSets();
    QFile::remove(folder + u"kowalska korekta.ZEFO2007NG"_s);
    QFile::remove(folder + u"dav.ZEFO2007NG"_s);
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    const QString kowalska = u"70010112345_KOWALSKA-NOWAK_JAN MARIA"_s;

    // One of two files gone: the other stays listed, the taxpayer stays chosen.
    chooser->SelectTaxpayerByKey(kowalska);
    ASSERT_TRUE(waitForFiles({u"kowalska 2007"_s, u"kowalska korekta"_s}));
    // Row 1 is "kowalska korekta", the file removed above. Row 0 still exists on the disk.
    QTest::mouseClick(chooser->ListBox2->viewport(), Qt::LeftButton, {},
                      chooser->ListBox2->visualItemRect(chooser->ListBox2->item(1)).center());
    QTest::mouseClick(chooser->b_OK2, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Wybranego pliku nie ma już na dysku w zapamiętanej lokalizacji !"_s);
    EXPECT_TRUE(waitForFiles({u"kowalska 2007"_s}));
    EXPECT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    EXPECT_EQ(chooser->GetSelectedTaxpayerKey(), kowalska);

    // The taxpayer's only file gone: the taxpayer goes from the list too.
    chooser->SelectTaxpayerByKey(u"80020254321_DAVAREDA_JAN"_s);
    ASSERT_TRUE(waitForFiles({u"dav"_s}));
    // No click on the file is needed: "dav" is the sole file of this taxpayer and so is already
    // chosen.
    QTest::mouseClick(chooser->b_OK2, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_TRUE(waitForTaxpayers({u"Kowalska-Nowak Jan Maria"_s}));
    EXPECT_TRUE(waitForFiles({}));
    EXPECT_TRUE(chooser->isVisible());
}

TEST_F(SavedFormsChooser, DeleteAsksAndRemovesTheFile)
{
    threeSets();
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    chooser->SelectTaxpayerByKey(u"70010112345_KOWALSKA-NOWAK_JAN MARIA"_s);
    ASSERT_TRUE(waitForFiles({u"kowalska 2007"_s, u"kowalska korekta"_s}));
    chooser->ListBox2->setCurrentRow(0);
    const QString file = folder + u"kowalska 2007.ZEFO2007NG"_s;

    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    answers->enqueue(Questions::Button::No);
    QTest::mouseClick(chooser->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(file));
    answers->enqueue(Questions::Button::Yes);
    QTest::mouseClick(chooser->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[1].question.text, u"Czy usunąć plik: \""_s + file + u"\" ?"_s);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(waitForFiles({u"kowalska korekta"_s}));
}

TEST_F(SavedFormsChooser, AnEmptyIndexIsRebuiltWithItsProgressShown)
{
    threeSets();
    // With the index gone, the three saved files and the one added next can be listed again only
    // by reading the folder.
    QFile::remove(SavedFormsIndexFileName(u"ZEFO2007NG"_s));
    save(u"2006/stary.ZEFO2007NG"_s, u"1"_s, u"LIS"_s, u"ADAM"_s, false);
    // What the box shows while the rebuild runs.
    QStringList shown;
    // An interval of 0 fires whenever the event loop runs, so the timer sees the box during the
    // rebuild. It collects the different texts of the label, which afterwards must include the
    // path of the file in the sub-folder.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TForm_TrwaSynchronizacja* box = RebuildProgressBox())
            if (box->isVisible() && !shown.contains(box->Label1->text()))
                shown << box->Label1->text();
    });
    watch.start(0);
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s, u"Lis Adam"_s}));
    EXPECT_TRUE(shown.contains(folder + u"2006/stary.ZEFO2007NG"_s)) << qPrintable(shown.join(u'|'));
    // The box must be gone and the chooser usable again once the list is filled.
    EXPECT_EQ(RebuildProgressBox(), nullptr);
    EXPECT_TRUE(chooser->isEnabled());
}

TEST_F(SavedFormsChooser, AnIndexCutShortIsRebuiltFromTheFiles)
{
    threeSets();
    // Cut before the files of the last taxpayer it lists.
    const QString index = SavedFormsIndexFileName(u"ZEFO2007NG"_s);
    const QByteArray whole = fileBytes(index);
    const qsizetype cut = whole.lastIndexOf("[formul_");
    // Makes sure there are at least two file sections: with a single one the first and last
    // positions would be equal, and the cut would not leave one section whole and lose another.
    ASSERT_GT(cut, whole.indexOf("[formul_"));
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes past the cut leave "[form", a section header broken off in the middle. The
    // taxpayer's line near the top is still there, but the section of its files is not.
    f.write(whole.left(cut + 5));
    f.close();

    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    chooser->SelectTaxpayerByKey(u"80020254321_DAVAREDA_JAN"_s);
    EXPECT_TRUE(waitForFiles({u"dav"_s}));
    EXPECT_TRUE(SavedFormsIndexIsWhole(TFastMemIniFile(index)));
    // The rebuild starts by itself, without asking the user.
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(SavedFormsChooser, UpdatingTheListCanBeStoppedAndLeavesTheIndex)
{
    threeSets();
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    const QString index = SavedFormsIndexFileName(u"ZEFO2007NG"_s);
    // Taken before the new file is written. The file is saved unindexed, so only an update that
    // runs to its end can change these bytes.
    const QByteArray before = fileBytes(index);
    save(u"nowy.ZEFO2007NG"_s, u"2"_s, u"ZIELINSKA"_s, u"ANNA"_s, false);

    // "Przerwij" pressed as soon as the box stands.
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (TForm_TrwaSynchronizacja* box = RebuildProgressBox())
            QTest::mouseClick(box->BitBtn1, Qt::LeftButton);
    });
    stop.start(0);
    QTest::mouseClick(chooser->Button1, Qt::LeftButton);
    // Has to come before the second click, or the timer would press "Przerwij" in that update too.
    stop.stop();
    EXPECT_EQ(fileBytes(index), before);
    EXPECT_TRUE(chooser->isEnabled());

    // Not stopped, the list takes the new taxpayer.
    QTest::mouseClick(chooser->Button1, Qt::LeftButton);
    EXPECT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s, u"Zielinska Anna"_s}));
}

TEST_F(SavedFormsChooser, AnotherFolderIsKeptAndListed)
{
    threeSets();
    QTemporaryDir other;
    const QString otherFolder = other.path() + u'/';
    {
        // Written by hand because save() puts files in the first folder. The block ends the life
        // of the file object before the chooser reads the folder.
        TF3IFile file(otherFolder + u"x.ZEFO2007NG"_s, true);
        file.WriteStrings({u"ProjectSymbol=PIT37_12"_s, u"12=5"_s, u"9=WRONA"_s, u"10=EWA"_s}, true, QString(), false);
        file.SaveToDisk();
    }
    open();
    ASSERT_TRUE(waitForTaxpayers({u"Davareda Jan"_s, u"Kowalska-Nowak Jan Maria"_s}));
    QString asked;
    // Stands in for the folder dialog. Folder carries the current folder in and the chosen one
    // out, and true means that a choice was made.
    const ScopedHook browse(BrowseForFolderHook(), [&](QWidget*, const QString& Caption, QString& Folder) {
        asked = Caption + u'|' + Folder;
        Folder = other.path();
        return true;
    });
    QTest::mouseClick(chooser->b_Zmien, Qt::LeftButton);
    EXPECT_EQ(asked, u"Wybór foldera z plikami danych formularzy|"_s + folder);
    // The hook gave the path without a slash at the end; it is stored and shown with one.
    EXPECT_EQ(ReadDocumentsDir(false), otherFolder);
    EXPECT_EQ(chooser->l_Dir->text(), otherFolder);
    // Nobody indexed this file, so its taxpayer can be listed only after the new folder itself was
    // read.
    EXPECT_TRUE(waitForTaxpayers({u"Wrona Ewa"_s}));
}

TEST_F(SavedFormsChooser, ChoosingAnyFileRemembersTheTaxpayer)
{
    threeSets();
    QString file;
    bool anyFile = false;
    // The step is set up before ChooseSavedForms, which does not return until its dialog closes.
    // It then acts on that dialog from inside the modal loop.
    OnModal<TForm_WyborFormularza>([](TForm_WyborFormularza* w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->ListBox->count() == 2; }));
        w->SelectTaxpayerByKey(u"80020254321_DAVAREDA_JAN"_s);
        QTest::mouseClick(w->Button2, Qt::LeftButton);
    });
    ChooseSavedForms(file, anyFile);
    EXPECT_TRUE(anyFile);
    // The file chosen by itself for this taxpayer is still returned, next to the flag for any
    // file.
    EXPECT_EQ(file, folder + u"dav.ZEFO2007NG"_s);
    EXPECT_EQ(LastTaxpayerKey(), u"80020254321_DAVAREDA_JAN"_s);

    // The next chooser starts on that taxpayer.
    OnModal<TForm_WyborFormularza>([](TForm_WyborFormularza* w) {
        // One file in the list means Davareda, since Kowalska-Nowak has two. Nothing in this step
        // selects a taxpayer, so the choice comes from the remembered key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->ListBox2->count() == 1; }));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ChooseSavedForms(file, anyFile);
    // Both variables still hold the results of the first call, so this checks that a cancelled
    // chooser clears them.
    EXPECT_FALSE(anyFile);
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(SavedFormsChooser, TheSaveDialogRefusesBlanksAndKeepsTheNameAsTyped)
{
    // Act is captured by value: the step runs later, when the argument of this call no longer
    // exists.
    const auto run = [](const std::function<void(TForm_ZapisFormularza*)>& Act) {
        OnModal<TForm_ZapisFormularza>([Act](TForm_ZapisFormularza* d) {
            Act(d);
        });
    };
    QString name;
    run([this](TForm_ZapisFormularza* d) {
        EXPECT_EQ(d->e_Nazwa->text(), u"Kowalski"_s);
        EXPECT_EQ(d->l_Dir->text(), folder);
        d->e_Nazwa->selectAll();
        // Replaces the selected name with three blanks. Enter is refused with a message and the
        // dialog stays open with the blanks still in the edit, so "Nowak " typed next follows
        // them.
        QTest::keyClicks(d->e_Nazwa, u"   "_s);
        QTest::keyClick(d->e_Nazwa, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(d->e_Nazwa, u"Nowak "_s);
        QTest::mouseClick(d->b_OK2, Qt::LeftButton);
    });
    EXPECT_TRUE(AskSaveFormsName(u"Kowalski"_s, name));
    // Three blanks, the name and one blank: a name of blanks alone is refused, but an accepted one
    // is not trimmed.
    EXPECT_EQ(name, u"   Nowak "_s);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Nie wpisano nazwy dla formularzy"_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);

    run([](TForm_ZapisFormularza* d) { QTest::mouseClick(d->BitBtn4, Qt::LeftButton); });
    EXPECT_FALSE(AskSaveFormsName(u"Kowalski"_s, name));
    // The name accepted in the first run was still in the variable, so leaving the dialog this way
    // has to empty it.
    EXPECT_TRUE(name.isEmpty());
}

} // namespace
