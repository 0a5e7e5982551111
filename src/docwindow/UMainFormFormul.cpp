#include "docwindow/UMainFormFormul.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <optional>

#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORFields.h"
#include "foundation/UQORUtils.h"
#include "foundation/UResourceMan.h"
#include "formengine/UDataContract.h"
#include "formengine/UDataText.h"
#include "formengine/UDataTransfer.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldFaults.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/UTypedSign.h"
#include "platform/Codec1250.h"
#include "platform/Currency.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/USaveSet.h"

QString DefaultDataFileName;

namespace {
// A folder does not count as an existing file.
bool FileExists(const QString& FileName)
{
    return !FileName.isEmpty() && QFileInfo(FileName).isFile();
}

// Why a file named on the command line cannot be read, found by opening it for reading (never
// waiting on a FIFO) before anything else is done; empty when it can.
QString FileArgumentFault(const QString& FileName) { return NamedFileFault(FileName); }

// A named switch written with a slash (/CALC=), which is no file argument.
bool IsSlashSwitch(const QString& Arg)
{
    if (!Arg.startsWith(u'/'))
        return false;
    const QString name = Arg.mid(1).section(u'=', 0, 0);
    const QStringList switches = {QStringLiteral("CALC"), QStringLiteral("DN"),   QStringLiteral("DTX"),
                                  QStringLiteral("DTXOUT"), QStringLiteral("HIDE"), QStringLiteral("NOZIP")};
    return Arg.contains(u'=') && switches.contains(name, Qt::CaseInsensitive);
}

bool StartsWith(const QString& Arg, QLatin1String Prefix)
{
    return Arg.startsWith(Prefix, Qt::CaseInsensitive);
}

void ShowError(const QString& Text)
{
    Questions::message(Text, QStringLiteral("UWAGA !"), Questions::Kind::Error);
}

// Whether FileName is a regular file. A batch run (Hide) without a file it was given has
// not done what it was asked: it names the file and fails, never writing an output as if
// all went well. A window skips the name.
bool FileArgumentReadable(const QString& FileName, bool Hide, bool& Failed)
{
    const QString fault = FileArgumentFault(FileName);
    if (fault.isEmpty())
        return true;
    if (Hide) {
        ShowError(fault);
        Failed = true;
    }
    return false;
}

// A definition named on the command line: a file on disk that can be read (made absolute,
// as a bare name means the built-in copy) or the name of a built-in definition, so a form
// can be opened before any other way to choose one exists. Empty: neither, and a batch run
// has named the file and failed.
QString DefinitionArgument(const QString& FileName, bool Hide, bool& Failed)
{
    if (!FileExists(FileName) && !FileName.isEmpty() && !FileName.contains(u'/') && ResourceExistsForFile(FileName))
        return FileName;
    if (!FileArgumentReadable(FileName, Hide, Failed))
        return QString();
    return QFileInfo(FileName).absoluteFilePath();
}

// The file of the one -D= switch of a command line that names no other file to read (no
// other -D=, -F=, -FN= nor a file without a switch); empty otherwise.
QString SoleDataFileArgument(const TStringList& Params)
{
    QString file;
    int files = 0;
    for (int i = 0; i < Params.Count(); ++i) {
        const QString& arg = Params[i];
        if (StartsWith(arg, QLatin1String("-D="))) {
            file = arg.mid(3);
            ++files;
        } else if (StartsWith(arg, QLatin1String("-F=")) || StartsWith(arg, QLatin1String("-FN="))
                   || (!arg.startsWith(u'-') && !IsSlashSwitch(arg))) {
            ++files;
        }
    }
    return files == 1 ? file : QString();
}

bool IsBlockLine(const QString& Line, QLatin1StringView Name)
{
    return Line.startsWith(u'[') && Line.trimmed().compare(Name, Qt::CaseInsensitive) == 0;
}

// Whether the text opens with the line the window's export to the clipboard puts before
// its documents.
bool OpensWithClipboardMarker(const TStringList& Lines)
{
    return Lines.Count() > 0 && Lines[0] == QLatin1StringView(ClipboardSetMarker);
}

// What a batch's input text holds outside its documents. Fault: why it cannot be read whole,
// documents and values as they were written (read in part, it would lose them without a
// word); empty when it can. Notes: the lines it holds outside any document, which are named
// and not read: "[ENDDATA]" lines that end no document, and a section the program does not
// know that runs to the next document or the end without an "[ENDDATA]" of its own
// (Outside: the first and last of those lines, counted from 0).
struct TTextCheck {
    QString Fault;
    QStringList Notes;
    QList<std::pair<int, int>> Outside;
};

// Lines named one by one; past them, one note counts the rest.
constexpr int kNamedStrayLines = 100;

TTextCheck CheckTransferText(const TStringList& Lines, const QString& File)
{
    TTextCheck check;
    const QString notRead = QStringLiteral(" Nie wczytano danych z pliku.");
    if (Lines.Count() > 0) {
        // UTF-32's little-endian mark begins as UTF-16's does.
        const auto marked = [&](const char* Mark, qsizetype Size) {
            return Lines[0].startsWith(Codec1250::toUnicode(QByteArray(Mark, Size)));
        };
        const QString encoding = marked("\xFF\xFE\0\0", 4) || marked("\0\0\xFE\xFF", 4) ? QStringLiteral("UTF-32")
            : marked("\xFF\xFE", 2) || marked("\xFE\xFF", 2)                       ? QStringLiteral("UTF-16")
                                                                             : QString();
        if (!encoding.isEmpty()) {
            check.Fault = QStringLiteral("Plik \"%1\" jest zapisany w %2, a dane są czytane tylko w Windows-1250 lub UTF-8.")
                              .arg(File, encoding)
                + notRead;
            return check;
        }
    }
    int firstNul = -1;
    int nulLines = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        if (Lines[i].contains(QChar(0))) {
            if (firstNul < 0)
                firstNul = i;
            ++nulLines;
        }
    if (firstNul >= 0) {
        check.Fault = QStringLiteral("W wierszu %1 pliku \"%2\" jest znak o kodzie 0 (wierszy z takim znakiem: %3).")
                          .arg(firstNul + 1)
                          .arg(File)
                          .arg(nulLines)
            + notRead;
        return check;
    }
    // A block ends with [ENDDATA] before the next begins: one cut short would take the
    // next one's lines as its own, or end the text half read.
    int open = -1;
    bool openHasSection = false;
    bool anyDocument = false;
    int strays = 0;
    for (int i = OpensWithClipboardMarker(Lines) ? 1 : 0; i < Lines.Count(); ++i) {
        const QString& line = Lines[i];
        if (line.trimmed().isEmpty())
            continue;
        if (IsBlockLine(line, QLatin1StringView("[ENDDATA]"))) {
            if (open < 0 && ++strays <= kNamedStrayLines)
                check.Notes << QStringLiteral("Wiersz %1 pliku \"%2\" (\"%3\") nie kończy żadnego dokumentu: pominięto go.")
                                   .arg(i + 1)
                                   .arg(File, ReadablePart(line));
            open = -1;
            continue;
        }
        const bool begin = IsBlockLine(line, QLatin1StringView("[BEGINDATA]"));
        if (begin && open >= 0)
            break;
        // A section of no document that no block's end follows before the next block: its
        // lines are no document's and are left out, the rest is read.
        if (open < 0 && line.startsWith(u'[') && !datacontract::FindSection(line)) {
            int end = i + 1;
            while (end < Lines.Count() && !IsBlockLine(Lines[end], QLatin1StringView("[BEGINDATA]"))
                   && !IsBlockLine(Lines[end], QLatin1StringView("[ENDDATA]")))
                ++end;
            if (end == Lines.Count() || IsBlockLine(Lines[end], QLatin1StringView("[BEGINDATA]"))) {
                int last = end - 1;
                while (last > i && Lines[last].trimmed().isEmpty())
                    --last;
                check.Notes << QStringLiteral("Wiersze %1-%2 pliku \"%3\" należą do sekcji %4, której program nie zna, "
                                              "i nie do żadnego dokumentu: pominięto je.")
                                   .arg(i + 1)
                                   .arg(last + 1)
                                   .arg(File, ReadablePart(line.trimmed()));
                check.Outside.append({i, last});
                i = end - 1;
                continue;
            }
        }
        if (open < 0) {
            open = i;
            openHasSection = false;
        }
        openHasSection = openHasSection || line.startsWith(u'[');
        anyDocument = anyDocument || !begin;
    }
    if (strays > kNamedStrayLines)
        check.Notes << QStringLiteral("W pliku \"%1\" jest jeszcze %2 innych wierszy [ENDDATA], które nie kończą żadnego "
                                      "dokumentu: pominięto je.")
                           .arg(File)
                           .arg(strays - kNamedStrayLines);
    // Lines of no section before a block's beginning belong to no document.
    if (open >= 0 && !openHasSection)
        check.Fault = QStringLiteral("Wiersz %1 pliku \"%2\" (\"%3\") nie należy do żadnego dokumentu: nie jest ani "
                                     "wierszem [BEGINDATA], ani wierszem \"%4\", który eksport do schowka stawia przed "
                                     "danymi.")
                          .arg(open + 1)
                          .arg(File, ReadablePart(Lines[open]), QLatin1StringView(ClipboardSetMarker))
            + notRead;
    else if (open >= 0)
        check.Fault = QStringLiteral("Dokument zaczynający się w wierszu %1 pliku \"%2\" nie kończy się wierszem "
                                     "[ENDDATA]: plik jest niekompletny.")
                          .arg(open + 1)
                          .arg(File)
            + notRead;
    else if (!anyDocument)
        check.Fault = QStringLiteral("W pliku \"%1\" nie ma żadnego dokumentu.").arg(File) + notRead;
    return check;
}

// What a batch run did not do as its input asked, one message each.
QStringList BatchErrors(const TCommandLineWindow& W)
{
    return W.IDFaults() + W.MainCycles() + W.ValueErrors() + W.ReplacedValues() + W.UnopenedDocuments();
}
}

