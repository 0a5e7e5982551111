#pragma once
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/TStringList.h"
#include "foundation/UQORClasses2.h"

// A section name as sections are held and addressed in the stores: with a trailing "\"
// ("Folders" -> "Folders\"). The empty name stays empty.
QString NormalizeKeyPath(const QString& Path);

// One named section of values and the store that keeps it.
class TRSectionList : public TObject {
public:
    TRSectionList(const QString& Name, std::uint8_t StoreKind) : StoreKind(StoreKind), Name(Name) {}

    std::uint8_t StoreKind;   // 0 user store, 1 local store, any other value both
    QString Name;             // normalised
    TVariantList Values;
};

// Sections by normalised name (case ignored), each owning its TRSectionList. Every lookup
// normalises the name it is given.
class TSectionList : public TStringList {
public:
    TSectionList();

    TRSectionList* GetSection(const QString& Name) const;   // nullptr when missing
    // The section, made with StoreKind when missing (an existing one keeps its kind).
    // nullptr for an empty name.
    TRSectionList* AddSection(const QString& Name, std::uint8_t StoreKind);
    TRSectionList* SectionAt(int Index) const;
};

// What the parameters are kept in: a key of the settings store or an INI file.
// Section names are used as given; values are texts.
class TApliParamsStore {
public:
    virtual ~TApliParamsStore() = default;
    virtual QStringList ReadSection(const QString& Section) const = 0;   // names, in stored order
    virtual QString ReadString(const QString& Section, const QString& Name, const QString& Default) const = 0;
    virtual void WriteString(const QString& Section, const QString& Name, const QString& Value) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Name) = 0;
    // Also every section below it ("A\" takes "A\B\" along).
    virtual void EraseSection(const QString& Section) = 0;
    // Writes what changed; false when that failed.
    virtual bool Close() = 0;
    // How many bytes of what Close would write lie past what the store is read back from.
    virtual qint64 Excess() const { return 0; }
    // Polish: where the store keeps what it holds.
    virtual QString Where() const { return QString(); }
};

// The application parameters: plain parameters ("Params"), the most-recent-first history
// and named sections, kept in the user store or the local store.
//
// Stores: the settings store (user scope and local scope) under the key KeyName +
// ProductName, or, when ToIniFile is set, also the INI files ProductName + ".user.ini" in
// "QORVA" below GetAppDataFolder() (or in UserIniFileDir) and ProductName + ".local.ini" in
// "QORVA" below GetCommonAppDataFolder() (or in LocalIniFileDir). Which of them is used
// is itself kept in the settings store.
//
// Every value is stored as text in the forms of IniValueText (UMemIniFile.h) and reads back
// as that text. Only AddHistory writes through at once; everything else reaches the stores
// through Save, which the destructor calls when AutoSave is set.
class TApliParams : public TObject {
public:
    TApliParams();
    ~TApliParams() override;
    TApliParams(const TApliParams&) = delete;
    TApliParams& operator=(const TApliParams&) = delete;

