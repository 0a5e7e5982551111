#pragma once
#include <QImage>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/TStringList.h"

// File extensions of the form engine.
inline constexpr QLatin1String FormulDefExt(".AFDef");
inline constexpr QLatin1String FormulDocExt(".AFDoc");
inline constexpr QLatin1String FormulCorExt(".AFCor");
inline constexpr QLatin1String FormulDefBackupExt(".~AFDef");
inline constexpr QLatin1String FormulDocBackupExt(".~AFDoc");

// Anti-aliasing levels of label texts when nothing else is set.
inline constexpr int DefaultScreenAALevel = 1;
inline constexpr int DefaultPrintAALevel = 0;

// Called once from main: stores the program name.
void InitFormUtils();
// The program file's name without folder and extension; empty before InitFormUtils.
const QString& ProgramName();

// ---- Pictures of form definitions, shared by name and counted by use

class TLoadBudget;

class TPictureManagerRec : public TObject {
public:
    QImage Picture;   // null when the data could not be read
    int UseCount = 0;
    QString Name;
};

// Sorted by name (case ignored); owns its records.
class TPictureManager : public TObject, public TStringList {
public:
    TPictureManager();
    ~TPictureManager() override;

    // Nothing for empty Bytes or Name; a known name is counted once more. Kind 1 is
    // picture data (any format the image readers know), decoded as DecodeChargedPicture
    // does and charged to Budget; any other kind keeps an empty picture. Past the
    // budget ELoadTooCostly, and nothing is added.
    void AddFromBytes(const QByteArray& Bytes, int Kind, const QString& Name, TLoadBudget& Budget);
    // Nothing for a missing picture or an empty name; the picture is copied.
    void AddPicture(const QImage* Picture, const QString& Name);
    // The use count falls by one; at 0 the picture goes.
    void Release(const QString& Name);
    // nullptr when unknown; valid until the name is released for the last time.
    const QImage* Find(const QString& Name) const;
    using TStringList::Find;

private:
    TPictureManagerRec* Rec(const QString& Name) const;
    // True when Name is known; its use is then counted.
    bool CountUse(const QString& Name);
    void AddRec(const QString& Name, const QImage& Picture);
};

// The program-wide manager, made on first use and freed at program end.
TPictureManager* PictureManager();
// HexText: pairs of hexadecimal digits, read up to the first pair that is not one.
// Added as TPictureManager::AddFromBytes adds.
void AddHexPicture(const QString& HexText, int Kind, const QString& Name, TLoadBudget& Budget);
void ReleasePicture(const QString& Name);
const QImage* FindPicture(const QString& Name);

// ---- Number lists of definitions

// Appends to List, as decimal texts, the numbers of Text: "1,3,5..8" gives 1 3 5 6 7 8,
// "9..7" gives 9 8 7. Blanks are ignored (digits parted by blanks make one number); only
// the first five digits of a number count, taken as a 16-bit unsigned value; 0 is never
// added and a range with a 0 end adds nothing.
void ParseNumberList(const QString& Text, TStringList& List);

// ---- Choice list of a field: lines of description "=" code

class TSelectList : public TObject {
public:
    TSelectList() = default;
    TSelectList(const TSelectList&) = delete;
    TSelectList& operator=(const TSelectList&) = delete;

    void Clear();
    void SetTitle(const QString& Value) { Title = Value; }
    void SetKind(int Value) { Kind = Value; }

    int Kind = 0;
    QString Title;
    TStringList Items;
};

// ---- Removal notices forwarded to whoever watches

enum class TOperation : std::uint8_t { opInsert, opRemove };
using TNotificationEvent = std::function<void(TObject* AComponent, TOperation Operation)>;

class TNotificationMan : public TObject {
public:
    TNotificationMan() = default;
    // Reports itself as removed first.
    ~TNotificationMan() override;
    TNotificationMan(const TNotificationMan&) = delete;
    TNotificationMan& operator=(const TNotificationMan&) = delete;

