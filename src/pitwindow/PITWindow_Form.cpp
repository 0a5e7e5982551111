/*
 * Extends the general form window with a start panel, extra menus and its own handling of the
 * frame's commands. FormCreate does the setup in a fixed order: the start panel, the banner, the
 * menus, then the optional information file, which shows or hides what the earlier steps made.
 * Those later steps find widgets and actions by object name, so the names are part of the logic.
 * Once set up, UpdatePanels decides from the document and tab counts which panel is shown, and
 * LayoutStartPanel places it below the control bar. Work that may be absent goes through the
 * function pointers of PITWindowServices, which are tested before a call.
 */
#include "pitwindow/PITWindow_Form.h"
#include "foundation/UCommand.h"

#include <QPointer>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFolders.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UProduct.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UMenuHistory.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "docwindow/FormulWindow_Frame.h"
#include "imports/UBRData.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/OdAutora_Form.h"
#include "pitwindow/PITWindow_OPP.h"
#include "help/Tips_Form.h"
#include "docwindow/UFormulWindowController.h"
#include "help/UHTAFile.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"
#include "imports/UImport2007.h"
#include "pitwindow/UImportDriver.h"
#include "imports/UImport2007BR.h"
#include "options/ApliParams_Form.h"
#include "options/FoldersParams_Frame.h"
#include "pitwindow/UShortCaption.h"
#include "imports/UImportPUZZLE.h"
#include "imports/UImportPIT52007zBR.h"

using namespace Qt::StringLiterals;

namespace {
// The string is a function-local static returned by reference, so it is made on first use and
// SetPITProgramFile can assign through the call.
QString& programFileOverride()
{
    static QString file;
    return file;
}

// An empty override means the running executable; a set one moves the lookups of programSideFile
// and programFolderFile to that file's folder.
QString programFile()
{
    return programFileOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programFileOverride();
}

// A side file of the program: its file name without extension followed by Suffix, in
// the program's own folder only.
QString programSideFile(const QString& Suffix)
{
    // With the program at C:/Apps/zefo.exe and the suffix _html.f3i the result is
    // C:/Apps/zefo_html.f3i. An empty program path gives an empty string, which the caller tests
    // before touching the disk.
    const QString program = programFile();
    if (program.isEmpty())
        return QString();
    const QFileInfo info(program);
    const QString name = info.fileName();
    // Only the last dot starts the extension: name.1.exe keeps name.1, and a name without a dot is
    // used whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    return info.absolutePath() + u'/' + (dot < 0 ? name : name.left(dot)) + Suffix;
}

// Unlike programSideFile, the name is taken as given and does not depend on what the executable is
// called.
QString programFolderFile(const QString& Name)
{
    const QString program = programFile();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath() + u'/' + Name;
}

// A link of the start panel: bold while the mouse is over it, its handler on a click.
class TLinkLabel : public QLabel {
public:
    TLinkLabel(QWidget* Parent, const QString& Name, const QString& Text, std::function<void()> Handler)
        : QLabel(Text, Parent), m_handler(std::move(Handler))
    {
        setObjectName(Name);
        setCursor(Qt::PointingHandCursor);
        // Blue while it can be followed; a disabled link keeps the greyed text.
        QPalette p = palette();
        // Colours are set per palette group. The Disabled group is not written, which is what
        // keeps the greyed look.
        p.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 160));
        p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0, 0, 160));
        setPalette(p);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        QLabel::mouseReleaseEvent(Event);
        // The click counts on release and only inside the label, so dragging off the link before
        // letting go cancels it. The handler comes last, after the base class has dealt with the
        // event.
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && isEnabled()
            && m_handler)
            m_handler();
    }
    void enterEvent(QEnterEvent* Event) override
    {
        QLabel::enterEvent(Event);
        setBold(true);
    }
    void leaveEvent(QEvent* Event) override
    {
        QLabel::leaveEvent(Event);
        setBold(false);
    }

private:
    void setBold(bool On)
    {
        // font() gives a read-only reference, so the change is made on a copy and handed back with
        // setFont.
        QFont f = font();
        f.setBold(On);
        setFont(f);
    }
    std::function<void()> m_handler;
};

// A small picture of a box, drawn: a heart for the organisations, a star for the
// recommendation, a page for the pictures of the program.
QPixmap BoxPicture(int Kind, int Size = 40)
{
    // Coordinates are fractions of Size, so the same drawing serves the boxes at 40 pixels and the
    // picture row at 56. The pixmap is cleared to transparent first because a new one has
    // undefined content.
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size;
    QPainterPath path;
    if (Kind == 0) {
        // One curve climbs the left side from the bottom tip to the notch, the other comes down
        // the right side to the tip again. At size 40 the tip is at (20, 34) and the notch at (20,
        // 12).
        path.moveTo(s / 2, s * 0.85);
        path.cubicTo(s * 0.05, s * 0.5, s * 0.15, s * 0.08, s / 2, s * 0.3);
        path.cubicTo(s * 0.85, s * 0.08, s * 0.95, s * 0.5, s / 2, s * 0.85);
        p.fillPath(path, QColor(200, 30, 40));
    } else if (Kind == 1) {
        // Ten corners, 36 degrees apart, alternate between an outer radius of 0.46 and an inner
        // one of 0.2 of the size, starting straight up. The sine is subtracted because y grows
        // downwards: at size 40 corner 0 is (20, 1.6) and corner 1 about (15.3, 13.5).
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 ? 0.2 : 0.46) * s;
            const qreal a = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(s / 2 + r * std::cos(a), s / 2 - r * std::sin(a));
            // The first corner only places the pen; a lineTo there would draw an edge from the
            // path's origin at (0, 0).
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.fillPath(path, QColor(230, 170, 20));
    } else {
        p.setPen(QPen(QColor(0, 0, 160), 2));
        p.setBrush(QColor(235, 240, 255));
        p.drawRect(QRectF(s * 0.15, s * 0.1, s * 0.7, s * 0.8));
        // The text lines stand at 0.30, 0.45, 0.60 and 0.75 of the height, inside the sheet that
        // runs from 0.1 to 0.9.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(s * 0.25, s * (0.3 + i * 0.15)), QPointF(s * 0.75, s * (0.3 + i * 0.15)));
    }
    return pixmap;
}

