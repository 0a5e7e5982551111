/*
 * Lets the user choose a main form and the alias under which another document is attached to it.
 * SelectMainData gathers the documents that have aliases, and SetData keeps those that accept the
 * attached document's symbol. Choosing a main form refills the alias list, and ticking an alias
 * clears the other ticks. Each of these steps ends in updateOk, so the dialog can be accepted only
 * with both a main form and a free alias.
 */
#include "docwindow/SelectMainData_Form.h"
#include "foundation/UCommand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "formengine/UAliases.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "docwindow/FormulWindow_Frame.h"

using namespace Qt::StringLiterals;

TForm_SelectMainData::TForm_SelectMainData(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_SelectMainData"_s);
    // The command's name, not the form's.
    setWindowTitle(u"Załącz do głównego"_s);
    setMinimumWidth(230);
    auto* rows = new QVBoxLayout(this);
    rows->addWidget(new QLabel(u"Wybierz formularz główny:"_s, this));
    m_Mains = new QListWidget(this);
    m_Mains->setObjectName(u"MainDataListBox"_s);
    rows->addWidget(m_Mains);
    m_Info = new QLabel(u"Brak formularzy, do których można dodać załącznik."_s, this);
    m_Info->setObjectName(u"PanelInfo1"_s);
    m_Info->setWordWrap(true);
    m_Info->hide();
    rows->addWidget(m_Info);
    auto* aliasPanel = new QWidget(this);
    aliasPanel->setObjectName(u"AliasPanel"_s);
    auto* aliasRows = new QVBoxLayout(aliasPanel);
    aliasRows->setContentsMargins(0, 0, 0, 0);
    aliasRows->addWidget(new QLabel(u"Załącz jako:"_s, aliasPanel));
    m_Aliases = new QListWidget(aliasPanel);
    m_Aliases->setObjectName(u"AliasListBox"_s);
    aliasRows->addWidget(m_Aliases);
    rows->addWidget(aliasPanel);
    auto* buttons = new QHBoxLayout;
    m_Ok = new QPushButton(u"Dołącz"_s, this);
    m_Ok->setObjectName(u"BitBtn1"_s);
    m_Ok->setDefault(true);
    auto* cancel = new QPushButton(u"Nie dołączaj"_s, this);
    cancel->setObjectName(u"BitBtn2"_s);
    buttons->addStretch(1);
    buttons->addWidget(m_Ok);
    buttons->addWidget(cancel);
    rows->addLayout(buttons);
    connect(m_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(m_Mains, &QListWidget::currentRowChanged, this, [this] { fillAliases(); });
    connectCommand(m_Aliases, &QListWidget::itemChanged, this, [this](QListWidgetItem* I) { aliasChanged(I); });
    // Both lists are still empty here, so the attach button starts disabled.
    updateOk();
}

void TForm_SelectMainData::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    // The height at which the dialog is shown becomes its upper limit: the user can widen it but
    // not make it taller.
    setMaximumHeight(height());
}

void TForm_SelectMainData::SetData(const std::vector<TFormulData*>& Candidates, TFormulData* Attached)
{
    m_Attached = Attached;
    // Emptied before the list widget, whose clearing can signal a row change: fillAliases then
    // finds no main form instead of a stale pointer.
    m_Listed.clear();
    m_Mains->clear();
    for (TFormulData* d : Candidates) {
        const TAliases* aliases = d ? d->Aliases() : nullptr;
        if (!aliases || !Attached || !aliases->IsAliasTarget(Attached->FormSymbol()))
            continue;
        // Both lists grow together, so a row number in the widget is also the index in m_Listed.
        m_Listed.push_back(d);
        m_Mains->addItem(d->GetDescription(true));
    }
    m_Info->setVisible(m_Listed.empty());
    // A single main form is selected at once; with several, the choice is left to the user.
    if (m_Listed.size() == 1)
        m_Mains->setCurrentRow(0);
    // Called directly because the row may not have changed, and then no signal would refresh the
    // aliases for the new attached document.
    fillAliases();
}

