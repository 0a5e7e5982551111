/*
 * Two windows over the index of saved sets: a chooser that finds an existing data file by
 * taxpayer, and a small box that asks for the name to save under. The chooser reads the index into
 * line lists, shows filtered copies of them in two list boxes, and lets each shown row carry the
 * position of its line, which later leads back to the key or the path. Typing and taxpayer changes
 * act through single-shot timers, while commands call the same load and filter methods directly.
 * The index name, data extension and key to preselect must be set before the chooser is shown,
 * because the first show starts the loading. InstallSavedFormsServices hooks both windows and the
 * index update into the PIT window.
 */
#include "savedforms/WyborFormularza_Form.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "formengine/UFormUtils.h"
#include "foundation/UApliParams.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UPlacement.h"
#include "platform/Questions.h"
#include "pitwindow/PITWindow_Form.h"
#include "options/UFolderDialog.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;

namespace {
const QString kDirHint = u"To jest pełna ścieżka do folderu z plikami formularzy."_s;
const QString kChangeFolderHint = u"Mozna zmienić folder z plikami formularzy."_s;
const QString kFolderCaption = u"Wybór foldera z plikami danych formularzy"_s;
const QString kWarning = u"Uwaga !"_s;

QPushButton* makeButton(QWidget* Parent, const QString& Name, const QString& Text, const QString& Hint = QString())
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    // Qt makes a focused auto-default button the one Enter presses. With it off here, Enter keeps
    // going to the button a window marks as default.
    b->setAutoDefault(false);
    return b;
}

QLabel* makeLabel(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

// Calling start() on a timer that is already running begins its interval again, so a burst of
// events ends in one timeout after the last of them.
QTimer* makeTimer(QObject* Parent, const QString& Name, int Interval)
{
    auto* t = new QTimer(Parent);
    t->setObjectName(Name);
    t->setSingleShot(true);
    t->setInterval(Interval);
    return t;
}

// The lines that pass the search text of Edit into List, each carrying its line's index.
void fillFiltered(QListWidget* List, const QLineEdit* Edit, const QList<TIndexLine>& Lines, bool Sorted)
{
    const QString search = Edit->text().toUpper();
    QList<QListWidgetItem*> items;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const TIndexLine& line = Lines.at(i);
        // An empty search lets every line through. Otherwise key and display text are searched
        // together, both upper-cased beforehand because the comparison itself is case-sensitive.
        if (!search.isEmpty()
            && !TForm_WyborFormularza::MatchesSearchText(search, (line.Name + u'=' + line.Value).toUpper()))
            continue;
        auto* item = new QListWidgetItem(line.Value);
        // Filtering and sorting make the row differ from the position in Lines, so the position
        // travels with the item. With the lines "Nowak", "Adamska" sorted, row 0 shows "Adamska"
        // and carries 1.
        item->setData(Qt::UserRole, int(i));
        items.append(item);
    }
    // The sort is stable, so lines with equal display text keep their index order. Without Sorted
    // the rows follow the index.
    if (Sorted)
        std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem* a, const QListWidgetItem* b) {
            return QString::compare(a->text(), b->text(), Qt::CaseInsensitive) < 0;
        });
    List->setUpdatesEnabled(false);
    // Blocks itemSelectionChanged while the rows are replaced. For the taxpayer list that signal
    // would empty the file list and start Timer3 although the user picked nothing.
    const QSignalBlocker block(List);
    List->clear();
    for (QListWidgetItem* item : items)
        List->addItem(item);
    List->setUpdatesEnabled(true);
}

// Gives the position in the source list, not the row, or -1. A current item alone is not enough:
// an item can be current without being selected, and that counts as no choice.
int selectedIndex(const QListWidget* List)
{
    const QListWidgetItem* item = List->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void showException(const std::exception& E)
{
    Questions::message(ExceptionMessageText(E), u"UWAGA !"_s, Questions::Kind::Error);
}
}   // namespace

// ---- TChooserLowerPanel

