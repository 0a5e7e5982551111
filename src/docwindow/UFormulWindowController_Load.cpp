// Reading data files, texts and definitions into the set, and joining what was read.
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UFormulWindowController_Shared.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#include "formengine/UDataText.h"
#include "formengine/UDefinitionCache.h"
#include "formengine/UDataTransfer.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "foundation/UResourceMan.h"
#include "platform/AmountOverflow.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"
#include "docwindow/UDataFile.h"
#include "formengine/UDataContract.h"
#include "help/UHelpFiles.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDefinitionExt = u".AFDef"_s;
const QString kBadProjectHeader =
    u"Nagłówek wersji projektu dokumentu jest uszkodzony ! Dokument może być źle lub nie być wcale wyświetlany !"_s;
const QString kBadHelpHeader =
    u"Nagłówek wersji pliku pomocy jest uszkodzony ! Tekst pomocy może być źle lub nie być wcale wyświetlany !"_s;

void showError(const QString& Text)
{
    Questions::message(Text, kCaption, Questions::Kind::Error);
}

bool isValidDate(const QString& Text)
{
    return QDate::fromString(Text, u"yyyy-MM-dd"_s).isValid();
}

// One block of a definition container, split into its header fields and content.
struct DefinitionBlock {
    QString Kind;
    QString Version;
    TStringList Fields;
    QByteArray Content;
    bool HeaderOk = false;
};

void parseBlock(const QByteArray& Payload, DefinitionBlock& Block)
{
    const QByteArray head = Payload.left(255);
    Block.Kind = Codec1250::toUnicode(Payload.left(5));
    const int lf = Payload.indexOf('\n');
    // A view of the record, which outlives the block: read for every document
    // made from it, copied only where it is kept.
    Block.Content = lf < 0 ? QByteArray()
                           : QByteArray::fromRawData(Payload.constData() + lf + 1, Payload.size() - (lf + 1));
    const int end = head.indexOf("##");
    if (end < 0)
        return;
    Block.HeaderOk = true;
    const QStringList parts = Codec1250::toUnicode(head.left(end)).split(u'#');
    Block.Version = parts.value(0).mid(5);
    for (int i = 1; i < parts.size(); ++i)
        Block.Fields.Add(parts[i]);
}

// The message of a block header's version: Bad when damaged, Newer (with the version)
// when newer than this program reads, none otherwise.
QString versionMessage(const QString& Version, const QString& Bad, const QString& Newer)
{
    const int c = CompareVersionStrings(Version, u"V_1.0.0"_s);
    if (c == -2)
        return Bad;
    if (c > 0)
        return Newer.arg(Version);
    return QString();
}

bool isKnownKind(const QString& Kind)
{
    static const QStringList kinds{u".INF_"_s, u".DIG_"_s, u".DAF_"_s, u".SCR_"_s, u".HTA_"_s, u".HTM_"_s};
    return kinds.contains(Kind);
}

}   // namespace

bool TFormulWindowController::refuseIfAlreadyOpen(const QList<TFormulData*>& Loaded)
{
    // Within the load clashing IDs were given new ones; only documents that were
    // open before can clash now.
    // Looked up, not compared pair by pair: a load of thousands stays linear.
    const QSet<const TFormulData*> loaded(Loaded.cbegin(), Loaded.cend());
    QSet<QString> openBefore;
    for (const auto& other : m_Documents)
        if (!loaded.contains(other.get()))
            openBefore.insert(other->ID());
    const bool clash = std::any_of(Loaded.cbegin(), Loaded.cend(), [&](const TFormulData* d) {
        return !d->ID().isEmpty() && openBefore.contains(d->ID());
    });
    if (!clash)
        return false;
    for (TFormulData* d : Loaded)
        CloseDocument(d);
    Questions::message(u"Dokumenty nie mogą zostać wczytane ponieważ niektóre z nich są już otwarte !"_s, kCaption,
                       Questions::Kind::Warning);
    return true;
}

namespace {
// The byte size of a text in memory, as its load's budget counts it.
qint64 textSize(const TStringList& Lines)
{
    qint64 size = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        size += Lines[i].size() + 2;
    return size;
}

qint64 blockCount(const TStringList& Lines)
{
    qint64 blocks = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        if (Lines[i].trimmed().compare(u"[BEGINDATA]"_s, Qt::CaseInsensitive) == 0)
            ++blocks;
    return blocks;
}
}

void TFormulWindowController::loadStep(bool Calculating, qint64 Done, qint64 Total)
{
    if (!m_LoadShow || m_Restoring || !OnLoadProgress || m_LoadStopped)
        return;
    if (!OnLoadProgress(Calculating, Done, Total))
        m_LoadStopped = true;
    // A calculation runs to its end: the load stops once it has.
    if (m_LoadStopped && !Calculating)
        throw ELoadStopped{};
}

