/*
 * Shows taxpayers of the accounting-office data with a dependent list below, and turns the pick
 * into a filled TResultWyborPodatLubPrac. The base class owns the widgets, the typing delays and
 * the taxpayer list; a derived class supplies the lower list through LoadLowerList and
 * FilterLowerList. Raw "key=name" lines stay in string lists, and list items carry an index into
 * them, so filtering and sorting never disturb the link to the data. ChooseBRPerson creates the
 * window, restores the earlier pick, runs it, and reads the person's data lines only after it was
 * accepted.
 */
#include "imports/PodatList_Form.h"
#include "foundation/UCommand.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "foundation/QORIni.h"
#include "foundation/TStringList.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
QPushButton* makeButton(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(Name);
    b->setAutoDefault(false);
    return b;
}

QLabel* makeLabel(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

// Being single-shot, a timer that is started again while running counts from the beginning, so a
// burst of keystrokes ends in one timeout.
QTimer* makeTimer(QObject* Parent, const QString& Name, int Interval)
{
    auto* t = new QTimer(Parent);
    t->setObjectName(Name);
    t->setSingleShot(true);
    t->setInterval(Interval);
    return t;
}

// Keeps one value per line, with none skipped, because callers use the same index for the names
// and the lines.
QStringList valueParts(const QStringList& Lines)
{
    QStringList values;
    for (const QString& line : Lines)
        values.append(IniLineValue(line));
    return values;
}

// The lines of a person's section, each made a payer-data line.
QStringList dataLines(const QStringList& Lines)
{
    // Lines for which MakeBRDataLine gives an empty text are dropped, so positions here need not
    // match those in Lines.
    QStringList data;
    for (const QString& line : Lines)
        if (const QString made = MakeBRDataLine(IniLineName(line), IniLineValue(line)); !made.isEmpty())
            data.append(made);
    return data;
}
}   // namespace

TBRTaxpayerChooser::TBRTaxpayerChooser(QWidget* Owner) : TQORForm(Owner)
{
    setSizeGripEnabled(true);
    resize(560, 480);

    auto* layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(u"Splitter1"_s);
    // Neither half can be dragged down to nothing, so both lists stay reachable.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(u"Panel3"_s);
    Panel3->setMinimumHeight(120);
    auto* up = new QVBoxLayout(Panel3);
    up->setContentsMargins(0, 0, 0, 0);
    SearchPanel = new QWidget(Panel3);
    SearchPanel->setObjectName(u"SearchPanel"_s);
    auto* searchRow = new QHBoxLayout(SearchPanel);
    searchRow->setContentsMargins(0, 0, 0, 0);
    l_Szukaj = makeLabel(SearchPanel, u"l_Szukaj"_s, QString());
    e_Szukaj = new QLineEdit(SearchPanel);
    e_Szukaj->setObjectName(u"e_Szukaj"_s);
    l_Szukaj->setBuddy(e_Szukaj);
    searchRow->addWidget(l_Szukaj);
    searchRow->addWidget(e_Szukaj, 1);
    up->addWidget(SearchPanel);
    ListBox = new QListWidget(Panel3);
    ListBox->setObjectName(u"ListBox"_s);
    up->addWidget(ListBox, 1);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setMinimumHeight(80);
    auto* low = new QVBoxLayout(Panel1);
    low->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(u"Panel2"_s);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(0, 0, 0, 0);
    Label1 = makeLabel(Panel2, u"Label1"_s, QString());
    e_Szukaj2 = new QLineEdit(Panel2);
    e_Szukaj2->setObjectName(u"e_Szukaj2"_s);
    Label1->setBuddy(e_Szukaj2);
    b_OK2 = makeButton(Panel2, u"b_OK2"_s, QString());
    BitBtn4 = makeButton(Panel2, u"BitBtn4"_s, u"Zamknij"_s);
    row->addWidget(Label1);
    row->addWidget(e_Szukaj2, 1);
    row->addWidget(b_OK2);
    row->addWidget(BitBtn4);
    low->addWidget(Panel2);
    ListBox2 = new QListWidget(Panel1);
    ListBox2->setObjectName(u"ListBox2"_s);
    low->addWidget(ListBox2, 1);
    // Extra height is shared 3 to 2: of 100 added pixels the taxpayers get 60 and the lower list
    // 40.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);

    // Half a second after the last keystroke a list is filtered; the lower list is reloaded a
    // quarter of a second after the selection last changed, so running through the taxpayers with
    // an arrow key does not read files for each one.
    Timer1 = makeTimer(this, u"Timer1"_s, 500);
    Timer2 = makeTimer(this, u"Timer2"_s, 500);
    Timer3 = makeTimer(this, u"Timer3"_s, 250);

    // textEdited reports only typing by the user, not setText. The overload without arguments uses
    // the interval already set.
    connect(e_Szukaj, &QLineEdit::textEdited, Timer1, qOverload<>(&QTimer::start));
    connect(e_Szukaj2, &QLineEdit::textEdited, Timer2, qOverload<>(&QTimer::start));
    connectCommand(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        FilterTaxpayers();
    });
    connectCommand(Timer2, &QTimer::timeout, this, [this] {
        Timer2->stop();
        FilterLowerList();
    });
    connectCommand(Timer3, &QTimer::timeout, this, [this] {
        Timer3->stop();
        LoadLowerList();
    });
    // Another taxpayer by mouse or key: the lower list follows a moment later.
    connectCommand(ListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // Emptied at once, so that during the delay nobody can pick an entry belonging to the
        // previous taxpayer.
        ListBox2->clear();
        Timer3->start();
    });
    // Goes through the button, so a double click passes the same checks as pressing it.
    connect(ListBox2, &QListWidget::itemDoubleClicked, b_OK2, &QPushButton::click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    e_Szukaj->installEventFilter(this);
    e_Szukaj2->installEventFilter(this);
}