void TChooserLowerPanel::SetHeight(int Value)
{
    // The height of a splitter child is set by the splitter, so the panel asks its parent to share
    // out the space anew. Outside a splitter, or for a value of zero or less, nothing happens.
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (!splitter || Value <= 0)
        return;
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // A height that would leave the upper half 120 pixels or less is ignored, not cut down. With
    // 400 in total, 280 is dropped, while 279 gives the sizes 121 and 279.
    if (total - Value <= 120)
        return;
    splitter->setSizes({total - Value, Value});
}

// ---- TForm_WyborFormularza

TForm_WyborFormularza::TForm_WyborFormularza(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_WyborFormularza"_s);
    setWindowTitle(u"Wybór zapisanych formularzy"_s);
    setFont(QFont(u"Arial"_s, 8));
    setSizeGripEnabled(true);
    setMinimumSize(566, 400);
    resize(566, 460);

    auto* layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(u"Splitter1"_s);
    // Neither half can be dragged shut; the minimum heights of 120 above and 60 below then limit
    // the splitter.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);
    buildTaxpayerHalf();
    buildFormsHalf();
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);

    // Half a second after the last keystroke in a search field its list is filtered; a quarter of
    // a second after the last change of taxpayer the files are read.
    Timer1 = makeTimer(this, u"Timer1"_s, 500);
    Timer2 = makeTimer(this, u"Timer2"_s, 500);
    Timer3 = makeTimer(this, u"Timer3"_s, 250);

    FormStorage1 = new TFormStorage(this);
    FormStorage1->setObjectName(u"FormStorage1"_s);
    FormStorage1->SetUseRegistry(true);
    FormStorage1->SetIniFileName(ApliParams()->GetKeyPath());
    FormStorage1->SetIniSection(u"OpenForm\\"_s);
    FormStorage1->SetPlacementOptions(0);
    // Refers to the Height property that TChooserLowerPanel declares, whose writer is SetHeight.
    // The panel's object name and the property name must stay in step with this text.
    FormStorage1->SetStoredProps({u"Panel1.Height"_s});
    FormStorage1->Loaded();

    l_Dir->setText(ReadDocumentsDir(false));
    connectControls();
}

// The upper half: the folder, the taxpayer search with its buttons, and the taxpayers.
void TForm_WyborFormularza::buildTaxpayerHalf()
{
    auto* upper = new QWidget(Splitter1);
    upper->setObjectName(u"Panel2"_s);
    upper->setMinimumHeight(120);
    auto* up = new QVBoxLayout(upper);
    up->setContentsMargins(0, 0, 0, 0);
    auto* dirRow = new QHBoxLayout;
    Label2 = makeLabel(upper, u"Label2"_s, u"Lokalizacja:"_s);
    Label2->setToolTip(kDirHint);
    l_Dir = makeLabel(upper, u"l_Dir"_s, QString());
    l_Dir->setWordWrap(true);
    l_Dir->setToolTip(kDirHint);
    dirRow->addWidget(Label2, 0, Qt::AlignTop);
    dirRow->addWidget(l_Dir, 1);
    up->addLayout(dirRow);
    auto* searchRow = new QHBoxLayout;
    l_Szukaj = makeLabel(upper, u"l_Szukaj"_s, u"Szukaj podatnika:"_s);
    e_Szukaj = new QLineEdit(upper);
    e_Szukaj->setObjectName(u"e_Szukaj"_s);
    e_Szukaj->setToolTip(u"Wpisz dowolną część nazwy szukanego podatnika"_s);
    l_Szukaj->setBuddy(e_Szukaj);
    Button2 = makeButton(upper, u"Button2"_s, u"&Dowolny plik"_s, u"Otwiera okno wyboru pliku z dysku"_s);
    Button1 = makeButton(upper, u"Button1"_s, u"&Aktualizuj listę"_s,
                         u"Aktualizuje listę podatników i formularzy jeśli użytkownik poza tym programem przenosił, "
                         u"kasował lub kopiował pliki formularzy."_s);
    b_Zmien = makeButton(upper, u"b_Zmien"_s, u"Zmień &folder"_s, kChangeFolderHint);
    searchRow->addWidget(l_Szukaj);
    searchRow->addWidget(e_Szukaj, 1);
    searchRow->addWidget(Button2);
    searchRow->addWidget(Button1);
    searchRow->addWidget(b_Zmien);
    up->addLayout(searchRow);
    ListBox = new QListWidget(upper);
    ListBox->setObjectName(u"ListBox"_s);
    up->addWidget(ListBox, 1);
}

