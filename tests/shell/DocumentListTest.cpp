/*
 * Exercises a document list whose entries are addressed by index: each carries a symbol, a project
 * symbol, links that are indexes of other entries, and a document pointer set separately. Every
 * test fills its own list, so the expected indexes follow from the order of its Add calls.
 */
#include <gtest/gtest.h>

#include "pitwindow/UDocumentList.h"

using namespace Qt::StringLiterals;

namespace {

// Different n give different addresses, 1 giving 0x1000; n must not be 0, which would give null
// and look like an entry without a document.
TFormulData* fakeDocument(int n)
{
    // Never dereferenced: the list only records which document belongs to an entry.
    return reinterpret_cast<TFormulData*>(quintptr(0x1000 * n));
}

TEST(DocumentList, EntriesKeepOrderLinksAndDocuments)
{
    TDocumentList list;
    EXPECT_EQ(list.Add(u"PIT37_12"_s, u"PIT37_12"_s), 0);
    EXPECT_EQ(list.Add(u"PIT28N_13"_s, u"PIT28_13"_s), 1);
    EXPECT_EQ(list.Add(u"PITD"_s, u"PITD_19"_s, {0, 1}), 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetSymbol(2), u"PITD"_s);
    EXPECT_EQ(list.GetProjectSymbol(1), u"PIT28_13"_s);
    EXPECT_EQ(list.GetLinkCount(0), 0);
    EXPECT_EQ(list.GetLinkCount(2), 2);
    EXPECT_EQ(list.GetLink(2, 1), 1);
    // With two links the valid positions are 0 and 1, so position 2 yields -1, an index
    // GetFormulDataOrNil answers with null.
    EXPECT_EQ(list.GetLink(2, list.GetLinkCount(2)), -1);
    EXPECT_EQ(list.GetLink(0, 0), -1);
    EXPECT_EQ(list.GetFormulDataOrNil(-1), nullptr);
    EXPECT_EQ(list.GetFormulData(0), nullptr);
    list.SetFormulData(0, fakeDocument(1));
    EXPECT_EQ(list.GetFormulDataOrNil(list.GetLink(2, 0)), fakeDocument(1));
}

TEST(DocumentList, IndexOfSymbolIsExactAndStartsWhereAsked)
{
    TDocumentList list;
    list.Add(u"PIT37_12"_s, u"PIT37_12"_s);
    list.Add(u"PITO_Z1"_s, u"PITO_15"_s, {0});
    list.Add(u"PITO_Z2"_s, u"PITO_15"_s, {0});
    list.Add(u"PITO_Z1"_s, u"PITO_15"_s, {0});
    EXPECT_EQ(list.IndexOfSymbol(u"PITO_Z1"_s, 0), 1);
    // Symbols may repeat: a search from 2 passes over entry 1 and finds the duplicate at 3.
    EXPECT_EQ(list.IndexOfSymbol(u"PITO_Z1"_s, 2), 3);
    EXPECT_EQ(list.IndexOfSymbol(u"pito_z1"_s, 0), -1);
    // Four entries end at index 3, so a start of 4 finds nothing, without wrapping round to the
    // match at 0.
    EXPECT_EQ(list.IndexOfSymbol(u"PIT37_12"_s, 4), -1);
    EXPECT_EQ(list.IndexOfSymbol(u"PIT37_12"_s, 99), -1);
}

TEST(DocumentList, AssignCopiesEntriesButNotTheirDocuments)
{
    TDocumentList source;
    source.Add(u"PIT36_12"_s, u"PIT36_12"_s);
    source.Add(u"PITB_Z1"_s, u"PITB_10"_s, {0});
    source.SetFormulData(0, fakeDocument(2));
    source.SetFormulData(1, fakeDocument(3));

    TDocumentList copy;
    // This entry must disappear: Assign replaces the contents, leaving 2 entries, not 3.
    copy.Add(u"old"_s, u"old"_s);
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetSymbol(1), u"PITB_Z1"_s);
    EXPECT_EQ(copy.GetLink(1, 0), 0);
    EXPECT_EQ(copy.GetFormulData(0), nullptr);
    EXPECT_EQ(copy.GetFormulData(1), nullptr);

    EXPECT_EQ(copy.AddFrom(nullptr), -1);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}

} // namespace
