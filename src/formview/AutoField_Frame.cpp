/*
 * Builds and lays out a panel with the sub-fields linked to MainField: for each a caption if it
 * has one, an edit or check box, and a toolbar if the manager gives it buttons. AfterCreate starts
 * it: RefreshToolbar creates or reuses the widgets and records them in FRows, then DoResize wraps
 * captions, stacks the rows and fits the frame to its parents. FRows order is the order on screen.
 * The object name "S_" plus symbol leads from a control back to its field. FBuilding and FResizing
 * keep RefreshToolbar and DoResize from running inside work that could trigger them again.
 */
#include "formview/AutoField_Frame.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/FieldToolbar_Frame.h"

namespace {

// Field and kind together are the key of a row, so one field can own a caption, an input control
// and a toolbar. The layout also reads the kind to choose gaps, and b_NextClick to find the input
// controls.
const QString kLabel = QStringLiteral("TLabel");
const QString kEdit = QStringLiteral("TEdit");
const QString kCheckBox = QStringLiteral("TCheckBox");
const QString kToolbar = QStringLiteral("TFrame_FieldToolbar");
const QColor clMaroon(128, 0, 0);
constexpr int kBorderWidth = 3;

// The smallest client size up the parent chain.
QSize smallestParentClient(const QWidget* W)
{
    // Width and height are narrowed separately and may come from different parents: 800x300 inside
    // 500x600 gives 500x300. The walk includes the first window and stops there. Without a parent
    // the result stays INT_MAX, so SizeFrame asks for a parent first.
    QSize S(INT_MAX, INT_MAX);
    for (const QWidget* P = W->parentWidget(); P; P = P->parentWidget()) {
        const QSize C = P->contentsRect().size();
        S = QSize(std::min(S.width(), C.width()), std::min(S.height(), C.height()));
        if (P->isWindow())
            break;
    }
    return S;
}

// One past the last pixel row, unlike QRect::bottom(), which is one less.
int bottomOf(const QWidget* W)
{
    return W->y() + W->height();
}

int rightOf(const QWidget* W)
{
    return W->x() + W->width();
}

} // namespace

// --- TAddList -----------------------------------------------------------------------

int TAddList::Add(QWidget* Control, TFormulField* Field, int Index, const QString& Kind)
{
    // A field and kind already listed keep their row, and Control and Index are then ignored. This
    // lets RefreshToolbar call Add on every rebuild without making duplicates.
    if (const int Found = IndexOf(Field, Kind); Found >= 0)
        return Found;
    TRAddList Row{Control, Field, Kind};
    // A negative index, or one at or past the end, appends.
    if (Index < 0 || Index >= Count()) {
        m_rows.push_back(Row);
        return Count() - 1;
    }
    m_rows.insert(m_rows.begin() + Index, Row);
    return Index;
}

QWidget* TAddList::FindControl(const TFormulField* Field, const QString& Kind) const
{
    const int I = IndexOf(Field, Kind);
    return I < 0 ? nullptr : m_rows[size_t(I)].Control.data();
}

int TAddList::IndexOfControl(const QWidget* Control) const
{
    for (int I = 0; I < Count(); ++I)
        if (m_rows[size_t(I)].Control == Control)
            return I;
    return -1;
}

int TAddList::IndexOf(const TFormulField* Field, const QString& Kind) const
{
    for (int I = 0; I < Count(); ++I)
        if (m_rows[size_t(I)].Field == Field && m_rows[size_t(I)].Kind == Kind)
            return I;
    return -1;
}

// Takes out the row only; the widget stays alive and deleting it is up to the caller.
void TAddList::Remove(const QWidget* Control)
{
    if (const int I = IndexOfControl(Control); I >= 0)
        m_rows.erase(m_rows.begin() + I);
}

// --- TFrame_AutoField ------------------------------------------------------------------

