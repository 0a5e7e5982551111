/*
 * Keeps the program's parameters, history and named sections in memory and carries them as text to
 * and from a user store and a local store, each a settings-store key or an INI file. Load reads
 * the settings store first, takes from it whether and where INI files are used, and lays their
 * contents over what it read. Save runs the same two passes in the same order. Both work through
 * TApliParamsStore, so they don't depend on the kind of store; a store that could not be opened
 * arrives as nullptr. ApliParams() holds the shared instance, which saves itself when freed.
 */
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/UFolders.h"
#include "foundation/UMemIniFile.h"
#include "foundation/UQORUtils.h"
#include "platform/FileRead.h"
#include "platform/PrivateFile.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"

namespace {
// Until the product constants have a home of their own.
const QString kProductName = QStringLiteral("ZEFO2007NG");
const QString kMakerFolder = QStringLiteral("QORVA");
const QString kParams = QStringLiteral("Params");
// Maps each section name to its StoreKind. LoadSections finds named sections through this list
// alone, so values of a section missing from it are not read back.
const QString kSections = QStringLiteral("Sections");
// Limits what WriteHistory stores; the list in memory may grow longer during a run.
constexpr int kStoredHistory = 101;

// A key of the settings store in place of a registry key. A key that is missing and may
// not be made reads as empty and drops writes, as an unopened registry key would.
class RegistryStore : public TApliParamsStore {
public:
    RegistryStore(SettingsStore::Scope scope, const QString& root, bool canCreate)
        : m_store(scope), m_root(root)
    {
        // Decided once here: without canCreate, a missing root leaves the store closed for its
        // whole life, even if the key is made later by other means.
        m_open = canCreate ? m_store.createKey(root) : m_store.keyExists(root);
    }
    QStringList ReadSection(const QString& Section) const override
    {
        return m_open ? m_store.valueNames(key(Section)) : QStringList();
    }
    QString ReadString(const QString& Section, const QString& Name, const QString& Default) const override
    {
        // The flag separates a stored empty text from a missing value: the first is returned as it
        // is, the second gives Default.
        bool found = false;
        const QString text = m_open ? m_store.readValue(key(Section), Name, &found) : QString();
        return found ? text : Default;
    }
    void WriteString(const QString& Section, const QString& Name, const QString& Value) override
    {
        if (m_open)
            m_store.writeValue(key(Section), Name, Value);
    }
    void DeleteKey(const QString& Section, const QString& Name) override
    {
        if (m_open)
            m_store.deleteValue(key(Section), Name);
    }
    void EraseSection(const QString& Section) override
    {
        if (m_open)
            m_store.deleteKey(key(Section));
    }
    bool Close() override { return !m_open || m_store.flush(); }

private:
    // For example, root "Software\QORVA\ZEFO2007NG" and section "Folders\" give
    // "Software\QORVA\ZEFO2007NG\Folders\".
    QString key(const QString& section) const { return m_root + u'\\' + section; }

