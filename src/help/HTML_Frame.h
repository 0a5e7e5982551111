#pragma once
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/ULoadBudget.h"
#include "help/UHTAFile.h"
#include "help/UHelpFiles.h"

class QAction;
class QDialog;
class QSplitter;
class QLineEdit;
class QCheckBox;
class QMenu;
class QToolButton;
class TFrame_HTML;

// ---- HTML commands: "cmd:<name>?<argument>" links run a registered procedure.

using THTMLCommandProc = std::function<void(TFrame_HTML* Frame, const QString& Argument)>;
// Names compare without regard to case; the first registration of a name wins.
void RegisterHTMLCommand(const QString& Name, THTMLCommandProc Proc);
// Empty when the name is not registered.
THTMLCommandProc FindHTMLCommand(const QString& Name);
void ClearHTMLCommands();

// The viewer asks its frame for every page, style sheet and picture, so nothing
// is ever read from a place the frame did not choose.
class THTMLViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit THTMLViewer(TFrame_HTML* Frame, QWidget* Parent = nullptr);
    QVariant loadResource(int Type, const QUrl& Name) override;

    // What the page shown here, with its pictures, drew from its frame's budget.
    qint64 Charged = 0;
    // The tags of the page shown here: every rule of a style sheet it reads is tried on each.
    qint64 PageTags = 0;
    // The most lines it may make, each word and tag one: a style sheet's line height stands on each.
    qint64 PageLines = 0;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TFrame_HTML* m_frame;
};

// Pages are addressed inside the viewer as "hta:///<name>" so that relative links
// resolve among the frame's own sources and never against the current folder.
QUrl PageUrl(const QString& Address);
// The address a link or page URL stands for: "<name>[?query][#anchor]".
QString AddressOfUrl(const QUrl& Url);
// Decodes a page or style sheet: by its byte order mark (UTF-8, UTF-16 or UTF-32, or a
// first '<' written wide without a mark), as UTF-8 when it says so, else Windows-1250,
// the code page of the built-in pages.
QString DecodeHTMLBytes(const QByteArray& Bytes);
// True when DecodeHTMLBytes reads Bytes as UTF-16 or UTF-32.
bool IsWideHTMLText(const QByteArray& Bytes);

// A frame set page read into its frames: nested sets of panes side by side (cols)
// or stacked (rows). Empty Frames and Sets when the page is no frame set.
struct THTMLFrameSet {
    QString Title;
    Qt::Orientation Orientation = Qt::Horizontal;
    QStringList Sizes;                  // as the page gives them: "200", "30%", "*"
    struct TPart {
        QString Name;                   // a frame
        QString Source;
        std::shared_ptr<THTMLFrameSet> Set;   // or a nested set
    };
    std::vector<TPart> Parts;
};
THTMLFrameSet ParseFrameSet(const QString& HTMLText);
// Pixel sizes of the parts out of Total: pixels first, then percents, the rest
// shared among the "*" parts by their weights.
std::vector<int> FrameSizes(const QStringList& Sizes, int Count, int Total);

