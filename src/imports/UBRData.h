#pragma once
#include <QString>
#include <QStringList>

// The maker's accounting-office program: where it and its data folder are, and the
// person picked from its data for the next new set. Its files are only read here.

// The pick of one person: a taxpayer (with a variant of the taxpayer's data) or one of
// the taxpayer's employees.
class TResultWyborPodatLubPrac {
public:
    QString Caption;       // list text of the taxpayer, " / " and the variant or the employee
    QString TaxpayerDir;   // BRDataDir() + TaxpayerKey + "/"
    QString TaxpayerKey;   // the taxpayer's folder, a name of [nazwy] in "sPodat.ini"
    QStringList Data;      // the person's lines, keys renamed and dates converted
    QString EmployeeId;
    QString VariantNo;
    QString VariantName;
    int TaxpayerIndex = -1;
    int EmployeeIndex = -1;

    void Clear();
};

// Process-wide state, kept for the run of the program.
QString& BRProgramDir();
QString& BRDataDir();   // ends with "/" once set
bool& BRFound();        // the program folder holds "FORMUL.INI"
bool& BRSearched();     // FindBRFolders has run; the folders settings page clears it
// "1_" lines for the taxpayer, "2_" lines for the spouse.
QStringList& BRPayerData();
TResultWyborPodatLubPrac& BRTaxpayerChoice();
TResultWyborPodatLubPrac& BRSpouseChoice();
// The folder key of the taxpayer chosen last; the next chooser starts on it.
QString& LastBRTaxpayerKey();

// "BRDir" and "BRDataDir" of section "Folders" (local store), which the folders page of
// the settings edits; empty when not set.
void GetBRDirSetting(QString& Folder);
void GetBRDataDirSetting(QString& Folder);

// Finds the program and its data folder from the "win.ini" in the folder of setting
// "BRDir", then the settings "BRDir" and "BRDataDir" themselves. Once per run, until
// BRSearched() is cleared.
void FindBRFolders();
// Takes both folders from section [Formularze] of FileName ("katalog", "kat_danych").
void ReadBRFolderIni(const QString& FileName);

// The entry of Folder named Name without regard to case (the program's files come from a
// system that ignores it); Folder + Name when there is none.
QString BRFileName(const QString& Folder, const QString& Name);
// A taxpayer's folder key names one folder inside the data folder, nothing else.
bool IsBRFolderKey(const QString& Key);
// The folder of the taxpayer with Key inside BRDataDir(); empty for a key that is not
// a plain folder name.
QString BRTaxpayerDir(const QString& Key);
// The lines of Section of the file Name in Folder; none when the file or section is missing.
QStringList ReadBRSection(const QString& Folder, const QString& Name, const QString& Section);

// "DANE0001.OBS" -> "0001".
QString BRTaxpayerNumber(const QString& Key);
QString RenameBRKey(const QString& Name);
// Name=Value with the key renamed; a "data..." value becomes its day serial, and is no line
// (empty) when it is no date.
QString MakeBRDataLine(const QString& Name, const QString& Value);

// Deletes every line of BRPayerData() that begins with Prefix.
void RemoveBRPayerLines(const QString& Prefix);
