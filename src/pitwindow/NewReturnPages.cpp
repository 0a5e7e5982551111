/*
 * Turns the tables of forms into the pages of a new-return wizard and keeps the controls on them
 * consistent with what is chosen. Building a part of a page creates widgets named after the
 * table's entries and, on the way, records which buttons govern which count fields, labels, format
 * boxes and groups. A click on a form button first settles the page's own exclusions and joint
 * choices, then goes to the wizard. UpdatePageState later reads the recorded lists to enable,
 * disable and mark the controls. Controls in closed groups and on the tab not shown stay shown to
 * Qt, so a property of the page's own, not visibility, tells what is out of sight.
 */
#include "pitwindow/NewReturnPages.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "platform/Questions.h"
#include "pitwindow/NewReturnPageTable.h"

using namespace Qt::StringLiterals;
namespace wt = wizardtable;

namespace {

// Set on the body of a closed group and on the sheet of the tab not shown. IsConcealed looks for
// it up the parent chain, since isVisible() is true for both.
const char* const kConcealed = "wizardConcealed";
// Marks the buttons that stand for a form, as against help buttons and group headers. The page's
// style sheet selects by the same name, written out there, so the two must change together.
const char* const kFormButton = "wizardFormButton";
// How a label grows under the mouse: 1 goes from 8 to 9 points, 2 adds two points. The page's
// eventFilter acts on it only where the filter was also installed on the label.
const char* const kHoverGrow = "wizardHoverGrow";

// Used for both the wife's tab and her sheet, so that the selected tab and the page below it run
// into each other.
const QColor kWifeSheet(242, 255, 191);

// A null table entry becomes an empty string, so the building code can ask isEmpty() whether an
// optional text or name is there.
QString str(const char16_t* Text)
{
    return Text ? QString::fromUtf16(Text) : QString();
}

// False for an empty list, so a label that follows no button would be disabled.
bool anyEnabled(const std::vector<QAbstractButton*>& Buttons)
{
    return std::any_of(Buttons.begin(), Buttons.end(), [](const QAbstractButton* b) { return b->isEnabled(); });
}

// Colours in the labels' texts are written "$BBGGRR".
QString qtHtml(QString Text)
{
    // The three captures are put back in reverse order: color="$FF8000" becomes color="#0080FF".
    // The expression is static so that it is compiled once for all labels.
    static const QRegularExpression colour(u"color=\"\\$([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})\""_s);
    Text.replace(colour, u"color=\"#\\3\\2\\1\""_s);
    return Text.replace(u"\r\n"_s, u"<br>"_s);
}

// Only these two tags count. A text with nothing but other tags would be shown as plain text, tags
// included.
bool isHtml(const QString& Text)
{
    return Text.contains(u"<b>"_s) || Text.contains(u"<font"_s);
}

// Holds the body of a group: its full height when open, none when closed. The controls
// stay shown (only clipped), so a chosen form in a closed group still counts.
class TRollOutBody : public QWidget {
public:
    explicit TRollOutBody(QWidget* Parent)
        : QWidget(Parent)
        , m_Inner(new QWidget(this))
    {
        // The body has no layout of its own, so nothing would pass on a change of the inner
        // widget's size. Watching the inner widget's events is what makes the group follow its
        // contents.
        m_Inner->installEventFilter(this);
    }
    QWidget* Inner() const { return m_Inner; }
    // updateGeometry makes the surrounding layout ask for the new size hint; the inner widget is
    // placed at once as well, because the body itself may not be resized.
    void SetOpen(bool Open)
    {
        m_Open = Open;
        updateGeometry();
        placeInner();
    }
    QSize sizeHint() const override { return shape(m_Inner->sizeHint()); }
    QSize minimumSizeHint() const override { return shape(m_Inner->minimumSizeHint()); }

protected:
    void resizeEvent(QResizeEvent*) override { placeInner(); }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A layout request reaches the inner widget when something in it changes size, such as a
        // label whose font grows under the mouse.
        if (Watched == m_Inner && Event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeInner();
        }
        // The event is only observed; the inner widget still has to handle it to lay out its
        // controls.
        return false;
    }

private:
    // Room below the lowest control.
    static constexpr int kBottom = 7;
    // The width is reported even when closed, so opening a group does not change the width of the
    // page. An inner size of 400 by 120 gives 400 by 127 when open and 400 by 0 when closed.
    QSize shape(QSize Inner) const { return {Inner.width(), m_Open ? Inner.height() + kBottom : 0}; }
    // The inner widget gets its full height whatever the height of the body, which clips the
    // excess. Its controls therefore keep their positions and sizes while the group is closed.
    void placeInner() { m_Inner->setGeometry(0, 0, width(), std::max(m_Inner->sizeHint().height(), 1)); }

    QWidget* m_Inner;
    bool m_Open = false;
};

// A check box whose long caption breaks into lines instead of widening the page.
class TWrappingCheckBox : public QCheckBox {
public:
    TWrappingCheckBox(const QString& Text, QWidget* Parent)
        : QCheckBox(Text, Parent)
    {
        // Preferred lets a layout make the box narrower than the 620 pixels of its size hint, down
        // to the 310 of its minimum, with the height following from heightForWidth.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return sizeFor(kWidth); }
    QSize minimumSizeHint() const override { return sizeFor(kWidth / 2); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override { return sizeFor(Width).height(); }

protected:
    // The parts are drawn one by one, the indicator by the style and the caption by hand, so that
    // the caption can wrap and the indicator stays centred against all its lines.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.rect = indicatorRect();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = textRect(width());
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
        // As the caption is not drawn by the style, the greyed colour of a disabled box has to be
        // picked here.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    // A click on any line of the caption toggles the box, not only one on the indicator.
    bool hitButton(const QPoint& Pos) const override { return rect().contains(Pos); }

private:
    static constexpr int kWidth = 620;
    QRect indicatorRect() const
    {
        const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
        return {0, (height() - h) / 2, w, h};
    }
    // The width is kept at 1 or more, so a very narrow box does not pass an empty or negative
    // rectangle to the text measuring in sizeFor.
    QRect textRect(int Width) const
    {
        const int left = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
            + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
        return {left, 0, std::max(Width - left, 1), std::max(height(), 1)};
    }
    // Wraps the caption in a rectangle far taller than it can need and takes the height it used.
    // With 45 pixels of text and an indicator of 13 the result is 45 + 4 = 49; a caption lower
    // than the indicator gives the indicator's height plus 4.
    QSize sizeFor(int Width) const
    {
        const QRect text = textRect(Width);
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, text.width(), 10000), Qt::TextWordWrap, this->text());
        return {Width, std::max(needed.height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)) + 4};
    }
};

