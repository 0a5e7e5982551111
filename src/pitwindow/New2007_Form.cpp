/*
 * Runs the wizard in which the user picks a way of filing and the forms of a return. Each filing
 * mode is a tab, and the current tab is the record of the mode chosen. A mode's page is created
 * when its tab is opened and deleted when it is left; Jointly6a and Separation carry its check box
 * across that gap. m_Links ties the page's buttons to document symbols: PrepareLinks ticks buttons
 * from the document list, and b_OKClick collects the list back from them. RunNewReturnWizard sets
 * up the mode and documents, runs the dialog and returns the result to the caller.
 */
#include "pitwindow/New2007_Form.h"
#include "foundation/UCommand.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UQORClasses2.h"
#include "foundation/controls/UPlacement.h"
#include "imports/BRDataSelect_Frame.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "imports/UBRData.h"
#include "help/UHelpMan.h"

using namespace Qt::StringLiterals;

// Shared by every wizard and empty until something is assigned; while it is empty makeActivePage
// uses CreateWizardPage.
TWizardPageFactory& WizardPageFactory()
{
    static TWizardPageFactory factory;
    return factory;
}

// ---- TWizardLinkLabel

TWizardLinkLabel::TWizardLinkLabel(const QString& Name, const QString& Caption, const QColor& Colour,
                                   bool Underlined, QWidget* Parent)
    : QLabel(Caption, Parent)
{
    setObjectName(Name);
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Colour);
    setPalette(palette);
    QFont f = font();
    f.setUnderline(Underlined);
    setFont(f);
}

void TWizardLinkLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    QLabel::mouseReleaseEvent(Event);
    // The release must fall inside the label, so dragging off it cancels the click. OnClick is
    // tested because calling an empty std::function throws.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
        OnClick();
}

