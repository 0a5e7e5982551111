#include "docwindow/UDataFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "formengine/UDataContract.h"
#include "formengine/UDataText.h"
#include "formengine/UDataTransfer.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulRoutines.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/PrivateFile.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "platform/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using datacontract::KeyLine;
using datacontract::Name;
using datacontract::TKey;

namespace {
const QString kCaption = u"UWAGA !"_s;

QString productCaption()
{
    QString caption;
    GetProductCaption(caption);
    return caption;
}

// A damaged record's lines with the damage closing each of its documents: a record may
// hold several "[BEGINDATA]" blocks, and lines after the last one's end belong to none.
QStringList markedDamaged(const QStringList& Lines)
{
    const QStringList damage = DataFileDamageLines();
    const auto is = [](const QString& Line, QLatin1StringView Name) {
        return Line.trimmed().compare(Name, Qt::CaseInsensitive) == 0;
    };
    QStringList marked;
    marked.reserve(Lines.size() + damage.size());
    bool open = false;
    for (const QString& line : Lines) {
        if (is(line, QLatin1StringView("[ENDDATA]"))) {
            if (open)
                marked << damage;
            open = false;
        } else if (!line.trimmed().isEmpty() && !is(line, QLatin1StringView("[BEGINDATA]"))) {
            open = true;
        }
        marked << line;
    }
    if (open || Lines.isEmpty())
        marked << damage;
    return marked;
}

void showError(const QString& Text) { Questions::message(Text, kCaption, Questions::Kind::Error); }

const QString kLinksAsGiven = u"LinksAsGiven"_s;

// The "ID=" line and the "MDID" lines after it, from the [PARAM] line at or after From, as
// the input gave them: the IDs it named (whether they were linked or not), then those of
// the main documents linked otherwise.
void putLinksAsGiven(const TFormulData& Data, TStringList& Lines, int From)
{
    int at = From;
    const QString params(Name(TKey::ParamSection));
    const QString idLine = KeyLine(TKey::ID, QString());
    while (at < Lines.Count() && Lines[at] != params)
        ++at;
    if (++at >= Lines.Count() || !Lines[at].startsWith(idLine))
        return;
    Lines.Put(at++, idLine + InputDocumentID(Data));
    const QVariant givenLinked = Data.GetVariable(GivenLinkedIDsVariable());
    int end = at;
    while (end < Lines.Count()
           && (Lines[end].startsWith(Name(TKey::MainID))
               || (givenLinked.isValid() && Lines[end].startsWith(Name(TKey::LinkedID)))))
        ++end;
    const QVariant givenMains = Data.GetVariable(GivenMainIDsVariable());
    QStringList mains;
    if (givenMains.isValid())
        mains = givenMains.toStringList();
    else
        for (int i = 0; i < Data.MainDataIDCount(); ++i)
            mains << Data.GetMainDataID(i);
    QSet<QString> named;
    for (const QString& id : std::as_const(mains))
        named.insert(id.toCaseFolded());
    for (int i = 0; i < Data.MainDataCount(); ++i)
        if (const TFormulData* main = Data.GetMainData(i); main && !named.contains(InputDocumentID(*main).toCaseFolded())) {
            mains << InputDocumentID(*main);
            named.insert(mains.last().toCaseFolded());
        }
    QStringList links;
    for (qsizetype i = 0; i < mains.size(); ++i)
        links << KeyLine(TKey::MainID, int(i + 1), mains[i]);
    const QStringList linked = givenLinked.toStringList();
    for (qsizetype i = 0; i < linked.size(); ++i)
        links << KeyLine(TKey::LinkedID, int(i + 1), linked[i]);
    // As many links as the lines they replace (none at all in most sets): put in their place.
    if (links.size() == end - at) {
        for (const QString& link : std::as_const(links))
            Lines.Put(at++, link);
        return;
    }
    // The lines after the links are the document's own: taken off the end and put back
    // after the new links, so no line is moved once for every link.
    QStringList after;
    for (int i = end; i < Lines.Count(); ++i)
        after << Lines[i];
    while (Lines.Count() > at)
        Lines.Delete(Lines.Count() - 1);
    Lines.AddStrings(links);
    Lines.AddStrings(after);
}

// The message the user knows, then what the system says stands in the way.
void showWriteProtected(const QString& FileName)
{
    const QString reason = CannotWriteReason(FileName);
    showError(reason.isEmpty() ? DataFileWriteProtectedText() : DataFileWriteProtectedText() + u'\n' + reason);
}
}

