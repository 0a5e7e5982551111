/*
 * Builds the settings page for the program's folders and for the place where the parameters
 * themselves are kept. The constructor lays out one row per folder, adds a collapsible group for
 * the parameter files, and loads the stored values before connecting the signals. OnUse first
 * checks the folders that were typed anew; a bad one throws, so nothing has been written by then.
 * It then stores the folders, runs the accounting-office lookup again, and last sets where the
 * parameters are kept.
 */
#include "options/FoldersParams_Frame.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "options/UFolderDialog.h"
#include "imports/UBRData.h"

using namespace Qt::StringLiterals;

namespace {
// Two sections, each tied to its own store number: 0 for the first, 1 for the second. Loading and
// OnUse both set the store before touching a section, so reading and writing use the same place.
const QString kUserFolders = u"UserFolders"_s;
const QString kFolders = u"Folders"_s;

// Gives an empty string when the stored value is an invalid QVariant, which leaves the edit blank.
QString sectionValue(const QString& Section, const QString& Name)
{
    return ApliParams()->ReadSectionValue(Section, Name).toString();
}

// A folder edit with its browse button, in a row of Grid.
QLineEdit* folderRow(QWidget* Parent, QGridLayout* Grid, int Row, const QString& Name, const QString& Caption,
                     const QString& BrowseText)
{
    auto* label = new QLabel(Caption, Parent);
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    label->setBuddy(edit);
    auto* browse = new QToolButton(Parent);
    browse->setObjectName(Name + u"Button"_s);
    browse->setText(u"..."_s);
    // The dialog starts from the text now in the edit, and the edit changes only when
    // BrowseForFolder returns true. The pointers are captured by value because the locals of
    // folderRow are gone by the time of the click.
    connectCommand(browse, &QToolButton::clicked, Parent, [Parent, edit, BrowseText] {
        QString folder = edit->text();
        if (BrowseForFolder(Parent, BrowseText, folder))
            edit->setText(folder);
    });
    // Each folder takes two grid rows, the caption above the edit and its button: Row 3 puts the
    // label in grid row 6 and the other two in row 7.
    Grid->addWidget(label, Row * 2, 0, 1, 2);
    Grid->addWidget(edit, Row * 2 + 1, 0);
    Grid->addWidget(browse, Row * 2 + 1, 1);
    // All three widgets carry the name of the edit as a property, which is how hideRow finds them
    // again.
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(browse)})
        w->setProperty("folderRow", Name);
    return edit;
}

// Whether a file can be made in Folder: tried, since rights alone do not tell (a folder of a
// read-only disk, of the system's own).
bool canWriteIn(const QString& Folder)
{
    // Opening the QTemporaryFile creates it under a unique name made from the X's; its destructor
    // removes it, so the trial leaves no file behind.
    QTemporaryFile probe(QDir(Folder).filePath(u"zefo-XXXXXX"_s));
    return probe.open();
}

// A folder typed anew that the program cannot use is told, with the edit to mend it, and the
// page keeps nothing. A folder left as it was stored is not asked about.
void checkTypedFolder(QLineEdit* Edit, const QString& Stored, bool Written)
{
    // Blanks at either end do not count as a change. An empty edit passes, and so does a disabled
    // one, whose text is not in use: UpdateEnabling disables the parameter folders when the
    // registry or the default place is chosen.
    const QString folder = Edit->text().trimmed();
    if (folder.isEmpty() || folder == Stored.trimmed() || !Edit->isEnabled())
        return;
    QString fault;
    if (!QFileInfo(folder).isDir())
        fault = u"Folder \"%1\" nie istnieje !"_s;
    else if (Written && !canWriteIn(folder))
        fault = u"W folderze \"%1\" nie można zapisywać plików !"_s;
    if (fault.isEmpty())
        return;
    // The edit is made ready before the throw, since nothing after it runs; the exception also
    // leaves OnUse.
    Edit->setFocus();
    Edit->selectAll();
    throw EQORError(fault.arg(folder));
}

