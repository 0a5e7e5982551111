/*
 * Runs a number field with a fixed prefix and suffix, fed by keys, clipboard, wheel and a two-part
 * spin button. FValue holds the number, the inner edit shows it. What the user types passes the
 * key rules into the text, and textChanged then makes Change parse it back into FValue; steps and
 * setters go the other way, changing FValue or the format first and letting UpdateText rewrite the
 * text. InternalText is above 0 while code sets the text, so that text is not parsed again. The
 * inner edit and the button hold no number: they hand their events to the owner, whose FSpinState
 * and timer drive the repeat.
 */
#include "foundation/controls/USpinFloatEdit.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include "platform/QORError.h"
#include "platform/Questions.h"

namespace {

int mulDiv(int A, int B, int C)
{
    // Half away from zero, as the system's MulDiv rounds.
    const long long N = (long long)A * B;
    // Doubling both sides lets half of C be added without a fraction: for 24 * 9 / 48, N is 216
    // and (432 + 48) / 96 gives 5, from 4.5. The rounding holds only for C above 0.
    const long long Q = (2 * N + (N >= 0 ? C : -C)) / (2LL * C);
    return int(Q);
}

bool isSign(QChar C)
{
    return C == u'+' || C == u'-';
}

} // namespace

// --- TSFEEdit --------------------------------------------------------------------

TSFEEdit::TSFEEdit(TSpinFloatEdit* Owner) : QLineEdit(Owner), FOwner(Owner)
{
    // Dropped text would pass by the key rules.
    setAcceptDrops(false);
}

void TSFEEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    // The caller owns the menu Qt creates here; exec below blocks until it closes, so it lives
    // long enough for its actions.
    std::unique_ptr<QMenu> Menu(createStandardContextMenu());
    // The menu's own cut, paste and delete would pass by the key rules.
    for (QAction* A : Menu->actions()) {
        // The actions are told apart by the object names Qt gives them, as their captions change
        // with the language.
        const QString Name = A->objectName();
        if (Name != u"edit-cut" && Name != u"edit-paste" && Name != u"edit-delete")
            continue;
        // Must come before the new connection: it drops every receiver of triggered, and left in
        // place the edit's own slot would run as well.
        disconnect(A, &QAction::triggered, nullptr, nullptr);
        if (Name == u"edit-cut")
            connectCommand(A, &QAction::triggered, FOwner, &TSpinFloatEdit::Cut);
        else if (Name == u"edit-paste")
            connectCommand(A, &QAction::triggered, FOwner, &TSpinFloatEdit::Paste);
        else
            connectCommand(A, &QAction::triggered, FOwner, [this] {
                // KeyDownDelete deletes nothing itself. True means it refused with a beep; false
                // means the selection is trimmed to the number and del may act on it.
                if (!isReadOnly() && !FOwner->KeyDownDelete(false))
                    del();
            });
    }
    Menu->exec(Event->globalPos());
}

void TSFEEdit::keyPressEvent(QKeyEvent* Event)
{
    // True means the owner took or refused the key; the edit must not see it then, or it would act
    // a second time.
    if (FOwner->EditKey(Event))
        return;
    QLineEdit::keyPressEvent(Event);
}

void TSFEEdit::focusInEvent(QFocusEvent* Event)
{
    // The edit goes first because on focus by Tab it selects its whole text; EditEntered
    // afterwards narrows that to the number, without prefix and suffix.
    QLineEdit::focusInEvent(Event);
    FOwner->EditEntered();
}

void TSFEEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    FOwner->EditLeft();
}

void TSFEEdit::wheelEvent(QWheelEvent* Event)
{
    // Only the sign of the vertical turn counts, so one event is one step whatever its size. A
    // purely sideways turn has 0 here and is left to the edit.
    const int Delta = Event->angleDelta().y();
    if (Delta == 0) {
        QLineEdit::wheelEvent(Event);
        return;
    }
    FOwner->Wheel(Delta < 0, Event->modifiers() & Qt::ControlModifier);
    Event->accept();
}

