/*
 * Turns the buttons chosen on a page of the new-return wizard into an ordered list of documents,
 * with attachments linked to their main documents. Static tables describe each kind of page, and
 * AppendPageLinks looks up a page's controls by name and adds one link item per row. UpdateEnabled
 * then keeps the buttons consistent with what they need or exclude, and AddDocuments walks the
 * items to fill the list. The order of the rows matters throughout: a main document records its
 * place in the list in DocIndex, and the attachments after it read that place to build their
 * links.
 */
#include "pitwindow/ULinkControl.h"

#include <QSet>

#include "formengine/UFormulRoutines.h"
#include "pitwindow/UDocumentList.h"

using namespace Qt::StringLiterals;

// ---- TRLinkControl

namespace {

// Has to stay equal to USP, used in the tables below: fillPattern compares the whole text, and a
// definition that differs would keep its "%s" marks.
const QString kPaymentPattern = u"USP%s_%s"_s;

// The parts the print format puts into the payment pattern, by format item.
bool formatParts(int FormatIndex, QString& First, QString& Second)
{
    static const char* const parts[][2] = {{"1", "2"}, {"5", "2"}, {"4", "2"}};
    // An index outside the table leaves First and Second untouched. That includes -1, which a
    // combo box gives when nothing is selected.
    if (FormatIndex < 0 || FormatIndex >= int(std::size(parts)))
        return false;
    First = QString::fromLatin1(parts[FormatIndex][0]);
    Second = QString::fromLatin1(parts[FormatIndex][1]);
    return true;
}

// Fills the payment pattern and returns any other definition name unchanged. Format item 1 has the
// parts "5" and "2", so "USP%s_%s" becomes "USP5_%s" and then "USP5_2".
QString fillPattern(const QString& Pattern, int FormatIndex)
{
    QString first, second;
    if (Pattern.compare(kPaymentPattern, Qt::CaseInsensitive) != 0 || !formatParts(FormatIndex, first, second))
        return Pattern;
    QString text = Pattern;
    for (const QString& part : {first, second}) {
        // Searching from the start each time works because the mark found before has been replaced
        // by a part that holds no "%s" itself.
        const qsizetype at = text.indexOf(u"%s"_s, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, 2, part);
    }
    return text;
}

}   // namespace

// An alias without "%n" is the same for every N, which suits rows that make a single document.
// FindByAlias and addItemDocuments both number through here, so a document can be traced back to
// its item by its alias.
QString TRLinkControl::GetAlias(int N) const
{
    if (!Alias.contains(u"%n"_s, Qt::CaseInsensitive))
        return Alias;
    QString text;
    FormatCounterText(Alias, N, text);
    return text;
}

// Uses the format now selected: item 2 turns the payment pattern into "USP4_2". With no format
// box, or nothing selected in it, the definition comes back as it is stored.
QString TRLinkControl::GetProjectSymbol() const
{
    if (!FormatBox || FormatBox->currentIndex() < 0)
        return ProjectSymbol;
    return fillPattern(ProjectSymbol, FormatBox->currentIndex());
}

// Gives the definition for a chosen format rather than the selected one. An empty result means the
// item has no format box; with a box where nothing is selected, FormatIndex is ignored and the
// stored definition is returned.
QString TRLinkControl::GetProjectSymbolFor(int FormatIndex) const
{
    if (!FormatBox)
        return QString();
    if (FormatBox->currentIndex() < 0)
        return ProjectSymbol;
    return fillPattern(ProjectSymbol, FormatIndex);
}

// An item without a count box stands for one document.
int TRLinkControl::GetCount() const
{
    return CountEdit ? CountEdit->value() : 1;
}

void TRLinkControl::SetCount(int N)
{
    // The spin box limits N to its own range, so GetCount may afterwards return another number
    // than was passed in.
    if (CountEdit)
        CountEdit->setValue(N);
}

// ---- TLinkControl

TRLinkControl* TLinkControl::Add(bool AsMain, QAbstractButton* Button, const QString& ProjectSymbol,
                                 const QString& Alias, const TLinkButtons& Requires, QSpinBox* CountEdit,
                                 QComboBox* FormatBox, const TLinkButtons& Excludes)
{
    // Each item is allocated separately, so the returned pointer stays valid while more items are
    // added and the vector moves its contents; Clear ends its life.
    auto item = std::make_unique<TRLinkControl>();
    item->AsMain = AsMain;
    item->Button = Button;
    item->ProjectSymbol = ProjectSymbol;
    item->Alias = Alias;
    item->Requires = Requires;
    item->Excludes = Excludes;
    item->CountEdit = CountEdit;
    item->FormatBox = FormatBox;
    m_Items.push_back(std::move(item));
    return m_Items.back().get();
}

// Pointers obtained from Add, GetItem or the Find methods dangle after this.
void TLinkControl::Clear()
{
    m_Items.clear();
}

TRLinkControl* TLinkControl::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? m_Items[size_t(Index)].get() : nullptr;
}

