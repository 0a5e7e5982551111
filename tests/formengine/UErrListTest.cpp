/*
 * Covers the registry that ties error procedures to names, the list of messages kept by id, and
 * the list of bare ids. Messages store the name of their procedure, not its address, so a
 * procedure has to be registered before a new message may use it. Adding under a known id updates
 * that entry in place and returns -1, while a new one returns its index.
 */
#include <gtest/gtest.h>

#include "formengine/UErrList.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {
// The bodies are empty because the tests only compare addresses and look up names.
void registeredProc(QObject*, const QString&, std::uint8_t, const TArrayParams&) {}
void otherProc(QObject*, const QString&, std::uint8_t, const TArrayParams&) {}
void neverRegistered(QObject*, const QString&, std::uint8_t, const TArrayParams&) {}

// The registry is shared by the whole process, so the look-up keeps a second test from registering
// the same names again.
struct Registered {
    Registered()
    {
        if (!ErrorProcList() || !ErrorProcList()->FindProc(u"ListTestProc"_s)) {
            RegisterErrorProc(registeredProc, u"ListTestProc"_s);
            RegisterErrorProc(otherProc, u"ListTestOther"_s);
        }
    }
};
}

TEST(ErrorProcList, FindsByNameIgnoringCaseAndByProcedure)
{
    Registered r;
    EXPECT_EQ(ErrorProcList()->FindProc(u"listtestproc"_s), &registeredProc);
    EXPECT_EQ(ErrorProcList()->FindProc(u"nothing"_s), nullptr);
    EXPECT_EQ(ErrorProcList()->FindName(otherProc), u"ListTestOther"_s);
    EXPECT_EQ(ErrorProcList()->FindName(neverRegistered), QString());
}

TEST(ErrList, SameMessageTwiceKeepsOneAndAnotherTextUpdatesInPlace)
{
    Registered r;
    TErrList list;
    EXPECT_EQ(list.AddErr(u"a1"_s, u"Tekst"_s, {1, u"x"_s}, registeredProc, 3), 0);
    EXPECT_EQ(list.AddErr(u"b"_s, u"Inny"_s, {}, nullptr, 2), 1);
    // Same Id in another case, same text, params and kind: nothing changes.
    EXPECT_EQ(list.AddErr(u"A1"_s, u"Tekst"_s, {1, u"x"_s}, otherProc, 3), -1);
    EXPECT_EQ(list.Rec(0)->ErrorProcName, u"ListTestProc"_s);
    // The id takes the spelling of the latest call even when the message is the same; the
    // procedure does not change.
    EXPECT_EQ(list.Rec(0)->Id, u"A1"_s);

    // Params of another type with the same text form differ.
    EXPECT_EQ(list.AddErr(u"a1"_s, u"Tekst"_s, {u"1"_s, u"x"_s}, otherProc, 3), -1);
    EXPECT_EQ(list.Rec(0)->ErrorProcName, u"ListTestOther"_s);

    // For a known id an unregistered procedure is accepted and leaves the name empty; for a new
    // message it raises an error.
    EXPECT_EQ(list.AddErr(u"a1"_s, u"Nowy"_s, {}, neverRegistered, 1), -1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), u"Nowy"_s);
    EXPECT_EQ(list.Rec(0)->Kind, 1);
    EXPECT_TRUE(list.Rec(0)->Params.isEmpty());
    EXPECT_EQ(list.Rec(0)->ErrorProcName, QString());
    EXPECT_EQ(list.IndexOfId(u"B"_s), 1);
}

TEST(ErrList, ANewMessageWithAnUnregisteredProcedureIsRefused)
{
    TErrList list;
    try {
        list.AddErr(u"x"_s, u"t"_s, {}, neverRegistered, 3);
        FAIL() << "no exception";
    } catch (const EQORError& e) {
        EXPECT_EQ(e.text(), u"TErrRec.Create:Niezarejestrowana AErrorProc."_s);
    }
    EXPECT_EQ(list.Count(), 0);
}

TEST(ErrList, AssignSkipsKnownIdsAndRepeatedTextsOfOneKind)
{
    TErrList source;
    source.AddErr(u"1"_s, u"A"_s, {}, nullptr, 3);
    source.AddErr(u"2"_s, u"A"_s, {}, nullptr, 3);   // same text and kind as 1
    source.AddErr(u"3"_s, u"A"_s, {}, nullptr, 2);
    source.AddErr(u"4"_s, u"B"_s, {}, nullptr, 1);
    TErrList target;
    target.AddErr(u"4"_s, u"Z"_s, {}, nullptr, 0);
    // Id 4 is known, so the target keeps its own "Z". Id 1 is added, 2 repeats its text and kind
    // and is skipped, and 3 has another kind and is added: three entries.
    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Rec(0)->Id, u"4"_s);
    EXPECT_EQ(target.Strings(0), u"Z"_s);
    EXPECT_EQ(target.Rec(1)->Id, u"1"_s);
    EXPECT_EQ(target.Rec(2)->Id, u"3"_s);
}

TEST(ErrorIdList, KeepsEachIdOnceIgnoringCase)
{
    TErrorIdList ids;
    ids.Add(u"B/1"_s);
    ids.Add(u"a"_s);
    ids.Add(u"A"_s);
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_TRUE(ids.Contains(u"b/1"_s));
    // Removing ignores letter case as well: the stored id is "a".
    ids.Remove(u"A"_s);
    EXPECT_FALSE(ids.Contains(u"a"_s));
    EXPECT_TRUE(ids.Contains(u"B/1"_s));
}
