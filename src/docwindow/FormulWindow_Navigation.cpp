#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/FormulWindow_Shared.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORFields.h"
#include "docwindow/Scale_Form.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;
using namespace formulwindow;

namespace {

const QString kDefaultScaleDefs = u"30,50,100,125,150,200,300,400"_s;

// "12,5" for 12.5; whole numbers without decimals.
QString scaleText(double Scale)
{
    QString s = QString::number(Scale, 'g', 10);
    s.replace(u'.', FieldFormat::DecimalSeparator);
    return s + u" %"_s;
}

}   // namespace

// --- Boxes ----------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillPageList()
{
    {
        const QSignalBlocker block(m_Pages);
        m_Pages->clear();
        if (m_ActiveView)
            for (int i = 0; i < m_ActiveView->PanelCount(); ++i)
                m_Pages->addItem(QString::number(m_ActiveView->GetPanel(i)->ActivePage()));
    }
    SyncPageCombo();
    m_Pages->setEnabled(m_Pages->count() > 0);
    const bool several = m_Pages->count() > 1;
    // Searched in their own bar only: the window holds every document's view, and this
    // runs for each document a large set activates while it opens.
    for (const QString& name : {u"b_PrevPage"_s, u"b_NextPage"_s})
        if (auto* b = m_Pages->parentWidget()->findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly))
            b->setEnabled(several);
}

void TFrame_FormulWindow::SyncPageCombo()
{
    if (!m_ActiveView)
        return;
    m_PageBoxUpdating = true;
    {
        const QSignalBlocker block(m_Pages);
        m_Pages->setCurrentIndex(m_Pages->findText(QString::number(m_ActiveView->GetCurrentPage())));
    }
    m_PageBoxUpdating = false;
}

void TFrame_FormulWindow::l_PagesClick()
{
    if (m_PageBoxUpdating || m_Pages->currentIndex() < 0 || !m_ActiveView)
        return;
    const int index = m_Pages->currentIndex();
    {
        const QSignalBlocker block(m_Pages);
        m_ActiveView->ScrollToPage(m_Pages->currentText().toInt());
        m_Pages->setCurrentIndex(index);
    }
}

namespace {
// Which fields the box leaves out (read-only, hidden, linked copies): the
// calculation may change these marks without changing the document's structure.
std::size_t listedFieldMarks(const TFormulData* Data)
{
    std::size_t marks = 0;
    if (Data)
        for (const TFormulField* f : Data->Fields())
            marks = marks * 31 + (f->ReadOnly() ? 1 : 0) + (f->Hidden() ? 2 : 0) + (f->LinkedTo() ? 4 : 0);
    return marks;
}
}   // namespace

void TFrame_FormulWindow::RefreshLists()
{
    bool pagesListed = m_ActiveView && m_Pages->count() == m_ActiveView->PanelCount();
    for (int i = 0; pagesListed && i < m_Pages->count(); ++i)
        pagesListed = m_Pages->itemText(i) == QString::number(m_ActiveView->GetPanel(i)->ActivePage());
    if (!pagesListed)
        FillPageList();
    else
        SyncPageCombo();
    if (m_ListedDocument != m_ActiveDocument
        || (m_ActiveDocument && m_ActiveDocument->Fields().StructureStamp() != m_ListedStamp)
        || listedFieldMarks(m_ActiveDocument) != m_ListedMarks)
        FillFieldList();
}