    SettingsStore m_store;
    QString m_root;
    bool m_open = false;
};

// Settings that cannot be kept are named once a run, though their file is opened again for
// every save; the program goes on with the defaults and leaves the file as it is.
void tellOnce(const QString& file, const QString& text)
{
    // Lives as long as the process, so the second and later faults of the same file stay silent,
    // whatever their text.
    static QSet<QString> told;
    if (told.contains(file))
        return;
    told.insert(file);
    Questions::warnLater(text, QStringLiteral("Uwaga !"));
}

// Polish: why Folder cannot hold the settings files ("" when it can, or can be made).
QString settingsFolderFault(const QString& Folder)
{
    const QString folder = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    struct stat st = {};
    // Climbs from the folder to its nearest existing ancestor, since that is where missing folders
    // would be made. With /data/a/b wanted and just /data present, b and a fail with ENOENT, then
    // /data is tested and decides the answer.
    for (QString probe = folder;; probe = QFileInfo(probe).path()) {
        if (::stat(QFile::encodeName(probe).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return probe == folder
                    ? QStringLiteral("jest tam %1, a nie folder.").arg(FileKindName(st.st_mode & S_IFMT))
                    : QStringLiteral("folder nie istnieje i nie może zostać utworzony.");
            // Making an entry in a directory takes both write and search permission, so either one
            // missing counts as a fault.
            if (::access(QFile::encodeName(probe).constData(), W_OK | X_OK) != 0)
                return probe == folder ? QStringLiteral("brak uprawnień do zapisu w tym folderze.")
                                       : QStringLiteral("folder nie istnieje i nie może zostać utworzony.");
            return QString();
        }
        // ENOENT is the one error that lets the climb go on; others, such as EACCES or a file
        // standing in the path (ENOTDIR), end it here.
        if (errno != ENOENT)
            return errno == EACCES ? QStringLiteral("brak uprawnień do tego folderu.")
                                   : QStringLiteral("folder nie istnieje i nie może zostać utworzony.");
        // The root is its own parent, so this ends the loop when not even the root was found.
        if (QFileInfo(probe).path() == probe)
            return QString();
    }
}

// Works on an INI file held in memory: the write and erase calls change m_ini, and Close brings
// the changes to disk. A failed write becomes a message and a false result there, not an exception
// for the caller.
class IniStore : public TApliParamsStore {
public:
    explicit IniStore(const QString& fileName) : m_ini(fileName) { m_ini.SetPrivate(true); }
    QStringList ReadSection(const QString& Section) const override
    {
        TStringList names;
        m_ini.ReadSection(Section, names);
        return names.ToStringList();
    }
    QString ReadString(const QString& Section, const QString& Name, const QString& Default) const override
    {
        return m_ini.ReadString(Section, Name, Default);
    }
    void WriteString(const QString& Section, const QString& Name, const QString& Value) override
    {
        m_ini.WriteString(Section, Name, Value);
    }
    void DeleteKey(const QString& Section, const QString& Name) override { m_ini.DeleteKey(Section, Name); }
    // INI sections stand side by side; the ones below go too, as keys below a registry key do.
    void EraseSection(const QString& Section) override
    {
        // The closing backslash keeps the prefix test on whole names: erasing "A\" takes "A\" and
        // "A\B\" but leaves "AB\". Names given without one, such as the history section, match by
        // the equality test below.
        const QString below = Section.endsWith(u'\\') ? Section : Section + u'\\';
        TStringList sections;
        // The names are copied out first, so erasing does not disturb the list being walked.
        m_ini.ReadSections(sections);
        for (int i = 0; i < sections.Count(); ++i)
            if (sections[i].compare(Section, Qt::CaseInsensitive) == 0
                || sections[i].startsWith(below, Qt::CaseInsensitive))
                m_ini.EraseSection(sections[i]);
    }
    // Zero or negative while the file fits within the reading limit; FitHistory acts on positive
    // results.
    qint64 Excess() const override { return m_ini.FileBytes().size() - TMemIniFile::MaxFileBytes; }
    QString Where() const override { return m_ini.FileName(); }
    bool Close() override
    {
        try {
            if (m_ini.Modified())
                m_ini.UpdateFile();
            return true;
        } catch (const EQORError& e) {
            tellOnce(m_ini.FileName(), e.text() + QStringLiteral(" Ustawienia programu nie zostały w nim zapisane."));
            return false;
        }
    }

private:
    TAutoSaveMemIniFile m_ini;
};

// Returns nullptr for an empty folder name without a word, and for an unusable folder or a file
// that throws EQORError after telling the user. Callers must test the result before use.
std::unique_ptr<TApliParamsStore> openIniStore(const QString& folder, const QString& fileName, bool canCreate)
{
    if (folder.isEmpty())
        return nullptr;
    const QString file = QDir(folder).filePath(fileName);
    // Checked for reading as well as for writing, so a folder that cannot be written to yields no
    // store at all. It also comes before the folder is made, which gives the user the more exact
    // reason.
    QString fault = settingsFolderFault(folder);
    if (fault.isEmpty() && canCreate && !MakePrivateFolder(folder))
        fault = QStringLiteral("folder nie może zostać utworzony.");
    if (!fault.isEmpty()) {
        tellOnce(file, QStringLiteral("Ustawień programu nie można przechowywać w folderze \"%1\": %2 Program działa "
                                      "z ustawieniami domyślnymi, a ich zmiany nie zostaną zapisane.")
                           .arg(QDir::toNativeSeparators(folder), fault));
        return nullptr;
    }
    try {
        return std::make_unique<IniStore>(file);
    } catch (const EQORError& e) {
        tellOnce(file, e.text() + QStringLiteral(" Ustawienia programu nie zostały z niego wczytane "
                                                 "i nie zostaną w nim zapisane."));
        return nullptr;
    }
}

QString programFile()
{
    // Qt knows the program's path once the application object exists; before that the result is
    // empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// "1" is true, any other text false; no text gives Default.
bool storedBool(const QString& text, bool Default)
{
    return text.isEmpty() ? Default : text == u"1";
}

QString withoutTrailingBackslash(const QString& name)
{
    return name.endsWith(u'\\') ? name.chopped(1) : name;
}
}

QString NormalizeKeyPath(const QString& Path)
{
    // Applying it twice changes nothing, so names may be normalised again at each level without
    // gaining a second backslash.
    if (Path.isEmpty() || Path.endsWith(u'\\'))
        return Path;
    return Path + u'\\';
}

// TSectionList

TSectionList::TSectionList()
{
    // Deleting an entry therefore frees its TRSectionList and the values in it; pointers from
    // GetSection or SectionAt must not be used afterwards.
    SetOwnsObjects(true);
    SetSorted(true);
}

TRSectionList* TSectionList::GetSection(const QString& Name) const
{
    const int index = IndexOf(NormalizeKeyPath(Name));
    return index >= 0 ? SectionAt(index) : nullptr;
}

TRSectionList* TSectionList::AddSection(const QString& Name, std::uint8_t StoreKind)
{
    const QString name = NormalizeKeyPath(Name);
    if (name.isEmpty())
        return nullptr;
    if (TRSectionList* section = GetSection(name))
        return section;
    auto* section = new TRSectionList(name, StoreKind);
    // The list owns the new section from here on.
    AddObject(name, section);
    return section;
}

TRSectionList* TSectionList::SectionAt(int Index) const
{
    return static_cast<TRSectionList*>(Objects(Index));
}

// TApliParams

TApliParams::TApliParams() = default;

// While this destructor runs, GetSectionKey resolves to this class's own version, even if a
// derived class overrides it.
TApliParams::~TApliParams()
{
    // Saving what was never loaded would wipe the stored history and sections.
    if (m_autoSave && m_loaded)
        Save(false);
}

void TApliParams::SetKeyName(const QString& Value)
{
    // GetKeyPath joins this and the product name with nothing between them, hence the forced
    // backslash. Unlike in NormalizeKeyPath, an empty Value becomes "\".
    m_keyName = Value.endsWith(u'\\') ? Value : Value + u'\\';
}

QVariant TApliParams::GetParam(const QString& Name) const
{
    // Asks whether the name exists and not whether its value is empty, so an empty value that was
    // set still hides the default.
    if (m_params.Exists(Name))
        return m_params.GetValue(Name);
    return m_paramDefaults.Exists(Name) ? m_paramDefaults.GetValue(Name) : QVariant();
}

void TApliParams::SetParam(const QString& Name, const QVariant& Value)
{
    m_params.SetValue(Name, Value);
}

void TApliParams::SetParamDefault(const QString& Name, const QVariant& Value)
{
    m_paramDefaults.SetValue(Name, Value);
}

QVariant TApliParams::ReadSectionValue(const QString& Section, const QString& Name) const
{
    if (const TRSectionList* section = m_sections.GetSection(Section); section && section->Values.Exists(Name))
        return section->Values.GetValue(Name);
    return GetSectionDefault(Name);
}

void TApliParams::WriteSectionValue(const QString& Section, const QString& Name, const QVariant& Value)
{
    if (Name.isEmpty())
        return;
    // An empty Section gives nullptr here and the value is dropped. An existing section keeps its
    // kind; the 0 counts for a new one.
    if (TRSectionList* section = m_sections.AddSection(Section, 0))
        section->Values.SetValue(Name, Value);
}

bool TApliParams::SectionValueExists(const QString& Section, const QString& Name) const
{
    const TRSectionList* section = m_sections.GetSection(Section);
    return section && section->Values.Exists(Name);
}

void TApliParams::SetSectionStore(const QString& Section, std::uint8_t Kind)
{
    // AddSection leaves the kind of an existing section alone, so it is set again here. Nothing is
    // written yet: the next Save puts the section into its new store.
    if (TRSectionList* section = m_sections.AddSection(Section, Kind))
        section->StoreKind = Kind;
}

QVariant TApliParams::GetSectionDefault(const QString& Name) const
{
    return m_sectionDefaults.Exists(Name) ? m_sectionDefaults.GetValue(Name) : QVariant();
}

void TApliParams::SetSectionDefault(const QString& Name, const QVariant& Value)
{
    m_sectionDefaults.SetValue(Name, Value);
}

void TApliParams::ReadSectionToStrings(const QString& Section, TStringList& Strings) const
{
    const TRSectionList* section = m_sections.GetSection(Section);
    if (!section)
        return;
    for (int i = 0; i < section->Values.Count(); ++i)
        Strings.Add(section->Values[i] + u'=' + IniValueText(section->Values.GetValueAt(i)));
}

// Ini false forces the settings store; Ini true takes the INI file where one is configured. Stores
// that cannot be opened are skipped, and the result of Close is not passed on.
void TApliParams::ForEachStore(bool User, bool Local, bool Ini,
                               const std::function<void(TApliParamsStore&)>& Action) const
{
    for (int kind = 0; kind <= 1; ++kind) {
        if (!(kind == 0 ? User : Local))
            continue;
        if (auto store = OpenStore(false, !Ini, kind)) {
            Action(*store);
            store->Close();
        }
    }
}

void TApliParams::DeleteSectionValue(const QString& Section, const QString& Name)
{
    TRSectionList* section = m_sections.GetSection(Section);
    if (!section)
        return;
    const QString key = GetSectionKey(QString(), section->Name);
    // Kind 0 gives the user store, 1 the local store, and any other kind, such as 2, makes both
    // flags true.
    const bool user = section->StoreKind != 1;
    const bool local = section->StoreKind != 0;
    const auto remove = [&](TApliParamsStore& store) { store.DeleteKey(key, Name); };
    // With INI files in use the value goes from both places, because Load reads the settings store
    // before the INI files and a copy left there would come back.
    if (m_toIniFile)
        ForEachStore(user, local, true, remove);
    ForEachStore(user, local, false, remove);
    if (const int index = section->Values.IndexOf(Name); index >= 0)
        section->Values.Delete(index);
}

void TApliParams::EraseSection(const QString& Section)
{
    const TRSectionList* section = m_sections.GetSection(Section);
    if (!section)
        return;
    // A copy, because the section object itself is freed by the last loop while the name is still
    // being compared.
    const QString name = section->Name;
    // The sections below may be kept in the other store.
    bool user = false;
    bool local = false;
    // Gathers the stores of the section and of those below it. The name ends in a backslash, so
    // "A\" covers "A\B\" but not "AB\". If "A\" is of kind 0 and "A\B\" of kind 1, both stores are
    // visited.
    for (int i = m_sections.Count() - 1; i >= 0; --i) {
        if (!m_sections[i].startsWith(name, Qt::CaseInsensitive))
            continue;
        user = user || m_sections.SectionAt(i)->StoreKind != 1;
        local = local || m_sections.SectionAt(i)->StoreKind != 0;
    }
    const QString key = GetSectionKey(QString(), name);
    const auto erase = [&](TApliParamsStore& store) { store.EraseSection(key); };
    if (m_toIniFile)
        ForEachStore(user, local, true, erase);
    ForEachStore(user, local, false, erase);
    // Runs from the end so that a deletion does not shift the entries still to be visited.
    for (int i = m_sections.Count() - 1; i >= 0; --i)
        if (m_sections[i].startsWith(name, Qt::CaseInsensitive))
            m_sections.Delete(i);
}

int TApliParams::AddHistory(const QString& Text)
{
    // Taking the old entry out first keeps a reopened text from standing in the list twice; it
    // moves to the top instead.
    if (const int index = m_history.IndexOf(Text); index >= 0)
        m_history.Delete(index);
    m_history.Insert(0, Text);
    if (auto store = OpenUserStore(true, !m_toIniFile)) {
        WriteHistory(*store);
        // Must come between WriteHistory and Close: it measures what is about to be written and
        // shortens it while that is still possible. In memory the history stays whole.
        FitHistory(*store);
        store->Close();
    }
    return 0;
}

void TApliParams::RemoveHistory(const QString& Text)
{
    const int index = m_history.IndexOf(Text);
    if (index < 0)
        return;
    m_history.Delete(index);
    if (auto store = OpenUserStore(true, !m_toIniFile)) {
        WriteHistory(*store);
        store->Close();
    }
}

QString TApliParams::GetHistory(int Index) const
{
    return Index >= 0 && Index < m_history.Count() ? m_history[Index] : QString();
}

QString TApliParams::GetSectionKey(const QString& KeyPath, const QString& Section) const
{
    // KeyPath must bring its own trailing backslash: "A\" and "B" give "A\B\", while "A" and "B"
    // give "AB\".
    return NormalizeKeyPath(KeyPath + Section);
}

std::unique_ptr<TApliParamsStore> TApliParams::OpenStore(bool CanCreate, bool ForceRegistry, int Kind) const
{
    switch (Kind) {
    case 0:
        return OpenUserStore(CanCreate, ForceRegistry);
    case 1:
        return OpenLocalStore(CanCreate, ForceRegistry);
    default:
        return nullptr;
    }
}

std::unique_ptr<TApliParamsStore> TApliParams::OpenUserStore(bool CanCreate, bool ForceRegistry) const
{
    // Even when INI files are asked for, the settings store serves if neither a folder nor the
    // application-data flag is set.
    if (ForceRegistry || (m_userIniDir.isEmpty() && !m_iniInUserAppData))
        return std::make_unique<RegistryStore>(SettingsStore::Scope::User, GetKeyPath(), CanCreate);
    // The flag wins over a folder set in UserIniFileDir, which is used when the flag is off.
    const QString folder = m_iniInUserAppData ? GetAppDataFolder() + kMakerFolder : m_userIniDir;
    return openIniStore(folder, IniBaseName() + QStringLiteral(".user.ini"), CanCreate);
}

std::unique_ptr<TApliParamsStore> TApliParams::OpenLocalStore(bool CanCreate, bool ForceRegistry) const
{
    if (ForceRegistry || (m_localIniDir.isEmpty() && !m_iniInLocalAppData))
        return std::make_unique<RegistryStore>(SettingsStore::Scope::Local, GetKeyPath(), CanCreate);
    const QString folder = m_iniInLocalAppData ? GetCommonAppDataFolder() + kMakerFolder : m_localIniDir;
    return openIniStore(folder, IniBaseName() + QStringLiteral(".local.ini"), CanCreate);
}

QString TApliParams::IniBaseName() const
{
    // Without a product name the program's file name serves, less its last extension:
    // "tool.v2.exe" gives "tool.v2".
    return m_productName.isEmpty() ? QFileInfo(programFile()).completeBaseName() : m_productName;
}

void TApliParams::LoadSections(TApliParamsStore& Store, std::uint8_t Kind)
{
    for (const QString& listed : Store.ReadSection(kSections)) {
        bool ok = false;
        const int stored = Store.ReadString(kSections, listed, QString()).toInt(&ok);
        // A stored kind counts if it is a number from 0 to 255. Text such as "abc" or "300" falls
        // back to Kind, the store being read.
        const std::uint8_t kind = ok && stored >= 0 && stored <= 255 ? std::uint8_t(stored) : Kind;
        TRSectionList* section = m_sections.AddSection(listed, kind);
        if (!section)
            continue;
        // AddSection ignores the kind for a section already known, so the store read last decides
        // it. Values are merged likewise: equal names are overwritten, others stay.
        section->StoreKind = kind;
        const QString key = GetSectionKey(QString(), section->Name);
        for (const QString& name : Store.ReadSection(key))
            section->Values.SetValue(name, Store.ReadString(key, name, QString()));
    }
}

// Reads the user store before the local one, and the settings store before the INI files; where
// the same parameter or section value occurs twice, the later reading wins.
void TApliParams::Load(bool FromIni)
{
    if (m_loaded)
        return;
    try {
        const auto user = OpenUserStore(false, !FromIni);
        const auto local = OpenLocalStore(false, !FromIni);

        // An INI file without a history keeps the one read from the settings store.
        if (user) {
            const QStringList names = user->ReadSection(m_historyName);
            if (!names.isEmpty() || !FromIni) {
                m_history.Clear();
                // Entries are taken in the order ReadSection lists them; their numbers are not
                // compared, so the most-recent-first order rests on the store keeping its order.
                for (const QString& name : names)
                    m_history.Add(user->ReadString(m_historyName, name, QString()));
            }
        }
        for (TApliParamsStore* store : {user.get(), local.get()})
            if (store)
                for (const QString& name : store->ReadSection(kParams))
                    m_params.SetValue(name, store->ReadString(kParams, name, IniValueText(m_paramDefaults.GetValue(name))));
        if (user)
            LoadSections(*user, 0);
        if (local)
            LoadSections(*local, 1);

        // The INI pass skips this: where the INI files lie is taken from the settings store, even
        // though the same entries are also written into the files.
        if (!FromIni) {
            // Looks in the local store first and turns to the user store when the text is empty,
            // matching Save, which puts these entries in the user store when the local one could
            // not be written.
            const auto info = [&](const QString& name) {
                QString text = local ? local->ReadString(kParams, name, QString()) : QString();
                if (text.isEmpty() && user)
                    text = user->ReadString(kParams, name, QString());
                return text;
            };
            m_lastPath = info(QStringLiteral("LastPath"));
            m_iniInUserAppData = storedBool(info(QStringLiteral("DefUserIniFile")), true);
            m_userIniDir = info(QStringLiteral("UserIniFileDir"));
            m_iniInLocalAppData = storedBool(info(QStringLiteral("DefLocalIniFile")), true);
            m_localIniDir = info(QStringLiteral("LocalIniFileDir"));
            m_toIniFile = storedBool(info(QStringLiteral("ToIniFile")), false);
        }
    } catch (const std::exception&) {
        // Stores that cannot be read count as empty.
    }
    // Has to precede setting m_loaded, or the inner call would return at once and the INI files
    // would not be read. The inner call has FromIni true, so it goes no deeper.
    if (!FromIni && m_toIniFile)
        Load(true);
    m_loaded = true;
}

void TApliParams::WriteHistory(TApliParamsStore& Store, int Count) const
{
    // Entries are numbered by position, so the old ones are erased first; otherwise a shorter list
    // would leave its former tail behind. A Count of 0 just erases.
    Store.EraseSection(m_historyName);
    const int kept = Count < 0 ? kStoredHistory : Count;
    for (int i = 0; i < m_history.Count() && i < kept; ++i)
        Store.WriteString(m_historyName, QString::number(i + 1), m_history[i]);
}

// Expects the history to have been written to Store already, with everything else it will hold.
// The settings store reports an excess of 0, so nothing is dropped there.
void TApliParams::FitHistory(TApliParamsStore& Store) const
{
    const int stored = std::min(m_history.Count(), kStoredHistory);
    int kept = stored;
    // The sizes below are estimates in characters, so the true excess is measured again after each
    // rewrite. The loop also ends when no entries are left, even if other contents still exceed
    // the limit.
    for (qint64 excess = Store.Excess(); excess > 0 && kept > 0; excess = Store.Excess()) {
        // Entries enough for the excess at once, each a line "N=name" with its line break.
        while (excess > 0 && kept > 0)
            excess -= m_history[--kept].size() + 8;
        WriteHistory(Store, kept);
    }
    if (kept < stored)
        tellOnce(Store.Where() + QStringLiteral("#history"),
                 QStringLiteral("Ustawienia programu nie mieściły się w pliku \"%1\" (program czyta z niego najwyżej "
                                "%2 MB): pominięto w nim %3 najstarszych pozycji listy ostatnio otwieranych plików.")
                     .arg(QDir::toNativeSeparators(Store.Where()))
                     .arg(TMemIniFile::MaxFileBytes >> 20)
                     .arg(stored - kept));
}

void TApliParams::WriteApplicationInfo(TApliParamsStore& Store) const
{
    Store.WriteString(kParams, QStringLiteral("LastPath"), programFile());
    Store.WriteString(kParams, QStringLiteral("AppName"), ProductApplicationTitle());
    Store.WriteString(kParams, QStringLiteral("ToIniFile"), IniBoolText(m_toIniFile));
    Store.WriteString(kParams, QStringLiteral("DefUserIniFile"), IniBoolText(m_iniInUserAppData));
    Store.WriteString(kParams, QStringLiteral("UserIniFileDir"), m_userIniDir);
    Store.WriteString(kParams, QStringLiteral("DefLocalIniFile"), IniBoolText(m_iniInLocalAppData));
    Store.WriteString(kParams, QStringLiteral("LocalIniFileDir"), m_localIniDir);
}

void TApliParams::WriteSections(TApliParamsStore& Store, std::uint8_t Kind, bool FreshList) const
{
    // Emptying the list keeps sections that were erased or moved to the other store from being
    // loaded from here again.
    if (FreshList)
        Store.EraseSection(kSections);
    for (int i = 0; i < m_sections.Count(); ++i) {
        const TRSectionList* section = m_sections.SectionAt(i);
        // Sections of other kinds go to both stores, and are listed in both so they come back.
        if (section->StoreKind != Kind && section->StoreKind <= 1)
            continue;
        // The section's own kind is stored, not that of the pass. A local section put in the user
        // store for want of a local one is listed with 1 and so loads as a local section again.
        // AddSection restores the backslash removed here.
        Store.WriteString(kSections, withoutTrailingBackslash(section->Name), QString::number(section->StoreKind));
        const QString key = GetSectionKey(QString(), section->Name);
        for (int v = 0; v < section->Values.Count(); ++v)
            Store.WriteString(key, section->Values[v], IniValueText(section->Values.GetValueAt(v)));
    }
}

bool TApliParams::Save(bool ToIni)
{
    bool ok = false;
    try {
        // The settings-store pass of INI users keeps the sections in the INI files only.
        const bool withSections = ToIni || !m_toIniFile;
        const auto user = OpenUserStore(true, !ToIni);
        const auto local = OpenLocalStore(true, !ToIni);
        if (user) {
            // Plain parameters go to the user store alone, even those that Load found in the local
            // one.
            for (int i = 0; i < m_params.Count(); ++i)
                user->WriteString(kParams, m_params[i], IniValueText(m_params.GetValueAt(i)));
            WriteHistory(*user);
            if (withSections)
                WriteSections(*user, 0, true);
        }
        bool localWritten = false;
        if (local) {
            WriteApplicationInfo(*local);
            if (withSections)
                WriteSections(*local, 1, true);
            // The local store is closed first because its result decides whether the user store,
            // still open, must take over its part.
            localWritten = local->Close();
        }
        if (!localWritten && user) {
            // Follows the writing of m_params on purpose: Load also reads these entries as plain
            // parameters, and the current values must replace such older copies. The sections are
            // added with FreshList false, which keeps those already listed for the user store.
            WriteApplicationInfo(*user);
            if (withSections)
                WriteSections(*user, 1, false);
        }
        // Waits until the sections and any part taken over from the local store are in, since they
        // all count towards the file's size.
        if (user)
            FitHistory(*user);
        // Close stands before localWritten so that the user store is written even when the local
        // one failed; the other way round, && would skip it. The result is false in that case
        // although the user store took the data.
        ok = user && user->Close() && localWritten;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ToIni && m_toIniFile)
        ok = Save(true) && ok;
    return ok;
}

// The program's instance

namespace {
// Sits on the auto-free list for good, so that tests can free and remake the parameters.
struct ApliParamsHolder : TObject {
    std::unique_ptr<TApliParams> params;
    ~ApliParamsHolder() override;
};

ApliParamsHolder* g_holder = nullptr;

ApliParamsHolder::~ApliParamsHolder()
{
    params.reset();
    // Leaves no dangling pointer once the auto-free list has freed the holder; a later
    // ApliParams() would make a new one.
    g_holder = nullptr;
}
}

TApliParams* ApliParams()
{
    if (!g_holder) {
        g_holder = new ApliParamsHolder;
        AddToAutoFreeList(g_holder);
    }
    if (!g_holder->params) {
        // Handed to the holder after Load has finished, so an exception on the way leaves the
        // holder empty and the next call starts afresh.
        auto params = std::make_unique<TApliParams>();
        params->SetAutoSave(true);
        // The key and product names form the path of the settings store, so both must be set
        // before Load.
        params->SetKeyName(QStringLiteral("Software\\QORVA\\"));
        params->SetProductName(kProductName);
        params->Load(false);
        g_holder->params = std::move(params);
    }
    return g_holder->params.get();
}

void FreeApliParams()
{
    // The holder stays registered and just its contents go, so remaking the parameters adds no
    // second entry to the auto-free list.
    if (g_holder)
        g_holder->params.reset();
}