bool TFormulWindowController::LoadDataFile(const QString& FileName, bool Add, TStringList* Lines, bool /*FromFile*/,
                                           bool Show, bool Calc, bool EntryOnly, TLoadBudget* Within)
{
    m_SetGivenBack = false;
    if (!Lines && !QFileInfo::exists(FileName)) {
        showError(DataFileMissingText(FileName));
        return false;
    }
    // A burst of changes not yet a step belongs to the set the load may replace.
    if (Show && !m_Restoring && m_UndoTimer->isActive())
        UndoTimerFired();
    const bool hadTabs = !m_Documents.empty();
    m_KeptInLoad.clear();
    const TDocumentsBatch batch(*this);
    const QScopedValueRollback showScope(m_LoadShow, Show);
    const QScopedValueRollback readingScope(m_ReadingSet, true);
    const QScopedValueRollback stoppedScope(m_LoadStopped, false);
    const QScopedValueRollback doneScope(m_LoadDone, qint64(0));
    const QScopedValueRollback totalScope(m_LoadTotal, Lines ? blockCount(*Lines) : qint64(0));
    const QString rememberedName = m_FileName;
    const TDataFileStamp rememberedStamp = m_FileStamp;
    const bool changedBefore = IsSetChanged();
    // Nothing the user sees is lost to a file they then decline to read in whole: the set
    // closed for it is kept as text until the file has been read.
    QStringList closedSet;
    const QString definitionsDir = GetDefinitionsDir(false);
    // The set closed takes its name along: a file that then fails to load leaves the
    // window empty, not named after the set it held.
    if (!Add) {
        if (Show && !m_Restoring && !m_Documents.empty()) {
            TStringList set;
            SaveAllToLines(set);
            closedSet = set.ToStringList();
        }
        CloseAllDocuments();
        m_FileName.clear();
        // Its changes went with it: a file that then fails leaves nothing unsaved.
        m_SetChanged = false;
        if (!Lines && OnSetClosedForFile)
            OnSetClosedForFile(this);
    }
    QList<TFormulData*> loaded;
    // The documents of this call are a set of their own while they are read: a saved ID
    // that an earlier one of them already has is replaced, and the later document's own
    // links follow, as the data reader does within a set.
    TFormulDataList reading;
    // Taken before reading: a change on disk while the file is read shows at the next save.
    const TDataFileStamp stamp = Lines ? TDataFileStamp() : TDataFileStamp::Of(FileName);
    const qint64 size = Lines ? textSize(*Lines) : QFileInfo(FileName).size();
    // Read again from the start, its lines too, once the user lets a large set through.
    const QStringList text = Lines ? Lines->ToStringList() : QStringList();
    const int blocksBefore = m_BlocksRead;
    // What the load read goes, and the set closed for it comes back as it was: its
    // documents, file and changes.
    const auto giveBack = [&] {
        // From the last, as a set closes: each close then leaves the others where they are.
        for (qsizetype i = loaded.size() - 1; i >= 0; --i)
            CloseDocument(loaded[i]);
        loaded.clear();
        m_BlocksRead = blocksBefore;
        if (!closedSet.isEmpty()) {
            // Its definitions are found where they were found before the file moved the folder.
            SetDefinitionsDir(definitionsDir);
            ReloadSet(closedSet);
        }
        m_FileName = rememberedName;
        m_FileStamp = rememberedStamp;
        m_SetChanged = changedBefore;
        m_SetGivenBack = true;
        if (!Lines && OnSetGivenBack)
            OnSetGivenBack(this);
        if (Lines) {
            Lines->Clear();
            Lines->AddStrings(text);
        }
        return false;
    };
    // A set the window held before is read again whatever it costs.
    for (bool unlimited = m_Restoring;; unlimited = true) {
        QString loadName;
        qint64 limit = 0;
        // Without a limit the load is one of its own, so that no outer load's limit is lifted.
        // A set file's load grows with the records it holds, a text's with its size.
        std::optional<TLoadBudget> own;
        TLoadBudget& budget = Within && !unlimited ? *Within
            : Lines                                ? own.emplace(FileName, TLoadBudget::TSetText{}, size)
                                                   : own.emplace(FileName, TLoadBudget::TByRecords{});
        try {
            if (unlimited)
                budget.SetUnlimited();
            loadName = budget.FileName();
            if (Lines) {
                if (!readDataBlocks(*Lines, FileName, Show, reading, loaded, budget))
                    return finishLoad(false);
            } else if (const std::optional<bool> done =
                           readDataFileRecords(FileName, Add, Calc, Show, reading, loaded, budget)) {
                return finishLoad(*done);
            }
            break;
        } catch (const ELoadTooCostly&) {
            // What the records read so far let the load take.
            limit = budget.Limit();
            // Every document read goes; an open set the file was added to stays as it was.
            for (TFormulData* d : std::as_const(loaded))
                CloseDocument(d);
            loaded.clear();
            m_BlocksRead = blocksBefore;
            finishLoad(false);
            // Only this load's size is asked about: a definition the file holds, refused
            // by its own budget, is damaged whatever the answer.
            if (unlimited || !budget.Refused())
                throw;
        } catch (const ELoadStopped&) {
            giveBack();
            return finishLoad(false);
        }
        // A set this large may still be the user's own: asked between loads, outside
        // any charge.
        if (!mayReadPastLimit(loadName, limit)) {
            if (!closedSet.isEmpty())
                giveBack();
            return false;
        }
        if (Lines) {
            Lines->Clear();
            Lines->AddStrings(text);
        }
    }
    m_FileName = (Add && hadTabs) ? rememberedName : FileName;
    if (!(Add && hadTabs))
        m_FileStamp = stamp;
    if (refuseIfAlreadyOpen(loaded))
        return finishLoad(false);
    try {
        joinLoadedDocuments(loaded, Add, Calc, EntryOnly);
    } catch (const ELoadStopped&) {
        giveBack();
        return finishLoad(false);
    }
    return finishLoad(true);
}

namespace {
// The lines a document was read from, kept while its set joins the window, so that a return
// whose calculation cannot be done is left as it was given.
const QString kGivenText = QStringLiteral("GivenText");

void keepGivenText(TFormulData& Data, const TStringList& Lines, int Used)
{
    QStringList given;
    given.reserve(Used);
    for (int i = 0; i < Used && i < Lines.Count(); ++i)
        given << Lines[i];
    Data.SetVariable(kGivenText, given);
}

// Reads the document's values again as its lines gave them, over what a calculation wrote;
// its ID, its links and what the reader said of it stay as they were.
void restoreAsGiven(TFormulData& Data)
{
    TStringList lines;
    for (const QString& line : Data.GetVariable(kGivenText).toStringList()) {
        const QString key = line.section(u'=', 0, 0).trimmed();
        if (key.compare(u"ID"_s, Qt::CaseInsensitive) == 0 || key.startsWith(u"MDID"_s, Qt::CaseInsensitive)
            || key.startsWith(u"LDID"_s, Qt::CaseInsensitive))
            continue;
        lines.Add(line);
    }
    const QStringList kept{GivenIDVariable(), GivenMainIDsVariable(), GivenLinkedIDsVariable()};
    QList<QVariant> values;
    for (const QString& name : kept)
        values << Data.GetVariable(name);
    Data.ResetCheckState(false, false, CalcErrorSource, false);
    const int messages = Data.Errors().Count();
    LoadDataFromStrings(Data, &lines, true, false, false);
    while (Data.Errors().Count() > messages)
        Data.Errors().DeleteLast();
    for (qsizetype i = 0; i < kept.size(); ++i)
        Data.SetVariable(kept[i], values[i]);
}
}   // namespace

