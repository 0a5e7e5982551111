#pragma once
#include <QString>
#include <QStringList>

#include "imports/PodatList_Form.h"

// "Wybór formularza z Biura Rachunkowego QOR": the taxpayers of the accounting-office data
// folder above, the forms saved for the one selected below (the year before Year first,
// then Year; only the sections named in Symbols, in their order).
class TForm_PodatFormulList : public TBRTaxpayerChooser {
    Q_OBJECT
public:
    TForm_PodatFormulList(quint16 Year, const QStringList& Symbols, QWidget* Owner = nullptr);
    ~TForm_PodatFormulList() override;

    // One line per form offered: the four-digit year, then the line of "DANEFORM.FRI"
    // (set id = description); FFormSymbols holds the section each came from.
    QStringList FFormLines;
    QStringList FFormSymbols;

    void LoadTaxpayers();
    void LoadFormsOfTaxpayer();
    void AddYearForms(int Year);
    void FilterForms();
    // Line index (in FFormLines) of the selected form; -1 for none.
    int SelectedFormIndex() const;

    void b_OK2Click();

protected:
    void LoadLowerList() override { LoadFormsOfTaxpayer(); }
    void FilterLowerList() override { FilterForms(); }
    void showEvent(QShowEvent* Event) override;

private:
    const quint16 FFormYear;
    const QStringList FFormSymbolsOffered;
};
