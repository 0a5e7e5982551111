/*
 * Opens the program's help pages and decides which page F1 brings up. THelpMan watches the
 * application: when focus moves, it writes context numbers as dynamic properties onto the active
 * window, its controls and its menu items, and on F1 it reads back the number nearest to the place
 * in use. ShowContextHelp turns that number into a page through the archive's alias.txt and falls
 * back to the index page. StartHelp creates the manager and arranges for the help windows to be
 * destroyed at quit, while FillHelpMenu wires the menu commands to the same page functions.
 */
#include "help/UHelpMan.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <map>

#include "formengine/UFormUtils.h"
#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/Info_Form.h"
#include "help/OdAutora_Form.h"
#include "help/Raport_Form.h"
#include "help/Tips_Form.h"
#include "help/UHTAFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Names of dynamic properties: kContext holds the help number of a widget or action, kHandled
// marks a window that already has its numbers.
const char* const kContext = "HelpContext";
const char* const kHandled = "HelpManHandled";

QString programArchive() { return QString::fromLatin1(ProgramHelpArchive); }

// The program's help archive as the help window would open it, or none.
bool loadProgramHelp(tHTAFile& File)
{
    const QString name = programArchive();
    const QString file = FindHelpFile(name);
    if (!file.isEmpty()) {
        // A file on disk takes precedence over the built-in resource. Errors from reading either
        // one pass to the caller.
        File.LoadFromFile(file);
        return true;
    }
    if (!ResourceExistsForFile(name))
        return false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!LoadResourceToStream(name, buffer))
        return false;
    File.LoadFromBytes(buffer.data());
    return true;
}

// Looks in the same two places as loadProgramHelp but reads nothing, so true does not promise an
// archive that can be parsed.
bool programHelpExists() { return !FindHelpFile(programArchive()).isEmpty() || ResourceExistsForFile(programArchive()); }

QString programBase() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

// Keys must be upper case, because applyTable upper-cases the object name before the search.
const std::map<QString, int>& printTable()
{
    static const std::map<QString, int> table{{u"M_PRINT"_s, 1004}, {u"M_PRINTERSELECT"_s, 1037},
                                              {u"M_ADJUST"_s, 1027}, {u"M_SCALE"_s, 1038},
                                              {u"M_ARRANGE"_s, 1029}, {u"M_PAGEPOS"_s, 1035},
                                              {u"M_ROTATE"_s, 1034}};
    return table;
}

// Keys are upper case here too. Related commands share a number, such as 1003 for both MENU_SAVE
// and MENU_SAVEAS. M_SCALE also stands in the print table, with another number.
const std::map<QString, int>& windowTable()
{
    static const std::map<QString, int> table{
        {u"MENU_NEW"_s, 1000}, {u"MENU_OPEN"_s, 1001}, {u"MENU_ADD"_s, 1002}, {u"MENU_SAVE"_s, 1003},
        {u"MENU_SAVEAS"_s, 1003}, {u"MENU_PRINT"_s, 1004}, {u"MENU_EXPORT"_s, 1008}, {u"MENU_EXPORTPDF"_s, 1009},
        {u"MENU_EXPORTEMF"_s, 1010}, {u"MENU_EXPORTCLIPBOARD"_s, 1011}, {u"MENU_IMPORT"_s, 1044},
        {u"MENU_IMPFORMULQOR"_s, 1013}, {u"M_IMPORTZEFOBR"_s, 1046}, {u"M_IMPORTPUZZLE"_s, 1047},
        {u"MENU_IMPORTCLIPBOARD"_s, 1012}, {u"MENU_APLIPARAMS"_s, 1014}, {u"MENU_GOTOFIELD"_s, 1006},
        {u"MENU_STOPEDIT"_s, 1015}, {u"MENU_SETNOCALC"_s, 1016}, {u"MENU_OPENADDER"_s, 1017},
        {u"MENU_CALCDOC"_s, 1007}, {u"M_INFOERR"_s, 1007}, {u"M_HIDDENERR"_s, 1007}, {u"MENU_CALENDAR"_s, 1018},
        {u"MENU_SCRIPTEDIT"_s, 1039}, {u"M_SCALE"_s, 1019}, {u"M_GOTOPAGE"_s, 1040}};
    return table;
}