// --- TSFEButton --------------------------------------------------------------------

TSFEButton::TSFEButton(TSpinFloatEdit* Owner) : QWidget(Owner), FOwner(Owner)
{
    // Tells Qt not to clear the background; this holds only as long as paintEvent fills the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(10, height());
}

// S is about half of W and T about a twenty-fourth. They must differ by an even number, or the two
// bars could not share a centre on whole pixels, so S moves by one when needed. For W = 24, S = 12
// and T = 1 differ by 11, S becomes 13, A = 5 and B = 11: the bars span 5 to 18 and 11 to 12, both
// centred on 11.5.
void TSFEButton::FigureMetrics(int W, int& A, int& S, int& B, int& T)
{
    S = mulDiv(24, W, 48);
    T = mulDiv(4, W, 96);
    if ((S - T) % 2 != 0) {
        if (W / 2.0 >= S)
            ++S;
        else
            --S;
    }
    A = (W - S) / 2;
    B = (W - T) / 2;
}

// Draws a one-pixel frame, with light and dark swapped while pressed, and the figure inside it.
// The frame takes a pixel on each side, hence the width less 2 and the origin at (1, 1); a pressed
// half shifts its figure one more pixel right and down.
void TSFEButton::PaintHalf(QPainter& P, const QRect& R, bool Pressed, bool Plus)
{
    const QPalette& Pal = palette();
    const QColor Light = Pal.color(QPalette::Light);
    const QColor Dark = Pal.color(QPalette::Dark);
    const QColor TopLeft = Pressed ? Dark : Light;
    const QColor BottomRight = Pressed ? Light : Dark;
    P.setPen(TopLeft);
    P.drawLine(R.topLeft(), R.topRight());
    P.drawLine(R.topLeft(), R.bottomLeft());
    P.setPen(BottomRight);
    P.drawLine(R.bottomLeft(), R.bottomRight());
    P.drawLine(R.topRight(), R.bottomRight());

    int A, S, B, T;
    FigureMetrics(R.width() - 2, A, S, B, T);
    const QPoint O = R.topLeft() + QPoint(1, 1) + (Pressed ? QPoint(1, 1) : QPoint(0, 0));
    P.setPen(Qt::NoPen);
    P.setBrush(Pal.color(QPalette::ButtonText));
    if (Plus) {
        // The twelve corners of the plus, clockwise from the top left of the upright bar.
        const QPoint Pts[] = {{B, A}, {B + T, A}, {B + T, B}, {A + S, B}, {A + S, B + T}, {B + T, B + T},
                              {B + T, A + S}, {B, A + S}, {B, B + T}, {A, B + T}, {A, B}, {B, B}};
        QPolygon Poly;
        for (const QPoint& Pt : Pts)
            Poly << O + Pt;
        P.drawPolygon(Poly);
    } else {
        // A QRect built from two points includes both, so the bar is T + 1 pixels high and still
        // shows when T is 0.
        P.drawRect(QRect(O + QPoint(A, B), O + QPoint(A + S, B + T)));
    }
}

void TSFEButton::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Button));
    // States 1 and 2 belong to the upper step, 3 and 4 to the lower. Released makes a held half
    // look raised while the mouse is off it.
    const int State = FOwner->SpinState();
    PaintHalf(P, UpRect, !Released && (State == 1 || State == 2), true);
    PaintHalf(P, DownRect, !Released && (State == 3 || State == 4), false);
}

void TSFEButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // Focus comes before the step, so the stepped value is already written in its editing form,
    // without blanks between thousands.
    if (!FOwner->FEdit->hasFocus())
        FOwner->FEdit->setFocus(Qt::MouseFocusReason);
    const QPoint P = Event->position().toPoint();
    if (UpRect.contains(P))
        FOwner->StartSpin(true);
    else if (DownRect.contains(P))
        FOwner->StartSpin(false);
    Released = false;
    update();
}

