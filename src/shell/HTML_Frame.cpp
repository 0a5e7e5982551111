/*
 * Shows HTML pages in a text browser that gets everything it displays from the frame. LoadPage
 * turns an address into an hta: URL, the browser asks back through loadResource and answerViewer,
 * and GetStream finds the bytes. Clicked links pass anchorClicked, which sorts out web addresses
 * and commands before a page is loaded. The frame keeps its own history, because a page name means
 * something only together with its archive and base folder. Those two have to be set before
 * LoadPage, and m_sourcesChanged tells it that they changed.
 */
#include "shell/HTML_Frame.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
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
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "foundation/UF3I.h"
#include "foundation/UFolders.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UQORUtils.h"
#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

using namespace Qt::Literals::StringLiterals;

namespace {
struct CommandEntry {
    QString name;
    THTMLCommandProc proc;
};

std::vector<CommandEntry>& commands()
{
    static std::vector<CommandEntry> list;
    return list;
}

const QString kScheme = u"hta"_s;

// Takes the content out of an F3I container and returns other bytes as they came. Only the first
// record is read; a container without records gives empty bytes, which answerViewer counts as
// missing.
QByteArray unwrapF3I(const QByteArray& Bytes)
{
    // The signature has to stay split in two literals: in a single one the F of F3I would be read
    // as another digit of the last hex escape.
    if (Bytes.size() < 6 || !Bytes.startsWith("\xFF\xFF\xFF" "F3I"))
        return Bytes;
    auto container = TF3IFile::CreateFromStream(Bytes);
    QByteArray first;
    if (!container->Eof())
        container->ReadRecord(first);
    if (container->LastError() != 0)
        RaiseHelpReadError();
    return first;
}

constexpr const char* kStandardIcon = "zefoStandardIcon";

QToolButton* toolButton(QWidget* Parent, const QString& Name, const QString& Hint, const QString& Text,
                        QStyle::StandardPixmap Icon = QStyle::SP_CustomBase)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // The style's icons are looked up in the desktop's icon theme, which is slow: a bar
    // gets them when it is first shown (many frames never show theirs).
    if (Icon != QStyle::SP_CustomBase)
        b->setProperty(kStandardIcon, int(Icon));
    else
        b->setText(Text);
    return b;
}

// Runs at each showing of the bar; buttons with text, or with an icon already loaded, are passed
// over.
void setStandardIcons(QWidget* Bar)
{
    for (QToolButton* b : Bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        const QVariant icon = b->property(kStandardIcon);
        if (icon.isValid() && b->icon().isNull())
            b->setIcon(b->style()->standardIcon(QStyle::StandardPixmap(icon.toInt())));
    }
}
}

// ---- Commands

void RegisterHTMLCommand(const QString& Name, THTMLCommandProc Proc)
{
    commands().push_back({Name, std::move(Proc)});
}

// The first entry with the name wins, in any letter case, so a second registration of a name has
// no effect until ClearHTMLCommands. An unknown name gives an empty procedure, which the caller
// must test before calling.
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
    // Splits by hand at the first # and then at the first ? before it, so that other special
    // characters stay part of the file name. For example "dir/a.htm?x=1#top" gives path
    // "/dir/a.htm", query "x=1" and fragment "top".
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
    url.setPath(u'/' + rest);
    if (q >= 0)
        url.setQuery(query);
    if (hash >= 0)
        url.setFragment(fragment);
    return url;
}

// Reverses PageUrl for the frame's own scheme. Other URLs keep their scheme, because
// Viewer1HotSpotTargetClick decides by it.
QString AddressOfUrl(const QUrl& Url)
{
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

// Tries a UTF-8 byte order mark, then a charset named in the first 1024 bytes, and otherwise uses
// Codec1250. The mark comes first, so a page from ShowHTMLText is read as UTF-8 whatever its text
// declares.
QString DecodeHTMLBytes(const QByteArray& Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.mid(3));
    const QByteArray head = Bytes.left(1024).toLower();
    if (head.contains("charset=utf-8") || head.contains("charset=\"utf-8\""))
        return QString::fromUtf8(Bytes);
    return Codec1250::toUnicode(Bytes);
}

// ---- Viewer