// The lower half: the file search with its buttons, and the taxpayer's files.
void TForm_WyborFormularza::buildFormsHalf()
{
    Panel1 = new TChooserLowerPanel(Splitter1);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setMinimumHeight(60);
    auto* low = new QVBoxLayout(Panel1);
    low->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    Label1 = makeLabel(Panel1, u"Label1"_s, u"&Szukaj formularz:"_s);
    e_Szukaj2 = new QLineEdit(Panel1);
    e_Szukaj2->setObjectName(u"e_Szukaj2"_s);
    e_Szukaj2->setToolTip(u"Wpisz dowolną część nazwy szukanych danych"_s);
    Label1->setBuddy(e_Szukaj2);
    b_OK2 = makeButton(Panel1, u"b_OK2"_s, u"OK"_s);
    // The only default button of the window, so Enter in either search field acts as OK.
    b_OK2->setDefault(true);
    b_OK2->setAutoDefault(true);
    BitBtn4 = makeButton(Panel1, u"BitBtn4"_s, u"Zamknij"_s);
    BitBtn1 = makeButton(Panel1, u"BitBtn1"_s, u"&Usuń"_s, u"Nieodwracalnie usuwa plik formularzy z dysku i listy."_s);
    row->addWidget(Label1);
    row->addWidget(e_Szukaj2, 1);
    row->addWidget(b_OK2);
    row->addWidget(BitBtn4);
    row->addWidget(BitBtn1);
    low->addLayout(row);
    ListBox2 = new QListWidget(Panel1);
    ListBox2->setObjectName(u"ListBox2"_s);
    low->addWidget(ListBox2, 1);
}

void TForm_WyborFormularza::connectControls()
{
    // textEdited comes from the user's typing only, not from setText. Each keystroke restarts the
    // timer, so the filter runs once per pause.
    connect(e_Szukaj, &QLineEdit::textEdited, Timer1, qOverload<>(&QTimer::start));
    connect(e_Szukaj2, &QLineEdit::textEdited, Timer2, qOverload<>(&QTimer::start));
    connectCommand(Timer1, &QTimer::timeout, this, &TForm_WyborFormularza::FilterTaxpayers);
    connectCommand(Timer2, &QTimer::timeout, this, &TForm_WyborFormularza::FilterForms);
    connectCommand(Timer3, &QTimer::timeout, this, &TForm_WyborFormularza::LoadFormsOfTaxpayer);
    // A change of the taxpayer by mouse or key: the files follow a moment later.
    connectCommand(ListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // The old files go at once, so that OK cannot pair the new taxpayer with a file of the
        // previous one. Until Timer3 fires there is no file to select, and running through the
        // list with the arrow keys does not read the index at every step.
        ListBox2->clear();
        FileList.clear();
        Timer3->start();
    });
    connectCommand(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { b_OK2Click(); });
    connectCommand(b_OK2, &QPushButton::clicked, this, &TForm_WyborFormularza::b_OK2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(BitBtn1, &QPushButton::clicked, this, &TForm_WyborFormularza::DeleteSelectedFile);
    connectCommand(Button1, &QPushButton::clicked, this, &TForm_WyborFormularza::RebuildIndexAndReloadLists);
    connectCommand(b_Zmien, &QPushButton::clicked, this, &TForm_WyborFormularza::b_ZmienClick);
    connectCommand(Button2, &QPushButton::clicked, this, &TForm_WyborFormularza::RequestAnyFile);
    e_Szukaj->installEventFilter(this);
    e_Szukaj2->installEventFilter(this);
}

TForm_WyborFormularza::~TForm_WyborFormularza() = default;

// The first loading is done here and not in the constructor, since IndexName, DataExtension and
// PreselectKey are set on the finished object. m_Shown keeps a later show from loading again.
void TForm_WyborFormularza::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    if (m_Shown)
        return;
    m_Shown = true;
    // After the window is up, so that a rebuild's box can stand over it.
    QTimer::singleShot(0, this, GuardCommand([this] {
        if (LoadTaxpayers() && !PreselectKey.isEmpty())
            SelectTaxpayerByKey(PreselectKey);
    }));
}

