/*
 * Shows a document's pages laid out on printer sheets and lets the person set how they are
 * printed, in a full view of tool bars or a simple side panel. The preview sheet holds the
 * document, pages, scales and positions; the controls write to it and are refilled from it. The
 * simple panel mostly works by setting its full-view twin, so both views share one state. Lock
 * counters keep values written by code from being taken for edits. Profiles go through the setting
 * manager, and the layout must be refreshed after each load.
 */
#include "printing/FormulPrint_Frame.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "formengine/UFormulData.h"
#include "formengine/ULayers.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "foundation/UPageOrder.h"
#include "foundation/UQORUtils.h"
#include "foundation/UResourceMan.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORCheckedComboBox.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Printers.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "printing/PrinterSelect_Form.h"
#include "printing/SelectPages_Form.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintInfo.h"
#include "printing/UPrintSettingMan.h"
#include "printing/UEventWatcher.h"

using namespace Qt::StringLiterals;

namespace {
const QString kWarning = u"UWAGA !"_s;

QToolButton* Button(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Hint = QString(),
                    bool Checkable = false)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Caption);
    // Without a hint of its own the button shows its caption as the tool tip.
    b->setToolTip(Hint.isEmpty() ? Caption : Hint);
    b->setCheckable(Checkable);
    return b;
}

QToolBar* Bar(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* bar = new TQORToolBar(Parent);
    bar->setObjectName(Name);
    bar->setWindowTitle(Caption);
    return bar;
}

QSpinBox* Spin(QWidget* Parent, const QString& Name, int Min, int Max, int Value, const QString& Suffix = QString())
{
    auto* e = new QSpinBox(Parent);
    e->setObjectName(Name);
    e->setRange(Min, Max);
    e->setValue(Value);
    e->setSuffix(Suffix);
    // The value is reported when the entry is finished, not at each key. Otherwise typing 150 into
    // a scale would first apply 15 to the sheets.
    e->setKeyboardTracking(false);
    return e;
}

QDoubleSpinBox* PosSpin(QWidget* Parent, const QString& Name)
{
    auto* e = new QDoubleSpinBox(Parent);
    e->setObjectName(Name);
    e->setRange(-10000, 10000);
    // One decimal of a millimetre is exactly the unit in which the pages keep their position, so
    // what is shown here can be stored without loss.
    e->setDecimals(1);
    e->setSingleStep(0.5);
    e->setSuffix(u"mm"_s);
    e->setKeyboardTracking(false);
    return e;
}

// Only switches the control on or off; no colour is set.
void SetWindowColour(QWidget* W, bool Enabled)
{
    W->setEnabled(Enabled);
}
}

// --- Creation -------------------------------------------------------------------------------

TFrame_FormulPrint::TFrame_FormulPrint(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(u"FormulPrint"_s);
    // The widgets come first, because the manager and the two list fills below work on them.
    // FillProfileList also reads the profiles from the manager, so that has to exist and know its
    // frame before the lists are filled.
    buildComponents();
    PrintInfo = new TPrintInfo(this);
    PrintInfo->setObjectName(u"PrintInfo"_s);
    PrintInfo->AutoBR = true;
    PrintInfo->Center = false;
    PrintInfo->OnBreak = [this](TPrintInfo*) { PrintInfoBreak(); };
    FManager = std::make_unique<TPrintSettingMan>();
    FManager->SetFrame(this);
    FillProfileList();
    FillPrinterList();
    startPrinterWatch();
}

TFrame_FormulPrint::~TFrame_FormulPrint()
{
    DropControlBarManager();
    FQueue.clear();
    FManager.reset();
    // The sheet lets go of the document before the frame frees the one it may own; the other way
    // round the sheet would be left pointing at a deleted document.
    FormulPrinterSheet1->SetFormulData(nullptr);
    FOwnedDocument.reset();
}

void TFrame_FormulPrint::DropControlBarManager()
{
    // Runs twice when the form is torn down, from the form's destructor and again from the
    // frame's; the second call finds both pointers empty. The plain pointer is cleared before its
    // owner lets go, so it does not outlive the object.
    ControlBarManager = nullptr;
    FControlBarManager.reset();
}

void TFrame_FormulPrint::buildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ControlBar = new TControlBar(this);
    ControlBar->setObjectName(u"ControlBar"_s);
    buildToolBars();
    layout->addWidget(ControlBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    ScrollSheet = new QScrollArea(this);
    ScrollSheet->setObjectName(u"ScrollSheet"_s);
    ScrollSheet->setWidgetResizable(true);
    PanelSheet = new QWidget;
    PanelSheet->setObjectName(u"PanelSheet"_s);
    ScrollSheet->setWidget(PanelSheet);
    FormulPrinterSheet1 = new TFormulPrinterSheet(PanelSheet);
    FormulPrinterSheet1->setObjectName(u"FormulPrinterSheet1"_s);
    FormulPrinterSheet1->SetCols(2);
    FormulPrinterSheet1->hide();
    // The preview depends on the size of the panel inside the scroll area, which can change
    // without the frame itself being resized, so the panel is watched as well as resizeEvent.
    PanelSheet->installEventFilter(new TEventWatcher(this, QEvent::Resize, [this] { PanelSheetResize(); }));
    // The sheet is the source of the page set. When it reports a new one, the text box, the list
    // of sheets and the print range are all rebuilt from it, and the range goes back to the whole
    // set.
    FormulPrinterSheet1->OnSetPages = [this](TFormulPrinterSheet*) {
        c_Pages->setEditText(FormulPrinterSheet1->GetPagesText());
        FillVisibleSheetList();
        FillPageRange();
    };
    FormulPrinterSheet1->OnPageChange = [this](TFormulPrinterSheet*) { ShowWaitFlag(); };
    // A page moved in the preview shows its new position at once. If the simple view is fitting to
    // the margins, the fit is run again and decides the position.
    FormulPrinterSheet1->OnMovePanel = [this](TFormulPrinterSheet*, TFormulPanel*) {
        ShowPagePosition();
        RefitSimpleView();
    };
    // Picking one page means the next scale or angle is meant for that page, so both "all pages"
    // switches go off. They must be off before ShowPageAngle runs, since it reads the angle switch
    // to decide whether the box is enabled.
    FormulPrinterSheet1->OnSelectedPanel = [this](TFormulPrinterSheet*, TFormulPanel* Panel) {
        if (Panel && Panel->Selected()) {
            SetScaleAllPages(false);
            SetAngleAllPages(false);
        }
        ShowPagePosition();
        ShowPageAngle();
    };
    body->addWidget(ScrollSheet, 1);
    buildEasyPanel();
    body->addWidget(EasyPanel);
    layout->addLayout(body, 1);
    // Comes last, when all the bars exist and stand in their standard places.
    buildControlBarManager();
}

void TFrame_FormulPrint::buildToolBars()
{
    const QList<QWidget*> row1 = buildPrinterBars();
    const QList<QWidget*> row2 = buildPageRangeBars();
    QList<QWidget*> row3 = buildPlacementBars();
    row3 += buildLayerBars();
    // The standard layout; the tool-bar manager puts back what the person arranged.
    placeBands({{buildMainMenu()}, row1, row2, row3});
    // Connected only after all bars are built, because handlers reach across them: choosing the
    // first sheet in l_Page also moves c_PagesList. The starting values set while building
    // therefore trigger nothing.
    connectPrinterBars();
    connectPageRangeBars();
    connectPlacementBars();
    connectLayerBars();
}

// Printer, profile, copies and the switch to the simple view.
QList<QWidget*> TFrame_FormulPrint::buildPrinterBars()
{
    QList<QWidget*> row;
    QToolBar* tb_Print = Bar(ControlBar, u"tb_Print"_s, u"Drukuj"_s);
    tb_Print->addWidget(new QLabel(u"Drukuj: "_s, tb_Print));
    c_PrinterList = new QComboBox(tb_Print);
    c_PrinterList->setObjectName(u"c_PrinterList"_s);
    c_PrinterList->setToolTip(u"Lista do wyboru drukarki"_s);
    c_PrinterList->setMaxVisibleItems(20);
    c_PrinterList->setMinimumContentsLength(16);
    tb_Print->addWidget(c_PrinterList);
    b_PrinterParam = Button(tb_Print, u"b_PrinterParam"_s, u"Parametry"_s, u"Parametry drukarki"_s);
    tb_Print->addWidget(b_PrinterParam);
    b_IndividualPrinterParam = Button(tb_Print, u"b_IndividualPrinterParam"_s, u"Dla dokumentu"_s,
                                      u"Zapamiętywanie ustawień drukarki dla dokumentu."_s, true);
    tb_Print->addWidget(b_IndividualPrinterParam);
    b_Print = Button(tb_Print, u"b_Print"_s, u"Drukowanie"_s, u"Drukuje"_s);
    tb_Print->addWidget(b_Print);
    b_Portrait = Button(tb_Print, u"b_Portrait"_s, u"Pionowo"_s, u"Kartka pionowo"_s, true);
    b_Landscape = Button(tb_Print, u"b_Landscape"_s, u"Poziomo"_s, u"Kartka poziomo"_s, true);
    tb_Print->addWidget(b_Portrait);
    tb_Print->addWidget(b_Landscape);
    row << tb_Print;

    QToolBar* tb_Apply = Bar(ControlBar, u"tb_Apply"_s, u"Profile wydruku"_s);
    tb_Apply->addWidget(new QLabel(u"Profil:"_s, tb_Apply));
    c_ProfileList = new QComboBox(tb_Apply);
    c_ProfileList->setObjectName(u"c_ProfileList"_s);
    c_ProfileList->setMinimumContentsLength(12);
    tb_Apply->addWidget(c_ProfileList);
    b_Apply = Button(tb_Apply, u"b_Apply"_s, u"Zapisz"_s, u"Zapamiętuje ustawione parametry wydruku"_s);
    menu_Profile = new QMenu(b_Apply);
    menu_Profile->setObjectName(u"menu_Profile"_s);
    b_Apply->setMenu(menu_Profile);
    // The main part of the button saves the current settings; only the arrow beside it opens the
    // menu.
    b_Apply->setPopupMode(QToolButton::MenuButtonPopup);
    buildProfileMenu();
    tb_Apply->addWidget(b_Apply);
    row << tb_Apply;

    QToolBar* tb_Copies = Bar(ControlBar, u"tb_Copies"_s, u"Ilość kopii"_s);
    tb_Copies->addWidget(new QLabel(u"ile kopii:"_s, tb_Copies));
    e_Copies = Spin(tb_Copies, u"e_Copies"_s, 1, 1000, 1);
    tb_Copies->addWidget(e_Copies);
    row << tb_Copies;
    QToolBar* tb_EasyPanel = Bar(ControlBar, u"tb_EasyPanel"_s, u"Widok uproszczony"_s);
    b_EasyPanel = Button(tb_EasyPanel, u"b_EasyPanel"_s, u"Uproszczone >>"_s,
                         u"Przełącza na uproszczone ustawienia wydruku"_s);
    tb_EasyPanel->addWidget(b_EasyPanel);
    row << tb_EasyPanel;
    return row;
}

