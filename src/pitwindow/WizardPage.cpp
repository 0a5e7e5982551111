/*
 * Finds a page's controls by object name and decides whether a button counts as chosen. The
 * lookups search the whole widget tree below the page and give null when no child has both that
 * name and the requested type.
 */
#include "pitwindow/WizardPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

TWizardPage::TWizardPage(TWizardPageKind Kind, QWidget* Parent)
    : QWidget(Parent)
    , m_Kind(Kind)
{
}

QAbstractButton* TWizardPage::Button(const QString& Name) const
{
    return findChild<QAbstractButton*>(Name);
}

QSpinBox* TWizardPage::CountEdit(const QString& Name) const
{
    return findChild<QSpinBox*>(Name);
}

QComboBox* TWizardPage::FormatBox(const QString& Name) const
{
    return findChild<QComboBox*>(Name);
}

QCheckBox* TWizardPage::CheckBox(const QString& Name) const
{
    return findChild<QCheckBox*>(Name);
}

// Page itself is not examined, as the climb stops on reaching it; with a null Page it goes on
// through the topmost parent.
bool IsButtonActive(const QAbstractButton* Button, const QWidget* Page)
{
    if (!Button || !Button->isChecked() || !Button->isEnabled())
        return false;
    // Hidden rather than not yet shown: the wizard asks before and while the page is on screen.
    for (const QWidget* w = Button->parentWidget(); w && w != Page; w = w->parentWidget())
        if (w->isHidden() || !w->isEnabled())
            return false;
    return true;
}