void TWizardLinkLabel::enterEvent(QEnterEvent* Event)
{
    QLabel::enterEvent(Event);
    // Changes a copy of the current font, so the underline and size set earlier survive the bold
    // that marks the link under the pointer.
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void TWizardLinkLabel::leaveEvent(QEvent* Event)
{
    QLabel::leaveEvent(Event);
    QFont f = font();
    f.setBold(false);
    setFont(f);
}

// ---- Tform_New2007

namespace {

// The size the wizard opens at; on a smaller screen it shrinks to what the screen offers and
// its content follows, down to what the content itself needs.
constexpr int kDialogWidth = 783;
constexpr int kDialogHeight = 592;

// Makes an empty tab whose layout has no margins. makeActivePage later puts the page into that
// layout, so it fills the tab.
QWidget* makeTab(QTabWidget* Tabs, const QString& Name, const QString& Caption)
{
    auto* tab = new QWidget;
    tab->setObjectName(Name);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Tabs->addTab(tab, Caption);
    return tab;
}

// NIP-1 and NIP-3 of one person and one kind of return rule each other out.
const char* const kNipPairs[][2] = {
    {"b_NIP3", "b_NIP1"},          {"b_NIP3_28", "b_NIP1_28"},       {"b_NIP3_op", "b_NIP1_op"},
    {"b_NIP3_28_op", "b_NIP1_28_op"}, {"b_NIP3_om", "b_NIP1_om"},     {"b_NIP3_28_om", "b_NIP1_28_om"},
    {"b_NIP3_p", "b_NIP1_p"},      {"b_NIP3_m", "b_NIP1_m"},
};
// On the spouses-separately page PIT-36L and the business PIT-28 of a person do too.
const char* const kSeparatePairs[][2] = {
    {"b_PIT36L_op", "b_PIT28DG_op"},
    {"b_PIT36L_om", "b_PIT28DG_om"},
};

}   // namespace

// Builds the frame, the tabs and the home tab, but none of the filing pages; those come when their
// tab is opened.
Tform_New2007::Tform_New2007(QWidget* Owner)
    : TQORForm(Owner)
    , m_Documents(std::make_unique<TDocumentList>())
{
    setObjectName(u"form_New2007"_s);
    setWindowTitle(u"Wybór formularzy"_s);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(u"ScrollBox"_s);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The content follows the window's size down to its own minimum, and below that the scroll
    // bars appear.
    ScrollBox->setWidgetResizable(true);
    // Scrolled by the controls the keyboard moves to, never a stop of its own.
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(ScrollBox);

    auto* client = new QWidget;
    client->setObjectName(u"Client"_s);
    ScrollBox->setWidget(client);
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 4);

    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(u"PageControl1"_s);
    // The arrows that scroll tabs too many for the window are the mouse's: the keyboard
    // moves between tabs with the arrow keys and Ctrl+Tab.
    for (QToolButton* arrow : PageControl1->tabBar()->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus);
    Tab_home = makeTab(PageControl1, u"Tab_home"_s, u"&?"_s);
    Tab_Podatnik = makeTab(PageControl1, u"Tab_Podatnik"_s, u"&Podatnika"_s);
    Tab_Samotna = makeTab(PageControl1, u"Tab_Samotna"_s, u"Osoby samotnie &wychowującej dziecko"_s);
    Tab_Malzonkowie_R = makeTab(PageControl1, u"Tab_Malzonkowie_R"_s, u"Małżonków R&AZEM"_s);
    Tab_Malzonkowie_O = makeTab(PageControl1, u"Tab_Malzonkowie_O"_s, u"Małżonków O&SOBNO"_s);
    grid->addWidget(PageControl1, 0, 0);

    b_OK = new QPushButton(u"A&kceptuj"_s);
    b_OK->setObjectName(u"b_OK"_s);
    QFont bold = b_OK->font();
    bold.setBold(true);
    b_OK->setFont(bold);
    b_OK->setDefault(true);
    b_Cancel = new QPushButton(u"Anuluj"_s);
    b_Cancel->setObjectName(u"b_Cancel"_s);
    // In the top right corner beside the tabs, where the pages' steps send the user.
    auto* corner = new QWidget(client);
    corner->setObjectName(u"p_Buttons"_s);
    auto* buttons = new QHBoxLayout(corner);
    buttons->setContentsMargins(0, 0, 0, 2);
    buttons->setSpacing(4);
    // Narrow enough for the five tabs to keep their whole captions beside them.
    for (QPushButton* b : {b_OK, b_Cancel}) {
        b->setFixedWidth(72);
        // b_OK was made the default above. With autoDefault off, "Anuluj" does not take over that
        // role when it gets the focus, and Enter keeps meaning "Akceptuj" there too.
        b->setAutoDefault(false);
    }
    buttons->addWidget(b_OK);
    buttons->addWidget(b_Cancel);
    PageControl1->setCornerWidget(corner, Qt::TopRightCorner);
    connectCommand(b_OK, &QPushButton::clicked, this, &Tform_New2007::b_OKClick);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    buildHome();
    // No page exists yet, so this leaves m_Links empty.
    BuildLinks(m_Links, false, false, false, false, false, false);
    // Connected after the tabs were added, because adding the first tab already changes the
    // current one and would run the handler on a wizard still being built.
    connectCommand(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    resize(kDialogWidth, kDialogHeight);
}

Tform_New2007::~Tform_New2007()
{
    // Tearing the tabs down must not run the tab change on a half-destroyed wizard.
    PageControl1->disconnect(this);
    // Emptied while the pages its entries were built from still exist; child widgets go later, in
    // the base class destructor.
    m_Links.Clear();
}

// Fills the home tab with the filing modes and guides on the left and the import frame and portal
// on the right. The mode links do no more than set flags and switch tabs; the tab change creates
// the page.
void Tform_New2007::buildHome()
{
    auto* layout = new QHBoxLayout;
    qobject_cast<QVBoxLayout*>(Tab_home->layout())->addLayout(layout);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(20, 16, 8, 8);
    left->setSpacing(6);
    layout->addLayout(left, 1);

    auto* heading = new QLabel(u"Wybierz sposób rozliczenia:"_s, Tab_home);
    heading->setObjectName(u"Label2"_s);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 2);
    heading->setFont(headingFont);
    left->addWidget(heading);

    const auto modeLink = [&](const char* Name, const QString& Caption, std::function<void()> Action) {
        auto* link = new TWizardLinkLabel(QString::fromLatin1(Name), Caption, Qt::blue, true, Tab_home);
        QFont f = link->font();
        f.setPointSize(f.pointSize() + 1);
        link->setFont(f);
        // The actions outlive this method inside the links, so they capture the wizard and not the
        // locals here.
        link->OnClick = std::move(Action);
        left->addWidget(link);
        return link;
    };
    modeLink("Label10", u"Sam podatnik,"_s, [this] { SelectAlone(true); });
    modeLink("Label11", u"Osoba samotnie wychowująca dziecko,"_s, [this] { SelectSingleParent(true); });
    // The flag is cleared before the tab changes, so that the new page comes up with cb_6a
    // unticked. The link for widows below needs one call, since setting the flag to true selects
    // the tab as well.
    modeLink("Label13", u"Małżonkowie razem,"_s, [this] {
        SetJointly6a(false);
        SelectJointly(true);
    });
    modeLink("Label1", u"Wdowa / wdowiec - rozliczenie wspólne\nze zmarłym małżonkiem,"_s,
             [this] { SetJointly6a(true); });
    auto* note = new QLabel(u"Małżonek zmarł w trakcie lub po roku podatkowym."_s, Tab_home);
    note->setObjectName(u"Label15"_s);
    note->setContentsMargins(12, 0, 0, 0);
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    note->setPalette(grey);
    left->addWidget(note);
    // Works as for the joint page: clear the flag first, then open the tab, so that cb_Separacja
    // starts unticked.
    modeLink("Label14", u"Małżonkowie osobno,"_s, [this] {
        SetSeparation(false);
        SelectSeparately(true);
    });
    left->addSpacing(24);

    addGuideLinks(left);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(8, 12, 12, 8);
    layout->addLayout(right, 1);
    addAccountingOfficeFrame(right);
    addPortal(right);
}

