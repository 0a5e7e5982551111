#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

#include "pitwindow/WizardPage.h"

class TDocumentList;

using TLinkButtons = QVector<QPointer<QAbstractButton>>;

// What one form button of a wizard page makes: the document (definition and alias, copies,
// print format), which buttons it needs and which rule it out, and whether it is a main
// document. Controls are held weakly: the page that owns them may go first.
class TRLinkControl {
public:
    QPointer<QAbstractButton> Button;
    // A definition symbol, or "USP%s_%s" filled from the print format.
    QString ProjectSymbol;
    // An alias, or a pattern with "%n" for the copy number.
    QString Alias;
    // Available when empty or when any of these is active; a missing control never is.
    TLinkButtons Requires;
    TLinkButtons Excludes;
    // Entry of the first copy in the chosen-documents list; -1 until it has made one.
    int DocIndex = -1;
    QPointer<QSpinBox> CountEdit;
    QPointer<QComboBox> FormatBox;
    bool AsMain = false;

    QString GetAlias(int N) const;
    QString GetProjectSymbol() const;
    // Empty without a format box.
    QString GetProjectSymbolFor(int FormatIndex) const;
    // 1 without a count field.
    int GetCount() const;
    void SetCount(int N);
};

// The link items of the page on show; it owns them.
class TLinkControl {
public:
    // Activity of a button is judged up to Page (a button on a hidden part is not chosen).
    void SetPage(const QWidget* Page) { m_Page = Page; }
    const QWidget* Page() const { return m_Page; }

    TRLinkControl* Add(bool AsMain, QAbstractButton* Button, const QString& ProjectSymbol, const QString& Alias,
                       const TLinkButtons& Requires, QSpinBox* CountEdit, QComboBox* FormatBox,
                       const TLinkButtons& Excludes);
    void Clear();
    int Count() const { return int(m_Items.size()); }
    TRLinkControl* GetItem(int Index) const;
    TRLinkControl* FindByButton(const QAbstractButton* Button) const;
    // The item whose alias (or one of its numbered aliases) is Name, ignoring case; of
    // several, the first whose button is enabled, else the last.
    TRLinkControl* FindByAlias(const QString& Name) const;
    // Enables exactly the buttons whose items are available and releases the others, in
    // three passes so that a release reaches what depends on the released button.
    void UpdateEnabled();

    bool IsActive(const QAbstractButton* Button) const;
    bool AnyActive(const TLinkButtons& Buttons) const;
    // Requires empty or one of them active.
    bool IsAvailable(const TRLinkControl& Item) const;

    // Adds to Documents (emptied by the caller) the documents of the active buttons, every
    // attachment linked to the main documents it hangs on. Main rows come first in every
    // table, so links always point back.
    void AddDocuments(TDocumentList& Documents);

private:
    void addItemDocuments(TRLinkControl& Item, TDocumentList& Documents, const QVector<int>* Links) const;
    bool collectLinks(const TRLinkControl& Item, QVector<int>& Links, int Depth) const;

    std::vector<std::unique_ptr<TRLinkControl>> m_Items;
    QPointer<const QWidget> m_Page;
};

// The link rows of a page, with its controls found by component name. Separation leaves
// out the joint housing rows of the spouses-separately page.
void AppendPageLinks(TLinkControl& Links, const TWizardPage& Page, bool Separation);

// Every component name the rows of a page kind refer to (buttons, count fields, format
// boxes): the names a page must offer.
struct TLinkNames {
    QStringList Buttons;
    QStringList CountEdits;
    QStringList FormatBoxes;
};
TLinkNames PageLinkNames(TWizardPageKind Kind);