void TFrame_FormulPrint::buildProfileMenu()
{
    // Takes the handler as a member pointer, so each entry below is one call. The lambda copies
    // the pointer, because it runs long after this function has returned.
    auto profileItem = [this](const QString& Name, const QString& Caption, const QString& Hint,
                              void (TFrame_FormulPrint::*Handler)()) {
        QAction* a = menu_Profile->addAction(Caption);
        a->setObjectName(Name);
        a->setToolTip(Hint);
        connectCommand(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
    };
    profileItem(u"menu_ProfileNew"_s, u"Nowe"_s, u"Tworzy nowy profil"_s, &TFrame_FormulPrint::NewProfile);
    profileItem(u"menu_ProfileSave"_s, u"Zapisz"_s, u"Zapisuje ustawienia wydruku w wybranym profilu"_s,
                &TFrame_FormulPrint::StoreSettings);
    profileItem(u"menu_ProfileRename"_s, u"Zmień nazwę"_s, u"Zmienia nazwę profilu"_s,
                &TFrame_FormulPrint::RenameProfile);
    profileItem(u"menu_ProfileDelete"_s, u"Usuń"_s, u"Usuwa wybrany profil"_s,
                &TFrame_FormulPrint::DeleteProfileClick);
    profileItem(u"menu_ProfileCopy"_s, u"Kopiuj z..."_s, u"Kopiuje ustawienia wydruku z innego profilu"_s,
                &TFrame_FormulPrint::CopyProfileClick);
    profileItem(u"menu_ProfileReset"_s, u"Resetuj"_s, u"Przywraca domyślne ustawienia wydruku"_s,
                &TFrame_FormulPrint::menu_ProfileResetClick);
}

// The pages to print, the page shown and the range from .. to.
QList<QWidget*> TFrame_FormulPrint::buildPageRangeBars()
{
    QList<QWidget*> row;
    QToolBar* tb_Pages = Bar(ControlBar, u"tb_Pages"_s, u"Strony dokumentu"_s);
    tb_Pages->addWidget(new QLabel(u"Strony: "_s, tb_Pages));
    c_Pages = new QComboBox(tb_Pages);
    c_Pages->setObjectName(u"c_Pages"_s);
    c_Pages->setEditable(true);
    c_Pages->setToolTip(u"Definicja stron do wydruku"_s);
    c_Pages->setMinimumContentsLength(14);
    tb_Pages->addWidget(c_Pages);
    b_PagesApply = Button(tb_Pages, u"b_PagesApply"_s, u"Zastosuj"_s, u"Akceptacja wpisanych stron"_s);
    b_MakePages = Button(tb_Pages, u"b_MakePages"_s, u"Generuj"_s, u"Otwiera kreator stron"_s);
    tb_Pages->addWidget(b_PagesApply);
    tb_Pages->addWidget(b_MakePages);
    row << tb_Pages;

    QToolBar* tb_Page = Bar(ControlBar, u"tb_Page"_s, u"Strona widoczna"_s);
    tb_Page->addWidget(new QLabel(u"Pokaż stronę: "_s, tb_Page));
    c_PagesList = new QComboBox(tb_Page);
    c_PagesList->setObjectName(u"c_PagesList"_s);
    // Each entry carries the number of its sheet as item data, and c_PagesListClick goes by that
    // number, not by the row.
    c_PagesList->setToolTip(u"Lista do wyboru wyświetlanej strony"_s);
    c_PagesList->setMaxVisibleItems(20);
    tb_Page->addWidget(c_PagesList);
    b_WaitPrint = Button(tb_Page, u"b_WaitPrint"_s, u"Czekaj"_s,
                         u"Włącza oczekiwanie przed wydrukiem wybranej strony"_s, true);
    tb_Page->addWidget(b_WaitPrint);
    row << tb_Page;

    QToolBar* tb_minmax = Bar(ControlBar, u"tb_minmax"_s, u"Drukuj od .. do"_s);
    tb_minmax->addWidget(new QLabel(u"od: "_s, tb_minmax));
    l_Page = new QComboBox(tb_minmax);
    l_Page->setObjectName(u"l_Page"_s);
    l_Page->setToolTip(u"Zakres stron do wydruku (początek)"_s);
    tb_minmax->addWidget(l_Page);
    tb_minmax->addWidget(new QLabel(u" do "_s, tb_minmax));
    l_ToPage = new QComboBox(tb_minmax);
    l_ToPage->setObjectName(u"l_ToPage"_s);
    l_ToPage->setToolTip(u"Zakres stron do wydruku (koniec)"_s);
    tb_minmax->addWidget(l_ToPage);
    row << tb_minmax;
    return row;
}

// Scale, fitting, position, arrangement and turn of the pages on the sheet.
QList<QWidget*> TFrame_FormulPrint::buildPlacementBars()
{
    QList<QWidget*> row;
    QToolBar* tb_Scale = Bar(ControlBar, u"tb_Scale"_s, u"Skalowanie"_s);
    tb_Scale->addWidget(new QLabel(u"Skala: "_s, tb_Scale));
    e_Scale = Spin(tb_Scale, u"e_Scale"_s, 10, 1000, 100, u"%"_s);
    e_Scale->setToolTip(u"Skala strony"_s);
    e_ScaleHeight = Spin(tb_Scale, u"e_ScaleHeight"_s, 10, 1000, 100, u"%"_s);
    e_ScaleHeight->setToolTip(u"Skala wysokości strony"_s);
    b_100 = Button(tb_Scale, u"b_100"_s, u"100"_s, u"Rozmiar oryginalny"_s);
    b_ScaleAllPages = Button(tb_Scale, u"b_ScaleAllPages"_s, u"Wszystkie"_s, u"Skaluj na wszystkich stronach"_s, true);
    tb_Scale->addWidget(e_Scale);
    tb_Scale->addWidget(e_ScaleHeight);
    tb_Scale->addWidget(b_100);
    tb_Scale->addWidget(b_ScaleAllPages);
    row << tb_Scale;

    QToolBar* tb_Adjust = Bar(ControlBar, u"tb_Adjust"_s, u"Wyrównywanie"_s);
    b_ToWidth = Button(tb_Adjust, u"b_ToWidth"_s, u"do szerokości"_s, QString(), true);
    b_ToHeight = Button(tb_Adjust, u"b_ToHeight"_s, u"do wysokości"_s, QString(), true);
    b_SizeToWindow = Button(tb_Adjust, u"b_SizeToWindow"_s, u"do okna"_s, QString(), true);
    for (QToolButton* b : {b_ToWidth, b_ToHeight, b_SizeToWindow})
        tb_Adjust->addWidget(b);
    tb_Adjust->addSeparator();
    b_WidthToMarg = Button(tb_Adjust, u"b_WidthToMarg"_s, u"↔"_s, u"Dopasuj szerokość do obszaru wydruku"_s);
    b_HeightToMarg = Button(tb_Adjust, u"b_HeightToMarg"_s, u"↕"_s, u"Dopasuje wysokość do obszaru wydruku"_s);
    b_WHToMarg = Button(tb_Adjust, u"b_WHToMarg"_s, u"⤢"_s, u"Dopasowanie strony do obszaru wydruku"_s);
    b_AdjAllPages = Button(tb_Adjust, u"b_AdjAllPages"_s, u"Wszystkie"_s, u"Dopasuj na wszystkich stronach"_s, true);
    for (QToolButton* b : {b_WidthToMarg, b_HeightToMarg, b_WHToMarg, b_AdjAllPages})
        tb_Adjust->addWidget(b);
    row << tb_Adjust;

    QToolBar* tb_PagePos = Bar(ControlBar, u"tb_PagePos"_s, u"Pozycja"_s);
    tb_PagePos->addWidget(new QLabel(u"X: "_s, tb_PagePos));
    e_PageLeft = PosSpin(tb_PagePos, u"e_PageLeft"_s);
    tb_PagePos->addWidget(e_PageLeft);
    tb_PagePos->addWidget(new QLabel(u" Y: "_s, tb_PagePos));
    e_PageTop = PosSpin(tb_PagePos, u"e_PageTop"_s);
    tb_PagePos->addWidget(e_PageTop);
    row << tb_PagePos;

    QToolBar* tb_Arrange = Bar(ControlBar, u"tb_Arrange"_s, u"Układanie"_s);
    // One number serves two layouts: 3 means three columns when arranging from left to right and
    // three rows from top to bottom. Nothing is connected to it; ArrangeCommand reads it when an
    // arranging button is pressed, so changing it alone moves no page.
    e_ColsRows = Spin(tb_Arrange, u"e_ColsRows"_s, 1, 128, 2);
    e_ColsRows->setToolTip(u"Maksymalna ilość kolumn (układ od lewej do prawej)\nlub rzędów (układ od góry do dołu)"_s);
    b_LeftToRight = Button(tb_Arrange, u"b_LeftToRight"_s, u"→"_s, u"Ułóż od lewej do prawej"_s);
    b_UpToDown = Button(tb_Arrange, u"b_UpToDown"_s, u"↓"_s, u"Ułóż od góry do dołu"_s);
    b_ToLeftTop = Button(tb_Arrange, u"b_ToLeftTop"_s, u"⇖"_s, u"Przesuń do lewego i górnego marginesu"_s);
    b_ToRightTop = Button(tb_Arrange, u"b_ToRightTop"_s, u"⇗"_s, u"Przesuń do prawego i górnego marginesu"_s);
    b_AllCalcPos = Button(tb_Arrange, u"b_AllCalcPos"_s, u"Wszystkie"_s, u"Układaj na wszystkich stronach"_s, true);
    tb_Arrange->addWidget(e_ColsRows);
    for (QToolButton* b : {b_LeftToRight, b_UpToDown, b_ToLeftTop, b_ToRightTop, b_AllCalcPos})
        tb_Arrange->addWidget(b);
    row << tb_Arrange;

    QToolBar* tb_PageAngle = Bar(ControlBar, u"tb_PageAngle"_s, u"Obracanie"_s);
    b_RotateLeft = Button(tb_PageAngle, u"b_RotateLeft"_s, u"⟲"_s, u"Obraca wszystkie strony o 90' w lewo."_s);
    tb_PageAngle->addWidget(b_RotateLeft);
    tb_PageAngle->addWidget(new QLabel(u"Kąt: "_s, tb_PageAngle));
    l_PageAngle = new QComboBox(tb_PageAngle);
    l_PageAngle->setObjectName(u"l_PageAngle"_s);
    // Both the order and the texts matter. ShowPageAngle selects by row, 0 to 3, while
    // l_PageAngleClick turns the text itself into degrees, so an entry with a degree sign or in
    // another place would break one of them.
    l_PageAngle->addItems({u"0"_s, u"90"_s, u"180"_s, u"270"_s});
    l_PageAngle->setToolTip(u"Kąt obrotu strony na kartce"_s);
    tb_PageAngle->addWidget(l_PageAngle);
    b_AllPagesAngle = Button(tb_PageAngle, u"b_AllPagesAngle"_s, u"Wszystkie"_s,
                             u"Zastosuje kąt obrotu dla wszystkich stron"_s, true);
    tb_PageAngle->addWidget(b_AllPagesAngle);
    row << tb_PageAngle;
    return row;
}

// What of the document is printed: its layers and corrections.
QList<QWidget*> TFrame_FormulPrint::buildLayerBars()
{
    QList<QWidget*> row;
    QToolBar* tb_Layers = Bar(ControlBar, u"tb_Layers"_s, u"Warstwy"_s);
    tb_Layers->addWidget(new QLabel(u"Warstwy: "_s, tb_Layers));
    c_Layers = new TQORCheckedComboBox(tb_Layers);
    c_Layers->setObjectName(u"c_Layers"_s);
    c_Layers->setToolTip(u"Lista do wyboru drukowanych elementów dokumentu."_s);
    c_Layers->setMinimumWidth(120);
    tb_Layers->addWidget(c_Layers);
    row << tb_Layers;

    QToolBar* tb_Corrects = Bar(ControlBar, u"tb_Corrects"_s, u"Korekty"_s);
    l_Corrects = new QLabel(u"Korekty: "_s, tb_Corrects);
    l_Corrects->setObjectName(u"l_Corrects"_s);
    tb_Corrects->addWidget(l_Corrects);
    c_Corrects = new QComboBox(tb_Corrects);
    c_Corrects->setObjectName(u"c_Corrects"_s);
    c_Corrects->setToolTip(u"Lista do wyboru dostępnych korekt rysunku dokumentu"_s);
    tb_Corrects->addWidget(c_Corrects);
    row << tb_Corrects;
    return row;
}

void TFrame_FormulPrint::connectPrinterBars()
{
    // The lists use activated, which comes only from the person's choice, so code may set their
    // current row without running the handlers. Spin boxes report each change through
    // valueChanged, whoever made it; that is why their handlers need the lock counters or signal
    // blockers.
    connectCommand(c_PrinterList, &QComboBox::activated, this, [this] { c_PrinterListClick(); });
    connectCommand(b_PrinterParam, &QToolButton::clicked, this, [this] { b_PrinterParamClick(); });
    connectCommand(b_IndividualPrinterParam, &QToolButton::clicked, this, [this](bool On) { SetFormDevModeFlag(On); });
    connectCommand(b_Print, &QToolButton::clicked, this, [this] { b_PrintClick(); });
    // The buttons pass a fixed orientation, 0 for portrait and 1 for landscape, and ignore their
    // own checked state.
    connectCommand(b_Portrait, &QToolButton::clicked, this, [this] { SetOrientation(0); });
    connectCommand(b_Landscape, &QToolButton::clicked, this, [this] { SetOrientation(1); });
    connectCommand(c_ProfileList, &QComboBox::activated, this, [this] { c_ProfileListClick(); });
    connectCommand(b_Apply, &QToolButton::clicked, this, [this] { StoreSettings(); });
    connectCommand(e_Copies, &QSpinBox::valueChanged, this, [this](int V) { SetCopies(V); });
    connectCommand(b_EasyPanel, &QToolButton::clicked, this, [this] { SetSimpleView(true); });
}

void TFrame_FormulPrint::connectPageRangeBars()
{
    // Text equal to what the sheet already has is not applied again, which spares a rebuild of the
    // sheets. The Enter key and the page wizard also go through this button and so through the
    // same test.
    connectCommand(b_PagesApply, &QToolButton::clicked, this, [this] {
        if (c_Pages->currentText() != FormulPrinterSheet1->GetPagesText())
            ApplyPagesText();
    });
    connect(c_Pages->lineEdit(), &QLineEdit::returnPressed, b_PagesApply, &QToolButton::click);
    connectCommand(b_MakePages, &QToolButton::clicked, this, [this] { b_MakePagesClick(); });
    connectCommand(c_PagesList, &QComboBox::activated, this, [this] { c_PagesListClick(); });
    // The flag belongs to the sheet on view, not to the button. With no sheet there is no record
    // and the click changes nothing.
    connectCommand(b_WaitPrint, &QToolButton::clicked, this, [this](bool On) {
        if (TLogPagesRec* s = FormulPrinterSheet1->PageSet().FindSheet(FormulPrinterSheet1->CurrentLogPage()))
            s->Wait = On;
    });
    // The start pushes the end along: with 1 to 3 chosen, a start of 5 makes the range 5 to 5. The
    // preview then follows the start. Both lists are filled from the same page set in the same
    // order, so one row number fits both; setting it by code fires no handler, hence the direct
    // call.
    connectCommand(l_Page, &QComboBox::activated, this, [this](int I) {
        if (l_ToPage->currentIndex() < I)
            l_ToPage->setCurrentIndex(I);
        ShowRangeColours();
        if (I >= 0 && I < c_PagesList->count()) {
            c_PagesList->setCurrentIndex(I);
            c_PagesListClick();
        }
    });
    // The end pulls the start down in the same way: with 4 to 6 chosen, an end of 2 gives 2 to 2.
    // The preview stays where it is.
    connectCommand(l_ToPage, &QComboBox::activated, this, [this](int I) {
        if (I < l_Page->currentIndex())
            l_Page->setCurrentIndex(I);
        ShowRangeColours();
    });
}

void TFrame_FormulPrint::connectPlacementBars()
{
    connectCommand(b_ToWidth, &QToolButton::clicked, this, [this] { SetAdjustViewType(1); });
    connectCommand(b_ToHeight, &QToolButton::clicked, this, [this] { SetAdjustViewType(2); });
    connectCommand(b_SizeToWindow, &QToolButton::clicked, this, [this] { SetAdjustViewType(3); });
    // While the lock is up the box is being filled from the sheet or together with its neighbour,
    // and whoever raised the lock applies the values if that is needed.
    connectCommand(e_Scale, &QSpinBox::valueChanged, this, [this] {
        if (ScaleEditLock <= 0)
            ApplyScaleEdit();
    });
    connectCommand(e_ScaleHeight, &QSpinBox::valueChanged, this, [this] {
        if (ScaleEditLock <= 0)
            ApplyScaleHeightEdit();
    });
    // Both boxes are set under the lock and then applied by hand. Relying on valueChanged would
    // miss a case: a fitted sheet at 99.7 percent is shown as 100, so the box would not change and
    // the sheet would stay at 99.7.
    connectCommand(b_100, &QToolButton::clicked, this, [this] {
        ++ScaleEditLock;
        e_Scale->setValue(100);
        e_ScaleHeight->setValue(100);
        --ScaleEditLock;
        ApplyScaleEdit();
        ApplyScaleHeightEdit();
    });
    connectCommand(b_ScaleAllPages, &QToolButton::clicked, this, [this](bool On) { SetScaleAllPages(On); });
    connectCommand(b_WidthToMarg, &QToolButton::clicked, this, [this] { FitCommand(ssFitWidth); });
    connectCommand(b_HeightToMarg, &QToolButton::clicked, this, [this] { FitCommand(ssFitHeight); });
    connectCommand(b_WHToMarg, &QToolButton::clicked, this, [this] { FitCommand(ssFitPage); });
    connectCommand(b_AdjAllPages, &QToolButton::clicked, this, [this](bool On) { SetAdjustAllPages(On); });
    connectCommand(b_LeftToRight, &QToolButton::clicked, this, [this] { ArrangeCommand(ssArrangeLeftToRight); });
    connectCommand(b_UpToDown, &QToolButton::clicked, this, [this] { ArrangeCommand(ssArrangeTopToBottom); });
    connectCommand(b_ToLeftTop, &QToolButton::clicked, this, [this] { ArrangeCommand(ssMoveLeft); });
    connectCommand(b_ToRightTop, &QToolButton::clicked, this, [this] { ArrangeCommand(ssMoveRight); });
    connectCommand(b_AllCalcPos, &QToolButton::clicked, this, [this](bool On) { SetArrangeAllPages(On); });
    connectCommand(b_RotateLeft, &QToolButton::clicked, this, [this] { b_RotateLeftClick(); });
    connectCommand(l_PageAngle, &QComboBox::activated, this, [this] { l_PageAngleClick(); });
    connectCommand(b_AllPagesAngle, &QToolButton::clicked, this, [this](bool On) { SetAngleAllPages(On); });
    // Both position boxes share one handler, which reads the two together and moves the page once.
    connectCommand(e_PageLeft, &QDoubleSpinBox::valueChanged, this, [this] { e_PagePosChange(); });
    connectCommand(e_PageTop, &QDoubleSpinBox::valueChanged, this, [this] { e_PagePosChange(); });
}

void TFrame_FormulPrint::connectLayerBars()
{
    connectCommand(c_Layers, &TCheckedComboBox::OnChange, this, [this] { c_LayersChange(); });
    connectCommand(c_Corrects, &QComboBox::activated, this, [this] { c_CorrectsClick(); });
}

void TFrame_FormulPrint::buildEasyPanel()
{
    EasyPanel = new QWidget(this);
    EasyPanel->setObjectName(u"EasyPanel"_s);
    EasyPanel->hide();
    // On a screen too low for all the settings they scroll; the buttons at the foot, and so
    // the window, fit any screen.
    auto* panel = new QVBoxLayout(EasyPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QScrollArea(EasyPanel);
    settings->setObjectName(u"EasySettings"_s);
    settings->setFrameShape(QFrame::NoFrame);
    settings->setWidgetResizable(true);
    settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget;
    auto* form = new QVBoxLayout(rows);
    QToolButton* printerParam = addEasyPrinterRows(form);
    addEasyRangeRows(form);
    addEasyScaleRows(form);
    addEasyContentRows(form);
    form->addStretch(1);
    settings->setWidget(rows);
    panel->addWidget(settings, 1);
    auto* foot = new QVBoxLayout;
    // The buttons stand outside the scrolled part but take over its margins, so their edges line
    // up with the settings above.
    foot->setContentsMargins(form->contentsMargins());
    panel->addLayout(foot);
    addEasyButtons(foot);
    // 256 pixels hold the settings in the type they were drawn for; a larger type widens the
    // panel so that none is cut at its edge, with room for the bar they scroll by.
    const int bar = settings->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, settings);
    // Measured after all rows are in. A minimum of 300 pixels with a bar of 16 gives 316; a
    // minimum of 230 gives 246, and the panel keeps its 256.
    EasyPanel->setFixedWidth(std::max(256, rows->minimumSizeHint().width() + bar));
    connectEasyPrinterAndRange(printerParam);
    connectEasyScaleAndContent();
}

// Printer and orientation; the button of the printer's parameters is given back.
QToolButton* TFrame_FormulPrint::addEasyPrinterRows(QVBoxLayout* Form)
{
    Form->addWidget(new QLabel(u"Drukarka:"_s, EasyPanel));
    c_PrinterList2 = new QComboBox(EasyPanel);
    c_PrinterList2->setObjectName(u"c_PrinterList2"_s);
    c_PrinterList2->setMaxVisibleItems(20);
    Form->addWidget(c_PrinterList2);
    auto* orientation = new QHBoxLayout;
    b_Portrait2 = Button(EasyPanel, u"b_Portrait2"_s, u"Pionowo"_s, QString(), true);
    b_Landscape2 = Button(EasyPanel, u"b_Landscape2"_s, u"Poziomo"_s, QString(), true);
    // No member holds this button, so returning it is the only way for the connecting step to
    // reach it.
    auto* param2 = Button(EasyPanel, u"b_PrinterParam2"_s, u"Parametry"_s, u"Otwiera parametry drukarki"_s);
    orientation->addWidget(b_Portrait2);
    orientation->addWidget(b_Landscape2);
    orientation->addWidget(param2);
    Form->addLayout(orientation);
    return param2;
}

// Copies and the range of sheets.
void TFrame_FormulPrint::addEasyRangeRows(QVBoxLayout* Form)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"ile kopii:"_s, EasyPanel), 0, 0);
    e_Copies2 = Spin(EasyPanel, u"e_Copies2"_s, 1, 1000, 1);
    grid->addWidget(e_Copies2, 0, 1);
    grid->addWidget(new QLabel(u"od strony:"_s, EasyPanel), 1, 0);
    // The limits here are only a start; FillPageRange replaces them with 1 to the number of sheets
    // in the set.
    e_Page2 = Spin(EasyPanel, u"e_Page2"_s, 1, 1000, 1);
    grid->addWidget(e_Page2, 1, 1);
    grid->addWidget(new QLabel(u"do strony:"_s, EasyPanel), 2, 0);
    e_ToPage2 = Spin(EasyPanel, u"e_ToPage2"_s, 1, 1000, 1);
    grid->addWidget(e_ToPage2, 2, 1);
    Form->addLayout(grid);
}