// The guides on filing and the law's texts, under the filing modes.
void Tform_New2007::addGuideLinks(QVBoxLayout* left)
{
    const auto guideLink = [&](const char* Name, const QString& Caption, const QColor& Colour,
                               std::function<void()> Action) {
        auto* link = new TWizardLinkLabel(QString::fromLatin1(Name), Caption, Colour, false, Tab_home);
        link->setToolTip(u"Kliknij aby otworzyć"_s);
        link->setWordWrap(true);
        link->OnClick = std::move(Action);
        left->addWidget(link);
    };
    const QColor guide(0x80, 0x00, 0x00);
    const QColor law(0x00, 0x60, 0x00);
    guideLink("Label12", u"Kto może rozliczyć dochody jako osoba samotnie wychowująca dziecko ?"_s, guide,
              [this] { openGuide(u"teksty.hta"_s, u"samotnie.htm"_s); });
    guideLink("Label16", u"Kto może rozliczyć dochody wspólnie z małżonkiem ?"_s, guide,
              [this] { openGuide(u"teksty.hta"_s, u"razem.htm"_s); });
    guideLink("Label3", u"O rozliczaniu dochodów uzyskanych za granicą"_s, guide,
              [this] { openGuide(u"teksty.hta"_s, u"zagranica.html"_s); });
    guideLink("Label9", u"Tabela umów z państwami o unikaniu podwójnego opodatkowania"_s, guide,
              [this] { ShowTreatyTable(this, 2007); });
    guideLink("Label17", u"Ujednolicony tekst ustawy o podatku dochodowym od osób fizycznych"_s, law,
              [this] { openGuide(u"pdof2007.hta"_s, u"index.html"_s); });
    guideLink("ZPD", u"Ujednolicony tekst ustawy o zryczałtowanym podatku dochodowym"_s, law,
              [this] { openGuide(u"zpd2007.hta"_s, u"index.html"_s); });
    left->addStretch();
}

// The frame of the accounting-office program's data, shown when the program was found.
void Tform_New2007::addAccountingOfficeFrame(QVBoxLayout* right)
{
    s_BR = new QFrame(Tab_home);
    s_BR->setObjectName(u"s_BR"_s);
    // The selector names the frame itself, which keeps the border off the widgets inside it.
    s_BR->setStyleSheet(u"#s_BR { border: 1px solid #808080; border-radius: 8px; }"_s);
    auto* frameLayout = new QVBoxLayout(s_BR);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    p_BR = new TFrame_BRDataSelect(s_BR);
    p_BR->setObjectName(u"p_BR"_s);
    p_BR->Panel1->setText(u" Import danych z programu BIURO RACHUNKOWE QOR"_s);
    frameLayout->addWidget(p_BR);
    right->addWidget(s_BR);
    // PageControl1Change asks again on every tab change, so a later change in what BRFound reports
    // still shows or hides the frame.
    s_BR->setVisible(BRFound());
    p_BR->setVisible(BRFound());
}

