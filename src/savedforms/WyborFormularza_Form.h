#pragma once
#include <QList>
#include <QString>

#include "foundation/controls/UQORForm.h"
#include "savedforms/USavedFormsIndex.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class TFormStorage;

// The lower half of the chooser; its height is what the window keeps.
class TChooserLowerPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    using QWidget::QWidget;
    int Height() const { return height(); }
    void SetHeight(int Value);
};

// "Wybór zapisanych formularzy": the taxpayers of the index of saved sets above, the
// data files of the one picked below, both narrowed by typing.
class TForm_WyborFormularza : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_WyborFormularza(QWidget* Owner = nullptr);
    ~TForm_WyborFormularza() override;

    QLabel* Label2 = nullptr;
    QLabel* l_Dir = nullptr;
    QLabel* l_Szukaj = nullptr;
    QLineEdit* e_Szukaj = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* b_Zmien = nullptr;
    QListWidget* ListBox = nullptr;
    QSplitter* Splitter1 = nullptr;
    TChooserLowerPanel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_Szukaj2 = nullptr;
    QPushButton* b_OK2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    TFormStorage* FormStorage1 = nullptr;

    // The [podatnicy] lines (key, display name) the upper list is filled from, and the
    // [formul_<key>] lines (path, file name) of the selected taxpayer.
    QList<TIndexLine> TaxpayerList;
    QList<TIndexLine> FileList;
    QString DataExtension;
    QString PreselectKey;
    QString IndexName;
    QList<TIndexLine> IndexTaxpayers;
    bool AnyFileRequested = false;

    // False when the rebuild it had to run was stopped or failed.
    bool LoadTaxpayers();
    void FilterTaxpayers();
    void LoadFormsOfTaxpayer();
    void FilterForms();
    static bool MatchesSearchText(const QString& Search, const QString& Candidate);
    void SelectTaxpayerByKey(const QString& Key);
    int SelectedTaxpayerIndex() const;
    int SelectedFormIndex() const;
    QString GetSelectedFileName() const;
    QString GetSelectedTaxpayerKey() const;
    // The rebuild with its progress box; false when stopped, or failed (message shown).
    bool RebuildSavedFormsIndex(const QString& Folder);

    void b_OK2Click();
    // "&Usuń": the selected data file, after asking.
    void DeleteSelectedFile();
    // "&Aktualizuj listę": the index built again from the folder, both lists read anew.
    void RebuildIndexAndReloadLists();
    void b_ZmienClick();
    // "&Dowolny plik": closes, asking the caller for the ordinary file dialog.
    void RequestAnyFile();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildTaxpayerHalf();
    void buildFormsHalf();
    void connectControls();
    bool checkSelection();
    // Both lists read again from the index as it is now (no rebuild), the taxpayer kept.
    void reloadFromIndex();
    bool m_Shown = false;
};

// Shows the chooser; FileName is the data file chosen (empty when none), AnyFileRequested
// whether the user asked for the file dialog.
void ChooseSavedForms(QString& FileName, bool& AnyFileRequested, QWidget* Owner = nullptr);
// The key of the taxpayer chosen last; the next chooser starts on it.
QString& LastTaxpayerKey();

// "Zapisz formularze": the name of the data file without folder and extension.
class TForm_ZapisFormularza : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_ZapisFormularza(QWidget* Owner = nullptr);

    QLabel* Label2 = nullptr;
    QLabel* l_Dir = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_Nazwa = nullptr;
    QPushButton* b_OK2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* b_Zmien = nullptr;

    void b_OK2Click();
    void b_ZmienClick();
};

// The name as typed after "Zapisz" (not trimmed); False and empty after "Anuluj".
bool AskSaveFormsName(const QString& DefaultName, QString& Name, QWidget* Owner = nullptr);

// The window's chooser, save dialog and index update from now on.
void InstallSavedFormsServices();