QString DataFileDedicationId() { return QString(datacontract::kOwnDedicationId); }

QString DataFileDialogFilter()
{
    return u"Zeznania PIT za 2007 r.|*.ZEFO2007NG|Zeznania PIT za 2006 r.(tylko do przeglądania)|*.ZEFO2006NG"_s;
}

QString DataFileDefaultExt() { return ProductDataFileExt().mid(1); }

QString DataFileBackupName(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() && !FileName.endsWith(u'.') ? FileName
                                                                       : FileName.left(FileName.size() - suffix.size() - 1);
    return base + ProductBackupFileExt();
}

QString MakeDataFileBackup(const QString& FileName)
{
    const QString backup = DataFileBackupName(FileName);
    if (backup == FileName)
        return QString();
    // Only a regular file has a backup: the set's name on a FIFO is refused by the save itself.
    FileReadResult fault;
    const std::unique_ptr<QFile> source = OpenNamedFileDevice(FileName, fault);
    if (!source)
        return QString();
    // A link in the backup's place is no backup, and writing through it would reach another file.
    if (QFileInfo(backup).isSymLink())
        QFile::remove(backup);
    // The copy is made beside the old backup and takes its name in one step, so
    // a failure or a crash on the way leaves the old backup as it was.
    SafeFile target(backup, FileAccess::OwnerOnly);
    if (!target.open()) {
        // Other failures of the backup go unsaid and the save goes on; this one would recur at every save unseen.
        if (target.failure() == SaveFailure::NotAFile)
            return u"Kopia zapasowa zestawu nie została utworzona. "_s + NotAFileReason(backup);
        return QString();
    }
    while (!source->atEnd()) {
        const QByteArray chunk = source->read(1 << 16);
        if (chunk.isEmpty() || !target.write(chunk)) {
            target.cancel();
            break;
        }
    }
    if (source->error() != QFileDevice::NoError)
        target.cancel();
    target.commit();
    return QString();
}

bool DataFileCompressed()
{
    if (ParamExists(u"NOZIP"_s))
        return false;
    return !ApliParams()->GetParam(u"NOZIP"_s).toBool();
}

QStringList DataFileSymbols(const std::vector<TFormulData*>& Docs)
{
    QStringList symbols;
    for (const TFormulData* doc : Docs)
        symbols.append(doc->Unopened() ? doc->KeptSymbol() : doc->FormSymbol());
    return symbols;
}

void AppendDataRecordLines(TFormulData& Data, bool First, const QStringList& Symbols, bool WithEmpty,
                           bool SysValues, bool ExtSymbols, TStringList& Lines)
{
    if (First) {
        TStringList symbols;
        symbols.AddStrings(Symbols);
        Lines.Add(QString(Name(TKey::FileInfoSection)));
        Lines.Add(KeyLine(TKey::UseSymbols, symbols.CommaText()));
    }
    if (Data.Unopened()) {
        const QStringList& kept = Data.KeptText();
        // A file is known by its first record. When that is a block we could not open, the
        // file's own section says the file is ours; the block follows unchanged.
        if (First) {
            const TBlockKeys keys = ReadBlockKeys(kept);
            if (!keys.AnyProjectSymbol)
                Lines.Add(KeyLine(TKey::ProjectSymbol, Data.KeptSymbol()));
            if (!IsAcceptedOldFileKind(keys.DedicationId)) {
                Lines.Add(KeyLine(TKey::DedicationId, DataFileDedicationId()));
                Lines.Add(KeyLine(TKey::DedicationName, productCaption()));
            }
        }
        // Written back as it was read: nothing here may change what we could not open.
        // Lines in front of any section would be read as the "[FileInfo]" ones.
        if (KeptTextNeedsMark(kept))
            Lines.Add(KeptTextMark().toString());
        Lines.AddStrings(kept);
        return;
    }
    Lines.Add(QString(Name(TKey::FilesSection)));
    Lines.Add(KeyLine(TKey::ProjectSymbol, Data.FormSymbol()));
    Lines.Add(KeyLine(TKey::ProjectFileName, Data.GetVariable(u"ProjectFileName"_s).toString()));
    Lines.Add(KeyLine(TKey::DedicationId, DataFileDedicationId()));
    Lines.Add(KeyLine(TKey::DedicationName, productCaption()));
    const int params = Lines.Count();
    SaveAllDataToStrings(Data, &Lines, WithEmpty, SysValues, ExtSymbols, true);
    if (Data.GetVariable(kLinksAsGiven).toBool())
        putLinksAsGiven(Data, Lines, params);
}

