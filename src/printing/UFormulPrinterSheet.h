#pragma once
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "formview/UFormulPanel.h"
#include "printing/ULogPages.h"

class TActiveLayers;
class TDataLink;
class TFormulData;
class TLayersCorrects;
class TPrinterDevice;
class TScaler;

enum TArrangePages { ap_LeftToRight, ap_TopToBottom };

class TFormulPrinterSheet;
using TMovePanelEvent = std::function<void(TFormulPrinterSheet* Sender, TFormulPanel* Panel)>;
using TSelectedPanelEvent = std::function<void(TFormulPrinterSheet* Sender, TFormulPanel* Panel)>;
using TSheetNotifyEvent = std::function<void(TFormulPrinterSheet* Sender)>;
// Page is nullptr for the sheet itself; Text is empty but for the wait question.
using TSheetProgressEvent = std::function<void(TLogPagesRec* Sheet, TPagesRec* Page, const QString& Text)>;

// A form page on the on-screen sheet. A blank page (page number 0) has no
// sheet of its own and takes the size of the first real page of its sheet.
class TSheetPagePanel : public TFormulPanel {
public:
    bool Visible = false;
    QSize BlankUnits;   // 0.1 mm, for a blank page
    bool IsBlank() { return ActivePage() == 0 || !GetSheet(); }
    // In 0.1 mm at the panel's scale, of the turned page's bounding box.
    int ScaledWidth();
    int ScaledHeight();
};

// One sheet of paper of the current printer, with the form pages that a page
// set puts on it, and the engine that puts form pages on paper. Positions of
// pages are 0.1 mm from the top left corner of the physical paper.
class TFormulPrinterSheet : public QWidget {
    Q_OBJECT
public:
    explicit TFormulPrinterSheet(QWidget* Parent = nullptr);
    ~TFormulPrinterSheet() override;

    // --- Properties ------------------------------------------------------------------
    double Scale() const { return FScale; }
    void SetScale(double Value);
    double ScaleHeight() const { return FScaleHeight; }
    void SetScaleHeight(double Value);
    TFormulData* FormulData() const { return FFormulData; }
    void SetFormulData(TFormulData* Value);
    int DistancePageX() const { return FDistancePageX; }
    void SetDistancePageX(int Value);
    int DistancePageY() const { return FDistancePageY; }
    void SetDistancePageY(int Value);
    int Rows() const { return FRows; }
    void SetRows(int Value);
    int Cols() const { return FCols; }
    void SetCols(int Value);
    TArrangePages ArrangePages() const { return FArrangePages; }
    void SetArrangePages(TArrangePages Value);
    bool NoControledHeight = false;
    bool NoControledWidth = false;
    int CurrentLogPage() const { return FCurrentLogPage; }
    void SetCurrentLogPage(int Value);
    bool KeepLayout() const { return FKeepLayout; }
    void SetKeepLayout(bool Value) { FKeepLayout = Value; }

    TMovePanelEvent OnMovePanel;
    TSelectedPanelEvent OnSelectedPanel;
    TSheetNotifyEvent OnSetPages;
    TSheetNotifyEvent OnPageChange;

    // Sheet pixels per printer pixel, the printable area in sheet pixels and in 0.1 mm.
    double RatioX = 0;
    double RatioY = 0;
    QRect PixelPrintArea;
    QRect UnitPrintArea;   // edges: left(), top(), right(), bottom()
    int StartX = 100;
    int StartY = 100;
    bool Aborted = false;

    // The printer whose paper the sheet shows (the platform's current one).
    TPrinterDevice& Printer() const;

    // --- Page set and sheets ------------------------------------------------------
    void SetPagesText(const QString& Text);
    void GetPagesText(QString& Text) const;
    QString GetPagesText() const;
    int SheetCount() const { return FPageSet.Count(); }
    TPagesList& GetPagesList() { return FPageSet.Pages(); }
    TLogPagesList& PageSet() { return FPageSet; }
    void GetSheetPagesText(const TLogPagesRec* Sheet, QString& Text) const;
    bool SheetHasPage(int Id, int SheetNo) const;
    int GetSelectedPage();

    // --- Scales --------------------------------------------------------------------
    double GetSheetScale(int SheetNo) const;
    double GetSheetScaleHeight(int SheetNo) const;
    void SetSheetScale(int SheetNo, double Percent);
    void SetSheetScaleHeight(int SheetNo, double Percent);
    void ApplyScales(bool PerSheet);
    void ApplyScaleHeight();
    void SetSheetPanelScales(const QList<int>& PageIds, bool ScalePositions, double Scale, double HeightPercent);
    void ScalePagePositions(const QList<int>& PageIds, double Scale, double HeightPercent);
    void ScalePagePosition(TPagesRec* P, double Scale, double HeightPercent);

