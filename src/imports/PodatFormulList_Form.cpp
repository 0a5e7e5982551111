/*
 * Lets the user pick one saved form of one taxpayer from the accounting-office data. Selecting a
 * taxpayer in the inherited upper list leads, through the base class's LoadLowerList, to reading
 * the forms of two years into a pair of parallel lists, and FilterForms shows those that match the
 * search text. The caller reads the pick through SelectedFormIndex, which indexes both lists.
 */
#include "imports/PodatFormulList_Form.h"
#include "foundation/UCommand.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "foundation/QORIni.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

TForm_PodatFormulList::TForm_PodatFormulList(quint16 Year, const QStringList& Symbols, QWidget* Owner)
    : TBRTaxpayerChooser(Owner), FFormYear(Year), FFormSymbolsOffered(Symbols)
{
    setObjectName(u"Form_PodatFormulList"_s);
    l_Szukaj->setText(u"Szukaj podatnika"_s);
    Label1->setText(u"&Szukaj formularz"_s);
    b_OK2->setText(u"OK"_s);
    b_OK2->setAutoDefault(true);
    b_OK2->setDefault(true);
    connectCommand(b_OK2, &QPushButton::clicked, this, &TForm_PodatFormulList::b_OK2Click);
    LoadTaxpayers();
}

TForm_PodatFormulList::~TForm_PodatFormulList() = default;

void TForm_PodatFormulList::LoadTaxpayers()
{
    // Stays empty both without a data folder and with an empty section; either way the single line
    // below is used.
    QStringList lines;
    if (!BRDataDir().isEmpty())
        lines = ReadBRSection(BRDataDir(), u"sPodat.ini"_s, u"nazwy"_s);
    // The program keeps its first taxpayer's forms in that folder even before it lists any.
    if (lines.isEmpty())
        lines.append(u"DANE0001.OBS=Katalog danych programu Formularze QOR"_s);
    SetTaxpayerLines(lines);
}

void TForm_PodatFormulList::LoadFormsOfTaxpayer()
{
    // Emptied even when no taxpayer is selected, so FilterForms then leaves the lower list blank.
    FFormLines.clear();
    FFormSymbols.clear();
    if (SelectedTaxpayerIndex() >= 0) {
        AddYearForms(FFormYear - 1);
        AddYearForms(FFormYear);
    }
    FilterForms();
}

void TForm_PodatFormulList::AddYearForms(int Year)
{
    const QString taxpayerDir = BRTaxpayerDir(TaxpayerKey(SelectedTaxpayerIndex()));
    if (taxpayerDir.isEmpty())
        return;
    // For 2007 the folder asked for is "ROK2007", and the slash is added to the name returned.
    const QString yearDir = BRFileName(taxpayerDir, u"ROK"_s + QString::number(Year)) + u'/';
    for (const QString& symbol : FFormSymbolsOffered)
        for (const QString& line : ReadBRSection(yearDir, u"DANEFORM.FRI"_s, symbol)) {
            // The two lists grow together, so one index serves both. The year goes before the set
            // id: "5=Opis" of 2007 becomes "20075=Opis", and the part after "=" still gives the
            // caption.
            FFormLines.append(QString::number(Year) + line);
            FFormSymbols.append(symbol);
        }
}

void TForm_PodatFormulList::FilterForms()
{
    const QString search = e_Szukaj2->text().toUpper();
    const QSignalBlocker block(ListBox2);
    ListBox2->setUpdatesEnabled(false);
    ListBox2->clear();
    for (int i = 0; i < FFormLines.size(); ++i) {
        const QString& line = FFormLines.at(i);
        if (!search.isEmpty() && !TForm_UniversalListBox::MatchesFilter(search, line.toUpper()))
            continue;
        auto* item = new QListWidgetItem(IniLineValue(line));
        // Filtering makes rows and lines differ, so the item carries its line index.
        item->setData(Qt::UserRole, i);
        ListBox2->addItem(item);
    }
    ListBox2->setUpdatesEnabled(true);
}

int TForm_PodatFormulList::SelectedFormIndex() const { return SelectedLineIndex(ListBox2); }

void TForm_PodatFormulList::showEvent(QShowEvent* Event)
{
    TBRTaxpayerChooser::showEvent(Event);
    // A lone taxpayer needs no choosing. SelectTaxpayer loads the forms at once, not through
    // Timer3, so the count below is already current.
    if (FTaxpayerLines.size() == 1)
        SelectTaxpayer(0);
    if (ListBox2->count() > 0 && SelectedTaxpayerIndex() >= 0)
        e_Szukaj2->setFocus();
}

void TForm_PodatFormulList::b_OK2Click()
{
    // The missing taxpayer is reported before the missing form; an empty text means both are
    // selected. After a message the window stays open.
    const QString text = SelectedTaxpayerIndex() < 0    ? u"Nie wybrano podatnika."_s
                         : SelectedFormIndex() < 0      ? u"Nie wybrano formularza."_s
                                                        : QString();
    if (!text.isEmpty()) {
        Questions::message(text, u"Uwaga !"_s, Questions::Kind::Error);
        return;
    }
    accept();
}
