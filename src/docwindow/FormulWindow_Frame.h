#pragma once
#include <QAction>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "formview/DocumentWindowHooks.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/UniversalForm_Form.h"
#include "docwindow/FormulWindow_Commands.h"
#include "docwindow/USaveSet.h"

class TControlBar;
class TControlBarManager;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QSplitter;
class QStackedLayout;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TFormulData;
class TFormulDataList;
class TFormulErrPanel;
class TFormulField;
class TFormulPanel;
class TFormulWindowController;
class TMenuHistory;
class TQORToolBar;
class TStringList;

// What a file dialog of the window is asked: an open dialog, or a save dialog that
// asks itself before an existing file is replaced.
struct TFrameFileRequest {
    QString Title;
    QString Folder;
    QString FileName;
    QString Filter;      // "description|pattern|..."
    QString DefaultExt;
    bool Save = false;
};

// The working area of a document window: one tab and one page view per shown
// document of the set, the page, field and scale boxes, the thumbnails, the menus
// and tool bars. The set itself (documents, loading, calculation, undo) lives in
// the controller; this is its view. Commands never enable themselves: every change
// asks for a command update, which runs once after the burst (UpdateCommands).
// Its source is split by what it does: FormulWindow_Frame.cpp (creation, documents and
// tabs), _Commands (the command table), _Menus (menus, tool bars, command state),
// _Navigation (page, field and scale boxes, zoom), _Thumbnails, _ErrorPanel, _Fields
// (field editing), _FieldCommands (adder, notes, lock, balloon), _Exchange (data
// exchange, mail, print, export), _SetFile (document commands, the set's file),
// _Keyboard, _Window (files, windows, options, help, edit commands, pop-up menu).
class TFrame_FormulWindow : public QWidget, public TSaveSetHost {
    Q_OBJECT
public:
    explicit TFrame_FormulWindow(QWidget* Parent = nullptr);
    ~TFrame_FormulWindow() override;

    TFormulWindowController& Controller() { return *m_Controller; }
    // The template document: its title names a set without a file.
    TFormulData& FormulData1() { return *m_FormulData1; }

    // --- Documents and tabs ---------------------------------------------------------------
    TFormulData* NewDocument(bool WithView);
    // True when a view was removed.
    bool CloseDocument(TFormulData* Data, bool WithMainAndSub);
    void CloseAllDocuments();
    void TabControlChange();
    void RefreshTabCaptions();
    bool ActivateView(TFormulScrollBox* View);
    bool ShowDocument(TFormulData* Document);
    TFormulScrollBox* ViewOfDocument(const TFormulData* Document) const;
    void OrderTabs();
    int TabCount() const;
    int TabIndex() const;
    TFormulScrollBox* TabView(int Index) const;
    TFormulData* TabDocument(int Index) const;
    // Ctrl+Tab: Forward moves to the next tab, wrapping at the ends.
    void SelectNextTab(bool Forward);

    TFormulScrollBox* ActiveView() const { return m_ActiveView; }
    TFormulData* ActiveDocument() const { return m_ActiveDocument; }
    TFormulEditManager* ActiveEditManager() const { return m_ActiveManager; }
    // The view's field editing, made at its first need: a set of thousands of documents
    // has a view of each, and most are never edited.
    TFormulEditManager* EditManagerFor(TFormulScrollBox* View);
    TFormulScrollBox* TemplateView() const { return m_FormulWindow1; }

    // --- Command state ----------------------------------------------------------------------
    void ScheduleMenuUpdate(bool AllWindows);
    void UpdateCommands();
    // The command by its name ("menu_Save", "m_ZoomIn", ...); nullptr when none.
    QAction* Command(const QString& Name) const;
    QAction* Command(TCommandId Id) const { return m_Commands[std::size_t(Id)]; }
    bool EditorsCanClose();
    // The field being typed when EditorsCanClose closed the editors goes back to the editor
    // when the command leaves its document in view (a question answered "Anuluj", a dialog
    // cancelled, a save): what is typed on is not lost.
    void ResumeEditing() override;
    [[nodiscard]] auto ResumeEditingAtEnd()
    {
        return qScopeGuard([self = QPointer<TFrame_FormulWindow>(this)] {
            if (self)
                self->ResumeEditing();
        });
    }