// A picture that follows its link on a click.
class TLinkPicture : public QLabel {
public:
    TLinkPicture(QWidget* Parent, const QString& Name, const QPixmap& Picture, std::function<void()> Handler)
        : QLabel(Parent), m_handler(std::move(Handler))
    {
        setObjectName(Name);
        setPixmap(Picture);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        QLabel::mouseReleaseEvent(Event);
        // Same click rule as TLinkLabel: left button, released inside the picture, and a handler
        // present.
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

// A page of a help archive in the help window; a page that cannot be shown is said so.
void ShowPageOrNotAvailable(QWidget* Owner, const QString& Archive, const QString& Page)
{
    // Exceptions stop here, so a click on a link ends in a message instead of an exception passing
    // through Qt's event handling.
    try {
        ShowHelpWindow(Owner, Archive, Page, QString());
    } catch (const std::exception&) {
        ShowTextNotAvailable();
    }
}

QFrame* NewBox(QWidget* Parent, const QString& Name)
{
    auto* box = new QFrame(Parent);
    box->setObjectName(Name);
    box->setFrameShape(QFrame::StyledPanel);
    return box;
}

}

// --- Web pages -------------------------------------------------------------------------------------

QString PITWebPage(const QString& Name)
{
    // The table is built once, on the first call, and keeps its addresses in one place; links and
    // menu items carry only the short names.
    static const QHash<QString, QString> pages{
        {u"homepage"_s, u"https://www.qorva.pl/zefo2007"_s},
        {u"forum"_s, u"https://forum.qorva.pl/"_s},
        {u"forum2"_s, u"https://forum.qorva.pl/podatki/"_s},
        {u"opp"_s, u"https://www.qorva.pl/opp"_s},
        {u"swietlica"_s, u"https://www.qorva.pl/opp/swietlica"_s},
        {u"fns"_s, u"https://www.qorva.pl/opp/nowe-spojrzenie"_s},
        {u"riroz"_s, u"https://www.qorva.pl/riroz"_s},
        {u"partner"_s, u"https://www.qorva.pl/biuro-rachunkowe"_s},
        {u"obrazki"_s, u"https://www.qorva.pl/zefo2007/obrazki"_s},
    };
    // An unknown name gives an empty string, which OpenPITWebPage then drops because it has no web
    // prefix.
    return pages.value(Name);
}

// The name "dzielo" is not in the table; its address comes from DonationPayee, so the link follows
// the current payee.
void OpenPITWebPage(const QString& Name)
{
    // Only the program's own web addresses are handed to the desktop.
    const QString address = Name == u"dzielo"_s ? DonationPayee().WebPage : PITWebPage(Name);
    if (address.startsWith(u"https://"_s) || address.startsWith(u"http://"_s))
        ShellOpen(address);
}

// --- Services ---------------------------------------------------------------------------------------

TFeaturedOPP ParseFeaturedOPP(const QStringList& Lines)
{
    // Lines go by position, and value() returns an empty string past the end of the list, so a
    // short file simply leaves the later settings off.
    TFeaturedOPP result;
    result.KRS = Lines.value(0).trimmed();
    result.Only = Lines.value(1).trimmed() == u"wyłączność"_s;
    result.FieldsLocked = Lines.value(2).trimmed() == u"blokadaPólOPP"_s;
    const QString limit = Lines.value(3).trimmed();
    // For "dolnyLimitOPP=50" the sign is at index 13: the 13 characters before it must be the key,
    // and "50" after it goes to the parser. Requiring eq > 0 rejects both a missing sign and an
    // empty key.
    const qsizetype eq = limit.indexOf(u'=');
    if (eq > 0 && limit.left(eq).trimmed() == u"dolnyLimitOPP"_s) {
        if (const std::optional<Currency> amount = Currency::parse(limit.mid(eq + 1))) {
            // Minimum and its flag are set together, only for an amount that parses. The flag is
            // what tells a limit of zero from no limit.
            result.Minimum = *amount;
            result.MinimumSet = true;
        }
    }
    return result;
}

QString PITSafeFileName(const QString& Name) { return ReplaceFileNameChars(Name, u'_'); }

// The download page is the home page entry of the table, so changing that entry moves both.
QString PITDownloadPageURL() { return PITWebPage(u"homepage"_s); }

void SetPITProgramFile(const QString& FileName) { programFileOverride() = FileName; }

// Makes this window the class behind FormWindowClass. It has to run before a window is created,
// because RecaptionByFilingMode does nothing while the caption service is unset.
void RegisterPITWindowClass()
{
    FormWindowClass = &CreatePITWindow;
    // A caption function that is already in place is kept, so a caller can install its own before
    // registering.
    if (!PITWindowServices().SetShortCaptionByAlias)
        PITWindowServices().SetShortCaptionByAlias = &SetShortCaptionByAlias;
}

TForm_FormWindow* CreatePITWindow() { return new TForm_PITWindow; }


// --- Window --------------------------------------------------------------------------------------------

TForm_PITWindow::TForm_PITWindow(QWidget* Owner) : TForm_FormWindow(Owner)
{
    // The object name and title are set before FormCreate, which builds everything else while
    // still inside the constructor.
    setObjectName(u"Form_PITWindow"_s);
    setWindowTitle(u"Zefo 2007"_s);
    FormCreate();
}

TForm_PITWindow::~TForm_PITWindow()
{
    // Set first, because UpdatePanels, LayoutStartPanel, FormResize and RecaptionByFilingMode
    // return at once on it. Events that arrive while the window is being taken apart then do not
    // touch its panels.
    m_Destroying = true;
    // The frame outlives this part of the window: nothing of it may call back in here.
    TFrame_FormulWindow& frame = Frame();
    // These callbacks hold a pointer to this window, given to the frame in FormCreate; emptying
    // them drops that pointer.
    frame.OnSaveForm = {};
    frame.OnAfterSave = {};
    frame.OnMakeFileName = {};
    // With a null signal and a null slot this cuts each connection from the tab control to this
    // window, so a tab change during teardown cannot reach UpdatePanels.
    disconnect(frame.TabControl(), nullptr, this, nullptr);
    if (QWidget* top = frame.findChild<QWidget*>(u"ControlBar"_s))
        top->removeEventFilter(this);
    if (auto* history = frame.findChild<TMenuHistory*>()) {
        history->OnHistClick = {};
        history->OnAllHistClick = {};
    }
}

// Called once, from the constructor. A new step goes after the steps whose widgets, actions or
// services it uses.
void TForm_PITWindow::FormCreate()
{
    TFrame_FormulWindow& frame = Frame();
    frame.OnSaveForm = [this](TFrame_FormulWindow*, bool& Handled, bool& Proceed) { DoSaveForm(Handled, Proceed); };
    frame.OnAfterSave = [this](TFrame_FormulWindow*) { DoAfterSave(); };
    // The bar's resize events are watched because the start panel begins at its lower edge;
    // eventFilter turns them into a new layout.
    if (QWidget* top = frame.findChild<QWidget*>(u"ControlBar"_s))
        top->installEventFilter(this);

    // The order matters: the banner needs the label and panel made here, buildMenus may already
    // hide the donation link of the start panel, and loadInformationFile hides both links and menu
    // items. Run earlier, those lookups would find nothing and the items would stay visible.
    buildStartPanel();
    loadBanner();
    buildMenus();
    frame.SetFieldCommandHook([this](const TFormulField* Field) -> TFrame_FormulWindow::TFieldCommand {
        // An empty result means the field has no command. For the filing mode the field leads to
        // the Add command, and the hint quotes that action's text at the time of the call, so it
        // shows the caption set by takeOverFrameCommands.
        QAction* change = FilingModeChosenInWizard(Field) ? Frame().Command(u"menu_Add"_s) : nullptr;
        if (!change)
            return {};
        return {change, u"Sposób opodatkowania wybiera się poleceniem „"_s + change->text()
                            + u"” – kliknij dwukrotnie ten tekst, aby je otworzyć."_s};
    });
    RecaptionByFilingMode();
    frame.OnMakeFileName = [this](TFrame_FormulWindow*, QString& Name) { DoMakeFileName(Name); };
    try {
        // A failed search must not keep the window from opening; EnsureBRFolders can still ask for
        // the folder when an import needs it.
        FindBRFolders();   // once per run
    } catch (const std::exception&) {
    }
    loadInformationFile();
    if (PITWindowServices().LoadDonationTargets)
        PITWindowServices().LoadDonationTargets();

    // The signal reports later changes only, so UpdatePanels is called once directly to set the
    // starting state.
    connectCommand(frame.TabControl(), &QTabBar::currentChanged, this, [this] { UpdatePanels(); });
    UpdatePanels();
    StartAutoUpdateCheck();
}

// Built when the information file brings a page: most starts show none.
TFrame_HTML* TForm_PITWindow::InfoFrame()
{
    // Later calls return the same frame. The first one needs m_InfoBox and its layout, so
    // buildStartPanel must have run.
    if (m_InfoTop)
        return m_InfoTop;
    m_InfoTop = new TFrame_HTML(m_InfoBox);
    m_InfoTop->setObjectName(u"l_InfoTop"_s);
    m_InfoTop->SetNoToolbar(true);
    m_InfoTop->setMinimumHeight(160);
    m_InfoBox->layout()->addWidget(m_InfoTop);
    // Handled becomes true only after the help window has opened. When opening throws, it stays
    // false and the caller learns that the link was not dealt with; a link already handled is left
    // alone.
    m_InfoTop->OnHotSpotTargetClick = [this](TFrame_HTML* Sender, const QString&, const QString& URL, bool& Handled) {
        if (Handled || !Sender)
            return;
        // A link to another frame of the information archive opens in the help window.
        try {
            ShowHelpWindow(this, Sender->ArchiveName(), URL, QString());
            Handled = true;
        } catch (const std::exception&) {
        }
    };
    return m_InfoTop;
}

namespace {

// The start panel's links: the commands a person starts with and the program's pages.
void addStartLinks(TForm_PITWindow& Window, QWidget* Content, QVBoxLayout* Column)
{
    // The link handlers live as long as the labels, so they copy this pointer. addLink may capture
    // by reference because it is used only during this call.
    TForm_PITWindow* window = &Window;
    auto addLink = [&](const QString& Name, const QString& Text, const std::function<void()>& Handler) {
        auto* l = new TLinkLabel(Content, Name, Text, Handler);
        Column->addWidget(l);
        return l;
    };
    addLink(u"Label2"_s, u"Twórz nowe PIT-y"_s, [window] { window->NewReturnSet(); });
    addLink(u"Label3"_s, u"Otwórz zapisane PIT-y"_s, [window] { window->ChooseAndOpenFile(); });
    addLink(u"Label14"_s, u"Odpowiedzi na najczęstsze pytania"_s,
            [window] { ShowPageOrNotAvailable(window, u"teksty.hta"_s, u"qaa.html"_s); });
    addLink(u"Label7"_s, u"Strona programu w internecie >>"_s, [] { OpenPITWebPage(u"homepage"_s); });
    addLink(u"Label9"_s, u"Internetowe FORUM programu >>"_s, [] { OpenPITWebPage(u"forum"_s); });
    addLink(u"Label4"_s, u"Aktualizowanie programu >>"_s, [window] { window->m_ActualApp2Click(); });
    // HideDonationTransfer looks this label up by its object name; renaming it here would leave
    // the link visible when the transfer is withdrawn.
    addLink(u"l_DzieloPomocy_przelew"_s, u"Tutaj możesz wpłacić darowiznę >>"_s,
            [window] { l_DzieloPomocy_przelewClick(window); });
    QLabel* author = addLink(u"Label5"_s, u"Okno \"od autora\" >>"_s, [] { ShowAuthorWindow(); });
    // Hidden until loadInformationFile finds an author's text longer than 10 bytes.
    author->hide();
}

// The organisation box with its picture and page, the OPP list to browse, and the
// recommendation with the school that gave it.
void addOrganisationBoxes(TForm_PITWindow& Window, QWidget* content, QVBoxLayout* column)
{
    TForm_PITWindow* window = &Window;
    // loadInformationFile hides this box and p_Opp by name when its own page takes their place.
    QFrame* organisation = NewBox(content, u"p_DzieloPomocy"_s);
    auto* orgRow = new QHBoxLayout(organisation);
    orgRow->addWidget(new TLinkPicture(organisation, u"i_DzieloPomocy"_s, BoxPicture(0),
                                       [] { OpenPITWebPage(u"dzielo"_s); }));
    orgRow->addWidget(new TLinkLabel(organisation, u"l_DzieloPomocy"_s, u"Fundacja Dzieło Pomocy >>"_s,
                                     [] { OpenPITWebPage(u"dzielo"_s); }));
    orgRow->addStretch(1);
    column->addWidget(organisation);

    // The OPP list to browse.
    QFrame* oppBox = NewBox(content, u"p_Opp"_s);
    auto* oppRow = new QHBoxLayout(oppBox);
    oppRow->addWidget(new TLinkLabel(oppBox, u"l_Opp"_s, u"Spis różnych Organizacji Pożytku Publicznego >>"_s, [window] {
        // The hook is read at the moment of the click, so it may be installed after the window was
        // built; while it is null the link does nothing.
        if (ShowOPPListHook())
            ShowOPPListHook()(window, u"Spis niektórych OPP"_s);
    }));
    oppRow->addStretch(1);
    column->addWidget(oppBox);

    // The recommendation and the school that gave it.
    QFrame* recommendation = NewBox(content, u"p_Rekomendacja"_s);
    auto* recRow = new QHBoxLayout(recommendation);
    // Picture and caption share one handler, so both open the same page.
    const auto showRecommendation = [window] { ShowPageOrNotAvailable(window, u"teksty.hta"_s, u"rekom_riroz.htm"_s); };
    recRow->addWidget(new TLinkPicture(recommendation, u"i_Rekom"_s, BoxPicture(1), showRecommendation));
    recRow->addWidget(new TLinkLabel(recommendation, u"RekomRIRoZ"_s, u"Rekomendacja"_s, showRecommendation));
    recRow->addSpacing(24);
    recRow->addWidget(new TLinkLabel(recommendation, u"RIRoZ"_s, u"Regionalny Instytut Rachunkowości i Zarządzania >>"_s,
                                     [] { OpenPITWebPage(u"riroz"_s); }));
    recRow->addStretch(1);
    column->addWidget(recommendation);

}

// The help buttons under the boxes: the tax guides and the tips.
void addHelpButtons(TForm_PITWindow& Window, QWidget* content, QVBoxLayout* column)
{
    TForm_PITWindow* window = &Window;
    auto* buttons = new QWidget(content);
    buttons->setObjectName(u"p_HelpButtons"_s);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 8, 0, 0);
    // Archive and Page are copied into the click handler, which outlives this call; buttons and
    // row are used only while the row is built.
    auto helpButton = [&](const QString& Name, const QString& Text, const QString& Archive, const QString& Page) {
        auto* b = new QPushButton(Text, buttons);
        b->setObjectName(Name);
        // The button takes no keyboard focus, neither by Tab nor by a click.
        b->setFocusPolicy(Qt::NoFocus);
        connectCommand(b, &QPushButton::clicked, window, [window, Archive, Page] {
            try {
                ShowHelpWindow(window, Archive, Page, QString());
            } catch (const std::exception&) {
                ShowTextNotAvailable();
            }
        });
        row->addWidget(b);
    };
    helpButton(u"b_PDOF"_s, u"PDOF"_s, u"pdof2007.hta"_s, u"index.html"_s);
    helpButton(u"b_ZPD"_s, u"ZPD"_s, u"zpd2007.hta"_s, u"index.html"_s);
    auto* tips = new QPushButton(u"Czy wiesz, że ... ?"_s, buttons);
    tips->setObjectName(u"SpeedButton1"_s);
    tips->setFocusPolicy(Qt::NoFocus);
    connectCommand(tips, &QPushButton::clicked, window, [] { ShowTipsWindow(); });
    row->addWidget(tips);
    row->addStretch(1);
    column->addWidget(buttons);
}

}   // namespace