// Removes every "&", so a caption with a doubled "&&" for a literal ampersand would lose that too.
QString withoutMnemonic(QString Caption)
{
    return Caption.remove(u'&');
}

}

// Index 3 gives the green disc with a tick; any other index gives the plain grey one.
// TWizardRollOut::SetImageIndex makes the same distinction.
QIcon WizardGroupImage(int Index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (Index == 3) {
        p.setPen(QPen(QColor(30, 120, 40), 1));
        p.setBrush(QColor(60, 170, 70));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QPainterPath tick;
        tick.moveTo(4.5, 8.5);
        tick.lineTo(7, 11);
        tick.lineTo(11.5, 5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(140, 140, 140), 1));
        p.setBrush(QColor(225, 225, 225));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }
    return QIcon(pixmap);
}

// ---- TWizardRollOut ----

TWizardRollOut::TWizardRollOut(const QString& Caption, int GroupNumber, QWidget* Parent)
    : QWidget(Parent)
    , m_Caption(Caption)
    , m_GroupNumber(GroupNumber)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QPushButton(Caption, this);
    m_Header = header;
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(u"QPushButton { text-align: left; font: bold 9pt 'Liberation Sans'; padding: 4px 6px; "
                          u"border: 1px solid #b4c0d4; background: #e9eef7; }"
                          u"QPushButton:hover { background: #dbe5f5; }"_s);
    // The header does not open the group itself. The page's GroupToggled decides, because opening
    // one group may have to close another.
    connectCommand(header, &QPushButton::clicked, this, [this] { Q_EMIT Toggled(this); });
    layout->addWidget(m_Header);
    auto* body = new TRollOutBody(this);
    m_Body = body;
    layout->addWidget(body);
    // The images are not set yet; SetImages applies the index remembered here once they are.
    SetImageIndex(1);
    SetExpanded(false);
}

// The flag, the height of the body and the concealed mark must change together. With the mark left
// out, Tab would stop on controls clipped out of sight.
void TWizardRollOut::SetExpanded(bool Expanded)
{
    m_Expanded = Expanded;
    // The cast holds because the constructor makes m_Body a TRollOutBody and nothing else.
    static_cast<TRollOutBody*>(m_Body)->SetOpen(Expanded);
    m_Body->setProperty(kConcealed, !Expanded);
}

void TWizardRollOut::SetImageIndex(int Index)
{
    m_ImageIndex = Index;
    m_Header->setIcon(Index == 3 ? m_Image3 : m_Image1);
}

void TWizardRollOut::SetImages(const QIcon& Image1, const QIcon& Image3)
{
    m_Image1 = Image1;
    m_Image3 = Image3;
    // Setting the index again puts the new icon on the header; storing the icons alone would leave
    // the old one showing.
    SetImageIndex(m_ImageIndex);
}

// The two tabs of the separate page use the same captions and both sheets stay shown, so with "&"
// on both an Alt key would belong to two headers at once.
void TWizardRollOut::SetMnemonicActive(bool Active)
{
    m_Header->setText(Active ? m_Caption : withoutMnemonic(m_Caption));
}

// ---- TWizardTabBar ----

TWizardTabBar::TWizardTabBar(QWidget* Parent)
    : QTabBar(Parent)
{
    setDrawBase(false);
    setExpanding(false);
}

void TWizardTabBar::SetTabFill(int Index, const QColor& Colour)
{
    // Tabs skipped over are filled with white: setting index 1 on an empty list leaves white at 0
    // and the colour at 1.
    if (Index >= int(m_Fill.size()))
        m_Fill.resize(Index + 1, Qt::white);
    m_Fill[Index] = Colour;
    update();
}

// Measured in bold for every tab, because the selected one is drawn bold; otherwise the tabs would
// change width and shift at each selection. The 30 extra pixels are twice the 15 that paintEvent
// leaves before the text.
QSize TWizardTabBar::tabSizeHint(int Index) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return {fm.horizontalAdvance(tabText(Index)) + 30, fm.height() + 10};
}

void TWizardTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        // A selected tab for which no fill was set falls back to white; the others take the
        // palette's button colour.
        const QColor fill = selected ? (i < int(m_Fill.size()) ? m_Fill[i] : QColor(Qt::white))
                                     : palette().color(QPalette::Button);
        p.fillRect(r.adjusted(0, selected ? 0 : 2, -1, 0), fill);
        p.setPen(palette().color(QPalette::Mid));
        // drawRect puts its bottom line one pixel below the rectangle it is given. For the
        // selected tab that is beyond the tab, so it looks open to its sheet; the others are
        // shortened by one to keep the line.
        p.drawRect(r.adjusted(0, selected ? 0 : 2, -1, selected ? 0 : -1));
        QFont f = font();
        f.setBold(selected);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(15, selected ? 4 : 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i));
    }
}

// ---- TWizardPageBase ----

struct TWizardPageBase::TGridBuild {
    QWidget* Body;
    QGridLayout* Grid;
    // The next free line of the grid. AddGroupCount relies on Row - 1 being the line the current
    // table row stands on.
    int Row = 0;
};

TWizardPageBase::TWizardPageBase(TWizardPageKind Kind, QWidget* Parent)
    : TWizardPage(Kind, Parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The Arial-metric family keeps the texts within the wizard's width.
    QFont f(u"Liberation Sans"_s);
    f.setPointSize(9);
    setFont(f);
    m_Images[0] = WizardGroupImage(1);
    m_Images[1] = WizardGroupImage(3);
    // The states' rules weigh the same, so their order decides: a later one overrides an earlier
    // one that sets the same property. That is why the focus rule stands last, or its dotted
    // border would lose to the checked one.
    setStyleSheet(u"QToolButton[wizardFormButton=\"true\"] { min-width: 72px; padding: 3px 6px; border: 1px solid "
                  u"transparent; border-radius: 2px; }"
                  u"QToolButton[wizardFormButton=\"true\"]:hover { border-color: #8aa0c8; background: #eef3fb; }"
                  u"QToolButton[wizardFormButton=\"true\"]:checked { border-color: #3d6fb8; background: #c9dcf6; "
                  u"font-weight: bold; }"
                  u"QToolButton[wizardFormButton=\"true\"]:disabled { color: #a0a0a0; }"
                  // The button the keyboard is on, chosen or not, is seen as such.
                  u"QToolButton[wizardFormButton=\"true\"]:focus { border: 1px dotted #000000; }"_s);
}

// Searches by object name below this page, so it finds nothing until the built part has been put
// on the page. ApplyPageRules uses the result without a null test; the names it asks for must stay
// in the table.
QLabel* TWizardPageBase::Label(const QString& Name) const
{
    return findChild<QLabel*>(Name);
}

