#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class TFormulData;
class TFormulPanel;
class TFormulPrinterSheet;
class TLogPagesRec;
class TPagesRec;
class TPrintInfo;
class TPrintSettingMan;
class TPrinterDevice;
class TQORCheckedComboBox;
class TControlBar;
class TControlBarManager;
class QToolBar;

// One queued print request: the title of its document and a token that is its
// identity while it waits.
struct TPrintThread {
    int Token = 0;
    QString Title;
};

// The print window's content: one document laid out on printer sheets, with the
// page set, the range, copies, scales, positions, turns, layers and corrections,
// the profiles that keep them, the printer choice and the print queue.
class TFrame_FormulPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_FormulPrint(QWidget* Parent = nullptr);
    ~TFrame_FormulPrint() override;

    // --- Components ---------------------------------------------------------------------
    QScrollArea* ScrollSheet = nullptr;
    QWidget* PanelSheet = nullptr;
    TFormulPrinterSheet* FormulPrinterSheet1 = nullptr;
    TControlBar* ControlBar = nullptr;
    TControlBarManager* ControlBarManager = nullptr;
    QMenuBar* MainMenu = nullptr;
    QWidget* EasyPanel = nullptr;
    QTimer* PrinterWatch = nullptr;
    TPrintInfo* PrintInfo = nullptr;

    QComboBox* c_PrinterList = nullptr;
    QToolButton* b_PrinterParam = nullptr;
    QToolButton* b_IndividualPrinterParam = nullptr;
    QToolButton* b_Print = nullptr;
    QToolButton* b_Portrait = nullptr;
    QToolButton* b_Landscape = nullptr;
    QComboBox* l_Page = nullptr;
    QComboBox* l_ToPage = nullptr;
    QComboBox* c_PagesList = nullptr;
    QToolButton* b_WaitPrint = nullptr;
    QToolButton* b_ToWidth = nullptr;
    QToolButton* b_ToHeight = nullptr;
    QToolButton* b_SizeToWindow = nullptr;
    QToolButton* b_WidthToMarg = nullptr;
    QToolButton* b_HeightToMarg = nullptr;
    QToolButton* b_WHToMarg = nullptr;
    QToolButton* b_AdjAllPages = nullptr;
    QDoubleSpinBox* e_PageLeft = nullptr;
    QDoubleSpinBox* e_PageTop = nullptr;
    QSpinBox* e_Scale = nullptr;
    QSpinBox* e_ScaleHeight = nullptr;
    QToolButton* b_100 = nullptr;
    QToolButton* b_ScaleAllPages = nullptr;
    QComboBox* c_ProfileList = nullptr;
    QToolButton* b_Apply = nullptr;
    QMenu* menu_Profile = nullptr;
    QSpinBox* e_ColsRows = nullptr;
    QToolButton* b_LeftToRight = nullptr;
    QToolButton* b_UpToDown = nullptr;
    QToolButton* b_ToLeftTop = nullptr;
    QToolButton* b_ToRightTop = nullptr;
    QToolButton* b_AllCalcPos = nullptr;
    TQORCheckedComboBox* c_Layers = nullptr;
    QLabel* l_Corrects = nullptr;
    QComboBox* c_Corrects = nullptr;
    QComboBox* c_Pages = nullptr;
    QToolButton* b_PagesApply = nullptr;
    QToolButton* b_MakePages = nullptr;
    QToolButton* b_RotateLeft = nullptr;
    QComboBox* l_PageAngle = nullptr;
    QToolButton* b_AllPagesAngle = nullptr;
    QSpinBox* e_Copies = nullptr;
    QToolButton* b_EasyPanel = nullptr;

    QComboBox* c_PrinterList2 = nullptr;
    QToolButton* b_Portrait2 = nullptr;
    QToolButton* b_Landscape2 = nullptr;
    QSpinBox* e_Copies2 = nullptr;
    QSpinBox* e_Page2 = nullptr;
    QSpinBox* e_ToPage2 = nullptr;
    QRadioButton* r_AdjustToPage = nullptr;
    QRadioButton* r_Scale = nullptr;
    QCheckBox* c_Ratio = nullptr;
    QSpinBox* e_Scale2 = nullptr;
    QToolButton* b_100b = nullptr;
    QCheckBox* c_TwoPages = nullptr;
    QCheckBox* c_Recto = nullptr;
    QCheckBox* c_RectoRev = nullptr;
    TQORCheckedComboBox* c_Layers2 = nullptr;
    QDoubleSpinBox* e_PageLeft2 = nullptr;
    QDoubleSpinBox* e_PageTop2 = nullptr;
    QLabel* l_Corrects2 = nullptr;
    QComboBox* c_Corrects2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* b_ProofPanel = nullptr;
    QPushButton* b_Print2 = nullptr;

    // --- Document and preview --------------------------------------------------------------
    TFormulPrinterSheet* Sheet() const { return FormulPrinterSheet1; }
    TPrintSettingMan* Manager() const { return FManager.get(); }
    void SetFormulData(TFormulData* Data);
    TFormulData* GetFormulData() const;
    // A document its window closed while this frame prints it: the frame frees it.
    void TakeDocument(std::unique_ptr<TFormulData> Data);
    bool OwnsDocument() const { return bool(FOwnedDocument); }
    void ParamsChanged() {}
    // Floated tool bars come home and the manager goes; before the window holding the frame goes.
    void DropControlBarManager();
    void ReloadSettings();
    void RefreshPages();
    void RelayoutPreview();
    void FitSheetToView();
    // How the preview fits the window: 1 to the width, 2 to the height, 3 to the window.
    void SetAdjustViewType(int T);
    int AdjustViewType() const { return FAdjustViewType; }
    // The menu item of a name ("m_Print", "m_ToWidth", ...).
    QAction* MenuItem(const QString& Name) const;
    // Shows a tool bar in a window of its own.
    void FloatToolBar(const QString& Name);
    // The check marks and enabling of the menu follow the frame's state.
    void ShowMenuChecks();
    void SetSimpleView(bool Value);
    bool IsSimpleView() const { return FSimpleView; }
    void SyncSimpleView(bool WithScale);
    void RefitSimpleView();
    void ApplyPagesText();
    void FillVisibleSheetList();
    void c_PagesListClick();
    void FillPageRange();
    int FirstSheet() const;
    int LastSheet() const;
    void SetFirstSheet(int N);
    void SetLastSheet(int N);
    void ShowRangeColours();
    int GetCopies() const { return FCopies > 0 ? FCopies : 1; }
    void SetCopies(int N);
    void b_MakePagesClick();
    void c_TwoPagesClick(QObject* Sender);
    void r_AdjustToPageClick();
    void r_ScaleClick();

    // --- Printer ---------------------------------------------------------------------------
    void FillPrinterList();
    void SelectCurrentPrinter();
    void ApplyPrinter();
    // False when no printer is installed, or the person gave up choosing a working one.
    bool ValidatePrinter();
    // After a driver failure: says so and lets the person choose a printer (the same
    // one to try again). False: cancelled.
    bool RecoverPrinter();
    // Reads the installed printers again and follows a change.
    void CheckPrinters();
    void c_PrinterListClick();
    void SetOrientation(int O);
    int GetOrientation() const { return FOrientation; }
    void b_PrinterParamClick();
    void SetFormDevModeFlag(bool Value);
    void ShowFormDevMode(bool Value);
    void ApplyStoredDevMode();
    void PrintersChanged();
    // The printer set-up dialog; replaced in tests. False: cancelled.
    static std::function<bool(QWidget* Owner)>& PrinterSetupDialog();

    // --- Profiles ------------------------------------------------------------------------
    bool LoadDocumentProfile();
    void SaveCurrentProfile();
    void StoreSettings();
    // 0 unchanged or No, 1 Cancel, 2 Yes.
    int AskSaveProfile();
    void FillProfileList();
    void c_ProfileListClick();
    void NewProfile();
    void RenameProfile();
    void DeleteProfileClick();
    void CopyProfileClick();
    void menu_ProfileResetClick();
    // The name asked for by "Nowe" and "Zmień nazwę"; replaced in tests. False: cancelled.
    static std::function<bool(const QString& Caption, const QString& Prompt, QString& Value)>& InputQuery();

    // --- Layout tools, layers, corrections ----------------------------------------------------
    void ShowScales();
    void SetScaleAllPages(bool B);
    void ApplyScaleEdit();
    void ApplyScaleHeightEdit();
    void FitCommand(int Bit);
    void SetAdjustAllPages(bool B);
    void ArrangeCommand(int Kind);
    void SetArrangeAllPages(bool B);
    void SetAngleAllPages(bool B);
    void l_PageAngleClick();
    void b_RotateLeftClick();
    void ShowPageAngle();
    void ShowPagePosition();
    void e_PagePosChange();
    void FillLayerLists();
    void SetLayerChecks(const QString& Text);
    QString GetLayersText() const;
    QString GetLayers2Text() const;
    void c_LayersChange();
    void c_Layers2Change();
    void e_PageLeftTop2Change(QDoubleSpinBox* Edit);
    void LoadCorrections();
    void FillCorrectionLists();
    void c_CorrectsClick();
    QString GetSelectedCorrection() const;

    // --- Printing --------------------------------------------------------------------------
    void b_PrintClick();
    void QueuePrint();
    void PrintJob();
    void PrintProgress(TLogPagesRec* Sheet, TPagesRec* Page, const QString& Text);
    void PrintInfoBreak();
    bool AskAbortPrint();
    void SetAbort(bool Value);
    bool IsAborted() const;
    bool Printing() const { return FPrinting; }
    // The last job was given up before anything printed (no file named, no printer chosen).
    bool JobGivenUp() const { return FJobGivenUp; }
    int QueueCount() const { return int(FQueue.size()); }
    const QList<TPrintThread>& Queue() const { return FQueue; }
    bool Loading = false;
    // The file a job of the file printer goes to; replaced in tests. Empty: no print.
    static std::function<QString(QWidget* Owner, const QString& Proposed)>& PrintFileQuery();
    // Milliseconds a job's last status line stays before the job ends.
    static int& AfterJobWait();

