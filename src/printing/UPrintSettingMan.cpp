/*
 * Keeps print settings as named profiles in the application's parameter store, filed by profile,
 * then printer, then form. GetSettings turns the frame's controls and the sheet set into a nested
 * name=value list, and ApplySettings puts such a list back. The printer's own settings are a
 * separate hex text. LoadProfile settles the profile, then the printer, then reads the form's
 * entry, since each step names the section for the next. The baselines set on loading and saving
 * are what IsChanged compares the present state with.
 */
#include "printing/UPrintSettingMan.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QPageSize>

#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "platform/Printers.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/UFormulPrinterSheet.h"

using namespace Qt::StringLiterals;

namespace {
TApliParams& Params()
{
    return *ApliParams();
}

// Profiles are the machine's, not the user's.
QString LocalSection(const QString& Section)
{
    // The store is chosen per section, so each read, write and erase in this code passes its
    // section through here first.
    Params().SetSectionStore(Section, 1);
    return Section;
}

// A missing value reads as an empty string, so callers cannot tell it from one stored empty.
QString ReadValue(const QString& Section, const QString& Name)
{
    const QVariant v = Params().ReadSectionValue(LocalSection(Section), Name);
    return v.isValid() ? v.toString() : QString();
}

void WriteValue(const QString& Section, const QString& Name, const QString& Value)
{
    Params().WriteSectionValue(LocalSection(Section), Name, Value);
}

QString Fixed(double Value, int Decimals)
{
    // Writes a decimal point in any locale. Margins relies on it, because commas separate its four
    // numbers.
    return QString::number(Value, 'f', Decimals);
}

QString Item(const QString& Name, const QString& Value)
{
    return Name + u'=' + Value;
}

// A stored number; Default when it does not read.
double ParseFloatDef(const QString& Text, double Default)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    return ok ? v : Default;
}

// Hex keeps the line breaks and "=" signs of a settings list out of the stored value, and UTF-8
// preserves printer names in any script.
QString HexOf(const QString& Text)
{
    return QString::fromLatin1(Text.toUtf8().toHex().toUpper());
}

QString TextOfHex(const QString& Hex)
{
    return QString::fromUtf8(QByteArray::fromHex(Hex.toLatin1()));
}
}

QString PrinterKeyName(const QString& PrinterName)
{
    // A backslash separates section levels, so one inside a printer name would split the section.
    // The network name \\srv\hp becomes //srv/hp.
    QString key = PrinterName;
    key.replace(u'\\', u'/');
    return key;
}

// --- Printer settings ---------------------------------------------------------------------

QString PrinterSettingsText(const TPrinterDevice& Printer)
{
    // The order and number format of the items matter, because IsChanged compares the finished
    // text as a string. Width and Height describe the page size itself and are not swapped for
    // landscape: A4 landscape gives Width=210.00, Height=297.00 and Orientation=1.
    const QPageLayout layout = Printer.PageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    TStringList list;
    list.Add(Item(u"Version"_s, u"1"_s));
    list.Add(Item(u"Printer"_s, Printer.Name()));
    list.Add(Item(u"Paper"_s, QString::number(int(layout.pageSize().id()))));
    list.Add(Item(u"Width"_s, Fixed(size.width(), 2)));
    list.Add(Item(u"Height"_s, Fixed(size.height(), 2)));
    list.Add(Item(u"Orientation"_s, layout.orientation() == QPageLayout::Landscape ? u"1"_s : u"0"_s));
    list.Add(Item(u"Margins"_s, u"%1,%2,%3,%4"_s.arg(Fixed(m.left(), 2), Fixed(m.top(), 2), Fixed(m.right(), 2),
                                                      Fixed(m.bottom(), 2))));
    list.Add(Item(u"Copies"_s, QString::number(Printer.Copies())));
    // Only what the printer offers to choose is kept.
    if (!Printer.DuplexModes().isEmpty())
        list.Add(Item(u"Duplex"_s, QString::number(Printer.Duplex())));
    if (!Printer.PaperSources().isEmpty())
        list.Add(Item(u"Source"_s, QString::number(Printer.PaperSource())));
    if (!Printer.Resolutions().isEmpty() && Printer.Quality() > 0)
        list.Add(Item(u"Quality"_s, QString::number(Printer.Quality())));
    return HexOf(list.Text());
}

