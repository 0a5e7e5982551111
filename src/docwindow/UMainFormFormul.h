#pragma once
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TLoadBudget;
class TStringList;

// What the command line asks of one document window.
class TCommandLineWindow {
public:
    virtual ~TCommandLineWindow() = default;
    // Lines: documents from a data-transfer text instead of a file (FileName then empty).
    // Within: the load of the input file the text was read from.
    virtual bool LoadDataFile(const QString& FileName, bool Add, TStringList* Lines, bool FromFile, bool Show,
                              bool Calc, TLoadBudget* Within) = 0;
    // Errors of an unreadable container are passed on to the caller.
    virtual void LoadDefinition(const QString& FileName, bool Add, bool Calc, bool Show) = 0;
    virtual bool SaveAll(TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols,
                         bool KeepChanged) = 0;
    virtual void Show() = 0;
    // False refuses the program's close (changed data not to be lost).
    virtual bool CloseQuery() = 0;
    // One message for every value of the window's documents that could not be read.
    virtual QStringList ValueErrors() const { return {}; }
    // One message for every value given in the data that the calculation of the last load
    // wrote over with another.
    virtual QStringList ReplacedValues() const { return {}; }
    // One message for every document kept unopened, so neither read nor calculated.
    virtual QStringList UnopenedDocuments() const { return {}; }
    // One message for every circle of main documents the last load left unlinked.
    virtual QStringList MainCycles() const { return {}; }
    // One message for every ID the last load found given to more than one document, and
    // for every ID named as a main document's that no document has.
    virtual QStringList IDFaults() const { return {}; }
    // The window's documents in saving order.
    virtual std::vector<class TFormulData*> Documents() const { return {}; }
    // Whether the window can add its documents to a text written set by set; a batch
    // run then holds one set at a time.
    virtual bool SavesSetBySet() const { return false; }
    // SaveAll with the window's documents as the next set of Writer's text.
    virtual bool SaveAllTo(class TSetTextWriter& Writer, bool WithEmpty, bool SysValues, bool ExtSymbols,
                           bool KeepChanged)
    {
        (void)Writer, (void)WithEmpty, (void)SysValues, (void)ExtSymbols, (void)KeepChanged;
        return false;
    }
};

// Proposed file name of a set without a file; set by the "DN" switch.
extern QString DefaultDataFileName;

// The hidden main form without a widget: makes the first document window, carries out the
// command line and asks the windows for leave when the program closes.
class TForm_MainFormFormul {
public:
    // nullptr when no document window can be made.
    using TWindowFactory = std::function<std::unique_ptr<TCommandLineWindow>()>;

    // ProgramFolder: the folder of the program file (names without a folder are taken from it).
    TForm_MainFormFormul(TWindowFactory CreateFormWindow, const QString& ProgramFolder);
    ~TForm_MainFormFormul();

    void FormCreate();
    void ProcessCommandLine();
    // False when some window refuses; asked from the last window to the first.
    bool FormCloseQuery();

    // A batch run ("HIDE") or no window class: the program ends without showing a window.
    bool Terminated() const { return m_terminated; }
    // Something named on the command line failed (reported already); a batch run
    // then ends with a failure status.
    bool Failed() const { return m_failed; }
    bool ShowHint() const { return m_showHint; }
    // The document windows in creation order.
    const std::vector<std::unique_ptr<TCommandLineWindow>>& FormWindowList() const { return m_windows; }

private:
    TCommandLineWindow* CreateFormWindow();
    QString InProgramFolder(const QString& FileName) const;
    // Runs one step of the command line; an error is shown and noted, and the command line goes on.
    bool Attempt(const std::function<bool()>& Step);
    void LoadTransferText(TCommandLineWindow* W, bool Calc, bool Hide);
    // The input's lines; false when they cannot be read, or, in a batch run (Hide), not
    // read whole (said already).
    bool ReadTransferText(const QString& File, TStringList& Lines, bool Hide, TLoadBudget& Budget);
    // A batch run's whole conversion, one set of the input at a time: read, computed,
    // written; the output is the file the whole input read at once gives. The input is the
    // transfer text of -DTX=, or DataFile, a saved set. False when DataFile holds a form
    // definition, which W has then read as the window reads one (nothing converted).
    bool ConvertTransferTextSetBySet(TCommandLineWindow* W, bool Calc, const QString& DataFile = QString());
    void ReportValueErrors();
    void SaveTransferText(TCommandLineWindow* W);
    // The output was not written (an earlier one stays whole): the message with Reason on
    // its next line, and the run ends with a failure status.
    void ReportOutputFailure(const QString& FileName, const QString& Reason);
    // The positions whose characters went out as "?": one warning naming them all.
    void ReportUnencodable(const QStringList& Notes);

    TWindowFactory m_factory;
    QString m_programFolder;
    std::vector<std::unique_ptr<TCommandLineWindow>> m_windows;
    bool m_terminated = false;
    bool m_failed = false;
    bool m_showHint = true;
};

// A document window as the program makes it: its document-set controller.
std::unique_ptr<TCommandLineWindow> CreateControllerWindow();