Q_SIGNALS:
    // The window holding the frame is to hide (its document was taken away).
    void HideRequested();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void buildComponents();
    QWidget* buildMainMenu();
    void buildControlBarManager();
    void placeBands(const QList<QList<QWidget*>>& Rows);
    void FillPrinterLists();
    void startPrinterWatch();
    void WaitAfterJob();
    bool BeginJobPrinter(TFormulData* Doc, const QString& Title, std::unique_ptr<TPrinterDevice>& Printer,
                         std::unique_ptr<TPrinterDevice>& Measuring);
    QString LayersTextOf(TQORCheckedComboBox* List) const;
    void LayersChanged(TQORCheckedComboBox* List);
    void buildToolBars();
    // The steps of buildToolBars: each band's bars, made in the order they stand, then
    // their handlers.
    QList<QWidget*> buildPrinterBars();
    void buildProfileMenu();
    QList<QWidget*> buildPageRangeBars();
    QList<QWidget*> buildPlacementBars();
    QList<QWidget*> buildLayerBars();
    void connectPrinterBars();
    void connectPageRangeBars();
    void connectPlacementBars();
    void connectLayerBars();
    void buildEasyPanel();
    // The steps of buildEasyPanel: its rows from the top, then their handlers.
    QToolButton* addEasyPrinterRows(QVBoxLayout* Form);
    void addEasyRangeRows(QVBoxLayout* Form);
    void addEasyScaleRows(QVBoxLayout* Form);
    void addEasyContentRows(QVBoxLayout* Form);
    void addEasyButtons(QVBoxLayout* Form);
    void connectEasyPrinterAndRange(QToolButton* PrinterParam);
    void connectEasyScaleAndContent();
    void PanelSheetResize();
    void ShowWaitFlag();
    void freeOwnedDocument();

    std::unique_ptr<TPrintSettingMan> FManager;
    // Goes before the bars it manages.
    std::unique_ptr<TControlBarManager> FControlBarManager;
    std::unique_ptr<TFormulData> FOwnedDocument;
    bool LayersFilling = false;
    bool ScaleAllPages = false;
    int ScaleEditLock = 0;
    int SimpleScaleLock = 0;
    int PositionLock = 0;
    int AngleLock = 0;
    bool AdjustAllPages = false;
    bool ArrangeAllPages = false;
    bool AngleAllPages = false;
    int FAdjustViewType = 3;
    // The standard rows of tool bars, placed again once their sizes are known.
    QList<QList<QPointer<QWidget>>> FBandRows;
    bool FBandsPlaced = false;
    int FOrientation = 0;
    int FCopies = 1;
    bool FSimpleView = false;
    int FRangeLock = 0;
    QList<TPrintThread> FQueue;
    int FNextToken = 0;
    bool CancelPending = false;
    bool FPrinting = false;
    bool FJobGivenUp = false;
};