    void Notification(TObject* AComponent, TOperation Operation);

    TNotificationEvent OnNotification;
};

// ---- Definitions and documents folders (application parameters)

// Section "Folders", "DefinitionsDir_def", kept after the first read; no trailing
// separator is added. With CreateIt a missing folder is made; when that fails, or on any
// error, the kept value and the result are empty.
QString GetDefinitionsDir(bool CreateIt);
// Replaces the kept value; an empty one makes the next call read the setting again.
void SetDefinitionsDir(const QString& Dir);
// Read anew on every call: "UserFolders" (user store), or "Folders" (local store) when the
// user's value is empty or the registered default. Ends with "/" unless empty. With
// CreateIt a missing folder is made (a failure leaves the result as it is).
QString ReadDocumentsDir(bool CreateIt);
// ReadDocumentsDir once, kept; with CreateIt a missing folder is made, and when that
// fails, or on any error, the kept value and the result are empty.
QString GetDocumentsDir(bool CreateIt);
// Replaces the kept value (a separator is added); an empty one makes the next call read
// the settings again.
void SetDocumentsDir(const QString& Dir);

// ---- Report window feed

class TRaport;

// What shows the report; the report window installs one. Without it nothing is shown.
class TRaportSink {
public:
    virtual ~TRaportSink() = default;
    // Makes the window (caption "Raport") when absent, brings it to the front, appends
    // every line followed by "<br>" and restarts its refresh timer.
    virtual void ShowLines(const TRaport& Report, const QStringList& Lines) = 0;
    // Hides the window when it exists and empties its text.
    virtual void ClearWindow() = 0;
};

class TRaport : public TObject {
public:
    TRaport();
    ~TRaport() override;
    TRaport(const TRaport&) = delete;
    TRaport& operator=(const TRaport&) = delete;

    // The next line starts a new report.
    void BeginNewReport() { m_newHeading = true; }
    // -1 for a line already added, else its index. Never throws.
    int Add(const QString& Line);
    // Appends every line as it is, repeated ones too, and shows them.
    void AddStrings(const QStringList& Lines);
    void Clear();

    const TStringList& Lines() const { return m_lines; }
    const QString& Heading() const { return m_heading; }
    bool NewHeading() const { return m_newHeading; }

    void SetSink(std::shared_ptr<TRaportSink> Sink) { m_sink = std::move(Sink); }

private:
    TStringList m_lines;
    TStringList m_added;   // sorted, for the duplicate check
    QString m_heading;
    bool m_newHeading = false;
    int m_shown = 0;       // lines handed to the sink
    std::shared_ptr<TRaportSink> m_sink;
};

// The program-wide report, made on first use and freed at program end.
TRaport* Raport();
void BeginReport();
void AddReportLine(const QString& Line);
// Nothing when there is no report yet.
void ClearReport();

// ---- Other routines

// The settings key of the zoom of documents of form Symbol.
QString DocScaleKey(const QString& Symbol);

// Mouse-key flags of a mouse message.
inline constexpr int MK_LBUTTON = 0x01;
inline constexpr int MK_RBUTTON = 0x02;
inline constexpr int MK_SHIFT = 0x04;
inline constexpr int MK_CONTROL = 0x08;
inline constexpr int MK_MBUTTON = 0x10;
// Alt is not carried.
int ShiftToMouseKeys(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

// The low and the high 16 bits of a message parameter, signed.
int GetXLParam(std::int64_t Value);
int GetYLParam(std::int64_t Value);

// The first name of an existing file; empty when none.
QString FirstExistingFile(const QStringList& Paths);
QString PadWithZeros(const QString& Text, int Len);
// Case-sensitive, left to right, inserted text not scanned again; an empty Old changes
// nothing.
QString ReplaceAll(const QString& Text, const QString& Old, const QString& New);
// Tells the user that a help or guide text is missing.
void ShowTextNotAvailable();