void SaveSetToStrings(const std::vector<TFormulData*>& Docs, TStringList& Strings, bool WithEmpty, bool SysValues,
                      bool ExtSymbols)
{
    const QStringList symbols = DataFileSymbols(Docs);
    for (size_t i = 0; i < Docs.size(); ++i) {
        TStringList lines;
        AppendDataRecordLines(*Docs[i], i == 0, symbols, WithEmpty, SysValues, ExtSymbols, lines);
        if (lines.Count() == 0)
            continue;
        Strings.Add(QString(Name(TKey::BeginData)));
        Strings.AddStrings(lines);
        Strings.Add(QString(Name(TKey::EndData)));
    }
}

TSetTextWriter::TSetTextWriter()
    : m_body(std::make_unique<QFile>())
    , m_unencodable(std::make_unique<TUnencodableNotes>())
{
    // Nameless, so that nothing of the taxpayers' data stays behind a run that is killed.
    const int fd = PrivateTempDir::openUnnamedFile();
    // Unbuffered: a write the disk refuses fails here, with the system's reason at hand.
    if (!m_body->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EQORError(u"Nie można utworzyć pliku tymczasowego w folderze:\n%1"_s.arg(PrivateTempDir::path()));
    }
}

TSetTextWriter::~TSetTextWriter() = default;

void TSetTextWriter::AddSet(const std::vector<TFormulData*>& Docs, bool WithEmpty, bool SysValues, bool ExtSymbols)
{
    m_symbols.append(DataFileSymbols(Docs));
    // The text of the records' lines, each ended by CR LF, made straight from each
    // document's lines.
    QString text;
    const QString beginLine = QString(Name(TKey::BeginData)) + u"\r\n"_s;
    const QString endLine = QString(Name(TKey::EndData)) + u"\r\n"_s;
    for (TFormulData* doc : Docs) {
        TStringList lines;
        AppendDataRecordLines(*doc, false, {}, WithEmpty, SysValues, ExtSymbols, lines);
        // The very first record is opened when the text is written, with the
        // file-info lines; it stands even without lines of its own.
        if (m_documents++ == 0) {
            text += lines.Text();
            text += endLine;
            continue;
        }
        if (lines.Count() == 0)
            continue;
        text += beginLine;
        text += lines.Text();
        text += endLine;
    }
    const QByteArray bytes = Codec1250::fromUnicode(text);
    errno = 0;
    if (m_body->write(bytes) != bytes.size()) {
        const int error = errno;
        QString text = u"Błąd zapisu pliku tymczasowego w folderze \"%1\"."_s.arg(PrivateTempDir::path());
        if (error != 0)
            text += u'\n' + WriteErrorReason(error, PrivateTempDir::path() + u"/"_s, false);
        throw EQORError(text);
    }
    // Only a set that has such characters is looked at line by line.
    if (!Codec1250::encodable(text))
        m_unencodable->AddText(text.split(u"\r\n"_s), Docs);
}

QStringList TSetTextWriter::UnencodableNotes() const { return m_unencodable->Notes(); }

bool TSetTextWriter::SaveToFile(const QString& FileName, QString* Failure)
{
    SafeFile file(FileName, FileAccess::OwnerOnly);
    QString unread;
    if (file.open() && m_documents > 0) {
        TStringList head;
        TStringList symbols;
        symbols.AddStrings(m_symbols);
        head.Add(QString(Name(TKey::BeginData)));
        head.Add(QString(Name(TKey::FileInfoSection)));
        head.Add(KeyLine(TKey::UseSymbols, symbols.CommaText()));
        file.write(head.SaveToBytes());
        const qint64 size = m_body->flush() && m_body->seek(0) ? m_body->size() : -1;
        qint64 copied = 0;
        while (copied < size) {
            const QByteArray chunk = m_body->read(1 << 16);
            if (chunk.isEmpty() || !file.write(chunk))
                break;
            copied += chunk.size();
        }
        if (file.failure() == SaveFailure::None && copied != size)
            unread = u"Błąd odczytu pliku tymczasowego w folderze \"%1\". "_s.arg(PrivateTempDir::path());
        // Half a text must not take the place of the file.
        if (copied != size)
            file.cancel();
    }
    if (file.commit())
        return true;
    if (Failure)
        *Failure = unread + file.failureText();
    return false;
}