// The portal page of the help archive, shown when the archive is there.
void Tform_New2007::addPortal(QVBoxLayout* right)
{
    h_portal = new TFrame_HTML(Tab_home);
    h_portal->setObjectName(u"h_portal"_s);
    h_portal->SetNoToolbar(true);
    h_portal->OnHotSpotTargetClick = [this](TFrame_HTML*, const QString& Target, const QString& URL,
                                            bool& Handled) { portalLinkClicked(Target, URL, Handled); };
    right->addWidget(h_portal, 1);
    bool portal = false;
    // The page is tried only when the archive is present. A failed opening, a missing archive
    // object and an exception all end the same way, with the portal hidden.
    if (GetMemFile(u"portal.hta"_s)) {
        try {
            portal = h_portal->OpenPage(this, u"portal.hta"_s, u"index.html"_s, QString())
                     && h_portal->Archive() != nullptr;
        } catch (const std::exception&) {
            portal = false;
        }
    }
    h_portal->setVisible(portal);
    // With the portal hidden nothing would take up the free height, and the stretch keeps the
    // import frame at the top.
    if (!portal)
        right->addStretch();
}

// Called from a link's click, where an exception should not travel out through Qt's event
// handling; a failure ends in a notice to the user.
void Tform_New2007::openGuide(const QString& Archive, const QString& Page)
{
    try {
        ShowHelpWindow(this, Archive, Page, QString());
    } catch (const std::exception&) {
        ShowTextNotAvailable();
    }
}

void Tform_New2007::portalLinkClicked(const QString& Target, const QString& URL, bool& Handled)
{
    // Internet and mail addresses have been handed on by the frame already.
    Handled = true;
    // A link within the page on show is followed in place, while a link to another page opens the
    // help window. The comparison ignores case, so "Index.html" and "index.html" are the same
    // page.
    if (Target.compare(h_portal->CurrentPage(), Qt::CaseInsensitive) != 0) {
        try {
            ShowHelpWindow(this, u"portal.hta"_s, URL, QString());
        } catch (const std::exception&) {
            ShowTextNotAvailable();
        }
    } else {
        h_portal->LoadPage(URL);
    }
}

void Tform_New2007::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    // A widget gets a show event each time it is shown again; fitting and the first refresh belong
    // to the first one.
    if (m_Shown)
        return;
    m_Shown = true;
    // The frame's real margins may not be known before the window manager has drawn it, so the
    // first fit goes by what KnownWindowFrame reports.
    if (QScreen* screen = this->screen())
        FitOnScreen(screen->availableGeometry(), KnownWindowFrame(*this));
    // Fitted again with its own frame once the window manager has put it on.
    FitOnceFramed(*this, [this](const QMargins& Frame) {
        if (QScreen* screen = this->screen())
            FitOnScreen(screen->availableGeometry(), Frame);
    });
    // Brings the enabled states and the pages up to date; with no button given, no exclusive
    // partner is released.
    ButtonClicked(nullptr);
}

void Tform_New2007::FitOnScreen(const QRect& Available, const QMargins& Frame)
{
    const QRect fitted = FitInsideScreen(geometry(), Available, Frame);
    // Leaving early when the window already fits keeps the scroll position where it is.
    if (fitted == geometry())
        return;
    setGeometry(fitted);
    // Posted and not done at once, so that the layout can settle to the new size before the
    // content is scrolled to its top left corner.
    postMessage1025(100);
}

void Tform_New2007::postMessage1025(int Parameter)
{
    // Runs when control is back in the event loop. The wizard is the call's receiver, so Qt drops
    // the call if the wizard is destroyed first.
    QMetaObject::invokeMethod(this, GuardCommand([this, Parameter] { message1025(Parameter); }), Qt::QueuedConnection);
}

void Tform_New2007::message1025(int Parameter)
{
    // 100 scrolls the content back to its corner and 101 opens the tab for a single taxpayer;
    // other numbers are ignored.
    if (Parameter == 100) {
        ScrollBox->horizontalScrollBar()->setValue(0);
        ScrollBox->verticalScrollBar()->setValue(0);
    } else if (Parameter == 101) {
        PageControl1->setCurrentWidget(Tab_Podatnik);
    }
}

void Tform_New2007::SelectAloneLater()
{
    postMessage1025(101);
}

// ---- Tabs and pages

void Tform_New2007::SelectAlone(bool Flag)
{
    // False leaves the current tab alone, here and in the three methods below. A caller can
    // therefore pass its flags one after another, and the last true one decides the tab.
    if (Flag)
        PageControl1->setCurrentWidget(Tab_Podatnik);
}

void Tform_New2007::SelectSingleParent(bool Flag)
{
    if (Flag)
        PageControl1->setCurrentWidget(Tab_Samotna);
}