THTMLViewer::THTMLViewer(TFrame_HTML* Frame)
    : QTextBrowser(Frame), m_frame(Frame)
{
    setObjectName(u"Viewer1"_s);
    // With both link options off a click only emits anchorClicked; the viewer neither loads the
    // target nor hands it to the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
}

// Replaces the base class lookup entirely, so the viewer does not search for files by itself.
QVariant THTMLViewer::loadResource(int Type, const QUrl& Name) { return m_frame->answerViewer(Type, Name); }

void THTMLViewer::keyPressEvent(QKeyEvent* Event)
{
    // The viewer's own Back and Forward would step through names without their archives.
    const bool alt = Event->modifiers() & Qt::AltModifier;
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
    Panel1->installEventFilter(this);

    Viewer1 = new THTMLViewer(this);
    Viewer1->document()->setDefaultFont(QFont(u"Liberation Serif"_s, 12));
    Viewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    Viewer1->installEventFilter(this);
    Viewer1->viewport()->installEventFilter(this);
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

    connect(buttonPrev, &QToolButton::clicked, this, [this] { buttonPrevClick(); });
    connect(buttonNext, &QToolButton::clicked, this, [this] { buttonNextClick(); });
    connect(buttonFind, &QToolButton::clicked, this, [this] { buttonFindClick(); });
    connect(buttonPowieksz, &QToolButton::clicked, this, [this] { buttonPowiekszClick(); });
    connect(buttonPomniejsz, &QToolButton::clicked, this, [this] { buttonPomniejszClick(); });
    connect(buttonPrint, &QToolButton::clicked, this, [this] { buttonPrintClick(); });
    connect(Poprzedniastrona1, &QAction::triggered, this, [this] { buttonPrevClick(); });
    connect(Nastepnastrona1, &QAction::triggered, this, [this] { buttonNextClick(); });
    connect(Kopiujtekst1, &QAction::triggered, this, [this] { Kopiujtekst1Click(); });
    connect(Szukajtekst1, &QAction::triggered, this, [this] { buttonFindClick(); });
    connect(Powiksz1, &QAction::triggered, this, [this] { buttonPowiekszClick(); });
    connect(Pomniejsz1, &QAction::triggered, this, [this] { buttonPomniejszClick(); });
    connect(Drukuj1, &QAction::triggered, this, [this] { buttonPrintClick(); });
    connect(Viewer1, &QTextBrowser::anchorClicked, this, [this](const QUrl& Url) { anchorClicked(Url); });
    // The signal serves only as a prompt: the handler works out the button state from m_history,
    // not from the viewer's own history.
    connect(Viewer1, &QTextBrowser::historyChanged, this, [this] { Viewer1HistoryChange(); });
    connect(Viewer1, &QTextBrowser::sourceChanged, this, [this] {
        if (OnPageShown)
            OnPageShown(this);
    });
    connect(Viewer1, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) { PopupMenu1Popup(P); });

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
    connect(findNext, &QPushButton::clicked, this, [this] { FindText(m_findText->text(), m_findCase->isChecked()); });
    connect(findClose, &QPushButton::clicked, FindDialog1, &QDialog::hide);

    Viewer1HistoryChange();
}

TFrame_HTML::~TFrame_HTML() { releaseMemPage(); }

// The frame owns at most one generated page, named in m_memPage. Clearing the name after the
// release keeps the destructor or the next ShowHTMLText from releasing it twice.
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
    m_noSelect = Value;
    Viewer1->setTextInteractionFlags(Value ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                           : Qt::TextBrowserInteraction);
    Kopiujtekst1->setVisible(!Value);
}

void TFrame_HTML::SetNoPrint(bool Value)
{
    m_noPrint = Value;
    buttonPrint->setVisible(!Value);
    N3->setVisible(!Value);
    Drukuj1->setVisible(!Value);
}

// Sets where plainFile looks. The page on show is not reloaded; the change takes effect with the
// next LoadPage.
void TFrame_HTML::SetBaseFolder(const QString& Folder)
{
    m_baseFolder = FolderWithSlash(Folder);
    m_sourcesChanged = true;
}

QString TFrame_HTML::GetDocumentTitle() const { return Viewer1->documentTitle(); }