// Several items may share one button, as the b_Prz rows do, and the first in table order is
// returned. A null button finds nothing; otherwise it would match an item whose control the page
// does not have.
TRLinkControl* TLinkControl::FindByButton(const QAbstractButton* Button) const
{
    if (!Button)
        return nullptr;
    for (const auto& item : m_Items)
        if (item->Button == Button)
            return item.get();
    return nullptr;
}

// Finds the item that makes a document with this alias. Aliases may belong to two items: b_PITB36
// and b_PITB both make "PITB_Z%n". The item whose button is enabled is therefore preferred, and if
// none is, the last one that matched is returned. A match with the stored alias itself ends the
// search at once.
TRLinkControl* TLinkControl::FindByAlias(const QString& Name) const
{
    TRLinkControl* found = nullptr;
    for (const auto& item : m_Items) {
        if (item->Alias.compare(Name, Qt::CaseInsensitive) == 0)
            return item.get();
        if (!item->CountEdit)
            continue;
        // The whole range of the count box is tried, not its present value, so a number above the
        // current count is found too.
        for (int n = item->CountEdit->minimum(); n <= item->CountEdit->maximum(); ++n)
            if (item->GetAlias(n).compare(Name, Qt::CaseInsensitive) == 0) {
                found = item.get();
                if (item->Button && item->Button->isEnabled())
                    return found;
                // One matching number is enough for this item; the search goes on for an enabled
                // one among the rest.
                break;
            }
    }
    return found;
}

bool TLinkControl::IsActive(const QAbstractButton* Button) const
{
    // A control missing from the page is null and counts as not active.
    return Button && IsButtonActive(Button, m_Page);
}

// One active button is enough. An empty list gives false, which is why IsAvailable tests for
// emptiness itself.
bool TLinkControl::AnyActive(const TLinkButtons& Buttons) const
{
    for (const auto& b : Buttons)
        if (IsActive(b))
            return true;
    return false;
}

bool TLinkControl::IsAvailable(const TRLinkControl& Item) const
{
    // An item that needs nothing is available at all times.
    return Item.Requires.isEmpty() || AnyActive(Item.Requires);
}

// Enables the buttons whose needs are met, and disables and unchecks the others. One pass carries
// a change one step along a chain, and the longest chain in the tables takes three: without
// PIT36_w and PIT37_w, the first pass drops PIT28N_p, the second PITD_w and the third PIT2K_w. A
// table with a longer chain would need more passes.
void TLinkControl::UpdateEnabled()
{
    for (int pass = 0; pass < 3; ++pass) {
        // Collected by button, not by item: a button shared by several rows is enabled as soon as
        // one of them is available. The set is complete before any button changes, so all items in
        // a pass are judged by the same state.
        QSet<const QAbstractButton*> enabled;
        for (const auto& item : m_Items)
            if (item->Button && IsAvailable(*item))
                enabled.insert(item->Button);
        // Exclusions wait for the second pass. By then unavailable buttons have been unchecked, so
        // a leftover choice on one of them does not exclude anything.
        if (pass > 0)
            for (const auto& item : m_Items)
                if (!item->Excludes.isEmpty() && AnyActive(item->Excludes))
                    enabled.remove(item->Button);
        for (const auto& item : m_Items) {
            QAbstractButton* b = item->Button;
            if (!b)
                continue;
            const bool on = enabled.contains(b);
            b->setEnabled(on);
            // A disabled button must not stay chosen: the next pass looks at it to decide about
            // the items that need it.
            if (!on)
                b->setChecked(false);
        }
    }
}

// Adds the documents of one chosen item. Null Links means a document that stands without links,
// whereas an empty list means an attachment with nothing to attach to, and that adds nothing.
void TLinkControl::addItemDocuments(TRLinkControl& Item, TDocumentList& Documents, const QVector<int>* Links) const
{
    if (!IsActive(Item.Button))
        return;
    if (Links && Links->isEmpty())
        return;
    int count = Item.GetCount();
    // A chosen button yields at least one document, even when its count box stands at 0.
    if (count <= 0)
        count = 1;
    const QString symbol = Item.GetProjectSymbol();
    // Aliases are numbered from 1. With a count of 3, three documents share the definition and the
    // links and differ in the alias number.
    for (int k = 1; k <= count; ++k) {
        const int index = Documents.Add(Item.GetAlias(k), symbol, Links ? *Links : QVector<int>());
        // Links hold one index per main item, so the first document of the item stands for it.
        if (k == 1)
            Item.DocIndex = index;
    }
}