// Lets the user move through a list while the cursor stays in its search field: the upper field
// drives the taxpayers, the lower one the files.
bool TForm_WyborFormularza::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == e_Szukaj || Watched == e_Szukaj2) && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        static const int moves[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
                                    Qt::Key_Home,   Qt::Key_Up,       Qt::Key_Down};
        // With Shift, Ctrl or Alt the key stays with the field, so selecting text with Shift+Home
        // still works there.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && std::find(std::begin(moves), std::end(moves), key->key()) != std::end(moves)) {
            QListWidget* list = Watched == e_Szukaj ? ListBox : ListBox2;
            // The event queue takes ownership of a posted event and deletes it, hence the new
            // object; the one passed in belongs to the caller.
            QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
            return true;
        }
    }
    return TQORForm::eventFilter(Watched, Event);
}

// Stopped, aborted and failed rebuilds all end as false, and a failure has already been shown
// here, so callers just return without a message of their own.
bool TForm_WyborFormularza::RebuildSavedFormsIndex(const QString& Folder)
{
    try {
        // The leading :: is needed: without it the name would mean this method, which takes only
        // the folder.
        return ::RebuildSavedFormsIndex(this, Folder, IndexName, DataExtension);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        showException(e);
        return false;
    }
}

// Reads the taxpayers and runs at most one rebuild if there are none or the index is incomplete.
// If the list is still empty after that rebuild, it is shown empty and the result is true. On
// false the list box keeps its rows, so a caller that has changed the folder must clear them
// itself.
bool TForm_WyborFormularza::LoadTaxpayers()
{
    try {
        TFastMemIniFile index(SavedFormsIndexFileName(IndexName));
        IndexTaxpayers = ReadIndexSection(index, QString::fromLatin1(kTaxpayersSection));
        // An index that cannot be read whole is made anew, as "Aktualizuj listę" does.
        if (IndexTaxpayers.isEmpty() || !SavedFormsIndexIsWhole(index)) {
            if (!RebuildSavedFormsIndex(ReadDocumentsDir(false)))
                return false;
            // The object still holds the text read before the rebuild, which wrote a new file;
            // without this the second reading would see the old lines.
            index.SyncWithFile();
            IndexTaxpayers = ReadIndexSection(index, QString::fromLatin1(kTaxpayersSection));
        }
    } catch (const std::exception& e) {
        showException(e);
        return false;
    }
    // Both lists must hold the same lines in the same order: the positions in the rows come from
    // TaxpayerList, but GetSelectedTaxpayerKey and SelectTaxpayerByKey use them with
    // IndexTaxpayers.
    TaxpayerList = IndexTaxpayers;
    FilterTaxpayers();
    return true;
}

void TForm_WyborFormularza::FilterTaxpayers()
{
    // This is also called directly, so a pending timeout is dropped to avoid filtering a second
    // time and losing a selection made since.
    Timer1->stop();
    fillFiltered(ListBox, e_Szukaj, TaxpayerList, true);
    // The refilled list has no selection and its signals were blocked, so the files of the former
    // taxpayer have to be removed here.
    ListBox2->clear();
    FileList.clear();
}

// Reads the files of the selected taxpayer from the index anew each time. With no selection, or
// when reading fails, FileList stays empty and FilterForms clears the lower list.
void TForm_WyborFormularza::LoadFormsOfTaxpayer()
{
    Timer3->stop();
    FileList.clear();
    const int index = SelectedTaxpayerIndex();
    if (index >= 0 && index < TaxpayerList.size()) {
        try {
            TFastMemIniFile ini(SavedFormsIndexFileName(IndexName));
            // The section is named after the key as the file holds it, so RawName is needed. A key
            // "50%" is stored as "50%25" and its files are under [formul_50%25]; the decoded name
            // would miss them.
            FileList = ReadIndexSection(ini, SavedFormsFileSection(TaxpayerList.at(index).RawName));
        } catch (const std::exception& e) {
            showException(e);
        }
    }
    FilterForms();
}