void setContext(QObject* Object, int Context)
{
    // Null is accepted, so setChildContext can pass on a child that was not found.
    if (Object)
        Object->setProperty(kContext, Context);
}

void setChildContext(QWidget* Window, const QString& Name, int Context)
{
    setContext(Window->findChild<QObject*>(Name), Context);
}

void applyTable(QAction* Item, const std::map<QString, int>& Table)
{
    const auto it = Table.find(Item->objectName().toUpper());
    // An item the table does not list keeps whatever number it already has.
    if (it != Table.end())
        setContext(Item, it->second);
}

// The QPointer falls back to null when the manager is destroyed, so StartHelp and HelpManager see
// whether one exists.
QPointer<THelpMan>& manager()
{
    static QPointer<THelpMan> m;
    return m;
}

// Shows a help page and turns a failure into the box the user would see.
void showHelpPage(QWidget* Owner, const QString& Archive, const QString& Page, const QString& Anchor)
{
    try {
        ShowHelpWindow(Owner, Archive, Page, Anchor);
    } catch (const EQORError&) {
        // Only EQORError is handled; other exceptions pass through. Callers are not told of the
        // failure.
        ShowTextNotAvailable();
    }
}
}

// ---- Program help

bool ShowProgramHelp(bool /*UseHtmlHelp*/, QWidget* Window, bool Quiet)
{
    // Quiet drops only the message box; the result is false either way. True means that the
    // archive was found, even if showing its index page then failed.
    if (!programHelpExists()) {
        if (!Quiet)
            Questions::message(u"Nie odnalazłem pliku \"%1\", który zawiera tekst pomocy !"_s.arg(programArchive()),
                               u"Uwaga !"_s, Questions::Kind::Error);
        return false;
    }
    showHelpPage(Window, programArchive(), u"index.htm"_s, QString());
    return true;
}

// Looks the number up in alias.txt, whose lines have the form "number=page" with an optional
// "#anchor". The first line with the number wins. The result is empty for a number of zero or
// less, a missing archive, alias.txt or entry, and for an archive that cannot be read.
QString ContextHelpPage(int Context)
{
    if (Context <= 0)
        return {};
    try {
        tHTAFile help;
        if (!loadProgramHelp(help) || !help.Contains(u"alias.txt"_s))
            return {};
        const QString text = Codec1250::toUnicode(help.ExtractFile(u"alias.txt"_s));
        const QString key = QString::number(Context);
        for (QString line : text.split(u'\n')) {
            // Also removes the "\r" that splitting at "\n" leaves on Windows line ends.
            line = line.trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // Keys are compared as text, so "01004" does not match 1004; eq > 0 skips lines that
            // have nothing before the "=".
            if (eq > 0 && line.left(eq).trimmed() == key)
                return line.mid(eq + 1).trimmed();
        }
    } catch (const EQORError&) {
    }
    return {};
}

// Without an archive the user gets the error box and the result is false. With one, a number that
// has no page opens the index instead, so F1 in a place without a number still shows help.
bool ShowContextHelp(int Context, QWidget* Window)
{
    if (!programHelpExists())
        return ShowProgramHelp(true, Window, false);
    const QString target = ContextHelpPage(Context);
    if (target.isEmpty())
        return ShowProgramHelp(true, Window, true);
    const qsizetype hash = target.indexOf(u'#');
    // "druk.htm#opcje" opens page "druk.htm" at anchor "opcje"; without "#" the anchor is empty.
    showHelpPage(Window, programArchive(), hash < 0 ? target : target.left(hash),
                 hash < 0 ? QString() : target.mid(hash + 1));
    return true;
}