TFrame_AutoField::TFrame_AutoField(QWidget* AOwner) : TFrame_FormulField(AOwner)
{
    resize(317, height());
    Shape1->hide();
    Shape1->PenColor = QColor(Qt::blue);
    Shape1->Rounded = false;

    P_Background = new QFrame(this);
    P_Background->setObjectName(QStringLiteral("P_Background"));
    P_Background->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P_Background->setLineWidth(kBorderWidth);
    P_Background->setAutoFillBackground(true);
    QPalette Pal = P_Background->palette();
    Pal.setColor(QPalette::Window, clMaroon);
    P_Background->setPalette(Pal);

    l_Caption = new QLabel(P_Background);
    l_Caption->setObjectName(QStringLiteral("l_Caption"));
    l_Caption->setAutoFillBackground(true);
    l_Caption->setWordWrap(true);
    QPalette CapPal = l_Caption->palette();
    CapPal.setColor(QPalette::Window, clMaroon);
    CapPal.setColor(QPalette::WindowText, Qt::white);
    l_Caption->setPalette(CapPal);
    QFont CapFont(QStringLiteral("Arial"));
    CapFont.setPixelSize(11);
    CapFont.setBold(true);
    l_Caption->setFont(CapFont);

    b_Next = new QToolButton(P_Background);
    b_Next->setObjectName(QStringLiteral("b_Next"));
    b_Next->setText(QStringLiteral("Dalej >"));
    b_Next->resize(51, 19);
    // The button takes no focus when clicked, so b_NextClick decides where the focus goes.
    b_Next->setFocusPolicy(Qt::NoFocus);
    QFont NextFont(QStringLiteral("Arial"));
    NextFont.setPixelSize(13);
    b_Next->setFont(NextFont);
    connectCommand(b_Next, &QToolButton::clicked, this, &TFrame_AutoField::b_NextClick);

    b_Close2 = new QToolButton(P_Background);
    b_Close2->setObjectName(QStringLiteral("b_Close2"));
    b_Close2->setText(QStringLiteral("X"));
    b_Close2->resize(15, 14);
    b_Close2->setFocusPolicy(Qt::NoFocus);
    // Posted rather than sent, so the stop message is handled after the click handler has
    // returned. Qt owns the event once it is posted.
    connectCommand(b_Close2, &QToolButton::clicked, this, [this] {
        QCoreApplication::postEvent(this, new TFrameMessageEvent(TFrameMessageEvent::fmStopEdit));
    });

    // These two drag surfaces exist from the start; RefreshToolbar adds the filter to the other
    // two when it creates the scroll area.
    for (QWidget* W : {static_cast<QWidget*>(P_Background), static_cast<QWidget*>(l_Caption)})
        W->installEventFilter(this);
    LayoutBackground();
}

TFrame_AutoField::~TFrame_AutoField()
{
    // The child widgets outlive this body, as QWidget's destructor deletes them, so the filters
    // come off while this object is still whole. FRowsParent is null if the rows were never built.
    for (QWidget* W : {static_cast<QWidget*>(P_Background), static_cast<QWidget*>(l_Caption), FRowsParent})
        if (W)
            W->removeEventFilter(this);
    if (FRowsBox)
        FRowsBox->viewport()->removeEventFilter(this);
}

void TFrame_AutoField::AfterCreate()
{
    FRows.Clear();
    if (!MainField)
        return;
    FDocument = MainField->FormulData();
    if (!FDocument)
        return;
    // The caption text comes before the layout because LayoutBackground gives an empty caption no
    // height, and the rows must exist before DoResize can measure them.
    l_Caption->setText(QStringLiteral("Podpola do poz.") + MainField->GetNumberText());
    RefreshToolbar();
    LoadValues();
    DoResize();
}

// --- fields of the rows ------------------------------------------------------------------

TFormulField* TFrame_AutoField::FieldByName(const QString& Name) const
{
    // Undoes the naming done in RefreshToolbar: "S_P12" looks up the symbol "P12". Other names,
    // such as a toolbar's, which begins with "T", give null.
    const QString Prefix = QStringLiteral("S_");
    if (!FDocument || !Name.startsWith(Prefix))
        return nullptr;
    return FDocument->Fields().FindField(Name.mid(Prefix.size()), QString(), false, false, true);
}