TBRTaxpayerChooser::~TBRTaxpayerChooser() = default;

void TBRTaxpayerChooser::SearchEntered(QLineEdit*) {}

// Lets the user move through a list while the cursor stays in its search field: Down in e_Szukaj2
// moves the selection in ListBox2. It also reports the focus to SearchEntered, on which
// TForm_PodatList bases its default button.
bool TBRTaxpayerChooser::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == e_Szukaj || Watched == e_Szukaj2) {
        if (Event->type() == QEvent::FocusIn)
            SearchEntered(static_cast<QLineEdit*>(Watched));
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            static const int moves[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
                                        Qt::Key_Home,   Qt::Key_Up,       Qt::Key_Down};
            // With Shift, Ctrl or Alt the key stays with the edit, so Shift+Home still selects
            // text. The keypad modifier is not tested, so keypad arrows are passed on too.
            const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
            if (plain && std::find(std::begin(moves), std::end(moves), key->key()) != std::end(moves)) {
                QListWidget* list = Watched == e_Szukaj ? ListBox : ListBox2;
                // The event queue takes ownership of a posted event, so it must be created with
                // new; the original cannot be posted, as it belongs to its sender.
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
                // Stops the edit from also acting on the key.
                return true;
            }
        }
    }
    return TQORForm::eventFilter(Watched, Event);
}