void TFrame_FormulWindow::FillFieldList()
{
    m_ListedDocument = m_ActiveDocument;
    m_ListedStamp = m_ActiveDocument ? m_ActiveDocument->Fields().StructureStamp() : 0;
    m_ListedMarks = listedFieldMarks(m_ActiveDocument);
    {
        const QSignalBlocker block(m_Fields);
        const QString typed = m_Fields->hasFocus() ? m_Fields->currentText() : QString();
        m_Fields->clear();
        if (m_ActiveDocument) {
            TStringList names;
            m_ActiveDocument->GetFieldNames(names);
            // A switch is one position of the printed form: it is listed once, by its printed
            // number, and opens at its first option; so every entry is what the form prints.
            QList<std::pair<QString, const TFormulField*>> entries;
            QSet<QString> switches;
            qsizetype width = 0;
            for (int i = 0; i < names.Count(); ++i) {
                const auto* f = dynamic_cast<const TFormulField*>(names.Objects(i));
                QString name = names[i];
                if (f && f->Kind() == fkSwitch && !f->SubSymbol().isEmpty()) {
                    name.chop(f->SubSymbol().size() + 1);
                    if (switches.contains(name))
                        continue;
                    switches.insert(name);
                }
                width = std::max(width, name.size());
                entries.append({name, f});
            }
            std::stable_sort(entries.begin(), entries.end(), [width](const auto& a, const auto& b) {
                return a.first.rightJustified(width).compare(b.first.rightJustified(width), Qt::CaseInsensitive) < 0;
            });
            // Items name their field by symbol: a reloaded definition leaves no stale field behind.
            for (const auto& [name, f] : std::as_const(entries))
                m_Fields->addItem(name, f ? QStringList{f->Symbol(), f->SubSymbol()} : QStringList());
        }
        m_Fields->setCurrentIndex(-1);
        m_Fields->setEditText(typed);
    }
    m_Fields->setEnabled(m_Fields->count() > 0);
}

TFormulField* TFrame_FormulWindow::fieldOfItem(int Index) const
{
    const QStringList key = m_Fields->itemData(Index).toStringList();
    if (!m_ActiveDocument || key.size() != 2)
        return nullptr;
    return m_ActiveDocument->FindField(key[0], key[1]);
}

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
    const QSignalBlocker block(m_Fields);
    m_Fields->setCurrentIndex(found);
}

void TFrame_FormulWindow::l_FieldsEnter(Qt::FocusReason Reason)
{
    m_FieldBoxText = m_Fields->currentText();
    // Reached with the keyboard the choice is made there too: the list opens.
    if (Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason || Reason == Qt::ShortcutFocusReason) {
        // What is typed from here on is the number the user means.
        m_Fields->lineEdit()->setModified(false);
        QTimer::singleShot(0, m_Fields, [box = QPointer<QComboBox>(m_Fields)] {
            if (box && box->isAncestorOf(box->window()->focusWidget())) {
                box->showPopup();
                // The list takes the focus from the box's text, which forgets its selection:
                // the number typed next must replace the position shown, not add to it; but
                // digits typed before the list opened are the start of that number.
                if (!box->lineEdit()->isModified())
                    box->lineEdit()->selectAll();
            }
        });
    }
}

void TFrame_FormulWindow::l_FieldsChange()
{
    if (m_Fields->view()->isVisible() || !m_Fields->isAncestorOf(QApplication::focusWidget()))
        return;
    if (!m_FieldsTyping) {
        m_FieldsTyping = new QListView(this);
        m_FieldsTyping->setObjectName(u"l_FieldsTyping"_s);
        // Shown as a tip is: over the window, never active, never with the keyboard.
        m_FieldsTyping->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_FieldsTyping->setAttribute(Qt::WA_ShowWithoutActivating);
        m_FieldsTyping->setFocusPolicy(Qt::NoFocus);
        m_FieldsTyping->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_FieldsTyping->setModel(m_Fields->model());
        m_FieldsTyping->setModelColumn(m_Fields->modelColumn());
        connectCommand(m_FieldsTyping, &QListView::clicked, this, [this](const QModelIndex& Index) {
            m_FieldsTyping->hide();
            m_Fields->setEditText(Index.data().toString());
            m_FieldBoxText = m_Fields->currentText();
            GoToChosenField();
        });
    }
    const QString typed = m_Fields->currentText();
    const int exact = m_Fields->findText(typed);
    const int shown = exact >= 0 ? exact : m_Fields->findText(typed, Qt::MatchStartsWith);
    if (shown >= 0) {
        const QModelIndex index = m_Fields->model()->index(shown, m_Fields->modelColumn());
        m_FieldsTyping->setCurrentIndex(index);
        m_FieldsTyping->scrollTo(index, QAbstractItemView::PositionAtTop);
    } else {
        m_FieldsTyping->clearSelection();
    }
    if (m_FieldsTyping->isVisible())
        return;
    const int rows = std::clamp(m_Fields->count(), 1, m_Fields->maxVisibleItems());
    const int row = std::max(1, m_FieldsTyping->sizeHintForRow(0));
    const int frame = 2 * m_FieldsTyping->frameWidth();
    m_FieldsTyping->setGeometry(QRect(m_Fields->mapToGlobal(QPoint(0, m_Fields->height())),
                                      QSize(m_Fields->width(), rows * row + frame)));
    m_FieldsTyping->show();
}