// Gathers the list positions of the main documents behind an attachment and tells whether there
// were any. Needed attachments are not linked to themselves but followed to their own needs: PIT2K
// needs PITD, and PITD needs PIT36 or PIT37, so with those two at places 0 and 1 PIT2K gets the
// links 0 and 1.
bool TLinkControl::collectLinks(const TRLinkControl& Item, QVector<int>& Links, int Depth) const
{
    // The tables nest at most three deep; a deeper chain can only be a cycle.
    if (Depth > Count())
        return false;
    bool found = false;
    for (const auto& b : Item.Requires) {
        const TRLinkControl* r = FindByButton(b);
        // Needs are alternatives, so one without an item or not available now is passed over and
        // does not fail the search.
        if (!r || !IsAvailable(*r))
            continue;
        // The walk also ends at a main document that has needs of its own, such as b_PIT28N_p on
        // the joint page.
        if (r->Requires.isEmpty() || r->AsMain) {
            // A negative DocIndex means the main document has no place in the list, so there is
            // nothing to link to.
            if (r->DocIndex >= 0) {
                Links.append(r->DocIndex);
                found = true;
            }
        } else if (collectLinks(*r, Links, Depth + 1)) {
            found = true;
        }
    }
    return found;
}

// Relies on main items standing before the attachments that need them, since a link can be made
// only to a DocIndex already set. With PIT36 and PIT37 alone chosen as main documents and PITO36
// counted 2, the list is PIT36 at 0, PIT37 at 1, and two PITO documents at 2 and 3, each linked to
// 0 and 1.
void TLinkControl::AddDocuments(TDocumentList& Documents)
{
    for (const auto& item : m_Items) {
        if (item->Requires.isEmpty() || item->AsMain) {
            // A main document gets no links, even when it needs another one to be offered.
            addItemDocuments(*item, Documents, nullptr);
            continue;
        }
        QVector<int> links;
        if (collectLinks(*item, links, 0))
            addItemDocuments(*item, Documents, &links);
    }
}

// ---- The link tables of the pages

