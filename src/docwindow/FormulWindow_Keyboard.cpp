#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"

using namespace Qt::StringLiterals;

// --- Keyboard ---------------------------------------------------------------------------------------

namespace {

int mnemonicKey(const QString& Text)
{
    const QKeySequence seq = QKeySequence::mnemonic(Text);
    return seq.isEmpty() ? 0 : seq[0].key();
}

// The Alt letter of the label that names Box.
int buddyKey(const QWidget* Box)
{
    if (Box->parentWidget())
        for (const QLabel* label : Box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == Box)
                return mnemonicKey(label->text());
    return 0;
}

} // namespace

namespace {

// A key pressed while the field box's list is down: a number is typed into the box, not
// searched for in the list ("6" stays 6); the list shows the entry that fits. Enter
// takes the typed number, and so do Tab and Shift+Tab when a number other than Shown was
// typed; otherwise they go on from the box as from the closed box. Up and Down move in the
// list, whose entry becomes the text. True when the key was used.
bool fieldListKey(QComboBox* Box, QKeyEvent* Key, const QString& Shown, const std::function<void()>& Enter,
                  const std::function<void()>& Choose)
{
    QLineEdit* edit = Box->lineEdit();
    if (!edit || (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Box->hidePopup();
        Enter();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        Box->hidePopup();
        if (Box->currentText() != Shown) {
            Choose();
        } else {
            QWidget* at = QApplication::focusWidget();
            QKeyEvent copy(Key->type(), Key->key(), Key->modifiers(), Key->text(), Key->isAutoRepeat(),
                           ushort(Key->count()));
            QCoreApplication::sendEvent(Box->isAncestorOf(at) ? at : Box, &copy);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QTimer::singleShot(0, Box, GuardCommand([box = QPointer<QComboBox>(Box)] {
            if (box && box->view()->isVisible() && box->view()->currentIndex().isValid())
                box->lineEdit()->setText(box->view()->currentIndex().data().toString());
        }));
        return false;
    default:
        break;
    }
    const bool typing = Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete
                        || Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Right
                        || (!Key->text().isEmpty() && Key->text().at(0).isPrint());
    if (!typing)
        return false;
    QKeyEvent copy(Key->type(), Key->key(), Key->modifiers(), Key->text(), Key->isAutoRepeat(), ushort(Key->count()));
    QCoreApplication::sendEvent(edit, &copy);
    const int exact = Box->findText(edit->text());
    const int shown = exact >= 0 ? exact : Box->findText(edit->text(), Qt::MatchStartsWith);
    if (shown >= 0)
        Box->view()->setCurrentIndex(Box->model()->index(shown, Box->modelColumn()));
    else
        Box->view()->clearSelection();
    return true;
}

} // namespace

namespace {

// The field the keyboard enters a form at: its first in the entry order (Last: its last).
TFormulField* entryEnd(const TFormulData& Data, bool Last)
{
    if (const TTabsQueue& queue = Data.TabsQueue(); !queue.isEmpty()) {
        // Going on from the other end, round to this one.
        const TTabsQueueItem& from = Last ? queue.first() : queue.last();
        return Last ? Data.FindPriorField(from.Symbol, from.SubSymbol, true, {}, true, true)
                    : Data.FindNextField(from.Symbol, from.SubSymbol, true, {}, true, true);
    }
    const TFormulFieldList& fields = Data.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (TFormulField* f = fields[Last ? fields.Count() - 1 - i : i];
            f && !f->ReadOnly() && !f->NoTabStop() && f->GetPage() != 0)
            return f;
    return nullptr;
}

} // namespace

bool TFrame_FormulWindow::focusInEdit() const
{
    QWidget* f = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)
           || qobject_cast<QAbstractSpinBox*>(f);
}

bool TFrame_FormulWindow::forwardMnemonic(int Key)
{
    if (!m_ControlBarManager)
        return false;
    for (TUniversalForm* tool : m_ControlBarManager->ToolWindows()) {
        TForm_UniversalForm* form = tool->Form();
        if (!form || !form->isVisible() || !form->isEnabled())
            continue;
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->buddy() && label->isVisible() && label->buddy()->isEnabled() && mnemonicKey(label->text()) == Key) {
                // The box stays the window's focus when the window shows itself again.
                form->FocusControl = label->buddy();
                label->buddy()->setFocus(Qt::ShortcutFocusReason);
                form->activateWindow();
                // The window may take the focus only later, with another reason.
                if (label->buddy() == m_Fields)
                    l_FieldsEnter(Qt::ShortcutFocusReason);
                return true;
            }
        for (QMenuBar* bar : form->findChildren<QMenuBar*>())
            for (QAction* item : bar->actions())
                if (item->isVisible() && item->isEnabled() && mnemonicKey(item->text()) == Key) {
                    form->activateWindow();
                    bar->setActiveAction(item);
                    return true;
                }
    }
    return false;
}