void WriteLinksAsGiven(TFormulData& Data) { Data.SetVariable(kLinksAsGiven, true); }

QString InputDocumentID(const TFormulData& Data)
{
    if (const QVariant given = Data.GetVariable(GivenIDVariable()); given.isValid())
        return given.toString();
    // A block without an ID is named by its place in the input, so that a run writes the
    // same bytes each time.
    const int block = Data.GetVariable(u"InputBlock"_s).toInt();
    return block > 0 ? u"BLOK%1"_s.arg(block) : Data.ID();
}

void NoteDocumentOrigin(TFormulData& Data, int Block, const TBlockKeys& Keys)
{
    Data.SetVariable(u"InputBlock"_s, Block);
    // A document kept unopened was never read: its ID as the block's line gives it.
    if (!Data.GetVariable(GivenIDVariable()).isValid() && Keys.ID)
        Data.SetVariable(GivenIDVariable(), *Keys.ID);
    Data.SetVariable(u"InputNumberKeys"_s, Keys.ExtSymbols);
}

QString InputDocumentName(const TFormulData& Data)
{
    const QString symbol = ReadablePart(Data.FormSymbol().isEmpty() ? Data.KeptSymbol() : Data.FormSymbol());
    const int block = Data.GetVariable(u"InputBlock"_s).toInt();
    const QVariant given = Data.GetVariable(GivenIDVariable());
    const QString id = block <= 0        ? u"ID "_s + ReadablePart(Data.ID())
        : !given.isValid()               ? u"bez ID"_s
        : given.toString().isEmpty()     ? u"puste ID"_s
                                         : u"ID "_s + ReadablePart(given.toString());
    const QString where = block <= 0 ? id : u"blok %1, %2"_s.arg(block).arg(id);
    return symbol.isEmpty() ? u'(' + where + u')' : symbol + u" ("_s + where + u')';
}

QString InputPositionName(const TFormulField& Field)
{
    const TFormulData* doc = Field.FormulData();
    const QString key = doc && doc->GetVariable(u"InputNumberKeys"_s).toBool() ? Field.GetNumberText()
                                                                               : Field.GetFullSymbol();
    const QString printed = Field.NumberText().isEmpty() ? key : Field.NumberText();
    return printed.compare(key, Qt::CaseInsensitive) == 0 ? printed : printed + u" ("_s + key + u')';
}

namespace {
// Lines that lost characters named one by one; past them one note counts the rest.
constexpr qsizetype kNamedUnencodableLines = 10;
}