// Builds both panels as direct children of the window. They are not put in a layout here, so
// LayoutStartPanel has to set their geometry, and UpdatePanels decides when they show.
void TForm_PITWindow::buildStartPanel()
{
    m_Panel1 = new QFrame(this);
    m_Panel1->setObjectName(u"Panel1"_s);
    // m_Panel1 is created as a QFrame just above, which is what makes this cast, and the one in
    // loadBanner, valid.
    static_cast<QFrame*>(m_Panel1)->setFrameShape(QFrame::StyledPanel);
    auto* bannerLayout = new QVBoxLayout(m_Panel1);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_Image1 = new QLabel(m_Panel1);
    m_Image1->setObjectName(u"Image1"_s);
    bannerLayout->addWidget(m_Image1);
    // Stays hidden unless loadBanner supplies a picture and the frame has no tabs.
    m_Panel1->hide();

    m_Panel2 = new QWidget(this);
    m_Panel2->setObjectName(u"Panel2"_s);
    m_Panel2->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(m_Panel2);
    outer->setContentsMargins(0, 0, 0, 0);
    m_ScrollBox = new QScrollArea(m_Panel2);
    m_ScrollBox->setObjectName(u"ScrollBox_QOR"_s);
    // The content follows the width of the scroll area, and scroll bars appear only when it needs
    // more room than the window gives.
    m_ScrollBox->setWidgetResizable(true);
    m_ScrollBox->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_ScrollBox);

    auto* content = new QWidget(m_ScrollBox);
    content->setObjectName(u"StartContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

    auto* heading = new QLabel(u"Zefo 2007 - Rozliczenie podatków za 2007 rok."_s, content);
    heading->setObjectName(u"l_Title"_s);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    heading->setFont(big);
    column->addWidget(heading);

    // The information frame stands at the top of the organisation box when the
    // information file supplies a page.
    m_InfoBox = new QWidget(content);
    m_InfoBox->setObjectName(u"p_InfoTop"_s);
    auto* infoLayout = new QVBoxLayout(m_InfoBox);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    // An empty box would still take spacing in the column, so it is hidden until the information
    // page has really opened.
    m_InfoBox->hide();
    column->addWidget(m_InfoBox);

    addStartLinks(*this, content, column);
    addOrganisationBoxes(*this, content, column);

    // Two promotional boxes: the partner program, and the program in pictures. The first
    // box's button shows or hides the second box; the second's brings it below the first
    // and shows or hides its pictures.
    QFrame* partner = NewBox(content, u"p_Partner"_s);
    auto* partnerRow = new QHBoxLayout(partner);
    partnerRow->addWidget(new TLinkLabel(partner, u"l_Partner"_s,
                                         u"Biuro Rachunkowe QOR - program dla biur rachunkowych >>"_s,
                                         [] { OpenPITWebPage(u"partner"_s); }));
    partnerRow->addStretch(1);
    auto* partnerButton = new QToolButton(partner);
    partnerButton->setObjectName(u"sb_Partner"_s);
    partnerButton->setText(u"+"_s);
    partnerButton->setToolTip(u"Pokaż lub ukryj obrazki"_s);
    partnerButton->setFocusPolicy(Qt::NoFocus);
    partnerRow->addWidget(partnerButton);
    column->addWidget(partner);

    // The box is made here but joins the column only after the help buttons, so its first place is
    // the bottom of the panel.
    m_PictureBox = NewBox(content, u"p_Obrazki"_s);
    auto* picturesColumn = new QVBoxLayout(m_PictureBox);
    auto* picturesTop = new QHBoxLayout;
    picturesTop->addWidget(new TLinkLabel(m_PictureBox, u"l_im"_s, u"Zefo 2007 w obrazkach >>"_s,
                                          [] { OpenPITWebPage(u"obrazki"_s); }));
    picturesTop->addStretch(1);
    auto* picturesButton = new QToolButton(m_PictureBox);
    picturesButton->setObjectName(u"b_im"_s);
    picturesButton->setText(u"^"_s);
    picturesButton->setToolTip(u"Pokaż lub ukryj obrazki"_s);
    picturesButton->setFocusPolicy(Qt::NoFocus);
    picturesTop->addWidget(picturesButton);
    picturesColumn->addLayout(picturesTop);
    auto* pictures = new QWidget(m_PictureBox);
    pictures->setObjectName(u"p_imPictures"_s);
    auto* picturesRow = new QHBoxLayout(pictures);
    picturesRow->setContentsMargins(0, 0, 0, 0);
    // The three pictures are the heart, the star and the page, named im1 to im3, and lead to the
    // same web page.
    for (int i = 0; i < 3; ++i)
        picturesRow->addWidget(new TLinkPicture(pictures, u"im%1"_s.arg(i + 1), BoxPicture(i, 56),
                                                [] { OpenPITWebPage(u"obrazki"_s); }));
    picturesRow->addStretch(1);
    picturesColumn->addWidget(pictures);
    m_PictureBox->hide();
    connectCommand(partnerButton, &QToolButton::clicked, this, [this] { m_PictureBox->setVisible(!m_PictureBox->isVisible()); });
    // At first the partner box has index 13 in the column, the help buttons 14 and this box 15.
    // The click takes the box out and puts it back at 13 + 1 = 14, which pushes the help buttons
    // to 15. As the pictures start visible, the first click also folds them; later clicks leave
    // the place unchanged and only toggle them.
    connectCommand(picturesButton, &QToolButton::clicked, this, [column, partner, pictures, this] {
        column->removeWidget(m_PictureBox);
        column->insertWidget(column->indexOf(partner) + 1, m_PictureBox);
        pictures->setVisible(!pictures->isVisible());
    });

    addHelpButtons(*this, content, column);
    column->addWidget(m_PictureBox);
    column->addStretch(1);
    m_ScrollBox->setWidget(content);
}