TForm_MainFormFormul::TForm_MainFormFormul(TWindowFactory CreateFormWindow, const QString& ProgramFolder)
    : m_factory(std::move(CreateFormWindow)), m_programFolder(IncludeTrailingPathDelimiter(ProgramFolder))
{
}

TForm_MainFormFormul::~TForm_MainFormFormul() = default;

TCommandLineWindow* TForm_MainFormFormul::CreateFormWindow()
{
    std::unique_ptr<TCommandLineWindow> window = m_factory ? m_factory() : nullptr;
    if (!window)
        return nullptr;
    m_windows.push_back(std::move(window));
    return m_windows.back().get();
}

void TForm_MainFormFormul::FormCreate()
{
    ProcessCommandLine();
    const QVariant hint = ApliParams()->GetParam(QStringLiteral("ShowHint"));
    m_showHint = !hint.isValid() || hint.toBool();
}

QString TForm_MainFormFormul::InProgramFolder(const QString& FileName) const
{
    return FileName.contains(u'/') ? FileName : m_programFolder + FileName;
}

bool TForm_MainFormFormul::Attempt(const std::function<bool()>& Step)
{
    try {
        if (Step())
            return true;
    } catch (const std::exception& e) {
        ShowError(ExceptionMessageText(e));
    }
    m_failed = true;
    return false;
}