// Hides the caption, edit and button of one row. The edit stays alive with its loaded text, and
// OnUse still reads it.
void hideRow(QWidget* Page, const QString& Name)
{
    for (QWidget* w : Page->findChildren<QWidget*>())
        if (w->property("folderRow").toString() == Name)
            w->hide();
}
}   // namespace

void RegisterFoldersParamsDefaults()
{
    // The name is joined on without a separator, so GetPersonalFolder must return a path that ends
    // in one.
    ApliParams()->SetSectionDefault(u"DocumentsDir_def"_s, GetPersonalFolder() + u"Dokumenty ZAv/"_s);
}

TFrame_FoldersParams::TFrame_FoldersParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_FoldersParams"_s);
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Foldery"_s);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    e_DocDir = folderRow(this, grid, 0, u"e_DocDir"_s, u"Folder dokumentów:"_s,
                         u"Wybór foldera z plikami danych formularzy"_s);
    e_DefDir = folderRow(this, grid, 1, u"e_DefDir"_s, u"Folder wzorów dokumentów:"_s,
                         u"Folder wzorów dokumentów:"_s);
    e_CorDir = folderRow(this, grid, 2, u"e_CorDir"_s, u"Folder gotowych korekt wydruków:"_s,
                         u"Folder gotowych korekt wydruków:"_s);
    e_BRDir = folderRow(this, grid, 3, u"e_BRDir"_s, u"Folder z programem Biuro Rachunkowe QOR:"_s,
                        u"Wskaż folder z programam Biuro Rachunkowe QOR"_s);
    e_BRDataDir = folderRow(this, grid, 4, u"e_BRDataDir"_s, u"Folder danych programu Biuro Rachunkowe QOR:"_s,
                            u"Wskaż folder z danymi programu Biuro Rachunkowe QOR"_s);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    // These two folders cannot be changed on the page, but they are loaded and written back with
    // the others; removing the rows would mean changing both of those places too.
    hideRow(this, u"e_DefDir"_s);
    hideRow(this, u"e_CorDir"_s);

    b_advenced = new QPushButton(u"Zaawansowane >>"_s, this);
    b_advenced->setObjectName(u"b_advenced"_s);
    // Push buttons in a QDialog are auto-default, so without this Enter could open the advanced
    // group instead of confirming the dialog.
    b_advenced->setAutoDefault(false);
    layout->addWidget(b_advenced, 0, Qt::AlignLeft);

    p_Advenced = new QGroupBox(this);
    p_Advenced->setObjectName(u"p_Advenced"_s);
    auto* adv = new QGridLayout(p_Advenced);
    auto* rg = new QGroupBox(u"Parametry programu są przechowywane w:"_s, p_Advenced);
    rg->setObjectName(u"rg_parApp"_s);
    auto* rgLayout = new QHBoxLayout(rg);
    rg_parApp_Registry = new QRadioButton(u"&1. Rejestrach"_s, rg);
    rg_parApp_Registry->setObjectName(u"rg_parApp_0"_s);
    rg_parApp_Files = new QRadioButton(u"&2. Plikach"_s, rg);
    rg_parApp_Files->setObjectName(u"rg_parApp_1"_s);
    rgLayout->addWidget(rg_parApp_Registry);
    rgLayout->addWidget(rg_parApp_Files);
    adv->addWidget(rg, 0, 0, 1, 3);
    l_UserAppDataDir = new QLabel(u"Folder pliku z parametrami użytkownika:"_s, p_Advenced);
    c_DefUserAppDataDir = new QCheckBox(u"Domyślny - w \"Dane aplikacji\" dla użytkownika"_s, p_Advenced);
    c_DefUserAppDataDir->setObjectName(u"c_DefUserAppDataDir"_s);
    e_UserAppDataDir = new QLineEdit(p_Advenced);
    e_UserAppDataDir->setObjectName(u"e_UserAppDataDir"_s);
    SpeedButton1 = new QToolButton(p_Advenced);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"?"_s);
    l_LocalAppDataDir = new QLabel(u"Folder pliku z parametrami dla wszystkich użytkowników:"_s, p_Advenced);
    c_DefLocalAppDataDir =
        new QCheckBox(u"Domyślny - w \"Dane aplikacji\" dla wszystkich użytkowników"_s, p_Advenced);
    c_DefLocalAppDataDir->setObjectName(u"c_DefLocalAppDataDir"_s);
    e_LocalAppDataDir = new QLineEdit(p_Advenced);
    e_LocalAppDataDir->setObjectName(u"e_LocalAppDataDir"_s);
    SpeedButton2 = new QToolButton(p_Advenced);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    SpeedButton2->setText(u"?"_s);
    adv->addWidget(l_UserAppDataDir, 1, 0, 1, 2);
    adv->addWidget(c_DefUserAppDataDir, 2, 0, 1, 2);
    adv->addWidget(e_UserAppDataDir, 3, 0);
    adv->addWidget(SpeedButton1, 3, 1);
    adv->addWidget(l_LocalAppDataDir, 4, 0, 1, 2);
    adv->addWidget(c_DefLocalAppDataDir, 5, 0, 1, 2);
    adv->addWidget(e_LocalAppDataDir, 6, 0);
    adv->addWidget(SpeedButton2, 6, 1);
    adv->setColumnStretch(0, 1);
    layout->addWidget(p_Advenced);
    // Collapsed at first; b_advencedClick opens it. Its controls are loaded and saved whether it
    // is open or not.
    p_Advenced->hide();
    layout->addStretch(1);

    // Loading.
    const TApliParams* params = ApliParams();
    // The stores must be set before the first sectionValue call below, which reads from them.
    ApliParams()->SetSectionStore(kUserFolders, 0);
    ApliParams()->SetSectionStore(kFolders, 1);
    e_DocDir->setText(sectionValue(kUserFolders, u"DocumentsDir_def"_s));
    e_DefDir->setText(sectionValue(kFolders, u"DefinitionsDir_def"_s));
    e_CorDir->setText(sectionValue(kFolders, u"CorrectsDir_def"_s));
    e_BRDir->setText(sectionValue(kFolders, u"BRDir"_s));
    e_BRDataDir->setText(sectionValue(kFolders, u"BRDataDir"_s));
    (params->ToIniFile() ? rg_parApp_Files : rg_parApp_Registry)->setChecked(true);
    c_DefUserAppDataDir->setChecked(params->IniFileInUserAppDataFolder());
    e_UserAppDataDir->setText(params->UserIniFileDir());
    c_DefLocalAppDataDir->setChecked(params->IniFileInLocalAppDataFolder());
    e_LocalAppDataDir->setText(params->LocalIniFileDir());
    // Called by hand because the toggled signals are connected only further down, so setting the
    // buttons above has not updated the edits.
    UpdateEnabling();

    connectCommand(b_advenced, &QPushButton::clicked, this, &TFrame_FoldersParams::b_advencedClick);
    connectCommand(SpeedButton1, &QToolButton::clicked, this, &TFrame_FoldersParams::SpeedButton1Click);
    connectCommand(SpeedButton2, &QToolButton::clicked, this, &TFrame_FoldersParams::SpeedButton2Click);
    // Switching between the two radio buttons toggles both, so UpdateEnabling runs twice; it works
    // only from the current state, so the second run changes nothing.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rg_parApp_Registry, rg_parApp_Files,
                                                                      c_DefUserAppDataDir, c_DefLocalAppDataDir})
        connectCommand(b, &QAbstractButton::toggled, this, &TFrame_FoldersParams::UpdateEnabling);
}

