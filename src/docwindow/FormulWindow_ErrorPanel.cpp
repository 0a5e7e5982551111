#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulErrPanel.h"

using namespace Qt::StringLiterals;
using namespace formulwindow;

// --- Error panel ------------------------------------------------------------------------------------

void TFrame_FormulWindow::SetFieldCommandHook(std::function<TFieldCommand(const TFormulField* Field)> Hook)
{
    m_FieldCommandHook = std::move(Hook);
    m_ErrPanel->RefreshLater();
}

TFrame_FormulWindow::TFieldCommand TFrame_FormulWindow::FieldCommand(const TFormulField* Field) const
{
    TFieldCommand found = Field && m_FieldCommandHook ? m_FieldCommandHook(Field) : TFieldCommand{};
    if (!found.Command || !found.Command->isEnabled())
        return {};
    return found;
}

void TFrame_FormulWindow::GoToErrorField(TFormulField* Field)
{
    TFormulData* data = Field ? Field->FormulData() : nullptr;
    if (!data || !ShowDocument(data))
        return;
    // Once the click that asked for it is over: the command may close the documents and
    // rebuild the panel whose line was clicked.
    if (const TFieldCommand elsewhere = FieldCommand(Field); elsewhere.Command) {
        QTimer::singleShot(0, elsewhere.Command.data(), &QAction::trigger);
        return;
    }
    try {
        TFormulScrollBox* view = ViewOfDocument(data);
        if (TFormulEditManager* m = EditManagerFor(view); m && ActivateView(view)) {
            m->GoToField(Field->Symbol(), Field->SubSymbol());
            showEditedFieldsPage();
        }
    } catch (...) {
        // A jump that fails leaves the user where the click was.
    }
}

void TFrame_FormulWindow::UpdateErrorPanel()
{
    m_Timer1->stop();
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (m_ErrPanel->ListBox()->count() > 0)
        showErrorPanel();
    else
        m_ErrPanel->hide();
    KeepErrorPanelOnScreen();
    if (focus)
        focus->setFocus();
    if (m_ErrPanel->ErrorsChanged())
        m_ErrPanel->Blink();
    m_ErrPanel->SaveErrors();
}

void TFrame_FormulWindow::showErrorPanel()
{
    if (!m_ErrPanel->isHidden())
        return;
    // A hidden splitter child comes back at its size hint, which for the panel is
    // nothing: it gets the room it had, out of the view's share.
    m_ErrPanel->show();
    QList<int> sizes = m_Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) {
        const int h = std::clamp(m_ErrPanelHeight, kMinErrPanelHeight, std::max(kMinErrPanelHeight, total / 2));
        m_Splitter1->setSizes({total - h, h});
    } else {
        m_ErrPanel->resize(m_ErrPanel->width(), m_ErrPanelHeight);
    }
}

void TFrame_FormulWindow::FocusErrorList()
{
    showErrorPanel();
    KeepErrorPanelOnScreen();
    TErrListBox* list = m_ErrPanel->ListBox();
    if (list->count() > 0 && !list->currentIndex().isValid())
        list->setCurrentRow(0);
    list->setFocus(Qt::ShortcutFocusReason);
}

void TFrame_FormulWindow::KeepErrorPanelOnScreen()
{
    QWidget* form = window();
    if (m_ErrPanel->ListBox()->count() == 0 || m_ErrPanel->isHidden() || !form->isVisible() || !form->screen())
        return;
    const QRect work = form->screen()->availableGeometry();
    const QPoint middle = m_ErrPanel->mapToGlobal(QPoint(m_ErrPanel->width() / 2, m_ErrPanel->height() / 2));
    const int below = middle.y() - work.top();
    if (below <= work.height())
        return;
    const int over = below - work.height();
    const QRect frame = form->frameGeometry();
    const int room = frame.top() - work.top();
    if (over < room) {
        form->move(frame.left(), frame.top() - over);
        return;
    }
    form->move(frame.left(), work.top());
    const int shorter = over - std::max(0, room);
    form->resize(form->width(), std::max(form->minimumHeight(), form->height() - shorter));
}

// The messages of the set under the pages; the list's changes show or hide it a moment later.
void TFrame_FormulWindow::buildErrorPanel()
{
    m_ErrPanel = new TFormulErrPanel(this);
    m_ErrPanel->setObjectName(u"ErrPanel"_s);
    m_ErrPanel->SetShowInfo(true);
    m_ErrPanel->SetFieldNote([this](const TFormulField* Field) { return FieldCommand(Field).Note; });
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(u"Timer1"_s);
    m_Timer1->setSingleShot(true);
    m_Timer1->setInterval(100);
    connectCommand(m_Timer1, &QTimer::timeout, this, [this] { UpdateErrorPanel(); });
    connect(m_ErrPanel->ListBox(), &TErrListBox::Changed, m_Timer1, qOverload<>(&QTimer::start));

    m_Splitter1 = new QSplitter(Qt::Vertical, this);
    m_Splitter1->setObjectName(u"Splitter1"_s);
    m_Splitter1->addWidget(m_IconSplitter);
    m_Splitter1->addWidget(m_ErrPanel);
    m_Splitter1->setStretchFactor(0, 1);
    // A panel dragged down to nothing would hide the messages it is there to show.
    m_Splitter1->setCollapsible(1, false);
    m_ErrPanel->setMinimumHeight(kMinErrPanelHeight);
    connectCommand(m_Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (m_ErrPanel->isVisible() && m_ErrPanel->height() > 0)
            m_ErrPanelHeight = m_ErrPanel->height();
    });
}