void TForm_MainFormFormul::ProcessCommandLine()
{
    TCommandLineWindow* W = CreateFormWindow();
    if (!W) {
        m_terminated = true;
        return;
    }
    bool dataLoaded = false;
    bool definitionLoaded = false;
    const bool calc = ParamExists(QStringLiteral("CALC"));
    const bool hide = ParamExists(QStringLiteral("HIDE"));
    // A file that fails is reported and the others are still opened: a damaged
    // record must not take the windows of the good ones with it.
    // What the definition's reading says may not name its file (a memory image of it):
    // a batch run names it, as it names a data file it could not read.
    const auto loadDefinition = [&](TCommandLineWindow* Target, const QString& File) {
        if (!Attempt([&] {
                Target->LoadDefinition(File, false, false, true);
                return true;
            })
            && hide)
            ShowError(QStringLiteral("Nie udało się wczytać definicji dokumentu z pliku \"%1\".").arg(File));
    };
    const TStringList& params = GetParamList();
    // A batch run that only converts a saved set need not hold more than one set of it either.
    const QString setBySetData = hide && ParamExists(QStringLiteral("DTXOUT")) && !ParamExists(QStringLiteral("DTX"))
            && W->SavesSetBySet()
        ? SoleDataFileArgument(params)
        : QString();
    for (int i = 0; i < params.Count(); ++i) {
        const QString arg = params[i];
        if (!arg.startsWith(u'-')) {
            if (IsSlashSwitch(arg) || !FileArgumentReadable(arg, hide, m_failed))
                continue;
            if (!dataLoaded) {
                Attempt([&] { return W->LoadDataFile(arg, false, nullptr, false, true, false, nullptr); });
                dataLoaded = true;
                continue;
            }
            // A definition after the data file replaces it; the rest of the line is not read.
            loadDefinition(W, arg);
            break;
        }
        if (StartsWith(arg, QLatin1String("-D="))) {
            const QString file = arg.mid(3);
            if (!setBySetData.isEmpty()) {
                dataLoaded = true;
                continue;
            }
            if (!FileArgumentReadable(file, hide, m_failed))
                continue;
            TCommandLineWindow* target = (dataLoaded || definitionLoaded) ? CreateFormWindow() : W;
            if (target)
                Attempt([&] { return target->LoadDataFile(file, false, nullptr, false, true, calc, nullptr); });
            dataLoaded = true;
        } else if (StartsWith(arg, QLatin1String("-FN="))) {
            const QString file = DefinitionArgument(arg.mid(4), hide, m_failed);
            if (file.isEmpty())
                continue;
            if (TCommandLineWindow* target = CreateFormWindow())
                loadDefinition(target, file);
            definitionLoaded = true;
        } else if (StartsWith(arg, QLatin1String("-F="))) {
            const QString file = DefinitionArgument(arg.mid(3), hide, m_failed);
            if (file.isEmpty())
                continue;
            loadDefinition(W, file);
            definitionLoaded = true;
        }
    }

    DefaultDataFileName = ParamExists(QStringLiteral("DN")) ? GetParamValue(QStringLiteral("DN")) : QString();

    // What an earlier write over the output, cut short, left of its old content is named first.
    if (const QString note = ParamExists(QStringLiteral("DTXOUT"))
            ? InterruptedWriteNote(InProgramFolder(GetParamValue(QStringLiteral("DTXOUT"))))
            : QString();
        !note.isEmpty())
        Questions::message(note, QStringLiteral("Uwaga !"), Questions::Kind::Warning);

    // A batch run that only converts a transfer text need not hold more than one set.
    if (hide && !m_failed && ParamExists(QStringLiteral("DTX")) && ParamExists(QStringLiteral("DTXOUT")) && !dataLoaded
        && !definitionLoaded && m_windows.size() == 1 && W->SavesSetBySet()) {
        ConvertTransferTextSetBySet(W, calc);
        m_terminated = true;
        return;
    }
    if (!setBySetData.isEmpty() && ConvertTransferTextSetBySet(W, calc, setBySetData)) {
        m_terminated = true;
        return;
    }
    if (ParamExists(QStringLiteral("DTX")))
        LoadTransferText(W, calc, hide);
    // A batch run whose input failed writes nothing: the output could be the
    // input file itself, and half a set must not take its place.
    if (hide && m_failed) {
        m_terminated = true;
        return;
    }
    if (hide)
        ReportValueErrors();
    if (ParamExists(QStringLiteral("DTXOUT")))
        SaveTransferText(W);

    if (hide) {
        m_terminated = true;
        return;
    }
    for (const auto& window : m_windows)
        window->Show();
}

