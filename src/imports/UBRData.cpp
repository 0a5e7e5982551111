/*
 * Finds the folders of the accounting-office program, reads sections of its ini files and rewrites
 * its name=value lines with the keys used here. The state lives in one object behind accessors
 * that return references, so what a caller assigns is what later calls see. FindBRFolders has to
 * run before BRTaxpayerDir, which gives nothing while the data folder is empty. ReadBRSection
 * takes its folder from the caller, and MakeBRDataLine turns one raw name and value into a
 * finished line.
 */
#include "imports/UBRData.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

#include "foundation/QORIni.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "imports/UImportDate.h"

using namespace Qt::StringLiterals;

void TResultWyborPodatLubPrac::Clear()
{
    Caption.clear();
    TaxpayerDir.clear();
    TaxpayerKey.clear();
    Data.clear();
    EmployeeId.clear();
    VariantNo.clear();
    VariantName.clear();
    TaxpayerIndex = -1;
    EmployeeIndex = -1;
}

namespace {
struct TBRState {
    QString ProgramDir;
    QString DataDir;
    bool Found = false;
    bool Searched = false;
    QStringList PayerData;
    TResultWyborPodatLubPrac TaxpayerChoice;
    TResultWyborPodatLubPrac SpouseChoice;
    QString LastTaxpayerKey;
};

// Built on the first call, so even code that runs during static initialisation gets a constructed
// object.
TBRState& state()
{
    static TBRState s;
    return s;
}

// A folder named in the office program's settings or in ours: taken only when it is an
// absolute path to an existing folder, so that no text read from a file points the
// search relative to wherever the program happens to run.
QString existingFolder(const QString& Folder)
{
    if (Folder.isEmpty())
        return Folder;
    const QString folder = IncludeTrailingPathDelimiter(Folder);
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return QString();
    // The long form replaces the given one unless it is empty or has shrunk to a bare root: a
    // 12-character folder that comes back as the 3 characters "C:/" keeps its own text. The path
    // taken may be a new one, so both tests are repeated on it.
    const QString longForm = ExpandLongPathName(folder);
    QString taken = folder;
    if (!longForm.isEmpty() && (Folder.size() < 4 || longForm.size() > 3))
        taken = longForm;
    if (!QDir::isAbsolutePath(taken) || !QFileInfo(taken).isDir())
        return QString();
    return taken;
}

// Names are compared whole and without regard to case, so "US" does not catch "US_f" and the order
// of rows does not matter. Two old names may share one new key.
const std::pair<const char16_t*, const char16_t*> kKeyRenames[] = {
    {u"NIP_f", u"nip"},
    {u"miejsc_f", u"miejsc"},
    {u"dataUr", u"data_ur"},
    {u"kraj_f", u"kraj"},
    {u"powiat_f", u"powiat"},
    {u"woj_f", u"woj"},
    {u"poczta_F", u"poczta"},
    {u"kodPoczt_f", u"kod_p"},
    {u"kodPoczt", u"kod_p"},
    {u"nrDomu_f", u"nr_domu"},
    {u"nrLok_f", u"nr_lok"},
    {u"nrDomu", u"nr_domu"},
    {u"nrLok", u"nr_lok"},
    {u"gmina_f", u"gmina"},
    {u"ulica_f", u"ulica"},
    {u"US_f", u"urzadSkarb"},
    {u"US", u"urzadSkarb"},
    {u"konto_bank_us_f", u"konto_bank_us"},
    {u"telefon_f", u"telefon"},
};
}   // namespace

QString& BRProgramDir() { return state().ProgramDir; }
QString& BRDataDir() { return state().DataDir; }
bool& BRFound() { return state().Found; }
bool& BRSearched() { return state().Searched; }
QStringList& BRPayerData() { return state().PayerData; }
TResultWyborPodatLubPrac& BRTaxpayerChoice() { return state().TaxpayerChoice; }
TResultWyborPodatLubPrac& BRSpouseChoice() { return state().SpouseChoice; }
QString& LastBRTaxpayerKey() { return state().LastTaxpayerKey; }