void TForm_WyborFormularza::FilterForms()
{
    Timer2->stop();
    // Unsorted: the files keep the order of the index.
    fillFiltered(ListBox2, e_Szukaj2, FileList, false);
    // A single hit is selected at once, so that OK works without a click in the list.
    if (ListBox2->count() == 1) {
        ListBox2->setCurrentRow(0);
        ListBox2->item(0)->setSelected(true);
    }
}

bool TForm_WyborFormularza::MatchesSearchText(const QString& Search, const QString& Candidate)
{
    QString cleaned = Candidate;
    // Blanks, quotes, commas, points, slashes and backticks are taken out of the candidate only.
    // "KOWALSKI, JAN" becomes "KOWALSKIJAN" and is found by "SKIJAN". Search is compared as
    // passed, in the same letter case.
    cleaned.remove(QRegularExpression(u"[ \",./`]"_s));
    return cleaned.contains(Search);
}

// Key is the decoded name. An unknown key changes nothing, and neither does a taxpayer hidden by
// the search text, as only the rows shown are looked through.
void TForm_WyborFormularza::SelectTaxpayerByKey(const QString& Key)
{
    const auto line = std::find_if(IndexTaxpayers.cbegin(), IndexTaxpayers.cend(),
                                   [&](const TIndexLine& L) { return L.Name == Key; });
    if (line == IndexTaxpayers.cend())
        return;
    const int wanted = int(line - IndexTaxpayers.cbegin());
    for (int i = 0; i < ListBox->count(); ++i) {
        if (ListBox->item(i)->data(Qt::UserRole).toInt() != wanted)
            continue;
        {
            // The selection signal would empty the file list and start Timer3; it is blocked
            // because the files are loaded directly below.
            const QSignalBlocker block(ListBox);
            ListBox->setCurrentRow(i);
            ListBox->item(i)->setSelected(true);
        }
        ListBox->scrollToItem(ListBox->item(i));
        LoadFormsOfTaxpayer();
        return;
    }
}

int TForm_WyborFormularza::SelectedTaxpayerIndex() const { return selectedIndex(ListBox); }

int TForm_WyborFormularza::SelectedFormIndex() const { return selectedIndex(ListBox2); }

QString TForm_WyborFormularza::GetSelectedFileName() const
{
    const int index = SelectedFormIndex();
    if (index < 0 || index >= FileList.size())
        return QString();
    // The stored path is passed still encoded, because the function decodes it. Passing Name would
    // decode twice: a file name part "%41" is stored as "%2541", and a second decoding would turn
    // it into "A".
    return SavedFormsStoredPathToFile(FileList.at(index).RawName, ReadDocumentsDir(false));
}

QString TForm_WyborFormularza::GetSelectedTaxpayerKey() const
{
    const int index = SelectedTaxpayerIndex();
    return index >= 0 && index < IndexTaxpayers.size() ? IndexTaxpayers.at(index).Name : QString();
}

// The taxpayer is checked first, as without one there are no files to pick. In the short wait
// after a change of taxpayer the second message can appear, since the file list is still empty.
bool TForm_WyborFormularza::checkSelection()
{
    if (SelectedTaxpayerIndex() < 0) {
        Questions::message(u"Nie wybrano podatnika."_s, kWarning, Questions::Kind::Error);
        return false;
    }
    if (SelectedFormIndex() < 0) {
        Questions::message(u"Nie wybrano formularza."_s, kWarning, Questions::Kind::Error);
        return false;
    }
    return true;
}

void TForm_WyborFormularza::b_OK2Click()
{
    if (!checkSelection())
        return;
    const QString file = GetSelectedFileName();
    if (!QFileInfo::exists(file)) {
        Questions::message(u"Wybranego pliku nie ma już na dysku w zapamiętanej lokalizacji !"_s, kWarning,
                           Questions::Kind::Error);
        try {
            // The file no longer exists, so this call only clears its entries from the index. The
            // window stays open with the lists read again.
            DeleteSavedFormsFile(file);
        } catch (const std::exception& e) {
            showException(e);
        }
        reloadFromIndex();
        return;
    }
    accept();
}