void TForm_MainFormFormul::LoadTransferText(TCommandLineWindow* W, bool Calc, bool Hide)
{
    const QString file = InProgramFolder(GetParamValue(QStringLiteral("DTX")));
    if (!FileArgumentReadable(file, Hide, m_failed))
        return;
    TLoadBudget load(file, TLoadBudget::TSetText{}, QFileInfo(file).size());
    TStringList lines;
    if (!ReadTransferText(file, lines, Hide, load))
        return;
    const bool loaded = Attempt([&] { return W->LoadDataFile(QString(), false, &lines, false, !Hide, Calc, &load); });
    if (!loaded && Hide)
        ShowError(QStringLiteral("Nie udało się wczytać danych z pliku \"%1\".").arg(file));
}

bool TForm_MainFormFormul::ReadTransferText(const QString& File, TStringList& Lines, bool Hide, TLoadBudget& Budget)
{
    if (!Attempt([&] {
            LoadTransferTextFile(Lines, File, Budget);
            return true;
        })) {
        if (Hide)
            ShowError(QStringLiteral("Nie udało się wczytać danych z pliku \"%1\".").arg(File));
        return false;
    }
    if (Hide) {
        const TTextCheck check = CheckTransferText(Lines, File);
        if (!check.Fault.isEmpty()) {
            ShowError(check.Fault);
            m_failed = true;
            return false;
        }
        for (const QString& note : check.Notes)
            ShowError(note);
        if (!check.Notes.isEmpty())
            m_failed = true;
        // What belongs to no document is not read.
        if (!check.Outside.isEmpty()) {
            QStringList kept;
            int from = 0;
            for (const auto& [first, last] : std::as_const(check.Outside)) {
                for (int i = from; i < first; ++i)
                    kept << Lines[i];
                from = last + 1;
            }
            for (int i = from; i < Lines.Count(); ++i)
                kept << Lines[i];
            Lines.Clear();
            Lines.AddStrings(kept);
        }
    }
    // The window's export is read as the set it holds.
    if (OpensWithClipboardMarker(Lines))
        Lines.Delete(0);
    return true;
}

bool TForm_MainFormFormul::ConvertTransferTextSetBySet(TCommandLineWindow* W, bool Calc, const QString& DataFile)
{
    // The same steps, messages and outcome as reading the input whole, saving it whole.
    const QString file = DataFile.isEmpty() ? InProgramFolder(GetParamValue(QStringLiteral("DTX"))) : DataFile;
    if (!FileArgumentReadable(file, true, m_failed))
        return true;
    // One load of the file; each set gives back what it cost once it is written and closed.
    // A saved set's load grows with the records it holds, a text's with its size.
    std::optional<TLoadBudget> budget;
    TLoadBudget& load = DataFile.isEmpty() ? budget.emplace(file, TLoadBudget::TSetText{}, QFileInfo(file).size())
                                           : budget.emplace(file, TLoadBudget::TByRecords{});
    TStringList lines;
    if (DataFile.isEmpty()) {
        if (!ReadTransferText(file, lines, true, load))
            return true;
    } else {
        TDataFileReader::TOpenResult opened = TDataFileReader::TOpenResult::Failed;
        if (!Attempt([&] {
                opened = ReadDataFileBlocks(file, load, lines);
                return opened != TDataFileReader::TOpenResult::Failed;
            }))
            ShowError(QStringLiteral("Nie udało się wczytać danych z pliku \"%1\".").arg(file));
        if (opened == TDataFileReader::TOpenResult::Definition) {
            Attempt([&] { return W->LoadDataFile(file, false, nullptr, false, true, Calc, nullptr); });
            return false;
        }
        if (opened != TDataFileReader::TOpenResult::Data) {
            m_failed = true;
            return true;
        }
    }
    QList<int> sets;
    if (!Attempt([&] {
            sets = DataSetLineCounts(lines);
            return true;
        })) {
        ShowError(QStringLiteral("Nie udało się wczytać danych z pliku \"%1\".").arg(file));
        return true;
    }
    std::unique_ptr<TSetTextWriter> writer;
    bool saving = Attempt([&] {
        writer = std::make_unique<TSetTextWriter>();
        return true;
    });
    // Held as one text until the end: thousands of small strings kept across the sets
    // would scatter the heap that each set's documents are built in, and slow every set.
    QString valueErrors;
    std::vector<qsizetype> errorEnds;
    for (const int count : std::as_const(sets)) {
        TStringList set;
        for (int i = 0; i < count; ++i) {
            set.Add(lines[0]);
            lines.Delete(0);
        }
        const qint64 spentBefore = load.Spent();
        const auto giveBack = qScopeGuard([&] { load.Release(load.Spent() - spentBefore); });
        if (!Attempt([&] { return W->LoadDataFile(QString(), false, &set, false, false, Calc, &load); })) {
            ShowError(QStringLiteral("Nie udało się wczytać danych z pliku \"%1\".").arg(file));
            return true;
        }
        for (const QString& text : BatchErrors(*W)) {
            valueErrors += text;
            errorEnds.push_back(valueErrors.size());
        }
        // Saving that fails writes nothing; the rest is still read for its messages.
        saving = saving && Attempt([&] { return W->SaveAllTo(*writer, true, true, false, false); });
    }
    qsizetype from = 0;
    for (const qsizetype end : errorEnds) {
        ShowError(valueErrors.sliced(from, end - from));
        from = end;
    }
    if (!errorEnds.empty())
        m_failed = true;
    if (!saving)
        return true;
    const QString out = InProgramFolder(GetParamValue(QStringLiteral("DTXOUT")));
    QString failure;
    if (!writer->SaveToFile(out, &failure)) {
        ReportOutputFailure(out, failure);
        return true;
    }
    ReportUnencodable(writer->UnencodableNotes());
    return true;
}