// Fitted to the margins or to a scale.
void TFrame_FormulPrint::addEasyScaleRows(QVBoxLayout* Form)
{
    r_AdjustToPage = new QRadioButton(u"Dopasuj do marginesów"_s, EasyPanel);
    r_AdjustToPage->setObjectName(u"r_AdjustToPage"_s);
    Form->addWidget(r_AdjustToPage);
    c_Ratio = new QCheckBox(u"Zachowaj proporcje"_s, EasyPanel);
    c_Ratio->setObjectName(u"c_Ratio"_s);
    // Keeping proportions has a meaning only while fitting to margins, and the panel starts with a
    // scale. r_AdjustToPageClick enables the box when the choice changes.
    c_Ratio->setEnabled(false);
    Form->addWidget(c_Ratio);
    auto* scaleRow = new QHBoxLayout;
    r_Scale = new QRadioButton(u"Rozmiar wg skali:"_s, EasyPanel);
    r_Scale->setObjectName(u"r_Scale"_s);
    // The two radio buttons exclude each other, so exactly one way of sizing is in force, and
    // checking one here settles the other.
    r_Scale->setChecked(true);
    e_Scale2 = Spin(EasyPanel, u"e_Scale2"_s, 10, 1000, 100, u"%"_s);
    b_100b = Button(EasyPanel, u"b_100b"_s, u"100"_s, u"Szybkie przywracanie skali 100%"_s);
    scaleRow->addWidget(r_Scale);
    scaleRow->addWidget(e_Scale2);
    scaleRow->addWidget(b_100b);
    Form->addLayout(scaleRow);
}

