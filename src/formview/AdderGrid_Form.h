#pragma once
#include <QPointer>
#include <QString>
#include <QTableWidget>

#include <array>
#include <functional>
#include <optional>

#include "foundation/controls/UQORForm.h"
#include "platform/Currency.h"

class QLabel;
class QPushButton;
class TFormPlacement;
class TFormulEditor;
class TFormulField;
class TForm_AdderGrid;

// Shows an HTML page in the program's HTML window with Owner as its owner and runs that
// window's print command. The document window installs it; none: printing does nothing.
using TAdderPrintProc = std::function<void(QWidget* Owner, const QString& HTMLText)>;
TAdderPrintProc& AdderPrintProc();

// The adder's grid: Esc closes the window as its title-bar button does, and a read-only
// document swallows the keys that would edit.
class TAdderGrid : public QTableWidget {
    Q_OBJECT
public:
    TAdderGrid(int Rows, int Columns, TForm_AdderGrid* Form);
    // Commits and closes an open cell editor.
    void EndEdit();
    QWidget* CellEditor() const;
    // Enter ended the cell's edit.
    void EnterDone();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    // Reached by the keyboard, the grid has a current cell that typing goes into.
    void focusInEvent(QFocusEvent* Event) override;

private:
    // Makes the cell current without opening its editor.
    void MoveTo(int Row, int Column, QItemSelectionModel::SelectionFlags Selection);

    TForm_AdderGrid* m_form;
};

// The amount adder: the amounts that make up one field, each with a description, and
// their sum. The list is kept with the field as its adder data.
class TForm_AdderGrid : public TQORForm {
    Q_OBJECT
public:
    static constexpr int kEntryRows = 99;

    explicit TForm_AdderGrid(QWidget* Owner = nullptr);
    ~TForm_AdderGrid() override;

    void SetEditor(TFormulEditor* Editor);
    void SetField(TFormulField* Field);
    void SetDocumentCaption(const QString& Text) { m_documentCaption = Text; }
    void SetReadOnly(bool Value);
    bool ReadOnly() const { return m_readOnly; }
    // Whether the editor's edit manager keeps the document read-only.
    bool ManagerReadOnly() const;
    Currency Sum() const { return m_sum; }

    // Blanks dropped, "," read as the decimal point, then evaluated as arithmetic.
    // Empty text: 0. Error set (and 0) when it does not evaluate.
    static Currency ParseAmount(const QString& Text, bool& Error);
    // Empty text passes; a bad one is reported and fails.
    bool CheckAmount(const QString& Text);
    void UpdateSum();
    void LoadRows(const QString& Text);
    QString GetRowsText() const;
    const QString& LoadedText() const { return m_loadedText; }
    // Whether the list can give the field its value: it holds an amount, or the list it replaces
    // held one. Descriptions alone are not stored, so the value stays as it was.
    bool GivesValue() const;
    // The value of entry row Row (1 to 99); none when the row has no value.
    std::optional<Currency> RowValue(int Row) const;
    // The text a value is shown with: thousands grouped, the field's decimals.
    QString FormatValue(Currency Value) const;

    void OKBtnClick();
    void CancelBtnClick();
    void ClearBtnClick();
    // Esc and "&Anuluj".
    void reject() override;
    void b_PrintClick();
    // The printout as an HTML page.
    QString BuildPrintHTML() const;

    TAdderGrid* Grid() const { return m_grid; }
    QLabel* SumLabel() const { return m_sumLabel; }
    QPushButton* ClearButton() const { return m_clear; }
    // Entry row Row (1 to 99): description and amount as typed.
    void SetRow(int Row, const QString& Description, const QString& Amount);
    QString Description(int Row) const;
    QString AmountText(int Row) const;
    // The row after the last one that holds anything (the last row when all do).
    int FirstFreeRow() const;
    // The amount text as typed changed (typing or loading).
    void AmountTextChanged(int Row, const QString& Text);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void CurrentCellChanged(int Row, int Column, int PreviousRow, int PreviousColumn);
    static bool HoldsAmount(const QString& Text);
    int Decimals() const;
    QString DocumentName() const;
    void LayoutSum();

    TAdderGrid* m_grid;
    QLabel* m_sumLabel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_clear;
    QPushButton* m_print;
    TFormPlacement* m_placement;
    QString m_baseCaption;
    TFormulField* m_field = nullptr;
    QPointer<TFormulEditor> m_editor;
    QString m_documentCaption;
    bool m_readOnly = false;
    bool m_done = false;
    bool m_reverting = false;
    QString m_loadedText;
    bool m_loadedAmount = false;
    Currency m_sum;
    // Index 0 unused: rows are numbered from 1 as the user sees them.
    std::array<std::optional<Currency>, kEntryRows + 1> m_values;
};