namespace {
// The ties of each document read to its main documents, whichever way the set came and
// whether or not it is computed.
// - An attachment carries its return's taxpayer: the printout never shows two NIPs for
//   one person. A copy given otherwise takes the return's and is named, as a line the
//   reader could not take as given is.
// - An attachment under a return whose form does not take it there, or under the return of
//   another person than its alias names, is left out of the return's calculation: it is
//   named, so that its figures never go out unsaid (placeUnderMains).
// - A value the form works out from the document's own items is taken as worked out, and
//   one given otherwise is named: the window and the batch never show another.
// An attachment stays under a main document only where it belongs there; one that does not
// stands loose, keeping its own data (nothing of the return follows into it), and is named.
// A spouse's attachment under a return filed alone is that return's taxpayer's: it takes
// the alias it has there.
void placeUnderMains(TFormulCalcManager& Calcs, TFormulData& D, TPITFormulCalc& Calc)
{
    for (int i = D.MainDataCount() - 1; i >= 0; --i) {
        TFormulData* main = D.GetMainData(i);
        if (!main)
            continue;
        const QString given = D.GetAlias();
        if (!TakesAttachment(*main, D)) {
            NoteReadMessage(D, u"Dokument %1 nie przyjmuje załącznika %2 pod aliasem \"%3\": jego dane nie wchodzą do "
                               u"obliczenia tego dokumentu. Pozostawiono go w zestawie bez powiązania z nim, z danymi "
                               u"takimi, jak podano."_s
                                   .arg(InputDocumentName(*main), ReadablePart(D.FormSymbol()), ReadablePart(given)));
            D.UnlinkMainData(main);
            continue;
        }
        QString alias;
        if (Calc.StandsAsAliasSays(*main, alias))
            continue;
        const QString head = u"Załącznik %1 pod aliasem \"%2\" jest załącznikiem innej osoby niż ta, której zeznaniem "
                             u"jest dokument %3, pod którym go podano"_s
                                 .arg(ReadablePart(D.FormSymbol()), ReadablePart(given), InputDocumentName(*main));
        if (!alias.isEmpty() && D.MainDataCount() == 1 && !main->FindSubDataByAlias(alias, false)) {
            NoteReadMessage(D, head + u". Zeznanie to składa podatnik sam, więc przyjęto go jako jego załącznik pod "
                                      u"aliasem \"%1\"."_s.arg(alias));
            Calcs.AttachForm(&D, alias, false, nullptr);
            Calc.ClearFieldLinks();
        } else {
            NoteReadMessage(D, head + u": jego dane nie wchodzą do obliczenia tego dokumentu. Pozostawiono go w "
                                      u"zestawie bez powiązania z nim, z danymi takimi, jak podano."_s);
            D.UnlinkMainData(main);
        }
    }
}

void joinMains(TFormulCalcManager& Calcs, const QList<TFormulData*>& Loaded)
{
    for (TFormulData* d : Loaded) {
        auto* calc = d->Unopened() ? nullptr : dynamic_cast<TPITFormulCalc*>(Calcs.CalcOfData(d));
        if (!calc)
            continue;
        if (calc->IsReturnAttachment())
            placeUnderMains(Calcs, *d, *calc);
        for (const TCustomFormulCalc::TFollowedLink& followed : calc->FollowMainLinks()) {
            if (followed.Given.isEmpty())
                continue;
            const TFormulData* main = d->GetMainData(0);
            NoteReadMessage(*d, u"Poz. %1 powtarza dane dokumentu głównego %2: podano \"%3\", a przepisano z niego "
                                u"\"%4\"."_s
                                    .arg(InputPositionName(*followed.Field), main ? InputDocumentName(*main) : QString(),
                                         ReadablePart(followed.Given), ReadablePart(followed.Field->GetValueText())));
        }
        for (const TCustomFormulCalc::TOwnRuleValue& own : calc->FollowOwnRules())
            NoteReadMessage(*d, u"Poz. %1 jest obliczana %2: podano \"%3\", a obliczono %4."_s.arg(
                                    InputPositionName(*own.Field), own.Source, ReadablePart(own.Given),
                                    own.Field->GetValueText().isEmpty()
                                        ? u"puste pole"_s
                                        : u'"' + ReadablePart(own.Field->GetValueText()) + u'"'));
    }
}

// The form the block at the front of Lines names: its symbol and its definition's file
// name, both in capitals. A definition named by a path is looked up by its file name alone.
std::pair<QString, QString> blockForm(const TBlockKeys& Keys)
{
    const QString symbol = Keys.ProjectSymbol.toUpper();
    QString projectFile = DefinitionFileNamePart(Keys.ProjectFileName).toUpper();
    if (projectFile.isEmpty())
        projectFile = symbol + kDefinitionExt;
    return {symbol, projectFile};
}

bool namesNoForm(const QString& Symbol, const QString& ProjectFile)
{
    return Symbol.isEmpty() && ProjectFile.compare(kDefinitionExt, Qt::CaseInsensitive) == 0;
}
}   // namespace

bool TFormulWindowController::mayReadPastLimit(const QString& LoadName, qint64 Limit)
{
    const QString text = u"Dokumenty z pliku \"%1\" zajmują w pamięci już ponad %2 MB, znacznie więcej niż "
                         u"zwykły zestaw zeznań. Plik może być uszkodzony lub celowo zmieniony.\n\n"
                         u"Czy mimo to wczytać cały plik?"_s.arg(LoadName, QString::number(Limit / (1024 * 1024)));
    return Questions::ask(text, kCaption, Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                          Questions::Kind::Warning)
        == Questions::Button::Yes;
}

bool TFormulWindowController::finishLoad(bool Result)
{
    tellKeptDocuments();
    {
        const QScopedValueRollback read(m_ReadingSet, false);
        RefreshDocuments(true);
    }
    ScheduleMenuUpdate();
    return Result;
}

bool TFormulWindowController::readDataBlocks(TStringList& Lines, const QString& FileName, bool Show,
                                             TFormulDataList& Reading, QList<TFormulData*>& Loaded,
                                             TLoadBudget& Budget)
{
    while (Lines.Count() > 0) {
        const int extent = DataBlockLineCount(Lines);
        if (DataBlockIsBlank(Lines, extent)) {
            // An empty block is one of the text's blocks; an end that ends none is no block.
            if (!DataBlockIsEnd(Lines, extent))
                ++m_BlocksRead;
            for (int i = 0; i < extent; ++i)
                Lines.Delete(0);
            continue;
        }
        ++m_BlocksRead;
        TFormulData* doc = NewDocument(Show);
        doc->SetDataList(&Reading);
        int used = 0;
        TBlockKeys keys;
        try {
            used = LoadDocumentText(doc, Lines, FileName, Budget, &keys);
        } catch (...) {
            CloseDocument(doc);
            throw;
        }
        if (used <= 0) {
            CloseDocument(doc);
            return false;
        }
        keepGivenText(*doc, Lines, used);
        NoteDocumentOrigin(*doc, m_BlocksRead, keys);
        Loaded << doc;
        for (int i = 0; i < used && Lines.Count() > 0; ++i)
            Lines.Delete(0);
        loadStep(false, ++m_LoadDone, m_LoadTotal);
    }
    return true;
}