// Fills the banner label from the first record of the side file. On each early return m_Banner
// stays null, and UpdatePanels takes that as no banner.
void TForm_PITWindow::loadBanner()
{
    // Any fault of the side file leaves the banner out.
    try {
        const QString file = programFolderFile(u"logo.f3i"_s);
        // A missing file is the ordinary case and ends the method without a message.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        // Reading the record and decoding its picture are one load of the file.
        TLoadBudget budget(file, QFileInfo(file).size());
        // The container and the picture decoder draw on the same budget, so its limit covers both
        // steps together.
        TF3IFile container(file, budget);
        if (container.Eof())
            return;
        QByteArray data;
        container.ReadRecord(data);
        if (container.LastError() != 0)
            return;
        const QImage image = DecodeChargedPicture(data, budget);
        // The top left pixel stands for the banner's background colour.
        const QRgb corner = image.pixel(0, 0);
        // The mask drops the alpha byte, so opaque white 0xFFFFFFFF compares as 0xFFFFFF and
        // changes nothing. For 0xFFE0E8F0 the window and the template view take the colour E0E8F0,
        // and the banner loses its frame so that it blends in.
        if ((corner & 0xFFFFFF) != 0xFFFFFF) {
            QPalette p = palette();
            p.setColor(QPalette::Window, QColor(corner));
            setPalette(p);
            setAutoFillBackground(true);
            static_cast<QFrame*>(m_Panel1)->setFrameShape(QFrame::NoFrame);
            if (TFormulScrollBox* view = Frame().TemplateView()) {
                QPalette vp = view->palette();
                vp.setColor(QPalette::Window, QColor(corner));
                view->setPalette(vp);
            }
        }
        m_Banner = QPixmap::fromImage(image);
        m_Image1->setPixmap(m_Banner);
        // LayoutStartPanel centres the panel by its own width and height, so these must match the
        // picture.
        m_Panel1->setFixedSize(m_Banner.size());
    } catch (const std::exception&) {
        // Back to a null pixmap, so a fault after the assignment cannot leave the banner panel
        // eligible for showing.
        m_Banner = QPixmap();
    }
}

