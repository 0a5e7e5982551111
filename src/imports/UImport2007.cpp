/*
 * Imports last year's data file as payer lines, housing amounts and, if asked for, a new set of
 * documents. The dialog accepts an existing file, then Run calls ReadSource, which splits each
 * record into numbered fields and header values and passes over records it cannot map. Returns are
 * mapped as they are read and attachments after the last record, because FSourceMode, the PIT36L
 * counts and the ids of the new returns decide where an attachment goes. Trouble with one field or
 * record becomes a note; a file that cannot be used sets FError.
 */
#include "imports/UImport2007.h"
#include "foundation/UCommand.h"

#include "foundation/UF3I.h"
#include "formengine/UFormUtils.h"
#include "foundation/UQORUtils.h"
#include "formview/UFormulEditor.h"
#include "imports/UImportDate.h"
#include "foundation/UApliParams.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// White space is dropped wherever it stands, no-break spaces between thousands included, and a
// comma becomes a point: "1 234,56" is parsed as "1234.56". Text with nothing but spaces gives no
// amount rather than zero.
std::optional<Currency> ParseImportAmount(const QString& Text)
{
    QString t;
    for (QChar c : Text)
        if (!c.isSpace())
            t.append(c == u',' ? u'.' : c);
    if (t.isEmpty())
        return std::nullopt;
    return Currency::parse(t);
}

// Takes the first item of the first line that starts with the number and "=", so field 7 does not
// match "70=". An item without quotes ends at a space or comma: 7=abc def,x gives abc. A quoted
// one keeps them: 7="a ""b"", c",x gives a "b", c. An absent field and an empty one both give
// empty text; HasField tells them apart.
QString FirstCommaValue(const QStringList& Fields, int FieldNo)
{
    const QString prefix = QString::number(FieldNo) + u'=';
    for (const QString& line : Fields) {
        if (!line.startsWith(prefix))
            continue;
        const QString text = line.mid(prefix.size());
        qsizetype i = 0;
        // Control characters count as blanks here, since anything up to the space character is
        // skipped.
        while (i < text.size() && text[i] <= u' ')
            ++i;
        if (i == text.size())
            return text;   // no item at all: taken as it stands
        QString out;
        if (text[i] == u'"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == u'"') {
                    // Two quotes in a row stand for one quote in the text; a single one closes the
                    // item and what follows is ignored. Without a closing quote the item runs to
                    // the end of the line.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        out.append(u'"');
                        ++i;
                    } else
                        break;
                } else
                    out.append(text[i]);
            }
            return out;
        }
        while (i < text.size() && text[i] > u' ' && text[i] != u',')
            out.append(text[i++]);
        return out;
    }
    return QString();
}

// Lets AddPayerValue report a date field that is present but empty, and stay silent about one the
// record does not have.
bool HasField(const QStringList& Fields, int FieldNo)
{
    const QString prefix = QString::number(FieldNo) + u'=';
    return std::any_of(Fields.begin(), Fields.end(), [&](const QString& Line) { return Line.startsWith(prefix); });
}

namespace {
// Being in this list makes a record a return: it is mapped at once and counts towards the one
// return a file must have. Symbols of the next list wait until the file has been read.
const QStringList kLastYearsReturns{u"PIT36_10"_s, u"PIT37_10"_s, u"PIT36L_3"_s, u"PIT38_3"_s, u"P28_12B"_s};
const QStringList kLastYearsAttachments{u"PITB_9"_s,  u"PITZ_1"_s, u"P28A_9B"_s, u"P28B_9B"_s,
                                        u"PITO_14"_s, u"PITD_18"_s, u"PITM_3"_s, u"PITZG_1"_s};
}

bool IsLastYearsReturn(const QString& Symbol) { return kLastYearsReturns.contains(Symbol, Qt::CaseInsensitive); }

QString SkippedRecordText(const QString& Symbol, const QString& Kind)
{
    // An empty Kind passes, and so does one that merely begins with the expected text. This test
    // comes before the one on the symbol, so a record of another program is named as such even
    // when its symbol is unknown. An empty result means that the record is taken.
    if (!Kind.isEmpty() && !Kind.startsWith(u"ZEFO2006NG"_s, Qt::CaseInsensitive))
        return u"Pominięto formularz %1: zapisał go inny program lub program z innego roku (%2)."_s.arg(Symbol, Kind);
    if (!IsLastYearsReturn(Symbol) && !kLastYearsAttachments.contains(Symbol, Qt::CaseInsensitive))
        return u"Pominięto formularz %1: to nie jest formularz z Zefo 2006, który program potrafi przenieść."_s.arg(Symbol);
    return QString();
}

QString NoReturnText(const QString& FileName)
{
    return u"Plik \"%1\" nie zawiera zeznania za 2006 r., które program potrafi przenieść."_s.arg(
        QDir::toNativeSeparators(FileName));
}

QString NotCarriedOverText(const QString& Symbol, const QString& Alias)
{
    const QString why = u": program nie przenosi go do nowego zestawu."_s;
    // ReadSource puts the symbol in place of a missing alias, so equal texts mean that the record
    // had none of its own.
    if (Alias.isEmpty() || Alias == Symbol)
        return u"Pominięto formularz %1 bez oznaczenia w zestawie"_s.arg(Symbol) + why;
    return u"Pominięto formularz %1 (%2)"_s.arg(Symbol, Alias) + why;
}

QString& LastImportFolder()
{
    static QString folder;
    return folder;
}

// Returned by reference, so a caller can put another function in place of Qt's file dialog. Browse
// takes an empty answer as a cancelled choice.
TImportOpenDialog& ImportOpenDialogHook()
{
    static TImportOpenDialog hook = [](QWidget* Owner, const QString& Title, const QString& Folder,
                                       const QString& Filter) {
        return QFileDialog::getOpenFileName(Owner, Title, Folder, Filter);
    };
    return hook;
}

// A separate object under last year's product name, so reading those settings leaves the names and
// values held by ApliParams() alone. The caller owns it.
std::unique_ptr<TApliParams> LastYearsApliParams()
{
    auto params = std::make_unique<TApliParams>();
    params->SetKeyName(u"Software\\QORVA\\"_s);
    params->SetProductName(u"ZEFO2006NG"_s);
    params->Load(false);
    return params;
}

