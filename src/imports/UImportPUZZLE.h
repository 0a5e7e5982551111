#pragma once
#include "imports/UImport2007.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TQORIniFile;

// The word forms of the report texts: one row per case (nominative, genitive, dative),
// with the form for the taxpayer, for the spouse and for the couple.
using TPersonWordRow = std::array<const char16_t*, 3>;
const std::array<TPersonWordRow, 3>& PersonWordForms();
// Every whole word of Text (ASCII letters and digits) that is a form of PersonWordForms
// becomes the same case's form for Person (0 the taxpayer, 1 the spouse), with the
// word's capitals; other words and other Person values stay as they are.
QString ReplacePersonWords(const QString& Text, int Person);
// The amount in zloty with exactly Decimals decimals, "." as separator, nothing else.
QString FormatAmountText(Currency Amount, int Decimals);

// The annual PIT-36 or PIT-36L with PIT/B, PIT/O and PIT/D built from the November and
// December PIT-5 / PIT-5L returns of 2007 that TaxPro/Puzzle exported into the
// accounting-office data folder, for the taxpayer and, filing jointly or separately, the
// spouse. The imported export files are archived and deleted.
class TForm_ImportPUZZLE : public TForm_Import2006 {
    Q_OBJECT
public:
    explicit TForm_ImportPUZZLE(QWidget* Parent = nullptr);
    ~TForm_ImportPUZZLE() override;

    bool Run() override;
    bool ReadSource() override;
    // Kind: "PIT5_15_grudzien", "PIT5_15_listopad", "PIT5L_3_grudzien", "PIT5L_3_listopad",
    // each with "_mal" for the spouse.
    void MapDocument(const QStringList& Fields, const QString& Symbol, const QString& Kind) override;
    // The export of Person (1 the taxpayer, 2 the spouse); none when not chosen.
    virtual std::unique_ptr<TQORIniFile> OpenPersonSource(int Person);

    // The folder the exports lie in: BRDataDir() + "PUZZLE/"; empty without a data folder.
    static QString PuzzleFolder();
    void ScanPuzzleExports();
    bool ChoosePuzzleExport(QLineEdit* Edit);
    virtual void UpdatePersonControls();
    // Appends the file to the folder's archive and deletes it; only a file offered by the
    // scan, lying in the exports' folder, is touched.
    void ArchiveAndDelete(const QString& Path);
    // The advance amounts of the months of Section into Doc's fields First..First+11; their sum.
    Currency ReadMonths(TQORIniFile& Ini, TDoc* Doc, const QString& Section, int First, bool ZeroAsEmpty);

    QLabel* l_FileName_mal = nullptr;
    QLineEdit* e_FileName_mal = nullptr;
    QToolButton* e_FileName_malBrowse = nullptr;
    QCheckBox* c_CzyWspolne = nullptr;
    QCheckBox* c_CzyOsobne = nullptr;
    QCheckBox* c_CzySamotne = nullptr;

    using TPair = std::array<Currency, 2>;
    using TTextPair = std::array<QString, 2>;
    QStringList FPuzzleFiles;   // path=description
    QString FTaxpayerFile;
    QString FSpouseFile;
    std::array<TDoc*, 2> FPIT36{nullptr, nullptr};
    std::array<TDoc*, 2> FPIT36L{nullptr, nullptr};
    std::array<std::vector<TDoc*>, 2> FPITB;
    TDoc* FPITD = nullptr;
    std::array<std::vector<TDoc*>, 2> FPITO;
    TPair FBusinessRevenue{};
    std::array<int, 2> FDGRow{0, 0};
    std::array<int, 2> FSPDGRow{0, 0};
    TPair FAcc31{}, FAcc32{}, FAcc34{}, FAcc35{};
    TTextPair FText36;
    TPair FAcc37{};
    TTextPair FText38;
    TPair FAcc39{}, FAcc40{}, FAcc46{}, FAcc48{};
    TTextPair FText49;
    TPair FAcc50{}, FAdvanceDue{}, FAdvancePaid{}, FAcc135{}, FAcc136{}, FAcc43{};

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    virtual void b_ImpClick();
    // A file edit that cannot be typed into, with the button that opens its choice.
    // At: the place among the dialog's rows; -1 after the last.
    QLineEdit* AddFileEdit(QLabel* Label, const QString& Name, const QString& Hint, QToolButton*& Button, int At = -1);
    // Runs the choice of the edit (its button or F2).
    virtual bool ChooseForEdit(QLineEdit* Edit);
    QVBoxLayout* FBody = nullptr;
    bool FShowDone = false;

private:
    // The steps of ReadSource for each person.
    void ReadPersonPesel(int person, const QString& key);
    QString ReadPersonForms(int person, TQORIniFile& f);
    void ReadPersonAdvances(int person, TQORIniFile& f, const QString& lastSymbol);
    void MapBusinessRow(const QStringList& Fields, int b, int r);
    TDoc* GetPITB(int r, int n);
    TDoc* GetPITO(int r, int n);
    TDoc* GetPITD();
    void SetSourceMode(quint8 Mode);
    void WriteResults();
    void WriteMonthly36(int r);
    void WriteJointMonthly();
    void WriteAdvance36(int r);
    void WriteJointAdvance();
    void WritePIT36(int r);
    void WriteJointSpouse();
    void WritePIT36L(int r);
    void WritePITD(int r, bool Report);
    void AskAdvancePaid(int r);
};
