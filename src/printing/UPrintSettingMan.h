#pragma once
#include <QString>

#include "foundation/TStringList.h"

class TFrame_FormulPrint;
class TPrinterDevice;

// Where the profiles live among the program's parameters (the local store, shared by
// every user of the machine).
inline const QString kPrintProfilesSection = QStringLiteral("PrintProfiles");
inline const QString kPrintProfilesListSection = QStringLiteral("PrintProfiles\\List");

// A printer's name as one level of a section name: "\" separates the levels.
QString PrinterKeyName(const QString& PrinterName);

// The printer's own settings (paper, orientation, margins, copies) as the text a
// profile keeps: a versioned key=value text, each byte as two upper-case hex digits.
QString PrinterSettingsText(const TPrinterDevice& Printer);
// Puts stored settings on Printer. Settings taken on this very printer go on whole;
// those of another printer or another version give only paper, orientation and
// copies. False for an empty or unreadable text (nothing changed then).
bool ApplyPrinterSettingsText(TPrinterDevice& Printer, const QString& Text);

// The print profiles of the print frame: named sets of print settings, kept per
// printer and, for each printer, per form. Reads and applies the settings through
// the frame it is bound to.
class TPrintSettingMan {
public:
    TPrintSettingMan();

    QString PrinterName;
    QString ProfileId;
    QString FormKey;
    QString ProfileName;
    QString DevModeText;
    bool FormDevMode = false;
    TStringList Profiles;   // "id=name", in the store's order
    QString BaselineSettings;
    QString BaselineDevMode;
    QString LayersText;
    QString CorrectionsText;

    void SetFrame(TFrame_FormulPrint* Frame) { FFrame = Frame; }
    TFrame_FormulPrint* Frame() const { return FFrame; }
    void SetProfileId(const QString& Value) { ProfileId = Value; }
    void SetPrinterName(const QString& Value) { PrinterName = Value; }
    void SetFormKey(const QString& Value) { FormKey = Value; }
    void SetDevModeText(const QString& Value) { DevModeText = Value; }
    void SetFormDevMode(bool Value) { FormDevMode = Value; }
    void SetProfileName(const QString& Name);

    void ReloadProfileList();
    int ProfileCount() const { return Profiles.Count(); }
    QString GetProfileId(int Index) const;
    QString GetProfileName(int Index) const;
    int IndexOfProfile(const QString& Id) const;
    void NewProfileId();
    void CreateProfile(const QString& Name);
    QString MakeUniqueProfileName(const QString& Name) const;

    QString ProfileSection() const;
    QString PrinterSection() const;

    // True when stored settings for this form were found.
    bool LoadProfile();
    void SaveProfile();
    void LoadDevMode();
    void SaveDevMode();
    void GetSettings(TStringList& List) const;
    void ApplySettings(TStringList& List);
    void MarkSaved(const TStringList& List);
    bool IsChanged() const;
    void ResetChanged(bool Value);
    QString GetPrinterDevModeText() const;
    void EraseProfile();
    void DeleteProfile();
    void SetCorrectionFor(const QString& Correction, const QString& PrintedLayers);
    QString GetCorrectionFor(const QString& PrintedLayers) const;

private:
    TFrame_FormulPrint* FFrame = nullptr;
};