// Last year's text is taken only while this year's is missing or empty, so a dictionary already in
// use is not overwritten and a second call writes nothing new. The reload comes last, after a
// possible write, and runs in either case.
void CarryOverDictionary()
{
    const QString section = u"Dict"_s, name = u"1"_s;
    TApliParams* params = ApliParams();
    const QVariant own = params->ReadSectionValue(section, name);
    if (!own.isValid() || own.toString().isEmpty()) {
        QString text;
        {
            const std::unique_ptr<TApliParams> last = LastYearsApliParams();
            last->SetSectionStore(section, 0);
            text = last->ReadSectionValue(section, name).toString();
        }
        // Nothing kept last year: nothing is written.
        if (!text.isEmpty()) {
            params->SetSectionStore(section, 0);
            params->WriteSectionValue(section, name, text);
        }
    }
    LoadAutoCompleteDictionary();
}

namespace {

// A + digits + B exactly; the number is given back.
bool matchNumbered(const QString& A, QStringView prefix, QStringView suffix, int& n)
{
    // At least one character must be left between prefix and suffix, which also keeps the two from
    // overlapping in a short text. "PIT28A_3_MAL" with suffix "_MAL" gives 3; with an empty suffix
    // the middle is "3_MAL" and the match fails. That is why callers can tell the two persons'
    // aliases apart.
    if (A.size() <= prefix.size() + suffix.size() || !A.startsWith(prefix) || !A.endsWith(suffix))
        return false;
    const QStringView mid = QStringView(A).mid(prefix.size(), A.size() - prefix.size() - suffix.size());
    // Six digits are at most 999999, so toInt cannot overflow.
    if (mid.size() > 6)
        return false;
    // isDigit also accepts digits of other scripts, hence the second test for plain ASCII.
    for (QChar c : mid)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    n = mid.toInt();
    return true;
}

// A + one letter A..Z; the letter's number (A = 1) is given back.
bool matchLettered(const QString& A, QStringView prefix, int& n)
{
    if (A.size() != prefix.size() + 1 || !A.startsWith(prefix))
        return false;
    const QChar c = A.back();
    if (c < u'A' || c > u'Z')
        return false;
    // 'A' has code 65, so "PITB_C" gives 67 - 64 = 3.
    n = c.unicode() - 64;
    return true;
}

// Pads but does not cut: 7 becomes "07", while 100, the highest WSP row of PIT28B, stays "100".
QString pad2(int r)
{
    return QString::number(r).rightJustified(2, u'0');
}

// Runs parallel to the IdRow tables: the number at a position of a row is the form field that
// holds the key at the same position here. A 0 says that the form has no field for that key, as
// with "kraj" in three of the four rows. A key inserted here needs a number at the same place in
// each row.
const char* const kIdKeys[15] = {"NIP",     "urzadskarb", "nazwisko", "imie1", "data_ur",
                                 "kraj",    "woj",        "powiat",   "gmina", "ulica",
                                 "nr_domu", "nr_lok",     "miejsc",   "kod_p", "poczta"};
using IdRow = std::array<int, 15>;
constexpr IdRow kPit3637{1, 7, 9, 10, 11, 0, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// The spouse's part of a joint form. The tax office is field 7 for both persons, so it is written
// once under "1_" and again under "2_".
constexpr IdRow kPit3637Spouse{2, 7, 21, 22, 23, 0, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr IdRow kPit28{1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr IdRow kPit36L38{1, 5, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18};

} // namespace

TForm_Import2006::TForm_Import2006(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"Form_Import2006"_s);
    setWindowTitle(u"Import danych z poprzedniego roku"_s);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(u"Plik danych programu Zefo 2006"_s, this);
    e_FileName = new QLineEdit(this);
    e_FileName->setObjectName(u"e_FileName"_s);
    e_FileNameBrowse = new QToolButton(this);
    e_FileNameBrowse->setText(u"..."_s);
    b_pokaz = new QPushButton(u"&Pokaż"_s, this);
    b_pokaz->setObjectName(u"b_pokaz"_s);
    b_pokaz->setEnabled(false);
    // A speed button: it takes no focus and never answers Enter for the dialog.
    b_pokaz->setAutoDefault(false);
    b_pokaz->setFocusPolicy(Qt::NoFocus);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(e_FileName, 1);
    fileRow->addWidget(e_FileNameBrowse);
    fileRow->addWidget(b_pokaz);
    grid->addWidget(Label1, 0, 0);
    grid->addLayout(fileRow, 1, 0);

    // Label and box come in by reference to pointer, so the call fills the dialog's own members.
    // Each option takes two grid rows, hence the calls with 2, 4 and 6 and the last check box in
    // row 8.
    auto option = [&](QLabel*& label, QCheckBox*& box, const QString& labelText, const QString& name,
                      const QString& text, const QString& hint, int row) {
        label = new QLabel(labelText, this);
        box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setToolTip(hint);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row + 1, 0);
    };
    option(l_DaneZony, c_DaneZony, u"Dane z importowanego rozliczenia podatnika lub osoby samotnej"_s,
           u"c_DaneZony"_s, u"przenieś jako dane małżonka / żony"_s,
           u"Z importowanego zestawu formularzy dane podatnika przeniesie jako dane małżonka."_s, 2);
    option(l_ZamienDane, c_ZamienDane, u"Dane z importowanego rozliczenia małżonków (wspólnego lub osobnego)"_s,
           u"c_ZamienDane"_s, u"zamień miejscami - podatnika i małżonka"_s,
           u"Zamieni miejscami dane podatnika i małżonka\r\n- podatnik będzie jako małżonek i odwrotnie."_s, 4);
    option(l_ZDanychMal, c_ZDanychMal, u"Z importowanego rozliczenia małżonków (wspólnego lub osobnego)"_s,
           u"c_ZDanychMal"_s, u"pobierz dane małżonka"_s,
           u"Z importowanego zestawu formularzy pobierze dane małżonka."_s, 6);
    c_NewFormul = new QCheckBox(u"Twórz nowy, analogiczny zestaw formularzy "_s, this);
    c_NewFormul->setObjectName(u"c_NewFormul"_s);
    c_NewFormul->setToolTip(u"Tworzy nowy zestaw formularzy z analogicznymi formularzami jak w importowanym zestawie."_s);
    grid->addWidget(c_NewFormul, 8, 0);
    b_Imp = new QPushButton(u"Importuj"_s, this);
    b_Imp->setObjectName(u"b_Imp"_s);
    b_Cancel = new QPushButton(u"Anuluj"_s, this);
    b_Help = new QPushButton(u"Pomoc"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b_Imp);
    buttons->addWidget(b_Cancel);
    buttons->addWidget(b_Help);
    grid->addLayout(buttons, 9, 0);

    connectCommand(b_Imp, &QPushButton::clicked, this, &TForm_Import2006::b_ImpClick);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(b_pokaz, &QPushButton::clicked, this, &TForm_Import2006::b_pokazClick);
    connectCommand(e_FileNameBrowse, &QToolButton::clicked, this, &TForm_Import2006::Browse);
    connectCommand(e_FileName, &QLineEdit::textChanged, this,
                   [this](const QString& t) { b_pokaz->setEnabled(!t.trimmed().isEmpty()); });
    e_FileName->installEventFilter(this);
    // Ticking this box changes which options are open, so the last mode is applied again. The
    // signal is clicked, which setChecked from code does not send.
    connectCommand(c_NewFormul, &QCheckBox::clicked, this, [this] { SetTargetFilingMode(FTargetMode); });
}

TForm_Import2006::~TForm_Import2006() = default;

// Tries the folder used earlier in this run, then last year's documents folder, then this
// program's own; a later source is asked only when the ones before gave no existing folder.
bool TForm_Import2006::PrepareFolder()
{
    FFolder = LastImportFolder();
    if (FFolder.isEmpty()) {
        const std::unique_ptr<TApliParams> last = LastYearsApliParams();
        last->SetSectionStore(u"UserFolders"_s, 0);
        FFolder = last->ReadSectionValue(u"UserFolders"_s, u"DocumentsDir_Def"_s).toString();
    }
    // Last year's fixed program folder of another system is never there: it is not tried.
    if (!FFolder.isEmpty() && !QFileInfo(FFolder).isDir())
        FFolder.clear();
    if (FFolder.isEmpty())
        FFolder = GetDocumentsDir(false);
    // No folder at all leaves the dialog's own choice, not the root of the disk.
    if (!FFolder.isEmpty())
        FFolder = QDir::cleanPath(FFolder) + u'/';
    return true;
}

// Opens the options that fit the mode of the set being filled. Without a new set, modes 1 and 2
// leave just c_ZDanychMal open, modes 3 to 6 just the other two, and mode 0 all three; a new set
// opens all three whatever the mode.
void TForm_Import2006::SetTargetFilingMode(quint8 Mode)
{
    FTargetMode = Mode;
    const bool newSet = c_NewFormul->isChecked();
    const bool spouseOptions = newSet || Mode == 0 || (Mode >= 3 && Mode <= 6);
    const bool takeSpouse = newSet || Mode <= 2;
    auto apply = [](QCheckBox* box, QLabel* label, bool on) {
        box->setEnabled(on);
        // A closed option also loses its tick, so that it cannot act unseen. Opening it again does
        // not bring the tick back.
        if (!on)
            box->setChecked(false);
        label->setEnabled(on);
    };
    apply(c_DaneZony, l_DaneZony, spouseOptions);
    apply(c_ZamienDane, l_ZamienDane, spouseOptions);
    apply(c_ZDanychMal, l_ZDanychMal, takeSpouse);
}

// False means either a cancelled dialog or a failed read. After a cancel ReadSource does not run,
// so FError keeps whatever it held before.
bool TForm_Import2006::Run()
{
    PrepareFolder();
    if (exec() != QDialog::Accepted)
        return false;
    return ReadSource();
}

void TForm_Import2006::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The zero timer opens the file dialog from the event loop, once this window is shown, instead
    // of inside its show event. The flag limits this to the first show; cancelling that choice
    // with the edit still empty closes the whole dialog.
    if (e_FileName->text().isEmpty() && !FAutoBrowseDone) {
        FAutoBrowseDone = true;
        QTimer::singleShot(0, this, GuardCommand([this] {
            Browse();
            if (e_FileName->text().isEmpty())
                reject();
        }));
    }
}