TFormulField* TFrame_AutoField::GetCurrentField()
{
    QWidget* Focus = QApplication::focusWidget();
    return Focus ? FieldByName(Focus->objectName()) : nullptr;
}

bool TFrame_AutoField::GetHelpExec()
{
    TFormulField* Field = GetCurrentField();
    if (!Field || !Manager || !HasToolbarButton(Manager->GetToolbarButtons(Field), tbHelp))
        return false;
    Manager->ExecToolbarButton(this, tbHelp, Field);
    return true;
}

void TFrame_AutoField::AutoToolbarClick(TFrame_FieldToolbar* Sender, int Tag)
{
    if (!Manager || !Manager->HasEditor() || !Sender)
        return;
    // The field set on the toolbar comes first; without one, the name of the control it serves is
    // used.
    TFormulField* Field = Sender->Field();
    if (!Field && Sender->Control())
        Field = FieldByName(Sender->Control()->objectName());
    if (Field)
        Manager->ExecToolbarButton(Sender, Tag, Field);
}

// --- building the rows ---------------------------------------------------------------------

std::vector<std::pair<TFormulField*, bool>> TFrame_AutoField::OrderSubFields() const
{
    // The flag is false for fields reached by walking between neighbours in the document and true
    // for linked fields the walk did not reach.
    std::vector<std::pair<TFormulField*, bool>> List;
    TFormulField* Master = MainField;
    if (!Master || !FDocument)
        return List;
    const QList<TFormulField*> NoExclusion;
    auto Next = [&](const TFormulField* F) {
        return FDocument->FindNextField(F->Symbol(), F->SubSymbol(), false, NoExclusion, true, true);
    };
    auto Prior = [&](const TFormulField* F) {
        return FDocument->FindPriorField(F->Symbol(), F->SubSymbol(), false, NoExclusion, true, true);
    };
    auto InGroup = [&](const TFormulField* F) { return F && (F == Master || F->LinkedTo() == Master); };
    // The main field gets a row only if it is in its own list of linked fields. InGroup accepts it
    // regardless, but only to choose where the walk starts; Member, which guards the walk itself,
    // is the stricter test.
    const bool MasterListsItself = Master->IndexOfLinkedField(Master) >= 0;
    auto Member = [&](const TFormulField* F) {
        return F && (F->LinkedTo() == Master || (F == Master && MasterListsItself));
    };
    auto Listed = [&](const TFormulField* F) {
        return std::any_of(List.begin(), List.end(), [F](const auto& E) { return E.first == F; });
    };

    TFormulField* Current = nullptr;
    // The walk starts at the first linked field that has a neighbour from the group. If there is
    // none, the list is filled by the last loop alone, in linked order.
    for (int I = 0; I < Master->LinkedFieldCount() && !Current; ++I) {
        TFormulField* L = Master->GetLinkedField(I);
        if (InGroup(Next(L)) || InGroup(Prior(L)))
            Current = L;
    }
    if (Current) {
        List.push_back({Current, false});
        int LastIndex = 0;
        for (;;) {
            // Goes forward as far as members follow each other. The Listed test also ends the loop
            // if the search comes back to a field already taken.
            for (TFormulField* N = Next(Current); Member(N) && !Listed(N); N = Next(Current)) {
                List.push_back({N, false});
                LastIndex = int(List.size()) - 1;
                Current = N;
            }
            TFormulField* P = Prior(Current);
            if (!Member(P) || Listed(P))
                break;
            // Say A, B, C are neighbours and C starts: nothing follows it, so B goes in at 0,
            // giving B, C. The forward loop then finds C already listed, A goes in at 0, and the
            // result is A, B, C.
            List.insert(List.begin() + LastIndex, {P, false});
            Current = P;
        }
    }
    for (int I = 0; I < Master->LinkedFieldCount(); ++I) {
        TFormulField* L = Master->GetLinkedField(I);
        if (!Listed(L))
            List.push_back({L, true});
    }
    return List;
}

int TFrame_AutoField::EditWidth(const QWidget* Edit) const
{
    // No field rectangle (no editor yet): an edit of no width would be lost.
    return FieldRect.width() > 0 ? FieldRect.width() : Edit->sizeHint().width();
}