// Folder must end with a delimiter, as the name is simply appended. An empty Folder returns before
// the listing, which would otherwise search the current directory.
QString BRFileName(const QString& Folder, const QString& Name)
{
    const QString exact = Folder + Name;
    if (Folder.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return Folder + entry;
    return exact;
}

void ReadBRFolderIni(const QString& FileName)
{
    // Cleared before the file is read. After an abort both texts are empty, so both folders end up
    // empty too.
    BRFound() = false;
    QString program;
    QString data;
    try {
        TQORIniFile ini(FileName, iniNeverWrite);
        program = ini.ReadString(u"Formularze"_s, u"katalog"_s, QString());
        // Without "kat_danych" the data is looked for in the program's folder.
        data = ini.ReadString(u"Formularze"_s, u"kat_danych"_s, program);
    } catch (const EAbort&) {
        // The user stopped waiting for a locked file: no folders from it.
    }
    BRProgramDir() = existingFolder(program);
    BRDataDir() = existingFolder(data);
    BRFound() = !BRProgramDir().isEmpty() && QFileInfo(BRFileName(BRProgramDir(), u"FORMUL.INI"_s)).isFile();
}

namespace {
QString foldersSetting(const QString& Name)
{
    const QString section = u"Folders"_s;
    ApliParams()->SetSectionStore(section, 1);
    return ApliParams()->ReadSectionValue(section, Name).toString();
}
}   // namespace

void GetBRDirSetting(QString& Folder)
{
    Folder = foldersSetting(u"BRDir"_s);
}

void GetBRDataDirSetting(QString& Folder)
{
    Folder = foldersSetting(u"BRDataDir"_s);
}

// Later sources win: when "BRDir" is set, it replaces the program folder read from "win.ini", so
// that file contributes the data folder alone, and "BRDataDir" replaces even that.
void FindBRFolders()
{
    if (BRSearched())
        return;
    // The system's own "win.ini" and "c:\formkat.ini" belong to another system; the
    // program's folder is the one the user points to in the settings.
    BRProgramDir().clear();
    BRDataDir().clear();
    BRFound() = false;
    QString brDir;
    GetBRDirSetting(brDir);
    if (!brDir.isEmpty()) {
        const QString folder = IncludeTrailingPathDelimiter(brDir);
        ReadBRFolderIni(BRFileName(folder, u"win.ini"_s));
    }
    BRDataDir() = IncludeTrailingPathDelimiter(BRDataDir());
    if (!brDir.isEmpty()) {
        BRProgramDir() = IncludeTrailingPathDelimiter(brDir);
        BRFound() = QFileInfo(BRFileName(BRProgramDir(), u"FORMUL.INI"_s)).isFile();
    }
    QString dataDir;
    GetBRDataDirSetting(dataDir);
    if (!dataDir.isEmpty())
        BRDataDir() = IncludeTrailingPathDelimiter(dataDir);
    // Set last, and also when nothing was found, so a fruitless search is not repeated.
    BRSearched() = true;
}

bool IsBRFolderKey(const QString& Key)
{
    return !Key.isEmpty() && Key != u"."_s && Key != u".."_s && !Key.contains(u'/') && !Key.contains(u'\\')
        && !Key.contains(QChar(0));
}

QString BRTaxpayerDir(const QString& Key)
{
    if (!IsBRFolderKey(Key) || BRDataDir().isEmpty())
        return QString();
    // The lookup ignores case, but a folder that does not exist still yields a path, made from Key
    // as given.
    return IncludeTrailingPathDelimiter(BRFileName(BRDataDir(), Key));
}

QStringList ReadBRSection(const QString& Folder, const QString& Name, const QString& Section)
{
    if (Folder.isEmpty())
        return {};
    TStringList lines;
    try {
        TQORIniFile ini(BRFileName(Folder, Name), iniNeverWrite);
        ini.ReadSectionValues(Section, lines);
    } catch (const EAbort&) {
        return {};   // the user stopped waiting for a locked file
    }
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        if (!lines[i].isEmpty())
            result.append(lines[i]);
    return result;
}

QString BRTaxpayerNumber(const QString& Key)
{
    // Counts from the end: 12 characters give 12 - 8 = 4, so four are taken from position 4. A key
    // shorter than 8 is read from its start.
    return Key.mid(std::max<qsizetype>(Key.size() - 8, 0), 4);
}

QString RenameBRKey(const QString& Name)
{
    for (const auto& [from, to] : kKeyRenames)
        if (Name.compare(QString::fromUtf16(from), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(to);
    return Name;
}

QString MakeBRDataLine(const QString& Name, const QString& Value)
{
    QString value = Value;
    // The test sees the old name, before renaming: "dataUr" is converted to a serial here and
    // leaves as "data_ur=" and that serial.
    if (Name.left(4).toLower() == u"data"_s) {
        value = ImportedDateSerial(Value);
        // Linked dates must be serials: a date that cannot be read is better left out.
        if (value.isEmpty())
            return QString();
    }
    return RenameBRKey(Name) + u'=' + value;
}

void RemoveBRPayerLines(const QString& Prefix)
{
    BRPayerData().removeIf([&](const QString& Line) { return Line.startsWith(Prefix); });
}