void TUnencodableNotes::AddText(const QStringList& Lines, const std::vector<TFormulData*>& Docs)
{
    // A block is known by its ID as written: its own, or the one its input gave or was given.
    // Looked up only once a line of the text needs naming.
    std::optional<QHash<QString, const TFormulData*>> written;
    const auto writtenAs = [&](const QString& ID) -> const TFormulData* {
        if (!written) {
            written.emplace();
            for (const TFormulData* d : Docs)
                for (const QString& id : {InputDocumentID(*d), d->ID()})
                    if (!written->contains(id))
                        written->insert(id, d);
        }
        return written->value(ID);
    };
    // Each block's name is known only once all its lines are: a line may come before its ID.
    struct TBlock {
        QString Symbol, ID;
        bool Any = false;
    };
    struct TNote {
        qsizetype Block;
        QString Where, Lost;
    };
    QList<TBlock> blocks(1);
    QList<TNote> notes;
    QString section;
    for (const QString& line : Lines) {
        if (line.startsWith(u'[')) {
            section = line.toUpper();
            if ((section == u"[BEGINDATA]"_s || section == u"[ENDDATA]"_s) && blocks.last().Any)
                blocks.append(TBlock());
            continue;
        }
        TBlock& block = blocks.last();
        block.Any = true;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (section == u"[FILES]"_s && key.compare(u"ProjectSymbol"_s, Qt::CaseInsensitive) == 0)
            block.Symbol = line.mid(eq + 1);
        else if (section == u"[PARAM]"_s && key.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
            block.ID = line.mid(eq + 1);
        if (Codec1250::encodable(line))
            continue;
        if (m_lines++ >= kNamedUnencodableLines)
            continue;
        const Codec1250::Unencodable lost = Codec1250::unencodable(line);
        notes << TNote{blocks.size() - 1,
                       section == u"[FORMULDATA]"_s ? u"W poz. %1"_s.arg(ReadablePart(key))
                                                    : u"W wierszu \"%1\""_s.arg(ReadablePart(key)),
                       lost.text()};
    }
    for (const TNote& note : std::as_const(notes)) {
        const TBlock& block = blocks[note.Block];
        const TFormulData* doc = writtenAs(block.ID);
        const QString name =
            doc ? InputDocumentName(*doc) : u"%1 (ID %2)"_s.arg(ReadablePart(block.Symbol), ReadablePart(block.ID));
        m_named << u"%1 dokumentu %2 znaki spoza strony kodowej Windows-1250 (%3) zapisano jako \"?\"."_s.arg(
            note.Where, name, note.Lost);
    }
}

QStringList TUnencodableNotes::Notes() const
{
    QStringList notes = m_named;
    if (const qsizetype more = m_lines - m_named.size(); more > 0)
        notes << u"Znaki spoza strony kodowej Windows-1250 zapisano jako \"?\" także w %1 innych wierszach."_s.arg(more);
    return notes;
}

QStringList UnencodableCharacterNotes(const QStringList& Lines, const std::vector<TFormulData*>& Docs)
{
    TUnencodableNotes notes;
    notes.AddText(Lines, Docs);
    return notes.Notes();
}

TDataFileWriteResult WriteDataFile(const QString& FileName, const std::vector<TFormulData*>& Docs, bool WithEmpty,
                                   bool SysValues, bool ExtSymbols)
{
    if (const QString note = MakeDataFileBackup(FileName); !note.isEmpty())
        Questions::message(note, kCaption, Questions::Kind::Warning);
    TF3IFile file(FileName, true);
    // Nothing reaches the disk unless the whole set was assembled.
    file.SetNoWrite(true);
    if (file.ReadOnly()) {
        showWriteProtected(FileName);
        return TDataFileWriteResult::WriteProtected;
    }
    const bool compress = DataFileCompressed();
    const QStringList symbols = DataFileSymbols(Docs);
    TUnencodableNotes unencodable;
    for (size_t i = 0; i < Docs.size(); ++i) {
        TStringList lines;
        AppendDataRecordLines(*Docs[i], i == 0, symbols, WithEmpty, SysValues, ExtSymbols, lines);
        const QStringList record = lines.ToStringList();
        // Only a record that has such characters is looked at line by line.
        if (!std::all_of(record.cbegin(), record.cend(), [](const QString& Line) { return Codec1250::encodable(Line); }))
            unencodable.AddText(record, Docs);
        file.WriteStrings(record, compress, QString(), false);
    }
    file.SetNoWrite(false);
    bool written = false;
    try {
        written = file.SaveToDisk();
    } catch (const EQORError& e) {
        file.SetNoWrite(true);
        const QString reason = CannotWriteReason(FileName);
        showError(reason.isEmpty() ? e.text() : e.text() + u'\n' + reason);
        return TDataFileWriteResult::Failed;
    }
    if (!written) {
        // Became write-protected or busy while the records were assembled.
        file.SetNoWrite(true);
        showWriteProtected(FileName);
        return TDataFileWriteResult::WriteProtected;
    }
    // The set was saved; what the file could not hold is said, as the batch run says it.
    if (!unencodable.IsEmpty())
        Questions::message(unencodable.Notes().join(u'\n'), kCaption, Questions::Kind::Warning);
    return TDataFileWriteResult::Saved;
}

TDataFileStamp TDataFileStamp::Of(const QString& FileName)
{
    TDataFileStamp stamp;
    struct stat st = {};
    if (FileName.isEmpty() || ::stat(QFile::encodeName(FileName).constData(), &st) != 0)
        return stamp;
    stamp.FileName = FileName;
    stamp.Size = qint64(st.st_size);
    stamp.Modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = quint64(st.st_dev);
    stamp.Inode = quint64(st.st_ino);
    return stamp;
}

bool DataFileChangedOnDisk(const TDataFileStamp& Known)
{
    if (Known.FileName.isEmpty())
        return false;
    const TDataFileStamp now = TDataFileStamp::Of(Known.FileName);
    return !now.FileName.isEmpty() && now != Known;
}

QString DataFileChangedOnDiskText(const QString& FileName)
{
    return u"Plik %1 został zmieniony na dysku po tym, jak odczytano go lub zapisano w tym oknie "
           u"(być może zapisano go w innej kopii programu).\n\n"
           u"Czy zastąpić go danymi z tego okna? Zmiany zapisane w pliku w międzyczasie zostaną utracone.\n\n"
           u"Tak - zastąp plik na dysku\n"
           u"Nie - zapisz dane do pliku o innej nazwie\n"
           u"Anuluj - nie zapisuj"_s.arg(FileName);
}

QString DataFileMissingText(const QString& FileName) { return u"Nie znalazłem pliku: %1 !"_s.arg(FileName); }

QString DataFileUnreadableText(const QString& FileName)
{
    const QString note = InterruptedWriteNote(FileName);
    return u"Plik %1 jest uzywany przez inną aplikację, ma nieznany format lub jest uszkodzony"_s.arg(FileName)
        + (note.isEmpty() ? QString() : u"\n\n"_s + note);
}

QString DataFileForeignText(const QString& FileName, const QString& DedicationName)
{
    return u"Dane z pliku %1 są przeznaczone dla programu \"%2\". \n\nAby otworzyć plik uruchom program \"%2\"."_s.arg(
        FileName, DedicationName);
}

QString DataFileNoKindText(const QString& FileName)
{
    return u"Dane z pliku %1 nie są przeznaczone dla programu \"%2\" !"_s.arg(FileName, productCaption());
}

QString DataFileWriteProtectedText()
{
    return u"Plik istniejący na dysku jest zabezpieczony przed zapisem lub używany przez inną aplikację.\n"
           u"Usuń zabezpieczenie i ponów zapis lub zapisz dane do pliku o innej nazwie."_s;
}

QStringList DataFileDamageLines()
{
    return {QString(Name(TKey::ParamSection)),
            KeyLine(TKey::StoredMessage, 3, u"W odczytanych danych dokumentu stwierdzono uszkodzenia lub celowe zmiany !"_s)};
}

// ---------------------------------------------------------------- reading

TDataFileReader::TDataFileReader(const QString& FileName)
    : FFileName(FileName)
{
}

TDataFileReader::TDataFileReader(const QString& FileName, TLoadBudget& Budget)
    : FFileName(FileName)
    , FBudget(&Budget)
{
}

std::unique_ptr<TF3IFile> TDataFileReader::openContainer() const
{
    return FBudget ? std::make_unique<TF3IFile>(FFileName, *FBudget) : std::make_unique<TF3IFile>(FFileName, false);
}

TDataFileReader::~TDataFileReader() { Close(); }

void TDataFileReader::Close()
{
    if (FFile)
        FFile->SetNoWrite(true);
    FFile.reset();
}

TDataFileReader::TOpenResult TDataFileReader::Open(const TDataFileDedicationHandler& OnDedication)
{
    Close();
    FFirstPending = false;
    FStop = false;
    // A FIFO or a device is named as what it is, never opened; a file that is not there as missing.
    if (const QString fault = NamedFileFault(FFileName); !fault.isEmpty()) {
        showError(fault);
        return TOpenResult::Failed;
    }
    try {
        FFile = openContainer();
        FFirstRecord.clear();
        const qint64 start = FFile->GetPosition();
        FFile->ReadStrings(FFirstRecord);
        FFirstStored = FFile->GetPosition() - start;
        FFirstDamaged = FFile->LastError() == 30;
    } catch (const EQORError&) {
        Close();
        showError(DataFileUnreadableText(FFileName));
        return TOpenResult::Failed;
    }
    // The set's own lines in front of the first document hold over its own.
    const TBlockKeys keys = ReadBlockKeys(FFirstRecord, true);
    if (!keys.AnyProjectSymbol) {
        Close();
        if (!FFirstRecord.isEmpty() && FFirstRecord.first().startsWith(u".INF_V"_s))
            return TOpenResult::Definition;
        showError(DataFileUnreadableText(FFileName));
        return TOpenResult::Failed;
    }
    FDedicationId = keys.DedicationId;
    FDedicationName = keys.DedicationName;
    if (!IsAcceptedOldFileKind(FDedicationId)) {
        int action = 0;
        if (OnDedication) {
            const qint64 position = FFile->GetPosition();
            Close();
            OnDedication(FFileName, FDedicationId, FDedicationName, FFirstRecord, action);
            if (action == 1)
                return TOpenResult::Abandoned;
            if (action == 2) {
                try {
                    FFile = openContainer();
                    FFile->SetPosition(position);
                } catch (const EQORError&) {
                    Close();
                    showError(DataFileUnreadableText(FFileName));
                    return TOpenResult::Failed;
                }
            }
        }
        if (action != 2) {
            Close();
            showError(FDedicationId.isEmpty() ? DataFileNoKindText(FFileName)
                                              : DataFileForeignText(FFileName, FDedicationName));
            return TOpenResult::Failed;
        }
    }
    if (const QString note = InterruptedWriteNote(FFileName); !note.isEmpty())
        Questions::message(note, kCaption, Questions::Kind::Warning);
    FFirstPending = true;
    return TOpenResult::Data;
}

int TDataFileReader::RecordCount() const
{
    return FFile ? FFile->RecordCount() : 0;
}

bool TDataFileReader::NextRecord(QStringList& Lines)
{
    if (FStop || !FFile)
        return false;
    bool damaged = false;
    qint64 stored = 0;
    if (FFirstPending) {
        FFirstPending = false;
        Lines = std::exchange(FFirstRecord, {});
        damaged = FFirstDamaged;
        stored = FFirstStored;
    } else {
        if (FFile->Eof())
            return false;
        Lines.clear();
        const qint64 start = FFile->GetPosition();
        FFile->ReadStrings(Lines);
        stored = FFile->GetPosition() - start;
        damaged = FFile->LastError() == 30;
    }
    // The load may take what the document a record of this size holds takes.
    if (FBudget)
        FBudget->GrantRecord(stored);
    if (!Lines.isEmpty() && Lines.first() == u"[D3I]"_s)
        FStop = true;
    FLastDamaged = damaged;
    if (damaged)
        Lines = markedDamaged(Lines);
    return true;
}

TDataFileReader::TOpenResult ReadDataFileBlocks(const QString& FileName, TLoadBudget& Budget, TStringList& Lines)
{
    TDataFileReader reader(FileName, Budget);
    const TDataFileReader::TOpenResult opened = reader.Open();
    if (opened != TDataFileReader::TOpenResult::Data)
        return opened;
    // Straight into Lines: a copy of the whole file's lines would be held beside them. The
    // lines every record repeats (its form's, its sections', the same values) share one text.
    constexpr qsizetype kSharedLines = 8192;
    QSet<QString> shared;
    QStringList record;
    while (reader.NextRecord(record)) {
        // A record's lines are paid for as it is read; the block's end as it is added.
        Budget.Charge(LoadCost::TransferLine);
        // The program writes a document a record: each further one a record holds is paid for
        // here, and not given back with its set, so a record of a great many tiny documents is
        // refused before the batch spends its time making them.
        qint64 blocks = 0;
        for (QString& line : record) {
            if (line.trimmed().compare(u"[BEGINDATA]"_s, Qt::CaseInsensitive) == 0)
                ++blocks;
            if (const auto known = shared.constFind(line); known != shared.cend())
                line = *known;
            else if (shared.size() < kSharedLines)
                shared.insert(line);
        }
        Budget.Charge(std::max<qint64>(blocks - 1, 0) * LoadCost::Document);
        Lines.AddStrings(record);
        const auto last = std::find_if(record.crbegin(), record.crend(), [](const QString& Line) {
            return !Line.trimmed().isEmpty();
        });
        if (last == record.crend() || last->trimmed().compare(u"[ENDDATA]"_s, Qt::CaseInsensitive) != 0)
            Lines.Add(u"[ENDDATA]"_s);
    }
    return opened;
}