void TFrame_AutoField::SetEditFont(QLineEdit* Edit)
{
    QFont F(QStringLiteral("Arial"));
    // Three quarters of the field's height, rounded up by the integer division: 20 gives 15 and 22
    // gives 17. Without a height the frame's own font is enlarged, 13 to 17. The lower limit of 1
    // is there because Qt refuses a pixel size of 0 or less.
    const int H = FieldRect.height();
    if (H != 0)
        F.setPixelSize(std::max(1, H - H / 4));
    else
        F.setPixelSize(std::max(1, int(std::lround(QFontInfo(font()).pixelSize() * 1.3))));
    Edit->setFont(F);
}

void TFrame_AutoField::RefreshToolbar()
{
    // EditEnter sets the flag while the base class handles an edit gaining focus, so the rows are
    // not rebuilt around that edit.
    if (FBuilding)
        return;
    // Given back at the end if the rebuild moved the focus. The QPointer turns null if that widget
    // is deleted meanwhile.
    QPointer<QWidget> HadFocus = QApplication::focusWidget();
    if (!FRowsBox) {
        FRowsBox = new QScrollArea(P_Background);
        FRowsBox->setObjectName(QStringLiteral("RowsBox"));
        FRowsBox->setFrameShape(QFrame::NoFrame);
        // SizeFrame sets the size of the content itself; a resizable widget would be stretched to
        // the viewport instead.
        FRowsBox->setWidgetResizable(false);
        FRowsBox->setFocusPolicy(Qt::NoFocus);
        FRowsParent = new QWidget;
        FRowsParent->setAutoFillBackground(true);
        QPalette Pal = FRowsParent->palette();
        Pal.setColor(QPalette::Window, Qt::white);
        FRowsParent->setPalette(Pal);
        FRowsBox->setWidget(FRowsParent);
        FRowsBox->viewport()->installEventFilter(this);
        FRowsParent->installEventFilter(this);
        // Inside the rows' parent the button scrolls with the rows. Changing the parent hides a
        // widget, hence the show() after it.
        b_Next->setParent(FRowsParent);
        b_Next->show();
        LayoutBackground();
        FRowsBox->show();
    }

    // These vertical positions are provisional: LayoutRows stacks the rows again, but keeps the x
    // set here.
    int Y = 10;
    const int X = 10;
    for (const auto& [Field, Marked] : OrderSubFields()) {
        if (!Field->LinkName().isEmpty()) {
            auto* Label = qobject_cast<QLabel*>(FRows.FindControl(Field, kLabel));
            if (!Label)
                Label = new QLabel(FRowsParent);
            Label->setParent(FRowsParent);
            // A caption the layout has wrapped to the box stays so: a rebuild after the
            // frame's own resize would otherwise unwrap it past the box's edge.
            if (Label->text() != Field->LinkName() || !Label->wordWrap()) {
                Label->setText(Field->LinkName());
                Label->setWordWrap(false);
                Label->adjustSize();
            }
            Label->move(X, Y);
            Label->show();
            FRows.Add(Label, Field, -1, kLabel);
            Y += Label->height() + 3;
        }

        const bool Switch = Field->Kind() == fkSwitch;
        const QString Kind = Switch ? kCheckBox : kEdit;
        // An existing control is reused, so a rebuild does not replace the widget the user is
        // typing in.
        QWidget* Control = FRows.FindControl(Field, Kind);
        if (!Control) {
            if (Switch) {
                Control = new QCheckBox(FRowsParent);
            } else {
                auto* Edit = new QLineEdit(FRowsParent);
                // The font must be set before the size hint is read below, as the edit's height
                // depends on it.
                SetEditFont(Edit);
                Control = Edit;
            }
        }
        FRows.Add(Control, Field, -1, Kind);
        Control->setParent(FRowsParent);
        Control->move(X, Y);
        if (!Switch) {
            Control->resize(EditWidth(Control), Control->sizeHint().height());
        } else {
            Control->adjustSize();
        }
        WireControl(Control);
        // FieldByName and SetFocus rely on this exact prefix and symbol; change them together.
        Control->setObjectName(QStringLiteral("S_") + Field->Symbol());
        // Fields outside the walk are skipped by Tab but can still be clicked into.
        if (Marked)
            Control->setFocusPolicy(Qt::ClickFocus);
        Control->show();
        Y += Control->height() + 5;

        if (!Manager)
            continue;
        const TToolbarButtons Buttons = Manager->GetToolbarButtons(Field);
        auto* Bar = qobject_cast<TFrame_FieldToolbar*>(FRows.FindControl(Field, kToolbar));
        if (!Buttons) {
            if (Bar) {
                // The row goes before the widget, because Remove finds it by the widget's pointer.
                FRows.Remove(Bar);
                delete Bar;
            }
            continue;
        }
        if (!Bar)
            Bar = new TFrame_FieldToolbar(FRowsParent);
        Bar->SetControl(Control);
        Bar->setObjectName(QStringLiteral("T") + Field->Symbol());
        Bar->SetButtons(Buttons);
        Bar->setParent(Control->parentWidget());
        Bar->move(Control->x(), Y);
        Bar->SetOnClick([this](TFrame_FieldToolbar* Sender, int Tag) { AutoToolbarClick(Sender, Tag); });
        Bar->setFocusPolicy(Qt::NoFocus);
        Bar->SetField(Field);
        // Placed right after its control, since LayoutRows stacks by list order and looks at the
        // next row's kind to choose the gap.
        FRows.Add(Bar, Field, FRows.IndexOfControl(Control) + 1, kToolbar);
        Bar->show();
        Y += Bar->height() + 1;
    }
    if (HadFocus && HadFocus != QApplication::focusWidget())
        HadFocus->setFocus();
}