// A folder can be typed only when parameters go to files and its own "default" box is clear. With
// files chosen, the user box ticked and the common one clear, only e_LocalAppDataDir is open.
// Hence OnUse checks just the folders that can be typed.
void TFrame_FoldersParams::UpdateEnabling()
{
    const bool files = rg_parApp_Files->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(l_UserAppDataDir), static_cast<QWidget*>(l_LocalAppDataDir),
                       static_cast<QWidget*>(c_DefUserAppDataDir), static_cast<QWidget*>(c_DefLocalAppDataDir)})
        w->setEnabled(files);
    e_UserAppDataDir->setEnabled(files && !c_DefUserAppDataDir->isChecked());
    e_LocalAppDataDir->setEnabled(files && !c_DefLocalAppDataDir->isChecked());
}

// isVisible also depends on the parents being shown, which holds whenever the button can be
// clicked, so here it tells the state of the group itself.
void TFrame_FoldersParams::b_advencedClick() { p_Advenced->setVisible(!p_Advenced->isVisible()); }

void TFrame_FoldersParams::SpeedButton1Click()
{
    Questions::message(GetAppDataFolder(), u"Aktualny folder danych aplikacji użytkownika:"_s,
                       Questions::Kind::Information);
}

void TFrame_FoldersParams::SpeedButton2Click()
{
    Questions::message(GetCommonAppDataFolder(), u"Aktualny folder danych aplikacji użytkowników:"_s,
                       Questions::Kind::Information);
}