void TForm_MainFormFormul::ReportValueErrors()
{
    for (const auto& window : m_windows) {
        const QStringList errors = BatchErrors(*window);
        for (const QString& text : errors)
            ShowError(text);
        if (!errors.isEmpty())
            m_failed = true;
    }
}

void TForm_MainFormFormul::SaveTransferText(TCommandLineWindow* W)
{
    TStringList lines;
    if (!Attempt([&] { return W->SaveAll(&lines, true, true, false, false); }))
        return;
    const QString file = InProgramFolder(GetParamValue(QStringLiteral("DTXOUT")));
    QString failure;
    bool saved = false;
    try {
        saved = SaveBytesToFile(file, lines.SaveToBytes(), FileAccess::OwnerOnly, &failure);
    } catch (const std::exception& e) {
        failure = ExceptionMessageText(e);
    }
    if (!saved) {
        ReportOutputFailure(file, failure);
        return;
    }
    ReportUnencodable(UnencodableCharacterNotes(lines.ToStringList(), W->Documents()));
}

void TForm_MainFormFormul::ReportOutputFailure(const QString& FileName, const QString& Reason)
{
    m_failed = true;
    QString text = QStringLiteral("Wystąpił błąd w zapisie pliku: %1 .").arg(FileName);
    if (!Reason.isEmpty())
        text += u'\n' + Reason;
    Questions::message(text, QStringLiteral("Uwaga !"), Questions::Kind::Error);
}

void TForm_MainFormFormul::ReportUnencodable(const QStringList& Notes)
{
    // The file was written, but not as given: what changed in it is said, and the user is needed.
    if (Notes.isEmpty())
        return;
    Questions::message(Notes.join(u'\n'), QStringLiteral("Uwaga !"), Questions::Kind::Warning);
    m_failed = true;
}

bool TForm_MainFormFormul::FormCloseQuery()
{
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        if (!(*it)->CloseQuery())
            return false;
    return true;
}