// --- layout ----------------------------------------------------------------------------------

void TFrame_AutoField::LayoutBackground()
{
    P_Background->setGeometry(rect());
    const int B = kBorderWidth;
    const int W = std::max(0, width() - 2 * B);
    // heightForWidth gives -1 when a widget's height does not depend on its width; the size hint
    // then serves.
    const int CapH = l_Caption->heightForWidth(W) > 0 ? l_Caption->heightForWidth(W) : l_Caption->sizeHint().height();
    l_Caption->setGeometry(B, B, W, l_Caption->text().isEmpty() ? 0 : CapH);
    b_Close2->move(width() - B - b_Close2->width(), B);
    // The button overlaps the caption's right end and must stay above it.
    b_Close2->raise();
    if (FRowsBox)
        FRowsBox->setGeometry(B, B + l_Caption->height(), W, std::max(0, height() - 2 * B - l_Caption->height()));
}

int TFrame_AutoField::RowsRoom() const
{
    // The maximum viewport size leaves scroll bars out, so the answer does not depend on whether
    // one is showing now. With room of 300x200, content 250 high and a bar 17 wide, 283 remains.
    const QSize Room = FRowsBox->maximumViewportSize();
    const int Bar = FRowsParent->height() > Room.height() ? FRowsBox->verticalScrollBar()->sizeHint().width() : 0;
    return Room.width() - Bar;
}