void Tform_New2007::SelectJointly(bool Flag)
{
    if (Flag)
        PageControl1->setCurrentWidget(Tab_Malzonkowie_R);
}

void Tform_New2007::SelectSeparately(bool Flag)
{
    if (Flag)
        PageControl1->setCurrentWidget(Tab_Malzonkowie_O);
}

void Tform_New2007::SetJointly6a(bool Flag)
{
    // Stored before the tab is selected, because opening the tab creates the page and
    // makeActivePage copies this field into cb_6a. If the page exists already, no new one is made,
    // and the box is set directly below.
    Jointly6a = Flag;
    if (Flag)
        SelectJointly(true);
    if (JointPage)
        if (QCheckBox* box = JointPage->CheckBox(u"cb_6a"_s))
            box->setChecked(Flag);
}

void Tform_New2007::SetSeparation(bool Flag)
{
    // The same order as in SetJointly6a: the new page takes its cb_Separacja from this field.
    Separation = Flag;
    if (Flag)
        SelectSeparately(true);
    if (SeparatePage)
        if (QCheckBox* box = SeparatePage->CheckBox(u"cb_Separacja"_s))
            box->setChecked(Flag);
}

bool Tform_New2007::IsAlone() const
{
    // The current tab is the single record of the mode, so at most one of the four queries is
    // true, and on the home tab none is.
    return PageControl1->currentWidget() == Tab_Podatnik;
}

bool Tform_New2007::IsSingleParent() const
{
    return PageControl1->currentWidget() == Tab_Samotna;
}

bool Tform_New2007::IsJointly() const
{
    return PageControl1->currentWidget() == Tab_Malzonkowie_R;
}

bool Tform_New2007::IsSeparately() const
{
    return PageControl1->currentWidget() == Tab_Malzonkowie_O;
}

// A null page and a page without the named box both count as not ticked, so callers need no test
// of their own.
bool Tform_New2007::pageCheckBox(const TWizardPage* Page, const char* Name) const
{
    const QCheckBox* box = Page ? Page->CheckBox(QString::fromLatin1(Name)) : nullptr;
    return box && box->isChecked();
}

bool Tform_New2007::IsJointly6a() const
{
    // Reads the box on the page and not the field Jointly6a, which can lag behind what the user
    // has ticked since.
    return IsJointly() && pageCheckBox(JointPage, "cb_6a");
}

bool Tform_New2007::IsSeparation() const
{
    return IsSeparately() && pageCheckBox(SeparatePage, "cb_Separacja");
}

TWizardPage* Tform_New2007::ActivePage() const
{
    if (IsAlone())
        return AlonePage;
    if (IsSingleParent())
        return SingleParentPage;
    if (IsJointly())
        return JointPage;
    if (IsSeparately())
        return SeparatePage;
    // The home tab has no page.
    return nullptr;
}

void Tform_New2007::SetDocuments(const TDocumentList* List)
{
    m_Documents->Assign(List);
}

// Deletes the pages whose tab is not the current one, so it has to run after the tab has changed.
// The page fields are QPointers and turn null on deletion, which is how makeActivePage knows a
// page has to be made again.
void Tform_New2007::freeHiddenPages()
{
    // The two check boxes outlive their page; the buttons do not.
    if (JointPage && !IsJointly()) {
        // Read before the delete below, since the box goes with its page.
        Jointly6a = pageCheckBox(JointPage, "cb_6a");
        delete JointPage.data();
    }
    if (SeparatePage && !IsSeparately()) {
        Separation = pageCheckBox(SeparatePage, "cb_Separacja");
        delete SeparatePage.data();
    }
    if (AlonePage && !IsAlone())
        delete AlonePage.data();
    if (SingleParentPage && !IsSingleParent())
        delete SingleParentPage.data();
}