// Reads up to two records, both of them help archives: the first feeds the information page at the
// top of the start panel, the second the author's window. Needs the start panel and the menus to
// exist already.
void TForm_PITWindow::loadInformationFile()
{
    // Every part of the information file is optional; a fault leaves the default.
    try {
        const QString file = programSideFile(u"_html.f3i"_s);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        TF3IFile container(file);
        QByteArray first;
        if (!container.Eof()) {
            container.ReadRecord(first);
            // An error empties only the record it belongs to; the second one is still tried if the
            // file has more.
            if (container.LastError() != 0)
                first.clear();
        }
        QByteArray second;
        if (!container.Eof()) {
            container.ReadRecord(second);
            if (container.LastError() != 0)
                second.clear();
        }
        if (!first.isEmpty()) {
            // The archive is stored under a name first, because OpenPage below asks for it by that
            // name and not by its bytes.
            PutMemFile(u"infoTop.hta"_s, first);
            tHTAFile archive;
            archive.LoadFromBytes(first);
            if (archive.Contains(u"KRS.htm"_s) && PITWindowServices().ApplyFeaturedOPP) {
                const QString text = Codec1250::toUnicode(archive.ExtractFile(u"KRS.htm"_s));
                // Empty lines are kept because ParseFeaturedOPP counts positions: in "1", blank,
                // "blokadaPólOPP" the third entry must stay the third. The pattern lists \r\n
                // first so that a Windows line end counts as one break, not two.
                PITWindowServices().ApplyFeaturedOPP(ParseFeaturedOPP(text.split(QRegularExpression(u"\r\n|\r|\n"_s))));
            }
            // The default boxes, the O.P.P. menu and the donation transfer give way only when the
            // page has opened; if it fails, the standard start panel stays complete.
            if (InfoFrame()->OpenPage(this, u"infoTop.hta"_s, u"index.html"_s, QString())) {
                m_InfoBox->show();
                if (QAction* fns = Frame().findChild<QAction*>(u"m_FNS"_s))
                    fns->setVisible(false);
                HideDonationTransfer();
                for (const QString& box : {u"p_DzieloPomocy"_s, u"p_Opp"_s})
                    if (QWidget* w = findChild<QWidget*>(box))
                        w->hide();
            }
        }
        if (!second.isEmpty()) {
            PutMemFile(u"odAutora.hta"_s, second);
            // A record of 1 to 10 bytes is stored but hides the menu item and the link; from 11
            // bytes on both are shown. With an empty record this block is skipped and both keep
            // the state they had.
            const bool show = second.size() > 10;
            if (QAction* item = Frame().findChild<QAction*>(u"m_OdAutora"_s))
                item->setVisible(show);
            if (QLabel* link = findChild<QLabel*>(u"Label5"_s))
                link->setVisible(show);
        }
    } catch (const std::exception&) {
    }
}

// Returns the command, or null when the frame has none, so a caller can build its own instead, as
// buildMailCommands does.
QAction* TForm_PITWindow::takeOver(QAction* Command, const std::function<void()>& Handler)
{
    if (!Command)
        return nullptr;
    // The window's own handler replaces every other one (the frame's generic command and
    // the re-captioning, which the window's handlers do themselves).
    disconnect(Command, &QAction::triggered, nullptr, nullptr);
    // The handler is copied into the connection, so the caller's function object may be a
    // temporary.
    connectCommand(Command, &QAction::triggered, this, [Handler] { Handler(); });
    return Command;
}

QAction* TForm_PITWindow::takeOver(const QString& Name, const std::function<void()>& Handler)
{
    // findChild searches the whole tree below the frame; a name that is not found yields null,
    // which the other overload passes back.
    return takeOver(Frame().findChild<QAction*>(Name), Handler);
}

void TForm_PITWindow::buildMenus()
{
    // buildTaxesMenu has to follow buildWebPageItems, because it may hide the donation item which
    // that step creates.
    takeOverFrameCommands();
    buildMailCommands();
    buildImportCommands();
    buildWebPageItems();
    // The recent-files list opens through this window's rules.
    if (auto* history = Frame().findChild<TMenuHistory*>()) {
        // Both callbacks capture this window; the destructor empties them again.
        history->OnHistClick = [this](QAction*, const QString& Caption) { FormulWindowFrameMenuHistory1HistClick(Caption); };
        history->OnAllHistClick = [this](TMenuHistory*) { FormulWindowFrameMenuHistory1AllHistClick(); };
    }
    buildTaxesMenu();
    growMenuBandLater();
}

QString NewReturnsTitle()
{
    return u"Nowe zeznanie(a) podatkowe"_s;
}