// Two pages a sheet, layers, corrections and the position on the sheet.
void TFrame_FormulPrint::addEasyContentRows(QVBoxLayout* Form)
{
    c_TwoPages = new QCheckBox(u"Dwie strony obok siebie"_s, EasyPanel);
    c_TwoPages->setObjectName(u"c_TwoPages"_s);
    c_Recto = new QCheckBox(u"Najpierw nieparzyste"_s, EasyPanel);
    c_Recto->setObjectName(u"c_Recto"_s);
    c_RectoRev = new QCheckBox(u"Parzyste odwrotnie"_s, EasyPanel);
    c_RectoRev->setObjectName(u"c_RectoRev"_s);
    // Follows c_Recto: reversing the even pages is a variant of printing the odd ones first.
    // c_TwoPagesClick keeps the two in step.
    c_RectoRev->setEnabled(false);
    Form->addWidget(c_TwoPages);
    Form->addWidget(c_Recto);
    Form->addWidget(c_RectoRev);
    auto* layers = new QHBoxLayout;
    layers->addWidget(new QLabel(u"Do druku:"_s, EasyPanel));
    c_Layers2 = new TQORCheckedComboBox(EasyPanel);
    c_Layers2->setObjectName(u"c_Layers2"_s);
    layers->addWidget(c_Layers2, 1);
    Form->addLayout(layers);
    auto* corrects = new QHBoxLayout;
    l_Corrects2 = new QLabel(u"Korekty: "_s, EasyPanel);
    l_Corrects2->setObjectName(u"l_Corrects2"_s);
    c_Corrects2 = new QComboBox(EasyPanel);
    c_Corrects2->setObjectName(u"c_Corrects2"_s);
    corrects->addWidget(l_Corrects2);
    corrects->addWidget(c_Corrects2, 1);
    Form->addLayout(corrects);
    auto* position = new QHBoxLayout;
    position->addWidget(new QLabel(u"X: "_s, EasyPanel));
    e_PageLeft2 = PosSpin(EasyPanel, u"e_PageLeft2"_s);
    position->addWidget(e_PageLeft2, 1);
    position->addWidget(new QLabel(u" Y: "_s, EasyPanel));
    e_PageTop2 = PosSpin(EasyPanel, u"e_PageTop2"_s);
    position->addWidget(e_PageTop2, 1);
    Form->addLayout(position);
}

// Defaults, the switch to the full view and printing, at the panel's foot.
void TFrame_FormulPrint::addEasyButtons(QVBoxLayout* Form)
{
    SpeedButton1 = new QPushButton(u"Przywróć do&myślne."_s, EasyPanel);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setToolTip(u"Przywraca standardowe ustawienia wydruku."_s);
    Form->addWidget(SpeedButton1);
    b_ProofPanel = new QPushButton(u"Zaawansowane >>"_s, EasyPanel);
    b_ProofPanel->setObjectName(u"b_ProofPanel"_s);
    b_ProofPanel->setToolTip(u"Przełącza na zaawansowane ustawienia wydruku"_s);
    Form->addWidget(b_ProofPanel);
    b_Print2 = new QPushButton(u"Drukuj"_s, EasyPanel);
    b_Print2->setObjectName(u"b_Print2"_s);
    b_Print2->setToolTip(u"Rozpoczyna drukowanie"_s);
    Form->addWidget(b_Print2);
}

