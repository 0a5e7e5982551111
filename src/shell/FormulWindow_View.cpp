/*
 * Keeps the page, field and scale boxes and the thumbnail panel in step with the active view and
 * document. A choice in a box goes to m_ActiveView or m_ActiveManager, while the Sync methods
 * carry the state back into the boxes with signals blocked, so that it does not count as a new
 * choice. A negative scale means fitting to the window; list, zoom and fit buttons end in
 * storeScale, which remembers the result. The thumbnails stand in a splitter beside the pages or
 * in a window of their own, as m_IconsInForm tells, and IconsWindowDestroyed brings them back from
 * that window. Choices of layout and scale are kept through ApliParams.
 */
#include "shell/FormulWindow_Frame.h"
#include "shell/FormulWindow_Shared.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <QSet>
#include <QAbstractSpinBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include "formengine/UAliases.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/AdderGrid_Form.h"
#include "formview/AutoField_Frame.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/Notes_Form.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORFields.h"
#include "platform/Questions.h"
#include "shell/UFormFontManager.h"
#include "shell/FontDoc_Form.h"
#include "shell/UCommandImages.h"
#include "shell/Scale_Form.h"
#include "shell/SelectMainData_Form.h"
#include "shell/UFormulWindowController.h"
#include "shell/UHelpMan.h"
#include "shell/UMainFormFormul.h"
#include "shell/FormWindows_Form.h"
#include "shell/MessageBoxAnswerer.h"
#include "shell/UDataExchange.h"
#include "shell/UDataFile.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/QORError.h"
#include "platform/TempDir.h"
#include "formengine/UDataText.h"

using namespace Qt::StringLiterals;
using Questions::Button;
using namespace formulwindow;

namespace {

// Used by FillScaleList when the ScaleDefs parameter is blank; it is split at the commas, so it
// gives eight entries after the two fixed ones.
const QString kDefaultScaleDefs = u"30,50,100,125,150,200,300,400"_s;

// "12,5" for 12.5; whole numbers without decimals.
QString scaleText(double Scale)
{
    // The 'g' format drops trailing zeros, so 100 gives "100 %" and not "100,0 %". SyncScaleCombo
    // compares this text with the list entries, so the ending must stay the same as the one
    // FillScaleList adds.
    QString s = QString::number(Scale, 'g', 10);
    s.replace(u'.', FieldFormat::DecimalSeparator);
    return s + u" %"_s;
}

}   // namespace

// --- Boxes ----------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillPageList()
{
    {
        // Adding the first item to an empty combo box makes it current, which would look like a
        // chosen page. The blocker lasts until the list is complete; SyncPageCombo then selects
        // the right entry.
        const QSignalBlocker block(m_Pages);
        m_Pages->clear();
        if (m_ActiveView)
            for (int i = 0; i < m_ActiveView->PanelCount(); ++i)
                m_Pages->addItem(QString::number(m_ActiveView->GetPanel(i)->ActivePage()));
    }
    SyncPageCombo();
    m_Pages->setEnabled(m_Pages->count() > 0);
    // The previous and next buttons make sense from two pages up; they are looked up by object
    // name and passed over if absent.
    const bool several = m_Pages->count() > 1;
    for (const QString& name : {u"b_PrevPage"_s, u"b_NextPage"_s})
        if (auto* b = findChild<QToolButton*>(name))
            b->setEnabled(several);
}

// Selects the page the view reports as current. A page without an entry gives -1 from findText,
// which leaves the box with no selection.
void TFrame_FormulWindow::SyncPageCombo()
{
    if (!m_ActiveView)
        return;
    // Two guards work together: the flag makes l_PagesClick return at once, and the blocker keeps
    // the combo box from emitting signals at all.
    m_PageBoxUpdating = true;
    {
        const QSignalBlocker block(m_Pages);
        m_Pages->setCurrentIndex(m_Pages->findText(QString::number(m_ActiveView->GetCurrentPage())));
    }
    m_PageBoxUpdating = false;
}

// Scrolls the view to the page number shown in the box. The page number is the text of the entry,
// not its index, since the panels need not start at page 1.
void TFrame_FormulWindow::l_PagesClick()
{
    if (m_PageBoxUpdating || m_Pages->currentIndex() < 0 || !m_ActiveView)
        return;
    const int index = m_Pages->currentIndex();
    {
        const QSignalBlocker block(m_Pages);
        m_ActiveView->ScrollToPage(m_Pages->currentText().toInt());
        // Scrolling may lead to SyncPageCombo, which selects the page the view counts as current.
        // Putting the index back keeps the page the user picked.
        m_Pages->setCurrentIndex(index);
    }
}

namespace {
// Which fields the box leaves out (read-only, hidden, linked copies): the
// calculation may change these marks without changing the document's structure.
std::size_t listedFieldMarks(const TFormulData* Data)
{
    // Each field adds a value from 0 to 7 and the running sum is multiplied by 31, so the order of
    // fields matters: read-only then hidden gives 1*31+2 = 33, the reverse gives 2*31+1 = 63.
    // Overflow wraps, as the type is unsigned. No document gives 0.
    std::size_t marks = 0;
    if (Data)
        for (const TFormulField* f : Data->Fields())
            marks = marks * 31 + (f->ReadOnly() ? 1 : 0) + (f->Hidden() ? 2 : 0) + (f->LinkedTo() ? 4 : 0);
    return marks;
}
}   // namespace

