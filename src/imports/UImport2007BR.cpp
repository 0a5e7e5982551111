/*
 * Lets the user pick a return saved by the accounting-office program and feeds it to the mapping
 * of the base import. The chooser fills a choice (taxpayer folder, year folder, set id, symbol),
 * and the dialog keeps it in FChoice until it is accepted. ReadSource then lists the forms of the
 * set, finds each one's taxpayer and year, and hands its fields to MapDocument. A choice must
 * therefore exist before ReadSource runs; without one it returns false.
 */
#include "imports/UImport2007BR.h"
#include "foundation/UCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "foundation/QORIni.h"
#include "foundation/TStringList.h"
#include "foundation/UQORUtils.h"
#include "platform/Questions.h"
#include "imports/PodatFormulList_Form.h"
#include "imports/UBRData.h"

using namespace Qt::StringLiterals;

namespace {
// The folder of one year's forms of a taxpayer.
QString yearDir(const QString& TaxpayerDir, const QString& Year)
{
    // An empty taxpayer folder stays empty, so no path is built from the year alone and
    // TSetSection opens nothing.
    return TaxpayerDir.isEmpty() ? QString() : BRFileName(TaxpayerDir, u"ROK"_s + Year) + u'/';
}

// What a set file holds for one set; nothing when the file or the set is missing.
struct TSetSection {
    QStringList Lines;
    // Null when there was no folder or the wait was given up; value and integer then answer with
    // their defaults.
    std::unique_ptr<TQORIniFile> Ini;
    QString Section;

    TSetSection(const QString& Folder, const QString& SetId) : Section(u"zestaw_"_s + SetId)
    {
        if (Folder.isEmpty())
            return;
        try {
            Ini = std::make_unique<TQORIniFile>(BRFileName(Folder, u"ZESTFORM.DTA"_s), iniNeverWrite);
            TStringList lines;
            Ini->ReadSectionValues(Section, lines);
            for (int i = 0; i < lines.Count(); ++i)
                if (!lines[i].isEmpty())
                    Lines.append(lines[i]);
        } catch (const EAbort&) {
            // Lines is still empty here, so ReadSource goes on as for a form that belongs to no
            // set.
            Ini.reset();   // the user stopped waiting for a locked file
        }
    }
    QString value(const QString& Name, const QString& Default) const
    {
        return Ini ? Ini->ReadString(Section, Name, Default) : Default;
    }
    int integer(const QString& Name, int Default) const
    {
        return Ini ? Ini->ReadInteger(Section, Name, Default) : Default;
    }
};

// The fields of a saved form, "P<number>=<value>" in its own section, as field lines whose
// first comma item is the whole value.
QStringList formFields(const QStringList& Lines)
{
    QStringList fields;
    for (const QString& line : Lines) {
        // Only names starting with P, in either case, are form fields.
        if (line.isEmpty() || line[0].toUpper() != u'P')
            continue;
        QString value = IniLineValue(line);
        // Quotes inside are doubled, or the value would end at the first of them.
        value.replace(u"\""_s, u"\"\""_s);
        // The P is dropped and the value quoted, so its commas do not split it: P45=1 234,50
        // becomes 45="1 234,50".
        fields.append(IniLineName(line).mid(1) + u"=\""_s + value + u'"');
    }
    return fields;
}
}   // namespace

bool ChooseBRForm(TResultWyborFormularzaBR& Choice, quint16 Year, const QStringList& Symbols, QWidget* Owner)
{
    TForm_PodatFormulList chooser(Year, Symbols, Owner);
    chooser.setWindowTitle(u"Wybór formularza z Biura Rachunkowego QOR"_s);
    chooser.SelectTaxpayer(Choice.TaxpayerIndex);
    TBRTaxpayerChooser::SelectRow(chooser.ListBox2, Choice.FormIndex);
    // The taxpayer of the last accepted choice is selected by key, after the stored index and so
    // in place of it.
    if (!LastBRTaxpayerKey().isEmpty())
        chooser.SelectTaxpayerByKey(LastBRTaxpayerKey());
    if (chooser.exec() != QDialog::Accepted)
        return false;

    const int taxpayer = chooser.SelectedTaxpayerIndex();
    const int form = chooser.SelectedFormIndex();
    // Choice is first written below this check, so every refusal leaves it as it was.
    if (taxpayer < 0 || form < 0 || form >= chooser.FFormLines.size())
        return false;
    const QString line = chooser.FFormLines.at(form);
    const QString name = IniLineName(line);
    Choice.TaxpayerKey = chooser.TaxpayerKey(taxpayer);
    Choice.TaxpayerDir = BRTaxpayerDir(Choice.TaxpayerKey);
    // The line's name is a four-digit year followed by the set id: "200612" gives the folder of
    // 2006 and set "12".
    Choice.YearDir = yearDir(Choice.TaxpayerDir, name.left(4));
    Choice.SetId = name.mid(4);
    Choice.FormSymbol = chooser.FFormSymbols.value(form);
    Choice.FormCaption = IniLineValue(line);
    Choice.TaxpayerIndex = taxpayer;
    Choice.FormIndex = form;
    LastBRTaxpayerKey() = Choice.TaxpayerKey;
    return true;
}