std::optional<bool> TFormulWindowController::readDataFileRecords(const QString& FileName, bool Add, bool Calc,
                                                                 bool Show, TFormulDataList& Reading,
                                                                 QList<TFormulData*>& Loaded, TLoadBudget& Budget)
{
    TDataFileReader reader(FileName, Budget);
    const TDataFileReader::TOpenResult opened = reader.Open(OnDedication);
    if (opened == TDataFileReader::TOpenResult::Definition) {
        reader.Close();
        // The file just opened, not a built-in definition of the same bare name.
        return LoadDefinition(QFileInfo(FileName).absoluteFilePath(), nullptr, Add, Calc, Show) != nullptr;
    }
    if (opened != TDataFileReader::TOpenResult::Data)
        return false;
    m_LoadTotal = reader.RecordCount();
    // A failing record ends the reading: the documents read before it stay
    // without the set-level steps and the error reaches the caller.
    TFormulData* doc = nullptr;
    try {
        QStringList record;
        int number = 0;
        while (reader.NextRecord(record)) {
            TStringList text;
            text.AddStrings(record);
            // A record holding several "[BEGINDATA]" blocks gives a document for each.
            do {
                doc = NewDocument(Show);
                doc->SetDataList(&Reading);
                TBlockKeys keys;
                const int used = LoadDocumentText(doc, text, FileName, Budget, &keys);
                keepGivenText(*doc, text, used > 0 ? used : text.Count());
                NoteDocumentOrigin(*doc, ++number, keys);
                if (doc->Unopened() && reader.LastRecordDamaged()) {
                    // The damage lines were ours, not the record's.
                    QStringList kept = doc->KeptText();
                    const QStringList damage = DataFileDamageLines();
                    if (kept.size() >= damage.size() && kept.mid(kept.size() - damage.size()) == damage)
                        kept.resize(kept.size() - damage.size());
                    doc->SetKeptText(kept, doc->KeptSymbol());
                }
                Loaded << doc;
                doc = nullptr;
                for (int i = 0; i < used && text.Count() > 0; ++i)
                    text.Delete(0);
                ++m_LoadDone;
                loadStep(false, m_LoadDone, std::max(m_LoadTotal, m_LoadDone));
                if (used <= 0)
                    break;
            } while (!DataBlockIsBlank(text, text.Count()));
        }
    } catch (...) {
        CloseDocument(doc);
        finishLoad(false);
        throw;
    }
    // A document that could not be opened shows nothing: the first that opened is active.
    for (TFormulData* d : std::as_const(Loaded))
        if (!d->Unopened()) {
            SetActiveDocument(d);
            break;
        }
    return std::nullopt;
}

void TFormulWindowController::joinLoadedDocuments(const QList<TFormulData*>& Loaded, bool Add, bool Calc,
                                                  bool EntryOnly)
{
    // Documents join the window's set only now: read inside it, an ID clashing
    // with an open document would have been renamed and the clash hidden.
    for (TFormulData* d : Loaded)
        d->SetDataList(&m_DataList);
    LinkDocuments();
    BindCalcs(Loaded);
    joinMains(*m_CalcManager, Loaded);
    if (Calc && OnLoadedBeforeCalc)
        OnLoadedBeforeCalc(Loaded);
    if (Calc) {
        QList<TCustomFormulCalc*> calcs;
        for (TFormulData* d : Loaded) {
            d->ChainLinkedDatas();
            if (TCustomFormulCalc* c = m_CalcManager->CalcOfData(d))
                calcs << c;
        }
        // Each document counts once, however often the calculation takes it.
        qint64 calculated = 0;
        const qint64 total = calcs.size();
        for (TCustomFormulCalc* c : std::as_const(calcs))
            c->SetOnAfterCalc([this, &calculated, total, counted = false](QObject*) mutable {
                if (!std::exchange(counted, true))
                    ++calculated;
                loadStep(true, calculated, total);
            });
        const auto quiet = qScopeGuard([all = calcs] {
            for (TCustomFormulCalc* c : all)
                c->SetOnAfterCalc({});
        });
        // An amount past what money holds stops the calculation of its return alone: that
        // return is left as given and named, and the others are computed without it.
        for (;;) {
            try {
                m_CalcManager->RecalcAll(this, false, m_CalcAllErrors, &calcs, true, EntryOnly);
                break;
            } catch (const EAmountOverflow& e) {
                TFormulData* doc = e.DocumentID().isEmpty() ? nullptr : FindByID(e.DocumentID());
                if (!doc || !doc->GetVariable(kGivenText).isValid())
                    throw;
                QSet<TFormulData*> stopped{doc};
                doc->ForEachRelated(TFormulData::rMain | TFormulData::rSub | TFormulData::rLinked, [&](TFormulData* D) {
                    stopped.insert(D);
                    return false;
                });
                const qsizetype before = calcs.size();
                calcs.removeIf([&](TCustomFormulCalc* C) { return stopped.contains(C->FormulData()); });
                if (calcs.size() == before)
                    throw;
                for (TFormulData* d : std::as_const(stopped))
                    if (d->GetVariable(kGivenText).isValid())
                        restoreAsGiven(*d);
                const TFormulField* field = doc->Fields().FindByFullSymbol(e.Key());
                NoteReadMessage(*doc, u"Przekroczenie zakresu kwoty w poz. %1: dokumentu i dokumentów z nim związanych nie "
                                      u"obliczono, zostawiono je tak, jak je podano."_s
                                          .arg(field ? InputPositionName(*field) : ReadablePart(e.Key())));
                if (calcs.isEmpty())
                    break;
            }
        }
        if (m_LoadStopped)
            throw ELoadStopped{};
    }
    m_SetChanged = Add;
    for (TFormulData* d : Loaded) {
        d->SetChanged(false);
        d->SetVariable(kGivenText, QVariant());
    }
}