void TFrame_AutoField::LayoutRows()
{
    if (!FRowsParent || FRows.Count() == 0)
        return;
    int Y = FRows[0].Control ? FRows[0].Control->y() : 10;
    int Lowest = Y;
    int Smallest = INT_MAX;
    for (int I = 0; I < FRows.Count(); ++I) {
        QWidget* C = FRows[I].Control;
        if (!C)
            continue;
        C->move(C->x(), Y);
        if (auto* Label = qobject_cast<QLabel*>(C)) {
            // The room right of the caption, so that it is read whole in the box.
            const int WrapWidth = RowsRoom() - Label->x() - 2 * kBorderWidth;
            // A caption that fits stays on one line. In a box too narrow to leave any width, it is
            // left as it is.
            if (Label->width() > WrapWidth && WrapWidth > 0) {
                Label->setWordWrap(true);
                Label->resize(WrapWidth, Label->heightForWidth(WrapWidth));
            }
            Y += Label->height() + 3;
        } else if (auto* Bar = qobject_cast<TFrame_FieldToolbar*>(C)) {
            Bar->UpdateButtons();
            Y += Bar->height() + 5;
        } else {
            if (auto* Edit = qobject_cast<QLineEdit*>(C)) {
                SetEditFont(Edit);
                Edit->resize(EditWidth(Edit), Edit->sizeHint().height());
            }
            // A control and its toolbar stay 1 pixel apart, and the toolbar adds the 5 pixel gap
            // below itself: an edit 20 high at 10 puts its toolbar at 31, while another row would
            // start at 35.
            const bool BarNext = I + 1 >= FRows.Count() || FRows[I + 1].Kind == kToolbar;
            Y += C->height() + (BarNext ? 1 : 5);
        }
        Lowest = std::max(Lowest, Y);
        Smallest = std::min(Smallest, C->x());
    }
    // INT_MAX means no row had a live control, so the default margin is used.
    b_Next->move(Smallest == INT_MAX ? 10 : Smallest, Lowest + 3);
}

void TFrame_AutoField::SizeFrame()
{
    if (!FRowsParent)
        return;
    const int B = kBorderWidth;
    int W = 0, H = 0;
    for (int I = 0; I < FRows.Count(); ++I)
        if (QWidget* C = FRows[I].Control) {
            W = std::max(W, rightOf(C) + 2 * B);
            H = std::max(H, bottomOf(C) + 10);
        }
    W = std::max(W, rightOf(b_Next) + 2 * B);
    H = std::max(H, bottomOf(b_Next) + 10);
    // The content keeps its full size; only the frame is limited below, and the scroll area covers
    // the difference.
    FRowsParent->resize(W, H);
    if (parentWidget()) {
        const QSize P = smallestParentClient(this);
        // A cut in one direction adds 30 in the other as room for the scroll bar. With content
        // 700x200 in a 500x400 parent, the width becomes 460 and the height 230. The width goes
        // first, so the height check sees the added 30. The floor of 150 wins even over a smaller
        // parent.
        if (W > P.width() - 40) {
            W = std::max(P.width() - 40, 150);
            H += 30;
        }
        if (H > P.height() - 40) {
            H = std::max(P.height() - 40, 150);
            W += 30;
        }
    }
    resize(W + 2 * B, H + l_Caption->height() + 2 * B + 10);
    LayoutBackground();
}

void TFrame_AutoField::DoResize()
{
    // SizeFrame resizes this frame, which leads back here through resizeEvent; the flag ends that
    // recursion.
    if (FResizing)
        return;
    FResizing = true;
    // Captions are unwrapped first so that their natural width is measured; otherwise a panel once
    // narrowed would not widen again.
    for (int I = 0; I < FRows.Count(); ++I)
        if (auto* Label = qobject_cast<QLabel*>(FRows[I].Control.data())) {
            Label->setWordWrap(false);
            Label->adjustSize();
        }
    // The first pass gives the box the width that LayoutRows wraps captions to. Wrapping changes
    // heights and moves the rows, so the frame has to be sized again.
    SizeFrame();
    LayoutRows();
    SizeFrame();
    if (Manager)
        Manager->UpdateEditorBounds();
    FResizing = false;
}

void TFrame_AutoField::resizeEvent(QResizeEvent* Event)
{
    TFrame_FormulField::resizeEvent(Event);
    LayoutBackground();
    DoResize();
}

void TFrame_AutoField::UpdateFrame()
{
    RefreshToolbar();
    DoResize();
}

void TFrame_AutoField::PlaceFrame()
{
    if (!Manager)
        return;
    // An empty rectangle leaves the last known one in force, and with it the edits' width and
    // font.
    if (const QRect R = Manager->EditorFieldRect(); !R.isEmpty())
        SetFieldRect(R);
    // The rows follow the field's new height.
    DoResize();
}

// --- focus ----------------------------------------------------------------------------------------

