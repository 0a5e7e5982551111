#pragma once
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

#include "foundation/controls/UQORForm.h"
#include "pitwindow/ULinkControl.h"
#include "pitwindow/UDocumentList.h"
#include "pitwindow/WizardPage.h"

class QAbstractButton;
class QFrame;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class TForm_PITWindow;
class TFrame_BRDataSelect;
class TFrame_HTML;
class TStringList;

// A link of the wizard's first tab: underlined or coloured text that turns bold under the
// mouse and reports a click.
class TWizardLinkLabel : public QLabel {
    Q_OBJECT
public:
    TWizardLinkLabel(const QString& Name, const QString& Caption, const QColor& Colour, bool Underlined,
                     QWidget* Parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
};

// The new-return wizard: the filing mode by tab, the returns and attachments by the
// buttons of the tab's page; the result is a chosen-documents list.
class Tform_New2007 : public TQORForm, public TWizardHost {
    Q_OBJECT
public:
    explicit Tform_New2007(QWidget* Owner = nullptr);
    ~Tform_New2007() override;

    QScrollArea* ScrollBox = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Tab_home = nullptr;
    QWidget* Tab_Podatnik = nullptr;
    QWidget* Tab_Samotna = nullptr;
    QWidget* Tab_Malzonkowie_R = nullptr;
    QWidget* Tab_Malzonkowie_O = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancel = nullptr;
    QFrame* s_BR = nullptr;
    TFrame_BRDataSelect* p_BR = nullptr;
    TFrame_HTML* h_portal = nullptr;

    void SelectAlone(bool Flag);
    void SelectSingleParent(bool Flag);
    void SelectJointly(bool Flag);
    void SelectSeparately(bool Flag);
    void SetJointly6a(bool Flag);
    void SetSeparation(bool Flag);
    bool IsAlone() const;
    bool IsSingleParent() const;
    bool IsJointly() const;
    bool IsSeparately() const;
    bool IsJointly6a() const;
    bool IsSeparation() const;

    void SetDocuments(const TDocumentList* List);
    const TDocumentList& Documents() const { return *m_Documents; }
    TLinkControl& Links() { return m_Links; }
    // The page of the active tab; none on the first tab.
    TWizardPage* ActivePage() const;

    void BuildLinks(TLinkControl& Links, bool Alone, bool SingleParent, bool Jointly, bool Jointly6a,
                    bool Separately, bool Separation);
    void PrepareLinks();
    void UpdatePageState(QAbstractButton* Button);
    void PageControl1Change();
    void b_OKClick();
    // Moved, then shrunk, so that the window and its Frame lie inside Available; the
    // pages scroll in what is left.
    void FitOnScreen(const QRect& Available, const QMargins& Frame);

    // TWizardHost
    void ButtonClicked(QAbstractButton* Button) override;
    void ButtonMouseDown() override;
    void ShowFormHelp(const QString& Symbol) override;
    void SelectAloneLater() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void buildHome();
    void addGuideLinks(QVBoxLayout* left);
    void addAccountingOfficeFrame(QVBoxLayout* right);
    void addPortal(QVBoxLayout* right);
    void openGuide(const QString& Archive, const QString& Page);
    void portalLinkClicked(const QString& Target, const QString& URL, bool& Handled);
    // The queued window message 1025.
    void postMessage1025(int Parameter);
    void message1025(int Parameter);
    void freeHiddenPages();
    void makeActivePage();
    void releaseExclusivePartner(QAbstractButton* Button);
    bool pageCheckBox(const TWizardPage* Page, const char* Name) const;

    bool MouseClick = false;
    std::unique_ptr<TDocumentList> m_Documents;
    TLinkControl m_Links;
    QPointer<TWizardPage> SeparatePage;
    QPointer<TWizardPage> JointPage;
    QPointer<TWizardPage> AlonePage;
    QPointer<TWizardPage> SingleParentPage;
    bool Separation = false;
    bool Jointly6a = false;
    bool m_Shown = false;
};

// Runs the wizard; true when the user accepted. Documents and the six flags go in (a modify
// run preselects from them) and, on acceptance, come back with the choice. PayerData, when
// given, receives the accounting-office selection whether accepted or not.
bool RunNewReturnWizard(TForm_PITWindow* Window, TDocumentList* Documents, bool Modify, bool& Alone, bool& Jointly,
                        bool& Jointly6a, bool& SingleParent, bool& Separately, bool& Separation,
                        TStringList* PayerData);

// Installs the wizard as the tax-return window's.
void RegisterNewReturnWizard();

// What makes the page of a tab; tests put in pages of their own.
using TWizardPageFactory = std::function<TWizardPage*(TWizardPageKind Kind, QWidget* Parent)>;
TWizardPageFactory& WizardPageFactory();