    // --- Layout (SheetNo 0: the current sheet) ----------------------------------------
    void LayOutSheet(bool Force, int SheetNo);
    void RefreshSheet(int SheetNo) { LayOutSheet(false, SheetNo); }
    virtual bool NextPagePosition(int Width, int Height, int& Row, int& Col, int& CursorX, int& CursorY, int& AddX,
                                  int& AddY);
    // False when the sheet has no page with a panel (R unchanged then).
    bool GetSheetBounds(const TLogPagesRec* Sheet, QRect& R);
    void FitWidth(int SheetNo);
    void FitHeight(int SheetNo);
    void FitPage(int SheetNo);
    void FitPageProportional(int SheetNo);
    void ArrangeLeftToRight(int SheetNo);
    void ArrangeTopToBottom(int SheetNo);
    void MoveToLeftMargin(int SheetNo);
    void MoveToRightMargin(int SheetNo);
    void MoveToTopMargin(int SheetNo);
    void MarkAllSheets(int Bit);
    void ApplySheetStates(TLogPagesRec* Sheet);
    virtual void MovePage(TPagesRec* P, QPoint Pos);
    virtual void PanelMoved(TFormulPanel* Panel);
    void PanelSelected(TFormulPanel* Panel);
    void DeselectAllPages();
    void SetPageAngle(bool AllPages, int SheetNo, double Angle);
    void RotatePagesBy(bool AllPages, int SheetNo, double Delta);
    void RescalePages();

    // --- Layers and corrections -----------------------------------------------------
    int AddActiveLayer(int N);
    void RemoveActiveLayer(int N);
    void ApplyActiveLayers();
    void GetActiveLayersText(QString& Text) const;
    QString GetActiveLayersText() const;
    const TActiveLayers* ActiveLayers() const { return FActiveLayers.get(); }
    TLayersCorrects& GetCorrections();
    void SelectCorrection(const QString& Name);
    const QString& CorrectionName() const { return FCorrectionName; }

    // --- Printing ---------------------------------------------------------------------
    // Paints the listed sheets onto Printer, whose job the caller has begun and
    // ends (or aborts when Aborted is set afterwards); a failed split stops it. InfoPrinter,
    // when given, gets every unturned page too.
    void PrintSheets(TPrinterDevice* Printer, TPrinterDevice* InfoPrinter, const QList<int>& SheetNumbers, int AALevel,
                     const TSheetProgressEvent& OnProgress);
    void SetAborted(bool Value) { Aborted = Value; }
    int PrintingCount() const { return FPrintingCount; }

    // --- Size -------------------------------------------------------------------------
    void CalcSheetSize(int& NewWidth, int& NewHeight, bool ForceWidth);
    void CalcPrintableRect();
    void UpdateHeight();
    // The panel of a page; nullptr when the page has none.
    TSheetPagePanel* PagePanel(const TPagesRec* P) const;
    bool PanelVisible(const TPagesRec* P) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool WaitConfirm(TLogPagesRec* Sheet, const TSheetProgressEvent& OnProgress);

private:
    void BuildPanels();
    void FreePanels();
    std::unique_ptr<TScaler> SheetScaler() const;
    std::unique_ptr<TScaler> PrinterScaler() const;
    TLogPagesRec* SheetOf(int SheetNo) const;   // 0: the current sheet
    void ShiftPages(TLogPagesRec* Sheet, bool Horizontal, bool Vertical);
    TSheetPagePanel* VisiblePanelAt(QPoint P) const;
    void DrawPrintableArea(class QPainter& Painter) const;
    void Relayout();
    // The pages take the sheet's present size.
    void RescaleToSheet();

    double FScale = 100;
    QPointer<TFormulData> FFormulData;
    std::unique_ptr<TDataLink> FDocumentLink;
    int FDistancePageY = 100;
    int FDistancePageX = 100;
    int FRows = 1;
    int FCols = 1;
    bool FLayoutPending = false;
    TArrangePages FArrangePages = ap_LeftToRight;
    bool FBuilding = false;
    int FCurrentLogPage = 0;
    std::unique_ptr<TLayersCorrects> FCorrections;
    QString FCorrectionName;
    double FScaleHeight = 100;
    bool FKeepLayout = false;
    std::unique_ptr<TStringList> FCorrectionLines;
    int FPrintingCount = 0;
    std::unique_ptr<TActiveLayers> FActiveLayers;
    TLogPagesList FPageSet;
    std::vector<std::unique_ptr<TSheetPagePanel>> FPanels;
    bool FInResize = false;
    bool FResizeSkipped = false;
    TGuardedPtr<TSheetPagePanel> FDragPanel;
};

// "AspectRatioPrinter": the printer's height correction in percent (default 100).
double PrinterAspectRatio();