// The format is set explicitly from the text, so Qt does not guess it. A line break in the table
// becomes <br> in HTML and a bare newline in plain text.
void TWizardPageBase::SetLabelHtml(QLabel* Label, const QString& Text)
{
    if (isHtml(Text)) {
        Label->setTextFormat(Qt::RichText);
        Label->setText(qtHtml(Text));
    } else {
        Label->setTextFormat(Qt::PlainText);
        Label->setText(QString(Text).replace(u"\r\n"_s, u"\n"_s));
    }
}

QLabel* TWizardPageBase::MakeLabel(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* label = new QLabel(Parent);
    label->setObjectName(Name);
    SetLabelHtml(label, Text);
    return label;
}

QAbstractButton* TWizardPageBase::MakeFormButton(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(u"b_"_s + Name);
    b->setText(Caption);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    // Set while the button is being built, because a style sheet does not pick up a later change
    // of a property by itself. eventFilter and UpdatePageState recognise form buttons by it too.
    b->setProperty(kFormButton, true);
    // Lets eventFilter tell the wizard of a mouse press before the button reacts to it.
    b->installEventFilter(this);
    connectCommand(b, &QToolButton::clicked, this, [this, b] { FormButtonClicked(b); });
    return b;
}

QWidget* TWizardPageBase::MakeHelpButton(QWidget* Parent, const QString& Name, const QString& Symbol)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(u"?"_s);
    b->setAutoRaise(true);
    b->setFixedSize(20, 20);
    b->setCursor(Qt::WhatsThisCursor);
    // Beside its form's button, not a stop of Tab between the forms.
    b->setFocusPolicy(Qt::NoFocus);
    // The wizard is asked for at the time of the click, so the page can be built before it belongs
    // to one.
    connectCommand(b, &QToolButton::clicked, this, [this, Symbol] {
        if (Wizard())
            Wizard()->ShowFormHelp(Symbol);
    });
    return b;
}

QWidget* TWizardPageBase::MakeReturnCell(QWidget* Parent, const QString& Name, const QString& Caption,
                                         const QString& Hint, const QString& HelpName, const QString& HelpSymbol)
{
    auto* cell = new QWidget(Parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* b = MakeFormButton(cell, Name, Caption);
    b->setMinimumWidth(80);
    row->addWidget(b);
    // The 20 pixels stand for the fixed width of a help button, so the hints of all cells begin at
    // the same place. Either one is item 1 of the row, which TrimForSingleParent depends on.
    if (!HelpName.isEmpty())
        row->addWidget(MakeHelpButton(cell, HelpName, HelpSymbol));
    else
        row->addSpacing(20);
    QLabel* hint = MakeLabel(cell, u"l_"_s + Name, Hint);
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    // Recorded so that UpdatePageState greys the hint together with its button.
    m_Followers.push_back({hint, {b}});
    return cell;
}

TWizardRollOut* TWizardPageBase::MakeGroup(TPart& Part, QWidget* Parent, const QString& Name, const QString& Caption,
                                           int Number)
{
    auto* g = new TWizardRollOut(Caption, Number, Parent);
    g->setObjectName(Name);
    g->SetImages(m_Images[0], m_Images[1]);
    connectCommand(g, &TWizardRollOut::Toggled, this, &TWizardPageBase::GroupToggled);
    // Collected in the part that is being built. The part is copied into m_Parts at the end, so a
    // group made after that would be missing from it.
    Part.Groups.push_back(g);
    return g;
}

QWidget* TWizardPageBase::MakeSteps(QWidget* Parent, const QString& Name, bool Husband)
{
    auto* panel = new QFrame(Parent);
    panel->setObjectName(Name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);
    const QString steps[] = {str(wt::Step1), str(wt::Step2), str(Husband ? wt::Step3Husband : wt::Step3)};
    int n = 1;
    for (const QString& s : steps) {
        QLabel* l = MakeLabel(panel, u"l_Krok%1"_s.arg(n++), s);
        l->setWordWrap(true);
        v->addWidget(l);
    }
    // "p_Info_op" gives "_op" and plain "p_Info" gives nothing, so Name must begin with those six
    // characters.
    const QString suffix = Name.mid(6);   // after "p_Info"
    QLabel* note = MakeLabel(panel, u"QORHTLabel11"_s + suffix, str(wt::ChangeLaterNote));
    note->setWordWrap(true);
    note->setProperty(kHoverGrow, 2);
    note->installEventFilter(this);
    v->addWidget(note);
    return panel;
}

// A row of the table as it stands for one person: the names of its controls and its texts.
struct TWizardPageBase::TGroupRow {
    // Points into the table, whose rows have to outlive the building of the group.
    const wt::TRow* Row;
    QString Name, Count, Help, Description;
};

// What laying a group's rows carries from one row to the next.
struct TWizardPageBase::TGroupFill {
    // Null when the current line has no row to follow it; FillGroup then starts a new line.
    QHBoxLayout* Tail = nullptr;   // the rest of the line, for rows marked SameLine
    // The buttons of the current line up to the row in hand, in order, for the label that may
    // close the line.
    std::vector<QAbstractButton*> LineButtons;
    // An information label shared by adjoining rows with the same text.
    std::optional<size_t> LastInfo;
    // Compared as a pointer, not by content, so rows that are to share a label must refer to the
    // same string.
    const char16_t* LastInfoText = nullptr;
};

// The group's rows for one person (Person < 0: the taxpayer's own page, Suffix added to
// the names; 0: shared by both spouses; 1 and 2: the husband's and the wife's).
std::vector<TWizardPageBase::TGroupRow> TWizardPageBase::GroupRows(int Group, const QString& Suffix, int Person)
{
    std::vector<TGroupRow> rows;
    for (const wt::TRow& r : wt::Rows()) {
        if (r.Group != Group)
            continue;
        TGroupRow x{&r, {}, {}, {}, {}};
        if (Person < 0) {
            if (!r.Name)
                continue;
            // The suffix is added to the optional names below only where there is one. An "_op" by
            // itself would pass FillGroup's test for emptiness and make a nameless count field or
            // help button.
            x.Name = str(r.Name) + Suffix;
            x.Count = r.Count ? str(r.Count) + Suffix : QString();
            x.Help = r.HelpName ? str(r.HelpName) + Suffix : QString();
            x.Description = str(r.Description);
        } else {
            // Person 0 takes only Shared rows, persons 1 and 2 only Person rows. For person 1 a
            // Shared row compares false with true, which differ, so it is skipped.
            if (r.Joint == wt::TJoint::None || (Person == 0) != (r.Joint == wt::TJoint::Shared))
                continue;
            x.Name = str(Person == 2 ? r.JointM : r.JointP);
            const char16_t* count = Person == 2 ? r.JointCountM : r.JointCountP;
            x.Count = str(count);
            // The wife's row gets no help button: the table has a single joint help name for each
            // row, and the husband's row already uses it.
            if (r.HelpName && Person != 2)
                x.Help = r.JointHelpName ? str(r.JointHelpName) : str(r.HelpName) + u"_w"_s;
            x.Description = str(r.JointDescription ? r.JointDescription : r.Description);
        }
        // The rows keep the order of the table, on which the shared lines, count fields and
        // information labels depend.
        rows.push_back(x);
    }
    return rows;
}

// Lays the group's rows for one person into the grid: button, help, description, count
// label, count field and information label; rows marked SameLine go after the line's end.
void TWizardPageBase::FillGroup(TGridBuild& G, int Group, const QString& Suffix, int Person)
{
    const std::vector<TGroupRow> rows = GroupRows(Group, Suffix, Person);
    QWidget* body = G.Body;
    TGroupFill fill;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TGroupRow& x = rows[i];
        const wt::TRow& r = *x.Row;
        // A different text, or none, ends the sharing, so a later row that returns to an earlier
        // text gets a label of its own.
        if (r.Info != fill.LastInfoText) {
            fill.LastInfo.reset();
            fill.LastInfoText = r.Info;
        }
        QAbstractButton* b = MakeFormButton(body, x.Name, str(r.Caption));
        if (r.Hint)
            b->setToolTip(str(r.Hint));
        QLabel* description = x.Description.isEmpty() ? nullptr : MakeLabel(body, u"l_"_s + x.Name, x.Description);
        if (description) {
            // Only the long ones break; short ones keep to one line.
            description->setWordWrap(x.Description.size() > 40);
            m_Followers.push_back({description, {b}});
        }

        // Tail exists only because StartGroupLine looked ahead and saw this row coming. A first
        // row marked SameLine has no line to join and starts one.
        if (r.SameLine && fill.Tail) {
            fill.Tail->addWidget(b);
            if (description)
                fill.Tail->addWidget(description);
            fill.LineButtons.push_back(b);
        } else {
            StartGroupLine(G, fill, rows, i, b, description, Suffix, Person);
        }
        if (fill.Tail && r.LineNote) {
            QLabel* note = MakeLabel(body, u"l_jw_"_s + x.Name, str(r.LineNote));
            fill.Tail->addWidget(note);
            // The list is copied as it stands, so the note follows its own row's button and those
            // before it on the line. A note meant for the whole line belongs to the line's last
            // row.
            m_Followers.push_back({note, fill.LineButtons});
        }
        // The stretch goes in only after the last item of the line, to keep the items packed to
        // the left.
        if (fill.Tail && (i + 1 == rows.size() || !rows[i + 1].Row->SameLine))
            fill.Tail->addStretch(1);

        // Must come after the row has been given its line, since the field is placed on the line
        // taken last.
        if (!x.Count.isEmpty())
            AddGroupCount(G, fill, rows, i, b);
    }
}