namespace {

// The files of a folder as QDir lists them, kept while the folder stays as it was. A
// listing taken a second or more after the folder's last change would see any change
// after it in the folder's times, so only such a listing is trusted again.
const QStringList& folderFiles(const QString& Dir)
{
    struct TListing {
        QDateTime Modified, Changed, Taken;
        QStringList Files;
    };
    thread_local QHash<QString, TListing> kept;
    static const QStringList none;
    const QFileInfo info(Dir);
    if (!info.isDir())
        return none;
    const QDateTime modified = info.lastModified();
    const QDateTime changed = info.metadataChangeTime();
    TListing& listing = kept[Dir];
    const bool current = listing.Modified.isValid() && listing.Modified == modified && listing.Changed == changed
        && listing.Taken >= std::max(modified, changed).addSecs(1);
    if (!current)
        listing = {modified, changed, QDateTime::currentDateTimeUtc(), QDir(Dir).entryList(QDir::Files)};
    return listing.Files;
}

// A built-in definition found once stays for the whole run; one not found yet is
// asked for again, as its resources may come later.
bool builtInDefinitionExists(const QString& Name)
{
    thread_local QSet<QString> found;
    if (found.contains(Name))
        return true;
    if (!ResourceExistsForFile(Name))
        return false;
    found.insert(Name);
    return true;
}

}   // namespace

QString TFormulWindowController::findDefinitionFile(const QString& ProjectFileName, const QString& ProjectSymbol)
{
    const QString found = lookUpDefinitionFile(ProjectFileName, ProjectSymbol);
    if (!found.isEmpty() || !OnSelectDefinitionFile)
        return found;
    const QString bare = ProjectSymbol.isEmpty() ? ProjectFileName : ProjectSymbol + kDefinitionExt;
    return OnSelectDefinitionFile(u"Wybierz plik z definicją dokumentu o symbolu %1 ."_s.arg(ProjectSymbol), bare);
}

QString TFormulWindowController::lookUpDefinitionFile(const QString& ProjectFileName, const QString& ProjectSymbol)
{
    // Names from outside pick a definition only by its bare symbol: the user's
    // definitions folder, then the built-in copy; never a path they carry.
    const QString bare = ProjectSymbol.isEmpty() ? ProjectFileName : ProjectSymbol + kDefinitionExt;
    const QString dir = GetDefinitionsDir(false);
    if (!dir.isEmpty()) {
        const QString inDir = QDir(dir).filePath(bare);
        if (QFileInfo(inDir).isFile())
            return inDir;
        // The data name it in capitals, as the system they were saved on ignored letter case.
        for (const QString& f : folderFiles(dir))
            if (f.compare(bare, Qt::CaseInsensitive) == 0)
                return QDir(dir).filePath(f);
    }
    return builtInDefinitionExists(bare) ? bare : QString();
}

bool TFormulWindowController::TextNamesKnownForm(const TStringList& Lines)
{
    TStringList block;
    for (int i = 0; i < Lines.Count(); ++i) {
        block.Add(Lines[i]);
        if (i + 1 < Lines.Count() && Lines[i].trimmed().compare(u"[ENDDATA]"_s, Qt::CaseInsensitive) != 0)
            continue;
        if (const TBlockKeys keys = ReadBlockKeys(block, block.Count());
            !DataBlockIsBlank(block, block.Count()) && CheckDataBlockNames(keys).isEmpty()) {
            const auto [symbol, projectFile] = blockForm(keys);
            if (!namesNoForm(symbol, projectFile) && !lookUpDefinitionFile(projectFile, symbol).isEmpty())
                return true;
        }
        block.Clear();
    }
    return false;
}

int TFormulWindowController::keepUnopened(TFormulData*& Data, const TStringList& Lines, const QString& Reason)
{
    const int count = DataBlockLineCount(Lines);
    TFormulDataList* set = Data->DataList();
    CloseDocument(Data);
    // No view: there is nothing of it to show.
    Data = NewDocument(false);
    const TBlockKeys keys = ReadBlockKeys(Lines, count);
    const QString symbol = keys.ProjectSymbol;
    Data->SetKeptText(KeptDocumentText(Lines, count), symbol);
    Data->SetTitle(symbol);
    Data->SetDataList(set);
    // Its ID lets the other documents' links to it be kept; a clashing one stays in
    // its text, the document gets another here.
    const QString id = keys.ID.value_or(QString());
    if (!id.isEmpty() && !(set && set->FindByID(id)))
        Data->SetID(id);
    Data->SetVariable(u"UnopenedReason"_s, Reason);
    Data->SetChanged(false);
    m_KeptInLoad << Data;
    return count;
}

QString TFormulWindowController::UnopenedReason(const TFormulData& Data)
{
    return Data.Unopened() ? Data.GetVariable(u"UnopenedReason"_s).toString() : QString();
}

void TFormulWindowController::tellKeptDocuments()
{
    const QList<TFormulData*> kept = std::exchange(m_KeptInLoad, {});
    if (kept.isEmpty() || !m_TellKept || m_Restoring)
        return;
    // A set of thousands of such documents asks for one answer per form, not per document;
    // those the load dropped again are not in the set to be kept.
    QSet<const TFormulData*> inSet;
    for (const auto& d : m_Documents)
        inSet.insert(d.get());
    QList<QPair<QString, int>> boxes;   // reason, documents
    QHash<QString, qsizetype> boxOf;    // by symbol and reason
    for (const TFormulData* d : kept) {
        if (!inSet.contains(d))
            continue;
        const QString reason = UnopenedReason(*d);
        const QString key = d->KeptSymbol().toUpper() + u'\n' + reason;
        const auto it = boxOf.constFind(key);
        if (it != boxOf.cend()) {
            ++boxes[*it].second;
            continue;
        }
        boxOf.insert(key, boxes.size());
        boxes << qMakePair(reason, 1);
    }
    for (const auto& [reason, count] : std::as_const(boxes))
        Questions::message(reason
                               + (count == 1 ? u"\n\nDokument nie zostanie otwarty, a jego dane zostaną zachowane w "
                                               u"zestawie bez zmian i zapisane razem z nim."_s
                                             : u"\n\nTakich dokumentów: %1. Nie zostaną otwarte, a ich dane "
                                               u"zostaną zachowane w zestawie bez zmian i zapisane razem z nim."_s.arg(
                                                   count)),
                           kCaption, Questions::Kind::Warning);
}