// Makes the page of the current tab unless it is there already. Every way out goes through
// PrepareLinks, so m_Links does not stay on the entries of a page that freeHiddenPages has just
// deleted.
void Tform_New2007::makeActivePage()
{
    QWidget* tab = PageControl1->currentWidget();
    QPointer<TWizardPage>* slot = nullptr;
    TWizardPageKind kind = TWizardPageKind::Alone;
    if (tab == Tab_Podatnik)
        slot = &AlonePage;
    else if (tab == Tab_Samotna) {
        slot = &SingleParentPage;
        kind = TWizardPageKind::SingleParent;
    } else if (tab == Tab_Malzonkowie_R) {
        slot = &JointPage;
        kind = TWizardPageKind::Joint;
    } else if (tab == Tab_Malzonkowie_O) {
        slot = &SeparatePage;
        kind = TWizardPageKind::Separate;
    }
    // Either the home tab is current or its page still exists; in both cases the links are all
    // that needs refreshing.
    if (!slot || *slot) {
        PrepareLinks();
        return;
    }
    TWizardPage* page = nullptr;
    {
        const TWaitCursor wait;
        const TWizardPageFactory& factory = WizardPageFactory();
        page = factory ? factory(kind, tab) : CreateWizardPage(kind, tab);
        if (!page) {
            PrepareLinks();
            return;
        }
        // A factory may return a page with another parent, but the tab has to own it.
        if (page->parentWidget() != tab)
            page->setParent(tab);
        page->SetWizard(this);
        tab->layout()->addWidget(page);
        *slot = page;
        // Both boxes are looked for on every kind of page, and a page without one simply returns
        // null. This restores what freeHiddenPages or the setters kept.
        if (QCheckBox* box = page->CheckBox(u"cb_Separacja"_s))
            box->setChecked(Separation);
        if (QCheckBox* box = page->CheckBox(u"cb_6a"_s))
            box->setChecked(Jointly6a);
        // Tab goes from the tabs into the page, where the choice is made, and only then to
        // "Akceptuj" and "Anuluj"; the page scrolls to the control the keyboard is at.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            area->setFocusPolicy(Qt::NoFocus);
        QWidget* last = nullptr;
        // The focus chain is a ring, so the walk starts after b_Cancel and ends on meeting it
        // again. The last tab stop found inside the page is the one the two buttons have to
        // follow; with none found the order stays as it is.
        for (QWidget* w = b_Cancel->nextInFocusChain(); w && w != b_Cancel; w = w->nextInFocusChain())
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                last = w;
        if (last) {
            QWidget::setTabOrder(last, b_OK);
            QWidget::setTabOrder(b_OK, b_Cancel);
        }
    }
    // Done before the page is shown, so it appears with its buttons already ticked and enabled.
    PrepareLinks();
    page->show();
}

void Tform_New2007::PageControl1Change()
{
    s_BR->setVisible(BRFound());
    p_BR->setVisible(BRFound());
    // The order matters: old pages go first, makeActivePage then rebuilds m_Links, and
    // ButtonClicked works on the rebuilt links.
    freeHiddenPages();
    makeActivePage();
    ButtonClicked(nullptr);
}

// ---- Links

void Tform_New2007::BuildLinks(TLinkControl& Links, bool Alone, bool SingleParent, bool Jointly, bool Jointly6a_,
                               bool Separately, bool Separation_)
{
    Links.Clear();
    // With no flag set, every page that exists contributes its links; with flags, just the pages
    // they name.
    const bool all = !Alone && !SingleParent && !Jointly && !Jointly6a_ && !Separately && !Separation_;
    const auto append = [&](const QPointer<TWizardPage>& Page, bool Flag) {
        // A page that has not been created or was freed is skipped, even when its flag is set.
        if (Page && (all || Flag)) {
            Links.SetPage(Page);
            AppendPageLinks(Links, *Page, !all && Separation_);
        }
    };
    append(AlonePage, Alone);
    append(SingleParentPage, SingleParent);
    // Either flag brings in the joint page, and likewise for the separate page below.
    append(JointPage, Jointly || Jointly6a_);
    append(SeparatePage, Separately || Separation_);
}