// All the checks stand before the first write, because any of them may throw; a write moved above
// them could leave the page half saved. Each compares with the value still stored, which also
// requires that order.
bool TFrame_FoldersParams::OnUse()
{
    TApliParams* params = ApliParams();
    // The documents and parameters folders are written to, the office's only read.
    checkTypedFolder(e_DocDir, sectionValue(kUserFolders, u"DocumentsDir_def"_s), true);
    checkTypedFolder(e_BRDir, sectionValue(kFolders, u"BRDir"_s), false);
    checkTypedFolder(e_BRDataDir, sectionValue(kFolders, u"BRDataDir"_s), false);
    checkTypedFolder(e_UserAppDataDir, params->UserIniFileDir(), true);
    checkTypedFolder(e_LocalAppDataDir, params->LocalIniFileDir(), true);
    params->SetSectionStore(kUserFolders, 0);
    params->WriteSectionValue(kUserFolders, u"DocumentsDir_def"_s, e_DocDir->text());
    params->SetSectionStore(kFolders, 1);
    params->WriteSectionValue(kFolders, u"DefinitionsDir_def"_s, e_DefDir->text());
    params->WriteSectionValue(kFolders, u"CorrectsDir_def"_s, e_CorDir->text());
    params->WriteSectionValue(kFolders, u"BRDir"_s, e_BRDir->text());
    params->WriteSectionValue(kFolders, u"BRDataDir"_s, e_BRDataDir->text());
    // The flag is cleared after the new office folders are written and before FindBRFolders is
    // called, so the lookup starts afresh with the values just saved.
    BRSearched() = false;
    FindBRFolders();
    // The place of the parameters is set only after the folder sections above have been written.
    params->SetToIniFile(rg_parApp_Files->isChecked());
    params->SetIniFileInUserAppDataFolder(c_DefUserAppDataDir->isChecked());
    params->SetIniFileInLocalAppDataFolder(c_DefLocalAppDataDir->isChecked());
    params->SetUserIniFileDir(e_UserAppDataDir->text());
    params->SetLocalIniFileDir(e_LocalAppDataDir->text());
    return true;
}

void RegisterFoldersParamsPage()
{
    RegisterParamsPage<TFrame_FoldersParams>();
    RegisterFoldersParamsDefaults();
    // Templates and print corrections share one default folder beside the program. As with the
    // documents folder, GetExeDir must return a path ending in a separator.
    const QString definitions = GetExeDir() + u"Wzory dokumentów ZAv/"_s;
    ApliParams()->SetSectionDefault(u"DefinitionsDir_def"_s, definitions);
    ApliParams()->SetSectionDefault(u"CorrectsDir_def"_s, definitions);
}