bool TFrame_FormulWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // Tab in a page view where no field is edited enters the form at its first field
    // (Shift+Tab at its last) instead of going round the tool bars.
    if (Event->type() == QEvent::KeyPress && Watched == m_ActiveView && m_ActiveDocument && m_ActiveManager
        && !EditorOpen()) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            if (const TFormulField* f = entryEnd(*m_ActiveDocument, back)) {
                Command::Run([&] { m_ActiveManager->GoToField(f->Symbol(), f->SubSymbol()); });
                return true;
            }
    }
    // The list would take Enter before the key itself comes, opening the entry it shows
    // ("60" for a typed "6"): the key is left to come, and then takes the number typed.
    if (Event->type() == QEvent::ShortcutOverride && Watched == m_Fields->view() && m_Fields->view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Event->accept();
            return true;
        }
    }
    // The open list has the keyboard, so the box's label never sees its Alt letter: there it
    // selects the box text all the same, for the number typed next to replace it.
    if (Event->type() == QEvent::KeyPress && Watched == m_Fields->view() && m_Fields->view()->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::AltModifier
            && key->key() == buddyKey(m_Fields)) {
            m_FieldBoxText = m_Fields->currentText();
            m_Fields->lineEdit()->setModified(false);
            m_Fields->lineEdit()->selectAll();
            return true;
        }
    }
    if (Event->type() == QEvent::KeyPress && Watched == m_Fields->view() && m_Fields->view()->isVisible()
        && fieldListKey(m_Fields, static_cast<QKeyEvent*>(Event), m_FieldBoxText, [this] { EnterInFieldBox(); },
                        [this] {
                            m_FieldBoxText = m_Fields->currentText();
                            GoToChosenField();
                        }))
        return true;
    if (Watched == m_IconWindow->viewport()
        && (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton) {
            if (Event->type() == QEvent::MouseButtonPress)
                m_IconPress = mouse->position().toPoint();
            else if ((mouse->position().toPoint() - m_IconPress).manhattanLength() <= 3)
                IconWindowMouseUp(mouse->position().toPoint());
        }
    }
    if (Event->type() == QEvent::FocusOut && Watched == m_Fields && !m_Fields->view()->isVisible()
        && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason
        && m_Fields->currentText() != m_FieldBoxText) {
        m_FieldBoxText = m_Fields->currentText();
        QTimer::singleShot(0, this, GuardCommand([this] { GoToChosenField(); }));
    }
    if (Event->type() == QEvent::FocusOut && Watched == m_Fields && m_FieldsTyping)
        m_FieldsTyping->hide();
    if (Event->type() == QEvent::FocusIn && Watched == m_Fields)
        l_FieldsEnter(static_cast<QFocusEvent*>(Event)->reason());
    // Alt+O in the box that has the focus already brings no focus in, yet opens the list as
    // well and lets the number typed replace the one shown.
    if (Event->type() == QEvent::Shortcut && m_Fields->isAncestorOf(QApplication::focusWidget())
        && qobject_cast<QLabel*>(Watched) && static_cast<QLabel*>(Watched)->buddy() == m_Fields)
        l_FieldsEnter(Qt::ShortcutFocusReason);
    if ((Watched == m_IconPanel || Watched == m_IconWindow)
        && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        UpdateThumbnails();
    if (Event->type() == QEvent::Show && Watched == m_Scale->view())
        l_ScaleDropDown();
    if (Event->type() == QEvent::WindowTitleChange && Watched == window())
        UpdateIconsWindowCaption();
    if (Event->type() == QEvent::LocaleChange && Watched == window() && window() != this)
        LocaleChanged();
    // Cut, copy, paste, select-all and undo of an edit control win over any
    // command that shares their keys, except Ctrl+A while the adder is offered:
    // then the field editor's key opens the adder.
    if (Event->type() == QEvent::ShortcutOverride && focusInEdit() && Watched == QApplication::focusWidget()
        && isAncestorOf(QApplication::focusWidget())) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A
            && Command(TCommandId::OpenAdder)->isEnabled()) {
            Event->ignore();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_X || key->key() == Qt::Key_C || key->key() == Qt::Key_A
                || key->key() == Qt::Key_V || key->key() == Qt::Key_Z)) {
            Event->accept();
            return false;
        }
    }
    if (Event->type() != QEvent::KeyPress || !isVisible() || window() != QApplication::activeWindow())
        return QWidget::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QWidget* target = qobject_cast<QWidget*>(Watched);
    // One key reaches the filter once per widget on its way up; only the first counts.
    if (!target || target != QApplication::focusWidget())
        return QWidget::eventFilter(Watched, Event);
    if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && m_Fields->isAncestorOf(target)) {
        m_Fields->hidePopup();
        if (m_Fields->currentText() != m_FieldBoxText) {
            m_FieldBoxText = m_Fields->currentText();
            GoToChosenField();
            return true;
        }
        return QWidget::eventFilter(Watched, Event);
    }
    if (m_Fields->isAncestorOf(target) && l_FieldsKeyPress(key->key()))
        return true;
    if (mods == Qt::AltModifier && forwardMnemonic(key->key()))
        return true;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        SelectNextTab(!(mods & Qt::ShiftModifier) && key->key() == Qt::Key_Tab);
        return true;
    }
    if (mods == Qt::ControlModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9 && isEnabled()) {
        if (m_ActiveView)
            m_ActiveView->ScrollToPage(key->key() - Qt::Key_0);
        SyncPageCombo();
        return true;
    }
    if (key->key() == Qt::Key_F1 && Command(TCommandId::HelpToDoc1)->isEnabled()) {
        // Taken here, so that the window's context help does not open a second page.
        Command(TCommandId::HelpToDoc1)->trigger();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