bool ShowUpdateHistory(QWidget* Window)
{
    const QString folder = HelpProgramFolder();
    const QString base = programBase();
    // For a program named "abc" this tries abchist.hta with its page abchist.htm, then a loose
    // abchist.htm in the same folder, and last tells the user that there is no history.
    const QFileInfo archive(folder + base + u"hist.hta"_s);
    if (archive.isFile() && archive.isReadable()) {
        showHelpPage(Window, archive.absoluteFilePath(), base + u"hist.htm"_s, QString());
        return true;
    }
    const QFileInfo page(folder + base + u"hist.htm"_s);
    if (page.isFile()) {
        showHelpPage(Window, page.absoluteFilePath(), QString(), QString());
        return true;
    }
    Questions::message(u"Nie ma dostępnej historii aktualizacji."_s, u"Informacja"_s, Questions::Kind::Information);
    return false;
}

void ShowDocumentHelp(QWidget* Owner, const QString& HelpFileName, const QString& IndexPage, const QString& Topic)
{
    if (HelpFileName.isEmpty())
        return;
    showHelpPage(Owner, HelpFileName, IndexPage, Topic);
}

void ShowTreatyTable(QWidget* Owner, int Year)
{
    // The archive, page and anchor below belong to one year; any other year gets the "not
    // available" box.
    if (Year != 2007) {
        ShowTextNotAvailable();
        return;
    }
    showHelpPage(Owner, u"pa2007.hta"_s, u"wp_07in.htm"_s, u"wykpa"_s);
}

// ---- Context numbers

THelpMan::THelpMan()
{
    setObjectName(u"HelpManager"_s);
    // The signal's own widgets are not used: focus may move inside a window or leave the
    // application, so the active window is asked for and may be null.
    connectCommand(qApp, &QApplication::focusChanged, this, [this] {
        if (QWidget* w = QApplication::activeWindow())
            ActiveFormChanged(w);
    });
    // A filter on the application object sees events before their receivers do, which lets one F1
    // handler serve all windows.
    qApp->installEventFilter(this);
}

THelpMan::~THelpMan() = default;

// Numbers a window once, the first time it is found active. Controls and actions created after
// that get no number from here. Windows are told apart by class name, so their headers are not
// needed; a class without a branch or table entry stays without a number.
void THelpMan::ActiveFormChanged(QWidget* Window)
{
    if (!Window || Window->property(kHandled).toBool())
        return;
    // Marked before the work, so later focus changes in this window return at once.
    Window->setProperty(kHandled, true);

    if (Window->inherits("Tform_New2007")) {
        setContext(Window, 1000);
        setChildContext(Window, u"p_BR"_s, 1043);
    } else if (Window->inherits("TForm_FormWindow")) {
        setContext(Window, 1000);
        const std::pair<const char16_t*, int> controls[] = {
            {u"btn_New", 1000}, {u"btn_Open", 1001}, {u"btn_Add", 1002}, {u"btn_Save", 1003}, {u"btn_Print", 1004},
            {u"l_Pages", 1005}, {u"l_Fields", 1006}, {u"l_Scale", 1019}, {u"ErrPanel", 1007}, {u"FormulWindow1", 1039}};
        // Names are looked up at any depth below the window; one that is absent is skipped.
        for (const auto& [name, context] : controls)
            setChildContext(Window, QString::fromUtf16(name), context);
        const QList<QAction*> items = Window->findChildren<QAction*>();
        // The order matters for items named in both tables: M_SCALE first gets 1038 from the print
        // table, then 1019 from the window table, which stays.
        AssignMenuContexts(items, u"Drukuj"_s);
        AssignMenuContexts(items, u"Okno"_s);
    } else if (Window->inherits("TForm_SelectPages")) {
        setContext(Window, 1020);
    } else if (Window->inherits("TForm_ApliParams")) {
        const std::pair<const char*, int> pages[] = {
            {"TFrame_DictParams", 1022}, {"TFrame_FoldersParams", 1023}, {"TFrame_GraphParams", 1024},
            {"TFrame_ScaleParams", 1025}, {"TFrame_UniversalParams", 1026}, {"TFrame_InternetParams", 1045},
            {"TFrame_DocParams", 1042}};
        // The number goes on the whole settings frame; controls inside it inherit it through
        // ContextOf unless they have their own, as the two check names below do.
        for (QWidget* child : Window->findChildren<QWidget*>())
            for (const auto& [cls, context] : pages)
                if (child->inherits(cls))
                    setContext(child, context);
        setChildContext(Window, u"c_UpperCaseDef"_s, 1041);
        setChildContext(Window, u"c_UpperCaseDoc"_s, 1041);
    } else if (Window->inherits("TForm_FormulPrint")) {
        const std::pair<const char16_t*, int> buttons[] = {
            {u"tb_Adjust", 1027}, {u"tb_Apply", 1028}, {u"tb_Arrange", 1029}, {u"tb_Corrects", 1030},
            {u"tb_Layers", 1031}, {u"tb_minmax", 1032}, {u"tb_Page", 1033}, {u"tb_PageAngle", 1034},
            {u"tb_PagePos", 1035}, {u"tb_Pages", 1020}, {u"tb_Print", 1037}, {u"tb_Scale", 1038}};
        for (const auto& [name, context] : buttons)
            setChildContext(Window, QString::fromUtf16(name), context);
    } else {
        const std::pair<const char*, int> windows[] = {
            {"TForm_AdderGrid", 1017}, {"TForm_ExportEMF", 1010}, {"TForm_ExportPDF", 1009},
            {"TForm_Import2006BR", 1046}, {"TForm_ImportPUZZLE", 1047}, {"TForm_Import2006", 1013},
            {"TFrmProxySetup", 1045}};
        // inherits also accepts base classes, so the first match in the table's order decides, and
        // a derived class has to stand before its base.
        for (const auto& [cls, context] : windows)
            if (Window->inherits(cls)) {
                setContext(Window, context);
                break;
            }
    }
}