bool TForm_Import2006::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter in the file edit imports, and goes no further (no default button takes it).
    if (Watched == e_FileName && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Goes through the button, so that Enter gets the same checks of the name as a click.
            b_Imp->click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TForm_Import2006::Browse()
{
    const QString name = ImportOpenDialogHook()(this, windowTitle(), FFolder,
                                                u"Zefo 2006 (*.ZEFO2006NG);;Wszystkie pliki (*.*)"_s);
    if (!name.isEmpty())
        e_FileName->setText(QDir::toNativeSeparators(name));
}

// The dialog closes only for an existing file, so after acceptance FFileName is an absolute path
// that no longer depends on the current directory. FFolder changes even when the file is missing,
// and the next Browse starts there; the folder remembered for the run changes only on success.
void TForm_Import2006::b_ImpClick()
{
    const QString name = e_FileName->text().trimmed();
    if (name.isEmpty()) {
        Questions::message(u"Wybierz plik z danymi programu Zefo 2006!"_s, u"UWAGA !"_s, Questions::Kind::Information);
        e_FileName->setFocus();
        return;
    }
    const QFileInfo info(QDir::fromNativeSeparators(name));
    FFolder = info.absolutePath() + u'/';
    FFileName = info.absoluteFilePath();
    if (info.isFile()) {
        LastImportFolder() = FFolder;
        accept();
    } else {
        Questions::message(u"Nie znalazłem pliku "_s + name + u"!"_s, u"UWAGA !"_s, Questions::Kind::Information);
    }
}

void TForm_Import2006::b_pokazClick()
{
    const QFileInfo info(QDir::fromNativeSeparators(e_FileName->text().trimmed()));
    if (!info.isFile()) {
        Questions::message(u"Nie znalazłem pliku: "_s + e_FileName->text(), u"UWAGA !"_s, Questions::Kind::Error);
        return;
    }
    if (OnShowSource)
        OnShowSource(info.absoluteFilePath());
    // The window came to the front; the question stays the dialog's.
    raise();
    activateWindow();
}

namespace {
// Notes named one by one in the report; past them one line counts the rest.
constexpr qsizetype kNamedNotes = 100;
}

// The same text is kept once, however often it occurs. With 103 different texts the first 100 are
// listed and FNotesPast is 3, which NotesShown adds as one closing line.
void TForm_Import2006::Note(const QString& Text)
{
    if (FNoted.contains(Text))
        return;
    FNoted.insert(Text);
    if (FNotes.size() < kNamedNotes)
        FNotes.append(Text);
    else
        ++FNotesPast;
}

QStringList TForm_Import2006::NotesShown() const
{
    if (FNotesPast == 0)
        return FNotes;
    return FNotes + QStringList{u"Takich uwag jest jeszcze %1."_s.arg(FNotesPast)};
}

bool TForm_Import2006::ReadSource()
{
    FError.clear();
    if (FFileName.isEmpty())
        return false;
    // Mode 1 holds until a return states another. Several returns may each state one, and the last
    // to do so decides for the attachments.
    FSourceMode = 1;
    FHousing.fill(Currency());
    FHousingTotal = Currency();
    FPIT36LCount = {0, 0};
    FAttachmentRecords.clear();
    int returns = 0;
    try {
        TF3IFile file(FFileName);
        if (!file.Stream()) {
            FError = u"Nie znalazłem pliku "_s + FFileName + u"!"_s;
            return false;
        }
        while (!file.Eof()) {
            QStringList lines;
            file.ReadStrings(lines);
            if (lines.isEmpty())
                continue;
            QString alias, symbol, kind;
            QStringList fields;
            for (const QString& line : lines) {
                // A line starting with a digit is a form field and is kept whole; the rest are
                // header lines of the form name=value.
                if (!line.isEmpty() && line[0] >= u'0' && line[0] <= u'9') {
                    fields.append(line);
                    continue;
                }
                const qsizetype eq = line.indexOf(u'=');
                if (eq <= 0)
                    continue;
                const QString name = line.left(eq).trimmed();
                // A value once taken is kept, and a later line of the same name is passed over.
                // Alias and symbol are put in capitals because the mapping compares them exactly
                // with capital literals.
                if (alias.isNull() && name.compare(u"alias"_s, Qt::CaseInsensitive) == 0)
                    alias = line.mid(eq + 1).trimmed().toUpper();
                else if (symbol.isNull() && name.compare(u"ProjectSymbol"_s, Qt::CaseInsensitive) == 0)
                    symbol = line.mid(eq + 1).trimmed().toUpper();
                else if (kind.isNull() && name.compare(u"DedicationId"_s, Qt::CaseInsensitive) == 0)
                    kind = line.mid(eq + 1).trimmed();
            }
            // A record of no form is the file's own information.
            if (symbol.isEmpty())
                continue;
            if (const QString skipped = SkippedRecordText(symbol, kind); !skipped.isEmpty()) {
                Note(skipped);
                continue;
            }
            // Counted after the skip test, so a return from another program does not make the file
            // acceptable.
            returns += IsLastYearsReturn(symbol) ? 1 : 0;
            if (alias.isEmpty())
                alias = symbol;
            MapDocument(fields, symbol, alias);
        }
        // Has to follow the loop: only now are the filing mode, the number of PIT36L forms and the
        // new returns complete.
        MapAttachments();
    } catch (const EQORError& e) {
        FError = QString::fromUtf8(e.what());
        return false;
    }
    // Attachments alone, or forms of another year, are nothing this year's set can take.
    if (returns == 0) {
        // The notes go below the main message, so the user also reads why the single records were
        // passed over.
        FError = (QStringList{NoReturnText(FFileName)} + NotesShown()).join(u'\n');
        // The attachments mapped above may already have made documents, payer lines and amounts;
        // these must not outlive the refusal.
        FDocs.reset();
        FPayerData.clear();
        FHousing.fill(Currency());
        FHousingTotal = Currency();
        return false;
    }
    return true;
}

// Adds one Key=value line, or none for an empty value. For a date key "11=" gives the note on an
// empty field, text that is no date gives the note with that text, and a record without field 11
// gives neither line nor note.
void TForm_Import2006::AddPayerValue(const QStringList& Fields, int FieldNo, const QString& Key)
{
    QString value = FirstCommaValue(Fields, FieldNo);
    // Last year's program wrote a date as a day serial or as its text; linked dates are serials.
    if (IsPayerDateKey(Key)) {
        const QString text = value;
        value = ImportedDateSerial(text);
        if (value.isEmpty() && HasField(Fields, FieldNo))
            Note(text.trimmed().isEmpty() ? u"Nie przeniesiono daty z poz. %1: pole jest puste."_s.arg(FieldNo)
                                          : u"Pominięto nieczytelną datę w poz. %1: \"%2\"."_s.arg(FieldNo).arg(text));
    }
    if (!value.isEmpty())
        FPayerData.append(Key + u'=' + value);
}

// An absent or empty field changes neither the amount nor the total. A field holding just spaces
// is not empty to FirstCommaValue, so it fails to parse and is noted.
void TForm_Import2006::AddHousingAmount(const QStringList& Fields, int FieldNo, Currency& Amount)
{
    const QString value = FirstCommaValue(Fields, FieldNo);
    if (value.isEmpty())
        return;
    // One unreadable amount is reported and left out; the rest of the file still counts.
    const auto amount = ParseImportAmount(value);
    if (!amount) {
        Note(u"Pominięto nieczytelną kwotę w poz. %1: \"%2\"."_s.arg(FieldNo).arg(value));
        return;
    }
    Amount = *amount;
    FHousingTotal = FHousingTotal + *amount;
}

void TForm_Import2006::MapDocument(const QStringList& Fields, const QString& S, const QString& A)
{
    // An attachment waits for every return of the file, wherever its record stands: it is
    // attached to them and takes the set's filing mode, and its business rows follow theirs.
    if (!IsLastYearsReturn(S))
        FAttachmentRecords.push_back({Fields, S, A});
    else
        MapRecord(Fields, S, A);
}

void TForm_Import2006::MapAttachments()
{
    // The list is moved out first, which leaves the member empty, so no record can be mapped
    // twice.
    const std::vector<TRecord> records = std::exchange(FAttachmentRecords, {});
    for (const TRecord& r : records)
        MapRecord(r.Fields, r.Symbol, r.Alias);
}

// The order counts. MapIdentification sets FSourceMode, which MapNewSet reads to choose forms and
// tick boxes, and MapBusinessRows may leave the note on a number out of range that MapNewSet looks
// for before adding its own.
void TForm_Import2006::MapRecord(const QStringList& Fields, const QString& S, const QString& A)
{
    MapBusinessRows(Fields, A);
    MapIdentification(Fields, A);
    MapHousing(Fields, A);
    if (c_NewFormul->isChecked())
        MapNewSet(Fields, S, A);
}

void TForm_Import2006::MapBusinessRows(const QStringList& Fields, const QString& A)
{
    // Builds keys from person, kind, row and name: "1", "DG", 3 and "REGON" give "1_DG03_REGON".
    // Person 1 is the taxpayer and 2 the spouse.
    auto rows = [&](const QString& p, const QString& kind, int r, std::initializer_list<std::pair<int, const char*>> map) {
        for (const auto& [field, key] : map)
            AddPayerValue(Fields, field, p + u'_' + kind + pad2(r) + u'_' + QLatin1StringView(key));
    };
    // Form number k fills two DG rows and three SPDG rows of its person: k = 1 takes DG 1-2 and
    // SPDG 1-3, k = 2 takes DG 3-4 and SPDG 4-6. No two values of k share a row.
    auto pit36l = [&](const QString& p, int k) {
        rows(p, u"DG"_s, 2 * k - 1, {{53, "rodz_dzial"}, {54, "REGON"}, {55, "miejsce_prow"}});
        rows(p, u"DG"_s, 2 * k, {{59, "rodz_dzial"}, {60, "REGON"}, {61, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k - 2, {{65, "nazwa"}, {67, "nip"}, {68, "REGON"}, {69, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k - 1, {{76, "nazwa"}, {78, "nip"}, {79, "REGON"}, {80, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k, {{87, "nazwa"}, {89, "nip"}, {90, "REGON"}, {91, "miejsce_prow"}});
    };
    auto pitb = [&](const QString& p, int k) {
        rows(p, u"DG"_s, 2 * k - 1, {{7, "rodz_dzial"}, {8, "REGON"}, {9, "miejsce_prow"}});
        rows(p, u"DG"_s, 2 * k, {{13, "rodz_dzial"}, {14, "REGON"}, {15, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k - 2, {{19, "nazwa"}, {21, "nip"}, {22, "REGON"}, {23, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k - 1, {{30, "nazwa"}, {32, "nip"}, {33, "REGON"}, {34, "miejsce_prow"}});
        rows(p, u"SPDG"_s, 3 * k, {{41, "nazwa"}, {43, "nip"}, {44, "REGON"}, {45, "miejsce_prow"}});
    };
    if (A == u"PIT36L_3") {
        pit36l(u"1"_s, ++FPIT36LCount[0]);
        return;
    }
    if (A == u"PIT36L_3_M") {
        pit36l(u"2"_s, ++FPIT36LCount[1]);
        return;
    }
    int n = 0;
    const QString outOfRange = u"Pominięto formularz %1: numer poza zakresem formularzy."_s;
    if (matchLettered(A, u"PITB_", n) || matchLettered(A, u"_PITB_MAL_", n)) {
        // A leading underscore occurs only in the spouse's pattern, so it is enough to tell the
        // person.
        const bool spouse = A.startsWith(u'_');
        if (n > 5)
            Note(outOfRange.arg(A));
        else
            pitb(spouse ? u"2"_s : u"1"_s, n + FPIT36LCount[spouse ? 1 : 0]);
        return;
    }
    // The taxpayer is tried first, with no suffix; "PIT28A_3_MAL" fails there, as its middle is
    // not all digits, and matches in the second round.
    for (const bool spouse : {false, true}) {
        const QString p = spouse ? u"2"_s : u"1"_s;
        const QStringView suffix = spouse ? u"_MAL" : u"";
        if (matchNumbered(A, u"PIT28A_", suffix, n)) {
            if (n < 1 || n > 10)
                Note(outOfRange.arg(A));
            else
                rows(p, u"DG"_s, n, {{6, "rodz_dzial"}, {7, "REGON"}, {8, "miejsce_prow"}});
            return;
        }
        if (matchNumbered(A, u"PIT28B_", suffix, n)) {
            if (n < 1 || n > 10) {
                Note(outOfRange.arg(A));
                return;
            }
            // Each form holds two companies with up to five partners each. For n = 2 the companies
            // are SPDG 3 and 4, and their partners WSP 11-15 and 16-20. Partners stand in pairs of
            // fields, 8 and 9 up to 16 and 17 for the first company, 50 and 51 up to 58 and 59 for
            // the second.
            rows(p, u"SPDG"_s, 2 * n - 1,
                 {{7, "nazwa"}, {18, "nip"}, {19, "REGON"}, {20, "miejsce_prow"}, {21, "rodz_dzial"}});
            for (int i = 0; i < 5; ++i)
                rows(p, u"WSP"_s, 10 * n - 9 + i, {{8 + 2 * i, "nazwisko"}, {9 + 2 * i, "imie1"}});
            rows(p, u"SPDG"_s, 2 * n,
                 {{49, "nazwa"}, {60, "nip"}, {61, "REGON"}, {62, "miejsce_prow"}, {63, "rodz_dzial"}});
            for (int i = 0; i < 5; ++i)
                rows(p, u"WSP"_s, 10 * n - 4 + i, {{50 + 2 * i, "nazwisko"}, {51 + 2 * i, "imie1"}});
            return;
        }
    }
}

// Field 1005 goes first; the boxes of field 6 are a substitute for PIT36 and PIT37 forms without
// it. If neither gives a mode, the one from an earlier return stays.
void TForm_Import2006::TakeSourceMode(const QStringList& Fields, bool ByBoxes)
{
    const QString mode = FirstCommaValue(Fields, 1005);
    if (!mode.isEmpty()) {
        // Text that is no number becomes 0, and a larger number keeps its low byte: 259 gives 3.
        FSourceMode = quint8(mode.trimmed().toInt() & 0xFF);
        return;
    }
    if (!ByBoxes)
        return;
    // The place of the 1, counted from 0, is the ticked box: "001" is box 2 and means mode 3.
    // TickFilingBoxes uses the same pairs of box and mode the other way round.
    const QString boxes = FirstCommaValue(Fields, 6);
    if (boxes == u"01")
        FSourceMode = 1;
    else if (boxes == u"001")
        FSourceMode = 3;
    else if (boxes == u"0001")
        FSourceMode = 6;
    else if (boxes == u"00001")
        FSourceMode = 2;
}

// Aliases of attachments match no branch, so they add no personal data and leave the mode alone.
void TForm_Import2006::MapIdentification(const QStringList& Fields, const QString& A)
{
    auto add = [&](const QString& p, const IdRow& row) {
        for (int i = 0; i < 15; ++i)
            if (row[i])
                AddPayerValue(Fields, row[i], p + u'_' + QLatin1StringView(kIdKeys[i]));
    };
    if (A == u"PIT36_10" || A == u"PIT37_10") {
        TakeSourceMode(Fields, true);
        add(u"1"_s, kPit3637);
        // These two settings are the ones under which the form carries the spouse as well. The
        // boxes are read directly, since field 1005 may have set the mode without them.
        const QString boxes = FirstCommaValue(Fields, 6);
        if (boxes == u"001" || boxes == u"0001")
            add(u"2"_s, kPit3637Spouse);
    } else if (A == u"PIT36_10_M" || A == u"PIT37_10_M") {
        TakeSourceMode(Fields, true);
        // A form of the spouse's own has that person in the taxpayer's fields, so the same table
        // is used and only the prefix changes.
        add(u"2"_s, kPit3637);
    } else if (A == u"P28_12B" || A == u"PIT28N_12B") {
        TakeSourceMode(Fields, false);
        add(u"1"_s, kPit28);
    } else if (A == u"PIT28_12B_M" || A == u"PIT28N_12B_M") {
        TakeSourceMode(Fields, false);
        add(u"2"_s, kPit28);
    } else if (A == u"PIT36L_3" || A == u"PIT38_3") {
        TakeSourceMode(Fields, false);
        add(u"1"_s, kPit36L38);
    } else if (A == u"PIT36L_3_M" || A == u"PIT38_3_M") {
        TakeSourceMode(Fields, false);
        add(u"2"_s, kPit36L38);
    }
}

void TForm_Import2006::MapHousing(const QStringList& Fields, const QString& A)
{
    // Reads two fields of one form into two slots of FHousing. Slots differ by form and by person,
    // except that P28_12B and PIT28N_12B share theirs, as do their spouse versions. Other aliases
    // carry no housing amounts here.
    auto pair = [&](int f39, int f48, THousing h39, THousing h48) {
        AddHousingAmount(Fields, f39, FHousing[h39]);
        AddHousingAmount(Fields, f48, FHousing[h48]);
    };
    if (A == u"P28_12B" || A == u"PIT28N_12B")
        pair(70, 101, h28T39, h28T48);
    else if (A == u"PIT28_12B_M" || A == u"PIT28N_12B_M")
        pair(70, 101, h28S39, h28S48);
    else if (A == u"PIT36_10")
        pair(144, 174, h36T39, h36T48);
    else if (A == u"PIT36_10_M")
        pair(144, 174, h36S39, h36S48);
    else if (A == u"PIT37_10")
        pair(96, 109, h37T39, h37T48);
    else if (A == u"PIT37_10_M")
        pair(96, 109, h37S39, h37S48);
}

// An empty Mains marks a return; otherwise it lists the aliases of the returns an attachment
// belongs to. Aliases with no document so far add no link, so returns have to be made before their
// attachments. The first call also creates the set and clears what was remembered of a former one.
TDoc* TForm_Import2006::MakeDoc(const QString& Symbol, const QString& Alias, const QStringList& Mains)
{
    auto doc = std::make_unique<TDoc>();
    doc->SetProjectSymbol(Symbol);
    doc->SetAlias(Alias);
    doc->SetYear(2007);
    doc->SetVersion(1);
    // An LDID line of each return to its attachments would tie them once more, beside their
    // MDID: a detached attachment would still be found through it, and read again it would
    // chain the attachments of both spouses' returns into one group.
    if (FDocs) {
        for (const QString& main : Mains)
            for (const QString& id : FIdsOfAlias.value(main))
                doc->AddMainId(id);
    } else {
        FDocs = std::make_unique<TSetDocs>();
        FIdsOfAlias.clear();
        FLastReturnId.clear();
    }
    // Returns form a chain: the first has no link, the second is linked to the first, the third to
    // the second.
    if (Mains.isEmpty()) {
        if (!FLastReturnId.isEmpty())
            doc->AddLinkedId(FLastReturnId);
        FLastReturnId = doc->Id;
    }
    doc->SetQuotedText(1005, QString::number(FSourceMode));
    // One alias can be made more than once, so it keeps a list of ids and attachments are tied to
    // each of them.
    FIdsOfAlias[Alias] << doc->Id;
    // The pointer is taken before ownership passes to FDocs; the caller may use it but must not
    // delete it.
    TDoc* made = doc.get();
    FDocs->AddDoc(std::move(doc));
    return made;
}

// A numbered alias of the old set: its pattern and range, the form made and its alias, and
// the returns it is attached to.
struct TForm_Import2006::TNumberedAlias {
    const char16_t* prefix;
    const char16_t* suffix;
    // Highest number accepted, itself included; the lowest is 1 for each row.
    int last;
    const char16_t* symbol;
    const char16_t* alias;
    QStringList mains;
};

namespace {

QString numberedText(const QString& Pattern, int N)
{
    return QString(Pattern).replace(u"%n"_s, QString::number(N));
}

const QString kOutOfRange = u"Pominięto formularz %1: numer poza zakresem formularzy."_s;

}   // namespace

void TForm_Import2006::MapNewSet(const QStringList&, const QString& S, const QString& A)
{
    // MapNewReturn answers whether S is a return, not whether a document was made: a PIT36L_3 in
    // mode 3 gives true and no document. Comparing the counts catches such records, so none is
    // dropped without a note.
    const int made = FDocs ? FDocs->Count() : 0;
    if (!MapNewReturn(S, A))
        MapNewAttachment(S, A);
    // A number out of range has been named already, by this step or by the business rows.
    if ((FDocs ? FDocs->Count() : 0) == made && !Noted(kOutOfRange.arg(A)))
        Note(NotCarriedOverText(S, A));
}

bool TForm_Import2006::HasDocOf(const QStringList& Aliases) const
{
    // FIdsOfAlias is cleared only when a new set is begun, so without FDocs its entries could
    // belong to a former set.
    if (FDocs)
        for (const QString& alias : Aliases)
            if (FIdsOfAlias.contains(alias))
                return true;
    return false;
}

TDoc* TForm_Import2006::MakeAttachment(const QString& S, const QString& A, const QString& Symbol,
                                       const QString& Alias, const QStringList& Mains)
{
    // Made alone, it stands in the new set as a document of no return: that is said. A file
    // of no return at all gives no set, which is said as such.
    if (!HasDocOf(Mains) && !FLastReturnId.isEmpty())
        Note(u"Formularz %1 (%2) utworzono jako osobny dokument, niezałączony do żadnego zeznania: w pliku nie ma "
             u"zeznania, do którego należy."_s.arg(S, A));
    return MakeDoc(Symbol, Alias, Mains);
}

// The filing boxes of a new PIT-36 or PIT-37 as the old set's mode says.
void TForm_Import2006::TickFilingBoxes(TDoc* Doc)
{
    int box = 0;
    switch (FSourceMode) {
    case 1: case 4: case 5: box = 1; break;   // in separation files as alone
    case 2: box = 4; break;
    case 3: box = 2; break;
    case 6: box = 3; break;
    default: return;
    }
    TCheckWords words{};
    // Sixteen boxes to a word: box 3 sets bit 3 of word 0, the value 8. Mode 0 and modes above 6
    // have returned before this and leave the boxes untouched.
    words[box / 16] |= quint16(1u << (box % 16));
    Doc->SetCheckBits(6, words);
}

// The first row of Table whose pattern A matches makes its form, when the number is in range.
void TForm_Import2006::MakeNumbered(const QString& S, const QString& A, const std::vector<TNumberedAlias>& Table)
{
    int n = 0;
    for (const TNumberedAlias& row : Table)
        if (matchNumbered(A, row.prefix, row.suffix, n)) {
            // A match ends the search even when the number is too high: "PIT28A_5_MAL" is over its
            // limit of 4, so it is noted and makes no form, though its business rows were taken.
            if (n < 1 || n > row.last)
                Note(kOutOfRange.arg(A));
            else
                MakeAttachment(S, A, QString::fromUtf16(row.symbol), numberedText(QString::fromUtf16(row.alias), n),
                               row.mains);
            return;
        }
}

// The returns of the old set (false: S is no return).
bool TForm_Import2006::MapNewReturn(const QString& S, const QString& A)
{
    // The mode comes from this record or an earlier one. PIT36L, and PIT28 under its main aliases,
    // are made only in modes 0, 1 and 4; PIT36, PIT37, PIT38 and the PIT28N aliases do not depend
    // on it.
    const int M = FSourceMode;
    const bool m014 = M == 0 || M == 1 || M == 4;
    if (S == u"PIT36_10" || S == u"PIT37_10") {
        const QString base = S.left(5);
        if (A == S)
            TickFilingBoxes(MakeDoc(base + u"_12"_s, base + u"_12"_s, {}));
        else if (A == S + u"_M"_s)
            TickFilingBoxes(MakeDoc(base + u"_12"_s, base + u"_12_M"_s, {}));
    } else if (S == u"PIT36L_3") {
        if (!m014)
            return true;
        if (A == u"PIT36L_3") {
            MakeDoc(u"PIT36L_4"_s, u"PIT36L_4"_s, {});
            // Each PIT36L brings a PITB of its own, made second because it is tied to the id of
            // the return. It uses up a number of the person's PITB counter, from which
            // MapNewAttachment goes on.
            MakeDoc(u"PITB_10"_s, numberedText(u"PITB_Z%n"_s, ++FPITBCount[0]), {u"PIT36L_4"_s});
        } else if (A == u"PIT36L_3_M") {
            MakeDoc(u"PIT36L_4"_s, u"PIT36L_4_M"_s, {});
            MakeDoc(u"PITB_10"_s, numberedText(u"PITB_M_Z%n"_s, ++FPITBCount[1]), {u"PIT36L_4_M"_s});
        }
    } else if (S == u"PIT38_3") {
        if (A == u"PIT38_3")
            MakeDoc(u"PIT38_4"_s, u"PIT38_4"_s, {});
        else if (A == u"PIT38_3_M")
            MakeDoc(u"PIT38_4"_s, u"PIT38_4_M"_s, {});
    } else if (S == u"P28_12B") {
        if (A == u"P28_12B" && m014)
            MakeDoc(u"PIT28_13"_s, u"PIT28_13"_s, {});
        else if (A == u"PIT28N_12B")
            MakeDoc(u"PIT28_13"_s, u"PIT28N_13"_s, {});
        else if (A == u"PIT28_12B_M" && m014)
            MakeDoc(u"PIT28_13"_s, u"PIT28_13_M"_s, {});
        else if (A == u"PIT28N_12B_M")
            MakeDoc(u"PIT28_13"_s, u"PIT28N_13_M"_s, {});
    } else {
        return false;
    }
    return true;
}

// The attachments of the old set, attached to the new returns.
void TForm_Import2006::MapNewAttachment(const QString& S, const QString& A)
{
    const int M = FSourceMode;
    // In these modes the spouse has no separate PIT36, so the spouse's attachments go to the one
    // joint PIT36_12.
    const bool m36 = M == 3 || M == 6;
    if (S == u"PITB_9") {
        int n = 0;
        if (matchLettered(A, u"PITB_", n) || matchLettered(A, u"_PITB_MAL_", n)) {
            const bool spouse = A.startsWith(u'_');
            int& count = FPITBCount[spouse ? 1 : 0];
            // The counter is tested before it grows, so the highest number given is 6.
            if (n > 5 || count > 5) {
                Note(kOutOfRange.arg(A));
                return;
            }
            const QStringList mains = spouse ? QStringList{m36 ? u"PIT36_12"_s : u"PIT36_12_M"_s, u"PIT36L_4_M"_s}
                                             : QStringList{u"PIT36_12"_s, u"PIT36L_4"_s};
            // New numbers follow the counter, not the old letter: after one PIT36L, "PITB_C" as
            // the first PITB record becomes "PITB_Z2".
            ++count;
            MakeAttachment(S, A, u"PITB_10"_s, numberedText(spouse ? u"PITB_M_Z%n"_s : u"PITB_Z%n"_s, count), mains);
        }
    } else if (S == u"PITZ_1") {
        if (A == u"PITZ")
            MakeAttachment(S, A, u"PITZ_2"_s, u"PITZ"_s, {u"PIT36_12"_s, u"PIT36L_4"_s});
        else if (A == u"PITZ_MAL")
            MakeAttachment(S, A, u"PITZ_2"_s, u"PITZ_M"_s, {m36 ? u"PIT36_12"_s : u"PIT36_12_M"_s, u"PIT36L_4_M"_s});
    } else if (S == u"P28A_9B") {
        MakeNumbered(S, A, {{u"PIT28A_", u"_MAL", 4, u"P28A_11", u"PIT28A_MAL_Z%n", {u"PIT28_13_M"_s}},
                        {u"PIT28A_", u"", 10, u"P28A_11", u"PIT28A_Z%n", {u"PIT28_13"_s}}});
    } else if (S == u"P28B_9B") {
        MakeNumbered(S, A, {{u"PIT28B_", u"_MAL", 3, u"P28B_10", u"PIT28B_MAL_Z%n", {u"PIT28_13_M"_s}},
                        {u"PIT28B_", u"", 10, u"P28B_10", u"PIT28B_Z%n", {u"PIT28_13"_s}}});
    } else if (S == u"PITO_14") {
        // The prefixes overlap in their first letters, but the rest must be digits alone, so
        // "PITO_MAL_Z2" fits just the second row and becomes "PITO_M_Z2".
        MakeNumbered(S, A, {{u"PITO_Z", u"", 20, u"PITO_15", u"PITO_Z%n", {u"PIT36_12"_s, u"PIT37_12"_s}},
                        {u"PITO_MAL_Z", u"", 20, u"PITO_15", u"PITO_M_Z%n", {u"PIT36_12_M"_s, u"PIT37_12_M"_s}},
                        {u"PITO_28_Z", u"", 20, u"PITO_15", u"PITO_28_Z%n", {u"PIT28_13"_s}},
                        {u"PITO_28_MAL_Z", u"", 20, u"PITO_15", u"PITO_28_MAL_Z%n", {u"PIT28_13_M"_s}}});
    } else if (S == u"PITD_18") {
        const QStringList taxpayers{u"PIT36_12"_s, u"PIT37_12"_s, u"PIT28_13"_s, u"PIT28N_13"_s};
        const QStringList spouses{u"PIT36_12_M"_s, u"PIT37_12_M"_s, u"PIT28_13_M"_s, u"PIT28N_13_M"_s};
        // Spouses filing separately deduct each their own housing expenses: each return takes a
        // PIT/D of its own, which the import fills with that person's amounts alone.
        if (A == u"PITD" && (M == 4 || M == 5) && HasDocOf(taxpayers) && HasDocOf(spouses)) {
            MakeDoc(u"PITD_19"_s, u"PITD_P"_s, taxpayers);
            MakeDoc(u"PITD_19"_s, u"PITD_M"_s, spouses);
        } else if (A == u"PITD") {
            // One PITD serves the returns of both persons; aliases with no document are ignored
            // when the links are made. This is also the way in modes 4 and 5 when only one of the
            // two has a return.
            MakeAttachment(S, A, u"PITD_19"_s, u"PITD"_s, taxpayers + spouses);
        }
    } else if (S == u"PITM_3") {
        MakeNumbered(S, A, {{u"PITM", u"_MAL", 2, u"PITM_4", u"PITM_M_Z%n", {m36 ? u"PIT36_12"_s : u"PIT36_12_M"_s}},
                        {u"PITM", u"", 2, u"PITM_4", u"PITM_Z%n", {u"PIT36_12"_s}}});
    } else if (S == u"PITZG_1") {
        // Only the PIT36 row for the spouse depends on the mode; PIT36L and PIT38 have a separate
        // spouse form in any case.
        const QString spouse36 = m36 ? u"PIT36_12"_s : u"PIT36_12_M"_s;
        MakeNumbered(S, A, {{u"PITZG_Z", u"", 10, u"PITZG_2", u"PITZG_Z%n", {u"PIT36_12"_s}},
                        {u"PITZG36L_Z", u"", 10, u"PITZG_2", u"PITZG36L_Z%n", {u"PIT36L_4"_s}},
                        {u"PITZG38_Z", u"", 10, u"PITZG_2", u"PITZG38_Z%n", {u"PIT38_4"_s}},
                        {u"PITZG_M_Z", u"", 10, u"PITZG_2", u"PITZG_M_Z%n", {spouse36}},
                        {u"PITZG36L_M_Z", u"", 10, u"PITZG_2", u"PITZG36L_M_Z%n", {u"PIT36L_4_M"_s}},
                        {u"PITZG38_M_Z", u"", 10, u"PITZG_2", u"PITZG38_M_Z%n", {u"PIT38_4_M"_s}}});
    }
}