int TFormulWindowController::LoadDocumentText(TFormulData*& Data, const TStringList& Lines, const QString& FileName,
                                              TLoadBudget& Budget, TBlockKeys* Keys)
{
    if (!Data)
        return 0;
    Budget.Charge(LoadCost::Document);
    const TBlockKeys keys = ReadBlockKeys(Lines, Lines.Count());
    if (Keys)
        *Keys = keys;
    const QString refusal = CheckDataBlockNames(keys);
    if (!refusal.isEmpty())
        return keepUnopened(Data, Lines, refusal);
    const auto [symbol, projectFile] = blockForm(keys);
    const QString notFound =
        u"Nie znaleziono definicji dokumentu o symbolu %1 ."_s.arg(ReadablePart(symbol.isEmpty() ? projectFile : symbol));
    if (!Data->FormSymbol().isEmpty() && Data->FormSymbol() == symbol) {
        const int used = BindCalcAndLoadValues(Data, Lines, Budget);
        Data->SetVariable(u"DataFileName"_s, FileName);
        Data->SetChanged(false);
        Data->SetActive(true);
        ScheduleMenuUpdate();
        return used;
    }
    Data->SetActive(false);
    if (namesNoForm(symbol, projectFile))
        return keepUnopened(Data, Lines, u"Dane dokumentu nie wskazują definicji formularza."_s);
    const QString definition = findDefinitionFile(projectFile, symbol);
    if (definition.isEmpty())
        return keepUnopened(Data, Lines, notFound);
    try {
        LoadDefinition(definition, Data, false, false, m_LoadShow);
    } catch (const EQORError& e) {
        return keepUnopened(Data, Lines, e.text());
    }
    if (Data->Fields().Count() == 0)
        return keepUnopened(Data, Lines, notFound);
    // Before the values: their texts are charged as they are read.
    Budget.Charge(qint64(Data->Fields().Count()) * LoadCost::DocumentField
                  + (m_LoadShow ? qint64(Data->GetPageCount()) * LoadCost::PageView : 0));
    if (!symbol.isEmpty() && Data->FormSymbol().compare(symbol, Qt::CaseInsensitive) != 0)
        showError(u"Symbol wzoru formularza i symbol danych nie zgadzają się !"_s);
    const int used = BindCalcAndLoadValues(Data, Lines, Budget);
    Data->SetVariable(u"DataFileName"_s, FileName);
    Data->SetChanged(false);
    return used;
}

int TFormulWindowController::BindCalcAndLoadValues(TFormulData* Data, const TStringList& Lines, TLoadBudget& Budget)
{
    TPITFormulCalc* calc = bindCalc(Data);
    calc->SetOnAfterCalc({});
    const int used = LoadDataFromStrings(*Data, &Lines, true, false, false, Budget);
    calc->SetAliasSymbol(Data->GetAlias());
    return used;
}

std::unique_ptr<QIODevice> TFormulWindowController::openDefinitionContainer(const QString& FileName)
{
    // A bare name is never looked up in the working folder: it means the built-in copy.
    // A name that is no regular file, or a file past what any definition holds, is named.
    if (FileName.contains(u'/')) {
        FileReadResult fault;
        if (std::unique_ptr<QFile> f = OpenNamedFileDevice(FileName, fault, LoadCost::Floor))
            return f;
        if (fault.fault == ReadFault::NotAFile || fault.fault == ReadFault::TooLarge)
            throw EQORError(fault.faultText(FileName));
        return nullptr;
    }
    if (!ResourceExistsForFile(FileName))
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    if (!LoadResourceToStream(FileName, *buffer))
        return nullptr;
    buffer->seek(0);
    return buffer;
}

TDefinitionFileStamp TFormulWindowController::definitionFileStamp(const QString& FileName)
{
    // As openDefinitionContainer picks: a file by its path, else the built-in copy,
    // which stays as it is for the whole run.
    if (FileName.contains(u'/')) {
        const std::optional<FileStamp> file = StampOfFile(FileName);
        if (!file)
            return {};
        return {u"file:"_s + QFileInfo(FileName).absoluteFilePath(), *file};
    }
    if (!builtInDefinitionExists(FileName))
        return {};
    return {u"built-in:"_s + FileName.toUpper(), {}};
}

// One reading of a definition container into documents: what it made and the
// messages waiting for the document they belong to.
struct TFormulWindowController::TDefinitionLoad {
    TDefinitionLoad(const QString& F, TFormulData* D, bool A, bool S, const TDefinitionContainer& C)
        : FileName(F), Data(D), Add(A), Show(S), Container(C), Current(D)
    {
    }
    const QString& FileName;
    TFormulData* Data;   // the document to read into; none: new ones are made
    bool Add;
    bool Show;
    const TDefinitionContainer& Container;
    TFormulData* Result = nullptr;
    TFormulData* Current = nullptr;
    QList<TFormulData*> Made;
    QList<QPair<QString, std::uint8_t>> Noted;
    // Help blocks read before the documents they name, read again at the end.
    QList<QPair<QByteArray, int>> PutAside;
    std::optional<DefinitionBlock> Block;   // the record being read

    // A message for the document being read; kept for the first one when none is yet.
    void Note(const QString& Text, std::uint8_t Kind)
    {
        if (Current)
            Current->Errors().Add(Text, Kind);
        else
            Noted << qMakePair(Text, Kind);
    }
    TFormulData* DocumentOfSymbol(const QString& Symbol) const
    {
        if (Data)
            return Data->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0 ? Data : nullptr;
        for (TFormulData* d : Made)
            if (d->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0)
                return d;
        return nullptr;
    }
};

TFormulData* TFormulWindowController::LoadDefinition(const QString& FileName, TFormulData* Data, bool Add, bool Calc,
                                                     bool Show)
{
    SetDefinitionsDir(FileName.contains(u'/') ? QFileInfo(FileName).absolutePath() : QString());
    const QScopedValueRollback showScope(m_LoadShow, Show);
    // Read and parsed once; every document made from it shares what it holds.
    const std::shared_ptr<const TDefinitionContainer> container =
        DefinitionCache().Container(definitionFileStamp(FileName), [&] { return openDefinitionContainer(FileName); });
    if (!container)
        return nullptr;

    TDefinitionLoad load(FileName, Data, Add, Show, *container);
    const QList<TDefinitionRecord>& records = container->Records();
    for (int i = 0; i < records.size(); ++i)
        readDefinitionRecord(load, records[i].Payload, records[i].Name, records[i].Damaged, false, i);
    // A container that could not be read to its end fails here, as its reading did.
    container->RethrowFailure();
    for (const auto& p : std::as_const(load.PutAside))
        readDefinitionRecord(load, p.first, QString(), false, true, p.second);
    finishLoadedDefinition(load, Calc);
    return load.Result;
}