namespace {
// How the batch's messages name a document and a position of it.
QString BatchDocumentName(const TFormulData* Doc)
{
    return QStringLiteral("dokumentu ") + InputDocumentName(*Doc);
}

QString PositionOf(const TFormulField& F)
{
    return InputPositionName(F);
}

// What a value the field could not read was read as.
QString NotReadAs(const TFormulField& F)
{
    return F.Kind() == fkDate ? QStringLiteral("data") : QStringLiteral("liczba");
}

// What the check before printing marks wrong, one line a fault, each named once by its
// source: a value that could not be read is named with what was given (ValueErrors), a
// value given below zero, which the calculation took for none, with what was typed.
// Name: the document's name in the messages, made when the first one needs it.
void AddCheckMessages(const TFormulData* Doc, QString& Name, QStringList& Lines)
{
    for (const TFieldFault& fault : FieldFaults(*Doc)) {
        const TFormulField& f = *fault.Field;
        if (fault.Source == FieldStateSource && f.HasUnreadableValue())
            continue;
        if (Name.isEmpty())
            Name = BatchDocumentName(Doc);
        if (fault.Source == TypedSignSource)
            Lines << QStringLiteral("W poz. %1 %2 wartość \"%3\" pominięto w obliczeniach: %4")
                         .arg(PositionOf(f), Name, ReadablePart(TypedBelowZeroText(f)), fault.Text);
        else
            Lines << QStringLiteral("W poz. %1 %2: %3").arg(PositionOf(f), Name, fault.Text);
    }
}

// The document set of one window saved and closed through the set-saving rules.
class TControllerWindow : public TCommandLineWindow, private TSaveSetHost {
public:
    TControllerWindow()
    {
        // The batch names each such document by its block instead.
        m_controller.SetTellsOfKeptDocuments(false);
        // A return is judged as the window judges it before printing.
        m_controller.SetCalcAllErrors(true);
        // Every value given, of every kind: a box is given with its group. A hidden text is
        // the form's own channel, which the calculation takes up into its place (a letter
        // into its boxes).
        m_controller.OnLoadedBeforeCalc = [this](const QList<TFormulData*>& Loaded) {
            for (TFormulData* doc : Loaded)
                for (TFormulField* f : doc->Fields()) {
                    if (f->InGroup() || f->GetValueText().isEmpty())
                        continue;
                    if (f->HasUnreadableValue())
                        m_unread.push_back({doc, f, f->GetValueText()});
                    else if (!(f->Kind() == fkText && f->Hidden()))
                        m_given.push_back({doc, f, held(*f)});
                }
        };
    }
    bool LoadDataFile(const QString& FileName, bool Add, TStringList* Lines, bool FromFile, bool Show, bool Calc,
                      TLoadBudget* Within) override
    {
        m_replaced.clear();
        m_checked = Calc;
        const auto forget = qScopeGuard([this] {
            m_given.clear();
            m_unread.clear();
        });
        const bool loaded = m_controller.LoadDataFile(FileName, Add, Lines, FromFile, Show, Calc, false, Within);
        noteIDFaults();
        m_cycles.clear();
        for (const QList<TMainLink>& links : m_controller.DataList().MainCycles()) {
            QStringList steps;
            for (const TMainLink& link : links)
                steps << QStringLiteral("dokumentu %1 to %2")
                             .arg(InputDocumentName(*link.Document), InputDocumentName(*link.Main));
            m_cycles << QStringLiteral("Dokumenty główne (MDID) zataczają koło: dokument główny %1. Każdy z tych "
                                       "dokumentów obliczono osobno, bez tych powiązań.")
                            .arg(steps.join(QStringLiteral(", ")));
        }
        for (const TGiven& given : m_given) {
            const TFormulField& f = *given.Field;
            const QString now = held(f);
            if (sameHeld(f, given.Value, now))
                continue;
            m_replaced << QStringLiteral("Poz. %1 dokumentu %2 jest obliczana: podano %3, a obliczono i zapisano %4.")
                              .arg(PositionOf(f), InputDocumentName(*given.Document), readable(f, given.Value),
                                   readable(f, now));
        }
        // One the calculation wrote over is named here; one still unread, by ValueErrors.
        for (const TGiven& given : m_unread)
            if (!given.Field->HasUnreadableValue())
                m_replaced << QStringLiteral("W poz. %1 %2 wartość \"%3\" nie została odczytana jako %4, a obliczono "
                                             "i zapisano %5.")
                                  .arg(PositionOf(*given.Field), BatchDocumentName(given.Document),
                                       ReadablePart(given.Value), NotReadAs(*given.Field),
                                       numeric(*given.Field) ? held(*given.Field) : given.Field->GetValueText());
        return loaded;
    }
    void LoadDefinition(const QString& FileName, bool Add, bool Calc, bool Show) override
    {
        m_controller.LoadDefinition(FileName, nullptr, Add, Calc, Show);
    }
    bool SaveAll(TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols, bool KeepChanged) override
    {
        return ::SaveAll(*this, Strings, WithEmpty, SysValues, ExtSymbols, KeepChanged);
    }
    bool SavesSetBySet() const override { return true; }
    bool SaveAllTo(TSetTextWriter& Writer, bool WithEmpty, bool SysValues, bool ExtSymbols, bool KeepChanged) override
    {
        return ::SaveAll(*this, Writer, WithEmpty, SysValues, ExtSymbols, KeepChanged);
    }
    void Show() override {}
    bool CloseQuery() override { return CanCloseWindow(*this); }
    QStringList ValueErrors() const override
    {
        QStringList errors;
        for (int i = 0; i < m_controller.DocumentCount(); ++i) {
            TFormulData* doc = m_controller.GetDocument(i);
            // Made once for all the document's messages, and only when it has any.
            QString name;
            const TErrorList& own = doc->Errors();
            for (int k = 0; k < own.Count(); ++k) {
                if (own.GetSource(k) != DataTextReadSource())
                    continue;
                if (name.isEmpty())
                    name = BatchDocumentName(doc);
                errors << QStringLiteral("W danych %1: %2").arg(name, own.GetText(k));
            }
            for (const TFormulField* f : doc->Fields()) {
                if (!f->HasUnreadableValue())
                    continue;
                if (name.isEmpty())
                    name = BatchDocumentName(doc);
                errors << QStringLiteral("W poz. %1 %2 wartość \"%3\" nie została odczytana jako %4.")
                              .arg(PositionOf(*f), name, ReadablePart(f->GetValueText()), NotReadAs(*f));
            }
            if (m_checked)
                AddCheckMessages(doc, name, errors);
        }
        return errors;
    }
    QStringList ReplacedValues() const override { return m_replaced; }
    QStringList MainCycles() const override { return m_cycles; }
    QStringList IDFaults() const override { return m_idFaults; }
    QStringList UnopenedDocuments() const override
    {
        QStringList notes;
        for (const TFormulData* doc : DocumentList())
            if (doc->Unopened())
                notes << QStringLiteral("Dokument %1 nie został otwarty ani obliczony, a jego dane pozostają bez zmian. %2")
                             .arg(InputDocumentName(*doc), TFormulWindowController::UnopenedReason(*doc));
        return notes;
    }
    std::vector<TFormulData*> Documents() const override { return DocumentList(); }

private:
    std::vector<TFormulData*> SavingOrder() const override { return DocumentList(); }
    std::vector<TFormulData*> DocumentList() const override
    {
        std::vector<TFormulData*> documents;
        for (int i = 0; i < m_controller.DocumentCount(); ++i)
            documents.push_back(m_controller.GetDocument(i));
        return documents;
    }
    QString DataFileName() const override { return m_controller.DataFileName(); }
    void SetDataFileName(const QString& Name) override { m_controller.SetDataFileName(Name); }
    bool Saving() const override { return m_saving; }
    void SetSaving(bool Value) override { m_saving = Value; }
    bool SetChanged() const override { return m_controller.IsSetChanged(); }
    void SetSetChanged(bool Value) override { m_controller.SetSetChanged(Value); }
    void DoChangeFormuls() override { m_controller.DoChangeFormuls(); }