void TForm_WyborFormularza::reloadFromIndex()
{
    // The key must be taken before the lists are replaced, since filtering drops the selection it
    // is read from.
    const QString key = GetSelectedTaxpayerKey();
    try {
        TFastMemIniFile index(SavedFormsIndexFileName(IndexName));
        IndexTaxpayers = ReadIndexSection(index, QString::fromLatin1(kTaxpayersSection));
    } catch (const std::exception& e) {
        showException(e);
        return;
    }
    TaxpayerList = IndexTaxpayers;
    FilterTaxpayers();
    // A taxpayer that lost their last file is gone from the index: nothing stays chosen.
    SelectTaxpayerByKey(key);
}

void TForm_WyborFormularza::DeleteSelectedFile()
{
    if (!checkSelection())
        return;
    const QString file = GetSelectedFileName();
    if (Questions::ask(u"Czy usunąć plik: \"%1\" ?"_s.arg(file), kWarning, Questions::Button::Yes | Questions::Button::No,
                       Questions::Button::Yes, Questions::Kind::Question)
        != Questions::Button::Yes)
        return;
    try {
        if (!DeleteSavedFormsFile(file))
            Questions::message(u"Plik \"%1\" leży poza folderem z plikami formularzy i nie zostanie usunięty."_s.arg(file),
                               kWarning, Questions::Kind::Error);
    } catch (const std::exception& e) {
        showException(e);
    }
    // Runs after a refusal or an error too, so the lower list shows what the index now holds. The
    // upper list is not reloaded, and its selection stays.
    LoadFormsOfTaxpayer();
}

void TForm_WyborFormularza::RebuildIndexAndReloadLists()
{
    if (!RebuildSavedFormsIndex(ReadDocumentsDir(false)))
        return;
    if (!LoadTaxpayers())
        return;
    // LoadTaxpayers has left no taxpayer selected, so this empties the lower list and stops a
    // pending Timer3.
    LoadFormsOfTaxpayer();
    raise();
    activateWindow();
}

void TForm_WyborFormularza::b_ZmienClick()
{
    QString folder = ReadDocumentsDir(false);
    if (!BrowseForFolder(this, kFolderCaption, folder))
        return;
    SetUserDocumentsFolder(folder);
    // The folder is read back from the settings, so the label shows the one the other methods will
    // use.
    l_Dir->setText(ReadDocumentsDir(false));
    // Cleared before loading, because a stopped or failed load would otherwise leave rows of the
    // previous folder on show.
    ListBox->clear();
    ListBox2->clear();
    FileList.clear();
    if (LoadTaxpayers())
        LoadFormsOfTaxpayer();
    raise();
    activateWindow();
}

// Closes as accepted without checking the selection, so the caller must look at AnyFileRequested
// before it relies on a file name.
void TForm_WyborFormularza::RequestAnyFile()
{
    AnyFileRequested = true;
    accept();
}

// ---- Entry points

QString& LastTaxpayerKey()
{
    // Lives as long as the program and is handed out by reference, so callers can assign to it. It
    // starts empty, which means no preselection.
    static QString key;
    return key;
}

void ChooseSavedForms(QString& FileName, bool& AnyFileRequested, QWidget* Owner)
{
    // Both results are reset first, so a cancelled chooser leaves an empty name and false.
    FileName.clear();
    AnyFileRequested = false;
    TForm_WyborFormularza chooser(Owner);
    if (!Owner)
        AttachToMainForm(&chooser);
    chooser.IndexName = ProductKeyName();
    chooser.DataExtension = ProductDataFileExt();
    chooser.PreselectKey = LastTaxpayerKey();
    if (chooser.exec() != QDialog::Accepted)
        return;
    // Also runs when any file was asked for, so with no taxpayer selected the remembered key
    // becomes empty. Cancelling keeps the previous one.
    LastTaxpayerKey() = chooser.GetSelectedTaxpayerKey();
    FileName = chooser.GetSelectedFileName();
    AnyFileRequested = chooser.AnyFileRequested;
}

// ---- TForm_ZapisFormularza