void TFrame_FormulPrint::connectEasyPrinterAndRange(QToolButton* PrinterParam)
{
    // The row is passed on to the full-view list and handled there, so the two printer lists must
    // hold the same printers in the same order. A new printer can have other margins, hence the
    // refit.
    connectCommand(c_PrinterList2, &QComboBox::activated, this, [this](int I) {
        c_PrinterList->setCurrentIndex(I);
        c_PrinterListClick();
        RefitSimpleView();
    });
    connectCommand(PrinterParam, &QToolButton::clicked, this, [this] { b_PrinterParamClick(); });
    // Ignored while a profile is being loaded. Turning the sheet changes its width and height, so
    // a fit to the margins has to be made again afterwards.
    connectCommand(b_Portrait2, &QToolButton::clicked, this, [this] {
        if (Loading)
            return;
        SetOrientation(0);
        RefitSimpleView();
    });
    connectCommand(b_Landscape2, &QToolButton::clicked, this, [this] {
        if (Loading)
            return;
        SetOrientation(1);
        RefitSimpleView();
    });
    connectCommand(e_Copies2, &QSpinBox::valueChanged, this, [this](int V) { SetCopies(V); });
    // SetFirstSheet moves both full-view lists but only this spin box, so the other box is brought
    // along here. With 1 to 3 of 6 sheets, a start of 5 puts both lists on 5, then e_ToPage2 goes
    // from 3 to 5 and its own handler confirms the end. The lock stops the handler when
    // SetFirstSheet or FillPageRange writes the value.
    connectCommand(e_Page2, &QSpinBox::valueChanged, this, [this](int V) {
        if (FRangeLock > 0)
            return;
        SetFirstSheet(V);
        if (e_ToPage2->value() < e_Page2->value())
            e_ToPage2->setValue(e_Page2->value());
    });
    connectCommand(e_ToPage2, &QSpinBox::valueChanged, this, [this](int V) {
        if (FRangeLock > 0)
            return;
        SetLastSheet(V);
        if (e_Page2->value() > e_ToPage2->value())
            e_Page2->setValue(e_ToPage2->value());
    });
}

void TFrame_FormulPrint::connectEasyScaleAndContent()
{
    // The side being switched off goes first. r_ScaleClick finds its button unchecked and only
    // disables the scale box; then the fit is made. The r_Scale handler below does the same in the
    // opposite order.
    connectCommand(r_AdjustToPage, &QRadioButton::clicked, this, [this] {
        if (!Loading) {
            r_ScaleClick();
            r_AdjustToPageClick();
        }
    });
    connectCommand(r_Scale, &QRadioButton::clicked, this, [this] {
        if (!Loading) {
            r_AdjustToPageClick();
            r_ScaleClick();
        }
    });
    connectCommand(c_Ratio, &QCheckBox::clicked, this, [this] {
        if (!Loading)
            r_AdjustToPageClick();
    });
    // Writing to the full-view boxes is enough, since their own handlers apply the scale to the
    // sheets. The simple view has no separate height, so that goes back to 100. The lock is up
    // when the value merely mirrors the full view.
    connectCommand(e_Scale2, &QSpinBox::valueChanged, this, [this] {
        if (SimpleScaleLock > 0)
            return;
        e_Scale->setValue(e_Scale2->value());
        e_ScaleHeight->setValue(100);
    });
    // Coming from a fit, the scale mode must be switched on first. r_ScaleClick then applies the
    // number still in the box, say 80, and setting 100 afterwards applies the final value through
    // the box's handler.
    connectCommand(b_100b, &QToolButton::clicked, this, [this] {
        if (!r_Scale->isChecked()) {
            r_Scale->setChecked(true);
            r_ScaleClick();
        }
        e_Scale2->setValue(100);
    });
    for (QCheckBox* c : {c_TwoPages, c_Recto, c_RectoRev})
        connectCommand(c, &QCheckBox::clicked, this, [this, c] { c_TwoPagesClick(c); });
    connectCommand(c_Corrects2, &QComboBox::activated, this, [this](int I) {
        c_Corrects->setCurrentIndex(I);
        c_CorrectsClick();
    });
    connectCommand(c_Layers2, &TCheckedComboBox::OnChange, this, [this] { c_Layers2Change(); });
    connectCommand(e_PageLeft2, &QDoubleSpinBox::valueChanged, this, [this] { e_PageLeftTop2Change(e_PageLeft2); });
    connectCommand(e_PageTop2, &QDoubleSpinBox::valueChanged, this, [this] { e_PageLeftTop2Change(e_PageTop2); });
    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { menu_ProfileResetClick(); });
    connectCommand(b_ProofPanel, &QPushButton::clicked, this, [this] { SetSimpleView(false); });
    connectCommand(b_Print2, &QPushButton::clicked, this, [this] { b_PrintClick(); });
}

// --- Document and preview ---------------------------------------------------------------------

TFormulData* TFrame_FormulPrint::GetFormulData() const
{
    // The sheet holds the document pointer; the frame keeps no second copy that could differ.
    // FOwnedDocument only says who frees it.
    return FormulPrinterSheet1->FormulData();
}

// Frees a document the frame owns only when the sheet no longer shows it, so it has to be called
// after the sheet has been given its new document.
void TFrame_FormulPrint::freeOwnedDocument()
{
    if (FOwnedDocument && FOwnedDocument.get() != GetFormulData())
        FOwnedDocument.reset();
}

// Only the document on view is kept. Anything else is destroyed when this returns, because Data is
// held by value; either way the caller has given it up for good.
void TFrame_FormulPrint::TakeDocument(std::unique_ptr<TFormulData> Data)
{
    if (Data && Data.get() == GetFormulData())
        FOwnedDocument = std::move(Data);
}

void TFrame_FormulPrint::SetFormulData(TFormulData* Data)
{
    // Opening the same document again leaves its settings and layout as the person left them.
    if (Data == GetFormulData())
        return;
    FormulPrinterSheet1->SetFormulData(Data);
    // Has to follow the change of document in the sheet: before it, an owned old document would
    // still count as shown and be kept.
    freeOwnedDocument();
    if (!Data) {
        FormulPrinterSheet1->SetPagesText(QString());
        // The form is connected to this signal and hides. The steps below still run, so that the
        // lists and boxes do not go on showing the old document.
        Q_EMIT HideRequested();
    } else {
        FormulPrinterSheet1->SetPagesText(Data->GetPageListText());
    }
    FillPageRange();
    LoadDocumentProfile();
    // Filled after the profile is loaded, so the box shows the pages the sheet has by then and not
    // the ones set a few lines earlier.
    c_Pages->setEditText(FormulPrinterSheet1->GetPagesText());
    RefreshPages();
    FormulPrinterSheet1->ApplyScales(true);
    FillLayerLists();
    LoadCorrections();
    FillCorrectionLists();
    c_LayersChange();
    c_CorrectsClick();
    ShowPagePosition();
    ShowPageAngle();
    RelayoutPreview();
    // What the document opens with is what a later change is measured against.
    if (Data)
        FManager->ResetChanged(false);
}

// Brings the whole frame in line with the profile now chosen. Where no profile could be loaded,
// the pages go back to the empty text. The scales, layers and corrections are applied after the
// orientation, because the size of the sheet depends on it.
void TFrame_FormulPrint::ReloadSettings()
{
    if (!LoadDocumentProfile() && GetFormulData())
        FormulPrinterSheet1->SetPagesText(QString());
    c_Pages->setEditText(FormulPrinterSheet1->GetPagesText());
    // The orientation is taken from the printer that the profile selected; without a printer the
    // sheet is portrait.
    SetOrientation(Printers::Index() >= 0 && Printers::Current().Orientation() == QPageLayout::Landscape ? 1 : 0);
    RelayoutPreview();
    FormulPrinterSheet1->ApplyScales(true);
    FormulPrinterSheet1->ApplyActiveLayers();
    FillCorrectionLists();
    RefreshPages();
    c_CorrectsClick();
}

void TFrame_FormulPrint::RefreshPages()
{
    PanelSheetResize();
    // The current sheet is cleared to 0 and then chosen again from the list. With an empty list it
    // stays 0, which the scale display takes as no sheet.
    FormulPrinterSheet1->SetCurrentLogPage(0);
    c_PagesListClick();
}

void TFrame_FormulPrint::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PanelSheetResize();
}

void TFrame_FormulPrint::ApplyPagesText()
{
    // Keep-layout mode must enclose the change of pages and be ended again, or later page changes
    // would run in it too. The simple view is synchronised without its scale, as only the page set
    // has changed here.
    FormulPrinterSheet1->SetKeepLayout(true);
    FormulPrinterSheet1->SetPagesText(c_Pages->currentText());
    FormulPrinterSheet1->ApplyActiveLayers();
    SyncSimpleView(false);
    FormulPrinterSheet1->SetKeepLayout(false);
    RefreshPages();
}

void TFrame_FormulPrint::b_MakePagesClick()
{
    if (!GetFormulData())
        return;
    QString text = c_Pages->currentText();
    // The wizard edits the text in place and nothing is taken over unless it returns true.
    // Clicking the button, rather than applying directly, leaves unchanged text alone.
    if (SelectPageOrder(1, GetFormulData()->GetPageCount(), text)) {
        c_Pages->setEditText(text);
        b_PagesApply->click();
    }
}

void TFrame_FormulPrint::FillVisibleSheetList()
{
    c_PagesList->clear();
    TLogPagesList& set = FormulPrinterSheet1->PageSet();
    for (int i = 0; i < set.Count(); ++i) {
        QString pages;
        FormulPrinterSheet1->GetSheetPagesText(set.GetSheet(i), pages);
        // Sheet 2 with the page text 3,4 is listed as "2 - [3,4]", and the number 2 goes with it
        // as data.
        c_PagesList->addItem(QString::number(set.GetSheet(i)->Number) + u" - ["_s + pages + u']',
                             set.GetSheet(i)->Number);
    }
    if (c_PagesList->count() > 0)
        c_PagesList->setCurrentIndex(0);
}

void TFrame_FormulPrint::c_PagesListClick()
{
    // An empty list leaves the sheet's current page alone; the displays below are refreshed all
    // the same.
    if (c_PagesList->currentIndex() >= 0)
        FormulPrinterSheet1->SetCurrentLogPage(c_PagesList->currentData().toInt());
    ShowScales();
    ShowPagePosition();
    ShowPageAngle();
    ShowWaitFlag();
}

