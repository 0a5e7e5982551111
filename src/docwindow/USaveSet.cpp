#include "docwindow/USaveSet.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "platform/Questions.h"
#include "docwindow/UDataFile.h"

using namespace Qt::StringLiterals;

namespace {
TSaveFileChooser& chooser()
{
    static TSaveFileChooser instance;
    return instance;
}

// Clears the saving flag however the save ends.
class TSavingScope {
public:
    explicit TSavingScope(TSaveSetHost& Host)
        : FHost(Host)
    {
        FHost.SetSaving(true);
    }
    ~TSavingScope() { FHost.SetSaving(false); }
    TSavingScope(const TSavingScope&) = delete;
    TSavingScope& operator=(const TSavingScope&) = delete;

private:
    TSaveSetHost& FHost;
};

void markSaved(TSaveSetHost& Host, const std::vector<TFormulData*>& Docs)
{
    Host.SetSetChanged(false);
    for (TFormulData* doc : Docs)
        doc->SetChanged(false);
}

// The proposal cut at a whole character, "..." after it, so that with the set's extension,
// or the longer one of its backup copy, it is a name the file system takes.
QString fitFileName(const QString& Name)
{
    constexpr qsizetype nameMax = 255;   // bytes of a file name
    const QString more = u"..."_s;
    const qsizetype room = nameMax
        - std::max(QFile::encodeName(u'.' + DataFileDefaultExt()).size(), QFile::encodeName(ProductBackupFileExt()).size());
    if (QFile::encodeName(Name).size() <= room)
        return Name;
    const qsizetype budget = room - QFile::encodeName(more).size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < Name.size()) {
        const qsizetype width = Name[end].isHighSurrogate() && end + 1 < Name.size() ? 2 : 1;
        const qsizetype size = QFile::encodeName(Name.mid(end, width)).size();
        if (bytes + size > budget)
            break;
        bytes += size;
        end += width;
    }
    return Name.left(end) + more;
}

// Saving over a form definition needs a second word from the user.
bool definitionOverwriteAccepted(const QString& FileName)
{
    if (QFileInfo(FileName).suffix().compare(u"AFDef"_s, Qt::CaseInsensitive) != 0)
        return true;
    const QString text =
        u"Czy na pewno chcesz zastąpić plik %1 zawierający wzór formularza ?"_s.arg(QFileInfo(FileName).fileName());
    return Questions::ask(text, u"UWAGA !"_s, Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                          Questions::Kind::Question)
        == Questions::Button::Yes;
}
}

QString TSaveSetHost::MakeDataFileName() { return DefaultMakeDataFileName(*this); }

QString DefaultMakeDataFileName(TSaveSetHost& Host)
{
    QString name;
    for (const TFormulData* doc : Host.DocumentList()) {
        if (doc->MainDataCount() != 0)
            continue;
        if (!name.isEmpty())
            name += u"; "_s;
        name += doc->GetDescription(true);
    }
    Host.MakeFileNameEvent(name);
    for (const QChar c : {QChar(u'/'), QChar(u'"'), QChar(u':')})
        name.replace(c, u' ');
    return fitFileName(name);
}

void SetSaveFileChooser(TSaveFileChooser Chooser) { chooser() = std::move(Chooser); }

QString DocParamsText(const TFormulData& Data)
{
    TStringList list;
    list.Add(Data.UpperCase() ? u"UC=1"_s : u"UC=0"_s);
    list.Add(u"FN="_s + Data.FontName());
    list.Add(u"FS="_s + QString::number(Data.FontStyle()));
    return list.CommaText();
}

void WriteDocParams(const TFormulData& Data)
{
    if (Data.Unopened())
        return;
    try {
        TApliParams* params = ApliParams();
        params->SetSectionStore(u"DocParams"_s, 1);
        params->WriteSectionValue(u"DocParams"_s, Data.FormSymbol(), DocParamsText(Data));
    } catch (...) {
        // Display settings are a convenience; the save itself has succeeded.
    }
}

