/*
 * Reads the monthly PIT-5 and PIT-5L forms of one or two persons and makes annual returns with
 * attachments from them. The dialog settles the files and the manner of filing; ReadSource then
 * takes the PESEL, the forms and the monthly advances of a person in that order. MapDocument
 * gathers most amounts in arrays indexed 0 for the taxpayer and 1 for the spouse. WriteResults
 * moves them into the documents after both persons are read, because the spouse's form can still
 * change the filing mode. Run archives and deletes exports only after a successful reading.
 */
#include "imports/UImportPUZZLE.h"
#include "foundation/UCommand.h"

#include "formengine/UFormUtils.h"
#include "formengine/UFormulRoutines.h"
#include "foundation/QORIni.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/PrivateFile.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "imports/UBRData.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A row holds one grammatical case, a column one person: 0 the taxpayer, 1 the spouse, 2 the
// couple. replaceWord finds a word in any column and answers from the same row, so the case of the
// sentence is kept.
const std::array<TPersonWordRow, 3>& PersonWordForms()
{
    static const std::array<TPersonWordRow, 3> forms{{
        {u"podatnik", u"małżonek", u"małżeństwo"},
        {u"podatnika", u"małżonka", u"małżeństwa"},
        {u"podatnikowi", u"małżonkowi", u"małżeństwu"},
    }};
    return forms;
}

namespace {

// Just ASCII letters and digits make up a word; a Polish letter, like a space or a tag bracket,
// ends it.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isUpper(QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; }

// The capitals of the word found are carried over: for person 1, "podatnika" gives "małżonka",
// "Podatnika" gives "Małżonka" and "PODATNIKA" gives "MAŁŻONKA". A word not in the table comes
// back as it was.
QString replaceWord(const QString& Word, int Person)
{
    const QString lower = Word.toLower();
    for (const TPersonWordRow& row : PersonWordForms())
        for (const char16_t* form : row)
            if (lower == QString::fromUtf16(form)) {
                QString out = QString::fromUtf16(row[size_t(Person)]);
                if (Word.size() >= 2 && isUpper(Word[0]) && isUpper(Word[1]))
                    return out.toUpper();
                if (!Word.isEmpty() && isUpper(Word[0]))
                    out[0] = out[0].toUpper();
                return out;
            }
    return Word;
}

} // namespace

QString ReplacePersonWords(const QString& Text, int Person)
{
    // The couple's column is not offered here: a person other than 0 or 1 leaves the text as it
    // is.
    if (Person != 0 && Person != 1)
        return Text;
    QString out;
    QString word;
    for (QChar c : Text) {
        if (isWordChar(c)) {
            word.append(c);
            continue;
        }
        out += replaceWord(word, Person);
        word.clear();
        out.append(c);
    }
    // The last word has no character after it to trigger the replacement in the loop, so it is
    // handled here.
    out += replaceWord(word, Person);
    return out;
}

QString FormatAmountText(Currency Amount, int Decimals)
{
    return Amount.format(Decimals, false).replace(u',', u'.');
}

namespace {

const Currency kTol = Currency::fromRaw(10);   // 0.001 zloty
// What the archive of imported exports is read up to: several exports of the largest size read.
constexpr qint64 kMaxArchiveBytes = 4 * MaxIniFileBytes;

// Zero, negative amounts and anything up to the tolerance count as absent; a single grosz, 0.01,
// counts as an amount.
bool aboveZero(Currency A) { return A > kTol; }

// An amount of the export: empty is 0; anything that is not an amount ends the import.
Currency amountOf(const QString& Text)
{
    if (Text.isEmpty())
        return Currency();
    const auto value = ParseImportAmount(Text);
    if (!value)
        throw EQORError(u"'%1' nie jest poprawną wartością liczbową."_s.arg(Text));
    return *value;
}

Currency fieldAmount(const QStringList& Fields, int FieldNo) { return amountOf(FirstCommaValue(Fields, FieldNo)); }

// Check boxes are kept as bits in 16-bit words: box 4 is bit 4 of word 0, value 16, and box 17
// would be bit 1 of word 1.
TCheckWords box(int Box)
{
    TCheckWords words{};
    words[size_t(Box / 16)] |= quint16(1u << (Box % 16));
    return words;
}

QString numbered(const QString& Pattern, int N)
{
    QString text;
    FormatCounterText(Pattern, N, text);
    return text;
}

// Adds to what the field already holds, for fields where the amounts of both persons meet.
void addMoney(TDoc* Doc, quint16 FieldNo, Currency Amount)
{
    if (Doc)
        Doc->SetMoney(FieldNo, ReadDocMoney(*Doc, FieldNo) + Amount);
}

// An amount that is not above zero is not written at all, so it neither puts a 0 in an empty field
// nor overwrites a value. A null document is accepted, as in the other small writers here.
void setMoney(TDoc* Doc, quint16 FieldNo, Currency Amount)
{
    if (Doc && aboveZero(Amount))
        Doc->SetMoney(FieldNo, Amount);
}

void setText(TDoc* Doc, quint16 FieldNo, const QString& Text)
{
    if (Doc && !Text.isEmpty())
        Doc->SetQuotedText(FieldNo, Text);
}

// Text after the text already there, joined with ", ".
void appendText(TDoc* Doc, quint16 FieldNo, const QString& Text)
{
    if (!Doc || Text.isEmpty())
        return;
    const QString there = ReadDocText(*Doc, FieldNo);
    Doc->SetQuotedText(FieldNo, there.isEmpty() ? Text : there + u", "_s + Text);
}

// Runs in parallel with kIdFields: the key at a position names the form field at the same
// position, so "data_ur" is field 8. An entry added to one list needs its partner in the other.
const char* const kIdKeys[] = {"NIP",   "urzadskarb", "nazwisko", "imie1",  "data_ur",
                               "kraj",  "woj",        "powiat",   "gmina",  "ulica",
                               "nr_domu", "nr_lok",   "miejsc",   "kod_p",  "poczta"};
constexpr int kIdFields[] = {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// The report shows plain text (it escapes every line, since most come from outside
// data): the emphasis of these texts is left out, their words stay.
void addReport(const QString& Html)
{
    QString plain;
    bool inTag = false;
    // Everything from '<' to the next '>' is dropped, so texts passed in may use '<' for tags
    // alone; a bare one would swallow the words after it.
    for (QChar c : Html) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag)
            plain.append(c);
    }
    AddReportLine(plain);
}