    // --- Boxes -------------------------------------------------------------------------------
    QComboBox* PageBox() const { return m_Pages; }
    QComboBox* FieldBox() const { return m_Fields; }
    QComboBox* ScaleBox() const { return m_Scale; }
    void FillPageList();
    void SyncPageCombo();
    void l_PagesClick();
    void FillFieldList();
    // Refills the page and field boxes only when what they list has changed: the
    // view's pages, the active document or the structure of its fields.
    void RefreshLists();
    void SyncFieldCombo();
    void l_FieldsClick();
    // The box got the focus; from the keyboard its list drops down.
    void l_FieldsEnter(Qt::FocusReason Reason);
    // Typed into after a click: the list shows under the box, the keys staying with the box.
    void l_FieldsChange();
    // True when the key was taken (Enter opens the typed field).
    bool l_FieldsKeyPress(int Key);
    void GoToChosenField();
    // Enter in the box: the typed field opens; a number no position has is said so.
    void EnterInFieldBox();
    void l_ScaleClick();
    void SyncScaleCombo();
    void UpdateThumbnails();

    // --- View ----------------------------------------------------------------------------------
    void FillScaleList();
    void SetCustomScale(double Scale);
    // The scale list is about to drop down.
    void l_ScaleDropDown();
    double CustomScale() const { return m_CustomScale; }
    void b_ZoomInClick();
    void b_ZoomOutClick();
    void b_AdjustWClick();
    void b_PrevPageClick();
    void b_NextPageClick();
    int ColCount() const { return m_ColCount; }
    void SetColCount(int Value);
    void m_2ColsClick();
    void LoadIconsSettings();
    void ShowIcons(bool Visible);
    bool IconsVisible() const;
    void SetIconsPos(int Pos);
    int IconsPos() const { return m_IconsPos; }
    // The thumbnails in a tool window of their own instead of beside the pages.
    void SetIconsInWindow(bool InWindow);
    bool IconsInWindow() const { return m_IconsInForm; }
    TUniversalForm* IconsWindow() const { return m_IconsWindow; }
    void SetIconsWindowCaption(const QString& Text);
    void UpdateIconsWindowCaption();
    void IconsWindowCreated(TUniversalForm* Sender);
    void IconsWindowDestroyed(TUniversalForm* Sender);
    // The thumbnails' pop-up menu of the current mode.
    QMenu* IconsPopupMenu() const;
    TFormulScrollBox* IconWindow() const { return m_IconWindow; }
    // A click at P (thumbnail viewport pixels): the view shows that spot of the page.
    void IconWindowMouseUp(QPoint P);
    void FocusView();
    // The scale dialog; replaced in tests. False: cancelled.
    std::function<bool(double& Scale)> OnAskScale;

    // --- Field editing ----------------------------------------------------------------------
    void EditorChanged(TFormulEditManager* Sender);
    void EditorValueChanged(TFormulEditManager* Sender);
    void BeforeOpenEditor(TFormulEditManager* Sender, TFormulField* Field, const QRect& R, QWidget*& Control);
    void AdderFieldExec(TFormulField* Field, bool& Handled);
    void NoteFieldExec(TFormulField* Field, bool& Handled);
    void menu_OpenAdderClick();
    void menu_NotesClick();
    // Locks the current field's calculation (Checked) or unlocks it and recalculates.
    void menu_SetNoCalcClick(bool Checked);
    void btn_lockClick();
    // Closed to editing: the window or document read-only, or a printed return not agreed to.
    void EditorReadOnlyQuery(const TFormulEditManager* Sender, bool& ReadOnly);
    // Before a change: a printed return is edited only when the user agrees.
    void AskToEditPrinted(TFormulEditManager* Sender, bool& ReadOnly);
    void FieldReadOnlyQuery(TFormulEditManager* Sender, TFormulField* Field, bool& ReadOnly, bool Silent);
    // The user agreed to edit the printed set of Doc and none of it has been printed since.
    bool AgreedToEditPrinted(TFormulData* Doc) const;
    // The same, forgetting an agreement a print since has ended.
    bool KeepAgreementToEditPrinted(TFormulData* Doc);
    void GetFieldSelectList(TFormulEditManager* Sender, TFormulField* Field, class TSelectList*& List);
    std::uint16_t GetToolbarButtons(TFormulEditManager* Sender, TFormulField* Field);
    void FieldLockExec(TFormulEditManager* Sender, TFormulField* Field, bool& Handled);
    bool IsFieldLocked(const TFormulField* Field) const;
    void menu_StopEditClick();
    // Field descriptions in a balloon at the open editor.
    bool FieldsHints() const { return m_FieldsHints; }
    void SetFieldsHints(bool Value);
    void UpdateFieldBalloon();
    void ResetFieldBalloon();
    QLabel* FieldBalloon() const { return m_FieldBalloon; }
    // The editor's field: the sub-field focused inside a pop-up frame, else the edited one.
    TFormulField* CurrentField() const;
    bool EditorOpen() const;
    // Goes to Field of a document of this window: its tab, then its editor; a position that is
    // filled by a command of the window (FieldCommand) runs that command instead.
    void GoToErrorField(TFormulField* Field);
    // A position the user fills through a command of the window and not on the form (the
    // filing mode, chosen in the wizard): that command, and the note that follows the
    // position's messages in the error panel. No command: the position is edited on the form.
    struct TFieldCommand {
        QPointer<QAction> Command;
        QString Note;
    };
    void SetFieldCommandHook(std::function<TFieldCommand(const TFormulField* Field)> Hook);
    TFieldCommand FieldCommand(const TFormulField* Field) const;
    // Shows the error panel when it lists messages, else hides it.
    void UpdateErrorPanel();
    // Moves or shortens the window so that a listed panel is not below the screen.
    void KeepErrorPanelOnScreen();
    // The keyboard into the message list, the panel shown first when it is hidden.
    void FocusErrorList();