    // What the input said of IDs that the set cannot hold as it was said; every document
    // is written with the IDs it was given, so the output says it again when read.
    void noteIDFaults()
    {
        m_idFaults.clear();
        const std::vector<TFormulData*> docs = DocumentList();
        QHash<QString, QList<const TFormulData*>> byID;
        QStringList order;
        for (TFormulData* doc : docs) {
            WriteLinksAsGiven(*doc);
            const QString key = InputDocumentID(*doc).toCaseFolded();
            if (!byID.contains(key))
                order << key;
            byID[key] << doc;
        }
        const auto names = [](const QList<const TFormulData*>& Docs) {
            QStringList named;
            for (const TFormulData* doc : Docs)
                named << InputDocumentName(*doc);
            const QString last = named.takeLast();
            return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" i ") + last;
        };
        for (const QString& key : std::as_const(order))
            if (const QList<const TFormulData*>& holders = byID[key]; holders.size() > 1)
                m_idFaults << QStringLiteral("Dokumenty %1 mają to samo ID %2. Nie wiadomo, który z nich wskazują "
                                             "inne dokumenty, więc nie powiązano z nimi żadnego dokumentu; "
                                             "zapisano je z ID takim, jak podano.")
                                  .arg(names(holders), ReadablePart(InputDocumentID(*holders.first())));
        QHash<QString, QList<const TFormulData*>> namedBy;
        QStringList missing;
        for (const TFormulData* doc : docs) {
            const QStringList mains = doc->GetVariable(GivenMainIDsVariable()).toStringList();
            const QStringList linked = doc->GetVariable(GivenLinkedIDsVariable()).toStringList();
            // An empty link names no document, though a block may give an empty ID.
            if (mains.contains(QString()) || linked.contains(QString()))
                m_idFaults << QStringLiteral("Dokument %1 ma pusty wiersz MDID lub LDID: nie powiązano go przez "
                                             "ten wiersz z żadnym dokumentem.")
                                  .arg(InputDocumentName(*doc));
            for (const QString& id : linked) {
                if (id.isEmpty())
                    continue;
                // A document is among the holders of its own ID only.
                const QString key = id.toCaseFolded();
                if (!byID.contains(key) || key == InputDocumentID(*doc).toCaseFolded())
                    m_idFaults << QStringLiteral("Dokument %1 wskazuje jako powiązany (LDID) %2.")
                                      .arg(InputDocumentName(*doc),
                                           !byID.contains(key)
                                               ? QStringLiteral("ID %1, którego nie ma żaden dokument")
                                                     .arg(ReadablePart(id))
                                               : QStringLiteral("samego siebie"));
            }
        }
        for (const TFormulData* doc : docs)
            for (int k = 0; k < doc->MainDataIDCount(); ++k) {
                const QString id = doc->GetMainDataID(k);
                const QString key = id.toCaseFolded();
                if (id.isEmpty() || byID.contains(key))
                    continue;
                if (!namedBy.contains(key))
                    missing << id;
                // A document's own IDs come one after another, so it can only be the last named.
                QList<const TFormulData*>& named = namedBy[key];
                if (named.isEmpty() || named.last() != doc)
                    named << doc;
            }
        for (const QString& id : std::as_const(missing))
            m_idFaults << QStringLiteral("Żaden dokument nie ma ID %1, podanego jako dokument główny (MDID) "
                                         "dokumentu %2.")
                              .arg(ReadablePart(id), names(namedBy[id.toCaseFolded()]));
        for (const TFormulData* doc : docs)
            noteAttachmentFaults(*doc, names);
    }