// Worded for the taxpayer. Callers pass it through ReplacePersonWords, which turns "podatnika"
// into the spouse's word when the amount is the spouse's; checkBText is used the same way.
QString checkAText(Currency Amount)
{
    return u"<b><font color=Red>UWAGA !</font> Wystapiła kwota "_s + FormatAmountText(Amount, 2)
           + u"zł. odliczenia od dochodu <u>podatnika</u>, "_s + u"która powinna być umieszczona w załaczniku PIT/O. "_s
           + u"Ponieważ importowane dane nie zawierają szczegółowych informacji o rodzaju odliczenia program nie "_s
           + u"może umieścić tej kwoty w załączniku. Należy pamiętać o uzupełnieniu załącznika PIT/O !</b><br>"_s;
}

QString checkBText(Currency Amount, const QString& Form)
{
    return u"<b><font color=Red>UWAGA !</font> W danych <u>podatnika</u> wystapiła kwota "_s
           + FormatAmountText(Amount, 2)
           + u"zł. zwiększająca podstawe opodatkowania/zmniejszająca stratę z tyt.utraty praw do zwolnienia i ulg "
             u"inwestycyjnych."_s
           + u"Ponieważ importowane dane nie zawierają szczegółowych informacji o rodzaju kwoty program nie "_s
           + u"może umieścić tej kwoty w odpowiednim polu podatnika na "_s + Form + u". Należy pamiętać o uzupełnieniu "_s
           + Form + u" !</b><br>"_s;
}

} // namespace

// ---- The dialog

TForm_ImportPUZZLE::TForm_ImportPUZZLE(QWidget* Parent) : TForm_Import2006(Parent)
{
    setObjectName(u"Form_ImportPUZZLE"_s);
    setWindowTitle(u"PIT-36/36L na podstawie TaxPro lub Puzzle"_s);
    // The documents are always made; the person options of last year's import do not apply.
    for (QWidget* w : std::initializer_list<QWidget*>{l_DaneZony, c_DaneZony, l_ZamienDane, c_ZamienDane, l_ZDanychMal,
                                                      c_ZDanychMal, c_NewFormul, b_pokaz})
        w->hide();
    // A hidden box can still be checked, so these are cleared too; code that reads them then sees
    // no option the user cannot see.
    c_DaneZony->setChecked(false);
    c_ZamienDane->setChecked(false);
    c_ZDanychMal->setChecked(false);

    // The file edit is a choice among the exports, never typed into.
    disconnect(e_FileNameBrowse, nullptr, this, nullptr);
    // Whatever the base class connected to this dialog is dropped before the new connections are
    // made; otherwise one click could run two handlers.
    disconnect(b_Imp, nullptr, this, nullptr);
    // The lambdas call virtual methods, so a derived dialog's own b_ImpClick and ChooseForEdit
    // take effect though the connection is made in this constructor.
    connectCommand(b_Imp, &QPushButton::clicked, this, [this] { b_ImpClick(); });
    Label1->setText(u"Podatnik z TaxPro/Puzzle"_s);
    e_FileName->setReadOnly(true);
    e_FileName->setToolTip(u"Plik eksportowany z programu TaxPro/Puzzle"_s);
    e_FileNameBrowse->setToolTip(u"Wybór [F2]"_s);
    e_FileNameBrowse->setObjectName(u"e_FileNameBrowse"_s);
    connectCommand(e_FileNameBrowse, &QToolButton::clicked, this, [this] { ChooseForEdit(e_FileName); });

    auto* grid = qobject_cast<QGridLayout*>(layout());
    FBody = new QVBoxLayout;
    // In the rows of the hidden options.
    grid->addLayout(FBody, 2, 0, 6, 1);
    auto option = [&](QCheckBox*& Box, const QString& Name, const QString& Text, const QString& Hint) {
        Box = new QCheckBox(Text, this);
        Box->setObjectName(Name);
        Box->setToolTip(Hint);
        FBody->addWidget(Box);
        // Uses clicked, which setChecked does not emit, so clearing the other boxes does not start
        // this handler again. The boxes exclude one another, but a checked one can be cleared too;
        // with none checked the filing is that of one person.
        connectCommand(Box, &QCheckBox::clicked, this, [this, Box] {
            if (Box->isChecked())
                for (QCheckBox* other : {c_CzyWspolne, c_CzyOsobne, c_CzySamotne})
                    if (other != Box)
                        other->setChecked(false);
            UpdatePersonControls();
        });
    };
    option(c_CzyWspolne, u"c_CzyWspolne"_s, u"Tworzenie wspólnych zeznań małżonków"_s,
           u"Utworzy wspólne zeznanie PIT-36"_s);
    option(c_CzyOsobne, u"c_CzyOsobne"_s, u"Tworzenie osobnych zeznań małżonków"_s,
           u"Utworzy osobne zeznania PIT-36, o ile wybrano plik danych dla małżonka."_s);
    option(c_CzySamotne, u"c_CzySamotne"_s, u"Tworzenie zeznania osoby samotnie wychowującej dzieci"_s,
           u"Utworzy PIT-36 dla osoby rozliczającej na zasadach dla osób samotnie wychowujących dzieci."_s);
    l_FileName_mal = new QLabel(u"Małżonek z TaxPro/Puzzle"_s, this);
    l_FileName_mal->setObjectName(u"l_FileName_mal"_s);
    e_FileName_mal = AddFileEdit(l_FileName_mal, u"e_FileName_mal"_s,
                                 u"Plik eksportowany z programu TaxPro/Puzzle - dla małżonka"_s, e_FileName_malBrowse);
    ScanPuzzleExports();
}

TForm_ImportPUZZLE::~TForm_ImportPUZZLE() = default;

// Puts a label and, under it, a read-only edit with its button into FBody, and hands the button
// back through the reference. A negative At appends them; At 0 makes the label item 0 and the edit
// row item 1, pushing the rest down.
QLineEdit* TForm_ImportPUZZLE::AddFileEdit(QLabel* Label, const QString& Name, const QString& Hint, QToolButton*& Button,
                                           int At)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Name);
    edit->setReadOnly(true);
    edit->setToolTip(Hint);
    // The filter gives the edit its Enter and F2 keys.
    edit->installEventFilter(this);
    Button = new QToolButton(this);
    Button->setObjectName(Name + u"Browse"_s);
    Button->setText(u"..."_s);
    Button->setToolTip(u"Wybór [F2]"_s);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(Button);
    if (At < 0) {
        FBody->addWidget(Label);
        FBody->addLayout(row);
    } else {
        FBody->insertWidget(At, Label);
        FBody->insertLayout(At + 1, row);
    }
    connectCommand(Button, &QToolButton::clicked, this, [this, edit] { ChooseForEdit(edit); });
    return edit;
}

bool TForm_ImportPUZZLE::ChooseForEdit(QLineEdit* Edit)
{
    return ChoosePuzzleExport(Edit);
}

