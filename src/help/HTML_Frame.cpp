/*
 * Shows help pages in a browser widget, taking their bytes from an opened archive, memory files, a
 * folder or program resources. A call to OpenPage or ShowHTMLText settles the source and ends in
 * LoadPage, which fills either the single viewer or the panes of a frame set. The viewers read
 * nothing themselves: answerViewer fetches, decodes and, for help that came with an opened file,
 * charges what they ask for to a shared load budget. Clicked links pass through the frame first,
 * which opens outside addresses, runs registered commands or loads the next page. The frame keeps
 * its own history of archive, folder, address and pane, because a page name alone does not say
 * where the page came from. A change of source must raise m_sourcesChanged before the next load,
 * or a viewer may keep an old page of the same name.
 */
#include "help/HTML_Frame.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UFolders.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UQORUtils.h"
#include "foundation/UResourceMan.h"
#include "help/HelpPageCost.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"
#include "platform/TextDocumentPicture.h"
#include "platform/Questions.h"

using namespace Qt::Literals::StringLiterals;

namespace {
struct CommandEntry {
    QString name;
    THTMLCommandProc proc;
};

// The list is a static inside the function, so it exists by the first registration however early
// in start-up that comes.
std::vector<CommandEntry>& commands()
{
    static std::vector<CommandEntry> list;
    return list;
}

// Marks addresses the frame serves itself. PageUrl puts it on, AddressOfUrl takes it off, and
// answerViewer reads names under it or under no scheme.
const QString kScheme = u"hta"_s;

// The container is part of Budget's load; none: a load of its own.
QByteArray unwrapF3I(const QByteArray& Bytes, TLoadBudget* Budget)
{
    // Six bytes, three of value FF and then "F3I", mark a container; shorter or other data goes
    // back unchanged. From a container the first record alone is returned, and one without records
    // gives empty bytes, which callers treat as a missing page.
    if (Bytes.size() < 6 || !Bytes.startsWith("\xFF\xFF\xFF" "F3I"))
        return Bytes;
    auto container = Budget ? TF3IFile::CreateFromStream(Bytes, *Budget) : TF3IFile::CreateFromStream(Bytes);
    QByteArray first;
    if (!container->Eof())
        container->ReadRecord(first);
    // Checked after the read, so that a record cut short by an error is not handed on as a page.
    if (container->LastError() != 0)
        RaiseHelpReadError();
    return first;
}

// Name of the dynamic property in which toolButton leaves the wanted icon for setStandardIcons to
// pick up later.
constexpr const char* kStandardIcon = "zefoStandardIcon";

// The value of attribute Name in the attribute text of a tag.
QString attribute(const QString& Tag, const QString& Name)
{
    // Name goes into the pattern unescaped, so it must be a plain word. It has to stand at the
    // start or after white space, which keeps "src" from matching inside "data-src". The value may
    // be in double quotes, in single quotes or bare, one capture group for each form.
    const QRegularExpression re(u"(?:^|\\s)"_s + Name + uR"re(\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"_s,
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(Tag);
    if (!m.hasMatch())
        return {};
    // A group that took part has a start position even if it caught nothing, so an empty quoted
    // value stops the search here. The caller gets an empty string both for that and for an absent
    // attribute.
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i).trimmed();
    return {};
}

// Scheme of the rewritten links; markLinkTargets writes it and anchorClicked takes it apart again.
const QString kTargetScheme = u"hta-target"_s;

// The viewer keeps no link targets: a link into another frame carries its target
// in its address instead ("hta-target:<frame>:<address>").
QString markLinkTargets(const QString& HTML)
{
    static const QRegularExpression baseTag(uR"(<base\b([^>]*)>)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression linkTag(uR"(<a\b([^>]*)>)"_s, QRegularExpression::CaseInsensitiveOption);
    // The target of the first base tag is the default for links that name none; without such a tag
    // it is empty.
    const QString baseTarget = attribute(baseTag.match(HTML).captured(1), u"target"_s);
    QString result;
    qsizetype done = 0;
    for (auto it = linkTag.globalMatch(HTML); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString attrs = m.captured(1);
        QString target = attribute(attrs, u"target"_s);
        if (target.isEmpty())
            target = baseTarget;
        const QString href = attribute(attrs, u"href"_s);
        // A link left as it is does not move "done", so its text is copied along with the stretch
        // before the next rewritten link, or with the tail at the end.
        if (target.isEmpty() || href.isEmpty())
            continue;
        // A link to qaa.html with target MAIN becomes "hta-target:MAIN:qaa.html". It is escaped
        // because it goes into a quoted attribute, which a quote inside the address would
        // otherwise end.
        QString escaped = (kTargetScheme + u':' + target + u':' + href).toHtmlEscaped();
        result += HTML.mid(done, m.capturedStart(0) - done);
        result += u"<a href=\""_s + escaped + u"\">"_s;
        done = m.capturedEnd(0);
    }
    // Adds what follows the last rewritten link; if none was rewritten, this is the whole page.
    return result + HTML.mid(done);
}

QString pageOfAddress(const QString& Address)
{
    // Cuts at whichever mark comes first, so "a.htm?x=1#top" and "a.htm#top" both give "a.htm". An
    // address with neither mark comes back whole.
    qsizetype cut = Address.size();
    for (QChar c : {u'#', u'?'})
        if (const qsizetype i = Address.indexOf(c); i >= 0)
            cut = std::min(cut, i);
    return Address.left(cut);
}

QToolButton* toolButton(QWidget* Parent, const QString& Name, const QString& Hint, const QString& Text,
                        QStyle::StandardPixmap Icon = QStyle::SP_CustomBase)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    // A click on the bar leaves the focus in the pane the user was reading, and activeViewer
    // relies on that focus to pick the pane to search, zoom or print.
    b->setFocusPolicy(Qt::NoFocus);
    // The style's icons are looked up in the desktop's icon theme, which is slow: a bar
    // gets them when it is first shown (many frames never show theirs).
    if (Icon != QStyle::SP_CustomBase)
        b->setProperty(kStandardIcon, int(Icon));
    else
        b->setText(Text);
    return b;
}

void setStandardIcons(QWidget* Bar)
{
    for (QToolButton* b : Bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Buttons without the property keep their text, and those that have an icon by now are
        // passed over, so later Show events of the bar do not look icons up again.
        const QVariant icon = b->property(kStandardIcon);
        if (icon.isValid() && b->icon().isNull())
            b->setIcon(b->style()->standardIcon(QStyle::StandardPixmap(icon.toInt())));
    }
}
}

// ---- Commands

void RegisterHTMLCommand(const QString& Name, THTMLCommandProc Proc)
{
    // Names are not checked for duplicates: FindHTMLCommand takes the first match, so an earlier
    // registration wins over a later one of the same name.
    commands().push_back({Name, std::move(Proc)});
}

// Gives an empty function for an unknown name, so the caller must test the result before calling
// it.
THTMLCommandProc FindHTMLCommand(const QString& Name)
{
    for (const CommandEntry& e : commands())
        if (e.name.compare(Name, Qt::CaseInsensitive) == 0)
            return e.proc;
    return {};
}

void ClearHTMLCommands() { commands().clear(); }

// ---- Addresses