// Both lists grow over all pages loaded, so clear them first to learn what a single page lacks.
void TFrame_HTML::ClearLoadLog()
{
    m_missing.clear();
    m_loadErrors.clear();
}

// Opens the named archive, or closes the current one for an empty name. The name is looked for as
// a file, then among the memory files, then in the resources. The name already open returns at
// once and keeps the page on show.
void TFrame_HTML::SetArchive(const QString& Name)
{
    if (Name == m_archiveName)
        return;
    Viewer1->clear();
    m_sourcesChanged = true;
    m_archiveName = Name;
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
        const QString file = FindHelpFile(Name);
        if (!file.isEmpty()) {
            m_archive->LoadFromFile(file);
        } else if (QBuffer* mem = GetMemFile(part)) {
            m_archive->LoadFromBytes(mem->data());
        } else if (ResourceExistsForFile(part)) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (LoadResourceToStream(part, buffer))
                m_archive->LoadFromBytes(buffer.data());
        }
    } catch (...) {
        // A half-loaded archive must not stay in use. With the name left in place, the next try
        // with the same name would return at the top as already open.
        m_archive.reset();
        m_archiveName.clear();
        throw;
    }
}

// Only a name ending in .hta is opened as an archive; any other closes the previous one. With just
// "a.htm" as Archive, the folder of that file becomes the base folder and its name the page.
bool TFrame_HTML::OpenPage(QWidget* /*Owner*/, const QString& Archive, const QString& Page, const QString& Anchor)
{
    SetArchive(QFileInfo(Archive).suffix().compare(u"hta"_s, Qt::CaseInsensitive) == 0 ? Archive : QString());
    QString page = Page;
    if (!Archive.isEmpty() && page.isEmpty()) {
        // A plain page file: its folder is where its pictures are, but only
        // folders of the program are ever read.
        const QString file = FindHelpFile(Archive);
        m_baseFolder = file.isEmpty() ? QString() : FolderWithSlash(QFileInfo(file).absolutePath());
        m_sourcesChanged = true;
        page = HelpFileNamePart(Archive);
    }
    LoadPage(Anchor.isEmpty() ? page : page + u'#' + Anchor);
    return true;
}

void TFrame_HTML::LoadPage(const QString& URL)
{
    m_currentPage = URL;
    const QUrl url = PageUrl(URL);
    // Has to be worked out before setSource, which replaces the address compared here. The
    // fragment is left out, because another anchor is still the same page.
    const bool samePage = url.adjusted(QUrl::RemoveFragment) == Viewer1->source().adjusted(QUrl::RemoveFragment);
    Viewer1->setSource(url);
    // The viewer keeps a page it already shows; after the sources changed the
    // same name may stand for another page.
    if (samePage && m_sourcesChanged)
        Viewer1->reload();
    m_sourcesChanged = false;
    if (m_stepping)
        return;
    const THistoryEntry entry{m_archiveName, m_baseFolder, URL};
    // Loading the page already at the current position adds no second entry. All three parts
    // count, since equal addresses in two archives are different pages.
    const bool same = m_historyPos >= 0 && m_history[m_historyPos].Archive == entry.Archive
                      && m_history[m_historyPos].BaseFolder == entry.BaseFolder
                      && m_history[m_historyPos].Address == entry.Address;
    if (!same) {
        // A new page cuts off everything ahead of the current position. With five entries and
        // position 2, three are kept, the new one becomes the fourth, and the position moves to 3.
        m_history.resize(m_historyPos + 1);
        m_history.push_back(entry);
        constexpr std::size_t kHistorySize = 20;
        // Drops the oldest entries beyond 20, so the position is taken from the size afterwards: a
        // 21st entry pushes out the first and gets index 19.
        if (m_history.size() > kHistorySize)
            m_history.erase(m_history.begin(), m_history.end() - kHistorySize);
        m_historyPos = int(m_history.size()) - 1;
    }
    Viewer1HistoryChange();
}