TForm_Import2006BR::TForm_Import2006BR(QWidget* Parent) : TForm_Import2006(Parent)
{
    setObjectName(u"Form_Import2006BR"_s);
    setWindowTitle(u"Import danych z 2006 z programu Biuro Rachunkowe QOR"_s);
    Label1->clear();
    Label3 = new QLabel(u"Zeznanie za 2006r. z programu Biuro Rachunkowe QOR"_s, this);
    Label3->setObjectName(u"Label3"_s);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(Label3, 0, 0);
    l_ZamienDane->setText(u"Dane z importowanego wspólnego rozliczenia małżonków"_s);
    l_ZDanychMal->setText(u"Z importowanego wspólnego rozliczenia małżonków"_s);
    b_pokaz->hide();
    // Shows the chosen form; only the chooser changes it.
    e_FileName->setReadOnly(true);
    // Handlers already connected to this dialog are dropped first, or one click would run them
    // beside the new one.
    disconnect(e_FileNameBrowse, nullptr, this, nullptr);
    connectCommand(e_FileNameBrowse, &QToolButton::clicked, this, [this] { ChooseForm(); });
    disconnect(b_Imp, nullptr, this, nullptr);
    connectCommand(b_Imp, &QPushButton::clicked, this, &TForm_Import2006BR::b_ImpClick);
}

TForm_Import2006BR::~TForm_Import2006BR() = default;

bool TForm_Import2006BR::ChooseForm()
{
    // The earlier choice is given up before the chooser opens, so cancelling leaves none.
    FChoice = std::make_unique<TResultWyborFormularzaBR>();
    if (ChooseBRForm(*FChoice, 2007, {u"P28_12B"_s, u"PIT36_10"_s, u"PIT36L_3"_s, u"PIT37_10"_s, u"PIT38_3"_s},
                     this)) {
        e_FileName->setText(FChoice->FormCaption);
        return true;
    }
    FChoice.reset();
    // No choice any more: the edit must not go on naming the earlier one.
    e_FileName->clear();
    return false;
}

void TForm_Import2006BR::showEvent(QShowEvent* Event)
{
    // Not the file dialog of last year's import: the form chooser.
    QDialog::showEvent(Event);
    if (e_FileName->text().isEmpty() && !FChooseAtShowDone) {
        FChooseAtShowDone = true;
        // Delayed until control is back in the event loop, so that the modal chooser does not open
        // inside the show event. Cancelling this first pick closes the import too, while
        // cancelling after the browse button only clears the edit.
        QTimer::singleShot(0, this, GuardCommand([this] {
            if (!ChooseForm())
                reject();
        }));
    }
}

void TForm_Import2006BR::b_ImpClick()
{
    // The edit shows the form's caption, so a choice with an empty caption is refused as well.
    if (e_FileName->text().isEmpty() || !FChoice) {
        Questions::message(u"Wybierz zeznanie za 2006 rok."_s, u"UWAGA !"_s, Questions::Kind::Information);
        e_FileName->setFocus();
        return;
    }
    accept();
}

bool TForm_Import2006BR::Run()
{
    return exec() == QDialog::Accepted && ReadSource();
}

bool TForm_Import2006BR::ReadSource()
{
    FError.clear();
    if (!FChoice)
        return false;
    FSourceMode = 1;
    QStringList taxpayerKeys;
    for (const QString& line : ReadBRSection(BRDataDir(), u"sPodat.ini"_s, u"nazwy"_s))
        taxpayerKeys.append(IniLineName(line));
    const TSetSection set(FChoice->YearDir, FChoice->SetId);
    QStringList forms;
    const bool isSet = !set.Lines.isEmpty();
    if (isSet) {
        // Names starting with "!" are settings of the set, such as "!alias_" and "!rok_", not
        // forms.
        for (const QString& line : set.Lines)
            if (!line.startsWith(u'!'))
                forms.append(line);
    } else {
        // Built as "id=symbol", like the lines of a set, so that the loop below serves both cases.
        forms.append(FChoice->SetId + u'=' + FChoice->FormSymbol);
    }
    FHousing.fill(Currency());
    FHousingTotal = Currency();
    FPIT36LCount = {0, 0};

    for (const QString& line : forms) {
        const QString id = IniLineName(line);
        const QString symbol = IniLineValue(line).toUpper();
        QString alias = set.value(u"!alias_"_s + id, symbol).toUpper();
        const int year = set.integer(u"!rok_"_s + id, 2006);
        QString key = FChoice->TaxpayerKey;
        if (isSet) {
            // Forms of one set may belong to different taxpayers. A missing entry counts as 1, not
            // as the chosen taxpayer; a number below 1 keeps the chosen one.
            const QString p = set.value(u"!podat_"_s + id, u"1"_s);
            if (StrToIntVal(p) >= 1) {
                // "2" gives "DANE0002.OBS"; the first taxpayer key containing that text replaces
                // it, and with no match it stays as built.
                key = u"DANE"_s + p.rightJustified(4, u'0') + u".OBS"_s;
                for (const QString& name : taxpayerKeys)
                    if (name.contains(key)) {
                        key = name;
                        break;
                    }
            }
        }
        // The default covers only a missing entry; one present but empty ends up here.
        if (alias.isEmpty())
            alias = symbol;
        // Names from the office program's files that are no plain names lead nowhere.
        QStringList fields;
        if (IsBRFolderKey(key) && IsBRFolderKey(symbol))
            fields = formFields(ReadBRSection(yearDir(BRTaxpayerDir(key), QString::number(year)),
                                              symbol + u".FRI"_s, id));
        // Called even when no fields were found, so the form itself still reaches the mapping.
        MapDocument(fields, symbol, alias);
    }
    // Has to follow the loop: attachments are tied to returns already made, whatever their order
    // in the set.
    MapAttachments();
    return true;
}