void TFrame_FormulWindow::RefreshLists()
{
    // The page list is rebuilt when its length or the text of an entry differs from the view's
    // panels; otherwise selecting the current page is enough. Without a view this is false, and
    // FillPageList then empties the box.
    bool pagesListed = m_ActiveView && m_Pages->count() == m_ActiveView->PanelCount();
    for (int i = 0; pagesListed && i < m_Pages->count(); ++i)
        pagesListed = m_Pages->itemText(i) == QString::number(m_ActiveView->GetPanel(i)->ActivePage());
    if (!pagesListed)
        FillPageList();
    else
        SyncPageCombo();
    // Three things make the field list out of date: another document, a new structure stamp, or
    // changed marks of fields. The null test before the stamp matters, since two null documents
    // compare equal and the check goes on.
    if (m_ListedDocument != m_ActiveDocument
        || (m_ActiveDocument && m_ActiveDocument->Fields().StructureStamp() != m_ListedStamp)
        || listedFieldMarks(m_ActiveDocument) != m_ListedMarks)
        FillFieldList();
}

void TFrame_FormulWindow::FillFieldList()
{
    // Records what the list is built from, so that the next RefreshLists can tell whether it still
    // holds. A way of filling the list that skipped these three would cause needless rebuilding or
    // a stale list.
    m_ListedDocument = m_ActiveDocument;
    m_ListedStamp = m_ActiveDocument ? m_ActiveDocument->Fields().StructureStamp() : 0;
    m_ListedMarks = listedFieldMarks(m_ActiveDocument);
    {
        const QSignalBlocker block(m_Fields);
        // Clearing the box also wipes its edit text. What the user is typing is kept while the box
        // has the focus and put back at the end.
        const QString typed = m_Fields->hasFocus() ? m_Fields->currentText() : QString();
        m_Fields->clear();
        if (m_ActiveDocument) {
            TStringList names;
            m_ActiveDocument->GetFieldNames(names);
            // A switch is one position of the printed form: it is listed once, by its printed
            // number, and opens at its first option; so every entry is what the form prints.
            QList<std::pair<QString, const TFormulField*>> entries;
            // Names of switches already listed, without their option part; later options of the
            // same switch are skipped.
            QSet<QString> switches;
            qsizetype width = 0;
            for (int i = 0; i < names.Count(); ++i) {
                const auto* f = dynamic_cast<const TFormulField*>(names.Objects(i));
                QString name = names[i];
                if (f && f->Kind() == fkSwitch && !f->SubSymbol().isEmpty()) {
                    // Cuts the sub-symbol and the one character before it: a name of 45, a
                    // separator and sub-symbol 2 loses two characters and becomes 45.
                    name.chop(f->SubSymbol().size() + 1);
                    if (switches.contains(name))
                        continue;
                    switches.insert(name);
                }
                // The longest name that gets listed; the sort below pads the others to this width.
                width = std::max(width, name.size());
                entries.append({name, f});
            }
            // Padding on the left makes numbers sort by value: with width 2, " 9" comes before
            // "10", while plain text order would put "10" first. The stable sort leaves equal
            // names in the order GetFieldNames gave them.
            std::stable_sort(entries.begin(), entries.end(), [width](const auto& a, const auto& b) {
                return a.first.rightJustified(width).compare(b.first.rightJustified(width), Qt::CaseInsensitive) < 0;
            });
            // Items name their field by symbol: a reloaded definition leaves no stale field behind.
            for (const auto& [name, f] : std::as_const(entries))
                m_Fields->addItem(name, f ? QStringList{f->Symbol(), f->SubSymbol()} : QStringList());
        }
        // Adding items has made the first one current. Dropping that selection clears the edit
        // text, so the typed text must be set after it.
        m_Fields->setCurrentIndex(-1);
        m_Fields->setEditText(typed);
    }
    m_Fields->setEnabled(m_Fields->count() > 0);
}

// Looks the field up afresh from the symbol pair stored with the item. An index of -1, or an entry
// made without a field, has no such pair and gives null.
TFormulField* TFrame_FormulWindow::fieldOfItem(int Index) const
{
    const QStringList key = m_Fields->itemData(Index).toStringList();
    if (!m_ActiveDocument || key.size() != 2)
        return nullptr;
    return m_ActiveDocument->FindField(key[0], key[1]);
}

// Shows the field being edited in the box, and does nothing while no editor is open. If no entry
// matches, the index is -1 and the box shows no selection.
void TFrame_FormulWindow::SyncFieldCombo()
{
    if (!EditorOpen())
        return;
    TFormulField* edited = m_ActiveManager->GetEditedField();
    int found = -1;
    for (int i = 0; i < m_Fields->count() && found < 0; ++i) {
        const TFormulField* item = fieldOfItem(i);
        // Any option of a switch shows the switch's one entry.
        if (item == edited
            || (item && edited && item->Kind() == fkSwitch && edited->Kind() == fkSwitch
                && item->Symbol() == edited->Symbol()))
            found = i;
    }
    // Blocked because a selection made here follows the editor; it must not be taken for a choice
    // that sends the editor to a field.
    const QSignalBlocker block(m_Fields);
    m_Fields->setCurrentIndex(found);
}