namespace {

// One link row. Requires and Excludes name buttons without their "b_" prefix, separated
// by blanks; any one of Requires suffices.
struct TLinkRow {
    // Written with its "b_" prefix, unlike the names in Requires and Excludes.
    const char* Button;
    // Becomes the item's ProjectSymbol. Rows with a Format hold the payment pattern here, to be
    // filled from the selected format.
    const char* Definition;
    // Contains "%n" where the row has a count box, so that each of its documents gets an alias of
    // its own.
    const char* Alias;
    bool Main;
    // For an attachment these names also decide the links, through collectLinks. A name that has
    // no row of its own in the table can give none.
    const char* Requires;
    // Any active one of these disables the button even when Requires is met.
    const char* Excludes;
    // Empty when the row has no count box; it then makes one document.
    const char* Count;
    const char* Format;
    // The joint housing rows of the spouses-separately page, left out in separation.
    bool JointHousing = false;
};

// Values for the Main column: M rows make documents without links, A rows make attachments that
// are left out when they find no main document.
constexpr bool M = true;
constexpr bool A = false;
// Has to match kPaymentPattern, or the format selected by the user would not be filled in.
constexpr const char* USP = "USP%s_%s";

// Main documents come first, as AddDocuments needs. PITB36 and PITB share aliases and a count box,
// and the exclusion by PIT36L lets just one of them be offered. b_Prz has a row for each group of
// returns, so one button can make several documents: with PIT36 and PIT38 chosen it gives USPW
// linked to the first and USPW_38 linked to the second.
const TLinkRow kAloneRows[] = {
    {"b_PIT28DG", "PIT28_13", "PIT28_13", M, "", "", "", ""},
    {"b_PIT28N", "PIT28_13", "PIT28N_13", M, "", "", "", ""},
    {"b_PIT36", "PIT36_12", "PIT36_12", M, "", "", "", ""},
    {"b_PIT36L", "PIT36L_4", "PIT36L_4", M, "", "", "", ""},
    {"b_PIT37", "PIT37_12", "PIT37_12", M, "", "", "", ""},
    {"b_PIT38", "PIT38_4", "PIT38_4", M, "", "", "", ""},
    {"b_PITD", "PITD_19", "PITD", A, "PIT28DG PIT28N PIT36 PIT37", "", "", ""},
    {"b_PIT2K", "PIT2K_4", "PIT2K", A, "PITD", "", "", ""},
    {"b_PITO28", "PITO_15", "PITO_28_Z%n", A, "PIT28DG PIT28N", "", "e_IlePITO28", ""},
    {"b_PITO36", "PITO_15", "PITO_Z%n", A, "PIT36 PIT37", "", "e_IlePITO36", ""},
    {"b_PIT28A", "P28A_11", "PIT28A_Z%n", A, "PIT28DG PIT28N", "", "e_ilePIT28A", ""},
    {"b_PIT28B", "P28B_10", "PIT28B_Z%n", A, "PIT28DG", "", "e_ilePIT28B", ""},
    {"b_PITM", "PITM_4", "PITM_Z%n", A, "PIT36", "", "e_IlePITM", ""},
    {"b_PITZG", "PITZG_2", "PITZG_Z%n", A, "PIT36", "", "e_IlePITZG", ""},
    {"b_PITZG36L", "PITZG_2", "PITZG36L_Z%n", A, "PIT36L", "", "e_IlePITZG36L", ""},
    {"b_PITZG38", "PITZG_2", "PITZG38_Z%n", A, "PIT38", "", "e_IlePITZG38", ""},
    {"b_PITB36", "PITB_10", "PITB_Z%n", A, "PIT36", "PIT36L", "e_ILEPITB", ""},
    {"b_PITB", "PITB_10", "PITB_Z%n", A, "PIT36L", "", "e_ILEPITB", ""},
    {"b_PITZ", "PITZ_2", "PITZ", A, "PITB36 PITB", "", "", ""},
    {"b_SSER", "SSER_2", "SSER", A, "PIT36", "PIT36L", "", ""},
    {"b_SSERA", "SERA_2", "SERA_Z%n", A, "SSER", "PIT36L", "e_ileSSERA", ""},
    {"b_SSEA", "SSEA_1A", "SSEA_Z%n", A, "SSER", "PIT36L", "e_IleSSEA", ""},
    {"b_NIP1", "NIP1_4", "NIP1", A, "PIT36 PIT36L", "", "", ""},
    {"b_NIPB", "NIPB_4", "NIPB", A, "NIP1", "", "", ""},
    {"b_NIPC", "NIPC_4", "NIPC", A, "NIP1", "", "", ""},
    {"b_NIP1_28", "NIP1_4", "NIP1_28", A, "PIT28DG", "", "", ""},
    {"b_NIPB_28", "NIPB_4", "NIPB_28", A, "NIP1_28", "", "", ""},
    {"b_NIPC_28", "NIPC_4", "NIPC_28", A, "NIP1_28", "", "", ""},
    {"b_NIP3", "NIP3_4", "NIP3", A, "PIT36 PIT36L PIT37 PIT38", "", "", ""},
    {"b_NIP3_28", "NIP3_4", "NIP3_28", A, "PIT28DG PIT28N", "", "", ""},
    {"b_Prz", USP, "USPW", A, "PIT36 PIT37", "", "", "c_prz"},
    {"b_Prz", USP, "USPW_28", A, "PIT28DG PIT28N", "", "", "c_prz"},
    {"b_Prz", USP, "USPW_36", A, "PIT36L", "", "", "c_prz"},
    {"b_Prz", USP, "USPW_38", A, "PIT38", "", "", "c_prz"},
};

// No PIT-36L here: its button stays hidden, so what needs it alone is never offered.
const TLinkRow kSingleParentRows[] = {
    {"b_PIT36", "PIT36_12", "PIT36_12", M, "", "", "", ""},
    {"b_PIT37", "PIT37_12", "PIT37_12", M, "", "", "", ""},
    {"b_PIT38", "PIT38_4", "PIT38_4", M, "", "", "", ""},
    {"b_PIT28DG", "PIT28_13", "PIT28_13", M, "", "", "", ""},
    {"b_PIT28N", "PIT28_13", "PIT28N_13", M, "", "", "", ""},
    {"b_PITD", "PITD_19", "PITD", A, "PIT28DG PIT28N PIT36 PIT37", "", "", ""},
    {"b_PIT2K", "PIT2K_4", "PIT2K", A, "PITD", "", "", ""},
    {"b_PITO28", "PITO_15", "PITO_28_Z%n", A, "PIT28DG PIT28N", "", "e_IlePITO28", ""},
    {"b_PITO36", "PITO_15", "PITO_Z%n", A, "PIT36 PIT37", "", "e_IlePITO36", ""},
    {"b_PIT28A", "P28A_11", "PIT28A_Z%n", A, "PIT28DG PIT28N", "", "e_ilePIT28A", ""},
    {"b_PIT28B", "P28B_10", "PIT28B_Z%n", A, "PIT28DG", "", "e_ilePIT28B", ""},
    {"b_PITM", "PITM_4", "PITM_Z%n", A, "PIT36", "", "e_IlePITM", ""},
    {"b_PITZG", "PITZG_2", "PITZG_Z%n", A, "PIT36", "", "e_IlePITZG", ""},
    {"b_PITZG38", "PITZG_2", "PITZG38_Z%n", A, "PIT38", "", "e_IlePITZG38", ""},
    {"b_PITB36", "PITB_10", "PITB_Z%n", A, "PIT36", "", "e_ILEPITB", ""},
    {"b_PITB", "PITB_10", "PITB_Z%n", A, "PIT36L", "", "e_ILEPITB", ""},
    {"b_PITZ", "PITZ_2", "PITZ", A, "PITB36", "", "", ""},
    {"b_SSER", "SSER_2", "SSER", A, "PIT36", "PIT36L", "", ""},
    {"b_SSERA", "SERA_2", "SERA_Z%n", A, "SSER", "PIT36L", "e_ileSSERA", ""},
    {"b_SSEA", "SSEA_1A", "SSEA_Z%n", A, "SSER", "PIT36L", "e_IleSSEA", ""},
    {"b_NIP1", "NIP1_4", "NIP1", A, "PIT36", "", "", ""},
    {"b_NIPB", "NIPB_4", "NIPB", A, "NIP1", "", "", ""},
    {"b_NIPC", "NIPC_4", "NIPC", A, "NIP1", "", "", ""},
    {"b_NIP1_28", "NIP1_4", "NIP1_28", A, "PIT28DG", "", "", ""},
    {"b_NIPB_28", "NIPB_4", "NIPB_28", A, "NIP1_28", "", "", ""},
    {"b_NIPC_28", "NIPC_4", "NIPC_28", A, "NIP1_28", "", "", ""},
    {"b_NIP3", "NIP3_4", "NIP3", A, "PIT36 PIT37 PIT38", "", "", ""},
    {"b_NIP3_28", "NIP3_4", "NIP3_28", A, "PIT28DG PIT28N", "", "", ""},
    {"b_Prz", USP, "USPW", A, "PIT36 PIT37", "", "", "c_prz"},
    {"b_Prz", USP, "USPW_28", A, "PIT28DG PIT28N", "", "", "c_prz"},
    {"b_Prz", USP, "USPW_38", A, "PIT38", "", "", "c_prz"},
};

// The taxpayer's and the spouse's extra returns are main documents that need the joint one.
const TLinkRow kJointRows[] = {
    {"b_PIT36_w", "PIT36_12", "PIT36_12", M, "", "", "", ""},
    {"b_PIT37_w", "PIT37_12", "PIT37_12", M, "", "", "", ""},
    {"b_PIT28N_p", "PIT28_13", "PIT28N_13", M, "PIT36_w PIT37_w", "", "", ""},
    {"b_PIT28N_m", "PIT28_13", "PIT28N_13_M", M, "PIT36_w PIT37_w", "", "", ""},
    {"b_PIT38_p", "PIT38_4", "PIT38_4", M, "PIT36_w PIT37_w", "", "", ""},
    {"b_PIT38_m", "PIT38_4", "PIT38_4_M", M, "PIT36_w PIT37_w", "", "", ""},
    {"b_PITD_w", "PITD_19", "PITD", A, "PIT36_w PIT37_w PIT28N_p PIT28N_m", "", "", ""},
    {"b_PIT2K_w", "PIT2K_4", "PIT2K", A, "PITD_w", "", "", ""},
    {"b_PITO_w", "PITO_15", "PITO_Z%n", A, "PIT36_w PIT37_w", "", "e_IlePITO_w", ""},
    {"b_PITO28_wp", "PITO_15", "PITO_28_Z%n", A, "PIT28N_p", "", "e_IlePITO28_wp", ""},
    {"b_PITO28_wm", "PITO_15", "PITO_28_MAL_Z%n", A, "PIT28N_m", "", "e_IlePITO28_wm", ""},
    {"b_Prz_w", USP, "USPW", A, "PIT36_w PIT37_w", "", "", "c_prz_w"},
    {"b_Prz_w", USP, "USPW_38", A, "PIT38_p", "", "", "c_prz_w"},
    {"b_Prz_w", USP, "USPW_38_M", A, "PIT38_m", "", "", "c_prz_w"},
    {"b_Prz_w", USP, "USPW_28", A, "PIT28N_p", "", "", "c_prz_w"},
    {"b_Prz_w", USP, "USPW_28_M", A, "PIT28N_m", "", "", "c_prz_w"},
    {"b_PITM_p", "PITM_4", "PITM_Z%n", A, "PIT36_w", "", "e_IlePITM_p", ""},
    {"b_PITM_m", "PITM_4", "PITM_M_Z%n", A, "PIT36_w", "", "e_IlePITM_m", ""},
    {"b_PITZG_p", "PITZG_2", "PITZG_Z%n", A, "PIT36_w", "", "e_IlePITZG_p", ""},
    {"b_PITZG_m", "PITZG_2", "PITZG_M_Z%n", A, "PIT36_w", "", "e_IlePITZG_m", ""},
    {"b_PITZG38_p", "PITZG_2", "PITZG38_Z%n", A, "PIT38_p", "", "e_IlePITZG38_p", ""},
    {"b_PITZG38_m", "PITZG_2", "PITZG38_M_Z%n", A, "PIT38_m", "", "e_IlePITZG38_m", ""},
    {"b_PITB_p", "PITB_10", "PITB_Z%n", A, "PIT36_w", "", "e_ILEPITB_p", ""},
    {"b_PITB_m", "PITB_10", "PITB_M_Z%n", A, "PIT36_w", "", "e_ILEPITB_m", ""},
    {"b_PITZ_p", "PITZ_2", "PITZ", A, "PITB_p", "", "", ""},
    {"b_PITZ_m", "PITZ_2", "PITZ_M", A, "PITB_m", "", "", ""},
    {"b_SSER_p", "SSER_2", "SSER", A, "PIT36_w", "", "", ""},
    {"b_SSER_m", "SSER_2", "SSER_MAL", A, "PIT36_w", "", "", ""},
    {"b_SSERA_p", "SERA_2", "SERA_Z%n", A, "SSER_p", "", "e_ileSSERA_p", ""},
    {"b_SSERA_m", "SERA_2", "SERA_MAL_Z%n", A, "SSER_m", "", "e_ileSSERA_m", ""},
    {"b_SSEA_p", "SSEA_1A", "SSEA_Z%n", A, "SSER_p", "", "e_IleSSEA_p", ""},
    {"b_SSEA_m", "SSEA_1A", "SSEA_MAL_Z%n", A, "SSER_m", "", "e_IleSSEA_m", ""},
    {"b_NIP1_p", "NIP1_4", "NIP1", A, "PIT36_w", "", "", ""},
    {"b_NIPB_p", "NIPB_4", "NIPB", A, "NIP1_p", "", "", ""},
    {"b_NIPC_p", "NIPC_4", "NIPC", A, "NIP1_p", "", "", ""},
    {"b_NIP1_m", "NIP1_4", "NIP1_MAL", A, "PIT36_w", "", "", ""},
    {"b_NIPB_m", "NIPB_4", "NIPB_MAL", A, "NIP1_m", "", "", ""},
    {"b_NIPC_m", "NIPC_4", "NIPC_MAL", A, "NIP1_m", "", "", ""},
    {"b_NIP3_p", "NIP3_4", "NIP3", A, "PIT36_w PIT37_w PIT28N_p PIT38_p", "", "", ""},
    {"b_NIP3_m", "NIP3_4", "NIP3_MAL", A, "PIT36_w PIT37_w PIT28N_m PIT38_m", "", "", ""},
    {"b_PIT28A_p", "P28A_11", "PIT28A_Z%n", A, "PIT28N_p", "", "e_ilePIT28A_p", ""},
    {"b_PIT28A_m", "P28A_11", "PIT28A_MAL_Z%n", A, "PIT28N_m", "", "e_IlePIT28A_m", ""},
};

// The husband's rows take the taxpayer's aliases, the wife's the spouse's. The wife's
// PIT/D and PIT-2K buttons have no rows: they follow the husband's.
const TLinkRow kSeparateRows[] = {
    {"b_PIT28DG_op", "PIT28_13", "PIT28_13", M, "", "", "", ""},
    {"b_PIT28N_op", "PIT28_13", "PIT28N_13", M, "", "", "", ""},
    {"b_PIT36_op", "PIT36_12", "PIT36_12", M, "", "", "", ""},
    {"b_PIT36L_op", "PIT36L_4", "PIT36L_4", M, "", "", "", ""},
    {"b_PIT37_op", "PIT37_12", "PIT37_12", M, "", "", "", ""},
    {"b_PIT38_op", "PIT38_4", "PIT38_4", M, "", "", "", ""},
    {"b_PIT28DG_om", "PIT28_13", "PIT28_13_M", M, "", "", "", ""},
    {"b_PIT28N_om", "PIT28_13", "PIT28N_13_M", M, "", "", "", ""},
    {"b_PIT36_om", "PIT36_12", "PIT36_12_M", M, "", "", "", ""},
    {"b_PIT36L_om", "PIT36L_4", "PIT36L_4_M", M, "", "", "", ""},
    {"b_PIT37_om", "PIT37_12", "PIT37_12_M", M, "", "", "", ""},
    {"b_PIT38_om", "PIT38_4", "PIT38_4_M", M, "", "", "", ""},
    {"b_PITD_op", "PITD_19", "PITD", A,
     "PIT28DG_op PIT28N_op PIT36_op PIT37_op PIT28DG_om PIT28N_om PIT36_om PIT37_om", "", "", "", true},
    {"b_PIT2K_op", "PIT2K_4", "PIT2K", A, "PITD_op", "", "", "", true},
    {"b_PITO28_op", "PITO_15", "PITO_28_Z%n", A, "PIT28DG_op PIT28N_op", "", "e_IlePITO28_op", ""},
    {"b_PITO28_om", "PITO_15", "PITO_28_MAL_Z%n", A, "PIT28DG_om PIT28N_om", "", "e_IlePITO28_om", ""},
    {"b_PITO36_op", "PITO_15", "PITO_Z%n", A, "PIT36_op PIT37_op", "", "e_IlePITO36_op", ""},
    {"b_PITO36_om", "PITO_15", "PITO_M_Z%n", A, "PIT36_om PIT37_om", "", "e_IlePITO36_om", ""},
    {"b_PIT28A_op", "P28A_11", "PIT28A_Z%n", A, "PIT28DG_op PIT28N_op", "", "e_ilePIT28A_op", ""},
    {"b_PIT28A_om", "P28A_11", "PIT28A_MAL_Z%n", A, "PIT28DG_om PIT28N_om", "", "e_ilePIT28A_om", ""},
    {"b_PIT28B_op", "P28B_10", "PIT28B_Z%n", A, "PIT28DG_op", "", "e_ilePIT28B_op", ""},
    {"b_PIT28B_om", "P28B_10", "PIT28B_MAL_Z%n", A, "PIT28DG_om", "", "e_ilePIT28B_om", ""},
    {"b_PITM_op", "PITM_4", "PITM_Z%n", A, "PIT36_op", "", "e_IlePITM_op", ""},
    {"b_PITM_om", "PITM_4", "PITM_M_Z%n", A, "PIT36_om", "", "e_IlePITM_om", ""},
    {"b_PITZG_op", "PITZG_2", "PITZG_Z%n", A, "PIT36_op", "", "e_IlePITZG_op", ""},
    {"b_PITZG36L_op", "PITZG_2", "PITZG36L_Z%n", A, "PIT36L_op", "", "e_IlePITZG36L_op", ""},
    {"b_PITZG38_op", "PITZG_2", "PITZG38_Z%n", A, "PIT38_op", "", "e_IlePITZG38_op", ""},
    {"b_PITZG_om", "PITZG_2", "PITZG_M_Z%n", A, "PIT36_om", "", "e_IlePITZG_om", ""},
    {"b_PITZG36L_om", "PITZG_2", "PITZG36L_M_Z%n", A, "PIT36L_om", "", "e_IlePITZG36L_om", ""},
    {"b_PITZG38_om", "PITZG_2", "PITZG38_M_Z%n", A, "PIT38_om", "", "e_IlePITZG38_om", ""},
    {"b_PITB36_op", "PITB_10", "PITB_Z%n", A, "PIT36_op", "PIT36L_op", "e_ILEPITB_op", ""},
    {"b_PITB_op", "PITB_10", "PITB_Z%n", A, "PIT36L_op", "", "e_ILEPITB_op", ""},
    {"b_PITB36_om", "PITB_10", "PITB_M_Z%n", A, "PIT36_om", "PIT36L_om", "e_ILEPITB_om", ""},
    {"b_PITB_om", "PITB_10", "PITB_M_Z%n", A, "PIT36L_om", "", "e_ILEPITB_om", ""},
    {"b_PITZ_op", "PITZ_2", "PITZ", A, "PITB36_op PITB_op", "", "", ""},
    {"b_PITZ_om", "PITZ_2", "PITZ_M", A, "PITB36_om PITB_om", "", "", ""},
    {"b_NIP1_op", "NIP1_4", "NIP1", A, "PIT36_op PIT36L_op", "", "", ""},
    {"b_NIPB_op", "NIPB_4", "NIPB", A, "NIP1_op", "", "", ""},
    {"b_NIPC_op", "NIPC_4", "NIPC", A, "NIP1_op", "", "", ""},
    {"b_NIP1_om", "NIP1_4", "NIP1_MAL", A, "PIT36_om PIT36L_om", "", "", ""},
    {"b_NIPB_om", "NIPB_4", "NIPB_MAL", A, "NIP1_om", "", "", ""},
    {"b_NIPC_om", "NIPC_4", "NIPC_MAL", A, "NIP1_om", "", "", ""},
    {"b_NIP1_28_op", "NIP1_4", "NIP1_28", A, "PIT28DG_op", "", "", ""},
    {"b_NIPB_28_op", "NIPB_4", "NIPB_28", A, "NIP1_28_op", "", "", ""},
    {"b_NIPC_28_op", "NIPC_4", "NIPC_28", A, "NIP1_28_op", "", "", ""},
    {"b_NIP1_28_om", "NIP1_4", "NIP1_28_MAL", A, "PIT28DG_om", "", "", ""},
    {"b_NIPB_28_om", "NIPB_4", "NIPB_28_MAL", A, "NIP1_28_om", "", "", ""},
    {"b_NIPC_28_om", "NIPC_4", "NIPC_28_MAL", A, "NIP1_28_om", "", "", ""},
    {"b_NIP3_op", "NIP3_4", "NIP3", A, "PIT36_op PIT36L_op PIT37_op PIT38_op", "", "", ""},
    {"b_NIP3_om", "NIP3_4", "NIP3_MAL", A, "PIT36_om PIT36L_om PIT37_om PIT38_om", "", "", ""},
    {"b_NIP3_28_op", "NIP3_4", "NIP3_28", A, "PIT28DG_op PIT28N_op", "", "", ""},
    {"b_NIP3_28_om", "NIP3_4", "NIP3_28_MAL", A, "PIT28DG_om PIT28N_om", "", "", ""},
    {"b_SSER_op", "SSER_2", "SSER", A, "PIT36_op", "", "", ""},
    {"b_SSER_om", "SSER_2", "SSER_MAL", A, "PIT36_om", "", "", ""},
    {"b_SSERA_op", "SERA_2", "SERA_Z%n", A, "SSER_op", "", "e_ileSSERA_op", ""},
    {"b_SSERA_om", "SERA_2", "SERA_MAL_Z%n", A, "SSER_om", "", "e_ileSSERA_om", ""},
    {"b_SSEA_op", "SSEA_1A", "SSEA_Z%n", A, "SSER_op", "", "e_IleSSEA_op", ""},
    {"b_SSEA_om", "SSEA_1A", "SSEA_MAL_Z%n", A, "SSER_om", "", "e_IleSSEA_om", ""},
    {"b_Prz_op", USP, "USPW", A, "PIT36_op PIT37_op", "", "", "c_prz_op"},
    {"b_Prz_op", USP, "USPW_28", A, "PIT28DG_op PIT28N_op", "", "", "c_prz_op"},
    {"b_Prz_op", USP, "USPW_36", A, "PIT36L_op", "", "", "c_prz_op"},
    {"b_Prz_op", USP, "USPW_38", A, "PIT38_op", "", "", "c_prz_op"},
    {"b_Prz_om", USP, "USPW_M", A, "PIT36_om PIT37_om", "", "", "c_prz_om"},
    {"b_Prz_om", USP, "USPW_28_M", A, "PIT28DG_om PIT28N_om", "", "", "c_prz_om"},
    {"b_Prz_om", USP, "USPW_36L_M", A, "PIT36L_om", "", "", "c_prz_om"},
    {"b_Prz_om", USP, "USPW_38_M", A, "PIT38_om", "", "", "c_prz_om"},
};

// Taking the array by reference lets the compiler supply the row count, so rows can be added
// without updating a number.
template <size_t N>
constexpr std::pair<const TLinkRow*, size_t> rows(const TLinkRow (&Table)[N])
{
    return {Table, N};
}

// The pointer refers to a static table and stays valid for the whole run.
std::pair<const TLinkRow*, size_t> rowsOf(TWizardPageKind Kind)
{
    switch (Kind) {
    case TWizardPageKind::Alone: return rows(kAloneRows);
    case TWizardPageKind::SingleParent: return rows(kSingleParentRows);
    case TWizardPageKind::Joint: return rows(kJointRows);
    case TWizardPageKind::Separate: return rows(kSeparateRows);
    }
    // A value outside the enumeration gives an empty table, and the loops of both callers then do
    // nothing.
    return {nullptr, 0};
}

// Turns "PIT36 PIT37" into "b_PIT36" and "b_PIT37". Empty parts are skipped, since an empty list
// would otherwise yield the bare name "b_".
QStringList buttonNames(const char* List)
{
    QStringList names;
    for (const QString& name : QString::fromLatin1(List).split(u' ', Qt::SkipEmptyParts))
        names.append(u"b_"_s + name);
    return names;
}

// A name the page does not have stays as a null control, never active, so a row that
// needs it is never offered.
TLinkButtons resolveButtons(const TWizardPage& Page, const char* List)
{
    TLinkButtons buttons;
    // The null must be kept. If it were dropped, a row whose only needed button is missing would
    // end up with empty Requires, and so be treated as a document that needs nothing.
    for (const QString& name : buttonNames(List))
        buttons.append(Page.Button(name));
    return buttons;
}

}   // namespace

