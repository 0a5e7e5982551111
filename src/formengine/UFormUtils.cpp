/*
 * Keeps the form engine's process-wide state (shared pictures, the report, two folders, the
 * program name) and adds small text, path and mouse helpers. Pictures and report are made on first
 * use and handed to the auto-free list; the calls that release, find or clear work only on what
 * already exists. Each counted addition of a picture needs its own release, since the record goes
 * with its last use. Report lines gather in the report and reach the sink from there, so lines
 * added before a sink is installed are shown with the next addition. A kept folder is read from
 * the settings whenever its kept value is empty.
 */
#include "formengine/UFormUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "foundation/UApliParams.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/PrivateFile.h"
#include "platform/Questions.h"

namespace {
QString& programName()
{
    // Built on the first call, so it is usable whatever the initialisation order of other statics.
    static QString name;
    return name;
}

// Not owned here. The destructors reset these pointers, so a late ReleasePicture, FindPicture or
// ClearReport finds null instead of a freed object.
TPictureManager* g_pictureManager = nullptr;
TRaport* g_raport = nullptr;

// An empty path stays empty: a lone "/" would name the root folder and would no longer count as
// "not read yet" in keptFolder.
QString withTrailingSeparator(const QString& path)
{
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

// True when Dir exists as a folder or could be made.
bool forceFolder(const QString& Dir)
{
    return MakePrivateFolder(Dir);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// ASCII digits only, because the parser subtracts '0' from the code; QChar::isDigit would also
// accept digits of other scripts.
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

const QString kFolders = QStringLiteral("Folders");
const QString kUserFolders = QStringLiteral("UserFolders");
const QString kDocumentsDir = QStringLiteral("DocumentsDir_def");
const QString kDefinitionsDir = QStringLiteral("DefinitionsDir_def");

struct KeptFolders {
    QString definitions;
    QString documents;   // with a trailing separator
};

KeptFolders& kept()
{
    static KeptFolders folders;
    return folders;
}

// The kept folder, read when empty; with CreateIt made when missing. Empty on failure.
QString keptFolder(QString& value, bool CreateIt, const std::function<QString()>& read)
{
    // value refers to the kept field itself, so clearing it both reports the failure and makes the
    // next call read the setting again.
    try {
        if (value.isEmpty())
            value = read();
        if (CreateIt && !forceFolder(value))
            value.clear();
    } catch (...) {
        value.clear();
    }
    return value;
}
}

void InitFormUtils()
{
    // applicationFilePath needs the application object; without one the name stays as it was.
    // completeBaseName cuts only at the last dot, so "a.b.exe" gives "a.b".
    if (QCoreApplication::instance())
        programName() = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

const QString& ProgramName() { return programName(); }

// ---- Pictures

TPictureManager::TPictureManager()
{
    // Find with an index relies on the sorted order, and owning the objects makes Delete free the
    // record too.
    SetSorted(true);
    SetOwnsObjects(true);
}

TPictureManager::~TPictureManager()
{
    if (g_pictureManager == this)
        g_pictureManager = nullptr;
}

TPictureManagerRec* TPictureManager::Rec(const QString& Name) const
{
    int index = 0;
    // This is the inherited Find, which yields a position; the one-argument Find of this class
    // itself calls Rec.
    return Find(Name, index) ? static_cast<TPictureManagerRec*>(Objects(index)) : nullptr;
}

bool TPictureManager::CountUse(const QString& Name)
{
    TPictureManagerRec* rec = Rec(Name);
    if (rec)
        ++rec->UseCount;
    return rec != nullptr;
}

void TPictureManager::AddRec(const QString& Name, const QImage& Picture)
{
    auto rec = std::make_unique<TPictureManagerRec>();
    rec->Name = Name;
    // The adding call is the first use, so one Release undoes it.
    rec->UseCount = 1;
    rec->Picture = Picture;
    AddObject(Name, rec.release());
}

void TPictureManager::AddFromBytes(const QByteArray& Bytes, int Kind, const QString& Name, TLoadBudget& Budget)
{
    // CountUse must stay last: it changes the count, and empty Bytes must not count a use even for
    // a known name. A known name returns here, so its data is neither decoded nor charged to
    // Budget a second time.
    if (Bytes.isEmpty() || Name.isEmpty() || CountUse(Name))
        return;
    // Another kind keeps an empty picture, so that the uses still pair up with their
    // releases; picture data that does not decode refuses the load.
    AddRec(Name, Kind == 1 ? DecodeChargedPicture(Bytes, Budget) : QImage());
}

void TPictureManager::AddPicture(const QImage* Picture, const QString& Name)
{
    if (!Picture || Name.isEmpty() || CountUse(Name))
        return;
    AddRec(Name, *Picture);
}

void TPictureManager::Release(const QString& Name)
{
    int index = 0;
    if (!Find(Name, index))
        return;
    auto* rec = static_cast<TPictureManagerRec*>(Objects(index));
    if (rec->UseCount > 0)
        --rec->UseCount;
    // Deleting the entry frees its record, which ends the validity of pointers obtained from Find.
    if (rec->UseCount == 0)
        Delete(index);
}

const QImage* TPictureManager::Find(const QString& Name) const
{
    const TPictureManagerRec* rec = Rec(Name);
    return rec ? &rec->Picture : nullptr;
}

TPictureManager* PictureManager()
{
    if (!g_pictureManager) {
        g_pictureManager = new TPictureManager;
        AddToAutoFreeList(g_pictureManager);
    }
    return g_pictureManager;
}

void AddHexPicture(const QString& HexText, int Kind, const QString& Name, TLoadBudget& Budget)
{
    QByteArray bytes;
    bytes.reserve(HexText.size() / 2);
    // The bound i + 1 skips an unpaired last digit: "4A7" gives the single byte 4 * 16 + 10 = 74.
    // Text whose first pair is bad gives no bytes, and AddFromBytes then adds nothing.
    for (qsizetype i = 0; i + 1 < HexText.size(); i += 2) {
        const int hi = hexDigit(HexText[i]);
        const int lo = hexDigit(HexText[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.append(char(hi * 16 + lo));
    }
    PictureManager()->AddFromBytes(bytes, Kind, Name, Budget);
}

void ReleasePicture(const QString& Name)
{
    if (g_pictureManager)
        g_pictureManager->Release(Name);
}

const QImage* FindPicture(const QString& Name)
{
    return g_pictureManager ? g_pictureManager->Find(Name) : nullptr;
}

// ---- Number lists

void ParseNumberList(const QString& Text, TStringList& List)
{
    QString t = Text;
    t.remove(u' ');
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Reads a number at i and moves i past it; when there is no digit at i, it returns false and
    // leaves i and value alone.
    auto readNumber = [&](int& value) {
        if (i >= n || !isDigit(t[i]))
            return false;
        int digits = 0;
        unsigned v = 0;
        for (; i < n && isDigit(t[i]); ++i) {
            // Digits past the fifth are consumed but not used, so they cannot start another
            // number: "123456" gives 12345.
            if (digits < 5) {
                v = v * 10 + (t[i].unicode() - u'0');
                ++digits;
            }
        }
        // Values above 65535 wrap: 70000 becomes 70000 - 65536 = 4464, and 65536 becomes 0, which
        // is then not added.
        value = int(std::uint16_t(v));
        return true;
    };
    while (i < n) {
        int first = 0;
        if (!readNumber(first)) {
            // Any other character acts as a separator. This step also guarantees that the loop
            // advances.
            ++i;
            continue;
        }
        if (QStringView(t).mid(i, 2) == u"..") {
            const qsizetype afterFirst = i;
            i += 2;
            int last = 0;
            if (readNumber(last)) {
                if (first != 0 && last != 0) {
                    const int step = first <= last ? 1 : -1;
                    // The end is tested after adding and before stepping, so both directions
                    // include last, and "4..4" adds 4 once.
                    for (int v = first;; v += step) {
                        List.Add(QString::number(v));
                        if (v == last)
                            break;
                    }
                }
                // A range is used up even when a 0 end made it add nothing. In "1..3..5" the
                // second ".." is skipped as separators, giving 1 2 3 5.
                continue;
            }
            // No number follows the dots, so first counts as a single number and the dots are
            // skipped by the outer loop: "5..x" gives 5.
            i = afterFirst;
        }
        if (first != 0)
            List.Add(QString::number(first));
    }
}

// ---- Choice list

void TSelectList::Clear()
{
    Title.clear();
    Kind = 0;
    Items.Clear();
}

// ---- Notification forwarder

TNotificationMan::~TNotificationMan()
{
    // Runs in the destructor body, while OnNotification still exists. The handler should use the
    // pointer for identification, since parts of a derived class are already destroyed.
    try {
        Notification(this, TOperation::opRemove);
    } catch (...) {
        // a destructor must not throw
    }
}

void TNotificationMan::Notification(TObject* AComponent, TOperation Operation)
{
    // Calling an empty std::function would throw.
    if (OnNotification)
        OnNotification(AComponent, Operation);
}

// ---- Folders

QString GetDefinitionsDir(bool CreateIt)
{
    return keptFolder(kept().definitions, CreateIt,
                      [] { return ApliParams()->ReadSectionValue(kFolders, kDefinitionsDir).toString(); });
}

void SetDefinitionsDir(const QString& Dir) { kept().definitions = Dir; }

QString ReadDocumentsDir(bool CreateIt)
{
    TApliParams* params = ApliParams();
    // The store is chosen before the section is read from it, here and again for the fallback
    // below.
    params->SetSectionStore(kUserFolders, 0);
    QString dir = params->ReadSectionValue(kUserFolders, kDocumentsDir).toString();
    if (dir.isEmpty() || dir == params->GetSectionDefault(kDocumentsDir).toString()) {
        params->SetSectionStore(kFolders, 1);
        dir = params->ReadSectionValue(kFolders, kDocumentsDir).toString();
    }
    dir = withTrailingSeparator(dir);
    if (CreateIt)
        forceFolder(dir);
    return dir;
}

QString GetDocumentsDir(bool CreateIt)
{
    // Passes false so that keptFolder makes the folder itself and notices a failure, which
    // ReadDocumentsDir ignores.
    return keptFolder(kept().documents, CreateIt, [] { return ReadDocumentsDir(false); });
}

void SetDocumentsDir(const QString& Dir) { kept().documents = withTrailingSeparator(Dir); }

// ---- Report

TRaport::TRaport()
{
    m_added.SetSorted(true);
    // "Brak danych" and "BRAK DANYCH" are the same news.
    m_added.SetCaseSensitive(false);
}

TRaport::~TRaport()
{
    if (g_raport == this)
        g_raport = nullptr;
}

int TRaport::Add(const QString& Line)
{
    int result = -1;
    try {
        // The heading is renewed even when Line turns out to be a duplicate and is not added.
        if (m_newHeading) {
            m_heading = QStringLiteral("Raport: ") + Clock::now().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
            m_newHeading = false;
        }
        int index = 0;
        if (!m_added.Find(Line, index)) {
            m_added.Add(Line);
            // Set before the sink is called, so the index is returned even if showing the line
            // throws.
            result = m_lines.Add(Line);
        }
        if (m_sink) {
            // Only lines from m_shown on are handed over: with 5 lines and m_shown 3, those at 3
            // and 4. For a duplicate the list may be empty, yet the sink is still called.
            QStringList pending;
            for (; m_shown < m_lines.Count(); ++m_shown)
                pending.append(m_lines[m_shown]);
            m_sink->ShowLines(*this, pending);
        }
    } catch (...) {
        // the report must never break the work that reports
    }
    return result;
}

void TRaport::AddStrings(const QStringList& Lines)
{
    try {
        // These lines bypass m_added, so a later Add of the same text appends it once more. A
        // pending new heading is not used up either.
        for (const QString& line : Lines)
            m_lines.Add(line);
        if (m_sink) {
            QStringList pending;
            for (; m_shown < m_lines.Count(); ++m_shown)
                pending.append(m_lines[m_shown]);
            m_sink->ShowLines(*this, pending);
        }
    } catch (...) {
        // the report must never break the work that reports
    }
}

void TRaport::Clear()
{
    m_lines.Clear();
    m_added.Clear();
    // Must be reset together with m_lines; left at 5, it would keep the next five lines from the
    // sink. The heading and the sink stay.
    m_shown = 0;
    if (m_sink)
        m_sink->ClearWindow();
}

TRaport* Raport()
{
    if (!g_raport) {
        g_raport = new TRaport;
        AddToAutoFreeList(g_raport);
    }
    return g_raport;
}

void BeginReport() { Raport()->BeginNewReport(); }

void AddReportLine(const QString& Line) { Raport()->Add(Line); }

void ClearReport()
{
    if (g_raport)
        g_raport->Clear();
}

// ---- Other routines

QString DocScaleKey(const QString& Symbol) { return QStringLiteral("LDS_") + Symbol; }

int ShiftToMouseKeys(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    // The flags are separate bits and combine: Shift with the left button gives 0x04 | 0x01 = 5.
    int keys = 0;
    if (Modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (Modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    if (Buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (Buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (Buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    return keys;
}

// The cast through 16 bits restores the sign: for 0xFFFE0005, X is 5 and Y is -2.
int GetXLParam(std::int64_t Value) { return std::int16_t(std::uint16_t(Value & 0xFFFF)); }

int GetYLParam(std::int64_t Value) { return std::int16_t(std::uint16_t((Value >> 16) & 0xFFFF)); }

QString FirstExistingFile(const QStringList& Paths)
{
    for (const QString& path : Paths) {
        const QFileInfo info(path);
        // A folder that bears the name is passed over and the search goes on.
        if (!path.isEmpty() && info.exists() && !info.isDir())
            return path;
    }
    return {};
}

QString PadWithZeros(const QString& Text, int Len)
{
    // Longer text is not cut, and a sign gets no special place: "42" to 5 gives "00042", "-5" to 4
    // gives "00-5".
    return Text.size() < Len ? QString(Len - Text.size(), u'0') + Text : Text;
}

QString ReplaceAll(const QString& Text, const QString& Old, const QString& New)
{
    // QString::replace with an empty search text would insert New around every character.
    if (Old.isEmpty())
        return Text;
    QString result = Text;
    return result.replace(Old, New, Qt::CaseSensitive);
}

void ShowTextNotAvailable()
{
    Questions::message(QStringLiteral("W tej wersji programu tekst jest jeszcze niedostępny. \nSprawdź czy jest dostępna "
                                      "aktualizacja programu - menu \"Pomoc / Program w internecie / Aktualizuj program\"."),
                       QStringLiteral("UWAGA !"), Questions::Kind::Information);
}