// A viewer of help pages with its tool bar, pop-up menu, find and print: pages and
// pictures come from an open help archive, from named in-memory files, from files
// of the program's own folder or from the program's built-in resources.
class TFrame_HTML : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_HTML(QWidget* Parent = nullptr);
    ~TFrame_HTML() override;

    // Opens Archive (a ".hta" name) or the plain page file Archive and shows Page
    // at Anchor. Errors of opening the archive are passed on (EQORError). False, and
    // nothing shown, when the page is not there to be read.
    bool OpenPage(QWidget* Owner, const QString& Archive, const QString& Page, const QString& Anchor);
    void LoadPage(const QString& URL);
    // "" closes the archive.
    void SetArchive(const QString& Name);
    // Shows a page the program built; it is kept as a named in-memory file.
    bool ShowHTMLText(QWidget* Owner, const QString& HTMLText, const QString& Anchor);
    // The bytes for a page or picture name; empty when found nowhere. A member
    // missing from an open archive raises "Nie odnaleziono danych %s.".
    QByteArray GetStream(const QString& Name);
    void SetBaseFolder(const QString& Folder);
    QString GetDocumentTitle() const;
    // The address ShowInFrame loads into a named frame of the shown frame set.
    void SetPendingURL(const QString& URL) { m_pendingURL = URL; }
    void ShowInFrame(const QString& FrameName);
    // The pane of the shown frame set called Name (any case); none when there is none.
    THTMLViewer* FramePane(const QString& Name) const;
    bool FrameSetShown() const { return m_frameSet != nullptr; }

    bool NoFrameSet() const { return m_noFrameSet; }
    void SetNoFrameSet(bool Value) { m_noFrameSet = Value; }
    bool NoToolbar() const { return m_noToolbar; }
    void SetNoToolbar(bool Value);
    bool NoSelect() const { return m_noSelect; }
    void SetNoSelect(bool Value);
    bool NoPrint() const { return m_noPrint; }
    void SetNoPrint(bool Value);

    const QString& CurrentPage() const { return m_currentPage; }
    // The opened file the page shown came inside; empty for the program's own pages.
    // Such a page is the file's: its web links and program commands ask first.
    QString PageOrigin() const;
    const QString& ArchiveName() const { return m_archiveName; }
    const tHTAFile* Archive() const { return m_archive.get(); }
    const QString& BaseFolder() const { return m_baseFolder; }
    const QString& MemPageName() const { return m_memPage; }
    // Names asked for while loading that no source had, and texts of the errors
    // raised while answering the viewer (what a person saw as a message).
    const QStringList& MissingNames() const { return m_missing; }
    const QStringList& LoadErrors() const { return m_loadErrors; }
    void ClearLoadLog();

    // Link dispatch: internet addresses go to the desktop, "cmd:" links to their
    // command; true when the link was dealt with.
    bool Viewer1HotSpotTargetClick(const QString& Target, const QString& URL);
    // Called for a link the frame did not handle, before the viewer follows it;
    // setting Handled keeps the viewer where it is.
    std::function<void(TFrame_HTML* Sender, const QString& Target, const QString& URL, bool& Handled)>
        OnHotSpotTargetClick;
    // When set, the Previous and Next buttons and menu items step through these
    // instead of the history, and stay enabled.
    std::function<void()> OnPrevClick;
    std::function<void()> OnNextClick;
    // After a page has been shown (the help window takes its title).
    std::function<void(TFrame_HTML* Sender)> OnPageShown;

    void buttonPrevClick();
    void buttonNextClick();
    void buttonFindClick();
    void buttonPowiekszClick();
    void buttonPomniejszClick();
    void buttonPrintClick();
    void Kopiujtekst1Click();
    // Searches the shown page from the cursor on; false (with a message) when
    // nothing more is found.
    bool FindText(const QString& Text, bool MatchCase);
    void Viewer1HistoryChange();
    // The pages shown so far, oldest first, each with the archive it came from.
    QStringList History() const;

    THTMLViewer* Viewer1 = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* buttonPrint = nullptr;
    QToolButton* RxSpeedButton1 = nullptr;
    QToolButton* buttonPrev = nullptr;
    QToolButton* buttonNext = nullptr;
    QToolButton* buttonFind = nullptr;
    QToolButton* buttonPowieksz = nullptr;
    QToolButton* buttonPomniejsz = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Poprzedniastrona1 = nullptr;
    QAction* Nastepnastrona1 = nullptr;
    QAction* Kopiujtekst1 = nullptr;
    QAction* Szukajtekst1 = nullptr;
    QAction* Powiksz1 = nullptr;
    QAction* Pomniejsz1 = nullptr;
    QAction* Drukuj1 = nullptr;
    QAction* N3 = nullptr;
    QDialog* FindDialog1 = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class THTMLViewer;
    QVariant answerViewer(THTMLViewer* Viewer, int Type, const QUrl& Name);
    void anchorClicked(THTMLViewer* Viewer, const QUrl& Url);
    void PopupMenu1Popup(const QPoint& GlobalPos);
    THTMLViewer* makeViewer(QWidget* Parent);
    THTMLViewer* activeViewer() const;
    QString archiveFrameSetPage() const;
    void showFrameSet(const QString& Address, const THTMLFrameSet& Set);
    QWidget* buildFrameSet(const THTMLFrameSet& Set, QWidget* Parent, QSize Room);
    void clearFrameSet();
    void fitFrameSet(QSplitter* Splitter);
    void loadInto(THTMLViewer* Viewer, const QString& Address);
    void forgetShown(THTMLViewer* Viewer);
    void followInPane(THTMLViewer* Pane, const QString& Address);
    void remember(const QString& Address, const QString& Pane, const QString& Before = QString());
    void releaseMemPage();
    QByteArray plainFile(const QString& Name) const;
    bool pageThere(const QString& Page);
    void stepHistory(int Index);
    // The budget what Name brings in is paid from: the shown archive's, or the one of the
    // file that brought Name outside an archive; none for the program's own help.
    TLoadBudget* budgetFor(const QString& Name);
    // GetStream, the bytes paid for from Budget; none: from a load of their own.
    QByteArray streamOf(const QString& Name, TLoadBudget* Budget);

    // Previous and Next go back to a page in the archive it was shown from, which
    // the viewer's own history, knowing names only, cannot do.
    struct THistoryEntry {
        QString Archive;
        QString BaseFolder;
        QString Address;
        QString FrameSet;   // the frame set page shown around it, "" for none
        QString Pane;       // the frame it went into, "" for the whole window
        QString Before;     // what that frame showed before: Previous puts it back
    };
    std::vector<THistoryEntry> m_history;
    int m_historyPos = -1;
    bool m_stepping = false;

    QString m_currentPage;
    QString m_baseFolder;
    QString m_archiveName;
    QString m_archiveOrigin;   // the opened file the archive came with, if any
    // The file a page of the archive is a load of, and its size on disk.
    QString m_loadName;
    qint64 m_loadSize = 0;
    // One budget for the archive, or the file whose help is shown outside one, and
    // everything shown from it at a time: each pane gives back what its page took
    // when it shows another.
    std::unique_ptr<TLoadBudget> m_shown;
    QString m_memPage;
    QString m_pendingURL;
    QString m_frameSetPage;
    QString m_frameSetTitle;
    QString m_lastTarget;
    QWidget* m_frameSet = nullptr;
    bool m_frameSetMoved = false;
    std::vector<THTMLViewer*> m_panes;
    std::unique_ptr<tHTAFile> m_archive;
    bool m_sourcesChanged = false;
    bool m_noFrameSet = false;
    bool m_noToolbar = false;
    bool m_noSelect = false;
    bool m_noPrint = false;
    QStringList m_missing;
    QStringList m_loadErrors;
    QLineEdit* m_findText = nullptr;
    QCheckBox* m_findCase = nullptr;
};