void TFrame_FormulPrint::ShowWaitFlag()
{
    const TLogPagesRec* s = FormulPrinterSheet1->PageSet().FindSheet(FormulPrinterSheet1->CurrentLogPage());
    // Setting the check by code does not emit clicked, so showing the flag never writes it back to
    // the sheet record.
    b_WaitPrint->setChecked(s && s->Wait);
}

void TFrame_FormulPrint::FillPageRange()
{
    const int count = FormulPrinterSheet1->SheetCount();
    // Changing the range or value of the spin boxes emits valueChanged. Without the lock their
    // handlers would start narrowing the print range while the lists are only half filled.
    ++FRangeLock;
    l_Page->clear();
    l_ToPage->clear();
    for (int i = 0; i < count; ++i) {
        l_Page->addItem(QString::number(FormulPrinterSheet1->PageSet().GetSheet(i)->Number));
        l_ToPage->addItem(QString::number(FormulPrinterSheet1->PageSet().GetSheet(i)->Number));
    }
    // The range starts as the whole set. An empty set leaves both lists without a row, so
    // FirstSheet and LastSheet give 0, while the spin boxes show 1 because their range cannot be
    // empty.
    l_Page->setCurrentIndex(count > 0 ? 0 : -1);
    l_ToPage->setCurrentIndex(count - 1);
    e_Page2->setRange(1, std::max(1, count));
    e_ToPage2->setRange(1, std::max(1, count));
    e_Page2->setValue(1);
    e_ToPage2->setValue(std::max(1, count));
    --FRangeLock;
    ShowRangeColours();
}

// Counts places in the set from 1, not the sheet's own number; 0 means that no row is chosen.
int TFrame_FormulPrint::FirstSheet() const
{
    return l_Page->currentIndex() + 1;
}

int TFrame_FormulPrint::LastSheet() const
{
    return l_ToPage->currentIndex() + 1;
}

// 0 stands for the beginning of the set. A number beyond the list leaves the list where it was. A
// start past the end takes the end with it, so the range never runs backwards, and the spin box is
// then updated under the lock so that its handler does not call back.
void TFrame_FormulPrint::SetFirstSheet(int N)
{
    if (N == 0 && l_Page->count() > 0)
        l_Page->setCurrentIndex(0);
    else if (N >= 1 && N <= l_Page->count())
        l_Page->setCurrentIndex(N - 1);
    if (l_ToPage->currentIndex() < l_Page->currentIndex())
        l_ToPage->setCurrentIndex(l_Page->currentIndex());
    ++FRangeLock;
    e_Page2->setValue(N == 0 ? 1 : N);
    --FRangeLock;
    ShowRangeColours();
}

// Here 0 stands for the last sheet: with five sheets the list goes to row 4 and the spin box to 5.
// An end before the start pulls the start down.
void TFrame_FormulPrint::SetLastSheet(int N)
{
    if (N == 0)
        l_ToPage->setCurrentIndex(l_ToPage->count() - 1);
    else if (N >= 1 && N <= l_ToPage->count())
        l_ToPage->setCurrentIndex(N - 1);
    if (l_ToPage->currentIndex() < l_Page->currentIndex())
        l_Page->setCurrentIndex(l_ToPage->currentIndex());
    ++FRangeLock;
    e_ToPage2->setValue(N == 0 ? l_ToPage->count() : N);
    --FRangeLock;
    ShowRangeColours();
}

void TFrame_FormulPrint::ShowRangeColours()
{
    // Red: the range does not cover the whole set.
    auto paint = [](QComboBox* Box, bool Narrow) {
        Box->setStyleSheet(Narrow ? u"QComboBox { background: red; }"_s : QString());
    };
    // With five sheets, 1 to 5 leaves both lists plain and 2 to 5 marks only the first. An empty
    // set marks neither, since both rows are then -1.
    paint(l_Page, l_Page->currentIndex() > 0);
    paint(l_ToPage, l_ToPage->currentIndex() < l_ToPage->count() - 1);
}

void TFrame_FormulPrint::SetCopies(int N)
{
    // At least one copy. The signal blockers matter because both boxes are connected to this
    // function and would call it again. FCopies keeps the number even when there is no printer to
    // give it to.
    N = std::max(1, N);
    const QSignalBlocker b1(e_Copies);
    const QSignalBlocker b2(e_Copies2);
    e_Copies->setValue(N);
    e_Copies2->setValue(N);
    FCopies = N;
    if (Printers::Index() >= 0)
        Printers::Current().SetCopies(N);
}

void TFrame_FormulPrint::SetSimpleView(bool Value)
{
    if (Value == FSimpleView)
        return;
    // The flag is set before the synchronising call, which does nothing unless the simple view is
    // on. So entering the simple view fills its controls before they appear, and leaving it copies
    // nothing.
    FSimpleView = Value;
    SyncSimpleView(true);
    EasyPanel->setVisible(Value);
    ControlBar->setVisible(!Value);
}

void TFrame_FormulPrint::SyncSimpleView(bool WithScale)
{
    if (!FSimpleView)
        return;
    c_PrinterList2->setCurrentIndex(c_PrinterList->currentIndex());
    if (WithScale) {
        // Without the lock, showing the scale would count as an edit in the simple view and put
        // the separate height scale back to 100.
        ++SimpleScaleLock;
        e_Scale2->setValue(e_Scale->value());
        --SimpleScaleLock;
    }
    ++FRangeLock;
    e_Page2->setValue(FirstSheet());
    e_ToPage2->setValue(LastSheet());
    --FRangeLock;
    c_Corrects2->setCurrentIndex(c_Corrects->currentIndex());
    PanelSheetResize();
}

void TFrame_FormulPrint::r_ScaleClick()
{
    e_Scale2->setEnabled(r_Scale->isChecked());
    if (r_Scale->isChecked() && SimpleScaleLock <= 0) {
        // Both numbers are set under the lock and applied once each. This also covers the case
        // where the boxes already show them but the sheets have since been fitted to something
        // else.
        ++ScaleEditLock;
        e_Scale->setValue(e_Scale2->value());
        e_ScaleHeight->setValue(100);
        --ScaleEditLock;
        ApplyScaleEdit();
        ApplyScaleHeightEdit();
        ShowPagePosition();
    }
}

// Used both when the fit is chosen and when it has to be repeated. "All pages" is switched on
// before the command, because FitCommand marks every sheet only if it finds the switch on.
// Unchecked, it just disables the proportions box.
void TFrame_FormulPrint::r_AdjustToPageClick()
{
    c_Ratio->setEnabled(r_AdjustToPage->isChecked());
    if (!r_AdjustToPage->isChecked())
        return;
    SetAdjustAllPages(true);
    FitCommand(c_Ratio->isChecked() ? ssFitProportional : ssFitPage);
}

void TFrame_FormulPrint::c_TwoPagesClick(QObject* Sender)
{
    if (Loading || !GetFormulData())
        return;
    SetFirstSheet(1);
    int mode;
    if (c_TwoPages->isChecked()) {
        e_ColsRows->setValue(2);
        // The mode starts at 1 for single pages, 2 for pairs in a document of at most two pages
        // and 4 for pairs in a longer one. Odd pages first add 8, or 16 with the even ones
        // reversed. Ten pages in pairs, odd first, give 4 + 8 = 12; with the reversal 4 + 16 = 20.
        mode = GetFormulData()->GetPageCount() <= 2 ? 2 : 4;
    } else {
        e_ColsRows->setValue(1);
        mode = 1;
    }
    c_RectoRev->setEnabled(c_Recto->isChecked());
    if (c_Recto->isChecked())
        mode += c_RectoRev->isChecked() ? 16 : 8;
    QString text;
    BuildPageOrder(quint16(e_ColsRows->value()), quint8(mode), 1, text, GetFormulData()->GetPageCount());
    // These two texts stand for no usable order, so they must not reach the pages box as if they
    // were page numbers.
    if (text == u"-1"_s || text == u"-2"_s)
        text.clear();
    c_Pages->setEditText(text);
    ApplyPagesText();
    c_PagesListClick();
    // Only the two-page box changes how many pages lie side by side. The other two boxes change
    // the order alone, so the arrangement is left as it is.
    if (Sender == c_TwoPages) {
        FormulPrinterSheet1->MarkAllSheets(ssArrangeLeftToRight);
        FormulPrinterSheet1->SetCols(e_ColsRows->value());
        FormulPrinterSheet1->ArrangeLeftToRight(0);
    }
    RefitSimpleView();
}

// In the simple view the fit to margins is a standing choice, not a single command, so whatever
// changes the sheet or moves a page calls this afterwards. It does nothing in the full view or
// when a scale is chosen.
void TFrame_FormulPrint::RefitSimpleView()
{
    if (FSimpleView && r_AdjustToPage->isChecked())
        r_AdjustToPageClick();
}

// --- Profiles ---------------------------------------------------------------------------------

bool TFrame_FormulPrint::LoadDocumentProfile()
{
    TFormulData* doc = GetFormulData();
    // With no printer, document or manager there is nothing to look up. That counts as success, so
    // ReloadSettings does not clear the pages on account of it.
    if (Printers::Index() < 0 || !doc || !FManager)
        return true;
    // Names the form before loading, as the manager looks for the profile under this key.
    FManager->SetFormKey(doc->FormSymbol());
    Loading = true;
    bool result = false;
    // The flag has to come down even when loading throws. If it stayed up, the simple view's
    // orientation, fit and scale buttons would go on ignoring clicks.
    try {
        result = FManager->LoadProfile();
    } catch (...) {
        Loading = false;
        throw;
    }
    Loading = false;
    // Kept aside before the printer is changed, because that can bring another orientation with
    // it.
    const int orientation = FOrientation;
    const QStringList names = Printers::Names();
    if (names.contains(FManager->PrinterName)) {
        // The printer is switched only if it differs from the current one. Both lists then follow
        // the index that is really in force, and the stored device settings are applied last, to
        // the printer they belong to.
        if (Printers::Index() != names.indexOf(FManager->PrinterName))
            Printers::SetIndex(int(names.indexOf(FManager->PrinterName)));
        c_PrinterList->setCurrentIndex(Printers::Index());
        c_PrinterList2->setCurrentIndex(Printers::Index());
        ApplyStoredDevMode();
    } else {
        ValidatePrinter();
    }
    // The device came back with its own orientation: the remembered one goes on again.
    FOrientation = -1;
    // The -1 set just before equals neither orientation, so the remembered value counts as new
    // here even if nothing seems to have changed.
    SetOrientation(orientation);
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
    ShowWaitFlag();
    return result;
}