void TFrame_HTML::stepHistory(int Index)
{
    // The keys call this even when the buttons are disabled, so Alt+Left on the first page arrives
    // with -1.
    if (Index < 0 || Index >= int(m_history.size()))
        return;
    const THistoryEntry entry = m_history[Index];
    // The position moves before the load, so after a failed one the next step goes on from this
    // entry. m_stepping keeps LoadPage from recording the page as new, which would cut off the
    // entries ahead.
    m_historyPos = Index;
    m_stepping = true;
    try {
        SetArchive(entry.Archive);
        if (m_baseFolder != entry.BaseFolder) {
            m_baseFolder = entry.BaseFolder;
            m_sourcesChanged = true;
        }
        LoadPage(entry.Address);
    } catch (const EQORError& e) {
        Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
    }
    m_stepping = false;
    // Needed here because LoadPage returned before its own call.
    Viewer1HistoryChange();
}

QStringList TFrame_HTML::History() const
{
    QStringList result;
    for (const THistoryEntry& e : m_history)
        result.append(e.Archive.isEmpty() ? e.Address : e.Archive + u'/' + e.Address);
    return result;
}

bool TFrame_HTML::ShowHTMLText(QWidget* /*Owner*/, const QString& HTMLText, const QString& Anchor)
{
    releaseMemPage();
    // The pages before it may have been generated pages now let go.
    m_history.clear();
    m_historyPos = -1;
    // A generated page stands alone: it is never looked for inside an archive.
    SetArchive(QString());
    const QString name = MakeUniqueName() + u".htm"_s;
    QString text = HTMLText;
    // Bringing the line ends to \n first keeps an existing \r\n from turning into \r\r\n:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u"\n"_s, u"\r\n"_s);
    // The byte order mark tells DecodeHTMLBytes to read the bytes as UTF-8.
    PutMemFile(name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    m_memPage = name;
    LoadPage(Anchor.isEmpty() ? name : name + u'#' + Anchor);
    return true;
}

// Reads from the base folder, or from the program folder when none is set. A name that
// IsBareFileName rejects gives empty bytes, and so does a file that is absent or cannot be opened.
QByteArray TFrame_HTML::plainFile(const QString& Name) const
{
    if (!IsBareFileName(Name))
        return {};
    const QString folder = m_baseFolder.isEmpty() ? HelpProgramFolder() : m_baseFolder;
    if (folder.isEmpty())
        return {};
    QFile file(folder + Name);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// While an archive is open the other sources are not asked. Without one, a memory file comes
// before a file in the folder, and a resource is the last choice, taken also when the file is
// empty.
QByteArray TFrame_HTML::GetStream(const QString& Name)
{
    QByteArray answer;
    if (m_archive) {
        m_archive->ExtractFile(&answer, Name);
    } else if (QBuffer* mem = GetMemFile(Name)) {
        answer = mem->data();
    } else {
        answer = plainFile(Name);
        if (answer.isEmpty() && ResourceExistsForFile(Name)) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (LoadResourceToStream(Name, buffer))
                answer = buffer.data();
        }
    }
    return unwrapF3I(answer);
}

QVariant TFrame_HTML::answerViewer(int Type, const QUrl& Url)
{
    // Only names the frame serves: a link to anything else is never read.
    QString name;
    // Relative names arrive without a scheme and are accepted like hta: ones. Only the path is
    // used, so "a.htm?x=1" reads the same file as "a.htm".
    if (Url.scheme() == kScheme || Url.scheme().isEmpty()) {
        name = Url.path();
        while (name.startsWith(u'/'))
            name.remove(0, 1);
    }
    QByteArray bytes;
    if (!name.isEmpty()) {
        // Read errors stop here, because the call comes from inside the viewer and Qt code is not
        // built to have exceptions thrown through it. Only a failed page shows a message; a failed
        // picture or style sheet is just logged.
        try {
            bytes = GetStream(name);
        } catch (const EQORError& e) {
            m_loadErrors.append(e.text());
            if (Type == QTextDocument::HtmlResource)
                Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
            bytes.clear();
        }
    }
    if (bytes.isEmpty())
        m_missing.append(name.isEmpty() ? Url.toString() : name);
    switch (Type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
        return QVariant(DecodeHTMLBytes(bytes));
    case QTextDocument::ImageResource: {
        QImage image;
        image.loadFromData(bytes);
        return QVariant(image);
    }
    default:
        return QVariant(bytes);
    }
}

// Returns true when the address is dealt with, which includes addresses that lead nowhere; false
// leaves it to anchorClicked. The test for cmd: has to come before the general scheme check, which
// would swallow it.
bool TFrame_HTML::Viewer1HotSpotTargetClick(const QString& /*Target*/, const QString& URL)
{
    // An address leaves the program only when it parses as http, https or mailto.
    const QUrl url(URL, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    if (((scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty())
        || (scheme == u"mailto"_s && !url.path().isEmpty())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShellOpen(url.toString(QUrl::FullyEncoded));
        QApplication::restoreOverrideCursor();
        return true;
    }
    // The part up to the first ? is the name and the rest the argument: "cmd:Show?a=1" calls Show
    // with "a=1". An unknown command still counts as handled, so it is not looked for as a page.
    if (URL.startsWith(u"cmd:"_s)) {
        const QString rest = URL.mid(4);
        const qsizetype q = rest.indexOf(u'?');
        const QString name = q < 0 ? rest : rest.left(q);
        const QString argument = q < 0 ? QString() : rest.mid(q + 1);
        if (const THTMLCommandProc proc = FindHTMLCommand(name))
            proc(this, argument);
        return true;
    }
    // Any other scheme (ftp:, file:, javascript: ...) leads nowhere.
    const QUrl loose(URL);
    // A single letter before the colon is not taken as a scheme, so "c:x" goes on as a page name.
    if (loose.scheme().size() > 1 && loose.scheme() != kScheme)
        return true;
    return false;
}

void TFrame_HTML::anchorClicked(const QUrl& Url)
{
    const QString address = AddressOfUrl(Url);
    bool handled = Viewer1HotSpotTargetClick(QString(), address);
    if (!handled && OnHotSpotTargetClick)
        OnHotSpotTargetClick(this, QString(), address, handled);
    if (!handled)
        LoadPage(address);
}

void TFrame_HTML::buttonPrevClick()
{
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
    // With a handler from outside the frame cannot tell whether there is a page to go to, so both
    // buttons stay enabled.
    if (OnPrevClick || OnNextClick) {
        buttonPrev->setEnabled(true);
        buttonNext->setEnabled(true);
        return;
    }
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

// Searches from the cursor to the end without starting over from the top. A hit becomes the
// selection, so the next call goes on behind it.
bool TFrame_HTML::FindText(const QString& Text, bool MatchCase)
{
    if (Text.isEmpty())
        return false;
    if (Viewer1->find(Text, MatchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags()))
        return true;
    Questions::message(u"Nie znaleziono tekstu %1 !"_s.arg(Text), u"Informacja."_s, Questions::Kind::Information);
    return false;
}

void TFrame_HTML::buttonPowiekszClick() { Viewer1->zoomIn(3); }

void TFrame_HTML::buttonPomniejszClick() { Viewer1->zoomOut(3); }

void TFrame_HTML::buttonPrintClick()
{
    if (m_noPrint)
        return;
    QPrinter printer;
    std::unique_ptr<QTextDocument> copy(Viewer1->document()->clone());
    // The copy is laid out on the printer's page just to count pages for the dialog; doing this on
    // the shown document would change its layout on screen.
    copy->setPageSize(printer.pageRect(QPrinter::Point).size());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, copy->pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        Viewer1->print(&printer);
}

void TFrame_HTML::Kopiujtekst1Click()
{
    if (Viewer1->textCursor().hasSelection()) {
        Viewer1->copy();
        return;
    }
    Questions::message(u"Zaznacz tekst do zapamiętania w schowku Windows."_s, u"Informacja."_s,
                       Questions::Kind::Information);
}

void TFrame_HTML::PopupMenu1Popup(const QPoint& Pos)
{
    Poprzedniastrona1->setEnabled(buttonPrev->isEnabled());
    Nastepnastrona1->setEnabled(buttonNext->isEnabled());
    PopupMenu1->popup(Viewer1->mapToGlobal(Pos));
}

bool TFrame_HTML::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Panel1) {
        if (Event->type() == QEvent::Show)
            setStandardIcons(Panel1);
        return QWidget::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Returning true keeps the key from the viewer, whose own copy would do nothing without a
        // selection, while Kopiujtekst1Click tells the user to select text first.
        if (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
            Kopiujtekst1Click();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_F) {
            buttonFindClick();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