    const QString& KeyName() const { return m_keyName; }
    void SetKeyName(const QString& Value);   // a trailing "\" is added when missing
    const QString& ProductName() const { return m_productName; }
    void SetProductName(const QString& Value) { m_productName = Value; }
    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool Value) { m_autoSave = Value; }
    const QString& HistoryName() const { return m_historyName; }
    void SetHistoryName(const QString& Value) { m_historyName = Value; }
    bool ToIniFile() const { return m_toIniFile; }
    void SetToIniFile(bool Value) { m_toIniFile = Value; }
    bool IniFileInUserAppDataFolder() const { return m_iniInUserAppData; }
    void SetIniFileInUserAppDataFolder(bool Value) { m_iniInUserAppData = Value; }
    const QString& UserIniFileDir() const { return m_userIniDir; }
    void SetUserIniFileDir(const QString& Value) { m_userIniDir = Value; }
    bool IniFileInLocalAppDataFolder() const { return m_iniInLocalAppData; }
    void SetIniFileInLocalAppDataFolder(bool Value) { m_iniInLocalAppData = Value; }
    const QString& LocalIniFileDir() const { return m_localIniDir; }
    void SetLocalIniFileDir(const QString& Value) { m_localIniDir = Value; }
    const QString& LastPath() const { return m_lastPath; }
    bool Loaded() const { return m_loaded; }

    TVariantList& Params() { return m_params; }
    TVariantList& ParamDefaults() { return m_paramDefaults; }
    TVariantList& SectionDefaults() { return m_sectionDefaults; }
    TSectionList& Sections() { return m_sections; }
    const TStringList& History() const { return m_history; }

    // The value in Params, else its default, else unassigned.
    QVariant GetParam(const QString& Name) const;
    void SetParam(const QString& Name, const QVariant& Value);
    void SetParamDefault(const QString& Name, const QVariant& Value);

    // The section's value, else the section default of Name (whatever the section), else
    // unassigned.
    QVariant ReadSectionValue(const QString& Section, const QString& Name) const;
    // Nothing for an empty name or section; a missing section is made in the user store.
    void WriteSectionValue(const QString& Section, const QString& Name, const QVariant& Value);
    bool SectionValueExists(const QString& Section, const QString& Name) const;
    // 0 user store, 1 local store; the section is made when missing.
    void SetSectionStore(const QString& Section, std::uint8_t Kind);
    QVariant GetSectionDefault(const QString& Name) const;
    void SetSectionDefault(const QString& Name, const QVariant& Value);
    // Appends "name=value" per value of the section; nothing for an unknown section.
    void ReadSectionToStrings(const QString& Section, TStringList& Strings) const;
    // Both act on a known section only, in its stores at once and in memory. EraseSection
    // also drops every section below it.
    void DeleteSectionValue(const QString& Section, const QString& Name);
    void EraseSection(const QString& Section);

    // Moves Text to the top and writes the history to the user store at once; returns 0.
    int AddHistory(const QString& Text);
    // Takes Text off the recent-files history and stores the history; nothing when not there.
    void RemoveHistory(const QString& Text);
    QString GetHistory(int Index) const;   // empty out of range
    int HistoryCount() const { return m_history.Count(); }

    QString GetKeyPath() const { return m_keyName + m_productName; }
    virtual QString GetSectionKey(const QString& KeyPath, const QString& Section) const;

    // Reads the stores once (later calls do nothing): FromIni false reads the settings
    // store and, when it says ToIniFile, the INI files over it.
    void Load(bool FromIni);
    // Writes everything; after the settings-store pass with ToIniFile set the INI files
    // follow. False when a store could not be written (the local store's part then goes
    // to the user store). Never throws.
    bool Save(bool ToIni);

    // The store for Kind 0 (user) or 1 (local), nullptr for other kinds or when it cannot
    // be opened. The settings store unless ToIni asks for INI files and one is configured.
    std::unique_ptr<TApliParamsStore> OpenStore(bool CanCreate, bool ForceRegistry, int Kind) const;
    std::unique_ptr<TApliParamsStore> OpenUserStore(bool CanCreate, bool ForceRegistry) const;
    std::unique_ptr<TApliParamsStore> OpenLocalStore(bool CanCreate, bool ForceRegistry) const;

private:
    QString IniBaseName() const;
    void LoadSections(TApliParamsStore& Store, std::uint8_t Kind);
    // The newest Count entries (all that are kept when Count < 0).
    void WriteHistory(TApliParamsStore& Store, int Count = -1) const;
    // Drops the oldest stored history entries until Store is read back whole; the user hears of it.
    void FitHistory(TApliParamsStore& Store) const;
    void WriteApplicationInfo(TApliParamsStore& Store) const;
    // The sections of Kind (and of both stores) with their values, listed in "Sections"
    // (emptied first when FreshList).
    void WriteSections(TApliParamsStore& Store, std::uint8_t Kind, bool FreshList) const;
    // Action on the user and/or the local store, each opened without being made.
    void ForEachStore(bool User, bool Local, bool Ini, const std::function<void(TApliParamsStore&)>& Action) const;

    QString m_keyName = QStringLiteral("Software\\QORVA\\");
    QString m_productName;
    bool m_autoSave = false;
    QString m_historyName = QStringLiteral("History");
    bool m_toIniFile = false;
    bool m_iniInUserAppData = true;
    QString m_userIniDir;
    bool m_iniInLocalAppData = true;
    QString m_localIniDir;
    QString m_lastPath;
    bool m_loaded = false;

    TVariantList m_params;
    TVariantList m_paramDefaults;
    TVariantList m_sectionDefaults;
    TSectionList m_sections;
    TStringList m_history;
};

// The program's parameters, made and loaded on first use and saved when the program ends
// (the auto-free list). For the main thread only.
TApliParams* ApliParams();
// Frees the program's parameters now (saving them); the next ApliParams() makes and loads
// them anew, from the folders and settings store in force then. For tests.
void FreeApliParams();
