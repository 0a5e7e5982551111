/*
 * Turns choices about page layout, sorting and printing order into the text of a page set. Each
 * radio button or number field leads to Recompute, which packs the radio buttons into flags,
 * passes them with the numbers to BuildPageOrder and writes the answer into the result line. That
 * line stays editable, and closing the dialog does not recompute it, so a text typed by hand is
 * what SelectPageOrder returns. FChanging keeps the number handlers from re-entering themselves
 * while they correct a field.
 */
#include "printing/SelectPages_Form.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/UPageOrder.h"
#include "foundation/controls/USpinFloatEdit.h"

using namespace Qt::StringLiterals;

// Only the left button makes the choice; the press is then passed on to QLabel whichever button it
// was.
void TChoicePicture::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(Event);
}

namespace {
QLabel* Banner(const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(179, 138, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A field for whole numbers in steps of one. Its display has no decimals, but its value is still a
// long double, which is why the change handlers truncate it.
TSpinFloatEdit* NumberEdit(const QString& Name, QWidget* Parent)
{
    auto* edit = new TSpinFloatEdit(Parent);
    edit->setObjectName(Name);
    edit->SetDecimal(0);
    edit->SetIncrement(1);
    return edit;
}
}

// Draws a small sheet with Pages page boxes and ties it to its radio button. For a booklet every
// second box is coloured, to set it apart from pages in plain order.
TChoicePicture* TForm_SelectPages::Picture(const QString& Name, QRadioButton* Choice, int Pages, bool Booklet)
{
    auto* picture = new TChoicePicture(this);
    picture->setObjectName(Name);
    // A sheet with its pages, drawn here: the program carries no pictures of its own for it.
    QPixmap pixmap(36, 28);
    // A new pixmap has undefined contents, so it is cleared before the sheet is drawn over part of
    // it.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(0, 2, 35, 24);
        // The boxes share 32 pixels and leave a gap between them: three pages give steps of 10, so
        // they start at 2, 12 and 22, each 8 wide. max keeps a page count of zero from dividing by
        // zero.
        const int w = 32 / std::max(1, Pages);
        for (int i = 0; i < Pages; ++i) {
            painter.setBrush(Booklet && i % 2 ? QColor(179, 138, 0) : QColor(220, 220, 220));
            painter.drawRect(2 + i * w, 4, w - 2, 20);
        }
    }
    picture->setPixmap(pixmap);
    picture->setCursor(Qt::PointingHandCursor);
    // click() is used rather than setChecked() because only it emits clicked, the signal that
    // Recompute is connected to.
    connectCommand(picture, &TChoicePicture::clicked, Choice, [Choice] { Choice->click(); });
    return picture;
}

// The layout of the pages: in order or as a booklet, pages a sheet and the range.
void TForm_SelectPages::buildLayoutBox()
{
    GroupBox1 = new QGroupBox(u"Układ stron"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto* g1 = new QGridLayout(GroupBox1);
    // Radio buttons exclude each other among those with the same parent. Giving each group box its
    // own buttons makes three independent choices; with the dialog as their common parent only one
    // of all eight could be on.
    rb_SeqPage = new QRadioButton(u"Po kolei"_s, GroupBox1);
    rb_SeqPage->setObjectName(u"rb_SeqPage"_s);
    rb_SeqPage->setChecked(true);
    rb_BookletSingle = new QRadioButton(u"Po jednej stonie kartki"_s, GroupBox1);
    rb_BookletSingle->setObjectName(u"rb_BookletSingle"_s);
    rb_bookletDouble = new QRadioButton(u"Po obu stonach kartki"_s, GroupBox1);
    rb_bookletDouble->setObjectName(u"rb_bookletDouble"_s);
    g1->addWidget(Banner(u" ZWYKŁE UŁOŻENIE"_s, GroupBox1), 0, 0, 1, 2);
    g1->addWidget(Picture(u"Image3"_s, rb_SeqPage, 2, false), 1, 0);
    g1->addWidget(rb_SeqPage, 1, 1);
    g1->addWidget(Banner(u" BROSZURA"_s, GroupBox1), 2, 0, 1, 2);
    g1->addWidget(Picture(u"Image4"_s, rb_BookletSingle, 2, true), 3, 0);
    g1->addWidget(rb_BookletSingle, 3, 1);
    g1->addWidget(Picture(u"Image5"_s, rb_bookletDouble, 4, true), 4, 0);
    g1->addWidget(rb_bookletDouble, 4, 1);
    auto* perSheet = new QLabel(u"Ilość stron dokumentu\r\nna stronie kartki:"_s, GroupBox1);
    perSheet->setText(perSheet->text().replace(u"\r\n"_s, u"\n"_s));
    e_PagesPerSheet = NumberEdit(u"e_PagesPerSheet"_s, GroupBox1);
    // The limits and the starting value are set before the constructor connects OnChange, so they
    // do not start a recomputation.
    e_PagesPerSheet->SetMin(1);
    e_PagesPerSheet->SetMax(10);
    e_PagesPerSheet->SetValue(1);
    g1->addWidget(perSheet, 0, 2);
    g1->addWidget(e_PagesPerSheet, 0, 3);
    auto* from = new QLabel(u"Strony dokumentu od"_s, GroupBox1);
    e_PageStart = NumberEdit(u"e_PageStart"_s, GroupBox1);
    auto* to = new QLabel(u"do"_s, GroupBox1);
    e_PageStop = NumberEdit(u"e_PageStop"_s, GroupBox1);
    g1->addWidget(from, 2, 2);
    g1->addWidget(e_PageStart, 2, 3);
    g1->addWidget(to, 3, 2);
    g1->addWidget(e_PageStop, 3, 3);
}

// Ascending or descending.
void TForm_SelectPages::buildSortingBox()
{
    GroupBox2 = new QGroupBox(u"Sortowanie"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    auto* g2 = new QGridLayout(GroupBox2);
    rb_Sequential = new QRadioButton(u"Rosnąco"_s, GroupBox2);
    rb_Sequential->setObjectName(u"rb_Sequential"_s);
    rb_Sequential->setChecked(true);
    rb_reSequential = new QRadioButton(u"Malejąco"_s, GroupBox2);
    rb_reSequential->setObjectName(u"rb_reSequential"_s);
    g2->addWidget(Picture(u"Image1"_s, rb_Sequential, 3, false), 0, 0);
    g2->addWidget(rb_Sequential, 0, 1);
    g2->addWidget(Picture(u"Image2"_s, rb_reSequential, 3, false), 1, 0);
    g2->addWidget(rb_reSequential, 1, 1);
}

// In order, odd pages first, or odd pages first and even ones reversed.
void TForm_SelectPages::buildPrintingBox()
{
    GroupBox3 = new QGroupBox(u"Sposób drukowania"_s, this);
    GroupBox3->setObjectName(u"GroupBox3"_s);
    auto* g3 = new QGridLayout(GroupBox3);
    rb_SeqPrint = new QRadioButton(u"Po kolei"_s, GroupBox3);
    rb_SeqPrint->setObjectName(u"rb_SeqPrint"_s);
    rb_SeqPrint->setChecked(true);
    rb_SeqPrint->setToolTip(u"Drukowanie od początku do końca"_s);
    rb_SeqRectoFirst = new QRadioButton(u"Najpierw nieparzyste"_s, GroupBox3);
    rb_SeqRectoFirst->setObjectName(u"rb_SeqRectoFirst"_s);
    rb_SeqRectoFirst->setToolTip(u"Drukowanie najpierw stron nieparzystych,\npo przerwie parzystych"_s);
    rb_SeqRectoFirstRev = new QRadioButton(u"Najpierw nieparzyste a parzyste odwrotnie"_s, GroupBox3);
    rb_SeqRectoFirstRev->setObjectName(u"rb_SeqRectoFirstRev"_s);
    rb_SeqRectoFirstRev->setToolTip(
        u"Drukowanie najpierw stron nieparzystych,\npo przerwie parzystych w odwrotnej kolejności"_s);
    g3->addWidget(Picture(u"Image6"_s, rb_SeqPrint, 2, false), 0, 0);
    g3->addWidget(rb_SeqPrint, 0, 1);
    g3->addWidget(Picture(u"Image8"_s, rb_SeqRectoFirst, 2, true), 1, 0);
    g3->addWidget(rb_SeqRectoFirst, 1, 1);
    g3->addWidget(Picture(u"Image9"_s, rb_SeqRectoFirstRev, 2, true), 2, 0);
    g3->addWidget(rb_SeqRectoFirstRev, 2, 1);
}

TForm_SelectPages::TForm_SelectPages(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_SelectPages"_s);
    setWindowTitle(u"Wybór metody sortowania stron"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(517, 436);
    SetOwnerWindow(this, QApplication::activeWindow());

    auto* top = new QVBoxLayout(this);

    buildLayoutBox();
    top->addWidget(GroupBox1);

    auto* row = new QHBoxLayout;
    buildSortingBox();
    row->addWidget(GroupBox2);

    buildPrintingBox();
    row->addWidget(GroupBox3);
    top->addLayout(row);

    auto* result = new QHBoxLayout;
    result->addWidget(new QLabel(u"Wynik:"_s, this));
    e_Pages = new QLineEdit(this);
    e_Pages->setObjectName(u"e_Pages"_s);
    e_Pages->setAlignment(Qt::AlignRight);
    result->addWidget(e_Pages, 1);
    top->addLayout(result);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(u"Zastosuj"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"Anuluj"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // clicked comes from the user or from click(), not from setChecked(), so a button checked in
    // code needs its own call to Recompute.
    for (QRadioButton* rb : {rb_SeqPage, rb_BookletSingle, rb_bookletDouble, rb_Sequential, rb_reSequential,
                             rb_SeqPrint, rb_SeqRectoFirst, rb_SeqRectoFirstRev})
        connectCommand(rb, &QRadioButton::clicked, this, &TForm_SelectPages::Recompute);
    connectCommand(e_PagesPerSheet, &TSpinFloatEdit::OnChange, this, &TForm_SelectPages::PagesPerSheetChange);
    connectCommand(e_PageStart, &TSpinFloatEdit::OnChange, this, [this] { PageRangeChange(e_PageStart); });
    connectCommand(e_PageStop, &TSpinFloatEdit::OnChange, this, [this] { PageRangeChange(e_PageStop); });
}

// Packs the three groups into one number: the layout gives 1, 2 or 4, descending order adds 32,
// and odd pages first adds 8, or 16 with the even ones reversed. A two-sided booklet, descending,
// odd pages first is 4 + 32 + 8 = 44. The largest sum is 52, so it fits the quint8 that Recompute
// passes on. Plain sequential printing adds nothing.
int TForm_SelectPages::Flags() const
{
    int flags = 0;
    if (rb_bookletDouble->isChecked())
        flags = 4;
    else if (rb_BookletSingle->isChecked())
        flags = 2;
    else if (rb_SeqPage->isChecked())
        flags = 1;
    if (rb_reSequential->isChecked())
        flags += 32;
    if (rb_SeqRectoFirst->isChecked())
        flags += 8;
    if (rb_SeqRectoFirstRev->isChecked())
        flags += 16;
    return flags;
}

void TForm_SelectPages::Recompute()
{
    // Converting a NaN, an infinity or an out-of-range value to int is undefined, so the first two
    // become 0 and the rest is clamped before the cast.
    const auto whole = [](const TSpinFloatEdit* E) {
        const long double v = E->Value();
        return std::isfinite(double(v)) ? int(std::clamp<long double>(v, INT_MIN, INT_MAX)) : 0;
    };
    // Clamped to what quint16 holds; otherwise the cast below would wrap, and -1 would turn into
    // 65535.
    const int perSheet = std::clamp(whole(e_PagesPerSheet), 0, 0xFFFF);
    QString text;
    BuildPageOrder(quint16(perSheet), quint8(Flags()), whole(e_PageStart), text, whole(e_PageStop));
    // The texts -1 and -2 are not page sets, and the result line is left blank for them. Any other
    // answer replaces what the line held, including an edit made by hand.
    e_Pages->setText(text == u"-1"_s || text == u"-2"_s ? QString() : text);
}

void TForm_SelectPages::PagesPerSheetChange()
{
    if (FChanging)
        return;
    // SetValue below can raise OnChange again; the flag makes that nested call return at once, so
    // there is one Recompute at the end, with the corrected value.
    FChanging = true;
    const long double v = e_PagesPerSheet->Value();
    if (!std::isfinite(double(v))) {
        AppMessageBox(u"Na stronie kartki może być jedna strona dokumentu lub 2, 4, 6, 8 lub 10."_s, u"Uwaga !"_s,
                      Questions::Button::Ok, Questions::Kind::Information);
        e_PagesPerSheet->SetValue(1);
    } else if (v != 0) {
        e_PagesPerSheet->SetValue(std::trunc(v));
    }
    FChanging = false;
    Recompute();
}

// Serves both ends of the range. It shares FChanging with PagesPerSheetChange, so while one field
// is being corrected the handlers of all three stay quiet. A value that is not finite is left in
// the field and counts as 0 in Recompute.
void TForm_SelectPages::PageRangeChange(TSpinFloatEdit* Edit)
{
    if (FChanging)
        return;
    FChanging = true;
    const long double v = Edit->Value();
    if (v != 0 && std::isfinite(double(v)))
        Edit->SetValue(std::trunc(v));
    FChanging = false;
    Recompute();
}

bool SelectPageOrder(int FirstPage, int LastPage, QString& PagesText)
{
    TForm_SelectPages dialog;
    // The limits go in before the values, so the first and last page are set into fields that
    // already allow them.
    dialog.e_PageStart->SetMin(FirstPage);
    dialog.e_PageStop->SetMin(FirstPage);
    dialog.e_PageStart->SetMax(LastPage);
    dialog.e_PageStop->SetMax(LastPage);
    dialog.e_PageStart->SetValue(FirstPage);
    dialog.e_PageStop->SetValue(LastPage);
    // Comes after the number fields, because setting those can run Recompute and overwrite the
    // result line; the caller's text has to be the last one written.
    dialog.e_Pages->setText(PagesText == u"-1"_s || PagesText == u"-2"_s ? QString() : PagesText);
    const bool ok = dialog.exec() == QDialog::Accepted;
    PagesText = dialog.e_Pages->text();
    return ok;
}