// A new line of the grid for row I: its button, help, description and format box, and
// the layout for the rows that follow on the same line.
void TWizardPageBase::StartGroupLine(TGridBuild& G, TGroupFill& Fill, const std::vector<TGroupRow>& Rows, size_t I,
                                     QAbstractButton* B, QLabel* Description, const QString& Suffix, int Person)
{
    // The columns are 0 for the button, 1 for help, 2 for the description, 3 for the count label,
    // 4 for the count field and 5 for the information label. The format box and the row of further
    // buttons take 3 to 5 together.
    const TGroupRow& x = Rows[I];
    const wt::TRow& r = *x.Row;
    QWidget* body = G.Body;
    const int line = G.Row++;
    // Drops the previous line's layout, which the grid already owns, and begins the list of
    // buttons anew.
    Fill.Tail = nullptr;
    Fill.LineButtons = {B};
    G.Grid->addWidget(B, line, 0);
    if (!x.Help.isEmpty()) {
        QWidget* help = MakeHelpButton(body, x.Help, str(r.HelpSymbol));
        G.Grid->addWidget(help, line, 1);
        if (str(r.HelpSymbol) == u"NIP3_4"_s) {
            // Offered once; kept hidden with its label.
            help->hide();
            QLabel* more = MakeLabel(body, u"l_more"_s + x.Help, str(wt::Nip3MoreLabel));
            more->hide();
            G.Grid->addWidget(more, line, 3, 1, 3);
        }
    }
    if (Description)
        G.Grid->addWidget(Description, line, 2);
    if (r.Format) {
        QLabel* label = MakeLabel(body, u"l_c_"_s + x.Name, str(wt::FormatLabel));
        auto* box = new QComboBox(body);
        // On the joint page the box always ends in "_w", whoever the row belongs to; on the
        // taxpayer's pages it takes the page's suffix.
        box->setObjectName(u"c_"_s + str(r.Format) + (Person < 0 ? Suffix : u"_w"_s));
        for (const char16_t* item : wt::FormatItems)
            box->addItem(str(item));
        box->setCurrentIndex(1);
        box->setToolTip(QString(str(wt::FormatHint)).replace(u"\r\n"_s, u"\n"_s));
        G.Grid->addWidget(label, line, 2, Qt::AlignRight);
        G.Grid->addWidget(box, line, 3, 1, 3, Qt::AlignLeft);
        // Box and label are recorded separately because they follow different states: the box
        // needs its button active, the label only enabled.
        m_Formats.push_back({box, label, B});
    }
    // The layout is made only when the next row asks for it, as it occupies the same cells that a
    // count field or a format box would use.
    if (I + 1 < Rows.size() && Rows[I + 1].Row->SameLine) {
        Fill.Tail = new QHBoxLayout;
        Fill.Tail->setSpacing(6);
        G.Grid->addLayout(Fill.Tail, line, 3, 1, 3);
    }
}