bool TFrame_FormulWindow::l_FieldsKeyPress(int Key)
{
    if (m_FieldsTyping && (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape))
        m_FieldsTyping->hide();
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    m_Fields->hidePopup();
    EnterInFieldBox();
    return true;
}

void TFrame_FormulWindow::EnterInFieldBox()
{
    m_FieldBoxText = m_Fields->currentText();
    const QString typed = m_Fields->currentText().trimmed();
    if (typed.isEmpty() || m_Fields->findText(m_Fields->currentText()) >= 0 || !m_ActiveManager) {
        GoToChosenField();
        return;
    }
    // The number stays in the box, selected, for the right one to be typed over it; what is
    // typed next goes nowhere else unsaid.
    m_ActiveManager->StopEdit();
    Questions::message(u"W formularzu nie ma pozycji %1."_s.arg(typed), u"UWAGA !"_s, Questions::Kind::Warning);
    // Once the message has gone: while it stood, the window gave its keyboard to the page.
    m_Fields->setFocus(Qt::OtherFocusReason);
    m_Fields->lineEdit()->selectAll();
}

void TFrame_FormulWindow::l_FieldsClick()
{
    if (m_Fields->currentIndex() >= 0 && !m_IgnoreFieldClick)
        GoToChosenField();
    m_IgnoreFieldClick = false;
}

void TFrame_FormulWindow::GoToChosenField()
{
    if (!m_ActiveManager)
        return;
    const int i = m_Fields->findText(m_Fields->currentText());
    TFormulField* field = i >= 0 ? fieldOfItem(i) : nullptr;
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
    if (TFormulPanel* panel = m_ActiveView->FindPanelByPage(page);
        panel && !panel->BoundsRect().intersects(m_ActiveView->viewport()->rect()))
        m_ActiveView->ScrollToPage(page);
    try {
        m_ActiveManager->GoToField(field->Symbol(), field->SubSymbol());
        showEditedFieldsPage();
    } catch (...) {
        if (m_ActiveManager && m_ActiveManager->Editor())
            m_ActiveManager->Editor()->SetFocus();
        throw;
    }
}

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
        const bool ok = OnAskScale ? OnAskScale(scale) : AskScale(scale, m_Scale);
        if (!ok) {
            SyncScaleCombo();
            return;
        }
        m_CustomScale = -2;   // the item shows the value again even when it did not change
        SetCustomScale(scale);
        ApliParams()->SetParam(u"UserScale"_s, scale);
        if (scale == 0)
            scale = m_ActiveView->Scale();
    } else if (item > 1) {
        m_AdjustW->setChecked(false);
        QString text = m_Scale->itemText(item);
        text.chop(2);
        bool ok = false;
        const double v = text.replace(FieldFormat::DecimalSeparator, u'.').toDouble(&ok);
        scale = ok ? v : m_ActiveView->Scale();
    } else {
        return;
    }
    m_ActiveView->SetScale(scale);
    storeScale(m_ActiveView->Scale());
    SyncScaleCombo();
    UpdateThumbnails();
    FocusView();
}

void TFrame_FormulWindow::storeScale(double Scale)
{
    if (paramInt(u"BeginDocScaleId"_s) == 3 && m_ActiveDocument)
        ApliParams()->SetParam(DocScaleKey(m_ActiveDocument->FormSymbol()), Scale);
    ApliParams()->SetParam(u"LastScale"_s, Scale);
}

void TFrame_FormulWindow::SyncScaleCombo()
{
    if (!m_ActiveView)
        return;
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
        // A scale the list does not hold (a document opened at the options' own) is the free one.
        if (item < 0) {
            SetCustomScale(s);
            item = 1;
        }
    }
    // Chosen, the free scale shows its value.
    if (item == 1)
        m_Scale->setItemText(1, QString::number(m_CustomScale, 'f', 1).replace(u'.', FieldFormat::DecimalSeparator) + u" %"_s);
    m_Scale->setCurrentIndex(item);
    m_AdjustW->setChecked(s < 0);
    m_ScaleBoxUpdating = false;
}