void THelpMan::AssignMenuContexts(const QList<QAction*>& Items, const QString& TableName)
{
    for (QAction* item : Items) {
        // Any table name other than "Okno" selects the print table.
        if (TableName == u"Okno"_s)
            AssignWindowMenuContext(item);
        else
            AssignPrintMenuContext(item);
        // Submenus are followed to any depth. An item met twice simply receives the same number
        // again.
        if (QMenu* sub = item->menu())
            AssignMenuContexts(sub->actions(), TableName);
    }
}

void THelpMan::AssignPrintMenuContext(QAction* Item) { applyTable(Item, printTable()); }

void THelpMan::AssignWindowMenuContext(QAction* Item) { applyTable(Item, windowTable()); }

// Climbs from the widget through its parents to the first positive number. In the main form window
// l_Scale gives 1019, while a control without a number of its own or on a numbered parent gives
// the window's 1000. An unset property reads as 0, and so does the result when nothing is found.
int THelpMan::ContextOf(const QWidget* Widget)
{
    for (const QWidget* w = Widget; w; w = w->parentWidget()) {
        const int context = w->property(kContext).toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

// Does not climb: a menu item without a number, or no item at all, gives 0 and so leads to the
// index page.
int THelpMan::ContextOf(const QAction* Item) { return Item ? Item->property(kContext).toInt() : 0; }

bool THelpMan::eventFilter(QObject* Watched, QEvent* Event)
{
    // An unaccepted key travels on to the parent widgets and passes this filter again for each.
    // While m_pending is set those repeats are ignored, so the innermost widget decides the
    // number.
    if (Event->type() != QEvent::KeyPress || m_pending)
        return QObject::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    auto* widget = qobject_cast<QWidget*>(Watched);
    // The widget test also skips the delivery to the native window object, which comes before the
    // one to the widget. F1 with a modifier is left to others.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
        return QObject::eventFilter(Watched, Event);
    // The place's help comes only when nothing on the way (a document's own help)
    // opened a page for this key: decided once the key has been dealt with.
    int context = 0;
    // An open menu gets the key itself, so the number comes from its highlighted item.
    if (auto* menu = qobject_cast<QMenu*>(widget))
        context = ContextOf(menu->activeAction());
    else
        context = ContextOf(widget);
    // The window may be closed before the timer fires; the guarded pointer then passes null as the
    // owner.
    QPointer<QWidget> window(widget->window());
    // Counted before the key is delivered. If the count differs when the timer fires, a help page
    // was opened meanwhile and this one is dropped.
    const int opened = HelpWindowsOpened();
    m_pending = true;
    // A zero timer fires only after control is back in the event loop. Having this as its context,
    // it is dropped if the manager is destroyed first.
    QTimer::singleShot(0, this, GuardCommand([this, context, window, opened] {
        m_pending = false;
        if (HelpWindowsOpened() == opened)
            ShowContextHelp(context, window);
    }));
    // The key is passed on rather than consumed, so the widget can still act on it.
    return QObject::eventFilter(Watched, Event);
}

// Null until StartHelp has run and again after the shutdown step has deleted the manager.
THelpMan* HelpManager() { return manager(); }

void StartHelp()
{
    InstallReportWindow();
    RegisterAuthorWindowDefaults();
    if (!manager())
        manager() = new THelpMan;
    // Widgets have to go while the QApplication still exists, so they are deleted at aboutToQuit
    // and not left to static destruction. Deleting a null pointer does nothing, so windows that
    // were never opened need no test.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        CloseHelpWindows();
        delete TipsWindow();
        delete AuthorWindow();
        delete RaportWindow();
        delete manager();
    });
}

