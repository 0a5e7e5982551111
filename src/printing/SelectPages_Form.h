#pragma once
#include <QLabel>
#include <QString>

#include "foundation/controls/UQORForm.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSpinFloatEdit;

// A picture beside a choice: a click on it makes that choice.
class TChoicePicture : public QLabel {
    Q_OBJECT
public:
    explicit TChoicePicture(QWidget* Parent = nullptr) : QLabel(Parent) {}

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

// Builds the page-set text for printing several document pages on one side
// of a sheet, booklets, odd pages first or descending order.
class TForm_SelectPages : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_SelectPages(QWidget* Owner = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rb_SeqPage = nullptr;
    QRadioButton* rb_BookletSingle = nullptr;
    QRadioButton* rb_bookletDouble = nullptr;
    TSpinFloatEdit* e_PagesPerSheet = nullptr;
    TSpinFloatEdit* e_PageStart = nullptr;
    TSpinFloatEdit* e_PageStop = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* rb_Sequential = nullptr;
    QRadioButton* rb_reSequential = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QRadioButton* rb_SeqPrint = nullptr;
    QRadioButton* rb_SeqRectoFirst = nullptr;
    QRadioButton* rb_SeqRectoFirstRev = nullptr;
    QLineEdit* e_Pages = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The flags of the page-order utility for the choices made.
    int Flags() const;
    void Recompute();

private:
    void buildLayoutBox();
    void buildSortingBox();
    void buildPrintingBox();
    void PagesPerSheetChange();
    void PageRangeChange(TSpinFloatEdit* Edit);
    TChoicePicture* Picture(const QString& Name, QRadioButton* Choice, int Pages, bool Booklet);
    bool FChanging = false;
};

// Shows the page-order dialog for pages FirstPage to LastPage with PagesText
// in its result line; true when it was closed with "Zastosuj". PagesText gets
// the result line in either case.
bool SelectPageOrder(int FirstPage, int LastPage, QString& PagesText);