void TSFEButton::mouseMoveEvent(QMouseEvent* Event)
{
    // A press that hit neither half leaves the state at 0, and dragging then does nothing.
    const int State = FOwner->SpinState();
    if (State == 0)
        return;
    const QRect& Half = (State == 1 || State == 2) ? UpRect : DownRect;
    const bool Inside = Half.contains(Event->position().toPoint());
    // Acts only when the mouse crosses the edge of the half being held; otherwise each move would
    // restart the timer and the repeat would never come due.
    if (Inside == !Released)
        return;
    FOwner->PauseSpin(!Inside);
}

void TSFEButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FOwner->StopSpin();
    update();
}

// --- TSpinFloatEdit ------------------------------------------------------------------

TSpinFloatEdit::TSpinFloatEdit(QWidget* AOwner) : QWidget(AOwner)
{
    FTimer = new QTimer(this);
    connectCommand(FTimer, &QTimer::timeout, this, &TSpinFloatEdit::SpinTimer);
    FButton = new TSFEButton(this);
    FEdit = new TSFEEdit(this);
    setFocusProxy(FEdit);
    setFocusPolicy(FEdit->focusPolicy());
    connectCommand(FEdit, &QLineEdit::textChanged, this, &TSpinFloatEdit::TextChanged);
    resize(50, 22);
    AdjustSize();
    // A widget not yet shown gets its resize event only when shown, so the children are placed by
    // hand here.
    LayoutButton();
    UpdateText();
}

TSpinFloatEdit::~TSpinFloatEdit() = default;

void TSpinFloatEdit::SetValue(long double X)
{
    // An equal value leaves the text alone, so a half-typed "12," is not rewritten when 12 is set.
    // The limits are not applied here; StepBy, SetMin and SetMax do that.
    if (X == FValue)
        return;
    FValue = X;
    UpdateText();
}

void TSpinFloatEdit::SetMin(long double X)
{
    if (X == FMin)
        return;
    FMin = X;
    // Min and Max both 0 mean no limits. As soon as one differs from 0 both count, so a Min of 10
    // lifts a value of 0 to 10 at once.
    if ((FMin != 0 || FMax != 0) && FValue < FMin)
        SetValue(FMin);
}

void TSpinFloatEdit::SetMax(long double X)
{
    if (X == FMax)
        return;
    FMax = X;
    if ((FMin != 0 || FMax != 0) && FValue > FMax)
        SetValue(FMax);
}

void TSpinFloatEdit::SetDecimal(int V)
{
    // Clamped before the comparison, so 9 counts as 6. Only the display changes: FValue keeps its
    // full precision until the user edits the text.
    V = std::clamp(V, 0, 6);
    if (V == FDecimal)
        return;
    FDecimal = V;
    UpdateText();
}

void TSpinFloatEdit::SetThousandSep(bool V)
{
    if (V == FThousandSep)
        return;
    FThousandSep = V;
    UpdateText();
}

void TSpinFloatEdit::SetPrefix(const QString& V)
{
    if (V == FPrefix)
        return;
    FPrefix = V;
    UpdateText();
}

void TSpinFloatEdit::SetSuffix(const QString& V)
{
    if (V == FSuffix)
        return;
    FSuffix = V;
    UpdateText();
}

void TSpinFloatEdit::SetButtonAlign(TSpinButtonAlign V)
{
    FButtonAlign = V;
    LayoutButton();
}

void TSpinFloatEdit::SetButtonMinHeight(int V)
{
    FButtonMinHeight = V;
    LayoutButton();
}

void TSpinFloatEdit::SetAutoSize(bool V)
{
    FAutoSize = V;
    AdjustSize();
    LayoutButton();
}

bool TSpinFloatEdit::GetReadOnly() const
{
    return FEdit->isReadOnly();
}

void TSpinFloatEdit::SetReadOnly(bool V)
{
    FEdit->setReadOnly(V);
}