QUrl PageUrl(const QString& Address)
{
    // Splits the address into path, query and fragment: "a.htm?x=1#top" becomes path "/a.htm",
    // query "x=1" and fragment "top". The fragment has to be cut off first, since a '?' after the
    // '#' belongs to it.
    QString rest = Address;
    QString fragment;
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    QString query;
    const qsizetype q = rest.indexOf(u'?');
    if (q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(QString());
    // The leading slash makes the path absolute, so that relative links can be resolved against
    // it; AddressOfUrl strips it again.
    url.setPath(u'/' + rest);
    if (q >= 0)
        url.setQuery(query);
    if (hash >= 0)
        url.setFragment(fragment);
    return url;
}

QString AddressOfUrl(const QUrl& Url)
{
    // An address of another scheme comes back in full, scheme included, which lets
    // Viewer1HotSpotTargetClick recognise links that lead elsewhere.
    if (Url.scheme() != kScheme)
        return Url.toString();
    QString address = Url.path();
    while (address.startsWith(u'/'))
        address.remove(0, 1);
    if (Url.hasQuery())
        address += u'?' + Url.query();
    if (Url.hasFragment())
        address += u'#' + Url.fragment();
    return address;
}

// A page's encoding by its byte order mark, or by a first '<' written in 16 or 32 bits.
static std::optional<QStringConverter::Encoding> markedEncoding(const QByteArray& Bytes)
{
    return QStringConverter::encodingForData(Bytes, u'<');
}

bool IsWideHTMLText(const QByteArray& Bytes)
{
    // Bytes marked as UTF-8 are not wide, and neither are bytes without a recognised mark; both
    // can be scanned for tags without decoding them first.
    const auto encoding = markedEncoding(Bytes);
    return encoding && *encoding != QStringConverter::Utf8;
}

// Tries three signs in turn: the mark at the start, a utf-8 charset named in the first 1024 bytes,
// and otherwise code page 1250. A mark wins over whatever charset the page names.
QString DecodeHTMLBytes(const QByteArray& Bytes)
{
    if (const auto encoding = markedEncoding(Bytes)) {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        return decoder.decode(Bytes);
    }
    const QByteArray head = Bytes.left(1024).toLower();
    if (head.contains("charset=utf-8") || head.contains("charset=\"utf-8\""))
        return QString::fromUtf8(Bytes);
    return Codec1250::toUnicode(Bytes);
}

// ---- Frame sets

THTMLFrameSet ParseFrameSet(const QString& HTMLText)
{
    // The name must follow the '<' or "</" directly and end at a word boundary, so an iframe tag
    // does not match.
    static const QRegularExpression tag(uR"(<(/?)(frameset|frame)\b([^>]*)>)"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression title(uR"(<title[^>]*>(.*?)</title>)"_s,
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    THTMLFrameSet root;
    // Sets whose closing tag has not come yet, the innermost last. A new set or frame is added to
    // the last one.
    std::vector<THTMLFrameSet*> open;
    for (auto it = tag.globalMatch(HTMLText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const bool set = m.captured(2).compare(u"frameset"_s, Qt::CaseInsensitive) == 0;
        if (set && closing) {
            if (!open.empty())
                open.pop_back();
            // Once the outermost set closes, the rest of the page is ignored. A closing tag before
            // any set has opened ends the scan too and leaves the result empty.
            if (open.empty())
                break;
            continue;
        }
        if (closing)
            continue;
        const QString attrs = m.captured(3);
        if (set) {
            THTMLFrameSet* next = &root;
            if (!open.empty()) {
                // The nested set lives behind a shared pointer, so the pointer kept in "open"
                // stays good when Parts grows and moves its elements.
                open.back()->Parts.push_back({{}, {}, std::make_shared<THTMLFrameSet>()});
                next = open.back()->Parts.back().Set.get();
            } else if (!root.Parts.empty()) {
                break;
            }
            const QString rows = attribute(attrs, u"rows"_s);
            // Rows win when both attributes are given, and stack the parts from top to bottom;
            // otherwise the parts stand side by side. With neither attribute Sizes is empty, and
            // FrameSizes then shares the room equally.
            next->Orientation = rows.isEmpty() ? Qt::Horizontal : Qt::Vertical;
            next->Sizes = (rows.isEmpty() ? attribute(attrs, u"cols"_s) : rows).split(u',', Qt::SkipEmptyParts);
            for (QString& size : next->Sizes)
                size = size.trimmed();
            open.push_back(next);
        } else if (!open.empty()) {
            // Frames outside an open set are dropped. The name or source may be empty: such a
            // frame cannot be a link target, or starts without a page.
            open.back()->Parts.push_back({attribute(attrs, u"name"_s), attribute(attrs, u"src"_s), nullptr});
        }
    }
    // A result without parts is how callers recognise a page that is no frame set, so no title is
    // looked for then.
    if (!root.Parts.empty())
        root.Title = title.match(HTMLText).captured(1).simplified();
    return root;
}

// Turns the page's sizes into pixels, one for each of Count parts. Fixed and percent sizes are
// taken first and the starred ones share what is left: "100,20%,*" over 500 gives 100, 100 and
// 300, and "*,2*" over 300 gives 100 and 200.
std::vector<int> FrameSizes(const QStringList& Sizes, int Count, int Total)
{
    std::vector<int> sizes(std::size_t(std::max(Count, 0)), 0);
    std::vector<int> weights(sizes.size(), 0);
    int used = 0;
    int weightSum = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A part beyond the end of the list counts as "*"; sizes beyond Count are not looked at.
        const QString size = i < std::size_t(Sizes.size()) ? Sizes[qsizetype(i)] : u"*"_s;
        if (size.endsWith(u'*')) {
            const int w = size.size() > 1 ? size.chopped(1).toInt() : 1;
            // A weight of 0 or one that is not a number is raised to 1, so a part written "0*"
            // still shares in the rest.
            weights[i] = std::max(w, 1);
            weightSum += weights[i];
        } else if (size.endsWith(u'%')) {
            // Multiplied in 64 bits, because Total times the percentage could overflow an int. The
            // division rounds down: 33% of 200 is 66, and 33% of 100 is 33.
            sizes[i] = int(qint64(Total) * std::max(size.chopped(1).toInt(), 0) / 100);
            used += sizes[i];
        } else {
            sizes[i] = std::max(size.toInt(), 0);
            used += sizes[i];
        }
    }
    // When fixed and percent sizes ask for more than Total, the starred parts get 0. The sum may
    // then exceed Total; the splitter spreads the difference itself when it is given the sizes.
    const int rest = std::max(Total - used, 0);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (weights[i] > 0)
            sizes[i] = int(qint64(rest) * weights[i] / weightSum);
    return sizes;
}

// ---- Viewer

THTMLViewer::THTMLViewer(TFrame_HTML* Frame, QWidget* Parent)
    : QTextBrowser(Parent ? Parent : Frame), m_frame(Frame)
{
    setObjectName(u"Viewer1"_s);
    // The browser opens no link on its own: a click just emits anchorClicked, and the frame
    // decides in its own anchorClicked where the link leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
}

// Pages, style sheets and pictures the browser asks for come through here, so the frame decides
// what may be read and what is charged for it.
QVariant THTMLViewer::loadResource(int Type, const QUrl& Name) { return m_frame->answerViewer(this, Type, Name); }

void THTMLViewer::keyPressEvent(QKeyEvent* Event)
{
    // The viewer's own Back and Forward would step through names without their archives.
    const bool alt = Event->modifiers() & Qt::AltModifier;
    // Both keys go through the same methods as the arrow buttons, so they follow the frame's
    // history or the handlers set in its place.
    if (Event->key() == Qt::Key_Back || (alt && Event->key() == Qt::Key_Left)) {
        m_frame->buttonPrevClick();
        return;
    }
    if (Event->key() == Qt::Key_Forward || (alt && Event->key() == Qt::Key_Right)) {
        m_frame->buttonNextClick();
        return;
    }
    QTextBrowser::keyPressEvent(Event);
}

// ---- Frame

TFrame_HTML::TFrame_HTML(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(u"HTML_Frame"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    buttonPrint = toolButton(Panel1, u"buttonPrint"_s, u"Drukowanie tekstu"_s, u"Drukuj"_s);
    buttonPrev = toolButton(Panel1, u"buttonPrev"_s, u"Poprzednia"_s, {}, QStyle::SP_ArrowBack);
    buttonNext = toolButton(Panel1, u"buttonNext"_s, u"Następna"_s, {}, QStyle::SP_ArrowForward);
    buttonFind = toolButton(Panel1, u"buttonFind"_s, u"Szukanie tekstu na widocznej stronie"_s, u"Szukaj"_s);
    buttonPowieksz = toolButton(Panel1, u"buttonPowieksz"_s, u"Powiększenie czcionek"_s, u"A+"_s);
    buttonPomniejsz = toolButton(Panel1, u"buttonPomniejsz"_s, u"Pomniejszenie czcionek"_s, u"A-"_s);
    RxSpeedButton1 = toolButton(Panel1, u"RxSpeedButton1"_s, u"Zamknięcie okienka"_s, {},
                                QStyle::SP_DialogCloseButton);
    for (QToolButton* b : {buttonPrint, buttonPrev, buttonNext, buttonFind, buttonPowieksz, buttonPomniejsz})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(RxSpeedButton1);
    layout->addWidget(Panel1);
    // The filter waits for the bar's Show event, on which eventFilter gives the buttons their
    // icons.
    Panel1->installEventFilter(this);

    // makeViewer copies font and interaction flags from Viewer1, which does not exist until this
    // line; that is why it tests the pointer and why the font is set separately just below.
    Viewer1 = makeViewer(this);
    Viewer1->setObjectName(u"Viewer1"_s);
    Viewer1->document()->setDefaultFont(QFont(u"Liberation Serif"_s, 12));
    layout->addWidget(Viewer1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    auto item = [this](const QString& Name, const QString& Text) {
        QAction* a = PopupMenu1->addAction(Text);
        a->setObjectName(Name);
        return a;
    };
    Poprzedniastrona1 = item(u"Poprzedniastrona1"_s, u"< Poprzednia strona"_s);
    Nastepnastrona1 = item(u"Nastepnastrona1"_s, u"Następna strona >"_s);
    PopupMenu1->addSeparator()->setObjectName(u"N1"_s);
    Kopiujtekst1 = item(u"Kopiujtekst1"_s, u"Kopiuj tekst"_s);
    Szukajtekst1 = item(u"Szukajtekst1"_s, u"Szukaj tekst"_s);
    PopupMenu1->addSeparator()->setObjectName(u"N2"_s);
    Powiksz1 = item(u"Powiksz1"_s, u"Powiększ"_s);
    Pomniejsz1 = item(u"Pomniejsz1"_s, u"Pomniejsz"_s);
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(u"N3"_s);
    Drukuj1 = item(u"Drukuj1"_s, u"Drukuj"_s);

    // Buttons and menu items lead to the same methods, so a change in one of those covers both
    // ways in.
    connectCommand(buttonPrev, &QToolButton::clicked, this, [this] { buttonPrevClick(); });
    connectCommand(buttonNext, &QToolButton::clicked, this, [this] { buttonNextClick(); });
    connectCommand(buttonFind, &QToolButton::clicked, this, [this] { buttonFindClick(); });
    connectCommand(buttonPowieksz, &QToolButton::clicked, this, [this] { buttonPowiekszClick(); });
    connectCommand(buttonPomniejsz, &QToolButton::clicked, this, [this] { buttonPomniejszClick(); });
    connectCommand(buttonPrint, &QToolButton::clicked, this, [this] { buttonPrintClick(); });
    connectCommand(Poprzedniastrona1, &QAction::triggered, this, [this] { buttonPrevClick(); });
    connectCommand(Nastepnastrona1, &QAction::triggered, this, [this] { buttonNextClick(); });
    connectCommand(Kopiujtekst1, &QAction::triggered, this, [this] { Kopiujtekst1Click(); });
    connectCommand(Szukajtekst1, &QAction::triggered, this, [this] { buttonFindClick(); });
    connectCommand(Powiksz1, &QAction::triggered, this, [this] { buttonPowiekszClick(); });
    connectCommand(Pomniejsz1, &QAction::triggered, this, [this] { buttonPomniejszClick(); });
    connectCommand(Drukuj1, &QAction::triggered, this, [this] { buttonPrintClick(); });
    // The browser's own history serves here merely as a signal to refresh the arrows; Back and
    // Forward work from m_history.
    connectCommand(Viewer1, &QTextBrowser::historyChanged, this, [this] { Viewer1HistoryChange(); });

    // The find dialog: downward only, no whole-word choice.
    FindDialog1 = new QDialog(this);
    FindDialog1->setObjectName(u"FindDialog1"_s);
    FindDialog1->setWindowTitle(u"Znajdź"_s);
    auto* findLayout = new QVBoxLayout(FindDialog1);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(u"Znajdź:"_s, FindDialog1));
    m_findText = new QLineEdit(FindDialog1);
    m_findText->setObjectName(u"FindText"_s);
    findRow->addWidget(m_findText, 1);
    findLayout->addLayout(findRow);
    m_findCase = new QCheckBox(u"Uwzględniaj wielkość liter"_s, FindDialog1);
    m_findCase->setObjectName(u"MatchCase"_s);
    findLayout->addWidget(m_findCase);
    auto* findButtons = new QHBoxLayout;
    auto* findNext = new QPushButton(u"Znajdź następny"_s, FindDialog1);
    findNext->setObjectName(u"FindNext"_s);
    findNext->setDefault(true);
    auto* findClose = new QPushButton(u"Anuluj"_s, FindDialog1);
    findButtons->addStretch(1);
    findButtons->addWidget(findNext);
    findButtons->addWidget(findClose);
    findLayout->addLayout(findButtons);
    connectCommand(findNext, &QPushButton::clicked, this, [this] { FindText(m_findText->text(), m_findCase->isChecked()); });
    // The dialog is hidden and not destroyed, so the text and the case choice are still there when
    // it is shown again.
    connect(findClose, &QPushButton::clicked, FindDialog1, &QDialog::hide);

    // Gives the arrows their first state from the still empty history.
    Viewer1HistoryChange();
}

// The generated page is stored under its name outside the frame, so it would stay in memory if the
// frame did not let it go.
TFrame_HTML::~TFrame_HTML() { releaseMemPage(); }

// Makes a viewer wired to this frame, for the single view as well as for the panes. A pane starts
// with the font and the selection rule that Viewer1 has at that moment.
THTMLViewer* TFrame_HTML::makeViewer(QWidget* Parent)
{
    auto* viewer = new THTMLViewer(this, Parent);
    if (Viewer1) {
        viewer->document()->setDefaultFont(Viewer1->document()->defaultFont());
        viewer->setTextInteractionFlags(Viewer1->textInteractionFlags());
    }
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    // The browser and its viewport both get the filter, so that eventFilter sees the shortcuts
    // before the browser handles them.
    viewer->installEventFilter(this);
    viewer->viewport()->installEventFilter(this);
    // The viewer is captured because the frame must know which pane was clicked: relative targets
    // are resolved against that pane's page, and the link may stay in it.
    connectCommand(viewer, &QTextBrowser::anchorClicked, this, [this, viewer](const QUrl& Url) { anchorClicked(viewer, Url); });
    connectCommand(viewer, &QTextBrowser::sourceChanged, this, [this] {
        if (OnPageShown)
            OnPageShown(this);
    });
    connectCommand(viewer, &QWidget::customContextMenuRequested, this,
                   [this, viewer](const QPoint& P) { PopupMenu1Popup(viewer->mapToGlobal(P)); });
    return viewer;
}

// Finds a pane by its frame name, case ignored; of two panes with the same name the earlier in the
// page wins. An empty name finds nothing, so unnamed frames cannot be reached this way.
THTMLViewer* TFrame_HTML::FramePane(const QString& Name) const
{
    if (Name.isEmpty())
        return nullptr;
    for (THTMLViewer* pane : m_panes)
        if (pane->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return pane;
    return nullptr;
}

// Picks the viewer that search, zoom, copy, print and the title apply to. With a frame set that is
// the pane with the focus, then the pane last targeted, then the first one. m_lastTarget may still
// name a frame of an earlier set; FramePane then finds nothing and the first pane is used.
THTMLViewer* TFrame_HTML::activeViewer() const
{
    if (m_panes.empty())
        return Viewer1;
    for (THTMLViewer* pane : m_panes)
        if (pane->hasFocus())
            return pane;
    if (THTMLViewer* pane = FramePane(m_lastTarget))
        return pane;
    return m_panes.front();
}

// For an archive "teksty.hta" this looks for "teksty.htm" and then "teksty.html" inside it. An
// empty result means that pages are shown without a surrounding frame set.
QString TFrame_HTML::archiveFrameSetPage() const
{
    if (!m_archive || m_noFrameSet || m_archiveName.isEmpty())
        return {};
    const QString base = QFileInfo(HelpFileNamePart(m_archiveName)).completeBaseName();
    for (const QString& ext : {u".htm"_s, u".html"_s})
        if (m_archive->Contains(base + ext))
            return base + ext;
    return {};
}

// Goes back to the single viewer; without a frame set it does nothing. The panes hand back their
// budget charges while m_shown still exists, so SetArchive must call this before it drops the
// budget.
void TFrame_HTML::clearFrameSet()
{
    if (!m_frameSet)
        return;
    for (THTMLViewer* pane : m_frameSet->findChildren<THTMLViewer*>())
        forgetShown(pane);
    m_panes.clear();
    // A link clicked in a pane may be what replaces the frame set.
    m_frameSet->hide();
    // The deletion waits until control is back in the event loop, so a pane whose click is still
    // being handled outlives this call. m_panes is emptied above, so nothing finds the old panes
    // in the meantime.
    m_frameSet->deleteLater();
    m_frameSet = nullptr;
    m_frameSetPage.clear();
    m_frameSetTitle.clear();
    Viewer1->show();
}

// Builds one splitter for the set and calls itself for nested sets. Room is passed down in pixels
// because the new splitters have not been laid out yet and cannot be measured. Panes are added to
// m_panes in page order.
QWidget* TFrame_HTML::buildFrameSet(const THTMLFrameSet& Set, QWidget* Parent, QSize Room)
{
    auto* splitter = new QSplitter(Set.Orientation, Parent);
    splitter->setChildrenCollapsible(false);
    const bool across = Set.Orientation == Qt::Horizontal;
    const std::vector<int> sizes = FrameSizes(Set.Sizes, int(Set.Parts.size()), across ? Room.width() : Room.height());
    // Frame sources are relative to the page of the set: for "sub/index.htm" a source "menu.htm"
    // loads "sub/menu.htm". m_frameSetPage must therefore be set before this runs.
    const QUrl base = PageUrl(m_frameSetPage);
    for (std::size_t i = 0; i < Set.Parts.size(); ++i) {
        const THTMLFrameSet::TPart& part = Set.Parts[i];
        const QSize room = across ? QSize(sizes[i], Room.height()) : QSize(Room.width(), sizes[i]);
        if (part.Set) {
            splitter->addWidget(buildFrameSet(*part.Set, splitter, room));
            continue;
        }
        THTMLViewer* pane = makeViewer(splitter);
        pane->setObjectName(part.Name);
        m_panes.push_back(pane);
        splitter->addWidget(pane);
        if (!part.Source.isEmpty())
            loadInto(pane, AddressOfUrl(base.resolved(QUrl(part.Source))));
    }
    // Keeps the sizes as the page wrote them, so that fitFrameSet can work them out again for
    // another room.
    splitter->setProperty("frameSizes", Set.Sizes);
    connectCommand(splitter, &QSplitter::splitterMoved, this, [this] { m_frameSetMoved = true; });
    splitter->setSizes(QList<int>(sizes.begin(), sizes.end()));
    return splitter;
}

// Shares the present size of the splitter out again by the page's own sizes. The dividers take
// room too: 605 pixels with two parts and a divider of 5 leave 600 to share.
void TFrame_HTML::fitFrameSet(QSplitter* Splitter)
{
    const bool across = Splitter->orientation() == Qt::Horizontal;
    const int handles = Splitter->handleWidth() * std::max(Splitter->count() - 1, 0);
    const int total = (across ? Splitter->width() : Splitter->height()) - handles;
    const std::vector<int> sizes = FrameSizes(Splitter->property("frameSizes").toStringList(), Splitter->count(), total);
    Splitter->setSizes(QList<int>(sizes.begin(), sizes.end()));
    // The inner splitters come after setSizes, because they measure the room the outer one has
    // just given them.
    for (int i = 0; i < Splitter->count(); ++i)
        if (auto* inner = qobject_cast<QSplitter*>(Splitter->widget(i)))
            fitFrameSet(inner);
}

void TFrame_HTML::showFrameSet(const QString& Address, const THTMLFrameSet& Set)
{
    // Measured before clearFrameSet, which drops the set whose size is wanted here.
    const QSize room = m_frameSet ? m_frameSet->size() : Viewer1->size();
    clearFrameSet();
    // Has to come after clearFrameSet, which empties this field, and before buildFrameSet, which
    // resolves the frame sources against it.
    m_frameSetPage = pageOfAddress(Address);
    m_frameSetTitle = Set.Title;
    m_frameSet = buildFrameSet(Set, this, room);
    Viewer1->hide();
    layout()->addWidget(m_frameSet);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_frameSet, 1);
    m_frameSet->show();
    // The sizes the page asks for hold for the room the set gets, until the user
    // moves a divider.
    m_frameSetMoved = false;
    // From here on a resize of the outer splitter reaches eventFilter, which fits the whole set to
    // the new room.
    m_frameSet->installEventFilter(this);
    if (OnPageShown)
        OnPageShown(this);
}

// Gives back to the budget what this viewer's page has cost and empties the viewer. Setting
// Charged to 0 keeps a second call from returning the same amount twice.
void TFrame_HTML::forgetShown(THTMLViewer* Viewer)
{
    if (m_shown)
        m_shown->Release(Viewer->Charged);
    Viewer->Charged = 0;
    // The document keeps the pictures of every page it showed until it is cleared.
    Viewer->document()->clear();
}

// Shows Address in one viewer. A jump inside the page already shown, say from "a.htm#x" to
// "a.htm#y", differs in the fragment alone and keeps the document and its charge. Any other page,
// or any page after the sources changed, first gives the old charge back, so the new one does not
// have to fit beside it.
void TFrame_HTML::loadInto(THTMLViewer* Viewer, const QString& Address)
{
    const QUrl url = PageUrl(Address);
    const bool samePage = url.adjusted(QUrl::RemoveFragment) == Viewer->source().adjusted(QUrl::RemoveFragment);
    if (!samePage || m_sourcesChanged)
        forgetShown(Viewer);
    Viewer->setSource(url);
    // The viewer keeps a page it already shows; after the sources changed the
    // same name may stand for another page.
    if (samePage && m_sourcesChanged)
        Viewer->reload();
}

// Loads a page into one pane and records it in the history. The address the pane showed before is
// read ahead of the load, since stepHistory needs it to undo this one step.
void TFrame_HTML::followInPane(THTMLViewer* Pane, const QString& Address)
{
    m_lastTarget = Pane->objectName();
    m_currentPage = Address;
    const QString before = AddressOfUrl(Pane->source());
    loadInto(Pane, Address);
    remember(Address, Pane->objectName(), before);
}

// Shows the pending address in the named frame; if there is no such frame, in the active viewer.
void TFrame_HTML::ShowInFrame(const QString& FrameName)
{
    THTMLViewer* viewer = FramePane(FrameName);
    if (viewer) {
        m_lastTarget = FrameName;
    } else {
        // The active viewer is picked before m_lastTarget is cleared, because activeViewer may
        // need that name.
        viewer = activeViewer();
        m_lastTarget.clear();
    }
    // Taking the address also empties the field, so it is shown once. A call with nothing pending
    // just scrolls the viewer to its top.
    const QString pending = std::exchange(m_pendingURL, QString());
    if (pending.isEmpty()) {
        viewer->verticalScrollBar()->setValue(0);
    } else if (viewer == Viewer1) {
        m_currentPage = pending;
        loadInto(Viewer1, pending);
        remember(pending, QString());
    } else {
        followInPane(viewer, pending);
    }
    if (viewer->isVisible() && viewer->isEnabled())
        viewer->setFocus();
}

void TFrame_HTML::releaseMemPage()
{
    if (!m_memPage.isEmpty()) {
        ReleaseMemFile(m_memPage);
        m_memPage.clear();
    }
}

void TFrame_HTML::SetNoToolbar(bool Value)
{
    m_noToolbar = Value;
    Panel1->setVisible(!Value);
}

void TFrame_HTML::SetNoSelect(bool Value)
{
    // Links stay usable by mouse and keyboard when selection is off. The flags are set on Viewer1,
    // and panes made afterwards copy them in makeViewer.
    m_noSelect = Value;
    Viewer1->setTextInteractionFlags(Value ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                           : Qt::TextBrowserInteraction);
    Kopiujtekst1->setVisible(!Value);
}

void TFrame_HTML::SetNoPrint(bool Value)
{
    m_noPrint = Value;
    buttonPrint->setVisible(!Value);
    // The separator N3 goes with the print item, or the menu would end in a bare line.
    N3->setVisible(!Value);
    Drukuj1->setVisible(!Value);
}

void TFrame_HTML::SetBaseFolder(const QString& Folder)
{
    m_baseFolder = FolderWithSlash(Folder);
    // The same page name may now mean another file, so the next load must not keep a page of that
    // name already shown.
    m_sourcesChanged = true;
}

QString TFrame_HTML::GetDocumentTitle() const
{
    // The title of the frame set speaks for the whole window; the active viewer's page gives it
    // when there is no set or the set has no title.
    if (m_frameSet && !m_frameSetTitle.isEmpty())
        return m_frameSetTitle;
    return activeViewer()->documentTitle();
}

void TFrame_HTML::ClearLoadLog()
{
    m_missing.clear();
    m_loadErrors.clear();
}

// Help that came with an opened file is part of that file: it gets no budget of its
// own size, which nesting would multiply.
static qint64 originLoadSize(const QString& Origin)
{
    const QFileInfo origin(Origin);
    // An origin without a slash, or one that is not an existing file, gives 0. A bare name is thus
    // not measured as a file that happens to lie in the working folder.
    return Origin.contains(u'/') && origin.isFile() ? origin.size() : 0;
}

// Finds the budget that loading Name draws on. With an archive open it is the archive's, which is
// null for one from the program's resources; otherwise it belongs to the opened file the page came
// with. Null means that what is shown is not charged to a shared budget.
TLoadBudget* TFrame_HTML::budgetFor(const QString& Name)
{
    if (m_archive)
        return m_shown.get();
    const QString origin = FileHelpOrigin(Name);
    if (origin.isEmpty())
        return nullptr;
    // Pages from the same file go on using one budget, so their costs add up; another origin
    // starts a new one.
    if (!m_shown || m_shown->FileName() != origin)
        m_shown = std::make_unique<TLoadBudget>(origin, originLoadSize(origin));
    return m_shown.get();
}

// Opens the archive Name, or none for an empty name, and forgets what the one before it showed.
// The name already open returns at once, without reading it again.
void TFrame_HTML::SetArchive(const QString& Name)
{
    if (Name == m_archiveName)
        return;
    Viewer1->clear();
    clearFrameSet();
    // The panes returned their charges in clearFrameSet, so the budget may go now. Viewer1's count
    // belonged to it and is set to 0 along with it.
    m_shown.reset();
    Viewer1->Charged = 0;
    m_sourcesChanged = true;
    m_archiveName = Name;
    m_archiveOrigin.clear();
    if (Name.isEmpty()) {
        m_archive.reset();
        return;
    }
    if (m_archive)
        m_archive->Reset();
    else
        m_archive = std::make_unique<tHTAFile>();
    m_archive->FileName = Name;
    const QString part = HelpFileNamePart(Name);
    try {
        // A file on disk comes first, then a memory file, then a program resource. For an archive
        // found in none of them nothing is loaded, and this method raises no error of its own.
        const QString file = FindHelpFile(Name);
        m_loadName = Name;
        m_loadSize = 0;
        if (!file.isEmpty()) {
            m_loadName = file;
            m_loadSize = QFileInfo(file).size();
            m_shown = std::make_unique<TLoadBudget>(m_loadName, m_loadSize);
            m_archive->LoadFromFile(file, *m_shown);
        } else if (QBuffer* mem = GetMemFile(part)) {
            m_archiveOrigin = FileHelpOrigin(part);
            // An archive that came with an opened file is charged under that file's name and size,
            // not its own.
            m_loadName = m_archiveOrigin.isEmpty() ? part : m_archiveOrigin;
            m_loadSize = m_archiveOrigin.isEmpty() ? mem->size() : originLoadSize(m_archiveOrigin);
            m_shown = std::make_unique<TLoadBudget>(m_loadName, m_loadSize);
            m_archive->LoadFromBytes(mem->data(), *m_shown);
        } else if (ResourceExistsForFile(part)) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            // No shared budget is made for a resource, so m_shown stays null and streamOf opens a
            // load of its own for each read.
            if (LoadResourceToStream(part, buffer))
                m_archive->LoadFromBytes(buffer.data());
        }
    } catch (...) {
        // Puts the frame back to having no archive before the error goes on. If the name were
        // kept, a second try with it would return at the first test and look like a success.
        m_archive.reset();
        m_archiveName.clear();
        m_shown.reset();
        throw;
    }
}

bool TFrame_HTML::OpenPage(QWidget* /*Owner*/, const QString& Archive, const QString& Page, const QString& Anchor)
{
    // A name that does not end in ".hta", case ignored, is not opened as an archive; an archive
    // open before is then closed.
    SetArchive(QFileInfo(Archive).suffix().compare(u"hta"_s, Qt::CaseInsensitive) == 0 ? Archive : QString());
    QString page = Page;
    if (!Archive.isEmpty() && page.isEmpty()) {
        // A plain page file: its folder is where its pictures are, but only
        // folders of the program are ever read.
        const QString file = FindHelpFile(Archive);
        // If the file is not found the folder stays empty, and plainFile falls back to the help
        // folder of the program.
        m_baseFolder = file.isEmpty() ? QString() : FolderWithSlash(QFileInfo(file).absolutePath());
        m_sourcesChanged = true;
        page = HelpFileNamePart(Archive);
    }
    // A page missing from its archive or folder, or a name that is none of theirs, shows
    // nothing, and the caller says so: an empty window would say nothing at all.
    // An archive opened without a page shows what it opens with.
    const bool archiveAlone = m_archive && Page.isEmpty();
    if (!archiveAlone && !pageThere(pageOfAddress(page))) {
        // The old content goes as well, so that a failed request does not leave the page before it
        // looking like the answer.
        clearFrameSet();
        Viewer1->clear();
        m_currentPage.clear();
        Viewer1HistoryChange();
        return false;
    }
    // With an archive alone the address can be empty. If the archive has a frame set of its own,
    // LoadPage builds it, and ShowInFrame, with nothing pending, leaves the frames at the sources
    // the set gave them.
    LoadPage(Anchor.isEmpty() ? page : page + u'#' + Anchor);
    return true;
}

// Reads the page to learn whether it is there; an empty page and one that fails to read both count
// as missing.
bool TFrame_HTML::pageThere(const QString& Page)
{
    try {
        return !GetStream(Page).isEmpty();
    } catch (const EQORError&) {
        return false;
    }
}

// The frame set a page stands for; empty when it is none or cannot be read (the
// viewer then asks for it and reports what is wrong).
static THTMLFrameSet frameSetOf(TFrame_HTML* Frame, const QString& Page)
{
    try {
        const QByteArray bytes = Frame->GetStream(Page);
        // The search in the raw bytes spares pages without a frame set the decoding and parsing.
        if (bytes.toLower().contains("<frameset"))
            return ParseFrameSet(DecodeHTMLBytes(bytes));
    } catch (const EQORError&) {
    }
    return {};
}

// Shows URL in the MAIN frame of the archive's own frame set, or as a frame set itself, or in the
// single viewer. With "teksty.htm" as the frame set page of "teksty.hta", a request for "qaa.html"
// builds that set and puts the page into MAIN, while a request for "teksty.htm" goes on to the
// general path below.
void TFrame_HTML::LoadPage(const QString& URL)
{
    m_currentPage = URL;
    const QString page = pageOfAddress(URL);
    // An archive with a frame set page of its own name shows every page in its frame "MAIN".
    const QString archiveSet = archiveFrameSetPage();
    if (!archiveSet.isEmpty() && page.compare(archiveSet, Qt::CaseInsensitive) != 0) {
        // A set already on display is kept, so the other frames, such as a table of contents, stay
        // as the user left them.
        if (!m_frameSet || m_frameSetPage.compare(archiveSet, Qt::CaseInsensitive) != 0) {
            const THTMLFrameSet set = frameSetOf(this, archiveSet);
            if (!set.Parts.empty())
                showFrameSet(archiveSet, set);
        }
        if (FramePane(u"MAIN"_s)) {
            // A change of archive drops the frame set, so the one shown was built from the present
            // archive and MAIN needs no forced reload.
            m_sourcesChanged = false;
            SetPendingURL(URL);
            // This leads to followInPane, which writes the history entry; that is why the method
            // returns without calling remember itself.
            ShowInFrame(u"MAIN"_s);
            Viewer1HistoryChange();
            return;
        }
    }
    if (const THTMLFrameSet set = frameSetOf(this, page); !set.Parts.empty()) {
        showFrameSet(URL, set);
    } else {
        clearFrameSet();
        loadInto(Viewer1, URL);
    }
    // Lowered after the load, because loadInto reads it to decide whether to reload.
    m_sourcesChanged = false;
    remember(URL, QString());
    Viewer1HistoryChange();
}

// Adds a page to the history. An entry with a Pane also keeps the frame set page, which
// stepHistory needs to build the set again, and Before, the address that pane showed until then.
void TFrame_HTML::remember(const QString& Address, const QString& Pane, const QString& Before)
{
    // A step back or forward moves along the history and must not add to it.
    if (m_stepping)
        return;
    const THistoryEntry entry{m_archiveName, m_baseFolder, Address, Pane.isEmpty() ? QString() : m_frameSetPage, Pane,
                              Before};
    // Loading the current entry again adds nothing. Before is not compared, as it says where the
    // user came from and not what is shown.
    const bool same = m_historyPos >= 0 && m_history[m_historyPos].Archive == entry.Archive
                      && m_history[m_historyPos].BaseFolder == entry.BaseFolder
                      && m_history[m_historyPos].Address == entry.Address
                      && m_history[m_historyPos].FrameSet == entry.FrameSet
                      && m_history[m_historyPos].Pane == entry.Pane;
    if (!same) {
        // A new page drops the entries ahead of the current one: in A, B, C with the position on
        // B, opening D leaves A, B, D.
        m_history.resize(m_historyPos + 1);
        m_history.push_back(entry);
        constexpr std::size_t kHistorySize = 20;
        // Keeps the newest 20 entries. The 21st pushes out the oldest, and the position below
        // becomes 19.
        if (m_history.size() > kHistorySize)
            m_history.erase(m_history.begin(), m_history.end() - kHistorySize);
        m_historyPos = int(m_history.size()) - 1;
    }
}

// Moves to entry Index and shows it; an index outside the history does nothing, so the arrow
// handlers may pass one too low or too high.
void TFrame_HTML::stepHistory(int Index)
{
    if (Index < 0 || Index >= int(m_history.size()))
        return;
    const THistoryEntry entry = m_history[Index];
    // Going back over a page followed in one frame of the shown frame set puts back
    // what that frame showed; the other frames stay as they are.
    const THistoryEntry& leaving = m_history[m_historyPos];
    // Going back undoes a single pane when that is enough: one step back, the entry being left was
    // followed in a pane, and frame set, archive and folder are still the same. If MAIN went from
    // a.htm to b.htm, Back loads a.htm into MAIN and touches no other frame.
    THTMLViewer* pane = Index == m_historyPos - 1 && m_frameSet && !leaving.Before.isEmpty()
                                && leaving.FrameSet == m_frameSetPage && leaving.Archive == m_archiveName
                                && leaving.BaseFolder == m_baseFolder
                            ? FramePane(leaving.Pane)
                            : nullptr;
    m_historyPos = Index;
    // While this is set remember returns at once, so the loads below neither cut off the entries
    // ahead nor disturb the reference to the entry being left.
    m_stepping = true;
    if (pane) {
        m_lastTarget = leaving.Pane;
        loadInto(pane, leaving.Before);
        m_currentPage = entry.Address;
        m_stepping = false;
        Viewer1HistoryChange();
        return;
    }
    try {
        SetArchive(entry.Archive);
        // Compared first, because marking the sources as changed would reload a page that is still
        // right.
        if (m_baseFolder != entry.BaseFolder) {
            m_baseFolder = entry.BaseFolder;
            m_sourcesChanged = true;
        }
        if (entry.Pane.isEmpty()) {
            LoadPage(entry.Address);
        } else {
            // The set has to be there before its pane can be looked up by name; one already
            // showing the same page is reused.
            if (!m_frameSet || m_frameSetPage != entry.FrameSet)
                showFrameSet(entry.FrameSet, frameSetOf(this, entry.FrameSet));
            if (THTMLViewer* pane = FramePane(entry.Pane))
                followInPane(pane, entry.Address);
            m_sourcesChanged = false;
        }
    } catch (const EQORError& e) {
        // The position has moved by now and stays on the entry that failed, so the arrows can
        // still go past it.
        Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
    }
    m_stepping = false;
    Viewer1HistoryChange();
}

QStringList TFrame_HTML::History() const
{
    QStringList result;
    // Entries from an archive read like "teksty.hta/qaa.html#top"; others are the address alone.
    for (const THistoryEntry& e : m_history)
        result.append(e.Archive.isEmpty() ? e.Address : e.Archive + u'/' + e.Address);
    return result;
}

// Stores the text as a memory file and loads it like any other page. The history starts anew,
// since its entries could name generated pages that no longer exist.
bool TFrame_HTML::ShowHTMLText(QWidget* /*Owner*/, const QString& HTMLText, const QString& Anchor)
{
    releaseMemPage();
    // The pages before it may have been generated pages now let go.
    m_history.clear();
    m_historyPos = -1;
    // A generated page stands alone: it is never looked for inside an archive.
    SetArchive(QString());
    // A fresh name keeps the viewer from taking the new text for the page it already shows.
    const QString name = MakeUniqueName() + u".htm"_s;
    QString text = HTMLText;
    // Line ends are brought to a single form first; otherwise the second replacement would turn an
    // existing CR LF into CR CR LF.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u"\n"_s, u"\r\n"_s);
    // The UTF-8 mark makes DecodeHTMLBytes read the text as UTF-8 even if the page names another
    // charset.
    PutMemFile(name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    // Remembered so that the next generated page, or the destructor, can release this one.
    m_memPage = name;
    LoadPage(Anchor.isEmpty() ? name : name + u'#' + Anchor);
    return true;
}

// Reads a page or picture from the base folder, or from the program's help folder when none is
// set. A name that is not a bare file name, no folder at all and a file that cannot be read give
// empty bytes alike.
QByteArray TFrame_HTML::plainFile(const QString& Name) const
{
    if (!IsBareFileName(Name))
        return {};
    const QString folder = m_baseFolder.isEmpty() ? HelpProgramFolder() : m_baseFolder;
    if (folder.isEmpty())
        return {};
    return ReadNamedFile(folder + Name).bytes.value_or(QByteArray());
}

// Reads without the shared budget, so looking at a page, as pageThere and frameSetOf do, is not
// counted as showing it.
QByteArray TFrame_HTML::GetStream(const QString& Name) { return streamOf(Name, nullptr); }

// Fetches the bytes of Name and unwraps them. With an archive open it is the one place searched;
// otherwise memory files come first, then the folder, then the program's resources.
QByteArray TFrame_HTML::streamOf(const QString& Name, TLoadBudget* Budget)
{
    // Bytes from a file the user opened are paid for from Budget, else from a load of
    // their own that holds what they are taken out of.
    auto paidFor = [Budget](const QString& LoadName, qint64 LoadSize, qint64 Held,
                            const std::function<QByteArray()>& Take) {
        // Lives for this one call and is made when the caller passed no budget; it pays for what
        // is already held before anything more is taken.
        std::optional<TLoadBudget> own;
        TLoadBudget* budget = Budget;
        if (!budget) {
            budget = &own.emplace(LoadName, LoadSize);
            budget->Charge(Held);
        }
        const QByteArray bytes = Take();
        // The bytes are charged before they are unwrapped, and the unwrapping draws on the same
        // budget, so a container nested in a page counts together with the page.
        budget->Charge(bytes.size());
        return unwrapF3I(bytes, budget);
    };
    // A page is part of the load of the archive's file: the archive held, the page
    // taken out of it and whatever is nested in the page.
    if (m_archive)
        return paidFor(m_loadName, m_loadSize, m_archive->Content().size(), [&] {
            QByteArray page;
            m_archive->ExtractFile(&page, Name);
            return page;
        });
    QByteArray answer;
    if (QBuffer* mem = GetMemFile(Name)) {
        // A page or picture that came with an opened file outside an archive is that
        // file's, as an archive's members are.
        if (const QString origin = FileHelpOrigin(Name); !origin.isEmpty())
            return paidFor(origin, originLoadSize(origin), 0, [mem] { return mem->data(); });
        answer = mem->data();
    } else {
        answer = plainFile(Name);
        // A file in the folder takes precedence over a resource of the same name; an empty file
        // counts as absent.
        if (answer.isEmpty() && ResourceExistsForFile(Name)) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (LoadResourceToStream(Name, buffer))
                answer = buffer.data();
        }
    }
    return unwrapF3I(answer, nullptr);
}

// A picture as the viewer shows it: help that came with an opened file pays for it.
static QImage decodedImage(const QByteArray& Bytes, TLoadBudget* Budget)
{
    return Budget ? DecodeChargedPicture(Bytes, *Budget) : QImage::fromData(Bytes);
}

// Answers a viewer's request for a page, style sheet or picture. Name, budget, bytes and decoded
// form are worked out in that order, and a failure on the way gives an empty answer and not an
// exception.
QVariant TFrame_HTML::answerViewer(THTMLViewer* Viewer, int Type, const QUrl& Url)
{
    // Only names the frame serves: a link to anything else is never read.
    QString name;
    if (Url.scheme() == kScheme || Url.scheme().isEmpty()) {
        name = Url.path();
        while (name.startsWith(u'/'))
            name.remove(0, 1);
    }
    // Whatever a page brings in, its pictures decoded included, draws on the budget of
    // everything shown from the archive or the file it came with.
    TLoadBudget* budget = name.isEmpty() ? nullptr : budgetFor(name);
    const qint64 spentBefore = budget ? budget->Spent() : 0;
    // Runs on leaving the method, also after an error, so Charged takes in whatever was spent:
    // with 1000 before and 1300 after it grows by 300. forgetShown later returns exactly this sum.
    const auto charged = qScopeGuard([&] {
        if (budget)
            Viewer->Charged += budget->Spent() - spentBefore;
    });
    QByteArray bytes;
    QString text;
    QImage image;
    if (!name.isEmpty()) {
        try {
            bytes = streamOf(name, budget);
            if (Type == QTextDocument::ImageResource)
                image = decodedImage(bytes, budget);
            else if (Type == QTextDocument::HtmlResource || Type == QTextDocument::StyleSheetResource) {
                // Markup in a wide encoding is scanned as the UTF-8 of what it decodes to: the
                // two copies (under three times its bytes) are paid before they are made. Other
                // markup is scanned as it is, and paid before it is decoded.
                const bool wide = IsWideHTMLText(bytes);
                const qint64 scanCopy = wide ? LoadCost::CappedProduct(bytes.size(), 3, 1) : 0;
                if (budget)
                    budget->Charge(scanCopy);
                if (wide)
                    text = DecodeHTMLBytes(bytes);
                const QByteArray utf8 = wide ? text.toUtf8() : QByteArray();
                const QByteArrayView scanned = wide ? QByteArrayView(utf8) : QByteArrayView(bytes);
                const qint64 cost = Type == QTextDocument::HtmlResource
                    ? ShownPageCost(scanned, Viewer->PageTags, Viewer->PageLines)
                    : StyleSheetCost(scanned, Viewer->PageTags, Viewer->PageLines);
                if (budget) {
                    budget->Charge(cost);
                    // Only the charge for the scan goes back here; the page's own cost stays with
                    // the viewer until forgetShown.
                    budget->Release(scanCopy);
                }
                if (!wide)
                    text = DecodeHTMLBytes(bytes);
            }
        } catch (const EQORError& e) {
            // Errors of pictures and style sheets are just logged; a message for each would bury
            // the user when one page has many of them.
            m_loadErrors.append(e.text());
            if (Type == QTextDocument::HtmlResource)
                Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
            // What was read before the error is dropped, so the viewer gets no partial page and
            // the name is also listed as missing.
            bytes.clear();
            text.clear();
        }
    }
    if (bytes.isEmpty())
        m_missing.append(name.isEmpty() ? Url.toString() : name);
    switch (Type) {
    case QTextDocument::HtmlResource:
        // Link targets matter only where there are frames to choose from, so pages in Viewer1 keep
        // their links as written.
        return QVariant(Viewer == Viewer1 ? text : markLinkTargets(text));
    case QTextDocument::StyleSheetResource:
        return QVariant(text);
    case QTextDocument::ImageResource:
        return QVariant(PictureForTextDocument(image));
    default:
        return QVariant(bytes);
    }
}

// The opened file the current page came with, or empty for the program's own help. pageMayAct
// depends on it to decide whether to ask.
QString TFrame_HTML::PageOrigin() const
{
    if (m_archive)
        return m_archiveOrigin;
    // Without an archive a page is looked for among the in-memory files first.
    return FileHelpOrigin(pageOfAddress(m_currentPage));
}

// A page that came with an opened file asks before it makes the program act; the
// program's own pages never ask.
static bool pageMayAct(const TFrame_HTML* Frame, const QString& What)
{
    const QString origin = Frame->PageOrigin();
    if (origin.isEmpty())
        return true;
    // No is the default button, so just pressing Enter refuses the action.
    return Questions::ask(u"Strona pomocy dołączona do pliku \"%1\" (nie pochodzi z programu) chce %2\n\n"
                          u"Czy zgadzasz się?"_s.arg(origin, What),
                          u"Pytanie"_s, Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                          Questions::Kind::Warning)
        == Questions::Button::Yes;
}

// Deals with links that do not lead to a help page. True means that nothing more is to be done
// with the link, whether it was carried out, refused or ignored; false passes it on as a page
// address.
bool TFrame_HTML::Viewer1HotSpotTargetClick(const QString& /*Target*/, const QString& URL)
{
    // An address leaves the program only when it parses as http, https or mailto.
    const QUrl url(URL, QUrl::StrictMode);
    // An address that fails strict parsing gets an empty scheme here and so cannot count as an
    // outside address.
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    if (((scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty())
        || (scheme == u"mailto"_s && !url.path().isEmpty())) {
        // The same encoded text is shown in the question and handed to ShellOpen, so the user
        // agrees to exactly what is opened.
        const QString address = url.toString(QUrl::FullyEncoded);
        if (!pageMayAct(this, u"otworzyć adres:\n%1"_s.arg(address)))
            return true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShellOpen(address);
        QApplication::restoreOverrideCursor();
        return true;
    }
    if (URL.startsWith(u"cmd:"_s)) {
        // "cmd:open?a=1" gives the name "open" and the argument "a=1"; without a '?' the argument
        // is empty. An unknown name does nothing, but the link still counts as handled.
        const QString rest = URL.mid(4);
        const qsizetype q = rest.indexOf(u'?');
        const QString name = q < 0 ? rest : rest.left(q);
        const QString argument = q < 0 ? QString() : rest.mid(q + 1);
        if (const THTMLCommandProc proc = FindHTMLCommand(name))
            if (pageMayAct(this, u"wykonać polecenie programu:\n%1"_s.arg(URL)))
                proc(this, argument);
        return true;
    }
    // Any other scheme (ftp:, file:, javascript: ...) leads nowhere.
    const QUrl loose(URL);
    // A one-letter scheme is what a drive letter such as "C:" parses as, so it is not taken for a
    // scheme and goes on as a page name.
    if (loose.scheme().size() > 1 && loose.scheme() != kScheme)
        return true;
    return false;
}

// Takes a click from a viewer to its end: unpack the target, let the frame and then
// OnHotSpotTargetClick handle the link, and otherwise load the page in the right place.
void TFrame_HTML::anchorClicked(THTMLViewer* Viewer, const QUrl& Url)
{
    QString target;
    QUrl url = Url;
    if (Url.scheme() == kTargetScheme) {
        // From "hta-target:MAIN:qaa.html#top" this leaves "MAIN:qaa.html#top". The first colon
        // ends the target, and later ones belong to the address.
        const QString rest = Url.toString().mid(kTargetScheme.size() + 1);
        const qsizetype colon = rest.indexOf(u':');
        target = rest.left(colon);
        // The marked address was absolute to the browser, which left the link inside it
        // unresolved; it is resolved here against the page of the clicked pane.
        url = Viewer->source().resolved(QUrl(rest.mid(colon + 1)));
    }
    const QString address = AddressOfUrl(url);
    bool handled = Viewer1HotSpotTargetClick(target, address);
    if (!handled && OnHotSpotTargetClick)
        OnHotSpotTargetClick(this, target, address, handled);
    if (handled)
        return;
    THTMLViewer* pane = Viewer == Viewer1 ? nullptr : Viewer;
    // Without a target, or with "_self", the link stays in its pane. Other targets that begin with
    // '_', such as "_top", go to LoadPage for the whole frame, and a name no pane has keeps the
    // link where it was clicked.
    if (pane && !target.isEmpty() && target.compare(u"_self"_s, Qt::CaseInsensitive) != 0)
        pane = target.startsWith(u'_') ? nullptr : FramePane(target) ? FramePane(target) : Viewer;
    if (pane)
        followInPane(pane, address);
    else
        LoadPage(address);
    Viewer1HistoryChange();
}

void TFrame_HTML::buttonPrevClick()
{
    // A handler set from outside takes the place of the history step, and the frame then does
    // nothing itself.
    if (OnPrevClick)
        OnPrevClick();
    else
        stepHistory(m_historyPos - 1);
}

void TFrame_HTML::buttonNextClick()
{
    if (OnNextClick)
        OnNextClick();
    else
        stepHistory(m_historyPos + 1);
}

void TFrame_HTML::Viewer1HistoryChange()
{
    // With either handler set the frame's history no longer says whether a step is possible, so
    // both arrows stay enabled.
    if (OnPrevClick || OnNextClick) {
        buttonPrev->setEnabled(true);
        buttonNext->setEnabled(true);
        return;
    }
    // On the first of three entries, position 0, Back is off and Forward is on, as 0 + 1 is below
    // 3.
    buttonPrev->setEnabled(m_historyPos > 0);
    buttonNext->setEnabled(m_historyPos + 1 < int(m_history.size()));
}

void TFrame_HTML::buttonFindClick()
{
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
    m_findText->setFocus();
}

bool TFrame_HTML::FindText(const QString& Text, bool MatchCase)
{
    if (Text.isEmpty())
        return false;
    // The search runs down from the cursor of the active viewer and selects what it finds, so
    // repeating it goes to the next match. It does not start again from the top; past the last
    // match the user gets the message below.
    if (activeViewer()->find(Text, MatchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags()))
        return true;
    Questions::message(u"Nie znaleziono tekstu %1 !"_s.arg(Text), u"Informacja."_s, Questions::Kind::Information);
    return false;
}

// Changes the active viewer alone, by three points; in a frame set the other panes keep their
// size.
void TFrame_HTML::buttonPowiekszClick() { activeViewer()->zoomIn(3); }

void TFrame_HTML::buttonPomniejszClick() { activeViewer()->zoomOut(3); }

void TFrame_HTML::buttonPrintClick()
{
    if (m_noPrint)
        return;
    QPrinter printer;
    // The copy asks the viewer's document for its pictures: on its own it would open their names.
    std::unique_ptr<QTextDocument> copy(activeViewer()->document()->clone(activeViewer()->document()));
    // The copy exists for counting pages: laid out for the printer's page, it gives the range the
    // dialog offers. The printing itself is done by the viewer.
    copy->setPageSize(printer.pageRect(QPrinter::Point).size());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, copy->pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        activeViewer()->print(&printer);
}

void TFrame_HTML::Kopiujtekst1Click()
{
    if (activeViewer()->textCursor().hasSelection()) {
        activeViewer()->copy();
        return;
    }
    Questions::message(u"Zaznacz tekst do zapamiętania w schowku Windows."_s, u"Informacja."_s,
                       Questions::Kind::Information);
}

void TFrame_HTML::PopupMenu1Popup(const QPoint& GlobalPos)
{
    // The menu takes the state of the arrows each time it opens, so Viewer1HistoryChange has just
    // the buttons to keep up to date.
    Poprzedniastrona1->setEnabled(buttonPrev->isEnabled());
    Nastepnastrona1->setEnabled(buttonNext->isEnabled());
    PopupMenu1->popup(GlobalPos);
}

// Watches the bar, the outer splitter and the viewers with their viewports. Apart from the
// shortcuts handled below, events go on to their receivers.
bool TFrame_HTML::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Panel1) {
        if (Event->type() == QEvent::Show)
            setStandardIcons(Panel1);
        return QWidget::eventFilter(Watched, Event);
    }
    // Fits the frames to the new room as long as the user has not moved a divider; after that the
    // user's sizes stand until another set is shown.
    if (Watched == m_frameSet && Event->type() == QEvent::Resize && !m_frameSetMoved) {
        fitFrameSet(static_cast<QSplitter*>(m_frameSet));
        // Any move reported during the fitting is the frame's own doing and must not count as the
        // user's.
        m_frameSetMoved = false;
    }
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
            Kopiujtekst1Click();
            // True ends the event here, so the browser does not copy a second time.
            return true;
        }
        if (ctrl && key->key() == Qt::Key_F) {
            buttonFindClick();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