bool IsSetChanged(const TSaveSetHost& Host)
{
    if (Host.SetChanged())
        return true;
    for (const TFormulData* doc : Host.DocumentList())
        if (doc->Changed())
            return true;
    return false;
}

namespace {
enum class TNaming { Cancelled, Refused, Named };

// The save dialog: a name chosen (and accepted over a definition) becomes the set's.
TNaming nameSet(TSaveSetHost& Host)
{
    TSaveFileRequest request;
    request.Folder = GetDocumentsDir(true);
    request.FileName = Host.DataFileName();
    if (request.FileName.isEmpty())
        request.FileName = Host.DefaultDataFileName();
    if (request.FileName.isEmpty())
        request.FileName = Host.MakeDataFileName();
    request.Filter = DataFileDialogFilter();
    request.DefaultExt = DataFileDefaultExt();

    const std::optional<QString> chosen = chooser() ? chooser()(request) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return TNaming::Cancelled;
    if (!definitionOverwriteAccepted(*chosen))
        return TNaming::Refused;
    Host.SetDataFileName(*chosen);
    ApliParams()->AddHistory(*chosen);
    return TNaming::Named;
}

// Another copy of the program may have saved the set since this window read or wrote it.
bool writeOverAccepted(TSaveSetHost& Host)
{
    const TDataFileStamp* stamp = Host.DataFileStamp();
    if (!stamp || stamp->FileName != Host.DataFileName() || !DataFileChangedOnDisk(*stamp))
        return true;
    const Questions::Button answer = Questions::ask(
        DataFileChangedOnDiskText(Host.DataFileName()), u"UWAGA !"_s,
        Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel, Questions::Button::Cancel,
        Questions::Kind::Warning);
    if (answer == Questions::Button::Yes)
        return true;
    return answer == Questions::Button::No && nameSet(Host) == TNaming::Named;
}

bool saveAll(TSaveSetHost& Host, TStringList* Strings, TSetTextWriter* Part, bool WithEmpty, bool SysValues,
             bool ExtSymbols, bool KeepChanged)
{
    if (Host.Saving())
        return false;
    int taken = 0;
    Host.BeforeSaveData(taken);
    if (taken == 1)
        return true;

    bool result = false;
    // A name chosen for this save is the set's only once the set is written under it.
    const QString previousName = Host.DataFileName();
    {
        TSavingScope scope(Host);
        struct TNameBack {
            TSaveSetHost& Host;
            const QString& Name;
            const bool& Written;
            ~TNameBack()
            {
                if (!Written)
                    Host.SetDataFileName(Name);
            }
        } nameBack{Host, previousName, result};
        if (!Strings && !Part) {
            bool handled = false;
            bool save = true;
            const bool noName = Host.DataFileName().isEmpty();
            Host.SaveForm(handled, save);
            if (!save)
                return false;
            if (noName && !handled)
                SaveDataAs(Host);
            if (Host.DataFileName().isEmpty())
                return false;
        }
        const std::vector<TFormulData*> docs = Host.SavingOrder();
        if (Part)
            Part->AddSet(docs, WithEmpty, SysValues, ExtSymbols);
        else if (Strings)
            SaveSetToStrings(docs, *Strings, WithEmpty, SysValues, ExtSymbols);
        else if (!writeOverAccepted(Host)
                 || WriteDataFile(Host.DataFileName(), docs, WithEmpty, SysValues, ExtSymbols)
                        != TDataFileWriteResult::Saved)
            return false;
        else if (TDataFileStamp* stamp = Host.DataFileStamp())
            *stamp = TDataFileStamp::Of(Host.DataFileName());
        for (const TFormulData* doc : docs)
            WriteDocParams(*doc);
        if (!KeepChanged)
            markSaved(Host, docs);
        Host.ScheduleCommandUpdate();
        result = true;
    }
    Host.AfterSave();
    return result;
}
}   // namespace