void FillHelpMenu(QMenu* Help, QWidget* Window)
{
    // The menu's slots can run after this window is gone; they then get a null owner instead of a
    // stale pointer.
    QPointer<QWidget> owner(Window);
    auto add = [Help](const QString& Name, const QString& Text, const QString& Hint, auto Slot) {
        QAction* a = Help->addAction(Text);
        a->setObjectName(Name);
        if (!Hint.isEmpty())
            a->setStatusTip(Hint);
        connectCommand(a, &QAction::triggered, Help, Slot);
        return a;
    };
    add(u"m_Help"_s, u"Pomoc do programu"_s, QString(), [owner] {
        // Quiet is true so that the milder message below replaces the error box, not follows it.
        if (!ShowProgramHelp(true, owner, true))
            Questions::message(u"Pomoc do programu jest jeszcze niedostępna. Sprawdź czy jest nowsza wersja programu."_s,
                               u"Informacja"_s, Questions::Kind::Information);
    });
    add(u"m_czyWiesz"_s, u"Czy wiesz, że ... ?"_s, QString(), [] { ShowTipsWindow(); });
    QMenu* taxes = Help->addMenu(u"O podatkach"_s);
    taxes->setObjectName(u"m_Podatki"_s);
    // The inner slot copies Archive and Page, because these references end with the call while the
    // action lives on.
    auto page = [taxes, owner](const QString& Name, const QString& Text, const QString& Archive, const QString& Page) {
        QAction* a = taxes->addAction(Text);
        a->setObjectName(Name);
        connectCommand(a, &QAction::triggered, taxes, [owner, Archive, Page] { showHelpPage(owner, Archive, Page, {}); });
    };
    page(u"menu_PDOF"_s, u"O podatku dochodowym od osób fizycznych"_s, u"pdof2007.hta"_s, u"index.html"_s);
    page(u"menu_ZPD"_s, u"O zryczałtowanym podatku dochodowym"_s, u"zpd2007.hta"_s, u"index.html"_s);
    page(u"menu_DochZagr"_s, u"O rozliczaniu dochodów uzyskanych za granicą"_s, u"teksty.hta"_s,
         u"doch_zagr_2007.htm"_s);
    QAction* treaty = taxes->addAction(u"Tabela umów z państwami o unikaniu podwójnego opodatkowania"_s);
    treaty->setObjectName(u"menu_UMPA04"_s);
    connectCommand(treaty, &QAction::triggered, taxes, [owner] { ShowTreatyTable(owner, 2007); });
    page(u"m_qaa"_s, u"Odpowiedzi na najczęstsze pytania"_s, u"teksty.hta"_s, u"qaa.html"_s);
    Help->addSeparator();
    add(u"menu_HistAppl"_s, u"Historia aktualizacji"_s, u"Otwiera historię aktualizacji programu"_s,
        [owner] { ShowUpdateHistory(owner); });
    add(u"m_OdAutora"_s, u"Od autora"_s, QString(), [] { ShowAuthorWindow(); });
    add(u"menu_Abaut"_s, u"O programie"_s, QString(), [] { ShowAboutWindow(); });
}