void TFrame_FormulWindow::showEditedFieldsPage()
{
    TFormulEditor* editor = m_ActiveManager ? m_ActiveManager->Editor() : nullptr;
    TFormulPanel* panel = editor ? editor->Panel() : nullptr;
    if (!m_ActiveView || !panel || m_ActiveView->GetCurrentPage() == panel->ActivePage())
        return;
    m_ActiveView->ScrollToPage(panel->ActivePage());
    editor->ScrollIntoView();
    SyncPageCombo();
}

void TFrame_FormulWindow::viewScrolled()
{
    UpdateThumbnails();
    ResetFieldBalloon();
    SyncPageCombo();
}

// A view grown smaller (the error panel opened under it) must not leave the balloon
// hanging where its field no longer is.
void TFrame_FormulWindow::viewResized()
{
    UpdateThumbnails();
    SyncPageCombo();
    ResetFieldBalloon();
}

// --- View -------------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillScaleList()
{
    {
        const QSignalBlocker block(m_Scale);
        m_Scale->clear();
        const double user = paramDouble(u"UserScale"_s);
        m_CustomScale = -2;   // makes the next call store its value
        SetCustomScale(user);
        if (m_CustomScale == 0)
            SetCustomScale(100);
        QString defs = param(u"ScaleDefs"_s).toString();
        if (defs.trimmed().isEmpty())
            defs = kDefaultScaleDefs;
        TStringList items;
        items.SetCommaText(defs);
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
        const QSignalBlocker block(m_Scale);
        m_Scale->setItemText(1, u"Dowolna"_s);
    }
}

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

void TFrame_FormulWindow::zoomStep(int Direction)
{
    auto selectFree = [this] {
        const QSignalBlocker block(m_Scale);
        m_Scale->setCurrentIndex(1);
    };
    selectFree();
    if (!m_ActiveView)
        return;
    // Beside the point at the top left, the field being typed stays in sight when it was.
    TFormulEditor* editor = EditorOpen() ? m_ActiveManager->Editor() : nullptr;
    QWidget* control = editor ? editor->Control() : nullptr;
    const bool editorSeen = control && control->isVisible() && control->parentWidget() == m_ActiveView->viewport()
        && control->geometry().intersects(m_ActiveView->viewport()->rect());
    m_ActiveView->ZoomBy(Direction * paramDouble(u"ScaleStep"_s, 15));
    if (editorSeen && EditorOpen() && m_ActiveManager->Editor() == editor) {
        editor->FollowView();
        editor->ScrollIntoView();
    }
    SetCustomScale(m_ActiveView->Scale());
    storeScale(m_ActiveView->Scale());
    selectFree();
    UpdateThumbnails();
    m_AdjustW->setChecked(false);
    FocusView();
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::b_AdjustWClick()
{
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
    if (m_Pages->currentIndex() > 0) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() - 1);
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::b_NextPageClick()
{
    if (m_Pages->currentIndex() < m_Pages->count() - 1) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() + 1);
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::SetColCount(int Value)
{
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
        if (m_ActiveView->Scale() < 0)
            m_ActiveView->RescalePanels(0);
        m_ActiveView->ArrangePanels();
    }
    UpdateThumbnails();
    FocusView();
    ApliParams()->SetParam(u"ColCount"_s, m_ColCount);
}

void TFrame_FormulWindow::FocusView()
{
    if (EditorOpen() && m_ActiveManager->Editor()->Control()) {
        // Coming back to the window (after a question), the keyboard stays where it was in
        // the editor: what was typed is not selected to be typed over, a frame keeps its row.
        QWidget* control = m_ActiveManager->Editor()->Control();
        QWidget* focus = control->window()->focusWidget();
        if (focus && (focus == control || control->isAncestorOf(focus))) {
            focus->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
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
        m_ColCountButton->setChecked(m_ColCount > 1);
        m_IconsButton->setChecked(IconsVisible());
        break;
    case 8:
        UpdateThumbnails();
        break;
    case 5:
        if (EditorOpen()) {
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