void TFrame_FormulWindow::l_FieldsEnter(Qt::FocusReason Reason)
{
    m_FieldBoxText = m_Fields->currentText();
    // Reached with the keyboard the choice is made there too: the list opens.
    if (Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason || Reason == Qt::ShortcutFocusReason)
        QTimer::singleShot(0, m_Fields, [box = QPointer<QComboBox>(m_Fields)] {
            // The popup opens from a zero timer, after the current focus event is done. By then
            // the focus may have moved on, so the list opens just when the focus is still inside
            // the box.
            if (box && box->isAncestorOf(box->window()->focusWidget())) {
                box->showPopup();
                // The list takes the focus from the box's text, which forgets its selection:
                // the number typed next must replace the position shown, not add to it.
                box->lineEdit()->selectAll();
            }
        });
}

// Enter, on the main keys or the keypad, goes to the typed or highlighted field and closes the
// list. Returns true when it has dealt with the key, false for other keys.
bool TFrame_FormulWindow::l_FieldsKeyPress(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    m_FieldBoxText = m_Fields->currentText();
    GoToChosenField();
    m_Fields->hidePopup();
    return true;
}

void TFrame_FormulWindow::l_FieldsClick()
{
    // m_IgnoreFieldClick swallows one click: whether or not it was set, it is cleared below, so
    // the next click works again.
    if (m_Fields->currentIndex() >= 0 && !m_IgnoreFieldClick)
        GoToChosenField();
    m_IgnoreFieldClick = false;
}

void TFrame_FormulWindow::GoToChosenField()
{
    if (!m_ActiveManager)
        return;
    // The text decides, not the current index, because the box can be typed in. By default
    // findText wants the whole text with the same case.
    const int i = m_Fields->findText(m_Fields->currentText());
    TFormulField* field = i >= 0 ? fieldOfItem(i) : nullptr;
    // Text that names no field ends the editing instead of leaving the editor on the previous
    // field.
    if (!field) {
        m_ActiveManager->StopEdit();
        return;
    }
    {
        const QSignalBlocker block(m_Fields);
        m_Fields->setCurrentIndex(i);
    }
    // A field on a page scrolled out of sight is brought into the view first.
    const int page = field->GetPage() != 0 ? field->GetPage()
                                           : (field->SourceElement() ? field->SourceElement()->Page : 0);
    // The page comes from the field itself or, when that is 0, from its source element. A page
    // that shows even in part is left where it is; the view scrolls when the panel and the
    // viewport have nothing in common.
    if (TFormulPanel* panel = m_ActiveView->FindPanelByPage(page);
        panel && !panel->BoundsRect().intersects(m_ActiveView->viewport()->rect()))
        m_ActiveView->ScrollToPage(page);
    // If going to the field fails, the focus returns to the editor that is open, if there is one,
    // and the exception goes on to the caller. The manager is tested again because the call may
    // have changed it.
    try {
        m_ActiveManager->GoToField(field->Symbol(), field->SubSymbol());
    } catch (...) {
        if (m_ActiveManager && m_ActiveManager->Editor())
            m_ActiveManager->Editor()->SetFocus();
        throw;
    }
}

// Applies the chosen entry: 0 fits to the window, 1 asks for a free value, and from 2 on the value
// is read from the entry's text. With no entry selected nothing happens.
void TFrame_FormulWindow::l_ScaleClick()
{
    if (m_ScaleBoxUpdating || !m_ActiveView)
        return;
    const int item = m_Scale->currentIndex();
    double scale = m_ActiveView->Scale();
    if (item == 0) {
        scale = TFormulScrollBox::FitScale;
        m_AdjustW->setChecked(true);
    } else if (item == 1) {
        m_AdjustW->setChecked(false);
        scale = m_CustomScale;
        // OnAskScale, when set, takes the place of the dialog. Either one receives the last free
        // value and puts the new one in the same variable.
        const bool ok = OnAskScale ? OnAskScale(scale) : AskScale(scale, m_Scale);
        if (!ok) {
            // Cancelled: the list and the tick of m_AdjustW, cleared above, are set again from the
            // scale the view still has.
            SyncScaleCombo();
            return;
        }
        m_CustomScale = -2;   // the item shows the value again even when it did not change
        SetCustomScale(scale);
        ApliParams()->SetParam(u"UserScale"_s, scale);
        // An answer of 0 leaves the view at its present scale. It is stored as UserScale all the
        // same, and FillScaleList turns a stored 0 into 100.
        if (scale == 0)
            scale = m_ActiveView->Scale();
    } else if (item > 1) {
        m_AdjustW->setChecked(false);
        QString text = m_Scale->itemText(item);
        // Removes the space and the percent sign, so "12,5 %" becomes "12,5" and then, with a dot,
        // the number 12.5. Text that is no number keeps the present scale.
        text.chop(2);
        bool ok = false;
        const double v = text.replace(FieldFormat::DecimalSeparator, u'.').toDouble(&ok);
        scale = ok ? v : m_ActiveView->Scale();
    } else {
        return;
    }
    m_ActiveView->SetScale(scale);
    // The scale is read back from the view, so what is remembered is what the view holds after
    // SetScale.
    storeScale(m_ActiveView->Scale());
    SyncScaleCombo();
    UpdateThumbnails();
    FocusView();
}