void TFormulWindowController::readDefinitionRecord(TDefinitionLoad& Load, const QByteArray& Payload,
                                                   const QString& RecordName, bool Damaged, bool SecondPass,
                                                   int RecordIndex)
{
    if (Damaged)
        Load.Note(u"Blok danych w definicji dokumentu jest uszkodzony ! Wielkość uszkodzenia i jego skutki nie są do przewidzenia."_s,
                  8);
    parseBlock(Payload, Load.Block.emplace());
    if (!Load.Block->HeaderOk) {
        Load.Note(u"Nagłówek bloku danych jest niewłaściwy !"_s, 8);
        return;
    }
    const QString& kind = Load.Block->Kind;
    if (!isKnownKind(kind))
        return;
    if (kind == u".DIG_"_s)
        readDocumentDefinition(Load, RecordName, Damaged, RecordIndex);
    else if (kind == u".HTA_"_s || kind == u".HTM_"_s)
        readAttachedHelp(Load, Payload, RecordName, SecondPass, RecordIndex);
}

void TFormulWindowController::readDocumentDefinition(TDefinitionLoad& Load, const QString& RecordName, bool Damaged,
                                                     int RecordIndex)
{
    const DefinitionBlock& Block = *Load.Block;
    const QString version = versionMessage(
        Block.Version, kBadProjectHeader,
        u"Ta wersja programu nie zna wersji \"%1\" formatu danych projektu dokumentu. Dokument może być źle lub nie być wcale wyświetlany !. Zalecane jest zaktualizowanie programu !"_s);
    TFormulData* doc = Load.Data;
    if (!doc) {
        if (!Load.Add && Load.Made.isEmpty())
            CloseAllDocuments();
        doc = NewDocument(Load.Show);
        Load.Made << doc;
    }
    Load.Current = doc;
    for (const auto& n : std::as_const(Load.Noted))
        doc->Errors().Add(n.first, n.second);
    Load.Noted.clear();
    if (!version.isEmpty())
        doc->Errors().Add(version, 8);
    const QString date = Block.Fields.Values(u"D"_s);
    if (!isValidDate(date))
        doc->Errors().Add(kBadProjectHeader, 8);
    if (Damaged)
        doc->Errors().Add(u"W danych z definicją dokumentu stwierdzono uszkodzenia lub celowe zmiany !"_s, 9);
    doc->SetActive(false);
    // Saved with the data and checked as a bare name when read back; the
    // definition is looked up by its symbol anyway.
    doc->SetVariable(u"ProjectFileName"_s, QFileInfo(Load.FileName).fileName());
    doc->SetVariable(u"DataFileName"_s, QString());
    if (!Load.Add)
        m_FileName.clear();
    TFormDefinitionPtr definition;
    try {
        definition = Load.Container.Definition(RecordIndex, Block.Content);
    } catch (...) {
        // A definition that does not parse leaves the document none.
        doc->LoadDefinition(nullptr);
        throw;
    }
    doc->LoadDefinition(std::move(definition));
    const bool user = Block.Fields.Values(u"U"_s) == u"1"_s;
    doc->SetVariable(user ? u"UserProjectId"_s : u"ProjectId"_s, RecordName);
    doc->SetVariable(user ? u"UserProjectDate"_s : u"ProjectDate"_s, date);
    if (!Damaged)
        Load.Result = doc;
}

void TFormulWindowController::readAttachedHelp(TDefinitionLoad& Load, const QByteArray& Payload,
                                               const QString& RecordName, bool SecondPass, int RecordIndex)
{
    const DefinitionBlock& Block = *Load.Block;
    const QString version = versionMessage(
        Block.Version, kBadHelpHeader,
        u"Ta wersja programu nie zna wersji \"%1\" formatu danych załączonego pliku pomocy. Tekst pomocy może być źle lub nie być wcale wyświetlany !. Zalecane jest zaktualizowanie programu !"_s);
    if (!version.isEmpty())
        Load.Note(version, 7);
    QList<TFormulData*> owners;
    bool all = true;
    for (const QString& s : Block.Fields.Values(u"S"_s).split(u',', Qt::SkipEmptyParts)) {
        TFormulData* d = Load.DocumentOfSymbol(s.trimmed());
        if (!d)
            all = false;
        else
            owners << d;
    }
    if (!all) {
        if (!SecondPass)
            Load.PutAside << qMakePair(Payload, RecordIndex);
        return;
    }
    const QString date = Block.Fields.Values(u"D"_s);
    const QString name = Block.Fields.Values(u"N"_s);
    // Help of an opened file never stands in for the program's own help.
    const bool programsOwn = IsProgramHelpName(name);
    if (programsOwn)
        Load.Note(u"Załączony plik pomocy \"%1\" nosi nazwę pomocy programu i został pominięty."_s.arg(name), 7);
    else if (!owners.isEmpty())
        Load.Container.ChargeKept(RecordIndex, Block.Content.size());
    for (TFormulData* d : std::as_const(owners)) {
        if (isValidDate(date)) {
            d->SetVariable(u"HelpDate"_s, date);
            d->SetVariable(u"HelpId"_s, RecordName);
        } else {
            d->Errors().Add(kBadHelpHeader, 8);
        }
        if (programsOwn)
            continue;
        PutFileHelp(name, QByteArray(Block.Content.constData(), Block.Content.size()), Load.FileName);
        d->AddMemFileName(name);
    }
}