int TBRTaxpayerChooser::SelectedLineIndex(const QListWidget* List)
{
    const QListWidgetItem* item = List->currentItem();
    // The current item need not be selected: a list that receives the focus can make its first
    // item current without selecting it. Such an item does not count as a pick.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TBRTaxpayerChooser::SelectRow(QListWidget* List, int Row)
{
    // With signals blocked the selection handler does not clear ListBox2 or start Timer3, so a
    // caller that changes the taxpayer must load the lower list itself, as SelectTaxpayer does.
    const QSignalBlocker block(List);
    if (Row < 0 || Row >= List->count()) {
        List->clearSelection();
        List->setCurrentRow(-1);
        return;
    }
    List->setCurrentRow(Row);
    List->item(Row)->setSelected(true);
    List->scrollToItem(List->item(Row));
}

void TBRTaxpayerChooser::SetTaxpayerLines(const QStringList& Lines)
{
    // Lines and names are replaced together before filtering, since item indexes refer to both.
    FTaxpayerLines = Lines;
    FTaxpayerNames = valueParts(Lines);
    FilterTaxpayers();
}

QString TBRTaxpayerChooser::TaxpayerKey(int Index) const
{
    return Index >= 0 && Index < FTaxpayerLines.size() ? IniLineName(FTaxpayerLines.at(Index)) : QString();
}

QString TBRTaxpayerChooser::TaxpayerListText(int Index) const
{
    if (Index < 0 || Index >= FTaxpayerLines.size())
        return QString();
    return BRTaxpayerNumber(IniLineName(FTaxpayerLines.at(Index))) + u". "_s + FTaxpayerNames.value(Index);
}

// Rebuilds the upper list from the stored lines. The new items are unselected, so
// SelectedTaxpayerIndex gives -1 until one is picked.
void TBRTaxpayerChooser::FilterTaxpayers()
{
    const QString search = e_Szukaj->text().toUpper();
    QList<QListWidgetItem*> items;
    for (int i = 0; i < FTaxpayerNames.size(); ++i) {
        const QString key = IniLineName(FTaxpayerLines.value(i));
        // A key that is no plain folder name would lead outside the data folder.
        if (!IsBRFolderKey(key))
            continue;
        // Number and name are searched as one text without the ". " shown in the list: number
        // "0001" and name "Firma" are compared as "0001FIRMA". Both sides are in upper case, which
        // makes case irrelevant.
        const QString number = BRTaxpayerNumber(key);
        if (!search.isEmpty()
            && !TForm_UniversalListBox::MatchesFilter(search, number + FTaxpayerNames.at(i).toUpper()))
            continue;
        auto* item = new QListWidgetItem(number + u". "_s + FTaxpayerNames.at(i));
        item->setData(Qt::UserRole, i);
        items.append(item);
    }
    // Sorts by the shown text, which starts with the number; entries with equal text keep the
    // order of the file.
    std::stable_sort(items.begin(), items.end(), [](const QListWidgetItem* a, const QListWidgetItem* b) {
        return QString::compare(a->text(), b->text(), Qt::CaseInsensitive) < 0;
    });
    // Otherwise clearing a list with a selection would run the handler that empties the lower
    // list.
    const QSignalBlocker block(ListBox);
    ListBox->setUpdatesEnabled(false);
    ListBox->clear();
    for (QListWidgetItem* item : items)
        ListBox->addItem(item);
    ListBox->setUpdatesEnabled(true);
}

int TBRTaxpayerChooser::SelectedTaxpayerIndex() const { return SelectedLineIndex(ListBox); }

void TBRTaxpayerChooser::SelectTaxpayer(int Index)
{
    // Selecting the same taxpayer again changes nothing, so the lower list and its selection
    // survive. ChooseBRPerson depends on this when it selects by index and then by key.
    const QListWidgetItem* current = ListBox->currentItem();
    if (current && current->isSelected() && current->data(Qt::UserRole).toInt() == Index)
        return;
    // Stays -1 for a negative Index or a line hidden by the filter; the selection is then removed
    // and LoadLowerList runs with no taxpayer.
    int row = -1;
    for (int i = 0; i < ListBox->count() && Index >= 0; ++i)
        if (ListBox->item(i)->data(Qt::UserRole).toInt() == Index) {
            row = i;
            break;
        }
    SelectRow(ListBox, row);
    LoadLowerList();
}

void TBRTaxpayerChooser::SelectTaxpayerByKey(const QString& Key)
{
    // A key that is not among the lines leaves the present selection alone.
    for (int i = 0; i < FTaxpayerLines.size(); ++i)
        if (IniLineName(FTaxpayerLines.at(i)) == Key) {
            SelectTaxpayer(i);
            return;
        }
}

// ---- "Wybór podatnika lub pracownika"

TForm_PodatList::TForm_PodatList(QWidget* Owner) : TBRTaxpayerChooser(Owner)
{
    setObjectName(u"Form_PodatList"_s);
    l_Szukaj->setText(u"&Szukaj podatnika"_s);
    b_OK1 = makeButton(SearchPanel, u"b_OK1"_s, u"&Wybierz podatnika"_s);
    BitBtn2 = makeButton(SearchPanel, u"BitBtn2"_s, u"Zamknij"_s);
    // The buttons join the search row built by the base class, to the right of the edit.
    SearchPanel->layout()->addWidget(b_OK1);
    SearchPanel->layout()->addWidget(BitBtn2);
    Label1->setText(u"&Szukaj pracownika"_s);
    b_OK2->setText(u"Wybierz p&racownika"_s);

    connect(ListBox, &QListWidget::itemDoubleClicked, b_OK1, &QPushButton::click);
    connectCommand(b_OK1, &QPushButton::clicked, this, &TForm_PodatList::b_OK1Click);
    connectCommand(b_OK2, &QPushButton::clicked, this, &TForm_PodatList::b_OK2Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    LoadTaxpayers();
}

TForm_PodatList::~TForm_PodatList() = default;

void TForm_PodatList::SearchEntered(QLineEdit* Edit)
{
    // Enter then picks a taxpayer from the upper search field and an employee from the lower one.
    setDefaultButton(Edit == e_Szukaj ? b_OK1 : b_OK2);
}

void TForm_PodatList::setDefaultButton(QPushButton* Button)
{
    for (QPushButton* b : {b_OK1, b_OK2}) {
        b->setDefault(b == Button);
        // Auto-default is moved as well, because an auto-default button becomes the default
        // whenever it gets the focus.
        b->setAutoDefault(b == Button);
    }
}

void TForm_PodatList::LoadTaxpayers()
{
    if (!BRDataDir().isEmpty())
        SetTaxpayerLines(ReadBRSection(BRDataDir(), u"sPodat.ini"_s, u"nazwy"_s));
    else
        FilterTaxpayers();
}

int TForm_PodatList::SelectedEmployeeIndex() const { return SelectedLineIndex(ListBox2); }

void TForm_PodatList::LoadEmployees()
{
    // The lower half is hidden in this mode, so the employee file need not be read.
    if (FTaxpayersOnly)
        return;
    // Cleared first, so that without a selected taxpayer FilterEmployees empties the list.
    FEmployeeLines.clear();
    FEmployeeNames.clear();
    const int taxpayer = SelectedTaxpayerIndex();
    if (taxpayer >= 0) {
        FEmployeeLines =
            ReadBRSection(BRTaxpayerDir(IniLineName(FTaxpayerLines.value(taxpayer))), u"sPra.dta"_s, u"nazwy"_s);
        FEmployeeNames = valueParts(FEmployeeLines);
    }
    FilterEmployees();
}

// Items keep the order of the file. With an empty search text the row therefore equals the line
// index, which ChooseBRPerson uses to restore an employee by row.
void TForm_PodatList::FilterEmployees()
{
    if (FTaxpayersOnly)
        return;
    const QString search = e_Szukaj2->text().toUpper();
    const QSignalBlocker block(ListBox2);
    ListBox2->setUpdatesEnabled(false);
    ListBox2->clear();
    for (int i = 0; i < FEmployeeNames.size(); ++i) {
        if (!search.isEmpty() && !TForm_UniversalListBox::MatchesFilter(search, FEmployeeNames.at(i).toUpper()))
            continue;
        auto* item = new QListWidgetItem(FEmployeeNames.at(i));
        item->setData(Qt::UserRole, i);
        ListBox2->addItem(item);
    }
    ListBox2->setUpdatesEnabled(true);
}

void TForm_PodatList::SetTaxpayersOnly(bool Value)
{
    if (Value == FTaxpayersOnly)
        return;
    FTaxpayersOnly = Value;
    if (Value) {
        Panel1->hide();
        // Handle 1 is the one between the two halves; handle 0 of a QSplitter is never visible.
        Splitter1->handle(1)->hide();
        setDefaultButton(b_OK1);
    } else {
        b_OK1->setDefault(false);
        b_OK1->setAutoDefault(false);
        Panel1->show();
        Splitter1->handle(1)->show();
    }
}

void TForm_PodatList::b_OK1Click()
{
    const int taxpayer = SelectedTaxpayerIndex();
    if (taxpayer < 0) {
        Questions::message(u"Nie wybrano podatnika."_s, u"Uwaga !"_s, Questions::Kind::Warning);
        return;
    }
    // ChooseBRPerson tells an employee from a taxpayer by the lower selection, so one left over
    // would turn this pick into an employee.
    SelectRow(ListBox2, -1);
    if (!FSkipVariant) {
        const QStringList variants =
            ReadBRSection(BRTaxpayerDir(IniLineName(FTaxpayerLines.at(taxpayer))), u"danest.dta"_s, u"warianty"_s);
        // With no variant or just one there is nothing to ask: number "1" is taken, and the empty
        // name adds nothing to the caption.
        if (variants.size() < 2) {
            FVariantNo = u"1"_s;
            FVariantName.clear();
        } else {
            TStringList items;
            items.AddStrings(variants);
            const int chosen = ShowListBoxAtCursor(u"Wybierz \"wariant\" danych"_s, &items);
            // No variant was chosen; the window stays open for another try.
            if (chosen < 0)
                return;
            FVariantNo = IniLineName(variants.at(chosen));
            FVariantName = IniLineValue(variants.at(chosen));
        }
    }
    accept();
}

void TForm_PodatList::b_OK2Click()
{
    // Without both a taxpayer and an employee the window closes as cancelled, unlike b_OK1Click,
    // which shows a message and stays open.
    if (SelectedTaxpayerIndex() < 0 || SelectedEmployeeIndex() < 0) {
        reject();
        return;
    }
    accept();
}

bool ChooseBRPerson(TResultWyborPodatLubPrac& Choice, bool TaxpayersOnly, bool SkipVariant, QWidget* Owner)
{
    TForm_PodatList chooser(Owner);
    chooser.setWindowTitle(u"Wybór podatnika lub pracownika"_s);
    // The order matters: selecting the taxpayer loads the employees, only then can the employee's
    // row be selected, and once SetTaxpayersOnly(true) is set LoadEmployees does nothing.
    chooser.SelectTaxpayer(Choice.TaxpayerIndex);
    TBRTaxpayerChooser::SelectRow(chooser.ListBox2, Choice.EmployeeIndex);
    chooser.SetTaxpayersOnly(TaxpayersOnly);
    chooser.FSkipVariant = SkipVariant;
    // The taxpayer picked last, for whichever choice, wins over the one stored in Choice. If they
    // differ, the employees are loaded anew and the restored employee is no longer selected.
    if (!LastBRTaxpayerKey().isEmpty())
        chooser.SelectTaxpayerByKey(LastBRTaxpayerKey());
    if (chooser.exec() != QDialog::Accepted)
        return false;

    // Nothing has been written to Choice up to here, so both early returns leave it as it was.
    const int taxpayer = chooser.SelectedTaxpayerIndex();
    if (taxpayer < 0)
        return false;
    Choice.TaxpayerKey = IniLineName(chooser.FTaxpayerLines.at(taxpayer));
    Choice.TaxpayerDir = BRTaxpayerDir(Choice.TaxpayerKey);
    // Stays empty when SkipVariant is set and no employee is picked, as no section is read then.
    Choice.Data.clear();
    Choice.TaxpayerIndex = taxpayer;
    const int employee = chooser.SelectedEmployeeIndex();
    Choice.EmployeeIndex = employee;
    const QString taxpayerText = chooser.TaxpayerListText(taxpayer);
    if (employee >= 0) {
        if (!TaxpayersOnly)
            Choice.Caption = taxpayerText + u" / "_s + chooser.FEmployeeNames.value(employee);
        // The id names the section to read: the line "12=Nazwa" leads to "prac_12" in "prac.dta".
        // Variants belong to taxpayers only, so they are emptied here.
        Choice.EmployeeId = IniLineName(chooser.FEmployeeLines.value(employee));
        Choice.VariantNo.clear();
        Choice.VariantName.clear();
        Choice.Data = dataLines(
            ReadBRSection(Choice.TaxpayerDir, u"prac.dta"_s, u"prac_"_s + Choice.EmployeeId));
    } else {
        Choice.EmployeeId.clear();
        Choice.Caption = taxpayerText;
        Choice.VariantNo.clear();
        Choice.VariantName.clear();
        // Variant number "2" named "Firma" reads the section "wariant-2" and adds " / Firma" to
        // the caption.
        if (!SkipVariant) {
            Choice.VariantNo = chooser.FVariantNo;
            Choice.VariantName = chooser.FVariantName;
            if (!Choice.VariantName.isEmpty())
                Choice.Caption += u" / "_s + Choice.VariantName;
            Choice.Data = dataLines(
                ReadBRSection(Choice.TaxpayerDir, u"danest.dta"_s, u"wariant-"_s + Choice.VariantNo));
        }
    }
    // Set only after a completed pick, so a cancelled window does not change where the next one
    // opens.
    LastBRTaxpayerKey() = Choice.TaxpayerKey;
    return true;
}