// The count field of row I, shared by the adjoining rows that count the same, with its
// information label shared likewise; a row whose field exists already joins it.
void TWizardPageBase::AddGroupCount(TGridBuild& G, TGroupFill& Fill, const std::vector<TGroupRow>& Rows, size_t I,
                                    QAbstractButton* B)
{
    const TGroupRow& x = Rows[I];
    const wt::TRow& r = *x.Row;
    QWidget* body = G.Body;
    const QString spinName = u"e_"_s + x.Count;
    // The whole page is searched, not just this group. The suffixes keep the fields of the two
    // tabs apart, so each tab has its own.
    auto found = std::find_if(m_Counts.begin(), m_Counts.end(),
                              [&](const TCount& c) { return c.Spin->objectName() == spinName; });
    if (found != m_Counts.end()) {
        found->Buttons.push_back(B);
        return;
    }
    // If three rows in succession name the same field, the first finds a span of 3 and creates it
    // over three lines; the other two then find it above and only add their buttons.
    size_t span = 1;
    while (I + span < Rows.size() && Rows[I + span].Count == x.Count)
        ++span;
    auto* spin = new QSpinBox(body);
    spin->setObjectName(spinName);
    // At least one copy is always counted. Should the table give a Max below 1, Qt leaves 1 as the
    // only value.
    spin->setRange(1, r.Max);
    spin->setValue(1);
    spin->setFixedWidth(52);
    QLabel* label = MakeLabel(body, u"l_"_s + x.Count, str(wt::CountLabel));
    // StartGroupLine has already moved Row on, so the line in hand is the one before it. A row
    // marked SameLine took no line and shares that of the row before.
    const int line = G.Row - 1;
    G.Grid->addWidget(label, line, 3, int(span), 1, Qt::AlignRight | Qt::AlignVCenter);
    G.Grid->addWidget(spin, line, 4, int(span), 1, Qt::AlignVCenter);
    m_Counts.push_back({spin, label, {B}});
    // A second field under the same text adds itself to the existing label, which is then enabled
    // while any of its fields is.
    if (r.Info && Fill.LastInfo && Fill.LastInfoText == r.Info) {
        m_Infos[*Fill.LastInfo].Spins.push_back(spin);
    } else if (r.Info) {
        // Starts from the rows the field covers and goes on while the text is the same. Two
        // adjoining rows with separate fields but one text give a span of 1 and an information
        // span of 2.
        size_t infoSpan = span;
        while (I + infoSpan < Rows.size() && Rows[I + infoSpan].Row->Info == r.Info)
            ++infoSpan;
        QLabel* info = MakeLabel(body, u"l_Info_"_s + x.Count, str(r.Info));
        QFont f = info->font();
        // eventFilter grows a label of kind 1 only from exactly 8 points, so another size here
        // would stop the effect.
        f.setPointSize(8);
        info->setFont(f);
        info->setProperty(kHoverGrow, 1);
        info->installEventFilter(this);
        G.Grid->addWidget(info, line, 5, int(infoSpan), 1, Qt::AlignVCenter);
        // An index and not a pointer, as m_Infos may move its elements when it grows. It is taken
        // before the push, when the size is the position of the new entry.
        Fill.LastInfo = m_Infos.size();
        m_Infos.push_back({info, {spin}});
    }
}

// Builds one person's returns, groups and steps as a widget without a parent. The caller has to
// put it on the page, which gives it an owner and makes its controls findable by name.
QWidget* TWizardPageBase::BuildTaxpayerPart(const QString& Suffix, const QString& Heading, bool Husband)
{
    auto* root = new QWidget;
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    TPart part;
    part.Root = root;

    auto* returns = new QGroupBox(Heading, root);
    returns->setObjectName(u"gb_zeznania"_s + Suffix);
    auto* grid = new QGridLayout(returns);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    for (const wt::TReturn& r : wt::Returns()) {
        const QString help = r.HelpName ? str(r.HelpName) + Suffix : QString();
        grid->addWidget(
            MakeReturnCell(returns, str(r.Name) + Suffix, str(r.Caption), str(r.Hint), help, str(r.HelpSymbol)),
            r.Row, r.Column);
    }
    // The part is not on the page yet: its buttons are found in it.
    auto in = [returns](const QString& Name) { return returns->findChild<QAbstractButton*>(Name); };
    // Choosing one of a pair clears the other. All four names have to be in Returns(), because
    // FormButtonClicked uses the partner without a null test.
    m_ExclusivePairs.emplace_back(in(u"b_PIT36"_s + Suffix), in(u"b_PIT37"_s + Suffix));
    m_ExclusivePairs.emplace_back(in(u"b_PIT28DG"_s + Suffix), in(u"b_PIT28N"_s + Suffix));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    v->addWidget(returns);

    for (const wt::TGroup& g : wt::Groups()) {
        if (!g.Name)
            continue;
        // The wife's group names are irregular and stand complete in the table, so they get no
        // suffix, while the rows inside still take "_om".
        const QString name = Suffix == u"_om"_s ? str(g.WifeName) : str(g.Name) + Suffix;
        TWizardRollOut* group = MakeGroup(part, root, name, str(g.Caption), g.Number);
        QWidget* body = static_cast<TRollOutBody*>(group->Body())->Inner();
        auto* gl = new QGridLayout(body);
        gl->setContentsMargins(10, 6, 10, 0);
        gl->setHorizontalSpacing(8);
        gl->setVerticalSpacing(2);
        // The information column takes the spare width, so the buttons and fields stay together on
        // the left.
        gl->setColumnStretch(5, 1);
        TGridBuild build{body, gl};
        if (g.SeparateNote && !Suffix.isEmpty()) {
            QLabel* note = MakeLabel(body, u"l_wspolne"_s + Suffix, str(g.SeparateNote));
            QFont f = note->font();
            f.setItalic(true);
            note->setFont(f);
            gl->addWidget(note, build.Row++, 0, 1, 6);
        }
        FillGroup(build, g.Number, Suffix, -1);
        v->addWidget(group);
    }
    part.Steps = MakeSteps(root, u"p_Info"_s + Suffix, Husband);
    v->addSpacing(6);
    v->addWidget(part.Steps);
    v->addStretch(1);
    // Added last, when groups and steps are complete, since this is a copy. The order matters on
    // the separate page: TabChanged takes part 0 for tab 0 and part 1 for tab 1.
    m_Parts.push_back(part);
    return root;
}