void TFrame_FormulWindow::storeScale(double Scale)
{
    // The scale is remembered for the form's own symbol when BeginDocScaleId is 3; LastScale is
    // written in either case.
    if (paramInt(u"BeginDocScaleId"_s) == 3 && m_ActiveDocument)
        ApliParams()->SetParam(DocScaleKey(m_ActiveDocument->FormSymbol()), Scale);
    ApliParams()->SetParam(u"LastScale"_s, Scale);
}

// Selects the entry that stands for the view's scale. Listed percentages are tried first by their
// text, then the free scale by its exact value; a scale matching neither leaves no selection. At
// 150 an entry "150 %" wins even if the free scale is also 150.
void TFrame_FormulWindow::SyncScaleCombo()
{
    if (!m_ActiveView)
        return;
    // l_ScaleClick returns while this flag is set, so that selecting an entry here does not set
    // the scale again.
    m_ScaleBoxUpdating = true;
    const QSignalBlocker block(m_Scale);
    const double s = m_ActiveView->Scale();
    int item = -1;
    if (s < 0)
        item = 0;
    else {
        for (int i = 2; i < m_Scale->count() && item < 0; ++i)
            if (m_Scale->itemText(i) == scaleText(s))
                item = i;
        if (item < 0 && s == m_CustomScale)
            item = 1;
    }
    // Chosen, the free scale shows its value.
    if (item == 1)
        m_Scale->setItemText(1, QString::number(m_CustomScale, 'f', 1).replace(u'.', FieldFormat::DecimalSeparator) + u" %"_s);
    m_Scale->setCurrentIndex(item);
    // The fit button follows the view's scale, not the selected entry, so it is right even when no
    // entry matches.
    m_AdjustW->setChecked(s < 0);
    m_ScaleBoxUpdating = false;
}

// Brings the thumbnails in line with the active document and marks on each the part of the page
// now seen in the main view.
void TFrame_FormulWindow::UpdateThumbnails()
{
    const bool shown = m_IconPanel->isVisible() && m_IconPanel->width() > 0;
    if (!shown) {
        // Hidden thumbnails hold no document. When they are shown again the documents differ, and
        // the panels are built anew below.
        m_IconWindow->SetFormulData(nullptr);
        return;
    }
    // Panels are set up just when the document changes. Later calls, such as those made on
    // scrolling, skip this and update the frames alone.
    if (m_IconWindow->FormulData() != m_ActiveDocument) {
        m_IconWindow->SetFormulData(m_ActiveDocument);
        if (m_ActiveDocument) {
            if (m_ActiveDocument->Active())
                m_IconWindow->CreatePanels(false);
            m_IconWindow->SetAALevel(2);
            m_IconWindow->SetScale(TFormulScrollBox::FitScale);
            m_IconWindow->RepaintPanels();
        }
    }
    for (int i = 0; i < m_IconWindow->PanelCount(); ++i) {
        TFormulPanel* thumb = m_IconWindow->GetPanel(i);
        // Starts as a null rectangle; without an active view it is passed on like that.
        QRect r;
        if (m_ActiveView)
            m_ActiveView->GetVisiblePageRect(m_ActiveView->FindPanelByPage(thumb->ActivePage()), r);
        thumb->SetFrameRect(r);
    }
}

void TFrame_FormulWindow::viewScrolled()
{
    UpdateThumbnails();
    ResetFieldBalloon();
    SyncPageCombo();
}

// --- View -------------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillScaleList()
{
    {
        const QSignalBlocker block(m_Scale);
        m_Scale->clear();
        const double user = paramDouble(u"UserScale"_s);
        m_CustomScale = -2;   // makes the next call store its value
        // The list is empty at this point, so SetCustomScale stores the value without writing a
        // text into the free entry.
        SetCustomScale(user);
        if (m_CustomScale == 0)
            SetCustomScale(100);
        QString defs = param(u"ScaleDefs"_s).toString();
        if (defs.trimmed().isEmpty())
            defs = kDefaultScaleDefs;
        TStringList items;
        items.SetCommaText(defs);
        // The two fixed entries must stay at positions 0 and 1: l_ScaleClick, SyncScaleCombo and
        // the zoom methods address them by index, and the percentages start at 2.
        m_Scale->addItem(u"Dopasuj"_s);
        // The free scale reads as a question until a view stands at it.
        m_Scale->addItem(u"Dowolna"_s);
        for (int i = 0; i < items.Count(); ++i)
            if (!items[i].trimmed().isEmpty())
                m_Scale->addItem(ScaleTextToLocal(items[i]) + u" %"_s);
    }
    SyncScaleCombo();
}

void TFrame_FormulWindow::l_ScaleDropDown()
{
    // Choosing the free scale again asks for a new value: the list says so.
    if (m_Scale->currentIndex() == 1) {
        // Changing the text of the current entry must not be taken for choosing it.
        const QSignalBlocker block(m_Scale);
        m_Scale->setItemText(1, u"Dowolna"_s);
    }
}