bool SaveAll(TSaveSetHost& Host, TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols,
             bool KeepChanged)
{
    return saveAll(Host, Strings, nullptr, WithEmpty, SysValues, ExtSymbols, KeepChanged);
}

bool SaveAll(TSaveSetHost& Host, TSetTextWriter& Part, bool WithEmpty, bool SysValues, bool ExtSymbols,
             bool KeepChanged)
{
    return saveAll(Host, nullptr, &Part, WithEmpty, SysValues, ExtSymbols, KeepChanged);
}

void SaveDataAs(TSaveSetHost& Host)
{
    // Inside a save that asked for the name, that save writes and keeps the name or not.
    const bool named = Host.Saving();
    const QString previousName = Host.DataFileName();
    const TNaming naming = nameSet(Host);
    if (naming == TNaming::Cancelled)
        Host.DoChangeFormuls();
    if (naming != TNaming::Named)
        return;
    if (!SaveAll(Host, nullptr, false, false, false, false) && !named)
        Host.SetDataFileName(previousName);
    Host.DoChangeFormuls();
}

void SaveClick(TSaveSetHost& Host)
{
    // An editor that cannot end its editing does not stop the save.
    Host.EndEditing();
    SaveAll(Host, nullptr, false, false, false, false);
    Host.DoChangeFormuls();
    Host.ResumeEditing();
}

void SaveAsClick(TSaveSetHost& Host)
{
    Host.SetSavingAs(true);
    struct Reset {
        TSaveSetHost& Host;
        ~Reset() { Host.SetSavingAs(false); }
    } reset{Host};
    SaveDataAs(Host);
}

namespace {
constexpr int kCancel = 2, kYes = 6, kNo = 7;

// The question, and the print window's own close query after it. GiveUp: a "Nie" gives
// the changes up at once, the documents going whatever follows; otherwise the set stays
// marked as changed until something replaces it.
int askToSave(TSaveSetHost& Host, bool GiveUp)
{
    if (Host.NoSave())
        return kNo;
    int answer = kNo;
    if (IsSetChanged(Host)) {
        const Questions::Button button = Questions::ask(
            u"Czy zapisać zmienione dane w formularzach ?"_s, u"UWAGA ! Zamykanie dokumentów !"_s,
            Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel, Questions::Button::Yes,
            Questions::Kind::Question);
        if (button == Questions::Button::Yes)
            answer = SaveAll(Host, nullptr, false, false, false, false) ? kYes : kCancel;
        else if (button != Questions::Button::No)
            answer = kCancel;
    }
    if (answer == kCancel || !Host.PrintWindowCanClose())
        return kCancel;
    if (GiveUp)
        markSaved(Host, Host.DocumentList());
    return answer;
}
}   // namespace

int QuerySaveChanges(TSaveSetHost& Host) { return askToSave(Host, true); }

int QuerySaveBeforeReplacing(TSaveSetHost& Host) { return askToSave(Host, false); }

namespace {
bool closeQuery(TSaveSetHost& Host, bool GiveUp)
{
    bool result = Host.ReadOnly();
    if (!result && Host.EndEditing()) {
        const int answer = askToSave(Host, GiveUp);
        result = answer == kYes || answer == kNo;
        if (!result)
            Host.ResumeEditing();
    }
    if (result)
        Host.StopProgramUpdate();
    return result;
}
}   // namespace

bool CanCloseWindow(TSaveSetHost& Host) { return closeQuery(Host, true); }

bool CanCloseWindows(const std::vector<TSaveSetHost*>& Hosts)
{
    for (std::size_t i = 0; i < Hosts.size(); ++i)
        if (!closeQuery(*Hosts[i], false)) {
            // The windows that agreed stay too, and are typed on where they were.
            for (std::size_t j = 0; j < i; ++j)
                Hosts[j]->ResumeEditing();
            return false;
        }
    // Every one goes: what a "Nie" let go is given up, and no window asks a second time.
    for (TSaveSetHost* host : Hosts)
        markSaved(*host, host->DocumentList());
    return true;
}