QWidget* TWizardPageBase::BuildJointPart()
{
    auto* root = new QWidget;
    auto* v = new QVBoxLayout(root);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    TPart part;
    part.Root = root;

    auto* returns = new QGroupBox(str(wt::JointHeading), root);
    returns->setObjectName(u"gb_zeznania_w"_s);
    auto* grid = new QGridLayout(returns);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    // The two joint returns share the first line in the columns the table gives them; its row
    // numbers belong to the taxpayer's panel and are not used.
    for (const wt::TReturn& r : wt::Returns()) {
        const QString name = str(r.Name);
        if (name != u"PIT36"_s && name != u"PIT37"_s)
            continue;
        grid->addWidget(
            MakeReturnCell(returns, name + u"_w"_s, str(r.Caption), str(r.Hint), str(r.HelpName), str(r.HelpSymbol)),
            0, r.Column);
    }
    auto* cb6a = new TWrappingCheckBox(str(wt::Check6a), returns);
    cb6a->setObjectName(u"cb_6a"_s);
    grid->addWidget(cb6a, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    m_ExclusivePairs.emplace_back(returns->findChild<QAbstractButton*>(u"b_PIT36_w"_s),
                                  returns->findChild<QAbstractButton*>(u"b_PIT37_w"_s));
    v->addWidget(returns);

    // A flat group box kept just high enough for its title serves as a heading above the groups
    // that follow.
    auto heading = [&](const char16_t* Title) {
        auto* box = new QGroupBox(str(Title), root);
        box->setFlat(true);
        box->setFixedHeight(box->fontMetrics().height() + 6);
        v->addWidget(box);
    };
    for (const wt::TGroup& g : wt::Groups()) {
        if (!g.JointName)
            continue;
        // Each heading is tied to one group and goes right above it, so the table must have group
        // 0 first among the extra returns and group 1 first among the attachments.
        if (g.Number == 0)
            heading(wt::JointOtherReturnsHeading);
        else if (g.Number == 1)
            heading(wt::JointAttachmentsHeading);
        TWizardRollOut* group = MakeGroup(part, root, str(g.JointName), str(g.JointCaption ? g.JointCaption : g.Caption),
                                          g.Number);
        QWidget* body = static_cast<TRollOutBody*>(group->Body())->Inner();
        auto* gl = new QGridLayout(body);
        gl->setContentsMargins(10, 6, 10, 0);
        gl->setHorizontalSpacing(8);
        gl->setVerticalSpacing(2);
        gl->setColumnStretch(5, 1);
        TGridBuild build{body, gl};
        // Rows shared by both spouses come first, then those of each spouse under a heading of
        // their own.
        FillGroup(build, g.Number, {}, 0);
        const bool returnsGroup = g.Number == 0;
        for (int person : {1, 2}) {
            // Keeps a line free for the heading before it is known whether the person has rows.
            // With the heading at 4, Row becomes 5; if it is still 5 afterwards, the line is given
            // back, and if two lines were added it is 7 and the heading goes into 4.
            const int before = build.Row++;
            FillGroup(build, g.Number, {}, person);
            if (build.Row == before + 1) {
                --build.Row;
                continue;
            }
            const char16_t* title = person == 1
                ? (returnsGroup ? wt::TaxpayerReturnsHeading : wt::TaxpayerAttachmentsHeading)
                : (returnsGroup ? wt::SpouseReturnsHeading : wt::SpouseAttachmentsHeading);
            QLabel* label = MakeLabel(body, u"l_osoba%1_"_s.arg(person) + group->objectName(), str(title));
            gl->addWidget(label, before, 0, 1, 6);
        }
        v->addWidget(group);
    }
    part.Steps = MakeSteps(root, u"p_Info_w"_s, false);
    v->addSpacing(6);
    v->addWidget(part.Steps);
    v->addStretch(1);
    m_Parts.push_back(part);
    return root;
}

QWidget* TWizardPageBase::Scrolled(QWidget* Content)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(Content);
    Content->setAutoFillBackground(true);
    // A content whose palette was set beforehand keeps its colour; that is how the wife's sheet
    // stays tinted. Such a palette must therefore be set before this call.
    if (!Content->testAttribute(Qt::WA_SetPalette)) {
        QPalette pal = Content->palette();
        pal.setColor(QPalette::Window, Qt::white);
        Content->setPalette(pal);
    }
    return area;
}

std::vector<TWizardRollOut*> TWizardPageBase::Groups() const
{
    std::vector<TWizardRollOut*> all;
    for (const TPart& p : m_Parts)
        all.insert(all.end(), p.Groups.begin(), p.Groups.end());
    return all;
}

// Without a group it gives the panel of the first part; for a group that is on no part of this
// page it gives null.
QWidget* TWizardPageBase::StepsPanel(const TWizardRollOut* Group) const
{
    for (const TPart& p : m_Parts)
        if (!Group || std::find(p.Groups.begin(), p.Groups.end(), Group) != p.Groups.end())
            return p.Steps;
    return nullptr;
}

void TWizardPageBase::SetGroupImages(QIcon Closed, QIcon Holding)
{
    m_Images[0] = std::move(Closed);
    m_Images[1] = std::move(Holding);
    for (TWizardRollOut* g : Groups()) {
        g->SetImages(m_Images[0], m_Images[1]);
        // The groups start again as empty ones until the next UpdatePageState finds out which hold
        // a chosen form.
        g->SetImageIndex(1);
    }
}

// One group of a part open at a time; the steps panel shows while none is.
void TWizardPageBase::GroupToggled(TWizardRollOut* Group)
{
    // Read before anything changes. A click on the open group gives false, so it closes and the
    // part is left with none open.
    const bool open = !Group->IsExpanded();
    for (TPart& p : m_Parts) {
        // Only the part that holds the group is touched, so the other spouse's tab keeps its open
        // group.
        if (std::find(p.Groups.begin(), p.Groups.end(), Group) == p.Groups.end())
            continue;
        for (TWizardRollOut* g : p.Groups)
            if (g != Group && g->IsExpanded())
                g->SetExpanded(false);
    }
    Group->SetExpanded(open);
    RefreshSteps();
}

// Looks at each part separately: an open group on the husband's tab hides his steps but not the
// wife's.
void TWizardPageBase::RefreshSteps()
{
    for (TPart& p : m_Parts) {
        const bool anyOpen = std::any_of(p.Groups.begin(), p.Groups.end(), [](auto* g) { return g->IsExpanded(); });
        p.Steps->setVisible(!anyOpen);
    }
}

void TWizardPageBase::FormButtonClicked(QAbstractButton* Button)
{
    // Unchecking a button leaves its partner alone, so both of a pair may be off. setChecked does
    // not emit clicked, so clearing the partner does not lead back here.
    if (Button->isChecked())
        for (const auto& [a, b] : m_ExclusivePairs) {
            if (Button == a)
                b->setChecked(false);
            else if (Button == b)
                a->setChecked(false);
        }
    // Done before the wizard hears of the click, so that it already sees the same choice for both
    // spouses.
    MirrorJointButtons(Button, true);
    // The wizard's handling of the click may do away with this page, so the pointer is checked
    // before any member is used again.
    const QPointer<TWizardPageBase> self(this);
    if (Wizard())
        Wizard()->ButtonClicked(Button);
    // Copies only the enabled state, which the wizard may have changed.
    if (self)
        MirrorJointButtons(nullptr, false);
}