void TForm_ImportPUZZLE::showEvent(QShowEvent* Event)
{
    // Not last year's file dialog: the choice of the exports.
    QDialog::showEvent(Event);
    // A dialog can be shown more than once; the list opens by itself just the first time.
    if (FShowDone)
        return;
    FShowDone = true;
    UpdatePersonControls();
    // The zero timer holds the list back until the show event has been handled. Leaving the list
    // without a choice then rejects the whole dialog, as there is nothing to import.
    if (FTaxpayerFile.isEmpty())
        QTimer::singleShot(0, this, GuardCommand([this] {
            if (!ChoosePuzzleExport(e_FileName))
                reject();
        }));
}

bool TForm_ImportPUZZLE::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* edit = qobject_cast<QLineEdit*>(Watched);
    // Enter presses the import button and F2 opens the chooser of the edit that has the focus.
    // Returning true stops the key here, so the dialog does not act on it a second time.
    if (edit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            b_Imp->click();
            return true;
        }
        if (key == Qt::Key_F2) {
            ChooseForEdit(edit);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Empty when there is no data folder. ScanPuzzleExports then lists nothing and ArchiveAndDelete
// touches nothing.
QString TForm_ImportPUZZLE::PuzzleFolder()
{
    if (BRDataDir().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(BRFileName(BRDataDir(), u"PUZZLE"_s));
}

// Lists the exports worth offering: those with at least one form dated November or December 2007
// and with a taxpayer's name. The files are opened never to be written, as this is just a look at
// them.
void TForm_ImportPUZZLE::ScanPuzzleExports()
{
    FPuzzleFiles.clear();
    const QString folder = PuzzleFolder();
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    dir.setNameFilters({u"1*.DTA"_s});
    // A link could stand for a file elsewhere, which the import would then delete.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    for (const QString& name : dir.entryList()) {
        const QString path = folder + name;
        QString description;
        try {
            TQORIniFile ini(path, iniNeverWrite);
            const int count = ini.ReadInteger(u"Formularze"_s, u"Count"_s, 0);
            bool offered = false;
            // Stops at the first form that fits, since one is enough for the file to be offered.
            for (int n = 1; n <= count && !offered; ++n) {
                const QString date = ini.ReadString(u"Form_"_s + QString::number(n), u"Date"_s, QString());
                offered = date == u"01112007"_s || date == u"01122007"_s;
            }
            description = ini.ReadString(u"podatnik"_s, u"nazwa"_s, QString());
            if (!offered || description.isEmpty())
                continue;
            TStringList ident;
            ident.SetCommaText(ini.ReadString(u"podatnik"_s, u"ident"_s, QString()));
            // The second part is shown only when the identifier has exactly two parts; otherwise
            // the name stands alone.
            if (ident.Count() == 2)
                description += u" (nip:"_s + ident[1] + u')';
        } catch (const EAbort&) {
            continue;   // the user stopped waiting for a locked file
        }
        // Kept as a name=value line. ChoosePuzzleExport and ArchiveAndDelete take the path back
        // with IniLineName, and the value is what the user reads.
        FPuzzleFiles.append(path + u'=' + description);
    }
}

// The items are added in the order of FPuzzleFiles, one for one, so the index chosen in the list
// serves for both. Leaving the list without a choice returns false and keeps the file chosen
// before.
bool TForm_ImportPUZZLE::ChoosePuzzleExport(QLineEdit* Edit)
{
    if (FPuzzleFiles.isEmpty()) {
        Questions::message(u"Nie znalałem danych z programu TaxPro/Puzzle !\n\nNapierw z programu TaxPro/Puzzle eksportuj "
                           u"dane dla programu Biuro Rachunkowe QOR."_s,
                           u"UWAGA !"_s, Questions::Kind::Error);
        return false;
    }
    // Any edit other than the spouse's is treated as the taxpayer's.
    const bool spouse = Edit == e_FileName_mal;
    QString& file = spouse ? FSpouseFile : FTaxpayerFile;
    TStringList items;
    // Stays -1, no line preselected, when this person has no file yet or it is not in the list.
    int current = -1;
    for (const QString& line : FPuzzleFiles) {
        const QString path = IniLineName(line);
        if (path == file)
            current = items.Count();
        items.Add(QFileInfo(path).fileName() + u" - "_s + IniLineValue(line));
    }
    QString text;
    const int chosen = ShowListBoxBelowControlText(
        Edit, u"Wybór danych dla "_s + (spouse ? u"małżonka"_s : u"podatnika"_s) + u" z programu TaxPro/Puzzle"_s,
        &items, current, text);
    if (chosen < 0 || chosen >= FPuzzleFiles.size())
        return false;
    file = IniLineName(FPuzzleFiles.at(chosen));
    Edit->setText(items[chosen]);
    return true;
}

// Follows the check boxes: the spouse's controls are usable for joint and separate returns, and
// separate returns name husband and wife instead of taxpayer and spouse. Disabling the controls
// does not clear a file already chosen.
void TForm_ImportPUZZLE::UpdatePersonControls()
{
    const bool spouse = c_CzyWspolne->isChecked() || c_CzyOsobne->isChecked();
    e_FileName_mal->setEnabled(spouse);
    e_FileName_malBrowse->setEnabled(spouse);
    l_FileName_mal->setEnabled(spouse);
    const bool separate = c_CzyOsobne->isChecked();
    Label1->setText(separate ? u"Mąż z TaxPro/Puzzle"_s : u"Podatnik z TaxPro/Puzzle"_s);
    l_FileName_mal->setText(separate ? u"Żona z TaxPro/Puzzle"_s : u"Małżonek z TaxPro/Puzzle"_s);
}

void TForm_ImportPUZZLE::b_ImpClick()
{
    if (FTaxpayerFile.isEmpty()) {
        Questions::message(u"Wybierz dane do importowania."_s, u"UWAGA !"_s, Questions::Kind::Information);
        e_FileName->setFocus();
        return;
    }
    // One export for both would bring the same person's amounts in twice. The taxpayer's file is
    // known to be set here, so an empty spouse's file never matches.
    if (FTaxpayerFile == FSpouseFile) {
        Questions::message(u"Dla podatnika i małżonka wybrano te same dane !."_s, u"UWAGA !"_s, Questions::Kind::Error);
        e_FileName_mal->setFocus();
        return;
    }
    accept();
}

// A cancelled dialog or a failed reading returns before the archive step, so the exports stay
// where they are and can be imported again.
bool TForm_ImportPUZZLE::Run()
{
    if (exec() != QDialog::Accepted || !ReadSource())
        return false;
    ArchiveAndDelete(FTaxpayerFile);
    ArchiveAndDelete(FSpouseFile);
    return true;
}

// Null means that no file was chosen for the person, which ReadSource takes as the end of the
// persons and not as an error.
std::unique_ptr<TQORIniFile> TForm_ImportPUZZLE::OpenPersonSource(int Person)
{
    const QString& file = Person == 1 ? FTaxpayerFile : FSpouseFile;
    if (file.isEmpty())
        return nullptr;
    // Read only: the cached copy must never write a deleted export back.
    return std::make_unique<TQORIniFile>(file, iniNeverWrite);
}

// Copies kwota01 to kwota12 into twelve fields in a row and returns their sum: with First 249 they
// fill 249 to 260. A missing document or section gives zero and writes nothing, while a missing
// month counts as 0.
Currency TForm_ImportPUZZLE::ReadMonths(TQORIniFile& Ini, TDoc* Doc, const QString& Section, int First, bool ZeroAsEmpty)
{
    if (!Doc || !Ini.SectionExists(Section))
        return Currency();
    // This is a state of the document, not an argument of SetMoney, so it must be back at true on
    // both ways out, also when amountOf throws halfway through the year.
    Doc->ZeroAsEmpty = ZeroAsEmpty;
    Currency sum;
    try {
        for (int m = 1; m <= 12; ++m) {
            const Currency amount =
                amountOf(Ini.ReadString(Section, u"kwota"_s + QString::number(m).rightJustified(2, u'0'), QString()));
            Doc->SetMoney(quint16(First + m - 1), amount);
            sum += amount;
        }
    } catch (...) {
        Doc->ZeroAsEmpty = true;
        throw;
    }
    Doc->ZeroAsEmpty = true;
    return sum;
}

// Changes the filing mode in the middle of the reading and brings field 1005 of the documents
// already in FDocs into line with it.
void TForm_ImportPUZZLE::SetSourceMode(quint8 Mode)
{
    if (Mode == FSourceMode)
        return;
    FSourceMode = Mode;
    // Documents made before the change carry the mode they were made with; a set whose
    // returns disagree on it would be computed in two ways.
    if (FDocs)
        for (int i = 0; i < FDocs->Count(); ++i)
            FDocs->GetDoc(i)->SetQuotedText(1005, QString::number(FSourceMode));
}

namespace {

// The taxpayer's key in the accounting-office data: by the export's identifier among the
// codes, else the folder the export names.
QString personKey(TQORIniFile& F, const QStringList& Codes)
{
    // The code lines are key=identifier, compared without regard to case. An export with an
    // identifier that is not listed gives an empty key; the folder name is used only when there is
    // no identifier at all.
    const QString ident = F.ReadString(u"podatnik"_s, u"ident"_s, QString());
    if (ident.isEmpty())
        return F.ReadString(u"podatnik"_s, u"subfolder"_s, QString());
    for (const QString& line : Codes)
        if (IniLineValue(line).compare(ident, Qt::CaseInsensitive) == 0)
            return IniLineName(line);
    return QString();
}

}   // namespace

bool TForm_ImportPUZZLE::ReadSource()
{
    FError.clear();
    // The modes are 1 for one person, 2 for a single parent, 3 for a joint return and 4 for
    // separate returns. MapDocument may still change the mode when a PIT-5L turns up.
    FSourceMode = 1;
    if (c_CzyWspolne->isChecked())
        FSourceMode = 3;
    else if (c_CzyOsobne->isChecked())
        FSourceMode = 4;
    else if (c_CzySamotne->isChecked())
        FSourceMode = 2;
    FHousing.fill(Currency());
    const QStringList codes = ReadBRSection(BRDataDir(), u"sPodat.ini"_s, u"kody"_s);
    try {
        for (int person = 1; person <= 2; ++person) {
            // The spouse is read only for joint or separate returns, even if a file is still
            // chosen for them.
            if (person == 2 && !c_CzyWspolne->isChecked() && !c_CzyOsobne->isChecked())
                break;
            const std::unique_ptr<TQORIniFile> f = OpenPersonSource(person);
            if (!f)
                break;
            ReadPersonPesel(person, personKey(*f, codes));
            const QString lastSymbol = ReadPersonForms(person, *f);
            // Must follow ReadPersonForms, which makes the documents that the months are written
            // into and returns the symbol that decides which one is meant.
            ReadPersonAdvances(person, *f, lastSymbol);
        }
        // Waits until both persons are in, so the mode and the set of returns are settled before
        // amounts are placed.
        WriteResults();
    } catch (const EQORError& e) {
        // An unreadable amount thrown by amountOf ends here: its message is kept in FError, and
        // the false result stops Run before it archives.
        FError = e.text();
        return false;
    }
    return true;
}

// The person's PESEL from the variant of their data (the only one, or the one chosen).
void TForm_ImportPUZZLE::ReadPersonPesel(int person, const QString& key)
{
    // A key from an export names a folder inside the data folder, nothing else.
    const QString taxpayerDir = BRTaxpayerDir(key);
    // Without a folder the PESEL is left out and the import goes on.
    if (taxpayerDir.isEmpty())
        return;
    const QStringList variants = ReadBRSection(taxpayerDir, u"DANEST.DTA"_s, u"warianty"_s);
    QString variant;
    // With no variant listed, or just one, number 1 is taken without asking. From two on the user
    // chooses, and leaving the list empty-handed leaves the PESEL out.
    if (variants.size() < 2)
        variant = u"1"_s;
    else {
        TStringList items;
        items.AddStrings(variants);
        const int chosen = ShowListBoxAtCursor(person == 1 ? u"Wybierz \"wariant\" danych podatnika"_s
                                                           : u"Wybierz \"wariant\" danych małżonka"_s,
                                               &items);
        if (chosen >= 0)
            variant = IniLineName(variants.at(chosen));
    }
    if (variant.isEmpty())
        return;
    for (const QString& line : ReadBRSection(taxpayerDir, u"DANEST.DTA"_s, u"wariant-"_s + variant))
        if (IniLineName(line).compare(u"pesel"_s, Qt::CaseInsensitive) == 0) {
            if (!IniLineValue(line).isEmpty())
                FPayerData.append(QString::number(person) + u"_pesel="_s + IniLineValue(line));
            // The first pesel line decides, even when its value is empty.
            break;
        }
}

// The PIT-5 and PIT-5L of November and December 2007 among the person's forms, mapped;
// the symbol of the last form listed is given back.
QString TForm_ImportPUZZLE::ReadPersonForms(int person, TQORIniFile& f)
{
    const int count = f.ReadInteger(u"Formularze"_s, u"Count"_s, 0);
    QString lastSymbol;
    for (int n = 1; n <= count; ++n) {
        const QString section = u"Form_"_s + QString::number(n);
        const QString symbol = f.ReadString(section, u"symbol"_s, QString());
        const QString date = f.ReadString(section, u"date"_s, QString());
        // Noted before the filters below, so a form of another month or kind counts as the last
        // one too.
        lastSymbol = symbol;
        // Dates are ddMMyyyy: in 01122007 the year is the four characters from index 4, and "0112"
        // stands for the first of December.
        if (date.mid(4, 4) != u"2007"_s)
            continue;
        QString kind;
        const bool pit5 = symbol == u"PIT5_15"_s, pit5l = symbol == u"PIT5L_3"_s;
        if (!pit5 && !pit5l)
            continue;
        if (date.startsWith(u"0111"_s))
            kind = symbol + u"_listopad"_s;
        else if (date.startsWith(u"0112"_s))
            kind = symbol + u"_grudzien"_s;
        else
            continue;
        // A spouse's PIT-5 for December thus becomes "PIT5_15_grudzien_mal", which MapDocument
        // takes apart again.
        if (person == 2)
            kind += u"_mal"_s;
        TStringList lines;
        f.ReadSectionValues(section, lines);
        QStringList fields;
        for (int i = 0; i < lines.Count(); ++i) {
            const QString& line = lines[i];
            // Form fields are the keys beginning with P; the letter is cut off, so P31 becomes
            // field 31. Other keys, such as symbol and date, are left out.
            if (line.isEmpty() || line[0].toUpper() != u'P')
                continue;
            fields.append(IniLineName(line).mid(1) + u'=' + QuoteTransferText(IniLineValue(line)));
        }
        MapDocument(fields, symbol, kind);
    }
    return lastSymbol;
}

// The monthly advances and interest of the last form into the person's annual return,
// with the PESEL; the advances are kept as due.
void TForm_ImportPUZZLE::ReadPersonAdvances(int person, TQORIniFile& f, const QString& lastSymbol)
{
    const int r = person - 1;
    Currency advances;
    const QString pesel = f.ReadString(u"DaneIdent"_s, u"PESEL"_s, QString());
    // The sum of the advances is kept for the check at the end, while that of the interest is not
    // needed. Zero advances are written with ZeroAsEmpty off, zero interest with it on.
    auto months = [&](TDoc* Doc, int Advances, int Interest, int PeselField) {
        advances = ReadMonths(f, Doc, u"ZALICZKI"_s, Advances, false);
        ReadMonths(f, Doc, u"ODSETKI"_s, Interest, true);
        if (Doc && !pesel.isEmpty())
            Doc->SetQuotedText(quint16(PeselField), pesel);
    };
    // In a joint return the spouse's months follow the taxpayer's twelve in the same document: 249
    // + 12 = 261 and 225 + 12 = 237. With separate returns the spouse has a document of their own
    // and uses the taxpayer's field numbers.
    if (lastSymbol == u"PIT5_15"_s) {
        if (person == 1)
            months(FPIT36[0], 249, 225, 12);
        else if (FSourceMode == 3)
            months(FPIT36[0], 261, 237, 25);
        else
            months(FPIT36[1], 249, 225, 12);
    } else if (lastSymbol == u"PIT5L_3"_s)
        months(FPIT36L[size_t(r)], 89, 77, 10);
    // The year's sum replaces what MapDocument added up from the forms. A source without monthly
    // amounts gives zero here, and the sum from the forms stands.
    if (!advances.isZero())
        FAdvanceDue[size_t(r)] = advances;
}

// Kind is the form symbol, the month and, for the spouse, "_mal". A November form gives nothing
// but its advance due; a December form makes the return if needed and brings the business rows,
// the amounts of the year and the identification data. Amounts are added, not set, so several
// forms of one person accumulate.
void TForm_ImportPUZZLE::MapDocument(const QStringList& Fields, const QString& Symbol, const QString& Kind)
{
    Q_UNUSED(Symbol);
    const bool spouseKind = Kind.endsWith(u"_mal"_s);
    const size_t r = spouseKind ? 1 : 0;
    // Cuts the four characters of "_mal", so both persons share the branches below and differ by r
    // alone.
    const QString base = spouseKind ? Kind.chopped(4) : Kind;
    auto identification = [&](const QString& Prefix) {
        for (size_t i = 0; i < std::size(kIdFields); ++i)
            AddPayerValue(Fields, kIdFields[i], Prefix + QLatin1StringView(kIdKeys[i]));
    };
    auto add = [&](Currency& Acc, int FieldNo) { Acc += fieldAmount(Fields, FieldNo); };

    if (base == u"PIT5_15_listopad"_s) {
        add(FAdvanceDue[r], 53);
        return;
    }
    if (base == u"PIT5L_3_listopad"_s) {
        add(FAdvanceDue[r], 32);
        return;
    }
    if (base == u"PIT5_15_grudzien"_s) {
        if (!spouseKind) {
            if (!FPIT36[0])
                FPIT36[0] = MakeDoc(u"PIT36_12"_s, u"PIT36_12"_s, {});
            if (FPIT36L[1]) {
                if (FSourceMode == 3)
                    SetSourceMode(4);
                FPIT36[0]->SetCheckBits(6, box(1));
            } else {
                // Field 6 tells the manner of filing: box 1 for one person or separate returns,
                // box 4 for a single parent, box 2 for a joint return.
                switch (FSourceMode) {
                case 1: case 4: FPIT36[0]->SetCheckBits(6, box(1)); break;
                case 2: FPIT36[0]->SetCheckBits(6, box(4)); break;
                case 3: FPIT36[0]->SetCheckBits(6, box(2)); break;
                case 6: FPIT36[0]->SetCheckBits(6, box(3)); break;
                default: break;
                }
            }
        } else {
            // Only separate returns give the spouse a document. In a joint one the spouse's
            // amounts wait at index 1 until WriteJointSpouse puts them into the taxpayer's return.
            if (FSourceMode == 4 && !FPIT36[1])
                FPIT36[1] = MakeDoc(u"PIT36_12"_s, u"PIT36_12_M"_s, {});
            if (FPIT36[1])
                FPIT36[1]->SetCheckBits(6, box(1));
        }
        // The form has four business blocks of nine fields each; MapBusinessRow gets the number of
        // a block's first field.
        for (int b : {64, 73, 82, 91})
            MapBusinessRow(Fields, b, int(r));
        add(FAcc31[r], 31);
        add(FAcc32[r], 32);
        add(FAcc34[r], 34);
        add(FAcc35[r], 35);
        FText36[r] = FirstCommaValue(Fields, 36);
        add(FAcc37[r], 37);
        FText38[r] += FirstCommaValue(Fields, 38);
        add(FAcc39[r], 39);
        add(FAcc40[r], 40);
        add(FAcc43[r], 43);
        add(FAcc46[r], 46);
        add(FAcc48[r], 48);
        FText49[r] += FirstCommaValue(Fields, 49);
        add(FAcc50[r], 50);
        add(FAdvanceDue[r], 52);
        // Fields 142 and 143 are added to 135 and 136. The two sums later go to 565 and 566, or to
        // 608 and 609 for the spouse in a joint return.
        add(FAcc135[r], 135);
        add(FAcc135[r], 142);
        add(FAcc136[r], 136);
        add(FAcc136[r], 143);
        identification(spouseKind ? u"2_"_s : u"1_"_s);
        return;
    }
    if (base == u"PIT5L_3_grudzien"_s) {
        if (!FPIT36L[r])
            FPIT36L[r] = MakeDoc(u"PIT36L_4"_s, spouseKind ? u"PIT36L_4_M"_s : u"PIT36L_4"_s, {});
        // A PIT-36L cannot be part of a joint or single-parent return, so joint filing becomes
        // separate and single-parent filing becomes that of one person.
        if (FSourceMode == 3)
            SetSourceMode(4);
        else if (FSourceMode == 2)
            SetSourceMode(1);
        // The taxpayer is read first and may already be marked as filing jointly; that mark is
        // replaced now that the spouse has a PIT-36L.
        if (spouseKind && FPIT36[0])
            FPIT36[0]->SetCheckBits(6, box(1));
        for (int b : {43, 52, 61, 70})
            MapBusinessRow(Fields, b, int(r));
        // The accumulators are numbered after the PIT-5 fields. PIT-5L numbers the same amounts
        // differently, so its field 23 joins 32, 24 joins 34, 26 joins 43 and 29 joins 46.
        add(FAcc32[r], 23);
        add(FAcc34[r], 24);
        add(FAcc43[r], 26);
        add(FAcc46[r], 29);
        add(FAdvanceDue[r], 31);
        identification(spouseKind ? u"2_"_s : u"1_"_s);
    }
}

void TForm_ImportPUZZLE::MapBusinessRow(const QStringList& Fields, int b, int r)
{
    const size_t i = size_t(r);
    const Currency share = fieldAmount(Fields, b + 4);
    // A share above 0 and below 100 makes a partnership. An empty share or a full 100 is the
    // person's own business, so the divisions below never meet a zero share.
    const bool partnership = aboveZero(share) && aboveZero(Currency::fromInteger(100) - share);
    const QString kind = FirstCommaValue(Fields, b + 2);
    const Currency revenue = fieldAmount(Fields, b + 5);
    const Currency costs = fieldAmount(Fields, b + 6);
    // An unused block is skipped before anything is counted, so it takes up no row in the
    // attachment.
    if (kind.isEmpty() && revenue + costs < kTol)
        return;
    // Own businesses and partnerships have separate tables in PIT/B, hence separate row counters,
    // but they share the count of attachments.
    int& row = partnership ? FSPDGRow[i] : FDGRow[i];
    ++row;
    if (FPITBCount[i] == 0)
        FPITBCount[i] = 1;
    // An attachment has room for two own businesses and three partnerships. A third own business
    // therefore goes to row 1 of the next attachment.
    if (row > (partnership ? 3 : 2)) {
        row = 1;
        ++FPITBCount[i];
    }
    TDoc* p = GetPITB(r, FPITBCount[i]);
    if (!partnership) {
        // Six fields to a row: row 1 starts at 8, row 2 at 14.
        const quint16 a = quint16(8 + 6 * (row - 1));
        p->SetQuotedText(a, kind);
        p->SetQuotedText(a + 1, FirstCommaValue(Fields, b + 1));
        p->SetQuotedText(a + 2, FirstCommaValue(Fields, b + 3));
        p->SetMoney(a + 3, revenue);
        p->SetMoney(a + 4, costs);
    } else {
        // Eleven fields to a row: the three rows start at 20, 31 and 42.
        const quint16 a = quint16(20 + 11 * (row - 1));
        const Currency hundred = Currency::fromInteger(100);
        p->SetQuotedText(a, kind);
        p->SetFloat(a + 1, share.toLongDouble());
        p->SetQuotedText(a + 2, FirstCommaValue(Fields, b));
        p->SetQuotedText(a + 3, FirstCommaValue(Fields, b + 1));
        p->SetQuotedText(a + 4, FirstCommaValue(Fields, b + 3));
        // The form gives the person's part, and the whole is worked out from it: 1000 at a share
        // of 40 is 1000 * 100 / 40 = 2500. Multiplying first keeps the rounding of the quotient to
        // the last step.
        p->SetMoney(a + 5, revenue.mulRounded(hundred).divRounded(share));
        p->SetMoney(a + 6, revenue);
        p->SetMoney(a + 7, costs.mulRounded(hundred).divRounded(share));
        p->SetMoney(a + 8, costs);
    }
    // Kept across all rows, since WriteAdvance36 and WriteJointAdvance choose the advance's field
    // by whether there was any business revenue.
    FBusinessRevenue[i] += revenue;
}

// Returns attachment n of the person, making it on first use. MapBusinessRow raises n by one at a
// time and asks for it at once, so growing the list leaves no null entry in between.
TDoc* TForm_ImportPUZZLE::GetPITB(int r, int n)
{
    std::vector<TDoc*>& list = FPITB[size_t(r)];
    if (int(list.size()) < n) {
        list.resize(size_t(n), nullptr);
        const bool anyPIT36L = FPIT36L[0] || FPIT36L[1];
        if (r == 0)
            list[size_t(n - 1)] = MakeDoc(u"PITB_10"_s, numbered(u"PITB_Z%n"_s, n), {u"PIT36_12"_s, u"PIT36L_4"_s});
        else if (c_CzyWspolne->isChecked() && !anyPIT36L)
            list[size_t(n - 1)] = MakeDoc(u"PITB_10"_s, numbered(u"PITB_M_Z%n"_s, n), {u"PIT36_12"_s});
        else
            list[size_t(n - 1)] =
                MakeDoc(u"PITB_10"_s, numbered(u"PITB_M_Z%n"_s, n), {u"PIT36_12_M"_s, u"PIT36L_4_M"_s});
    }
    return list[size_t(n - 1)];
}

TDoc* TForm_ImportPUZZLE::GetPITO(int r, int n)
{
    std::vector<TDoc*>& list = FPITO[size_t(r)];
    // A joint return has one PIT/O, the taxpayer's. Null is returned for the spouse, and
    // WriteJointSpouse asks for the taxpayer's instead.
    const bool jointSpouse = r == 1 && c_CzyWspolne->isChecked() && !FPIT36L[0] && !FPIT36L[1];
    if (jointSpouse)
        return nullptr;
    if (int(list.size()) < n) {
        list.resize(size_t(n), nullptr);
        list[size_t(n - 1)] = r == 0 ? MakeDoc(u"PITO_15"_s, numbered(u"PITO_Z%n"_s, n), {u"PIT36_12"_s})
                                     : MakeDoc(u"PITO_15"_s, numbered(u"PITO_M_Z%n"_s, n), {u"PIT36_12_M"_s});
    }
    return list[size_t(n - 1)];
}

TDoc* TForm_ImportPUZZLE::GetPITD()
{
    // One PIT/D serves both persons, so what is written into it has to be added to what is already
    // there.
    if (!FPITD)
        FPITD = MakeDoc(u"PITD_19"_s, u"PITD"_s, {u"PIT36_12"_s, u"PIT36_12_M"_s});
    return FPITD;
}

// ---- Writing the results

void TForm_ImportPUZZLE::AskAdvancePaid(int r)
{
    const size_t i = size_t(r);
    // No question is asked when nothing is due. A "yes" takes the whole amount as paid; a "no"
    // leaves the paid amount at zero and puts a reminder in the report.
    if (!aboveZero(FAdvanceDue[i]))
        return;
    const QString who = r == 0 ? u"podatnika"_s : u"małżonka"_s;
    const Questions::Button answer =
        Questions::ask(u"Czy należna zaliczka "_s + who + u" w kwocie "_s + FormatAmountText(FAdvanceDue[i], 0)
                           + u" zł. została zapłacona w całości ?"_s,
                       u"Pytanie ..."_s, Questions::Button::Yes | Questions::Button::No, Questions::Button::Yes,
                       Questions::Kind::Question);
    if (answer == Questions::Button::Yes)
        FAdvancePaid[i] = FAdvanceDue[i];
    else
        addReport(u"<b>W zeznaniu <u>"_s + who + u"</u> należy samodzielnie usupełnić pole zapłacona zaliczka.</b>"_s);
}

void TForm_ImportPUZZLE::WriteResults()
{
    AskAdvancePaid(0);
    AskAdvancePaid(1);
    // The spouse's part can be reached from both halves below. The two flags see that it is
    // written once, as a second pass would add the PIT/D amounts again.
    bool spouseWritten = false;
    bool jointWritten = false;
    if (FPIT36L[0])
        WritePIT36L(0);
    else if (FPIT36[0]) {
        // The monthly sums come before WriteAdvance36, which reads 565 back to choose the field
        // for the advance. WriteJointMonthly stands in the same relation to WriteJointAdvance with
        // 608.
        WriteMonthly36(0);
        WritePIT36(0);
        if (FPIT36[1]) {
            WriteMonthly36(1);
            WritePIT36(1);
            spouseWritten = true;
        } else if (!FPIT36L[1]) {
            WriteJointMonthly();
            WriteJointSpouse();
            jointWritten = true;
        }
        WriteAdvance36(0);
    }
    if (FPIT36L[1])
        WritePIT36L(1);
    else if (FPIT36[1]) {
        WriteAdvance36(1);
        if (!spouseWritten)
            WritePIT36(1);
    } else {
        // Reached when the spouse has no return of their own. If there is no joint return or no
        // spouse, the methods called find no document or no amounts.
        WriteJointAdvance();
        if (!jointWritten)
            WriteJointSpouse();
    }
}

void TForm_ImportPUZZLE::WriteMonthly36(int r)
{
    const size_t i = size_t(r);
    if (TDoc* d = FPIT36[i]) {
        d->SetMoney(565, FAcc135[i]);
        d->SetMoney(566, FAcc136[i]);
    }
}

void TForm_ImportPUZZLE::WriteJointMonthly()
{
    if (TDoc* d = FPIT36[0]) {
        d->SetMoney(608, FAcc135[1]);
        d->SetMoney(609, FAcc136[1]);
    }
}

void TForm_ImportPUZZLE::WriteAdvance36(int r)
{
    const size_t i = size_t(r);
    TDoc* d = FPIT36[i];
    if (!d)
        return;
    if (aboveZero(FAdvanceDue[i])) {
        // The rent revenue is typed into 565, which the form shows in 65.
        const Currency rent = std::max(ReadDocMoney(*d, 65), ReadDocMoney(*d, 565));
        // With business revenue, or without rent, the advance goes to 353; with rent alone it goes
        // to 69. Rent of 500 and no business revenue gives 69.
        d->SetMoney(aboveZero(FBusinessRevenue[i]) || rent < kTol ? 353 : 69, FAdvanceDue[i]);
    }
    if (aboveZero(FAdvancePaid[i]))
        addMoney(d, 184, FAdvancePaid[i]);
}

void TForm_ImportPUZZLE::WriteJointAdvance()
{
    TDoc* d = FPIT36[0];
    if (!d)
        return;
    if (aboveZero(FAdvanceDue[1])) {
        const Currency rent = std::max(ReadDocMoney(*d, 108), ReadDocMoney(*d, 608));
        // The same choice as for the taxpayer, in the spouse's fields: 396 for business, 112 for
        // rent alone.
        d->SetMoney(aboveZero(FBusinessRevenue[1]) || rent < kTol ? 396 : 112, FAdvanceDue[1]);
    }
    if (aboveZero(FAdvancePaid[1]))
        addMoney(d, 184, FAdvancePaid[1]);
}

void TForm_ImportPUZZLE::WritePITD(int r, bool Report)
{
    const size_t i = size_t(r);
    // Tested before GetPITD is called, so no empty attachment is made.
    if (FText36[i].isEmpty() && !aboveZero(FAcc37[i]))
        return;
    TDoc* d = GetPITD();
    // Both persons' texts and amounts may meet in this one attachment, so the text is appended and
    // the amount added.
    appendText(d, 37, FText36[i]);
    if (aboveZero(FAcc37[i])) {
        addMoney(d, 38, FAcc37[i]);
        if (Report)
            addReport(u"Do PIT/D importowano kwotę odliczeń mieszkaniowych"_s);
    }
}

void TForm_ImportPUZZLE::WritePIT36(int r)
{
    const size_t i = size_t(r);
    TDoc* d = FPIT36[i];
    if (!d)
        return;
    setMoney(d, 131, FAcc31[i]);
    if (aboveZero(FAcc32[i])) {
        // Here 133 is the amount and 333 its description; WritePIT36L uses 133 for the
        // description.
        d->SetMoney(133, FAcc32[i]);
        d->SetQuotedText(333, u"działalność gospodarcza"_s);
    }
    setMoney(d, 335, FAcc34[i]);
    setMoney(d, 142, FAcc40[i]);
    setMoney(d, 370, FAcc46[i]);
    // These amounts have no field they could be put in without more detail, so they are reported
    // for the user to enter, in words that fit person r.
    if (aboveZero(FAcc35[i]))
        addReport(ReplacePersonWords(checkAText(FAcc35[i]), r));
    if (aboveZero(FAcc43[i]))
        addReport(ReplacePersonWords(checkBText(FAcc43[i], u"PIT-36"_s), r));
    WritePITD(r, true);
    // With nothing to deduct the method ends here, before GetPITO could make an empty attachment.
    if ((FText38[i] + FText49[i]).isEmpty() && !aboveZero(FAcc39[i] + FAcc48[i] + FAcc50[i]))
        return;
    TDoc* o = GetPITO(r, 1);
    if (!o)
        return;
    setText(o, 25, FText38[i]);
    if (aboveZero(FAcc39[i])) {
        o->SetMoney(26, FAcc39[i]);
        addReport(u"Do PIT/O importowano kwotę innych odliczeń od dochodu."_s);
    }
    if (aboveZero(FAcc48[i])) {
        o->SetMoney(30, FAcc48[i]);
        addReport(u"Do PIT/O importowano kwotę ulgi za wyszkolenie uczniów."_s);
    }
    setText(o, 37, FText49[i]);
    if (aboveZero(FAcc50[i])) {
        o->SetMoney(38, FAcc50[i]);
        addReport(u"Do PIT/O importowano kwotę innych odliczeń od podatku."_s);
    }
}

// Puts the spouse's amounts into the taxpayer's return, in the field after the taxpayer's own: 131
// and 132, 133 and 134, 335 and 336, 142 and 143, 370 and 371. PIT/O follows the same pattern with
// 26 and 27, 30 and 31, 38 and 39.
void TForm_ImportPUZZLE::WriteJointSpouse()
{
    TDoc* d = FPIT36[0];
    if (!d)
        return;
    setMoney(d, 132, FAcc31[1]);
    setMoney(d, 134, FAcc32[1]);
    setMoney(d, 336, FAcc34[1]);
    setMoney(d, 143, FAcc40[1]);
    setMoney(d, 371, FAcc46[1]);
    if (aboveZero(FAcc35[1]))
        addReport(ReplacePersonWords(checkAText(FAcc35[1]), 1));
    if (aboveZero(FAcc43[1]))
        addReport(ReplacePersonWords(checkBText(FAcc43[1], u"PIT-36"_s), 1));
    WritePITD(1, false);
    if ((FText38[1] + FText49[1]).isEmpty() && !aboveZero(FAcc39[1] + FAcc48[1] + FAcc50[1]))
        return;
    TDoc* o = GetPITO(0, 1);
    if (!o)
        return;
    // The descriptions have a single field for both persons, so the spouse's text is joined to the
    // taxpayer's.
    appendText(o, 25, FText38[1]);
    setMoney(o, 27, FAcc39[1]);
    setMoney(o, 31, FAcc48[1]);
    appendText(o, 37, FText49[1]);
    setMoney(o, 39, FAcc50[1]);
}

void TForm_ImportPUZZLE::WritePIT36L(int r)
{
    const size_t i = size_t(r);
    TDoc* d = FPIT36L[i];
    if (!d)
        return;
    if (aboveZero(FAcc32[i])) {
        // The reverse of PIT-36: the amount is in 233 and its description in 133.
        d->SetMoney(233, FAcc32[i]);
        d->SetQuotedText(133, u"działalność gospodarcza"_s);
    }
    setMoney(d, 334, FAcc34[i]);
    setMoney(d, 348, FAcc46[i]);
    setMoney(d, 27, FAdvanceDue[i]);
    setMoney(d, 55, FAdvancePaid[i]);
    if (aboveZero(FAcc43[i]))
        addReport(ReplacePersonWords(checkBText(FAcc43[i], u"PIT-36L"_s), r));
}

// ---- Archive

void TForm_ImportPUZZLE::ArchiveAndDelete(const QString& Path)
{
    if (Path.isEmpty())
        return;
    bool offered = false;
    for (const QString& line : FPuzzleFiles)
        offered = offered || IniLineName(line) == Path;
    const QString folder = PuzzleFolder();
    const QFileInfo info(Path);
    // The file must be one the scan offered, a regular file and not a link, and lie directly in
    // the export folder. Canonical paths are compared, so different spellings of the same folder
    // still match.
    if (!offered || folder.isEmpty() || !info.isFile() || info.isSymLink()
        || QDir(info.absolutePath()).canonicalPath() != QDir(folder).canonicalPath())
        return;
    // Read as the import read it; a name that became a FIFO in between is named, never waited on.
    const FileReadResult source = ReadNamedFile(Path, MaxIniFileBytes);
    if (!source.bytes) {
        Questions::message(u"Nie mogę odczytać pliku "_s + Path + u"\n"_s + source.faultText(Path), u"UWAGA !"_s,
                           Questions::Kind::Error);
        return;
    }
    const QString archiveName = BRFileName(folder, u"archiwum.txt"_s);
    // The archive is written whole through the safe writer: a failure or a crash on the way
    // leaves it as it was, and the export stays where it is.
    // It grows by every export imported and is written again whole: past the limit it is named,
    // and the export stays.
    const FileReadResult archive = ReadNamedFile(archiveName, kMaxArchiveBytes);
    // A missing archive is normal and a new one is begun. Any other fault stops here, since going
    // on would replace the existing archive with one holding this export alone.
    if (!archive.bytes && archive.fault != ReadFault::Missing) {
        Questions::message(u"Nie mogę zapisać pliku "_s + archiveName + u"\n"_s + archive.faultText(archiveName),
                           u"UWAGA !"_s, Questions::Kind::Error);
        return;
    }
    const QString stars(60, u'*');
    const QString head = stars + u"\r\nImportowane do programu Zefo 2007 dnia: "_s
                         + Clock::now().toString(u"dd-MM-yyyy hh:mm:ss"_s) + u"\r\n"_s + stars + u"\r\n"_s;
    // The export is kept byte for byte; deleted only once it is safely in the archive.
    // The taxpayers' data in it are the owner's alone, also in an archive an older version made.
    QString failure;
    // The old content comes first, then the heading in the Windows-1250 code page, then the
    // export's raw bytes.
    if (!SavePrivateFile(archiveName, archive.bytes.value_or(QByteArray()) + Codec1250::fromUnicode(head) + *source.bytes + "\r\n",
                         &failure)) {
        Questions::message(u"Nie mogę zapisać pliku "_s + archiveName + u"\n"_s + failure, u"UWAGA !"_s,
                           Questions::Kind::Error);
        return;
    }
    QFile::remove(Path);
}