void TSpinFloatEdit::StepBy(long double Delta)
{
    long double X = FValue + Delta;
    // Only the limit in the direction of the step is checked: 98 plus 5 with a Max of 100 stops at
    // 100. At the limit X equals FValue and nothing is rewritten.
    if (FMin != 0 || FMax != 0) {
        if (Delta >= 0)
            X = std::min(X, FMax);
        else
            X = std::max(X, FMin);
    }
    if (X != FValue)
        SetValue(X);
}

// Reads digit by digit; once the separator is met, Scale holds the weight of the next digit. "-1
// 234,5" gathers 1234, adds 5 * 0.1 and gives -1234.5. Blanks are skipped anywhere. A sign is
// taken only before the first digit or separator, and a lone "-" reads as 0, so a number can be
// typed sign first.
long double TSpinFloatEdit::ParseNumber(const QString& Text)
{
    long double Result = 0;
    long double Scale = 0;   // 0 while in the integer part
    int Sign = 0;
    bool Started = false;
    for (const QChar C : Text) {
        if (C == u' ' || C == QChar(0x00A0) || C == ThousandSeparator)
            continue;
        if (isSign(C) && !Started) {
            Sign = C == u'-' ? -1 : 1;
            Started = true;
        } else if (C.isDigit() && C.unicode() < 128) {
            const int D = C.unicode() - u'0';
            if (Scale == 0) {
                Result = Result * 10 + D;
            } else {
                Result += D * Scale;
                Scale /= 10;
            }
            Started = true;
        } else if (C == DecimalSeparator && Scale == 0) {
            Scale = 0.1L;
            Started = true;
        } else {
            throw EQORError(QStringLiteral("'%1' nie jest dozwoloną liczbą").arg(Text));
        }
    }
    return Sign < 0 ? -Result : Result;
}

QString TSpinFloatEdit::FormatValue(long double X) const
{
    // QString::number writes a "." in any locale; it is exchanged for DecimalSeparator below.
    QString S = QString::number(double(X), 'f', FDecimal);
    if (S.startsWith(u'-') && S.mid(1).toDouble() == 0)
        S.remove(0, 1);   // no "-0,00"
    QString Int = S;
    QString Frac;
    if (const int Dot = int(S.indexOf(u'.')); Dot >= 0) {
        Int = S.left(Dot);
        Frac = S.mid(Dot + 1);
    }
    // Blanks are put in only while the edit lacks the focus, so they do not get in the way of
    // typing. Working from the right keeps the remaining positions valid: "1234567" becomes "1234
    // 567", then "1 234 567".
    if (FThousandSep && !FEdit->hasFocus()) {
        const bool Neg = Int.startsWith(u'-');
        QString Digits = Neg ? Int.mid(1) : Int;
        for (int I = int(Digits.size()) - 3; I > 0; I -= 3)
            Digits.insert(I, ThousandSeparator);
        Int = Neg ? u'-' + Digits : Digits;
    }
    return Frac.isEmpty() ? Int : Int + DecimalSeparator + Frac;
}

void TSpinFloatEdit::UpdateText()
{
    // Without this the shown text would be parsed back and cut the value: 1.239 with two decimals
    // shows "1,24" and would become 1.24.
    ++InternalText;
    FEdit->setText(FPrefix + FormatValue(FValue) + FSuffix);
    --InternalText;
    if (FEdit->hasFocus()) {
        FEdit->deselect();
        FEdit->setCursorPosition(int(FPrefix.size()));
    }
}

QString TSpinFloatEdit::NumberPart() const
{
    // Prefix and suffix are cut off by length, not by comparing them: with "$" and " kg", "$12,50
    // kg" gives "12,50". The bounds keep the lengths from going negative when the text is shorter
    // than both.
    const QString T = FEdit->text();
    const int P = std::min(int(FPrefix.size()), int(T.size()));
    const int S = std::max(0, std::min(int(FSuffix.size()), int(T.size()) - P));
    return T.mid(P, T.size() - P - S);
}

void TSpinFloatEdit::TextChanged()
{
    // Slots must not let exceptions out into Qt's event handling, so the error ends here as a
    // message. ParseNumber threw before the assignment, so FValue keeps its last good number and
    // OnChange is not sent.
    try {
        Change();
    } catch (const EQORError& E) {
        Questions::message(E.text(), QString(), Questions::Kind::Error);
    }
}