void TFrame_FormulPrint::SaveCurrentProfile()
{
    if (FManager->PrinterName.isEmpty() && Printers::Index() >= 0)
        FManager->PrinterName = Printers::Current().Name();
    FManager->DevModeText = FManager->GetPrinterDevModeText();
    // Saving can change the profile's name or add a profile, so name and count are compared
    // afterwards and the list is refilled only when one differs. The selection is found by id,
    // since the rows may have moved.
    const QString before = FManager->ProfileName;
    FManager->SaveProfile();
    if (before != FManager->ProfileName || c_ProfileList->count() != FManager->ProfileCount())
        FillProfileList();
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
}

void TFrame_FormulPrint::StoreSettings()
{
    ApliParams()->Save(false);
    if (FManager->PrinterName.isEmpty() && Printers::Index() >= 0)
        FManager->PrinterName = Printers::Current().Name();
    // A profile is not stored without a printer name. With no printer at all only the
    // application's parameters are saved, and the call ends quietly.
    if (FManager->PrinterName.isEmpty())
        return;
    SaveCurrentProfile();
    FManager->ReloadProfileList();
    FillProfileList();
}

// Returns 0 to go on without saving, 1 to stay and 2 to save first. It only asks: saving, or
// clearing the changed flag, is left to the caller.
int TFrame_FormulPrint::AskSaveProfile()
{
    if (!FManager->IsChanged())
        return 0;
    const QString name = FManager->ProfileName.isEmpty() ? u"Bez nazwy"_s : FManager->ProfileName;
    // The question can come from closing a document window while this one is minimised or behind
    // it, so the window is brought up to show which settings are meant.
    if (QWidget* w = window(); w && w != this) {
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
    }
    const auto answer = Questions::ask(u"Czy zapisać w profilu \"%1\" zmienione ustawienia wydruku ?"_s.arg(name),
                                       kWarning,
                                       Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel,
                                       Questions::Button::Yes, Questions::Kind::Question);
    if (answer == Questions::Button::Yes)
        return 2;
    if (answer == Questions::Button::Cancel)
        return 1;
    return 0;
}

void TFrame_FormulPrint::FillProfileList()
{
    const QSignalBlocker block(c_ProfileList);
    c_ProfileList->clear();
    // The row's data is the position in the manager, by which c_ProfileListClick later finds the
    // id and the name.
    for (int i = 0; i < FManager->ProfileCount(); ++i)
        c_ProfileList->addItem(FManager->GetProfileName(i), i);
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
}

void TFrame_FormulPrint::c_ProfileListClick()
{
    // Read before the question, because saving the old profile moves the list's selection back to
    // that profile and would lose the new choice.
    const int i = c_ProfileList->currentIndex();
    if (i < 0)
        return;
    const int answer = AskSaveProfile();
    if (answer == 1) {
        // Cancel leaves the old profile in force, so the list is put back on it.
        c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
        return;
    }
    if (answer == 2)
        SaveCurrentProfile();
    const int position = c_ProfileList->itemData(i).toInt();
    if (position >= 0 && position < FManager->ProfileCount()) {
        FManager->ProfileId = FManager->GetProfileId(position);
        FManager->SetProfileName(FManager->GetProfileName(position));
        // The printer name of the previous profile is cleared before loading, so that it cannot
        // pass for that of the new one.
        FManager->PrinterName.clear();
        ReloadSettings();
    }
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
}

// Holds the function that asks for a name, by reference, so another can be put in its place. Value
// changes only when the answer is accepted; after Cancel it keeps what the caller put in.
std::function<bool(const QString&, const QString&, QString&)>& TFrame_FormulPrint::InputQuery()
{
    static std::function<bool(const QString&, const QString&, QString&)> query =
        [](const QString& Caption, const QString& Prompt, QString& Value) {
            bool ok = false;
            const QString text =
                QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
            if (ok)
                Value = text;
            return ok;
        };
    return query;
}

void TFrame_FormulPrint::NewProfile()
{
    QString name;
    // Asks until there is a name; Cancel leaves before anything has been created.
    for (;;) {
        if (!InputQuery()(u"Nowy profil ustawień wydruku"_s, u"Nazwa: "_s, name))
            return;
        if (!name.isEmpty())
            break;
        Questions::ask(u"Musisz wprowadzić nazwę nowego profilu ustawień wydruku !"_s, kWarning,
                       Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Error);
    }
    FManager->CreateProfile(name);
    // Reloading the settings can replace the name held by the manager, so the new one is kept here
    // and put back before the save.
    const QString remembered = FManager->ProfileName;
    FillProfileList();
    ReloadSettings();
    FManager->SetProfileName(remembered);
    SaveCurrentProfile();
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
}

void TFrame_FormulPrint::RenameProfile()
{
    QString name = FManager->ProfileName;
    for (;;) {
        if (!InputQuery()(u"Zmiana nazwy profilu ustawień wydruku."_s, u"Wprowadź nową nazwę."_s, name))
            return;
        if (!name.isEmpty())
            break;
        Questions::ask(u"Nazwa nie może być pusta !"_s, kWarning, Questions::Button::Ok, Questions::Button::Ok,
                       Questions::Kind::Information);
    }
    FManager->SetProfileName(name);
    // The profile keeps its id, and the print settings as they now stand are saved together with
    // the new name.
    SaveCurrentProfile();
    FillProfileList();
    c_ProfileList->setCurrentIndex(FManager->IndexOfProfile(FManager->ProfileId));
}

void TFrame_FormulPrint::DeleteProfileClick()
{
    auto info = [](const QString& Text) {
        Questions::ask(Text, kWarning, Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Information);
    };
    if (FManager->ProfileCount() == 0) {
        info(u"Nie ma profili do usunięcia."_s);
        return;
    }
    if (FManager->ProfileName.isEmpty()) {
        info(u"Najpierw wybierz profil, który chcesz usunąć."_s);
        return;
    }
    if (Questions::ask(u"Czy usunąć profil \"%1\" ?"_s.arg(FManager->ProfileName), kWarning,
                       Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                       Questions::Kind::Question) != Questions::Button::Yes)
        return;
    // The settings are reloaded right after the deletion, so the frame no longer works with those
    // of the deleted profile, and the list is filled from what is left.
    FManager->DeleteProfile();
    ReloadSettings();
    FillProfileList();
}

void TFrame_FormulPrint::CopyProfileClick()
{
    if (FManager->ProfileCount() <= 1) {
        Questions::ask(u"Nie ma innych profili ustawień wydruku"_s, kWarning, Questions::Button::Ok,
                       Questions::Button::Ok, Questions::Kind::Information);
        return;
    }
    TStringList names;
    QStringList ids;
    // The current profile is left out, so rows in the box do not match positions in the manager;
    // ids is filled in step with names for that. With A, B and C, and B current, row 1 is C.
    for (int i = 0; i < FManager->ProfileCount(); ++i)
        if (FManager->GetProfileId(i) != FManager->ProfileId) {
            names.Add(FManager->GetProfileName(i));
            ids << FManager->GetProfileId(i);
        }
    const int chosen = ShowListBoxAtCursor(u"Wybór danych do skopiowania"_s, &names);
    if (chosen < 0 || chosen >= ids.size())
        return;
    const QString ownId = FManager->ProfileId;
    const QString ownName = FManager->ProfileName;
    // The other profile's id is borrowed just for the load. Its settings are then in force, and
    // once the own id and name are back, the save at the end writes them to the own profile.
    // Without that exchange the source profile would be written instead.
    FManager->ProfileId = ids[chosen];
    if (!FManager->LoadProfile())
        FormulPrinterSheet1->SetPagesText(QString());
    c_Pages->setEditText(FormulPrinterSheet1->GetPagesText());
    FManager->ProfileId = ownId;
    FManager->SetProfileName(ownName);
    SetOrientation(Printers::Current().Orientation() == QPageLayout::Landscape ? 1 : 0);
    RelayoutPreview();
    FormulPrinterSheet1->ApplyScales(true);
    RefreshPages();
    SaveCurrentProfile();
}

void TFrame_FormulPrint::menu_ProfileResetClick()
{
    if (!FManager)
        return;
    if (Questions::ask(u"Czy zastąpić Twoje ustawienia wydruku ustawieniami standardowymi ?"_s, kWarning,
                       Questions::Button::Yes | Questions::Button::No, Questions::Button::No,
                       Questions::Kind::Question) != Questions::Button::Yes)
        return;
    const QString name = FManager->ProfileName;
    const QString id = FManager->ProfileId;
    // Erasing first makes the reload find nothing stored, so the standard settings come up. The id
    // and name are put back afterwards, because the reload can change them.
    FManager->EraseProfile();
    ReloadSettings();
    FManager->ProfileId = id;
    FManager->SetProfileName(name);
    // The device settings are left empty on purpose, and the manager is called directly:
    // SaveCurrentProfile would fill them again from the printer.
    FManager->DevModeText.clear();
    FManager->SaveProfile();
    FManager->ResetChanged(false);
}

// --- Layout tools -----------------------------------------------------------------------------