void TFrame_AutoField::EditEnter(QWidget* Sender)
{
    // The flag is cleared on the exception path too; left set, it would make every later
    // RefreshToolbar return at once.
    FBuilding = true;
    try {
        TFrame_FormulField::EditEnter(Sender);
    } catch (...) {
        FBuilding = false;
        throw;
    }
    FBuilding = false;
}

// The computed main field is locked only when it is listed beside at least one other linked field.
// If it is the only one, this rule leaves it open, and a true TabResult from the manager lifts the
// lock as well.
bool TFrame_AutoField::FieldIsReadOnly(TFormulField* Field)
{
    if (TFrame_FormulField::FieldIsReadOnly(Field))
        return true;
    // A position that the form computes from its sub-fields (shown as its own
    // last row) is typed through them: the next pass would wipe a typed value.
    return Field == MainField && Field->LinkedFieldCount() > 1 && Field->IndexOfLinkedField(Field) >= 0
        && Field->CalcAssigned() && !(Manager && Manager->TabResult());
}

void TFrame_AutoField::SetFocus()
{
    // Focus already inside the rows is left alone, so the user is not thrown out of the edit in
    // use.
    QWidget* Focus = QApplication::focusWidget();
    if (Focus && FRowsBox && FRowsBox->isAncestorOf(Focus))
        return;
    TFrame_FormulField::SetFocus();
    TFormulField* Edited = GetEditedField();
    if (!Edited)
        return;
    // Prefers the first linked field without a calculation, as that is one to type into. If each
    // of them is calculated, the edited field itself is the target.
    TFormulField* Target = Edited;
    for (int I = 0; I < Edited->LinkedFieldCount(); ++I)
        if (!Edited->GetLinkedField(I)->CalcAssigned()) {
            Target = Edited->GetLinkedField(I);
            break;
        }
    auto* W = findChild<QWidget*>(QStringLiteral("S_") + Target->Symbol());
    // isVisibleTo asks whether the control would show once this frame does, so it also works
    // before the frame is on screen.
    if (W && W->isEnabled() && W->isVisibleTo(this) && W->focusPolicy() != Qt::NoFocus)
        W->setFocus(Qt::OtherFocusReason);
}

void TFrame_AutoField::b_NextClick()
{
    // The Tab is posted from the last usable input, so that it leads on past the rows instead of
    // to the next one among them.
    QWidget* Last = nullptr;
    for (int I = 0; I < FRows.Count(); ++I) {
        QWidget* C = FRows[I].Control;
        if (C && (FRows[I].Kind == kEdit || FRows[I].Kind == kCheckBox) && C->isEnabled() && C->isVisibleTo(this))
            Last = C;
    }
    // An exception raised by the focus change is dropped so that the Tab is still posted.
    try {
        if (Last)
            Last->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    PostTab();
}

// --- dragging by the background, the caption and the empty area ------------------------------------

bool TFrame_AutoField::eventFilter(QObject* Watched, QEvent* Event)
{
    // The scroll area is null until the first RefreshToolbar, hence the test before its viewport
    // is used.
    const bool DragSurface = Watched == P_Background || Watched == l_Caption
        || (FRowsBox && (Watched == FRowsBox->viewport() || Watched == FRowsParent));
    if (DragSurface) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress: {
            auto* M = static_cast<QMouseEvent*>(Event);
            if (M->button() == Qt::LeftButton) {
                FDragging = true;
                // Global coordinates are needed because the frame moves under the mouse, which
                // would shift local ones.
                FDragPoint = M->globalPosition().toPoint();
            }
            break;
        }
        case QEvent::MouseMove:
            if (FDragging) {
                const QPoint P = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
                // Moves by the step since the last event: from (100,100) to (105,98) is 5 right
                // and 2 up. As the drag point is then updated, the same move arriving through a
                // second surface adds nothing.
                move(pos() + (P - FDragPoint));
                FDragPoint = P;
            }
            break;
        case QEvent::MouseButtonRelease:
            FDragging = false;
            break;
        default:
            break;
        }
    }
    // Dragging does not consume the event; the base class still gets it and decides.
    return TFrame_FormulField::eventFilter(Watched, Event);
}