void TForm_SelectMainData::fillAliases()
{
    // Setting an item's text, flags or tick emits itemChanged; the flag makes aliasChanged ignore
    // these until the list is complete.
    m_Filling = true;
    m_Aliases->clear();
    TFormulData* main = SelectedMain();
    if (main && m_Attached) {
        TStringList names;
        main->Aliases()->GetAliasesOf(m_Attached->FormSymbol(), names);
        QListWidgetItem* only = nullptr;
        int enabled = 0;
        for (int i = 0; i < names.Count(); ++i) {
            const QString description = main->Aliases()->GetAliasDescription(names[i]);
            auto* item = new QListWidgetItem(m_Aliases);
            item->setData(Qt::UserRole, names[i]);
            // An alias already in use stays visible but has no flags, so it can be neither ticked
            // nor returned by SelectedAlias.
            if (main->FindSubDataByAlias(names[i], false)) {
                item->setText(u"JUŻ ZAŁĄCZONY -> "_s + description);
                item->setFlags(Qt::NoItemFlags);
                continue;
            }
            item->setText(description);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            only = item;
            ++enabled;
        }
        // With one free alias there is nothing to choose, so it is ticked in advance: of three
        // aliases with two in use, the third is ticked. With two or more free, none is.
        if (enabled == 1)
            only->setCheckState(Qt::Checked);
    }
    m_Filling = false;
    updateOk();
}

// Makes the check boxes behave like radio buttons, except that the ticked one can also be cleared,
// which disables the attach button.
void TForm_SelectMainData::aliasChanged(QListWidgetItem* Item)
{
    if (m_Filling)
        return;
    if (Item->checkState() == Qt::Checked) {
        m_Filling = true;
        // Aliases in use are passed over, since setting a check state on them would give them a
        // check box. The flag keeps the clearing of other ticks from calling back into this
        // method.
        for (int i = 0; i < m_Aliases->count(); ++i)
            if (m_Aliases->item(i) != Item && (m_Aliases->item(i)->flags() & Qt::ItemIsUserCheckable))
                m_Aliases->item(i)->setCheckState(Qt::Unchecked);
        m_Filling = false;
    }
    updateOk();
}

void TForm_SelectMainData::updateOk()
{
    // Attaching needs a free alias: without one the attachment would take an
    // empty alias and could not be told from other documents of the set.
    m_Ok->setEnabled(SelectedMain() && !SelectedAlias().isEmpty());
}

TFormulData* TForm_SelectMainData::SelectedMain() const
{
    // The row is -1 when nothing is selected, which gives null.
    const int row = m_Mains->currentRow();
    return row >= 0 && row < int(m_Listed.size()) ? m_Listed[size_t(row)] : nullptr;
}

QString TForm_SelectMainData::SelectedAlias() const
{
    for (int i = 0; i < m_Aliases->count(); ++i) {
        const QListWidgetItem* item = m_Aliases->item(i);
        if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked)
            return item->data(Qt::UserRole).toString();
    }
    // An empty string means that no free alias is ticked.
    return QString();
}

// Returns the chosen main form and puts the alias in Alias; null, with Alias empty, means there
// was nothing to ask about or the user declined. Only the first of Documents decides which main
// forms and aliases are offered.
TFormulData* SelectMainData(TFrame_FormulWindow* Window, const std::vector<TFormulData*>& Documents, QString& Alias)
{
    Alias.clear();
    if (!Window || Documents.empty())
        return nullptr;
    std::vector<TFormulData*> candidates;
    for (TFormulData* d : Window->DocumentList())
        if (d->Aliases() && d->Aliases()->AliasCount() > 0)
            candidates.push_back(d);
    TForm_SelectMainData dialog(Window->window());
    dialog.SetData(candidates, Documents.front());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Both values are read while the dialog still exists, as they come from its lists.
    Alias = dialog.SelectedAlias();
    return dialog.SelectedMain();
}