// Adds the rows of the page's table in table order, which later becomes the order of the
// documents. Items already in Links are kept, so a caller that wants a fresh set has to clear it
// first.
void AppendPageLinks(TLinkControl& Links, const TWizardPage& Page, bool Separation)
{
    const auto [table, count] = rowsOf(Page.Kind());
    for (size_t i = 0; i < count; ++i) {
        const TLinkRow& row = table[i];
        // Leaves out PITD and PIT2K on the spouses-separately page; no row in the other tables
        // carries the flag.
        if (row.JointHousing && Separation)
            continue;
        // An empty Count or Format name is not looked up but passed as null, which the item reads
        // as one document or as a fixed definition.
        Links.Add(row.Main, Page.Button(QString::fromLatin1(row.Button)), QString::fromLatin1(row.Definition),
                  QString::fromLatin1(row.Alias), resolveButtons(Page, row.Requires),
                  *row.Count ? Page.CountEdit(QString::fromLatin1(row.Count)) : nullptr,
                  *row.Format ? Page.FormatBox(QString::fromLatin1(row.Format)) : nullptr,
                  resolveButtons(Page, row.Excludes));
    }
}

// Lists the control names that the table of a page kind refers to, without needing a page. Rows
// marked JointHousing are included, since separation plays no part here.
TLinkNames PageLinkNames(TWizardPageKind Kind)
{
    TLinkNames names;
    // Empty names come from rows without a count or format box. Repeats come from shared controls,
    // such as b_Prz in several rows or e_ILEPITB in two; the first appearance sets the order.
    const auto addOnce = [](QStringList& List, const QString& Name) {
        if (!Name.isEmpty() && !List.contains(Name))
            List.append(Name);
    };
    const auto [table, count] = rowsOf(Kind);
    for (size_t i = 0; i < count; ++i) {
        const TLinkRow& row = table[i];
        addOnce(names.Buttons, QString::fromLatin1(row.Button));
        // Names that occur just as a need or an exclusion are listed too, such as b_PIT36L for the
        // single-parent page, where it has no row.
        for (const QString& name : buttonNames(row.Requires) + buttonNames(row.Excludes))
            addOnce(names.Buttons, name);
        addOnce(names.CountEdits, QString::fromLatin1(row.Count));
        addOnce(names.FormatBoxes, QString::fromLatin1(row.Format));
    }
    return names;
}