// Keeps the free scale and writes it into entry 1 with one decimal: 110 reads "110,0 %" where the
// decimal separator is a comma. An equal value returns at once, so callers that need the text
// written again first set m_CustomScale to -2.
void TFrame_FormulWindow::SetCustomScale(double Scale)
{
    if (Scale == m_CustomScale)
        return;
    m_CustomScale = Scale;
    if (m_Scale->count() > 1) {
        const QSignalBlocker block(m_Scale);
        const int sel = m_Scale->currentIndex();
        m_Scale->setItemText(1, QString::number(Scale, 'f', 1).replace(u'.', FieldFormat::DecimalSeparator) + u" %"_s);
        m_Scale->setCurrentIndex(sel);
    }
}

void TFrame_FormulWindow::b_ZoomInClick()
{
    zoomStep(1);
}

void TFrame_FormulWindow::b_ZoomOutClick()
{
    zoomStep(-1);
}

// Zooms by ScaleStep, 15 if the parameter is not set, with the sign of Direction. The scale
// reached becomes the free scale, though UserScale is not written, so it lasts until the list is
// next filled.
void TFrame_FormulWindow::zoomStep(int Direction)
{
    auto selectFree = [this] {
        const QSignalBlocker block(m_Scale);
        m_Scale->setCurrentIndex(1);
    };
    selectFree();
    if (!m_ActiveView)
        return;
    m_ActiveView->ZoomBy(Direction * paramDouble(u"ScaleStep"_s, 15));
    SetCustomScale(m_ActiveView->Scale());
    storeScale(m_ActiveView->Scale());
    // Selected once more, since zooming may have moved the selection in the meantime.
    selectFree();
    UpdateThumbnails();
    m_AdjustW->setChecked(false);
    FocusView();
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::b_AdjustWClick()
{
    // Rebuilding the list brings the free entry back to its question text and the free scale back
    // to the stored UserScale. It also selects by the old scale, which is why entry 0 is selected
    // by hand afterwards.
    FillScaleList();
    {
        const QSignalBlocker block(m_Scale);
        m_Scale->setCurrentIndex(0);
    }
    if (!m_ActiveView)
        return;
    m_ActiveView->SetScale(TFormulScrollBox::FitScale);
    storeScale(m_ActiveView->Scale());
    UpdateThumbnails();
    m_AdjustW->setChecked(true);
    FocusView();
}

void TFrame_FormulWindow::b_PrevPageClick()
{
    // On the first page, or with nothing selected, the index is 0 or -1 and there is nowhere to go
    // back to.
    if (m_Pages->currentIndex() > 0) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() - 1);
        // Setting the index from code does not emit the combo box's activated signal, so the page
        // handler is called directly.
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::b_NextPageClick()
{
    // With nothing selected the index is -1 and the step leads to the first page; in an empty box
    // -1 is not below -1, so nothing happens.
    if (m_Pages->currentIndex() < m_Pages->count() - 1) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() + 1);
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::SetColCount(int Value)
{
    // Values below 1 count as one column. This sets the number and the ticks; m_2ColsClick is what
    // passes it on to the view.
    m_ColCount = std::max(1, Value);
    m_ColCountButton->setChecked(m_ColCount > 1);
    Command(TCommandId::TwoCols)->setChecked(m_ColCount > 1);
}

void TFrame_FormulWindow::m_2ColsClick()
{
    const bool two = Command(TCommandId::TwoCols)->isChecked();
    SetColCount(two ? 2 : 1);
    if (m_ActiveView) {
        m_ActiveView->SetColCount(m_ColCount);
        // When fitting to the window the panels are rescaled before they are arranged, so that the
        // arrangement works with their new sizes.
        if (m_ActiveView->Scale() < 0)
            m_ActiveView->RescalePanels(0);
        m_ActiveView->ArrangePanels();
    }
    UpdateThumbnails();
    FocusView();
    ApliParams()->SetParam(u"ColCount"_s, m_ColCount);
}

void TFrame_FormulWindow::LoadIconsSettings()
{
    // The size is read first because ShowIcons may size the panel from it. The panel's place in
    // the frame or in a window is settled before SetIconsPos, which treats the two differently.
    m_IconsSize = QSize(paramInt(u"IconsWidth"_s, 105), paramInt(u"IconsHeight"_s, 421));
    ApliParams()->SetParamDefault(u"IconsVisible"_s, true);
    ApliParams()->SetParamDefault(u"FieldsHints"_s, true);
    ShowIcons(paramBool(u"IconsVisible"_s, true));
    SetIconsInWindow(paramBool(u"IconsInForm"_s, false));
    SetIconsPos(paramInt(u"IconsPos"_s, 1));
    SetFieldsHints(paramBool(u"FieldsHints"_s, true));
}

// Gives the panel its remembered thickness and the pages the rest: with 1000 in all and a width of
// 105, the pages get 895. The pages keep at least 1 when the space is too small. Does nothing
// while the panel is outside the splitter.
void TFrame_FormulWindow::sizeIconPanel()
{
    if (m_IconsInForm || m_IconSplitter->indexOf(m_IconPanel) < 0)
        return;
    QList<int> sizes = m_IconSplitter->sizes();
    if (sizes.size() != 2)
        return;
    const bool portrait = m_IconSplitter->orientation() == Qt::Horizontal;
    const int thick = portrait ? m_IconsSize.width() : m_IconsSize.height();
    const int panelIndex = m_IconSplitter->indexOf(m_IconPanel);
    const int total = sizes[0] + sizes[1];
    sizes[panelIndex] = thick;
    sizes[1 - panelIndex] = std::max(total - thick, 1);
    m_IconSplitter->setSizes(sizes);
}

// Sets the ticks of the button, the command and the two hide items, which are ticked when the
// thumbnails are hidden. The panel itself is touched just when its state differs from the one
// asked for.
void TFrame_FormulWindow::ShowIcons(bool Visible)
{
    m_IconsButton->setChecked(Visible);
    Command(TCommandId::Icons)->setChecked(Visible);
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide0"_s))
        hide->setChecked(!Visible);
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide1"_s))
        hide->setChecked(!Visible);
    if (Visible && !IconsVisible()) {
        // The panel is shown and placed in the splitter before it is sized, since sizeIconPanel
        // needs it to be there.
        m_IconPanel->show();
        SetIconsPos(m_IconsPos);
        sizeIconPanel();
        if (m_IconsInForm && m_IconsWindow)
            m_IconsWindow->SetVisible(true);
        UpdateThumbnails();
    } else if (!Visible && IconsVisible()) {
        if (m_IconsWindow)
            m_IconsWindow->SetVisible(false);
        // The size is taken before hiding, for the next time the panel is shown. In its own window
        // the panel's size says nothing about the splitter, so it is not kept.
        if (!m_IconsInForm && m_IconPanel->width() > 0 && m_IconPanel->height() > 0)
            m_IconsSize = m_IconPanel->size();
        m_IconPanel->hide();
        UpdateThumbnails();
    }
}

// Uses isHidden, which tells whether the panel itself was hidden, because isVisible is also false
// while the main window is not yet shown. A panel squeezed to nothing in the splitter counts as
// not visible.
bool TFrame_FormulWindow::IconsVisible() const
{
    if (m_IconsInForm)
        return m_IconsWindow && m_IconsWindow->Active() && m_IconsWindow->Visible() && !m_IconPanel->isHidden();
    return !m_IconPanel->isHidden() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
}

// Positions are 1 left, 2 top, 3 right and 4 bottom; 0 is taken as 1, and other values arrange
// nothing. Left and right make a column of thumbnails, top and bottom a row.
void TFrame_FormulWindow::SetIconsPos(int Pos)
{
    m_IconsPos = Pos == 0 ? 1 : Pos;
    if (m_Destroying || m_IconsPos < 1 || m_IconsPos > 4)
        return;
    const bool portrait = m_IconsPos == 1 || m_IconsPos == 3;
    const bool first = m_IconsPos == 1 || m_IconsPos == 2;
    TForm_UniversalForm* window = m_IconsInForm && m_IconsWindow ? m_IconsWindow->Form() : nullptr;
    // insertWidget moves a widget already in the splitter and takes over one from elsewhere, so
    // with the thumbnails in their own window it would pull the panel out. For position 3 the
    // splitter is horizontal and the panel comes second.
    if (!m_IconsInForm) {
        m_IconSplitter->setOrientation(portrait ? Qt::Horizontal : Qt::Vertical);
        m_IconSplitter->insertWidget(first ? 0 : 1, m_IconPanel);
    }
    m_IconWindow->SetDistancePanels(portrait ? 15 : 10);
    m_IconWindow->SetPagesArrange(portrait ? pa_TopToDown : pa_LeftToRight);
    m_IconWindow->SetScale(TFormulScrollBox::FitScale);
    m_IconWindow->ArrangePanels();
    // In the order of the positions, so that position 3 finds IconRight at index 2. The popup
    // names below follow the same order.
    const TCommandId positions[]{TCommandId::IconLeft, TCommandId::IconTop, TCommandId::IconRight,
                                 TCommandId::IconBottom};
    Command(positions[m_IconsPos - 1])->setChecked(true);
    const QStringList popup{u"pmIcon_Left"_s, u"pmIcon_Top"_s, u"pmIcon_Right"_s, u"pmIcon_bottom"_s};
    for (int i = 0; i < popup.size(); ++i)
        if (auto* a = findChild<QAction*>(popup[i]))
            a->setChecked(i == m_IconsPos - 1);
    if (auto* a = findChild<QAction*>(u"pm_Portrait"_s))
        a->setChecked(portrait);
    if (auto* a = findChild<QAction*>(u"pm_Landscape"_s))
        a->setChecked(!portrait);
    // A window of its own turns with its thumbnails: tall for a column, wide for a row.
    if (window) {
        // Swaps width and height when the shape does not suit: a window of 120 by 500 turned to a
        // row becomes 500 by 120. One already wide enough stays as it is.
        const QSize size = window->size();
        if ((portrait && size.width() > size.height()) || (!portrait && size.height() > size.width()))
            window->resize(size.height(), size.width());
    }
}

// Moves the thumbnails into a window of their own or back. Going out, the window is prepared and
// then activated; coming back, its form is destroyed and IconsWindowDestroyed returns the panel to
// the frame.
void TFrame_FormulWindow::SetIconsInWindow(bool InWindow)
{
    Command(TCommandId::ToWindow)->setChecked(InWindow);
    if (InWindow == m_IconsInForm)
        return;
    // Read before m_IconsInForm changes, since IconsVisible judges by different things in the two
    // states.
    const bool visible = IconsVisible();
    m_IconsInForm = InWindow;
    if (m_IconsWindow)
        m_IconsWindow->SetVisible(visible);
    if (InWindow) {
        if (!m_IconsWindow)
            m_IconsWindow = new TUniversalForm(this);
        // The limit on the panel's size suits the splitter but would hold the window back; it is
        // kept here and restored by IconsWindowDestroyed.
        m_IconsMaxSize = m_IconPanel->maximumSize();
        m_IconPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        TStringList placement;
        placement.SetCommaText(param(u"IconsForm"_s).toString());
        const auto at = [&placement](const QString& Key) { return placement.Values(Key).toInt(); };
        // The saved place is a text such as "FL=10,FT=20,FW=300,FH=500". It is used when both
        // width and height are other than 0; a value that is no number counts as 0.
        if (at(u"FW"_s) != 0 && at(u"FH"_s) != 0) {
            m_IconsWindow->SetFormLeft(at(u"FL"_s));
            m_IconsWindow->SetFormTop(at(u"FT"_s));
            m_IconsWindow->SetFormWidth(at(u"FW"_s));
            m_IconsWindow->SetFormHeight(at(u"FH"_s));
            m_IconsWindow->SetUsePosition(true);
        } else if (!m_IconPanel->isHidden() && m_IconPanel->width() > 0) {
            // Placed first beside the pages, as big as the panel was.
            const QPoint corner = mapToGlobal(QPoint(0, 0));
            m_IconsWindow->SetFormLeft(corner.x());
            m_IconsWindow->SetFormTop(corner.y());
            m_IconsWindow->SetFormWidth(m_IconPanel->width());
            m_IconsWindow->SetFormHeight(m_IconPanel->height());
            m_IconsWindow->SetUsePosition(true);
        }
        m_IconsWindow->SetVisible(visible);
        m_IconsWindow->SetChildControl(m_IconPanel);
        m_IconsWindow->SetParent(window());
        UpdateIconsWindowCaption();
        // Both handlers are set before SetActive, so that they are in place when the form is
        // created.
        m_IconsWindow->OnCreateForm = [this](TUniversalForm* Sender) { IconsWindowCreated(Sender); };
        m_IconsWindow->OnDestroyForm = [this](TUniversalForm* Sender) { IconsWindowDestroyed(Sender); };
        // Forgets the rectangle of an earlier window, so that it cannot be saved as the place of
        // this one.
        m_IconsFormRect = QRect();
        m_IconsWindow->SetActive(true);
        // Where the window stood is read while it still stands.
        if (TForm_UniversalForm* form = m_IconsWindow->Form()) {
            // The handler the form already had is moved into the new one and called after the
            // rectangle is taken, so replacing it does not lose its work.
            form->OnDestroying = [this, form, going = std::move(form->OnDestroying)] {
                m_IconsFormRect = QRect(form->pos(), form->size());
                if (going)
                    going();
            };
        }
        SetIconsPos(m_IconsPos);
    } else if (m_IconsWindow) {
        // The form is deleted directly when there is one; otherwise there is just the inactive
        // holder to switch off.
        if (m_IconsWindow->Form())
            delete m_IconsWindow->Form();
        else
            m_IconsWindow->SetActive(false);
    }
    if (m_Destroying)
        return;
    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    m_IconsButton->setChecked(IconsVisible());
}

void TFrame_FormulWindow::SetIconsWindowCaption(const QString& Text)
{
    if (m_IconsWindow)
        m_IconsWindow->SetCaption(Text);
}

void TFrame_FormulWindow::UpdateIconsWindowCaption()
{
    QWidget* form = window();
    // A frame that is itself the top window gives the bare caption; inside another window, that
    // window's title is added.
    SetIconsWindowCaption(form && form != this ? u"Miniaturki - "_s + form->windowTitle() : u"Miniaturki"_s);
}

void TFrame_FormulWindow::IconsWindowCreated(TUniversalForm* Sender)
{
    if (TForm_UniversalForm* form = Sender->Form())
        form->setSizeGripEnabled(true);
}

// Gives the panel back its size limit, saves where the window stood and puts the thumbnails beside
// the pages again. While the frame is being destroyed it stops after the saving, because the
// widgets used further on may be going as well.
void TFrame_FormulWindow::IconsWindowDestroyed(TUniversalForm* Sender)
{
    m_IconPanel->setMaximumSize(m_IconsMaxSize.isValid() ? m_IconsMaxSize : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    if (!m_IconsFormRect.isEmpty()) {
        // Written in the form SetIconsInWindow reads back. An empty rectangle means that no place
        // was taken, and the saved one stays.
        ApliParams()->SetParam(u"IconsForm"_s, u"FL=%1,FT=%2,FW=%3,FH=%4"_s.arg(m_IconsFormRect.left())
                                                   .arg(m_IconsFormRect.top())
                                                   .arg(m_IconsFormRect.width())
                                                   .arg(m_IconsFormRect.height()));
        m_IconsFormRect = QRect();
    }
    if (m_IconsWindow == Sender) {
        m_IconsWindow = nullptr;
        // The sender is still running its own handler and is asked once more below, so it is
        // deleted later from the event loop.
        Sender->deleteLater();
    }
    if (m_Destroying)
        return;
    // The panel is back in the frame: it takes its place beside the pages, shown
    // as the thumbnails were shown in their window.
    const bool shown = Sender->Visible();
    // Must come before SetIconsPos and sizeIconPanel, which leave the splitter alone as long as
    // this is set.
    m_IconsInForm = false;
    Command(TCommandId::ToWindow)->setChecked(false);
    SetIconsPos(m_IconsPos);
    sizeIconPanel();
    ShowIcons(shown);
    UpdateThumbnails();
    ApliParams()->SetParam(u"IconsInForm"_s, false);
}

QMenu* TFrame_FormulWindow::IconsPopupMenu() const
{
    return m_IconsInForm ? m_PopupIconWindowMenu : m_PopupIconMenu;
}

void TFrame_FormulWindow::showIconsMenu(QWidget* Over, const QPoint& P)
{
    IconsPopupMenu()->popup(Over->mapToGlobal(P));
}

void TFrame_FormulWindow::iconsPosChosen(int Pos)
{
    SetIconsPos(Pos);
    // Saves the position as SetIconsPos has kept it, not the argument, so a 0 is stored as 1.
    ApliParams()->SetParam(u"IconsPos"_s, m_IconsPos);
}

void TFrame_FormulWindow::iconsToWindowChosen(bool InWindow)
{
    SetIconsInWindow(InWindow);
    ApliParams()->SetParam(u"IconsInForm"_s, m_IconsInForm);
}

void TFrame_FormulWindow::buildIconMenus()
{
    m_PopupIconMenu = new QMenu(this);
    m_PopupIconMenu->setObjectName(u"PopupIconMenu"_s);
    m_PopupIconWindowMenu = new QMenu(this);
    m_PopupIconWindowMenu->setObjectName(u"PopupIconWindowMenu"_s);
    // The items act after the menu has closed: one of them takes away the window it was opened over.
    auto item = [this](QMenu* Menu, const QString& Name, const QString& Caption, auto Handler) {
        // The frame is the parent, so that findChild in ShowIcons and SetIconsPos reaches the
        // items by the names given here. Renaming one would leave its tick unchanged without an
        // error.
        auto* a = new QAction(Caption, this);
        a->setObjectName(Name);
        Menu->addAction(a);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, Handler, Qt::QueuedConnection);
        return a;
    };
    auto hide = [this] {
        // The item is ticked while hidden: clicking it shows or hides as its tick was.
        Command(TCommandId::Icons)->setChecked(!IconsVisible());
        ShowIcons(!IconsVisible());
        // Asked again after ShowIcons, so the new state is saved.
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    };
    // The group is exclusive: ticking one position clears the others.
    auto* group = new QActionGroup(this);
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Left"_s, u"Z lewej"_s, [this] { iconsPosChosen(1); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Right"_s, u"Z prawej"_s, [this] { iconsPosChosen(3); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Top"_s, u"U góry"_s, [this] { iconsPosChosen(2); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_bottom"_s, u"U dołu"_s, [this] { iconsPosChosen(4); }));
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_ToWindow"_s, u"W osobnym oknie"_s, [this] {
        // Shown first, because SetIconsInWindow carries the present visibility over to the new
        // window.
        ShowIcons(true);
        iconsToWindowChosen(true);
    })->setCheckable(false);
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_IconsHide0"_s, u"Ukryj"_s, hide);

    auto* turn = new QActionGroup(this);
    // In a window just the direction counts, so 1 and 2 stand for column and row. The number is
    // saved as the position all the same: a panel that was on the right and is set upright here
    // comes back on the left.
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Portrait"_s, u"Pionowo"_s, [this] { iconsPosChosen(1); }));
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Landscape"_s, u"Poziomo"_s, [this] { iconsPosChosen(2); }));
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsInFormul"_s, u"Razem z formularzem"_s, [this] {
        ShowIcons(true);
        iconsToWindowChosen(false);
    })->setCheckable(false);
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsHide1"_s, u"Ukryj"_s, hide);

    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_IconWindow, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { showIconsMenu(m_IconWindow->viewport(), P); });
}

// An open editor with a control gets the focus before the view, so that using a toolbar or a box
// does not interrupt typing into a field.
void TFrame_FormulWindow::FocusView()
{
    if (EditorOpen() && m_ActiveManager->Editor()->Control()) {
        m_ActiveManager->Editor()->SetFocus();
        return;
    }
    if (m_ActiveView && m_ActiveView->isVisible())
        m_ActiveView->setFocus();
}

void TFrame_FormulWindow::viewCommand(int Code)
{
    switch (Code) {
    case 7:
        // Sets both ticks from the actual state, undoing what a click may have changed on the
        // buttons themselves.
        m_ColCountButton->setChecked(m_ColCount > 1);
        m_IconsButton->setChecked(IconsVisible());
        break;
    case 8:
        UpdateThumbnails();
        break;
    case 5:
        if (EditorOpen()) {
            // AdderFieldExec reports through this flag; the result is not needed here.
            bool handled = false;
            AdderFieldExec(CurrentField(), handled);
        }
        break;
    case 10:
        if (EditorOpen())
            m_ActiveManager->Editor()->UpdateToolbar();
        break;
    default:
        break;
    }
}
