/*
 * Supplies the annual import with monthly forms taken from the accounting-office data instead of
 * from an exported file. Each file edit of the dialog has its own chosen form, and the import
 * button checks that the needed ones are there. Run then starts the inherited ReadSource, which
 * asks OpenPersonSource for one person at a time. That method writes the chosen forms out as ini
 * text laid out like an export, so the inherited reading and mapping work on it unchanged.
 */
#include "imports/UImportPIT52007zBR.h"

#include "foundation/QORIni.h"
#include "platform/Questions.h"
#include "imports/UBRData.h"
#include "imports/UImport2007BR.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

TForm_ImportPIT5zBR::TForm_ImportPIT5zBR(QWidget* Parent) : TForm_ImportPUZZLE(Parent)
{
    setObjectName(u"Form_ImportPIT5zBR"_s);
    setWindowTitle(u"PIT-36 / 36L na podstawie \"Księgi dochodów\""_s);
    Label4 = new QLabel(u"PIT-5 podatnika za listopad"_s, this);
    Label4->setObjectName(u"Label4"_s);
    // Under the December edit, above the check boxes.
    e_FileNameListopad = AddFileEdit(Label4, u"e_FileNameListopad"_s, QString(), e_FileNameListopadBrowse, 0);
    Label5 = new QLabel(u"PIT-5 małżonka za listopad"_s, this);
    Label5->setObjectName(u"Label5"_s);
    e_FileNameListopad_mal = AddFileEdit(Label5, u"e_FileNameListopad_mal"_s, QString(), e_FileNameListopad_malBrowse);
    // The base class's hints speak of an exported file, which is not what is chosen here.
    e_FileName->setToolTip(QString());
    e_FileName_mal->setToolTip(QString());
    UpdatePersonControls();
}

TForm_ImportPIT5zBR::~TForm_ImportPIT5zBR() = default;

void TForm_ImportPIT5zBR::UpdatePersonControls()
{
    // Must come first: it enables or disables the spouse's December edit, and that state is copied
    // to the November controls below.
    TForm_ImportPUZZLE::UpdatePersonControls();
    // The office program's forms keep their own captions whatever the filing; the
    // spouse's November form goes with the spouse's December one.
    Label1->setText(u"PIT-5 podatnika wygenerowany z danymi za cały rok (PIT-5 za grudzień)"_s);
    l_FileName_mal->setText(u"PIT-5 małżonka wygenerowany z danymi za cały rok (PIT-5 za grudzień)"_s);
    if (e_FileNameListopad_mal) {
        const bool spouse = e_FileName_mal->isEnabled();
        e_FileNameListopad_mal->setEnabled(spouse);
        e_FileNameListopad_malBrowse->setEnabled(spouse);
        Label5->setEnabled(spouse);
    }
}

// Goes past the base version, which would queue the list of exports and close the dialog when
// nothing is picked there.
void TForm_ImportPIT5zBR::showEvent(QShowEvent* Event)
{
    // No chooser opens by itself.
    QDialog::showEvent(Event);
    UpdatePersonControls();
}

bool TForm_ImportPIT5zBR::ChooseForEdit(QLineEdit* Edit)
{
    if (Edit == e_FileName)
        return ChooseMonthForm(Edit, FTaxpayerDecember);
    if (Edit == e_FileName_mal)
        return ChooseMonthForm(Edit, FSpouseDecember);
    if (Edit == e_FileNameListopad)
        return ChooseMonthForm(Edit, FTaxpayerNovember);
    if (Edit == e_FileNameListopad_mal)
        return ChooseMonthForm(Edit, FSpouseNovember);
    return false;
}

bool TForm_ImportPIT5zBR::ChooseMonthForm(QLineEdit* Edit, std::unique_ptr<TResultWyborFormularzaBR>& Choice)
{
    Choice = std::make_unique<TResultWyborFormularzaBR>();
    if (!ChooseBRForm(*Choice, 2007, {u"PIT5_15"_s, u"PIT5L_3"_s}, this)) {
        // The edit and the pointer are cleared together, because b_ImpClick judges by the pointers
        // and not by the texts shown.
        Choice.reset();
        Edit->clear();
        return false;
    }
    Edit->setText(Choice->FormCaption);
    return true;
}

void TForm_ImportPIT5zBR::b_ImpClick()
{
    auto refuse = [](const QString& Text, QLineEdit* Edit) {
        Questions::message(Text, u"UWAGA !"_s, Questions::Kind::Information);
        Edit->setFocus();
    };
    if (!FTaxpayerDecember)
        return refuse(u"Wybierz PIT-5 podatnika za grudzień."_s, e_FileName);
    if (!FTaxpayerNovember)
        return refuse(u"Wybierz PIT-5 podatnika za listopad."_s, e_FileNameListopad);
    // A spouse without a December form is accepted and simply not imported. A December choice left
    // over after the spouse's edits were disabled does not block the import either.
    if (FSpouseDecember && !FSpouseNovember && e_FileNameListopad_mal->isEnabled())
        return refuse(u"Wybierz PIT-5 małżonka za listopad."_s, e_FileNameListopad_mal);
    accept();
}

bool TForm_ImportPIT5zBR::Run()
{
    return exec() == QDialog::Accepted && ReadSource();
}

std::unique_ptr<TQORIniFile> TForm_ImportPIT5zBR::OpenPersonSource(int Person)
{
    const TResultWyborFormularzaBR* december = (Person == 1 ? FTaxpayerDecember : FSpouseDecember).get();
    const TResultWyborFormularzaBR* november = (Person == 1 ? FTaxpayerNovember : FSpouseNovember).get();
    if (!december)
        return nullptr;
    QStringList text;
    int count = 0;
    auto addMonthForm = [&](const TResultWyborFormularzaBR* Choice, const QString& Month) {
        if (!Choice)
            return;
        // The form's file in the chosen taxpayer's folder of 2007, read only.
        const QString taxpayerDir = BRTaxpayerDir(Choice->TaxpayerKey);
        if (taxpayerDir.isEmpty())
            return;
        const QString yearDir = IncludeTrailingPathDelimiter(BRFileName(taxpayerDir, u"ROK2007"_s));
        // The number rises only for a form whose folder was found, so the sections run without
        // gaps and agree with Count below.
        text << u"[Form_"_s + QString::number(++count) + u']';
        text += ReadBRSection(yearDir, Choice->FormSymbol + u".FRI"_s, Choice->SetId);
        // For December this gives date=01122007, the form ReadPersonForms tests: "0112" at the
        // start and "2007" from the fifth character.
        text << u"symbol="_s + Choice->FormSymbol << u"date=01"_s + Month + u"2007"_s;
    };
    addMonthForm(december, u"12"_s);
    addMonthForm(november, u"11"_s);
    // No "ident" is written, so personKey falls back on this subfolder as the taxpayer's key.
    text << u"[Formularze]"_s << u"Count="_s + QString::number(count) << u"[podatnik]"_s
         << u"subfolder="_s + december->TaxpayerKey;
    TStringList lines;
    lines.AddStrings(text);
    // Held in memory, never written anywhere.
    return std::make_unique<TQORIniFile>(lines, iniNeverWrite);
}