void TForm_PITWindow::takeOverFrameCommands()
{
    TFrame_FormulWindow& frame = Frame();
    using enum TCommandId;
    // The array is local, but takeOver copies each function, so the handlers outlive it.
    const std::pair<TCommandId, std::function<void()>> handlers[]{
        {Open, [this] { ChooseAndOpenFile(); }},
        {Save, [this] { FormulWindowmenu_SaveClick(); }},
        {SaveAs, [this] { FormulWindowmenu_SaveAsClick(); }},
        {New, [this] { NewReturnSet(); }},
        {Add, [this] { FormulWindowmenu_AddClick(); }},
        // "Ze schowka": a document without a module of its own makes the window read-only. The
        // set read in is new returns, titled as every set the window makes or imports.
        {ImportClipboard, [this] {
             // The title is set only when the frame reports that a set was read in. The read-only
             // check and the caption update run either way.
             if (Frame().menu_ImportClipboardClick())
                 Frame().FormulData1().SetTitle(NewReturnsTitle());
             CheckReadOnlyDocuments(this);
             UpdateCaption();
         }},
    };
    for (const auto& [id, handler] : handlers)
        takeOver(frame.Command(id), handler);

    // New, Add and CloseDoc are used below without a null test, so the frame must supply all
    // three.
    QAction* fresh = frame.Command(New);
    fresh->setToolTip(u"Otwarcie nowej deklaracji i załączników"_s);
    fresh->setStatusTip(fresh->toolTip());
    QAction* change = frame.Command(Add);
    change->setText(u"Zmień zeznanie i załączniki"_s);
    change->setToolTip(u"Umożliwia zmianę deklaracji i załączników. Zachowuje wprowadzone dane w załącznikach. "
                       u"Pomiędzy głównymi formularzami przenosi dane adresowe."_s);
    change->setStatusTip(change->toolTip());
    // widgetForAction returns null for a toolbar that does not hold the action, so only real
    // buttons get the name.
    for (auto* bar : frame.findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(change))
            button->setObjectName(u"btn_Add"_s);
    // Close is not taken over: the frame's handler stays connected and, being connected earlier,
    // runs first. menu_CloseDocClick therefore sees the number of documents left after the close.
    QAction* close = frame.Command(CloseDoc);
    close->setText(u"Zamknij formularze"_s);
    // Runs after the frame's own close of all documents.
    connectCommand(close, &QAction::triggered, this, [this] { menu_CloseDocClick(); });
}

void TForm_PITWindow::buildMailCommands()
{
    // "Wyślij >>": the frame's items when it has them, else the window's own.
    TFrame_FormulWindow& frame = Frame();
    // Three cases follow from these two results: with both items present nothing is added; with
    // only the mail item the office item joins the frame's menu; without the mail item a menu is
    // built on the Sendmail command.
    QAction* mail = takeOver(frame.Command(TCommandId::MailWithData), [this] { m_mailWithDataClick(); });
    QAction* toOffice = takeOver(u"m_DataToUS"_s, [this] { m_DataToUSClick(); });
    if (mail && !toOffice) {
        if (auto* menu = frame.findChild<QMenu*>(u"menu_SendmailMenu"_s)) {
            toOffice = menu->addAction(u"Zeznania do Urzędu"_s);
            toOffice->setObjectName(u"m_DataToUS"_s);
            connectCommand(toOffice, &QAction::triggered, this, [this] { m_DataToUSClick(); });
        }
    }
    if (!mail) {
        if (QAction* send = frame.Command(TCommandId::Sendmail)) {
            send->setToolTip(u"Wysyłanie zeznań podatkowych"_s);
            send->setStatusTip(u"Wysyłanie zeznań podatkowych"_s);
            auto* menu = new QMenu(this);
            menu->setObjectName(u"pm_mail"_s);
            mail = menu->addAction(u"e-mail z plikiem danych"_s);
            mail->setObjectName(u"m_mailWithData"_s);
            connectCommand(mail, &QAction::triggered, this, [this] { m_mailWithDataClick(); });
            // An office item that the frame already has is not made a second time.
            if (!toOffice) {
                toOffice = menu->addAction(u"Zeznania do Urzędu"_s);
                toOffice->setObjectName(u"m_DataToUS"_s);
                connectCommand(toOffice, &QAction::triggered, this, [this] { m_DataToUSClick(); });
            }
            send->setMenu(menu);
            // Only the connections from this action to the frame are cut. Otherwise one click
            // would both run the frame's own sending and open the menu.
            disconnect(send, &QAction::triggered, &frame, nullptr);
            connectCommand(send, &QAction::triggered, this, [menu] { menu->popup(QCursor::pos()); });
        }
    }
}

void TForm_PITWindow::buildImportCommands()
{
    TFrame_FormulWindow& frame = Frame();
    // Last year's data, into the open set or a new one.
    if (QMenu* imports = frame.findChild<QMenu*>(u"menu_ImportMenu"_s)) {
        QAction* lastYear = imports->addAction(u"Z Zefo 2006"_s);
        lastYear->setObjectName(u"FormulWindowmenu_ImpFormulQOR"_s);
        lastYear->setToolTip(u"Importuje dane z programu Zefo 2006 do otwartych formularzy"_s);
        lastYear->setStatusTip(lastYear->toolTip());
        connectCommand(lastYear, &QAction::triggered, this, [this] {
            // RunImport gets a function that makes the import form, so one routine serves each
            // source; the office imports below pass theirs the same way.
            RunImport([](QWidget* Owner) { return new TForm_Import2006(Owner); });
        });
        // From the accounting-office program and TaxPro/Puzzle: the program's folders first.
        using TImporterClass = std::function<TForm_Import2006*(QWidget* Owner)>;
        // Adds one import item. An empty Importer gives a greyed item; otherwise a click first
        // makes sure the program's folder is known, and a refusal there ends the command before
        // any import form is made.
        auto officeImport = [this, imports](const QString& Name, const QString& Caption, TImporterClass Importer) {
            QAction* item = imports->addAction(Caption);
            item->setObjectName(Name);
            item->setEnabled(bool(Importer));
            connectCommand(item, &QAction::triggered, this, [this, Importer] {
                if (Importer && EnsureBRFolders())
                    RunImport(Importer);
            });
        };
        officeImport(u"m_ImportZefoBR"_s, u"Z programu Biuro Rachunkowe QOR - PIT-y za 2006 r."_s,
                     [](QWidget* Owner) { return new TForm_Import2006BR(Owner); });
        officeImport(u"m_ImportPuzzle"_s, u"Dane eksportowane z programu TaxPro/Puzzle - tworzenie PIT-36, PIT-36L"_s,
                     [](QWidget* Owner) { return new TForm_ImportPUZZLE(Owner); });
        officeImport(u"worzeniePIT36iPIT36LnapodstawiedanychzKsigidochodwprogramuBiuroRachunkoweQOR1"_s,
                     u"Dane z \"Księgi Dochodów\" programu Biuro Rachunkowe QOR - tworzenie PIT-36, PIT-36L"_s,
                     [](QWidget* Owner) { return new TForm_ImportPIT5zBR(Owner); });
    }
    // "Kartoteka podatników": kept in the menu, hidden; its item does nothing.
    if (QMenu* imports = frame.findChild<QMenu*>(u"menu_ImportMenu"_s)) {
        QMenu* register_ = imports->addMenu(u"Kartoteka podatników"_s);
        register_->setObjectName(u"m_importDoKartotekiPodatnikowMenu"_s);
        register_->menuAction()->setObjectName(u"m_importDoKartotekiPodatnikow"_s);
        register_->addAction(u"Wczytanie plików danych zapisanych na dysku"_s)
            ->setObjectName(u"Wczytanieplikwdanychzapisanychnadysku1"_s);
        register_->menuAction()->setVisible(false);
    }
}