// Sets the page's controls from m_Documents in steps: base enabled states, a first pass over the
// documents, a second pass for buttons that depend on others, and last the copy from husband to
// wife. It leaves m_Links covering the pages that exist.
void Tform_New2007::PrepareLinks()
{
    BuildLinks(m_Links, false, false, false, false, false, false);
    for (int i = 0; i < m_Links.Count(); ++i)
        if (TRLinkControl* item = m_Links.GetItem(i); item->Button)
            item->Button->setEnabled(item->Requires.isEmpty());

    // From here on documents are matched against the links of the chosen mode alone.
    BuildLinks(m_Links, IsAlone(), IsSingleParent(), IsJointly(), Jointly6a, IsSeparately(), Separation);
    const TDocumentList& documents = *m_Documents;
    for (int d = 0; d < documents.Count(); ++d) {
        const QString alias = documents.GetSymbol(d);
        TRLinkControl* item = m_Links.FindByAlias(alias);
        if (!item)
            continue;
        // Each copy of a form has its own alias, so the number n whose alias matches tells how
        // many copies are needed. The count is raised and not lowered: documents matching copies 1
        // and 3 leave it at 3, in whichever order they come.
        if (item->CountEdit)
            for (int n = item->CountEdit->minimum(); n <= item->CountEdit->maximum(); ++n)
                if (item->GetAlias(n) == alias) {
                    if (item->GetCount() < n)
                        item->SetCount(n);
                    break;
                }
        // Picks the format whose project symbol equals the document's; with no match the box keeps
        // its choice.
        if (item->FormatBox)
            for (int f = 0; f < item->FormatBox->count(); ++f)
                if (item->GetProjectSymbolFor(f) == documents.GetProjectSymbol(d)) {
                    item->FormatBox->setCurrentIndex(f);
                    break;
                }
        // Disabled buttons are left for the second pass, when the buttons they depend on may have
        // been ticked.
        if (item->Button && item->Button->isEnabled())
            item->Button->setChecked(true);
    }
    for (int d = 0; d < documents.Count(); ++d)
        if (TRLinkControl* item = m_Links.FindByAlias(documents.GetSymbol(d))) {
            if (item->Button)
                item->Button->setChecked(true);
            // Refreshes the enabled states after each document, since the button just ticked may
            // satisfy the requirements of others.
            ButtonClicked(nullptr);
        }
    // The wife's PIT/D and PIT-2K buttons take their state from the husband's, so the two spouses'
    // buttons agree once the documents have been applied.
    if (SeparatePage)
        for (const auto& [husband, wife] : {std::pair{"b_PITD_op", "b_PITD_om"}, std::pair{"b_PIT2K_op", "b_PIT2K_om"}}) {
            QAbstractButton* from = SeparatePage->Button(QString::fromLatin1(husband));
            QAbstractButton* to = SeparatePage->Button(QString::fromLatin1(wife));
            if (from && to) {
                to->setChecked(from->isChecked());
                to->setEnabled(from->isEnabled());
            }
        }
    // The last build covers every existing page again, because ButtonClicked calls UpdateEnabled
    // on m_Links for each click that follows.
    BuildLinks(m_Links, false, false, false, false, false, false);
}

// Unticks the button that may not be on together with the one just ticked. Unticking a button
// releases nothing, so both of a pair can be off.
void Tform_New2007::releaseExclusivePartner(QAbstractButton* Button)
{
    TWizardPage* page = ActivePage();
    if (!Button || !page || !Button->isChecked())
        return;
    const QString name = Button->objectName();
    const auto release = [&](const char* const (&Pairs)[][2], size_t Count) {
        for (size_t i = 0; i < Count; ++i)
            for (int side = 0; side < 2; ++side)
                if (name == QLatin1StringView(Pairs[i][side]))
                    if (QAbstractButton* partner = page->Button(QString::fromLatin1(Pairs[i][1 - side])))
                        partner->setChecked(false);
    };
    release(kNipPairs, std::size(kNipPairs));
    // These pairs hold on the page for spouses filing separately and are not applied on other
    // pages.
    if (page->Kind() == TWizardPageKind::Separate)
        release(kSeparatePairs, std::size(kSeparatePairs));
}

// The partner is released first, so that the enabled states and then the pages' own updates see
// the final set of ticked buttons. A null Button asks for a plain refresh.
void Tform_New2007::ButtonClicked(QAbstractButton* Button)
{
    // Qt has toggled the button by the time a click arrives, whatever started it.
    MouseClick = false;
    releaseExclusivePartner(Button);
    m_Links.UpdateEnabled();
    UpdatePageState(Button);
}

void Tform_New2007::ButtonMouseDown()
{
    // Stays set until the next ButtonClicked clears it.
    MouseClick = true;
}

void Tform_New2007::UpdatePageState(QAbstractButton* Button)
{
    // The pages that do not exist are null here and are skipped.
    for (TWizardPage* page : {AlonePage.data(), SingleParentPage.data(), JointPage.data(), SeparatePage.data()})
        if (page)
            page->UpdatePageState(Button);
}

