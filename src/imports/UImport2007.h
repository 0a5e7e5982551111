#pragma once
#include "formengine/UDataTransfer.h"
#include "platform/Currency.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class TApliParams;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Last year's amounts carry " 1 234,50"; blanks go, "," becomes ".". No value when the
// rest is not an amount.
std::optional<Currency> ParseImportAmount(const QString& Text);
// The first item of the field's comma text, dequoted; '' for an absent field.
QString FirstCommaValue(const QStringList& Fields, int FieldNo);

// True when the field has a line in Fields, empty or not.
bool HasField(const QStringList& Fields, int FieldNo);
// Whether Symbol is one of last year's returns (not an attachment).
bool IsLastYearsReturn(const QString& Symbol);
// Polish: why a record of last year's file with form Symbol, written by a program of kind
// Kind (its "DedicationId", '' when none), is not brought over; '' when it is.
QString SkippedRecordText(const QString& Symbol, const QString& Kind);
// Polish: the file holds nothing of last year's returns to bring over.
QString NoReturnText(const QString& FileName);
// Polish: the record of form Symbol under Alias (the symbol itself when it had none) has no
// place in the new set, so no document was made of it.
QString NotCarriedOverText(const QString& Symbol, const QString& Alias);

// The folder of the last file imported in this run of the program.
QString& LastImportFolder();

// The open-file dialog of the import: the chosen file, empty when cancelled. Replaceable
// (tests); by default the file dialog.
using TImportOpenDialog = std::function<QString(QWidget* Owner, const QString& Title, const QString& Folder,
                                                const QString& Filter)>;
TImportOpenDialog& ImportOpenDialogHook();

// Last year's application parameters, read through the program's own settings layer;
// nothing is ever written to them.
std::unique_ptr<TApliParams> LastYearsApliParams();

// Once at start: a dictionary of typed texts that this year does not have yet is taken
// from last year's settings; then the dictionary is loaded.
void CarryOverDictionary();

// Reads a data file of last year's edition and turns it into payer-data lines, housing
// amounts for PIT/D and, on request, an analogous set of this year's documents. Base of
// the other imports.
class TForm_Import2006 : public QDialog {
    Q_OBJECT
public:
    enum THousing {
        h28T39, h28T48, h28S39, h28S48,
        h36T39, h36T48, h36S39, h36S48,
        h37T39, h37T48, h37S39, h37S48,
    };

    explicit TForm_Import2006(QWidget* Parent = nullptr);
    ~TForm_Import2006() override;

    virtual void MapDocument(const QStringList& Fields, const QString& ProjectSymbol, const QString& Alias);
    virtual bool ReadSource();
    virtual bool Run();

    bool PrepareFolder();
    void SetTargetFilingMode(quint8 Mode);
    // An attachment (Mains given) is tied to every document made before under one of Mains
    // by its MDID alone; a return (no Mains) is linked as an equal (LDID) with the return made
    // before it, as the new-return wizard links the returns of a set.
    TDoc* MakeDoc(const QString& Symbol, const QString& Alias, const QStringList& Mains);
    // A date (a key of "data...") goes in as its day serial, and not at all when it is none.
    void AddPayerValue(const QStringList& Fields, int FieldNo, const QString& Key);
    void AddHousingAmount(const QStringList& Fields, int FieldNo, Currency& Amount);

    // Components, named as the form names them.
    QLabel* Label1 = nullptr;
    QLineEdit* e_FileName = nullptr;
    QToolButton* e_FileNameBrowse = nullptr;
    QPushButton* b_pokaz = nullptr;
    QLabel* l_DaneZony = nullptr;
    QCheckBox* c_DaneZony = nullptr;
    QLabel* l_ZamienDane = nullptr;
    QCheckBox* c_ZamienDane = nullptr;
    QLabel* l_ZDanychMal = nullptr;
    QCheckBox* c_ZDanychMal = nullptr;
    QCheckBox* c_NewFormul = nullptr;
    QPushButton* b_Imp = nullptr;
    QPushButton* b_Cancel = nullptr;
    QPushButton* b_Help = nullptr;

    quint8 FTargetMode = 0;
    QString FFolder;
    QString FFileName;
    QStringList FPayerData;
    std::unique_ptr<TSetDocs> FDocs;
    std::array<int, 2> FPITBCount{0, 0};
    std::array<Currency, 12> FHousing{};
    Currency FHousingTotal;
    std::array<int, 2> FPIT36LCount{0, 0};
    quint8 FSourceMode = 0;
    // What the import could not take over: unreadable amounts, numbered aliases beyond
    // the forms' ranges, each once. The first are kept as they were said; past them only
    // their number, so that a file of any size gives a report that can be read.
    QStringList FNotes;
    qsizetype FNotesPast = 0;
    // FNotes and, when there were more, a line counting the others: what the driver reports.
    QStringList NotesShown() const;
    // The error that ended the last ReadSource; '' when none.
    QString FError;
    // "Pokaż": shows the existing file FileName for reading only. Set by whoever runs the
    // dialog (the tax-return window's import command); nothing is shown without it.
    std::function<void(const QString& FileName)> OnShowSource;

protected:
    // Maps the attachments MapDocument put aside; a reader calls it once it has read every
    // record.
    void MapAttachments();
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void b_ImpClick();
    void b_pokazClick();
    void Browse();
    void MapBusinessRows(const QStringList& Fields, const QString& A);
    void MapIdentification(const QStringList& Fields, const QString& A);
    void MapHousing(const QStringList& Fields, const QString& A);
    void MapNewSet(const QStringList& Fields, const QString& S, const QString& A);
    // The steps of MapNewSet: a return or an attachment of the old set made anew.
    struct TNumberedAlias;
    bool MapNewReturn(const QString& S, const QString& A);
    void MapNewAttachment(const QString& S, const QString& A);
    // Made under Mains; when the new set holds none of them, made alone and named, with last
    // year's form S and alias A.
    TDoc* MakeAttachment(const QString& S, const QString& A, const QString& Symbol, const QString& Alias,
                         const QStringList& Mains);
    bool HasDocOf(const QStringList& Aliases) const;
    void TickFilingBoxes(TDoc* Doc);
    void MakeNumbered(const QString& S, const QString& A, const std::vector<TNumberedAlias>& Table);
    void TakeSourceMode(const QStringList& Fields, bool ByBoxes);
    void Note(const QString& Text);
    bool Noted(const QString& Text) const { return FNoted.contains(Text); }
    QSet<QString> FNoted;
    void MapRecord(const QStringList& Fields, const QString& S, const QString& A);
    struct TRecord {
        QStringList Fields;
        QString Symbol, Alias;
    };
    std::vector<TRecord> FAttachmentRecords;
    QString FLastReturnId;   // the return MakeDoc made last
    // The IDs of the documents FDocs holds under each alias, in the order they were made.
    QHash<QString, QStringList> FIdsOfAlias;
    bool FAutoBrowseDone = false;
};