// The order counts. Count fields come before the information labels that read their state, and the
// page's rules, which may clear or disable buttons, before the labels and group images that depend
// on those buttons.
void TWizardPageBase::UpdatePageState(QAbstractButton* Clicked)
{
    MirrorJointButtons(Clicked, true);
    for (const TCount& c : m_Counts) {
        const bool active = std::any_of(c.Buttons.begin(), c.Buttons.end(),
                                        [this](const QAbstractButton* b) { return IsButtonActive(b, this); });
        c.Spin->setEnabled(active);
        c.Label->setEnabled(active);
    }
    for (const TInfo& i : m_Infos)
        i.Label->setEnabled(
            std::any_of(i.Spins.begin(), i.Spins.end(), [](const QSpinBox* s) { return s->isEnabled(); }));
    // Moves the focus to the count of the form just chosen, so the number can be typed straight
    // away. A button of another page, or one out of sight, must not pull the focus to itself.
    if (Clicked && isAncestorOf(Clicked) && !IsConcealed(Clicked) && IsButtonActive(Clicked, this))
        for (const TCount& c : m_Counts)
            if (std::find(c.Buttons.begin(), c.Buttons.end(), Clicked) != c.Buttons.end())
                c.Spin->setFocus(Qt::OtherFocusReason);
    for (const TFormat& f : m_Formats) {
        f.Box->setEnabled(IsButtonActive(f.Button, this));
        f.Label->setEnabled(f.Button->isEnabled());
    }
    // The base's own steps know nothing of the single parent's limits; what is switched off here
    // is seen by the loops below.
    ApplyPageRules();
    for (const TFollower& f : m_Followers)
        f.Label->setEnabled(anyEnabled(f.Buttons));
    for (TWizardRollOut* g : Groups()) {
        // This also finds the group's header and help buttons, hence the test for the form-button
        // mark.
        const auto buttons = g->findChildren<QAbstractButton*>();
        const bool holds = std::any_of(buttons.begin(), buttons.end(), [this](const QAbstractButton* b) {
            return b->property(kFormButton).toBool() && IsButtonActive(b, this);
        });
        g->SetImageIndex(holds ? 3 : 1);
    }
}

// Walks from the widget up to the page, leaving the page itself out. The mark sits on a group's
// body, not on the group, so the header of a closed group is not concealed and can still be
// reached.
bool TWizardPageBase::IsConcealed(const QWidget* Widget) const
{
    for (const QWidget* w = Widget; w && w != this; w = w->parentWidget())
        if (w->property(kConcealed).toBool())
            return true;
    return false;
}

// Tab passes over the controls of closed groups and of the tab not shown.
bool TWizardPageBase::focusNextPrevChild(bool Next)
{
    // The base moves the focus one stop at a time, and stops out of sight are passed over. The
    // limit ends the search if every stop it comes to is concealed.
    for (int guard = 0; guard < 1000; ++guard) {
        if (!QWidget::focusNextPrevChild(Next))
            return false;
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus) || !IsConcealed(focus))
            return true;
    }
    return true;
}

bool TWizardPageBase::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget)
        return false;
    if (Event->type() == QEvent::MouseButtonPress && widget->property(kFormButton).toBool()) {
        if (Wizard())
            Wizard()->ButtonMouseDown();
    } else if (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave) {
        // A widget without the property gives 0, for which nothing grows.
        const int grow = widget->property(kHoverGrow).toInt();
        const bool enter = Event->type() == QEvent::Enter;
        QFont f = widget->font();
        // Testing for the expected size keeps a repeated Enter or Leave from changing it further.
        // A disabled label does not grow.
        if (grow == 1 && widget->isEnabled() && f.pointSize() == (enter ? 8 : 9)) {
            f.setPointSize(enter ? 9 : 8);
            widget->setFont(f);
        } else if (grow == 2) {
            // From the page's 9 points the note goes to 11 on entering and back to 9 on leaving.
            f.setPointSize(f.pointSize() + (enter ? 2 : -2));
            widget->setFont(f);
        }
    }
    // Nothing is swallowed: the press still has to reach the button for the click to follow.
    return false;
}

// ---- TForm_Podatnik ----

TForm_Podatnik::TForm_Podatnik(TWizardPageKind Kind, QWidget* Parent)
    : TWizardPageBase(Kind, Parent)
{
    setObjectName(u"Form_Podatnik"_s);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Scrolled(BuildTaxpayerPart({}, str(wt::AloneHeading), false)));
    // Sets the texts that depend on the kind of page. It has to wait until the part is on the
    // page, as it looks its controls up by name.
    ApplyPageRules();
}

// Hides controls instead of deleting them, because the lists made while building still point to
// them and are read at every update. To be called only once: a second call would take the help
// button out where the first took the spacer.
void TForm_Podatnik::TrimForSingleParent()
{
    // The PIT 28 help serves the rental PIT 28 left on the panel.
    QWidget* help = findChild<QWidget*>(u"h_pit28"_s);
    QWidget* rentalCell = Button(u"b_PIT28N"_s)->parentWidget();
    // The cell comes from MakeReturnCell, so its layout is a QHBoxLayout with the button at 0, the
    // spacer at 1 and the hint at 2.
    auto* row = static_cast<QHBoxLayout*>(rentalCell->layout());
    help->setParent(rentalCell);
    delete row->takeAt(1);   // the spacer standing in for a help button
    row->insertWidget(1, help);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    help->show();
    for (const QString& name : {u"PIT36L"_s, u"PIT28DG"_s}) {
        QAbstractButton* b = Button(u"b_"_s + name);
        // Cleared before hiding, or a form chosen earlier could stay checked where nobody can
        // uncheck it.
        b->setChecked(false);
        b->hide();
        Label(u"l_"_s + name)->hide();
        b->parentWidget()->hide();   // their row of the panel is left empty
    }
    findChild<QWidget*>(u"h_pit36L"_s)->hide();
    for (const char* name : {"b_PITZG36L", "l_PITZG36L", "e_IlePITZG36L", "l_IlePITZG36L"})
        findChild<QWidget*>(QString::fromLatin1(name))->hide();
    ApplyPageRules();
}

void TForm_Podatnik::ApplyPageRules()
{
    const bool singleParent = Kind() == TWizardPageKind::SingleParent;
    if (singleParent) {
        // A single parent may take PIT 28 for rental and PIT 38 only beside an active PIT 36 or
        // PIT 37. Dropping that one also clears both, so they do not come back checked when it is
        // chosen again.
        const bool withScale = IsButtonActive(Button(u"b_PIT36"_s), this) || IsButtonActive(Button(u"b_PIT37"_s), this);
        for (const QString& name : {u"PIT28N"_s, u"PIT38"_s}) {
            QAbstractButton* b = Button(u"b_"_s + name);
            if (!withScale)
                b->setChecked(false);
            b->setEnabled(withScale);
        }
    }
    SetLabelHtml(Label(u"l_NIP1"_s), str(singleParent ? wt::Nip1LabelSingleParent : wt::Nip1Label));
    SetLabelHtml(Label(u"l_NIP3"_s), str(singleParent ? wt::Nip3LabelSingleParent : wt::Nip3Label));
}