    // The attachments that stand under one alias of a main document, where its calculation
    // takes one: the figures of the others would be left out without a word.
    template <class TNames> void noteAttachmentFaults(const TFormulData& Main, const TNames& Names)
    {
        QHash<QString, QList<const TFormulData*>> byAlias;
        QStringList order;
        for (int k = 0; k < Main.SubDataCount(); ++k) {
            const TFormulData* sub = Main.GetSubData(k);
            if (!sub || sub->Unopened())
                continue;
            const QString alias = sub->GetAlias();
            const QString key = alias.toCaseFolded();
            if (!byAlias.contains(key))
                order << key;
            byAlias[key] << sub;
        }
        for (const QString& key : std::as_const(order))
            if (const QList<const TFormulData*>& subs = byAlias[key]; subs.size() > 1)
                m_idFaults << QStringLiteral("Dokumenty %1 są załącznikami dokumentu %2 pod tym samym aliasem %3, a "
                                             "jego obliczenie bierze pod jednym aliasem tylko jeden załącznik.")
                                  .arg(Names(subs), InputDocumentName(Main), ReadablePart(subs.first()->GetAlias()));
    }

    struct TGiven {
        TFormulData* Document;
        TFormulField* Field;
        QString Value;   // as held()
    };
    static bool numeric(const TFormulField& F)
    {
        return F.Kind() == fkAmount || F.Kind() == fkNumber || F.Kind() == fkNumber2 || F.Kind() == fkInteger;
    }
    // The value as it is compared and named: an amount to the grosz, a number as the
    // field shows it, empty or not; any other value as its text.
    static QString held(const TFormulField& F)
    {
        switch (F.Kind()) {
        case fkAmount:
            return F.GetAmount().roundedTo(Currency::grosz()).format();
        case fkInteger:
            return QString::number(F.GetInteger());
        case fkNumber:
        case fkNumber2:
            return F.FormatNumberText(F.GetNumber());
        case fkSwitchGroup:
            // A text that is no string of bits is held, and named, as it came.
            return bits(F.GetValueText()) ? TFormulField::SetToBitText(F.GetSetValue()) : F.GetValueText();
        default:
            return F.GetValueText();
        }
    }
    static bool bits(const QString& Text)
    {
        return std::all_of(Text.cbegin(), Text.cend(), [](QChar c) { return c == u'0' || c == u'1'; });
    }
    // Letters and digits of a text, in one case: what a form keeps of it when it puts it
    // into its own shape (blanks, dashes, lines, capitals).
    static QString textKey(const QString& Text)
    {
        QString key;
        for (const QChar c : Text)
            if (c.isLetterOrNumber())
                key += c.toCaseFolded();
        return key;
    }
    static bool digitsOnly(const QString& Text)
    {
        return std::all_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.isDigit(); });
    }
    // Whether the value held after the calculation is the one given: a text in the form's
    // own shape is, and so is a number of digits the form made whole (an account number
    // in full holds the digits given in one run).
    static bool sameHeld(const TFormulField& F, const QString& Given, const QString& Now)
    {
        if (Given == Now)
            return true;
        if (F.Kind() != fkText)
            return false;
        const QString given = textKey(Given);
        const QString now = textKey(Now);
        return given == now || (!given.isEmpty() && digitsOnly(given) && digitsOnly(now) && now.contains(given));
    }
    // A held value as the message names it: the boxes of a group by their numbers.
    static QString readable(const TFormulField& F, const QString& Held)
    {
        if (Held.isEmpty())
            return QStringLiteral("puste pole");
        if (F.Kind() != fkSwitchGroup || !bits(Held))
            return ReadablePart(Held);
        QStringList boxes;
        for (qsizetype i = 0; i < Held.size(); ++i)
            if (Held[i] == u'1')
                boxes << QString::number(i);
        if (boxes.isEmpty())
            return QStringLiteral("puste pole");
        const QString last = boxes.takeLast();
        return boxes.isEmpty() ? QStringLiteral("kwadrat ") + last
                               : QStringLiteral("kwadraty ") + boxes.join(QStringLiteral(", ")) + QStringLiteral(" i ")
                + last;
    }

    TFormulWindowController m_controller;
    bool m_saving = false;
    // The values the last load was given, while it calculates them: those it read, and those
    // it could not read (as given).
    std::vector<TGiven> m_given;
    std::vector<TGiven> m_unread;
    QStringList m_replaced;
    QStringList m_cycles;
    QStringList m_idFaults;
    // Whether the last load calculated, and so checked, what it read.
    bool m_checked = false;
};
}

std::unique_ptr<TCommandLineWindow> CreateControllerWindow()
{
    return std::make_unique<TControllerWindow>();
}