bool ApplyPrinterSettingsText(TPrinterDevice& Printer, const QString& Text)
{
    if (Text.isEmpty())
        return false;
    // Text that does not decode to a list with a Version is refused before the printer is touched.
    TStringList list;
    list.SetText(TextOfHex(Text));
    if (list.Values(u"Version"_s).isEmpty())
        return false;
    // Margins, duplex, source and quality depend on the device, so they are restored only for the
    // same printer and version 1. Paper, orientation and copies carry over to another printer.
    const bool whole = list.Values(u"Version"_s) == u"1"_s && list.Values(u"Printer"_s) == Printer.Name();
    QPageLayout layout = Printer.PageLayout();
    const auto id = QPageSize::PageSizeId(list.Values(u"Paper"_s).toInt());
    const double w = ParseFloatDef(list.Values(u"Width"_s), 0);
    const double h = ParseFloatDef(list.Values(u"Height"_s), 0);
    // A known paper id wins; a custom or unknown one is rebuilt from Width and Height. If those
    // are not positive either, the printer's present size stays.
    if (id != QPageSize::Custom && id >= 0 && id <= QPageSize::LastPageSize)
        layout.setPageSize(QPageSize(id));
    else if (w > 0 && h > 0)
        layout.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
    layout.setOrientation(list.Values(u"Orientation"_s) == u"1"_s ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (whole) {
        const QStringList m = list.Values(u"Margins"_s).split(u',');
        if (m.size() == 4) {
            // setMargins reads its numbers in the layout's units, so the change to millimetres has
            // to come first.
            layout.setUnits(QPageLayout::Millimeter);
            layout.setMargins(QMarginsF(ParseFloatDef(m[0], 0), ParseFloatDef(m[1], 0), ParseFloatDef(m[2], 0),
                                        ParseFloatDef(m[3], 0)));
        }
    }
    // The changes so far were made to a copy of the layout; this call hands them to the printer.
    Printer.SetPageLayout(layout);
    const int copies = list.Values(u"Copies"_s).toInt();
    if (copies > 0)
        Printer.SetCopies(copies);
    if (whole) {
        // A missing or unreadable entry leaves ok false, and a value the printer does not offer is
        // skipped, so the present choice stays in both cases.
        bool ok = false;
        const int duplex = list.Values(u"Duplex"_s).toInt(&ok);
        if (ok && Printer.DuplexModes().contains(duplex))
            Printer.SetDuplex(duplex);
        const int source = list.Values(u"Source"_s).toInt(&ok);
        if (ok && Printer.PaperSources().contains(source))
            Printer.SetPaperSource(source);
        const int quality = list.Values(u"Quality"_s).toInt(&ok);
        if (ok && Printer.Resolutions().contains(quality))
            Printer.SetQuality(quality);
    }
    return true;
}

// --- TPrintSettingMan ---------------------------------------------------------------------

TPrintSettingMan::TPrintSettingMan()
{
    ReloadProfileList();
}

// With a profile selected, the name goes into the list and the store at once. Without a ProfileId
// it is just kept in memory, which DeleteProfile relies on.
void TPrintSettingMan::SetProfileName(const QString& Name)
{
    ProfileName = Name;
    if (ProfileId.isEmpty())
        return;
    const int i = IndexOfProfile(ProfileId);
    if (i >= 0)
        Profiles.Put(i, Item(ProfileId, Name));
    else
        Profiles.Add(Item(ProfileId, Name));
    WriteValue(kPrintProfilesListSection, ProfileId, Name);
}

void TPrintSettingMan::ReloadProfileList()
{
    Profiles.Clear();
    Params().ReadSectionToStrings(LocalSection(kPrintProfilesListSection), Profiles);
}

QString TPrintSettingMan::GetProfileId(int Index) const
{
    // Entries have the form Id=name, so the name part of an entry is the profile's Id and its
    // value is the name shown to the user.
    return Profiles.Names(Index);
}

QString TPrintSettingMan::GetProfileName(int Index) const
{
    return Profiles.ValueFromIndex(Index);
}

int TPrintSettingMan::IndexOfProfile(const QString& Id) const
{
    for (int i = 0; i < Profiles.Count(); ++i)
        if (GetProfileId(i) == Id)
            return i;
    return -1;
}

void TPrintSettingMan::NewProfileId()
{
    ProfileId = MakeUniqueName();
}

void TPrintSettingMan::CreateProfile(const QString& Name)
{
    // The Id comes first: MakeUniqueProfileName skips the entry with the current Id, and
    // SetProfileName stores the name under it.
    NewProfileId();
    SetProfileName(MakeUniqueProfileName(Name));
}

// The current profile's own entry is ignored, so saving it again does not change its name. If
// another profile is called "A", the result is "A(1)", or "A(2)" when that is taken as well.
QString TPrintSettingMan::MakeUniqueProfileName(const QString& Name) const
{
    auto taken = [this](const QString& Candidate) {
        for (int i = 0; i < Profiles.Count(); ++i)
            if (GetProfileId(i) != ProfileId && GetProfileName(i) == Candidate)
                return true;
        return false;
    };
    if (!taken(Name))
        return Name;
    for (int n = 1;; ++n) {
        const QString candidate = Name + u'(' + QString::number(n) + u')';
        if (!taken(candidate))
            return candidate;
    }
}

QString TPrintSettingMan::ProfileSection() const
{
    return kPrintProfilesSection + u'\\' + ProfileId;
}

QString TPrintSettingMan::PrinterSection() const
{
    // Entries in this section are named by FormKey, so one profile can hold different settings for
    // each printer and form.
    return ProfileSection() + u'\\' + PrinterKeyName(PrinterName);
}

bool TPrintSettingMan::LoadProfile()
{
    // An Id set beforehand takes precedence over the selection stored by the last SaveProfile; the
    // same goes for PrinterName below.
    if (ProfileId.isEmpty())
        ProfileId = ReadValue(kPrintProfilesSection, u"Select"_s);
    ProfileName = ProfileId.isEmpty() ? QString() : ReadValue(kPrintProfilesListSection, ProfileId);
    // Used where no profile or no printer can be settled: the frame falls back to the simple view
    // and no settings are applied.
    auto simple = [this] {
        if (FFrame)
            FFrame->SetSimpleView(true);
        return false;
    };
    if (ProfileId.isEmpty())
        return simple();
    if (PrinterName.isEmpty())
        PrinterName = ReadValue(ProfileSection(), u"SelectPrinter"_s);
    if (PrinterName.isEmpty())
        return simple();
    // The stored printer may no longer be installed. The current printer then takes its place, and
    // its section of the profile is the one read below.
    if (!Printers::Names().contains(PrinterName)) {
        if (Printers::Index() < 0)
            return simple();
        PrinterName = Printers::Current().Name();
    }
    TStringList list;
    // Without a FormKey or a stored entry the list stays empty, and ApplySettings still runs to
    // bring the frame to its defaults.
    const QString stored = FormKey.isEmpty() ? QString() : ReadValue(PrinterSection(), FormKey);
    if (!stored.isEmpty())
        list.SetCommaText(stored);
    // ApplySettings comes before LoadDevMode because it restores FormDevMode, which decides
    // whether the form's own device text is looked up.
    ApplySettings(list);
    LoadDevMode();
    return list.Count() > 0;
}

void TPrintSettingMan::SaveProfile()
{
    TStringList list;
    GetSettings(list);
    MarkSaved(list);
    // The sections written below contain the ProfileId, so it must exist before the first write.
    if (ProfileId.isEmpty())
        NewProfileId();
    // A nameless profile gets a stock name, which the next step makes unique among the other
    // profiles, for example "Bez nazwy(1)".
    if (ProfileName.isEmpty())
        SetProfileName(u"Bez nazwy"_s);
    SetProfileName(MakeUniqueProfileName(ProfileName));
    WriteValue(kPrintProfilesSection, u"Select"_s, ProfileId);
    WriteValue(kPrintProfilesListSection, ProfileId, ProfileName);
    WriteValue(ProfileSection(), u"SelectPrinter"_s, PrinterName);
    if (!FormKey.isEmpty())
        WriteValue(PrinterSection(), FormKey, list.CommaText());
    SaveDevMode();
    Params().Save(false);
}

void TPrintSettingMan::LoadDevMode()
{
    // The form's own text is tried first if FormDevMode is set, then the one shared by the
    // printer's forms. If neither exists, the printer's present settings become the baseline, so
    // that the lack of a stored text does not count as a change.
    DevModeText.clear();
    if (FormDevMode && !FormKey.isEmpty())
        DevModeText = ReadValue(PrinterSection(), FormKey + u"_DevMode"_s);
    if (DevModeText.isEmpty())
        DevModeText = ReadValue(PrinterSection(), u"DevMode"_s);
    BaselineDevMode = DevModeText.isEmpty() ? GetPrinterDevModeText() : DevModeText;
}

// DevModeText is written as it stands; it is not read from the printer here. The choice of entry
// mirrors the first lookup in LoadDevMode.
void TPrintSettingMan::SaveDevMode()
{
    if (FormDevMode && !FormKey.isEmpty())
        WriteValue(PrinterSection(), FormKey + u"_DevMode"_s, DevModeText);
    else
        WriteValue(PrinterSection(), u"DevMode"_s, DevModeText);
}

void TPrintSettingMan::GetSettings(TStringList& List) const
{
    // Cleared before the frame is checked, so without a frame the caller gets an empty list and
    // not its old contents.
    List.Clear();
    if (!FFrame)
        return;
    const TFrame_FormulPrint& f = *FFrame;
    auto flag = [](bool B) { return B ? u"1"_s : u"0"_s; };
    List.Add(Item(u"FPP"_s, flag(FormDevMode)));
    // A single copy is left out; ApplySettings reads a missing CC as 1.
    if (f.GetCopies() > 1)
        List.Add(Item(u"CC"_s, QString::number(f.GetCopies())));
    const bool simple = f.IsSimpleView();
    List.Add(Item(u"EP"_s, flag(simple)));
    // These options are stored for the simple view alone. ApplySettings takes the missing entries
    // as switched off.
    if (simple) {
        List.Add(Item(u"AP"_s, flag(f.r_AdjustToPage->isChecked())));
        List.Add(Item(u"RA"_s, flag(f.c_Ratio->isChecked())));
        List.Add(Item(u"TP"_s, flag(f.c_TwoPages->isChecked())));
        List.Add(Item(u"RC"_s, flag(f.c_Recto->isChecked())));
        List.Add(Item(u"RCR"_s, flag(f.c_RectoRev->isChecked())));
    }
    List.Add(Item(u"O"_s, QString::number(f.GetOrientation())));
    TFormulPrinterSheet* sheet = f.Sheet();
    List.Add(Item(u"P"_s, sheet->GetPagesText()));
    List.Add(Item(u"PS"_s, QString::number(f.FirstSheet())));
    List.Add(Item(u"PE"_s, QString::number(f.LastSheet())));
    List.Add(Item(u"LC"_s, LayersText));
    List.Add(Item(u"CN"_s, CorrectionsText));
    // The lists are nested: a page becomes the comma text of one sheet item, and the sheet becomes
    // the comma text of one item in List. For "[1,2],[3]" List gets C=2 with P1 and P2 for the
    // sheets, and inside the first one C=2 with P1 and P2 for its pages. The plain P above is the
    // text of the whole page set.
    TLogPagesList& set = sheet->PageSet();
    List.Add(Item(u"C"_s, QString::number(set.Count())));
    for (int i = 0; i < set.Count(); ++i) {
        const TLogPagesRec* s = set.GetSheet(i);
        TStringList items;
        items.Add(Item(u"N"_s, QString::number(s->Number)));
        items.Add(Item(u"W"_s, flag(s->Wait)));
        items.Add(Item(u"S"_s, Fixed(s->Scale, 5)));
        items.Add(Item(u"SH"_s, Fixed(s->ScaleHeight, 5)));
        items.Add(Item(u"C"_s, QString::number(s->PageIds.size())));
        items.Add(Item(u"ACT"_s, QString::number(s->States)));
        for (int k = 0; k < s->PageIds.size(); ++k) {
            // An Id without a page leaves a gap in the numbering while C still counts it. On
            // loading, the gap reads as ID 0, which matches no page because Ids start at 1.
            const TPagesRec* p = set.Pages().FindPage(s->PageIds[k]);
            if (!p)
                continue;
            TStringList page;
            page.Add(Item(u"ID"_s, QString::number(p->Id)));
            page.Add(Item(u"N"_s, QString::number(p->PageNo)));
            page.Add(Item(u"A"_s, Fixed(p->Angle, 2)));
            page.Add(Item(u"XO"_s, QString::number(p->BaseX)));
            page.Add(Item(u"YO"_s, QString::number(p->BaseY)));
            page.Add(Item(u"X"_s, QString::number(p->X)));
            page.Add(Item(u"Y"_s, QString::number(p->Y)));
            items.Add(Item(u"P"_s + QString::number(k + 1), page.CommaText()));
        }
        List.Add(Item(u"P"_s + QString::number(i + 1), items.CommaText()));
    }
}

void TPrintSettingMan::ApplySettings(TStringList& List)
{
    // Taken before anything is applied, since List itself may be refilled at the end.
    BaselineSettings = List.Text();
    if (!FFrame)
        return;
    TFrame_FormulPrint& f = *FFrame;
    auto has = [&List](const QString& Name) { return List.IndexOfName(Name) >= 0; };
    FormDevMode = StrToIntVal(List.Values(u"FPP"_s)) != 0;
    f.ShowFormDevMode(FormDevMode);
    if (has(u"O"_s))
        f.SetOrientation(List.Values(u"O"_s).toInt());
    TFormulPrinterSheet* sheet = f.Sheet();
    // The page set text has to be applied before the loop below, which looks up existing sheets
    // and pages and creates none.
    sheet->SetPagesText(List.Values(u"P"_s));
    f.SetFirstSheet(List.Values(u"PS"_s).toInt());
    f.SetLastSheet(List.Values(u"PE"_s).toInt());
    f.ShowRangeColours();
    LayersText = List.Values(u"LC"_s);
    f.SetLayerChecks(LayersText);
    CorrectionsText = List.Values(u"CN"_s);
    // A missing, unreadable or smaller value gives one copy.
    f.SetCopies(has(u"CC"_s) ? std::max(1, List.Values(u"CC"_s).toInt()) : 1);

    TLogPagesList& set = sheet->PageSet();
    const int count = List.Values(u"C"_s).toInt();
    for (int k = 1; k <= count; ++k) {
        TStringList items;
        items.SetCommaText(List.Values(u"P"_s + QString::number(k)));
        // The sheet is matched by its stored Number, not by its position in the list; an entry
        // with no such sheet is dropped.
        TLogPagesRec* s = set.FindSheet(items.Values(u"N"_s).toInt());
        if (!s)
            continue;
        s->Wait = items.Values(u"W"_s) == u"1"_s;
        if (items.IndexOfName(u"S"_s) >= 0)
            s->Scale = ParseFloatDef(items.Values(u"S"_s), s->Scale);
        // An unreadable SH falls back to Scale, which has been restored by now. A missing one
        // leaves ScaleHeight alone.
        if (items.IndexOfName(u"SH"_s) >= 0)
            s->ScaleHeight = ParseFloatDef(items.Values(u"SH"_s), s->Scale);
        // The adjustments still pending come back as a bit mask: 5 is 1 + 4, so ssFitWidth and
        // ssFitPage are set.
        if (items.IndexOfName(u"ACT"_s) >= 0)
            s->States = std::uint16_t(items.Values(u"ACT"_s).toInt());
        const int pages = items.Values(u"C"_s).toInt();
        for (int i = 1; i <= pages; ++i) {
            TStringList page;
            page.SetCommaText(items.Values(u"P"_s + QString::number(i)));
            TPagesRec* p = set.Pages().FindPage(page.Values(u"ID"_s).toInt());
            if (!p)
                continue;
            if (page.IndexOfName(u"A"_s) >= 0)
                p->SetAngle(ParseFloatDef(page.Values(u"A"_s), p->Angle));
            // A coordinate is taken only together with its partner, so a page never gets half of a
            // stored position.
            if (page.IndexOfName(u"XO"_s) >= 0 && page.IndexOfName(u"YO"_s) >= 0) {
                p->BaseX = page.Values(u"XO"_s).toInt();
                p->BaseY = page.Values(u"YO"_s).toInt();
            }
            if (page.IndexOfName(u"X"_s) >= 0 && page.IndexOfName(u"Y"_s) >= 0) {
                p->X = page.Values(u"X"_s).toInt();
                p->Y = page.Values(u"Y"_s).toInt();
                p->Placed = true;
            } else {
                // No full position was stored, so the page is marked as not placed and X and Y
                // keep their values.
                p->Placed = false;
            }
        }
    }
    if (has(u"EP"_s))
        f.SetSimpleView(List.Values(u"EP"_s) == u"1"_s);
    // A missing entry counts as off, so settings saved outside the simple view clear these boxes.
    auto on = [&List](const QString& Name) { return List.Values(Name) == u"1"_s; };
    f.r_AdjustToPage->setChecked(on(u"AP"_s));
    // r_Scale is the opposite choice to r_AdjustToPage, and c_Ratio can be used only with the
    // latter.
    f.r_Scale->setChecked(!on(u"AP"_s));
    f.c_Ratio->setEnabled(on(u"AP"_s));
    f.c_Ratio->setChecked(on(u"RA"_s));
    f.c_TwoPages->setChecked(on(u"TP"_s));
    f.c_Recto->setChecked(on(u"RC"_s));
    f.c_RectoRev->setChecked(on(u"RCR"_s));
    f.c_RectoRev->setEnabled(f.c_Recto->isChecked());
    // Nothing was stored, so the state just set up becomes the baseline; otherwise an untouched
    // form would count as changed. This also fills the caller's list.
    if (BaselineSettings.isEmpty()) {
        GetSettings(List);
        BaselineSettings = List.Text();
    }
}

// Sets the baseline to what SaveProfile is about to write, so both use the same list.
void TPrintSettingMan::MarkSaved(const TStringList& List)
{
    BaselineSettings = List.Text();
    BaselineDevMode = DevModeText;
}

bool TPrintSettingMan::IsChanged() const
{
    // Without a frame or form data there is nothing to save, so no change is reported.
    if (!FFrame || !FFrame->GetFormulData())
        return false;
    TStringList list;
    GetSettings(list);
    // The comparison is on exact text: a different item order or number format would also count as
    // a change.
    return list.Text() != BaselineSettings || GetPrinterDevModeText() != BaselineDevMode;
}

// Accepts the present state as the baseline without storing it, so IsChanged stays false until a
// setting differs again.
void TPrintSettingMan::ResetChanged(bool)
{
    TStringList list;
    GetSettings(list);
    BaselineSettings = list.Text();
    BaselineDevMode = GetPrinterDevModeText();
}

QString TPrintSettingMan::GetPrinterDevModeText() const
{
    // With no printer the text is empty, so two such states compare as equal.
    if (Printers::Index() < 0)
        return QString();
    return PrinterSettingsText(Printers::Current());
}

void TPrintSettingMan::EraseProfile()
{
    // ProfileId must still be set, because it names both the section and the list entry to remove.
    // The list in memory is left to DeleteProfile.
    Params().EraseSection(LocalSection(ProfileSection()));
    Params().DeleteSectionValue(LocalSection(kPrintProfilesListSection), ProfileId);
    Params().DeleteSectionValue(LocalSection(kPrintProfilesSection), u"Select"_s);
}

void TPrintSettingMan::DeleteProfile()
{
    if (ProfileId.isEmpty())
        return;
    EraseProfile();
    const int i = IndexOfProfile(ProfileId);
    if (i >= 0)
        Profiles.Delete(i);
    // Cleared after the erase and the list lookup, which need it, and before SetProfileName, which
    // would otherwise write the deleted profile back with an empty name.
    ProfileId.clear();
    SetProfileName(QString());
}

// CorrectionsText holds one item per set of printed layers, as PrintedLayers=Correction. An
// existing item is replaced in place, a new one is added at the end, and an empty Correction
// removes the item.
void TPrintSettingMan::SetCorrectionFor(const QString& Correction, const QString& PrintedLayers)
{
    TStringList list;
    list.SetCommaText(CorrectionsText);
    const int i = list.IndexOfName(PrintedLayers);
    if (Correction.isEmpty()) {
        if (i >= 0)
            list.Delete(i);
    } else if (i >= 0) {
        list.Put(i, Item(PrintedLayers, Correction));
    } else {
        list.Add(Item(PrintedLayers, Correction));
    }
    CorrectionsText = list.Count() ? list.CommaText() : QString();
}

QString TPrintSettingMan::GetCorrectionFor(const QString& PrintedLayers) const
{
    TStringList list;
    list.SetCommaText(CorrectionsText);
    // Layers without a correction give an empty string, the same value that removes one in
    // SetCorrectionFor.
    return list.Values(PrintedLayers);
}