    // --- Documents' commands --------------------------------------------------------------
    void menu_ConnectToMainFormClick();
    void menu_DisconnectSubFormClick();
    void menu_DocDeleteClick();
    void menu_CloseDocClick();
    // The dialog that chooses the main document; replaced in tests. nullptr: cancelled.
    std::function<TFormulData*(const std::vector<TFormulData*>& Documents, QString& Alias)> OnSelectMainData;

    // --- Display properties -----------------------------------------------------------------
    void SetUpperCase(bool Value);
    bool GetUpperCase();
    void menu_UpperCaseClick();
    void menu_FontDocClick();

    // --- Data exchange ----------------------------------------------------------------------
    void menu_ExportClipboardClick();
    // True when the set on the clipboard replaced the window's.
    bool menu_ImportClipboardClick();
    void menu_CopyDataClick();
    void menu_PasteDataClick();
    void menu_ImpFormulQORClick();
    void menu_ExpFormulQORClick();
    void m_mailWithDataClick();
    // Writes a copy of the set for a message into a fresh private folder, kept until the
    // program ends (the mail program reads it after the hand-off returns), and gives its
    // path; the set keeps its file, its name and its changed marks. Empty on failure.
    QString WriteMailCopy(const QString& Name, const QString& Fallback);
    void m_mailPDFClick();
    // "Drukuj": a full check of the active document, the question about its errors,
    // then the print window (PrintWindowHook) with the document.
    void menu_PrintClick();
    // Asked before the print window opens; false stops it.
    std::function<void(TFrame_FormulWindow*, bool& Printed)> OnPrint;
    void menu_exportPDFClick();
    // Where an export of the set is proposed: the documents folder, the set's name, Extension.
    QString ProposedExportFile(const QString& Extension);
    void menu_ExportEMFClick();
    // The documents of all tabs, in tab order.
    std::vector<TFormulData*> TabDocuments() const;
    // A *.PIT transfer file loaded as the window's set; the converter's result.
    int ImportFormSetsFile(const QString& FileName, bool Show, bool Calc);
    // The file dialogs of the window; replaced in tests. Nothing: cancelled.
    std::function<std::optional<QString>(const TFrameFileRequest&)> OnChooseFile;
    // The paste dialog, shown modally; replaced in tests. False: cancelled.
    std::function<bool(class TForm_PasteData&)> OnPasteDialog;
    // "e-mail z plikiem danych": the tax-return window sends its set its own way. Without
    // a handler the frame sends a copy of the set.
    std::function<void(TFrame_FormulWindow*)> OnMailWithData;