// Checks that a mode and at least one document were chosen, and accepts. Either failure shows a
// message and leaves the wizard open for the user to correct the choice.
void Tform_New2007::b_OKClick()
{
    UpdatePageState(nullptr);
    if (PageControl1->currentWidget() == Tab_home) {
        AppMessageBox(u"Wybierz sposób rozliczenia !"_s, u"UWAGA !"_s, Questions::Button::Ok,
                      Questions::Kind::Error);
        return;
    }
    {
        // The inner block ends the wait cursor before the message box below can open.
        const TWaitCursor wait;
        m_Documents->Clear();
        // Taken from the boxes now, since the user may have ticked them after the page was made;
        // BuildLinks then gets the current values.
        Separation = IsSeparately() && pageCheckBox(SeparatePage, "cb_Separacja");
        Jointly6a = IsJointly() && pageCheckBox(JointPage, "cb_6a");
        BuildLinks(m_Links, IsAlone(), IsSingleParent(), IsJointly(), Jointly6a, IsSeparately(), Separation);
        // m_Links now holds the links of the chosen mode alone, so the list is gathered from that
        // page. It was cleared above, so nothing from the earlier set is kept unless its button is
        // ticked.
        m_Links.AddDocuments(*m_Documents);
    }
    if (m_Documents->Count() == 0) {
        AppMessageBox(u"Nie wybrano zeznania !"_s, u"UWAGA !"_s, Questions::Button::Ok, Questions::Kind::Error);
        return;
    }
    accept();
}

void Tform_New2007::ShowFormHelp(const QString& Symbol)
{
    const std::vector<TForm_FormWindow*>& windows = FormWindowList();
    // The help is shown through the first form window's frame, so with no form window open the
    // call does nothing.
    if (windows.empty())
        return;
    try {
        windows.front()->Frame().ShowDefinitionHelp(Symbol + u".AFDef"_s, this);
    } catch (const std::exception&) {
        ShowTextNotAvailable();
    }
}

// ---- Running the wizard

bool RunNewReturnWizard(TForm_PITWindow* Window, TDocumentList* Documents, bool Modify, bool& Alone, bool& Jointly,
                        bool& Jointly6a, bool& SingleParent, bool& Separately, bool& Separation,
                        TStringList* PayerData)
{
    // Without a list there is nowhere to put the result, and none of the other arguments is
    // touched.
    if (!Documents)
        return false;
    std::unique_ptr<Tform_New2007> wizard;
    {
        // Covers the building of the wizard and ends before the dialog runs.
        const TWaitCursor wait;
        wizard = std::make_unique<Tform_New2007>();
        if (Window)
            SetOwnerWindow(wizard.get(), Window);
    }
    wizard->setWindowTitle(Modify ? u"Modyfikacja: Dołącz lub usuń załączniki !"_s
                                  : u"Wybierz zeznanie i załączniki do nowego zestawu !"_s);
    // Given before the tabs are selected, because selecting one creates its page and PrepareLinks
    // reads the documents at that point.
    if (Modify)
        wizard->SetDocuments(Documents);
    // Each call acts on a true flag by switching the tab, so if several are true the later one
    // wins, and Alone beats the rest. With none set the wizard opens on the home tab.
    wizard->SelectJointly(Jointly);
    wizard->SetJointly6a(Jointly6a);
    wizard->SelectSingleParent(SingleParent);
    wizard->SelectSeparately(Separately);
    wizard->SetSeparation(Separation);
    wizard->SelectAlone(Alone);
    // Repeated now that the flags are final: SelectJointly may have built the page before
    // SetJointly6a set its flag, and BuildLinks goes by that flag.
    wizard->PrepareLinks();
    const bool accepted = wizard->exec() == QDialog::Accepted;
    // On cancel the caller's documents and mode flags stay as they were. After acceptance they are
    // read from the wizard, whose pages still exist at this point.
    if (accepted) {
        Documents->Assign(&wizard->Documents());
        Jointly = wizard->IsJointly();
        Jointly6a = wizard->IsJointly6a();
        SingleParent = wizard->IsSingleParent();
        Separately = wizard->IsSeparately();
        Separation = wizard->IsSeparation();
        Alone = wizard->IsAlone();
    }
    // Filled whether or not the wizard was accepted, with the old contents cleared first. Null
    // means the caller does not want it.
    if (PayerData) {
        PayerData->Clear();
        PayerData->AddStrings(BRPayerData());
    }
    return accepted;
}

void RegisterNewReturnWizard()
{
    // Callers reach the wizard through this service entry, so it has to be registered before the
    // first one asks for a new return.
    PITWindowServices().RunNewReturnWizard = RunNewReturnWizard;
}