void TFrame_FormulPrint::ShowScales()
{
    // The boxes show whole percents, while a fit can give a fraction. Without the locks a scale of
    // 87.4 would be shown as 87 and at once applied as 87. With no current sheet and "all pages"
    // off, the old numbers stay.
    ++ScaleEditLock;
    ++SimpleScaleLock;
    TFormulPrinterSheet* s = FormulPrinterSheet1;
    if (ScaleAllPages) {
        e_Scale->setValue(int(std::lround(s->Scale())));
        e_ScaleHeight->setValue(int(std::lround(s->ScaleHeight())));
    } else if (s->CurrentLogPage() > 0) {
        e_Scale->setValue(int(std::lround(s->GetSheetScale(s->CurrentLogPage()))));
        e_ScaleHeight->setValue(int(std::lround(s->GetSheetScaleHeight(s->CurrentLogPage()))));
    }
    e_Scale2->setValue(e_Scale->value());
    --SimpleScaleLock;
    --ScaleEditLock;
}

void TFrame_FormulPrint::ApplyScaleEdit()
{
    if (ScaleAllPages)
        FormulPrinterSheet1->SetScale(e_Scale->value());
    else
        FormulPrinterSheet1->SetSheetScale(FormulPrinterSheet1->CurrentLogPage(), e_Scale->value());
    // Scaling can shift the selected page on the sheet, so its position is read again.
    ShowPagePosition();
}

void TFrame_FormulPrint::ApplyScaleHeightEdit()
{
    if (ScaleAllPages)
        FormulPrinterSheet1->SetScaleHeight(e_ScaleHeight->value());
    else
        FormulPrinterSheet1->SetSheetScaleHeight(FormulPrinterSheet1->CurrentLogPage(), e_ScaleHeight->value());
}

void TFrame_FormulPrint::SetScaleAllPages(bool B)
{
    if (B == ScaleAllPages)
        return;
    ScaleAllPages = B;
    b_ScaleAllPages->setChecked(B);
    // Switching on spreads the current sheet's scale over the whole set. Both values are read
    // before either is written, as the first write already changes the sheets. A scale of 0 or
    // less, as when there is no sheet, is not spread. Switching off changes no sheet; only later
    // edits then apply to the current one alone.
    if (B) {
        TFormulPrinterSheet* s = FormulPrinterSheet1;
        const int current = s->CurrentLogPage();
        const double scale = s->GetSheetScale(current);
        const double height = s->GetSheetScaleHeight(current);
        if (scale > 0) {
            s->SetScale(scale);
            s->SetScaleHeight(height);
        }
    }
    ShowScales();
}

void TFrame_FormulPrint::FitCommand(int Bit)
{
    TFormulPrinterSheet* s = FormulPrinterSheet1;
    // The mark goes on all sheets before the fit runs, so that the choice is noted for each of
    // them and not just for the one on view.
    if (AdjustAllPages)
        s->MarkAllSheets(Bit);
    switch (Bit) {
    case ssFitWidth: s->FitWidth(0); break;
    case ssFitHeight: s->FitHeight(0); break;
    case ssFitPage: s->FitPage(0); break;
    case ssFitProportional: s->FitPageProportional(0); break;
    default: break;
    }
    // A fit changes both the scale and the place of a page, so both displays are read again from
    // the sheet.
    ShowScales();
    ShowPagePosition();
}

void TFrame_FormulPrint::SetAdjustAllPages(bool B)
{
    AdjustAllPages = B;
    b_AdjAllPages->setChecked(B);
    ShowMenuChecks();
    // A command for all sheets and a single selected page exclude each other, so the selection is
    // dropped.
    if (B)
        FormulPrinterSheet1->DeselectAllPages();
}

void TFrame_FormulPrint::ArrangeCommand(int Kind)
{
    TFormulPrinterSheet* s = FormulPrinterSheet1;
    switch (Kind) {
    case ssArrangeLeftToRight:
        if (ArrangeAllPages)
            s->MarkAllSheets(ssArrangeLeftToRight);
        // The number of columns has to be set before arranging, which uses it; the vertical case
        // below does the same with rows.
        s->SetCols(e_ColsRows->value());
        s->ArrangeLeftToRight(0);
        break;
    case ssArrangeTopToBottom:
        if (ArrangeAllPages)
            s->MarkAllSheets(ssArrangeTopToBottom);
        s->SetRows(e_ColsRows->value());
        s->ArrangeTopToBottom(0);
        break;
    case ssMoveLeft:
        // A corner is two moves, sideways and to the top, so each sheet gets two marks and then
        // both moves are carried out.
        if (ArrangeAllPages) {
            s->MarkAllSheets(ssMoveLeft);
            s->MarkAllSheets(ssMoveTop);
        }
        s->MoveToLeftMargin(0);
        s->MoveToTopMargin(0);
        break;
    case ssMoveRight:
        if (ArrangeAllPages) {
            s->MarkAllSheets(ssMoveRight);
            s->MarkAllSheets(ssMoveTop);
        }
        s->MoveToRightMargin(0);
        s->MoveToTopMargin(0);
        break;
    default: break;
    }
    ShowPagePosition();
}

void TFrame_FormulPrint::SetArrangeAllPages(bool B)
{
    ArrangeAllPages = B;
    b_AllCalcPos->setChecked(B);
    ShowMenuChecks();
    if (B)
        FormulPrinterSheet1->DeselectAllPages();
}

void TFrame_FormulPrint::SetAngleAllPages(bool B)
{
    AngleAllPages = B;
    b_AllPagesAngle->setChecked(B);
    ShowMenuChecks();
    // The angle is shown while the page is still selected. After the selection is dropped the box
    // keeps it, since "all pages" is already on, and l_PageAngleClick gives it to every page: with
    // a page turned by 90 selected, all become 90. If the box has no angle, nothing is turned.
    ShowPageAngle();
    if (B) {
        FormulPrinterSheet1->DeselectAllPages();
        l_PageAngleClick();
    }
}

void TFrame_FormulPrint::l_PageAngleClick()
{
    // Returns while the box is only being filled, or when it has no row and so no angle to read.
    if (AngleLock > 0 || l_PageAngle->currentIndex() < 0)
        return;
    FormulPrinterSheet1->SetPageAngle(AngleAllPages, FormulPrinterSheet1->CurrentLogPage(),
                                      l_PageAngle->currentText().toDouble());
    RelayoutPreview();
    RefreshPages();
}

void TFrame_FormulPrint::b_RotateLeftClick()
{
    // Turns each page by a further 90 degrees from where it stands, unlike the angle box, which
    // sets the angle itself. So pages at 0 and 90 still differ by 90 afterwards.
    FormulPrinterSheet1->RotatePagesBy(true, 0, 90);
    RelayoutPreview();
    RefreshPages();
    ShowPageAngle();
}

void TFrame_FormulPrint::ShowPageAngle()
{
    ++AngleLock;
    const TPagesRec* p = FormulPrinterSheet1->GetPagesList().FindPage(FormulPrinterSheet1->GetSelectedPage());
    const bool enabled = p || AngleAllPages;
    SetWindowColour(l_PageAngle, enabled);
    if (!p) {
        // With "all pages" on, the last angle stays visible although no page is selected;
        // SetAngleAllPages depends on this. Otherwise the box is emptied.
        if (!AngleAllPages)
            l_PageAngle->setCurrentIndex(-1);
    } else {
        // An angle can be stored with either sign: -90 is the same turn as 270 and selects row 3.
        // An angle that is none of the listed ones shows as 0.
        const int a = int(std::lround(p->Angle));
        int index = 0;
        if (a == 90 || a == -270)
            index = 1;
        else if (a == 180 || a == -180)
            index = 2;
        else if (a == 270 || a == -90)
            index = 3;
        l_PageAngle->setCurrentIndex(index);
    }
    ShowMenuChecks();
    --AngleLock;
}

void TFrame_FormulPrint::ShowPagePosition()
{
    ++PositionLock;
    const TPagesRec* p = FormulPrinterSheet1->GetPagesList().FindPage(FormulPrinterSheet1->GetSelectedPage());
    SetWindowColour(e_PageLeft, p != nullptr);
    SetWindowColour(e_PageTop, p != nullptr);
    // Positions are stored in tenths of a millimetre, so 125 is shown as 12.5. Without a selected
    // page the boxes show 0 and are disabled; the lock keeps that 0 from moving anything.
    e_PageLeft->setValue(p ? p->X / 10.0 : 0);
    e_PageTop->setValue(p ? p->Y / 10.0 : 0);
    // While the page is fitted to the margins the fit decides its position, so the simple view
    // does not let it be edited.
    SetWindowColour(e_PageLeft2, p != nullptr && !r_AdjustToPage->isChecked());
    SetWindowColour(e_PageTop2, p != nullptr && !r_AdjustToPage->isChecked());
    e_PageLeft2->setValue(e_PageLeft->value());
    e_PageTop2->setValue(e_PageTop->value());
    --PositionLock;
}

void TFrame_FormulPrint::e_PageLeftTop2Change(QDoubleSpinBox* Edit)
{
    if (PositionLock > 0)
        return;
    // The value goes to the matching full-view box under the lock, and the page is then moved by
    // one direct call. Without the lock the twin's own signal would move it a first time.
    QDoubleSpinBox* twin = Edit == e_PageLeft2 ? e_PageLeft : e_PageTop;
    ++PositionLock;
    twin->setValue(Edit->value());
    --PositionLock;
    e_PagePosChange();
}

void TFrame_FormulPrint::e_PagePosChange()
{
    if (PositionLock > 0)
        return;
    // The selected page is looked up again at each change, since the page set may have been
    // rebuilt since the last one.
    TPagesRec* p = FormulPrinterSheet1->GetPagesList().FindPage(FormulPrinterSheet1->GetSelectedPage());
    if (!p)
        return;
    // Back from millimetres to tenths: 12.5 becomes 125. Rounding is needed because most decimal
    // fractions are not exact in binary, and cutting off could lose a tenth. Both coordinates are
    // sent even if only one was edited.
    FormulPrinterSheet1->MovePage(
        p, QPoint(int(std::lround(e_PageLeft->value() * 10)), int(std::lround(e_PageTop->value() * 10))));
}