    // --- Other commands ---------------------------------------------------------------------
    bool OpenDataFile(const QString& FileName, bool NoQuestion);
    bool OpenDataFileByDialog();
    void RefreshRecentFiles();
    TMenuHistory* MenuHistory() const { return m_MenuHistory; }
    void MenuHistory1HistClick(const QString& Entry);
    // True, after saying so and taking it off the recent-files list, when the file of a
    // recent-files entry is gone.
    bool RecentFileGone(const QString& Entry);
    void MenuHistory1AllHistClick();
    // A new document window of the program's window class, shown.
    QWidget* OpenNewWindow();
    void DoOpenNewWindow(QWidget* Form);
    void DoLoadFileError(const QString& FileName);
    void ApplyParamsToAllWindows();
    void ApplyParams();
    void ApplyFontParams();
    // The edit control with the keyboard focus inside this window; nullptr when none.
    QWidget* FocusedEdit() const;
    void menu_EditClick();
    // Fills Menu as the page view's pop-up menu.
    void FormulMenuPopup(QMenu* Menu);
    QMenu* FormulMenu() const { return m_FormulMenu; }
    void FillWindowMenu();
    void ClearWindowMenu();
    void WindowMenuItemClick(QAction* Item);
    // Items FillWindowMenu added to the View menu, in order.
    const QList<QAction*>& WindowMenuItems() const { return m_WindowMenuItems; }
    void m_HideClick();
    void ShowDefinitionHelp(const QString& DefinitionName, QWidget* Owner = nullptr);
    // The system's regional settings changed: every value is formatted anew.
    void LocaleChanged();
    void RepaintViews();

    // --- Published --------------------------------------------------------------------------
    bool ReadOnly() const override { return m_ReadOnly; }
    void SetReadOnly(bool Value);
    bool NoSave() const override { return m_NoSave; }
    void SetNoSave(bool Value);
    bool CalcAllErrors() const;
    std::function<void(TFrame_FormulWindow*)> OnChangeFormuls;
    std::function<void(TFrame_FormulWindow*, QString&)> OnMakeFileName;
    std::function<void(TFrame_FormulWindow*)> OnAfterSave;
    std::function<void(TFrame_FormulWindow*)> OnParamsUse;
    std::function<void(TFrame_FormulWindow*, const QString& FileName)> OnLoadFileError;
    std::function<void(TFrame_FormulWindow*, QWidget* Form)> OnOpenNewWindow;
    // Asked before a save writes the file: Handled takes the choice of the name over,
    // Proceed false stops the save.
    std::function<void(TFrame_FormulWindow*, bool& Handled, bool& Proceed)> OnSaveForm;

    // --- Set file (TSaveSetHost) ------------------------------------------------------------
    std::vector<TFormulData*> SavingOrder() const override;
    std::vector<TFormulData*> DocumentList() const override;
    QString DataFileName() const override;
    void SetDataFileName(const QString& Name) override;
    TDataFileStamp* DataFileStamp() override;
    bool Saving() const override { return m_Saving; }
    void SetSaving(bool Value) override { m_Saving = Value; }
    bool SetChanged() const override;
    void SetSetChanged(bool Value) override;
    void AfterSave() override;
    void SaveForm(bool& Handled, bool& Save) override;
    void MakeFileNameEvent(QString& FileName) override;
    QString DefaultDataFileName() const override;
    void ScheduleCommandUpdate() override { ScheduleMenuUpdate(false); }
    void DoChangeFormuls() override;
    bool EndEditing() override { return EditorsCanClose(); }
    bool PrintWindowCanClose() override;

