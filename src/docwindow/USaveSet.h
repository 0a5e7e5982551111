#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TFormulData;
class TStringList;
struct TDataFileStamp;

// Saving the set of a document window. The window hands itself in through
// TSaveSetHost; the rules of saving, the file-name proposal and the questions
// before closing live here.
class TSaveSetHost {
public:
    virtual ~TSaveSetHost() = default;

    // Documents of the tabs in tab order, then the rest in document-list order.
    virtual std::vector<TFormulData*> SavingOrder() const = 0;
    // The window's document list, in order.
    virtual std::vector<TFormulData*> DocumentList() const = 0;

    // "DataFileName" of the template document; empty before the first save.
    virtual QString DataFileName() const = 0;
    virtual void SetDataFileName(const QString& Name) = 0;
    // The data file as this window last read or wrote it; none: saves do not look.
    virtual TDataFileStamp* DataFileStamp() { return nullptr; }

    virtual bool Saving() const = 0;
    virtual void SetSaving(bool Value) = 0;
    virtual bool SetChanged() const = 0;
    virtual void SetSetChanged(bool Value) = 0;
    virtual bool NoSave() const { return false; }
    virtual bool ReadOnly() const { return false; }

    // The window's events: OnBeforeSaveData (Result 1 takes the save over),
    // OnSaveForm, OnAfterSave and OnMakeFileName.
    virtual void BeforeSaveData(int& Result) { (void)Result; }
    virtual void SaveForm(bool& Handled, bool& Save) { (void)Handled, (void)Save; }
    virtual void AfterSave() {}
    virtual void MakeFileNameEvent(QString& FileName) { (void)FileName; }

    // The proposed name of a set without a file; the tax-return window builds
    // its own.
    virtual QString MakeDataFileName();
    // The name the command line proposes for a set without a file.
    virtual QString DefaultDataFileName() const { return QString(); }

    virtual void ScheduleCommandUpdate() {}
    virtual void DoChangeFormuls() {}
    // Asks the editors to end editing; false when one refuses.
    virtual bool EndEditing() { return true; }
    // Gives back the editing EndEditing ended, where the set is still as it was.
    virtual void ResumeEditing() {}
    // The print window's close query; true when there is none or it agrees.
    virtual bool PrintWindowCanClose() { return true; }
    virtual void StopProgramUpdate() {}
    // The save-as flag of the window, set while the Save as command runs.
    virtual void SetSavingAs(bool Value) { (void)Value; }
};

// The proposal from the descriptions of the main documents: joined by "; ",
// OnMakeFileName applied, "/", '"' and ":" made blanks, cut at a whole character,
// "..." after it, where it would not fit the file system with either extension.
QString DefaultMakeDataFileName(TSaveSetHost& Host);

// The save dialog. Folder: where it starts; FileName: the proposal. Returns
// the chosen name, or nothing for Cancel. The chooser itself asks before an
// existing file is replaced.
struct TSaveFileRequest {
    QString Folder;
    QString FileName;
    QString Filter;
    QString DefaultExt;
};
using TSaveFileChooser = std::function<std::optional<QString>(const TSaveFileRequest&)>;
// The GUI installs a real dialog; without one every choice is Cancel.
void SetSaveFileChooser(TSaveFileChooser Chooser);

// "UC=1,FN=Arial,FS=0": the display settings kept per form symbol.
QString DocParamsText(const TFormulData& Data);
// Writes them to the section "DocParams" of the local store; errors are ignored.
void WriteDocParams(const TFormulData& Data);

// Writes the set to its file, or with Strings as data-transfer text. True when
// saved or taken over by OnBeforeSaveData. The changed marks are cleared (unless
// KeepChanged) only after the file is in place.
bool SaveAll(TSaveSetHost& Host, TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols,
             bool KeepChanged);
// The same with the set's documents as the next set of a text written set by set.
bool SaveAll(TSaveSetHost& Host, class TSetTextWriter& Part, bool WithEmpty, bool SysValues, bool ExtSymbols,
             bool KeepChanged);
// Lets the user choose a name, then saves there.
void SaveDataAs(TSaveSetHost& Host);
// The Save and Save as commands.
void SaveClick(TSaveSetHost& Host);
void SaveAsClick(TSaveSetHost& Host);
// The question before documents are closed or replaced: 2 Cancel, 6 Yes, 7 No.
int QuerySaveChanges(TSaveSetHost& Host);
// The same before an action that replaces the set with what it brings: "Nie" means "not
// now". The set stays marked as changed until something replaces it, so that an action
// ending with the set still open (a file not chosen, refused, or not read in whole)
// leaves it unsaved and the next closing asks again.
int QuerySaveBeforeReplacing(TSaveSetHost& Host);
// The close query of the window.
bool CanCloseWindow(TSaveSetHost& Host);
// The close query of several windows closing together, in that order: a "Nie" in one gives
// its changes up only once every one has agreed.
bool CanCloseWindows(const std::vector<TSaveSetHost*>& Hosts);
// Whether the set or any of its documents has changed.
bool IsSetChanged(const TSaveSetHost& Host);