void TForm_PITWindow::buildWebPageItems()
{
    TFrame_FormulWindow& frame = Frame();
    // Items opening web pages: name, caption and page.
    using TPageItems = QList<std::pair<QString, std::pair<QString, QString>>>;
    const auto addPageItems = [this](QMenu* Menu, const TPageItems& Items) {
        for (const auto& [name, item] : Items) {
            QAction* a = Menu->addAction(item.first);
            a->setObjectName(name);
            // Only the page name is copied into the handler; OpenPITWebPage looks up its address
            // at the click.
            connectCommand(a, &QAction::triggered, this, [page = item.second] { OpenPITWebPage(page); });
        }
    };
    // Web pages of the program.
    if (QMenu* help = frame.findChild<QMenu*>(u"m_HelpMenu"_s)) {
        help->addSeparator();
        addPageItems(help, {{u"m_homepage"_s, {u"Strona \"domowa\""_s, u"homepage"_s}},
                            {u"m_Forum1"_s, {u"Forum o programie i podatkach"_s, u"forum"_s}},
                            {u"m_forum2"_s, {u"Forum podatkowe"_s, u"forum2"_s}}});
        QAction* update = help->addAction(u"Aktualizuj program"_s);
        update->setObjectName(u"m_ActualApp2"_s);
        connectCommand(update, &QAction::triggered, this, [this] { m_ActualApp2Click(); });
        // "O.P.P.": the organisations' pages and the donation transfer.
        if (auto* bar = qobject_cast<QMenuBar*>(help->parentWidget())) {
            auto* opp = new QMenu(u"O.P.P."_s, bar);
            opp->setObjectName(u"m_FNSMenu"_s);
            // The name goes on the menu's own action, because hiding that action removes the whole
            // menu from the bar; loadInformationFile does so under this name.
            opp->menuAction()->setObjectName(u"m_FNS"_s);
            bar->insertMenu(help->menuAction(), opp);
            addPageItems(opp, {{u"m_OPP"_s, {u"Strona informacji o O.P.P."_s, u"opp"_s}}});
            opp->addSeparator();
            addPageItems(
                opp, {{u"m_DzieloPomocyOnLine"_s, {u"Fundacja Dzieło Pomocy - strona internetowa"_s, u"dzielo"_s}},
                      {u"m_SwietlicaOnLine"_s, {u"Świetlica Środowiskowa \"Promyk\" - strona internetowa"_s, u"swietlica"_s}},
                      {u"m_FundacjaNSonline"_s, {u"Fundacja \"Nowe Spojrzenie\" - strona internetowa"_s, u"fns"_s}}});
            opp->addSeparator();
            QAction* transfer = opp->addAction(u"Przelew darowizny dla Fundacji Dzieło Pomocy"_s);
            // HideDonationTransfer finds the item by this name.
            transfer->setObjectName(u"m_DzieloPomocy_przelew"_s);
            connectCommand(transfer, &QAction::triggered, this, [this] { l_DzieloPomocy_przelewClick(this); });
        }
    }
}

void TForm_PITWindow::buildTaxesMenu()
{
    TFrame_FormulWindow& frame = Frame();
    // "Więcej >>" only when the portal archive has its index page.
    if (QMenu* taxes = frame.findChild<QMenu*>(u"m_Podatki"_s)) {
        taxes->menuAction()->setVisible(true);
        // The open document's help, offered exactly when the frame offers it.
        QAction* docHelp = new QAction(u"Pomoc do otwartego dokumentu"_s, taxes);
        docHelp->setObjectName(u"menu_HelpToPIT"_s);
        // For an empty menu value(0) is null, and insertAction with a null position appends, so
        // the item is first in both cases.
        taxes->insertAction(taxes->actions().value(0), docHelp);
        // A guarded pointer turns null when the frame's action is deleted; both handlers below
        // test it before use.
        QPointer<QAction> frameHelp = frame.Command(TCommandId::HelpToDoc1);
        // The state is copied each time the menu opens, so no separate tracking of the frame's
        // action is needed. With docHelp as the receiver the connection ends together with the
        // item.
        connectCommand(taxes, &QMenu::aboutToShow, docHelp, [docHelp, frameHelp] {
            docHelp->setEnabled(frameHelp && frameHelp->isEnabled());
        });
        connectCommand(docHelp, &QAction::triggered, this, [frameHelp] {
            if (frameHelp)
                frameHelp->trigger();
        });
        QAction* more = taxes->addAction(u"Więcej >>"_s);
        more->setObjectName(u"m_wiecejOPodatkach"_s);
        // Hidden by default: when the portal archive is missing or cannot be read, the code below
        // never shows the item.
        more->setVisible(false);
        connectCommand(more, &QAction::triggered, this, [this] {
            try {
                ShowHelpWindow(this, u"portal.hta"_s, u"index_menu.html"_s, QString());
            } catch (const std::exception&) {
                ShowTextNotAvailable();
            }
        });
        try {
            if (QBuffer* portal = GetMemFile(u"portal.hta"_s)) {
                tHTAFile archive;
                archive.LoadFromStream(portal);
                more->setVisible(archive.Contains(u"index.html"_s) || archive.Contains(u"index_menu.html"_s));
                // The mere presence of this entry withdraws the donation transfer; its content is
                // not read.
                if (archive.Contains(u"usun_przelew.txt"_s))
                    HideDonationTransfer();
                if (archive.Contains(u"dodajOPP.txt"_s) && PITWindowServices().AddExtraOPP) {
                    const QString text = Codec1250::toUnicode(archive.ExtractFile(u"dodajOPP.txt"_s));
                    // Blank lines are dropped here, unlike in the KRS.htm text, so the service
                    // receives only lines with content.
                    PITWindowServices().AddExtraOPP(text.split(QRegularExpression(u"\r\n|\r|\n"_s), Qt::SkipEmptyParts));
                }
            }
        } catch (const std::exception&) {
        }
    }
}

void TForm_PITWindow::growMenuBandLater()
{
    // The menu band was sized before this window's menus joined it; it grows to show them
    // once the bar has measured them.
    QTimer::singleShot(0, this, GuardCommand([this] {
        QWidget* band = Frame().findChild<QWidget*>(u"tb_Menu"_s);
        if (!band)
            return;
        // The layout caches its size hint; without dropping it, the width read next could date
        // from before the menus were added.
        if (QLayout* layout = band->layout())
            layout->invalidate();
        const int wanted = band->sizeHint().width();
        // The band only grows: at a width of 300 with 420 wanted it becomes 420, while a band
        // already wider stays as it is. The height is kept.
        if (wanted > band->width())
            band->resize(wanted, band->height());
    }));
}

// --- Panels -----------------------------------------------------------------------------------------------

void TForm_PITWindow::UpdatePanels()
{
    // m_Panel2 is null until buildStartPanel has run, so calls that come earlier in the setup are
    // ignored.
    if (m_Destroying || !m_Panel2)
        return;
    // The start panel goes by documents, the banner by tabs. A tab without a document therefore
    // shows the start panel but no banner.
    const bool noDocuments = Frame().Controller().DocumentCount() == 0;
    m_Panel2->setVisible(noDocuments);
    m_Panel1->setVisible(Frame().TabCount() == 0 && !m_Banner.isNull());
    // Comes after both setVisible calls, because the layout places the banner only if it is
    // visible.
    LayoutStartPanel();
}

