/*
 * Checks a list kept sorted by composite keys of symbol and sub-symbol, and a list that holds
 * documents in the order added.
 */
#include <gtest/gtest.h>

#include "formengine/UFormulData.h"
#include "formengine/USubSymbolList.h"

using namespace Qt::StringLiterals;

TEST(SubSymbolList, KeysSymbolsAndSearch)
{
    TSubSymbolList list;
    list.AddObject(TSubSymbolList::MakeKey(u"30"_s, u"2"_s), nullptr);
    list.AddObject(TSubSymbolList::MakeKey(u"30"_s, QString()), nullptr);
    list.AddObject(u"12"_s, nullptr);
    list.AddObject(TSubSymbolList::MakeKey(u"Ab"_s, u"1"_s), nullptr);

    // 12 was added third but comes first, because the list sorts as it grows. A key without ! is
    // its own symbol.
    EXPECT_EQ(list.GetSymbol(0), u"12"_s);
    int i = -1;
    ASSERT_TRUE(list.FindSymbol(u"30"_s, QString(), i));
    EXPECT_EQ(list[i], u"30!"_s);
    EXPECT_EQ(list.GetSymbol(i), u"30"_s);
    EXPECT_TRUE(list.FindSymbol(u"aB"_s, u"1"_s, i)) << "case is ignored";
    // 30!1 would sort between 30! and 30!2, so on a miss the index is that of 30!2.
    EXPECT_FALSE(list.FindSymbol(u"30"_s, u"1"_s, i));
    EXPECT_EQ(list[i], u"30!2"_s) << "the place where the key would go";

    list.AddObject(u"12!3"_s, nullptr);
    EXPECT_TRUE(list.FindSymbol(u"12"_s, u"3"_s, i));
    EXPECT_EQ(list.GetSymbol(i), u"12"_s);
}

TEST(MainDatas, DocumentsInTheOrderAdded)
{
    // These documents live on the stack, so the list must not delete them.
    TFormulData a, b;
    TMainDatas list;
    EXPECT_EQ(list.AddData(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.AddData(&b), 0);
    EXPECT_EQ(list.AddData(&a), 1);
    EXPECT_EQ(list.GetData(0), &b);
    EXPECT_EQ(list.IndexOfData(&a), 1);
    EXPECT_EQ(list.IndexOfData(nullptr), -1);
}