    // The status text of the active document.
    QString StatusText() const;
    QStatusBar* StatusBar() const { return m_StatusBar; }
    // What the status bar shows of the active document.
    QString StatusBarText() const;
    QTabBar* TabControl() const { return m_TabControl; }
    TControlBarManager* ControlBarManager() const { return m_ControlBarManager; }
    TFormulErrPanel* ErrPanel() const { return m_ErrPanel; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void connectController();
    void buildFieldBalloon();
    void showFieldBalloon();
    QRect balloonKeepClear() const;
    QList<QRect> shownValues(const QRect& Area) const;
    void applyStoredSettings();
    void buildComponents();
    void buildViewArea();
    void buildErrorPanel();
    void showErrorPanel();
    void buildStatusBar();
    // Menus and tool bars, made from the command table (FormulWindow_Menus.cpp).
    QAction* makeCommand(const TCommandInfo& Info, QMenu* Menu);
    void fillMenu(QMenu* Menu, std::span<const TMenuEntry> Entries);
    void buildMenus();
    void joinHistoryAndHelp();
    void onCommand(TCommandId Id, std::function<void()> Handler);
    void onToggle(TCommandId Id, std::function<void(bool On)> Handler);
    void connectFileCommands();
    void connectEditCommands();
    void connectViewCommands();
    void connectDocumentCommands();
    TQORToolBar* newToolBar(const QString& Name, const QString& Caption);
    void buildToolBars();
    QWidget* buildButtonsBar();
    void addViewButtons(QToolBar* Bar);
    void addFieldButtons(QToolBar* Bar);
    QComboBox* addBox(QToolBar* Bar, const QString& Label, const QString& Name, const QString& Hint,
                      int MinimumLength);
    QWidget* buildPagesBar();
    QWidget* buildScaleBar();
    QWidget* buildFieldsBar();
    void arrangeBands(QWidget* Buttons, const QList<QWidget*>& Boxes);
    void buildControlBarManager();
    TCommandState commandState() const;
    void updateUndoCaptions();
    void updateFieldButtons(const TCommandState& State);
    void documentCreated(TFormulData* Data, bool Show);
    void documentClosing(TFormulData* Data);
    void releaseDocument(TFormulData* Data);
    TFormulScrollBox* createView(TFormulData* Data);
    TFormulEditManager* createEditManager(TFormulScrollBox* View, TFormulData* Data);
    void removeViewsOf(TFormulData* Data);
    void releaseUnseenView(TFormulScrollBox* View);
    // A visible bar lays all its tabs out again for each tab added, removed or renamed;
    // inside a batch the bar stays hidden and does it once, when it shows at the end.
    void beginTabBatch();
    void endTabBatch();
    // The bar's visibility, as it will be once a batch ends.
    void setTabBarVisible(bool Visible);
    void addTab(TFormulScrollBox* View);
    bool tabBarVisible() const;
    void setActiveNone();
    double initialScale() const;
    void storeScale(double Scale);
    void zoomStep(int Direction);
    void viewScrolled();
    // A jump to a field lands with the field's page as the view's page, so that the
    // page box names the page the editor is on.
    void showEditedFieldsPage();
    void viewResized();
    void viewCommand(int Code);
    void sizeIconPanel();
    void buildIconMenus();
    void iconsPosChosen(int Pos);
    void iconsToWindowChosen(bool InWindow);
    void showIconsMenu(QWidget* Over, const QPoint& P);
    // Alt+letter of a box or menu on a tool bar floating in its own window: that
    // window takes the key. True when one did.
    bool forwardMnemonic(int Key);
    bool focusInEdit() const;
    std::optional<QString> chooseFile(const TFrameFileRequest& Request);
    void editCommand(TCommandId Id);
    // After a set came from the clipboard or a transfer file in place of the open one.
    void afterSetReplaced();
    TFormulField* fieldOfItem(int Index) const;

    TFormulWindowController* m_Controller = nullptr;
    std::unique_ptr<TFormulData> m_FormulData1;

    QMenuBar* m_Menu = nullptr;
    std::array<QAction*, std::size_t(TCommandId::Count)> m_Commands{};
    TControlBar* m_ControlBar = nullptr;
    TControlBarManager* m_ControlBarManager = nullptr;
    QTabBar* m_TabControl = nullptr;
    QSplitter* m_Splitter1 = nullptr;
    QSplitter* m_IconSplitter = nullptr;
    QWidget* m_IconPanel = nullptr;
    TFormulScrollBox* m_IconWindow = nullptr;
    QWidget* m_WindowPanel = nullptr;
    QStackedLayout* m_Views = nullptr;
    TFormulScrollBox* m_FormulWindow1 = nullptr;
    TFormulErrPanel* m_ErrPanel = nullptr;
    QTimer* m_Timer1 = nullptr;
    // The error panel's height while shown: what the user dragged it to, or "ErrPanelH".
    int m_ErrPanelHeight = 100;
    std::map<const TFormulScrollBox*, std::unique_ptr<TFormulEditManager>> m_Managers;
    QPointer<TFormulEditManager> m_ActiveManager;
    struct TPausedEdit {
        QPointer<TFormulEditManager> Manager;
        QPointer<TFormulData> Document;
        QString Symbol, SubSymbol;
    } m_PausedEdit;
    // Documents (by ID) the user agreed to edit although printed, with their
    // values and last print date at that moment; the print marks go only when a
    // value differs.
    struct TEditAgreed {
        QString Values;
        double Printed = 0;
    };
    std::map<QString, TEditAgreed> m_EditPrinted;
    // The last question about editing a printed document was answered "Nie".
    bool m_EditPrintedRefused = false;
    QStatusBar* m_StatusBar = nullptr;
    QLabel* m_StatusText = nullptr;
    QComboBox* m_Pages = nullptr;
    QComboBox* m_Fields = nullptr;
    // What the field box was last filled from.
    QPointer<TFormulData> m_ListedDocument;
    std::uint32_t m_ListedStamp = 0;
    std::size_t m_ListedMarks = 0;
    QComboBox* m_Scale = nullptr;
    QToolButton* m_AdjustW = nullptr;
    QToolButton* m_ColCountButton = nullptr;
    QToolButton* m_IconsButton = nullptr;
    // The field buttons in the order of FieldButtons(): a search through the window would
    // pass every view of a large set each time the commands are brought up to date.
    std::vector<QPointer<QToolButton>> m_FieldButtonWidgets;
    QTimer* m_TimerMenuUpdate = nullptr;
    QTimer* m_FieldBalloonTimer = nullptr;
    QLabel* m_FieldBalloon = nullptr;
    QPointer<QWidget> m_BalloonControl;
    QString m_BalloonText;
    // The position typed in and the one typed in before it: the balloon leaves the value just
    // entered in sight.
    const TSourceElement* m_BalloonSource = nullptr;
    const TSourceElement* m_BalloonSourceBefore = nullptr;
    bool m_FieldsHints = true;
    QPoint m_IconPress;
    std::function<TFieldCommand(const TFormulField* Field)> m_FieldCommandHook;

    QPointer<TFormulScrollBox> m_ActiveView;
    TFormulData* m_ActiveDocument = nullptr;
    std::vector<QPointer<TFormulScrollBox>> m_AllViews;
    // Each document shown has one view, made with it.
    std::unordered_map<const TFormulData*, TFormulScrollBox*> m_DocumentViews;
    int m_TabBatch = 0;
    bool m_TabBarWanted = false;
    bool m_TabsHeld = false;   // tabs of the batch kept hidden until it ends
    // Views of a batch whose tabs come when it ends.
    std::vector<QPointer<TFormulScrollBox>> m_PendingTabs;

    bool m_Destroying = false;
    bool m_ReadOnly = false;
    bool m_NoSave = false;
    bool m_Saving = false;
    bool m_UpperCase = false;
    int m_ColCount = 1;
    int m_FocusHold = 0;
    bool m_PageBoxUpdating = false;
    bool m_ScaleBoxUpdating = false;
    bool m_IgnoreFieldClick = false;
    // A window that never takes the keyboard: the box's own list would take it from the box.
    QListView* m_FieldsTyping = nullptr;
    QString m_FieldBoxText;
    double m_CustomScale = 0;
    int m_IconsPos = 1;
    QSize m_IconsSize{105, 421};
    bool m_IconsInForm = false;
    QPointer<TUniversalForm> m_IconsWindow;
    QSize m_IconsMaxSize;
    // Where the thumbnail window stood when it went; empty while it stands.
    QRect m_IconsFormRect;
    QMenu* m_PopupIconMenu = nullptr;
    QMenu* m_PopupIconWindowMenu = nullptr;
    QString m_UndoCaption;
    QString m_RedoCaption;
    TMenuHistory* m_MenuHistory = nullptr;
    QMenu* m_FormulMenu = nullptr;
    QList<QAction*> m_WindowMenuItems;
};

// Every frame in creation order.
std::vector<TFrame_FormulWindow*>& FormulWindowList();

// "Właściwości programu": shows the program's options dialog (made once for the
// program, not waiting) with the window's ApplyParamsToAllWindows as its apply step.
// Installed by the options dialog at start-up; windows made before see no item enabled.
std::function<void(TFrame_FormulWindow*)>& OptionsDialogHook();

// Where a balloon of Size goes at a control whose top-right corner is Corner:
// above the corner, below the control when there is no room above, inside Area
// (the window's rectangle; no limit when it is empty) as far as it can be without
// covering the control.
QPoint FitBalloon(QPoint Corner, int ControlHeight, const QSize& Size, const QRect& Area);

// Where a balloon of Size goes that must leave Keep (the control, its field and the field
// typed next) free: FitBalloon's place when it covers none of the rectangles Values (the
// values shown around), else the nearest place round Keep, above, below or beside it, that
// covers none of them or, failing that, the least.
QPoint PlaceBalloon(QPoint Corner, const QRect& Keep, const QSize& Size, const QRect& Area,
                    const QList<QRect>& Values);

// Says so when a message could not be handed to the mail program (SendMapiMail's
// Result not 0); true when it was handed over.
bool ReportMailHandOver(int Result);

// Text of a scale-list entry with the decimal separator of the user's locale.
QString ScaleTextToLocal(const QString& Text);