void TForm_PITWindow::LayoutStartPanel()
{
    if (m_Destroying || !m_Panel2)
        return;
    int top = 0;
    // The panel starts at the lower edge of the control bar in window coordinates, or at 0 when
    // the bar is missing or hidden.
    if (QWidget* bar = Frame().findChild<QWidget*>(u"ControlBar"_s); bar && bar->isVisible())
        top = bar->mapTo(this, QPoint(0, bar->height())).y();
    // In a window 600 high with the bar ending at 60, the panel gets y 60 and height 600 - 60 - 1
    // = 539. The lower bound of 0 covers a window shorter than its bar.
    m_Panel2->setGeometry(0, top, width(), std::max(0, height() - top - 1));
    m_Panel2->raise();
    if (m_Panel1->isVisible()) {
        // Centred on the whole window, not on the part below the bar: a 400 by 200 banner in an
        // 800 by 600 window goes to (200, 200).
        m_Panel1->move((width() - m_Panel1->width()) / 2, (height() - m_Panel1->height()) / 2);
        // Raised after the start panel, which would otherwise cover the banner.
        m_Panel1->raise();
    }
}

void TForm_PITWindow::FormResize(bool FromWindow)
{
    if (m_Destroying)
        return;
    (void)FromWindow;
    m_FirstResize = false;
    // Laid out once the resize has settled, as the frame's top panel may still move.
    QTimer::singleShot(0, this, GuardCommand([this] { LayoutStartPanel(); }));
    // The immediate pass keeps the panels in step with the window; the queued one repeats the work
    // with the final position of the bar.
    LayoutStartPanel();
}

void TForm_PITWindow::resizeEvent(QResizeEvent* Event)
{
    TForm_FormWindow::resizeEvent(Event);
    FormResize(true);
}

bool TForm_PITWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the control bar matters here. The event is then passed to the base class, so the bar
    // still handles its own resize.
    if (Event->type() == QEvent::Resize && Watched->objectName() == u"ControlBar"_s)
        FormResize(false);
    return TForm_FormWindow::eventFilter(Watched, Event);
}

void TForm_PITWindow::RefreshCaption()
{
    TForm_FormWindow::RefreshCaption();
    // A caption refresh also updates the panels, so the start panel follows a change in the number
    // of documents even without a tab change.
    UpdatePanels();
}

void TForm_PITWindow::CaptionUpdated()
{
    RecaptionByFilingMode();
}

void TForm_PITWindow::RecaptionByFilingMode()
{
    // Without the captions of the return sets nothing here would change.
    if (m_Recaptioning || m_Destroying || !PITWindowServices().SetShortCaptionByAlias)
        return;
    // CaptionUpdated calls this method, so the flag stops a second run from starting inside the
    // first while the captions are being refreshed.
    m_Recaptioning = true;
    TFormulWindowController& c = Frame().Controller();
    for (int i = 0; i < c.DocumentCount(); ++i) {
        TFormulData* doc = c.GetDocument(i);
        // A document without field 1005 counts as mode 0.
        const TFormulField* mode = doc->FindField(u"1005"_s);
        const int value = mode ? mode->GetInteger() : 0;
        // Modes 3 and 6 set the first flag, 4 and 5 the second, and other values neither: 3 gives
        // true and false, 5 gives false and true, 0 gives false twice. Both are never true
        // together.
        PITWindowServices().SetShortCaptionByAlias(doc, value == 3 || value == 6, value == 4 || value == 5);
    }
    // Returns of one caption keep the numbers that tell them apart.
    c.RefreshDocuments(true);
    // Comes after the captions and their numbers are settled, as the tabs show the result.
    Frame().RefreshTabCaptions();
    m_Recaptioning = false;
}

void TForm_PITWindow::menu_CloseDocClick()
{
    // Read-only mode can come from a document set that is now closed. It is lifted only when no
    // document is left, so the next set can be edited.
    if (Frame().Controller().DocumentCount() == 0 && ReadOnly())
        SetReadOnly(false);
    UpdatePanels();
}

// Withdraws the transfer from both places that offer it, the menu and the start panel. Either
// lookup may find nothing, and since the items are hidden and not deleted, calling this twice does
// no harm.
void TForm_PITWindow::HideDonationTransfer()
{
    if (QAction* item = Frame().findChild<QAction*>(u"m_DzieloPomocy_przelew"_s))
        item->setVisible(false);
    if (QLabel* link = findChild<QLabel*>(u"l_DzieloPomocy_przelew"_s))
        link->setVisible(false);
}

void TForm_PITWindow::m_ActualApp2Click()
{
    // Reached from the Help menu and from the start panel; without an update service the click has
    // no effect.
    if (PITWindowServices().UpdateProgramNow)
        PITWindowServices().UpdateProgramNow(this, DoGetInfoactURL());
}

void TForm_PITWindow::StartAutoUpdateCheck()
{
    if (!PITWindowServices().AutoCheckForUpdate)
        return;
    auto* timer = new QTimer(this);
    timer->setObjectName(u"Timer2"_s);
    // The timer ticks every second until the window is the active one, so the check does not start
    // while the person is working elsewhere.
    timer->setInterval(1000);
    connectCommand(timer, &QTimer::timeout, this, [this, timer] {
        if (!isActiveWindow())
            return;
        // Stopped before the check starts, so the check runs once even if it lasts longer than a
        // second. deleteLater is used because the timer is still emitting its signal here.
        timer->stop();
        timer->deleteLater();
        // Tested again because the service may have been removed since the timer was started.
        if (PITWindowServices().AutoCheckForUpdate)
            PITWindowServices().AutoCheckForUpdate(this, DoGetInfoactURL());
    });
    timer->start();
}

// Returns true once the program's folder is known. If it is known already, no question appears.
bool TForm_PITWindow::EnsureBRFolders()
{
    using Questions::Button;
    // Settings that are accepted but still do not lead to the program bring the question back. The
    // loop ends on success, on any answer other than Yes, or when the dialog is cancelled.
    while (!BRFound()) {
        if (Questions::ask(u"Program nie odnalazł programu Biuro Rachunkowe QOR.\n\nCzy chcesz samodzielnie wskazać "
                           u"folder z tym programem Biuro Rachunkowe QOR ?"_s,
                           u"Brak programu..."_s, Button::Yes | Button::No, Button::None, Questions::Kind::Question)
            != Button::Yes)
            return false;
        // The folders page looks for the program again when its settings are stored.
        QPointer<TForm_PITWindow> self = this;
        // The callback holds a guarded pointer and tests it, since this window could be gone by
        // the time the settings are applied.
        const bool accepted = ShowParamsDialog(&TFrame_FoldersParams::staticMetaObject, [self](TForm_ApliParams*) {
            for (TFrame_FormulWindow* each : FormulWindowList())
                each->ApplyFontParams();
            if (self)
                self->Frame().ApplyParamsToAllWindows();
            RepaintAllDocumentViews();
        });
        if (!accepted)
            break;
    }
    // Asked again instead of returning false, because a cancelled dialog also ends up here and the
    // answer should reflect the current state.
    return BRFound();
}
