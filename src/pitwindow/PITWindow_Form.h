#pragma once
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "formview/PITWindowServices.h"
#include "docwindow/FormWindows_Form.h"

class QAction;
class QLabel;
class QScrollArea;
class TFormulData;
class TFormulField;
class TFrame_HTML;
class TForm_Import2006;
class TStringList;
class TDocumentList;

// Documents of the set that a change of its forms leaves as they are.
using TAsideDocuments = QList<QPointer<TFormulData>>;

// The window the user works in: the document window with a start panel shown while
// it holds no document, a banner from "logo.f3i", an information frame from the
// program's "_html.f3i", and its own rules for opening, saving and mailing a set.
class TForm_PITWindow : public TForm_FormWindow {
    Q_OBJECT
public:
    explicit TForm_PITWindow(QWidget* Owner = nullptr);
    ~TForm_PITWindow() override;

    // --- Panels ------------------------------------------------------------------------
    QWidget* StartPanel() const { return m_Panel2; }
    QWidget* BannerPanel() const { return m_Panel1; }
    const QPixmap& Banner() const { return m_Banner; }
    // The information frame at the top of the start panel, built on first use.
    TFrame_HTML* InfoFrame();
    // The banner while there is no tab, the start panel while there is no document.
    void UpdatePanels();
    // Places the start panel below the frame's top panel, over the rest of the window.
    void LayoutStartPanel();
    // Re-captions the documents by their filing mode (field "1005").
    void RecaptionByFilingMode();

    // --- Opening and saving sets ------------------------------------------------------------
    void ChooseAndOpenFile();
    // Asked: the command has asked the save question already.
    void OpenFile(const QString& FileName, bool Asked = false);
    void SetReadOnly(bool Value);
    // Makes this window read-only when a document of Window has no module of its own.
    // True when it did.
    bool CheckReadOnlyDocuments(TForm_FormWindow* Window);
    void FormulWindowmenu_SaveClick();
    void FormulWindowmenu_SaveAsClick();
    bool ChooseSaveFileName(bool SaveAs);
    void DoMakeFileName(QString& Name);
    void DoSaveForm(bool& Handled, bool& Proceed);
    void DoAfterSave();
    void FormulWindowFrameMenuHistory1HistClick(const QString& Caption);
    void FormulWindowFrameMenuHistory1AllHistClick();
    void menu_CloseDocClick();
    // E-mails a copy of the set; the set itself, its file name and its changed marks
    // stay as they were. The hand-off's result code (0: handed over), or -1 when the
    // copy could not be written.
    int m_mailWithDataClick();
    void m_DataToUSClick();

    void RefreshCaption() override;
    // Hides the donation transfer's link and menu item.
    void HideDonationTransfer();
    // "Aktualizuj program": the online update with the window's update address.
    void m_ActualApp2Click();
    // Once a second until the window is active, then the automatic update check once.
    void StartAutoUpdateCheck();
    void CaptionUpdated() override;
    // The import command: runs the importer that ImporterClass makes (owned by the call)
    // and brings its results into this window or into a new one. The window that
    // received them; null when nothing was imported.
    TForm_PITWindow* RunImport(const std::function<TForm_Import2006*(QWidget* Owner)>& ImporterClass);
    // Before the imports from the accounting-office program: while the program is not
    // found, offers to point to it on the folders page of the settings. True when found.
    bool EnsureBRFolders();

    // --- Building and changing the set ---------------------------------------------------------
    // "Nowy": the set the wizard chooses in place of the open one. True when it opened.
    bool NewReturnSet();
    // "Zmień zeznanie i załączniki": the wizard on the open set; what stays chosen keeps
    // its data. True when the set was changed.
    bool FormulWindowmenu_AddClick();
    // Opens the chosen documents as the window's set (Modify: changes the open set to
    // them, leaving Aside as it is). False when a main form's definition could not be
    // read: the window then holds the set it had before.
    bool OtworzFormularze(TDocumentList* Documents, bool Modify, bool Joint, bool Deceased, bool SingleParent,
                          bool Separately, bool Separation, const TStringList* PayerData,
                          const TAsideDocuments& Aside = {});
    // The filing boxes of a PIT-36 or PIT-37 that the wizard fixed (none may be ticked on the
    // form) lead to "Zmień zeznanie i załączniki": their messages say so, and a go-to opens it.
    bool FilingModeChosenInWizard(const TFormulField* Field) const;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void buildStartPanel();
    void buildMenus();
    void loadBanner();
    void loadInformationFile();
    void FormResize(bool FromWindow);
    // The window's menus: the frame's commands it handles itself and its own items.
    QAction* takeOver(QAction* Command, const std::function<void()>& Handler);
    QAction* takeOver(const QString& Name, const std::function<void()>& Handler);
    void takeOverFrameCommands();
    void buildMailCommands();
    void buildImportCommands();
    void buildWebPageItems();
    void buildTaxesMenu();
    void growMenuBandLater();

    QWidget* m_Panel1 = nullptr;
    QLabel* m_Image1 = nullptr;
    QPixmap m_Banner;
    QWidget* m_Panel2 = nullptr;
    QScrollArea* m_ScrollBox = nullptr;
    TFrame_HTML* m_InfoTop = nullptr;
    QWidget* m_InfoBox = nullptr;
    QWidget* m_PictureBox = nullptr;
    bool m_FirstResize = true;
    bool m_SavingAs = false;
    bool m_Destroying = false;
    bool m_Recaptioning = false;
};

// The title of a set of returns the window made or read in and has not saved.
QString NewReturnsTitle();

// Every document window the program makes is a tax-return window from this call on.
void RegisterPITWindowClass();
TForm_FormWindow* CreatePITWindow();

// The single tax-return window the entry points below address; null when none.
TForm_PITWindow* PITWindow();
// Opens a data file in the single window (made when missing); null when the save
// question was cancelled or the file could not be loaded. Asked: the window whose
// command has asked the save question already.
TForm_PITWindow* OpenDataFileInPITWindow(const QString& FileName, const TForm_PITWindow* Asked = nullptr);
// Loads "[BEGINDATA]" blocks as a new set of the single window.
TForm_PITWindow* OpenBeginDataInPITWindow(TStringList& Lines);
// Null Window: a new tax-return window (not the single one), shown unless NoShow.
TForm_PITWindow* ShowPITWindow(TForm_PITWindow* Window, bool NoShow);
// Forgets the single window, so that the next entry point above makes a new one.
void ClearPITWindowReference();

// The featured organisation from the lines of "KRS.htm".
TFeaturedOPP ParseFeaturedOPP(const QStringList& Lines);

// The program file whose folder and name the side files follow; the running program
// unless set (tests).
void SetPITProgramFile(const QString& FileName);

// The name proposed for a file of the set with every character a file name cannot hold
// replaced by "_".
QString PITSafeFileName(const QString& Name);
// The address named in the body of a mailed set.
QString PITDownloadPageURL();
// The program's own web page of a link of the window ("homepage", "forum", "forum2", "opp",
// "swietlica", "fns", "riroz", "partner", "obrazki"); empty for another name.
QString PITWebPage(const QString& Name);
// Opens that page (or, for "dzielo", the donation organisation's) on the desktop.
void OpenPITWebPage(const QString& Name);