TForm_ZapisFormularza::TForm_ZapisFormularza(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_ZapisFormularza"_s);
    setWindowTitle(u"Zapisz formularze"_s);
    setFont(QFont(u"Arial"_s, 8));
    auto* layout = new QVBoxLayout(this);
    auto* dirRow = new QHBoxLayout;
    Label2 = makeLabel(this, u"Label2"_s, u"Lokalizacja:"_s);
    l_Dir = makeLabel(this, u"l_Dir"_s, ReadDocumentsDir(false));
    l_Dir->setWordWrap(true);
    l_Dir->setToolTip(kDirHint);
    l_Dir->setMinimumWidth(320);
    dirRow->addWidget(Label2, 0, Qt::AlignTop);
    dirRow->addWidget(l_Dir, 1);
    layout->addLayout(dirRow);
    Label1 = makeLabel(this, u"Label1"_s, u"Zapisz pod nazwą:"_s);
    layout->addWidget(Label1);
    e_Nazwa = new QLineEdit(this);
    e_Nazwa->setObjectName(u"e_Nazwa"_s);
    e_Nazwa->setToolTip(u"Nazwa pliku formularzy (bez rozszerzenia!)"_s);
    Label1->setBuddy(e_Nazwa);
    layout->addWidget(e_Nazwa);
    auto* buttons = new QHBoxLayout;
    b_Zmien = makeButton(this, u"b_Zmien"_s, u"Zmień &folder"_s, kChangeFolderHint);
    b_OK2 = makeButton(this, u"b_OK2"_s, u"Zapisz"_s);
    b_OK2->setDefault(true);
    b_OK2->setAutoDefault(true);
    BitBtn4 = makeButton(this, u"BitBtn4"_s, u"Anuluj"_s);
    buttons->addWidget(b_Zmien);
    buttons->addStretch(1);
    buttons->addWidget(b_OK2);
    buttons->addWidget(BitBtn4);
    layout->addLayout(buttons);
    connectCommand(b_OK2, &QPushButton::clicked, this, &TForm_ZapisFormularza::b_OK2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(b_Zmien, &QPushButton::clicked, this, &TForm_ZapisFormularza::b_ZmienClick);
    e_Nazwa->setFocus();
}

void TForm_ZapisFormularza::b_OK2Click()
{
    // Trimming serves this test only; the text itself stays as typed. A name of nothing but blanks
    // keeps the window open.
    if (e_Nazwa->text().trimmed().isEmpty()) {
        Questions::message(u"Nie wpisano nazwy dla formularzy"_s, u"UWAGA !"_s, Questions::Kind::Information);
        return;
    }
    accept();
}

void TForm_ZapisFormularza::b_ZmienClick()
{
    QString folder = ReadDocumentsDir(false);
    if (!BrowseForFolder(this, kFolderCaption, folder))
        return;
    // The folder changes for the program at once and stays changed even if the save is then
    // cancelled.
    SetUserDocumentsFolder(folder);
    l_Dir->setText(ReadDocumentsDir(false));
}

bool AskSaveFormsName(const QString& DefaultName, QString& Name, QWidget* Owner)
{
    Name.clear();
    TForm_ZapisFormularza dialog(Owner);
    if (!Owner)
        AttachToMainForm(&dialog);
    dialog.e_Nazwa->setText(DefaultName);
    // The proposed name is selected whole, so typing replaces it.
    dialog.e_Nazwa->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Name = dialog.e_Nazwa->text();
    return true;
}

void InstallSavedFormsServices()
{
    TPITWindowServices& services = PITWindowServices();
    // An empty result has two meanings, told apart by UseFileDialog: true asks for the ordinary
    // file dialog, false means the user cancelled.
    services.ChooseSavedForms = [](QWidget* Owner, bool& UseFileDialog) {
        QString file;
        ChooseSavedForms(file, UseFileDialog, Owner);
        return file;
    };
    services.AskSaveFormsName = [](QWidget* Owner, const QString& DefaultName) {
        QString name;
        // The returned bool can be dropped: the window refuses blank names, so an empty name can
        // only mean it was cancelled.
        AskSaveFormsName(DefaultName, name, Owner);
        return name;
    };
    services.UpdateSavedFormsIndex = [](const QString& FileName, const QString& IndexName) {
        // The set is saved by now; an index that cannot be written must not make it look
        // otherwise, so the failure is told, not passed on.
        try {
            ::UpdateSavedFormsIndex(FileName, IndexName);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            showException(e);
        }
    };
}
