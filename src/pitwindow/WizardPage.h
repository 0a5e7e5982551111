#pragma once
#include <QString>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QSpinBox;

// What a page of the new-return wizard asks of the wizard that owns it.
class TWizardHost {
public:
    virtual ~TWizardHost() = default;
    // After every click on a form button of the page (the button's state already
    // changed); null Button: a refresh without a click.
    virtual void ButtonClicked(QAbstractButton* Button) = 0;
    // A mouse button went down on a form button: the click that follows came from the mouse.
    virtual void ButtonMouseDown() = 0;
    // The help of the form definition Symbol.
    virtual void ShowFormHelp(const QString& Symbol) = 0;
    // Switch to the taxpayer-alone tab once the current event has been handled.
    virtual void SelectAloneLater() = 0;
};

// The filing-mode tab a page is made for.
enum class TWizardPageKind { Alone, SingleParent, Joint, Separate };

// A page of the wizard: the returns as toggle buttons at the top and the attachments in
// groups below. Its controls carry the component names the link table refers to.
class TWizardPage : public QWidget {
    Q_OBJECT
public:
    TWizardPageKind Kind() const { return m_Kind; }
    void SetWizard(TWizardHost* Host) { m_Wizard = Host; }
    TWizardHost* Wizard() const { return m_Wizard; }

    // The control of the page with that component name; null when it has none.
    QAbstractButton* Button(const QString& Name) const;
    QSpinBox* CountEdit(const QString& Name) const;
    QComboBox* FormatBox(const QString& Name) const;
    QCheckBox* CheckBox(const QString& Name) const;

    // Ties labels, count fields, format boxes and group images to the buttons after a
    // click on Clicked (null: none).
    virtual void UpdatePageState(QAbstractButton* Clicked) = 0;

protected:
    TWizardPage(TWizardPageKind Kind, QWidget* Parent);

private:
    TWizardPageKind m_Kind;
    TWizardHost* m_Wizard = nullptr;
};

// The page of a tab, trimmed for its kind (the single-parent page offers fewer returns).
TWizardPage* CreateWizardPage(TWizardPageKind Kind, QWidget* Parent);

// Down, enabled, and shown and enabled up to Page: the only sense in which the wizard
// counts a button as chosen.
bool IsButtonActive(const QAbstractButton* Button, const QWidget* Page);