// The documents read join the set, are bound to their objects and (Calc) calculated;
// they start unchanged.
void TFormulWindowController::finishLoadedDefinition(TDefinitionLoad& Load, bool Calc)
{
    for (TFormulData* d : std::as_const(Load.Made))
        d->SetDataList(&m_DataList);
    const QList<TFormulData*> prepared = Load.Data ? QList<TFormulData*>{Load.Data} : Load.Made;
    for (TFormulData* d : prepared)
        PrepareLoadedDocument(d);
    BindCalcs(prepared);
    if (Calc) {
        RecalcBracket bracket(*m_CalcManager);
        for (TFormulData* d : std::as_const(Load.Made))
            if (TCustomFormulCalc* c = m_CalcManager->CalcOfData(d))
                c->Calculate(TCalcSender(static_cast<QObject*>(this)), false, m_CalcAllErrors, true, false);
    }
    for (TFormulData* d : std::as_const(Load.Made))
        d->SetChanged(false);
}

void TFormulWindowController::PrepareLoadedDocument(TFormulData* Data)
{
    if (!Data)
        return;
    Data->SetChanged(false);
    if (m_LoadShow)
        applyDisplaySettings(Data);
    Data->SetActive(true);
    bindCalc(Data)->SetOnAfterCalc({});
}

void TFormulWindowController::applyDisplaySettings(TFormulData* Data)
{
    const TApliParams* params = ApliParams();
    // The settings page registers these defaults; the same ones stand here
    // until it has.
    auto param = [params](const QString& Name, const QVariant& Default) {
        const QVariant v = params->GetParam(Name);
        return v.isValid() ? v : Default;
    };
    QString font = param(u"FontNameDoc"_s, u"Arial"_s).toString();
    Data->SetFontName(font.isEmpty() ? u"Arial"_s : font);
    Data->SetFontStyle(std::uint8_t(param(u"FontStyleDoc"_s, 0).toInt()));
    Data->SetUpperCase(param(u"UpperCaseDef"_s, true).toBool());
    // The colour chosen in the options holds for new documents after a restart too.
    Data->SetFontColor(TColor(param(u"FontColorDoc"_s, 0).toInt()));
    Data->SetOwnFontColor(false);
    TStringList own;
    own.SetCommaText(params->ReadSectionValue(u"DocParams"_s, Data->FormSymbol()).toString());
    if (param(u"UpperCaseDoc"_s, false).toBool() && own.IndexOfName(u"UC"_s) >= 0)
        Data->SetUpperCase(own.Values(u"UC"_s) == u"1"_s);
    if (param(u"FontDoc"_s, false).toBool()) {
        if (own.IndexOfName(u"FN"_s) >= 0)
            Data->SetFontName(own.Values(u"FN"_s));
        if (own.IndexOfName(u"FS"_s) >= 0)
            Data->SetFontStyle(std::uint8_t(own.Values(u"FS"_s).toInt()));
    }
}

// Binding depends on the document alone, and the documents already open were bound
// when they came: a load binds its own, or loading a set grows with its square.
void TFormulWindowController::BindCalcs(const QList<TFormulData*>& Documents)
{
    for (TFormulData* d : Documents) {
        if (!d || d->GetAlias().isEmpty())
            continue;
        TPITFormulCalc* calc = bindCalc(d);
        calc->SetOnAfterCalc({});
        calc->SetAliasSymbol(d->GetAlias());
        calc->SetCalcManager(m_CalcManager.get());
    }
}

void TFormulWindowController::LinkDocuments()
{
    m_DataList.ResolveDataIDs();
}

bool TFormulWindowController::OpenDataFile(const QString& FileName, bool NoQuestion)
{
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return false;
    if (!NoQuestion && OnQuerySaveChanges && !OnQuerySaveChanges())
        return false;
    const bool found = QFileInfo::exists(FileName);
    const bool ok = LoadDataFile(FileName, false, nullptr, true, true, false);
    // The set that was open is open again, with its history and its changes unsaved.
    if (!ok && m_SetGivenBack)
        return false;
    if (ok && QFileInfo::exists(FileName))
        ApliParams()->AddHistory(FileName);
    if (!ok && OnLoadFileError)
        OnLoadFileError(this, FileName);
    // No file to read: the set is open still, as it was.
    if (!ok && !found)
        return false;
    StructureChanged();
    if (TFormulData* active = ActiveDocument())
        m_CalcManager->CheckForm(active, false);
    SetSetChanged(false);
    ClearUndo();
    return ok;
}

bool TFormulWindowController::NewFromDefinitions(const QStringList& FileNames)
{
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return false;
    if (OnQuerySaveChanges && !OnQuerySaveChanges())
        return false;
    SetCalcAllErrors(false);
    bool any = false;
    for (int i = 0; i < FileNames.size(); ++i) {
        any = LoadDefinition(FileNames[i], nullptr, i > 0, true, true) != nullptr || any;
        ApliParams()->AddHistory(FileNames[i]);
    }
    StructureChanged();
    SetSetChanged(false);
    ClearUndo();
    ScheduleMenuUpdate();
    return any;
}

int TFormulWindowController::ImportFormSetsFile(const QString& FileName, bool Show, bool Calc)
{
    TLoadBudget load(FileName, QFileInfo(FileName).size());
    TStringList lines;
    LoadTransferTextFile(lines, FileName, load);
    TStringList blocks;
    const int result = FormSetsToDataBlocks(&lines, &blocks, true, true, load);
    if (result <= 0)
        return result;
    // The blocks are many times the file when its sets share forms: the load is the file's.
    // A load that stops has said why, or was stopped by the user: no import to announce.
    if (!LoadDataFile(QString(), false, &blocks, false, Show, Calc, false, &load))
        Abort();
    return result;
}

bool TFormulWindowController::ReadDefinitionInto(const QString& DefinitionName, TFormulData& Data)
{
    // Named by its bare file name: the user's definitions folder, else the built-in copy.
    QString name = DefinitionName;
    if (!name.contains(u'/')) {
        const QString dir = GetDefinitionsDir(false);
        if (!dir.isEmpty()) {
            const QStringList files = QDir(dir).entryList(QDir::Files);
            for (const QString& f : files)
                if (f.compare(name, Qt::CaseInsensitive) == 0) {
                    name = QDir(dir).filePath(f);
                    break;
                }
        }
    }
    const QString definitionsDir = GetDefinitionsDir(false);
    bool ok = false;
    try {
        ok = LoadDefinition(name, &Data, true, false, false) != nullptr;
    } catch (...) {
        ok = false;
    }
    // Reading a definition for a look does not move the user's definitions folder.
    SetDefinitionsDir(definitionsDir);
    freeCalc(&Data);
    return ok && Data.Fields().Count() > 0;
}