// ---- TForm_MalzonkowieR ----

TForm_MalzonkowieR::TForm_MalzonkowieR(QWidget* Parent)
    : TWizardPageBase(TWizardPageKind::Joint, Parent)
{
    setObjectName(u"Form_MalzonkowieR"_s);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The part must be on the page before the lookup below can find the group. All groups start
    // closed, so toggling the one there opens it and hides the steps.
    v->addWidget(Scrolled(BuildJointPart()));
    // The extra returns are the first thing to choose beside the joint return.
    GroupToggled(findChild<TWizardRollOut*>(u"r_zeznania"_s));
}

// ---- TForm_MalzonkowieO ----

TForm_MalzonkowieO::TForm_MalzonkowieO(QWidget* Parent)
    : TWizardPageBase(TWizardPageKind::Separate, Parent)
{
    setObjectName(u"Form_MalzonkowieO"_s);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(0);
    m_Tabs = new TWizardTabBar(this);
    m_Tabs->setObjectName(u"PageControl2"_s);
    m_Tabs->addTab(str(wt::HusbandTab));
    m_Tabs->addTab(str(wt::WifeTab));
    m_Tabs->SetTabFill(0, Qt::white);
    m_Tabs->SetTabFill(1, kWifeSheet);
    v->addWidget(m_Tabs);

    auto* sheets = new QWidget(this);
    sheets->setObjectName(u"PageControl2_sheets"_s);
    m_Stack = new QStackedLayout(sheets);
    // Both sheets stay shown, the current one on top, so the other person's choices keep
    // counting for the wizard's rules.
    m_Stack->setStackingMode(QStackedLayout::StackAll);
    // The husband's sheet comes first. Tab, stack and m_Parts all use the same index, so the order
    // must be the same in each of them.
    for (int i = 0; i < 2; ++i) {
        const bool husband = i == 0;
        QWidget* content = BuildTaxpayerPart(husband ? u"_op"_s : u"_om"_s,
                                             str(husband ? wt::HusbandHeading : wt::WifeHeading), husband);
        QPalette pal = content->palette();
        pal.setColor(QPalette::Window, husband ? QColor(Qt::white) : kWifeSheet);
        // Set before Scrolled, which would otherwise paint the content white.
        content->setPalette(pal);
        QWidget* sheet = Scrolled(content);
        sheet->setObjectName(husband ? u"TabSheet_op"_s : u"TabSheet_om"_s);
        // The sheets lie one over the other and are both shown, so the one on top has to fill its
        // whole area to cover the one below.
        sheet->setAutoFillBackground(true);
        sheet->setPalette(pal);
        m_Stack->addWidget(sheet);
    }
    v->addWidget(sheets, 1);

    auto* separation = new QCheckBox(str(wt::CheckSeparation), this);
    separation->setObjectName(u"cb_Separacja"_s);
    separation->setToolTip(QString(str(wt::CheckSeparationHint)).replace(u"\r\n"_s, u"\n"_s));
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 4, 10, 4);
    bottom->addWidget(separation);
    bottom->addStretch(1);
    v->addLayout(bottom);

    connectCommand(separation, &QCheckBox::toggled, this, &TForm_MalzonkowieO::SeparationToggled);
    connectCommand(m_Tabs, &QTabBar::currentChanged, this, &TForm_MalzonkowieO::TabChanged);
    // The tab bar chose its first tab when it was added, before the signal was connected, so the
    // first state is set by hand. Both parts must exist by now, as TabChanged indexes them.
    TabChanged(0);
}

int TForm_MalzonkowieO::CurrentTab() const
{
    return m_Tabs->currentIndex();
}

void TForm_MalzonkowieO::SetCurrentTab(int Index)
{
    m_Tabs->setCurrentIndex(Index);
}

void TForm_MalzonkowieO::TabChanged(int Index)
{
    m_Stack->setCurrentIndex(Index);
    for (int i = 0; i < m_Stack->count(); ++i) {
        // Keeps Tab and the focus on a count field away from the sheet underneath, which Qt still
        // regards as visible.
        m_Stack->widget(i)->setProperty(kConcealed, i != Index);
        for (TWizardRollOut* g : m_Parts[size_t(i)].Groups)
            g->SetMnemonicActive(i == Index);
    }
    MirrorJointButtons(nullptr, false);
}

// Housing deductions are joint: the wife's PIT/D and PIT-2K are the husband's.
void TForm_MalzonkowieO::MirrorJointButtons(QAbstractButton* Clicked, bool Down)
{
    // With Down the checked state is copied, otherwise only the enabled one. A click on the wife's
    // b_PITD_om sets the husband's to match; for PIT2K in the same call, and when Clicked is null,
    // the husband's choice is copied to the wife.
    for (const QString& name : {u"PITD"_s, u"PIT2K"_s}) {
        QAbstractButton* husband = Button(u"b_"_s + name + u"_op"_s);
        QAbstractButton* wife = Button(u"b_"_s + name + u"_om"_s);
        if (Down) {
            if (Clicked == wife)
                husband->setChecked(wife->isChecked());
            else
                wife->setChecked(husband->isChecked());
        }
        // The enabled state goes one way only, from the husband to the wife, whichever was
        // clicked.
        wife->setEnabled(husband->isEnabled());
    }
}

void TForm_MalzonkowieO::SeparationToggled(bool Checked)
{
    // Clearing the box further down emits toggled again; that second call ends here, so the
    // message does not appear twice.
    if (!Checked)
        return;
    Questions::message(str(wt::SeparationText), str(wt::SeparationCaption), Questions::Kind::Information);
    // The box does not stay checked: it only leads to the message and to the change of page that
    // the wizard is asked for next.
    CheckBox(u"cb_Separacja"_s)->setChecked(false);
    if (Wizard())
        Wizard()->SelectAloneLater();
}

TWizardPage* CreateWizardPage(TWizardPageKind Kind, QWidget* Parent)
{
    TWizardPageBase* page = nullptr;
    switch (Kind) {
    case TWizardPageKind::Alone:
        page = new TForm_Podatnik(Kind, Parent);
        break;
    case TWizardPageKind::SingleParent:
        page = new TForm_Podatnik(Kind, Parent);
        // Trimming works on a finished page, since it finds and moves controls the constructor has
        // made. Apart from this, the page differs from the taxpayer-alone one only by the rules
        // that ask for its kind.
        page->TrimForSingleParent();
        break;
    case TWizardPageKind::Joint:
        page = new TForm_MalzonkowieR(Parent);
        break;
    case TWizardPageKind::Separate:
        page = new TForm_MalzonkowieO(Parent);
        break;
    }
    page->SetGroupImages(WizardGroupImage(1), WizardGroupImage(3));
    return page;
}