void TSpinFloatEdit::Change()
{
    // Text set by code skips the parsing but still sends OnChange, so the signal also comes when
    // only the format of the number has changed.
    if (InternalText <= 0)
        FValue = ParseNumber(NumberPart());
    Q_EMIT OnChange();
}

// --- selection ---------------------------------------------------------------------

int TSpinFloatEdit::SelStart() const
{
    return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

int TSpinFloatEdit::SelEnd() const
{
    return FEdit->hasSelectedText() ? FEdit->selectionEnd() : FEdit->cursorPosition();
}

// Trims the selection to the number so that an edit cannot eat the prefix or suffix: in "$12,50
// kg" a selection of 0 to 9 becomes 1 to 6. A caret without a selection is left where it is.
void TSpinFloatEdit::ClampSelection()
{
    if (!FEdit->hasSelectedText())
        return;
    const int P = int(FPrefix.size());
    const int NumberEnd = int(FEdit->text().size()) - int(FSuffix.size());
    int S = SelStart();
    int E = SelEnd();
    const bool CaretAtStart = FEdit->cursorPosition() == S && S != E;
    S = std::max(S, P);
    E = std::min(E, NumberEnd);
    if (E < S)
        E = S;
    // A negative length puts the caret at the left end, so Shift with the arrows goes on extending
    // from the same side.
    if (CaretAtStart)
        FEdit->setSelection(E, S - E);
    else
        FEdit->setSelection(S, E - S);
}

// Leaves FValue alone: the caller sets it beforehand or follows with an edit that is parsed.
// Setting the text moves the caret to the end, so it is placed afterwards.
void TSpinFloatEdit::SetTextInternally(const QString& Text, int Caret)
{
    ++InternalText;
    FEdit->setText(Text);
    --InternalText;
    FEdit->setCursorPosition(Caret);
}

// --- keys ------------------------------------------------------------------------------

bool TSpinFloatEdit::EditKey(QKeyEvent* Event)
{
    if (FEdit->isReadOnly())
        return false;
    // Shortcuts are tested before single keys because Shift+Delete is also a cut shortcut on some
    // platforms.
    if (Event->matches(QKeySequence::Cut)) {
        Cut();
        return true;
    }
    if (Event->matches(QKeySequence::Paste)) {
        Paste();
        return true;
    }
    if (Event->matches(QKeySequence::Copy))
        return false;
    if (Event->key() == Qt::Key_Delete)
        return KeyDownDelete(Event->modifiers() & Qt::ShiftModifier);
    if (Event->key() == Qt::Key_Backspace)
        return KeyPressChar(QChar(8));
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        return KeyPressChar(QChar(13));
    const QString Text = Event->text();
    if (Text.size() != 1 || Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;   // navigation and other keys of the edit itself
    if (!Text[0].isPrint())
        return false;
    return KeyPressChar(Text[0]);
}

bool TSpinFloatEdit::KeyPressChar(QChar Ch)
{
    const QChar Backspace(8), Enter(13);
    // Either key gives the decimal separator, so the numeric pad works whichever of the two it
    // sends.
    if (Ch == u',' || Ch == u'.')
        Ch = DecimalSeparator;
    const bool Digit = Ch.isDigit() && Ch.unicode() < 128;
    const bool Allowed = Ch == Backspace || Ch == Enter || isSign(Ch) || Digit || Ch == DecimalSeparator;
    auto Refuse = [] {
        QApplication::beep();
        return true;
    };
    if (!Allowed)
        return Refuse();
    const int P = int(FPrefix.size());
    const int NumberEnd = int(FEdit->text().size()) - int(FSuffix.size());
    if (Ch != Enter) {
        // Keeps the caret out of the fixed parts: before the number's start or past its end
        // nothing may be typed, and Backspace right at the start would eat the prefix.
        if (SelEnd() < P || (Ch == Backspace && SelEnd() == P) || SelStart() > NumberEnd)
            return Refuse();
    }
    if (Ch == Backspace || Digit) {
        ClampSelection();
        if (Ch == Backspace)
            FEdit->backspace();
        else
            FEdit->insert(QString(Ch));
        return true;
    }
    if (Ch == Enter) {
        // Enter writes the value afresh in full format, so "12,5" turns into "12,50" with two
        // decimals. The edit never sees the key, so its returnPressed does not fire.
        UpdateText();
        return true;
    }
    if (isSign(Ch)) {
        const QString T = FEdit->text();
        // A sign is taken right after the prefix if none stands there, or over a selection
        // covering the old one; anywhere else ParseNumber would reject the text.
        const bool HasSign = P < T.size() && P < NumberEnd && isSign(T[P]);
        const bool AfterPrefix = !FEdit->hasSelectedText() && FEdit->cursorPosition() == P && !HasSign;
        const bool CoversSign = HasSign && SelStart() <= P && SelEnd() > P;
        if (!AfterPrefix && !CoversSign)
            return Refuse();
        FEdit->insert(QString(Ch));
        return true;
    }
    // The decimal separator: one only, moved to where it is typed.
    const QString T = FEdit->text();
    // Searched from the end of the prefix and checked against the number's end, so separators
    // inside the fixed parts do not count. One inside the selection needs no removal, as the
    // insertion replaces it.
    const int Old = int(T.indexOf(DecimalSeparator, P));
    if (Old >= 0 && Old < NumberEnd && !(Old >= SelStart() && Old < SelEnd())) {
        int S = SelStart();
        int E = SelEnd();
        if (S > Old)
            --S;
        if (E > Old)
            --E;
        // Removed without parsing, then the new one is inserted and parsed, so the text never
        // holds two. In "1,234" with the caret at 4, the old one goes, the caret moves to 3 and
        // the result is "123,4".
        SetTextInternally(QString(T).remove(Old, 1), S);
        if (E > S)
            FEdit->setSelection(S, E - S);
    }
    ClampSelection();
    FEdit->insert(QString(Ch));
    return true;
}

// Refuses a deletion that would fall in the prefix or, for a bare caret at the number's end, take
// the suffix's first character. False hands the deletion back to the edit.
bool TSpinFloatEdit::KeyDownDelete(bool Shift)
{
    const int P = int(FPrefix.size());
    const int NumberEnd = int(FEdit->text().size()) - int(FSuffix.size());
    const bool Sel = FEdit->hasSelectedText();
    if (SelEnd() < P || (SelEnd() == P && Sel) || (!Sel && SelStart() >= NumberEnd)) {
        QApplication::beep();
        return true;
    }
    if (!Shift)
        ClampSelection();
    return false;
}

// --- focus, wheel, cut and paste -------------------------------------------------------------

void TSpinFloatEdit::EditEntered()
{
    UpdateText();
    if (FAutoSelect) {
        const int P = int(FPrefix.size());
        FEdit->setSelection(P, int(FEdit->text().size()) - P - int(FSuffix.size()));
    }
}

void TSpinFloatEdit::EditLeft()
{
    UpdateText();
}

void TSpinFloatEdit::Wheel(bool Down, bool Ctrl)
{
    const long double Step = Ctrl ? MaxIncrement : Increment;
    StepBy(Down ? -Step : Step);
}

void TSpinFloatEdit::Cut()
{
    // The clipboard gets the selection as shown, prefix and suffix included; only the part within
    // the number is then removed from the text.
    if (!FEdit->hasSelectedText())
        return;
    QApplication::clipboard()->setText(FEdit->selectedText());
    ClampSelection();
    const int S = SelStart();
    QString T = FEdit->text();
    T.remove(S, SelEnd() - S);
    const int P = int(FPrefix.size());
    try {
        FValue = ParseNumber(T.mid(P, T.size() - P - FSuffix.size()));
    } catch (const EQORError&) {
        QApplication::beep();
        return;
    }
    // FValue is set before the text, because setting the text sends OnChange and its receivers
    // should find the new value.
    SetTextInternally(T, S);
}

void TSpinFloatEdit::Paste()
{
    ClampSelection();
    int Caret = SelStart();
    QString T = FEdit->text();
    T.remove(Caret, SelEnd() - Caret);
    const int P = int(FPrefix.size());
    const QString Clip = QApplication::clipboard()->text();
    long double Parsed = FValue;
    // Each character is tried at the caret and kept only if the text still reads as a number.
    // Pasting "12a,5,0" into an empty number drops the "a" and the second separator and leaves
    // "12,50".
    for (const QChar C : Clip) {
        QString Try = T;
        Try.insert(Caret, C);
        try {
            Parsed = ParseNumber(Try.mid(P, Try.size() - P - FSuffix.size()));
        } catch (const EQORError&) {
            continue;
        }
        T = Try;
        ++Caret;
    }
    FValue = Parsed;
    SetTextInternally(T, Caret);
}

// --- spinning ------------------------------------------------------------------------------------

void TSpinFloatEdit::StartSpin(bool Up)
{
    // The press itself makes one small step; the larger MaxIncrement steps start only after
    // RepeatStartTime. State 1 or 3 means waiting for the first repeat, 2 or 4 repeating, 0 idle.
    StepBy(Up ? Increment : -Increment);
    FSpinState = Up ? 1 : 3;
    FTimer->setInterval(RepeatStartTime);
    FTimer->start();
}

void TSpinFloatEdit::StopSpin()
{
    FSpinState = 0;
    FTimer->stop();
}

void TSpinFloatEdit::PauseSpin(bool Paused)
{
    // The state is kept during the pause, so coming back onto the half goes on with the same
    // direction and the interval last set.
    FButton->Released = Paused;
    if (Paused)
        FTimer->stop();
    else
        FTimer->start();
    FButton->update();
}

void TSpinFloatEdit::SpinTimer()
{
    switch (FSpinState) {
    case 1:
    case 3:
        // The first tick turns 1 into 2 or 3 into 4 and switches to the shorter interval, then
        // falls through to step at once; from there on only 2 and 4 arrive.
        FSpinState += 1;
        FTimer->setInterval(RepeatTime);
        [[fallthrough]];
    case 2:
    case 4:
        StepBy(FSpinState == 2 ? MaxIncrement : -MaxIncrement);
        break;
    default:
        FTimer->stop();
        break;
    }
}

// --- layout -----------------------------------------------------------------------------------------

void TSpinFloatEdit::AdjustSize()
{
    if (FAutoSize)
        resize(width(), FEdit->sizeHint().height());
}

void TSpinFloatEdit::LayoutButton()
{
    const int H = height();
    // With room for two halves of the least height they are stacked, otherwise they stand side by
    // side as squares of the full height. At height 22 and a least height of 7, 22 >= 14 stacks
    // two halves of 11; at height 12 the button is 24 wide.
    FButton->Vertical = H >= 2 * FButtonMinHeight;
    const int W = FButton->Vertical ? H / 2 : 2 * H;
    if (FButton->Vertical) {
        FButton->UpRect = QRect(0, 0, W, W);
        FButton->DownRect = QRect(0, H - W, W, W);
    } else if (FButtonAlign == sba_Right) {
        // Side by side, the lower step sits next to the edit on either alignment.
        FButton->DownRect = QRect(0, 0, H, H);
        FButton->UpRect = QRect(H, 0, H, H);
    } else {
        FButton->UpRect = QRect(0, 0, H, H);
        FButton->DownRect = QRect(H, 0, H, H);
    }
    const int EditWidth = std::max(0, width() - W);
    if (FButtonAlign == sba_Right) {
        FEdit->setGeometry(0, 0, EditWidth, H);
        FButton->setGeometry(EditWidth, 0, W, H);
    } else {
        FEdit->setGeometry(W, 0, EditWidth, H);
        FButton->setGeometry(0, 0, W, H);
    }
    FButton->update();
}

void TSpinFloatEdit::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutButton();
}
