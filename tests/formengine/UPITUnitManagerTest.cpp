/*
 * Checks the registry of form modules and the separate list of their frame procedures. Some tests
 * fill a local manager or list directly; the others go through the registrar functions, which ask
 * a descriptor for the names, take up the pending flags and store the result in the shared
 * PITUnitManager(). Since that registry is shared between tests, each of them registers under its
 * own name prefix. Stub procedures write a number into a local variable, which shows whose
 * procedure was kept.
 */
#include <gtest/gtest.h>

#include <map>

#include "formengine/UPITUnitManager.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// A descriptor that answers code 1 and, when given, code 201.
TFormulDescriptorProc namesDescriptor(const QString& name, const QString& second = QString())
{
    // The names are captured by value, because the closure is stored and can be called after the
    // arguments are gone. The expectations inside pin down the query: no calculation object and a
    // zero argument.
    return [name, second](std::uint8_t code, TPITFormulCalc* calc, int arg) {
        EXPECT_EQ(calc, nullptr);
        EXPECT_EQ(arg, 0);
        if (code == FormulDescriptor::dcName)
            return TDescriptorAnswer::Text(name);
        // Null and empty differ here: a null second name means the code is not answered, while an
        // empty one is answered with empty text.
        if (code == FormulDescriptor::dcSecondName && !second.isNull())
            return TDescriptorAnswer::Text(second);
        return TDescriptorAnswer::Nil();
    };
}

// A main procedure that tells which module it belongs to.
TFormulCalcProc marker(int& target, int value)
{
    // The target is held by reference, so the variable must still exist when the stored procedure
    // is called. The tests run these procedures only while their own local is in scope.
    return [&target, value](int, int, TPITFormulCalc*) { target = value; };
}

TFormulInfoProc frameProc(int& target, int value)
{
    return [&target, value](int, QWidget*, TCustomFormulCalc*, TFormulField*, TFormulEditManager*) {
        target = value;
        // The pointer is null, yet the true flag alone keeps the answer from counting as nil.
        return TFormulInfoAnswer{nullptr, true};
    };
}

}   // namespace

TEST(PITUnitManager, DuplicateKeepsTheFirstAndLookupIgnoresCase)
{
    TPITUnitManager units;
    int ran = 0;
    EXPECT_EQ(units.AddUnit(u"PIT37_12"_s, u"P37"_s, marker(ran, 1), nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(units.AddUnit(u"PIT36_12"_s, u"P36"_s, marker(ran, 2), nullptr, nullptr, nullptr, 1, 0), 0);
    // The name differs from PIT36_12 only in case, so it is a duplicate: -1 comes back and the
    // earlier record keeps its second name, flags and procedure.
    EXPECT_EQ(units.AddUnit(u"pit36_12"_s, u"X"_s, marker(ran, 3), nullptr, nullptr, nullptr, 0, 1), -1);
    EXPECT_EQ(units.Count(), 2);

    TRPITUnitManager* found = units.FindUnit(u"pit36_12"_s);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, u"PIT36_12"_s);
    EXPECT_EQ(found->Name2, u"P36"_s);
    EXPECT_EQ(found->FlagA, 1);
    found->CalcProc(0, 0, nullptr);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(units.FindUnit(u"PIT38_12"_s), nullptr);
    EXPECT_EQ(units.Units(0)->Name, u"PIT36_12"_s) << "kept in name order";
}

TEST(PITUnitManager, RegistrarNamesFromTheDescriptor)
{
    struct Case {
        const char* given;   // nullptr: RegisterFormulUnit
        const char* code1;   // nullptr: no descriptor
        const char* code201;
        const char* key;
        const char* name2;
    };
    // The key is the descriptor's name, or the given name when there is no descriptor. The second
    // name is the descriptor's answer to code 201 if it is not empty, then the given name, then
    // the key. So REGT_GIVEN_D is filed under REGT_D and survives only as its second name, while
    // REGT_GIVEN_F gives way to Druga F.
    const Case cases[] = {
        {nullptr, "REGT_A", nullptr, "REGT_A", "REGT_A"},
        {nullptr, "REGT_B", "Druga B", "REGT_B", "Druga B"},
        {nullptr, "REGT_E", "", "REGT_E", "REGT_E"},
        {"REGT_C", nullptr, nullptr, "REGT_C", "REGT_C"},
        {"REGT_GIVEN_D", "REGT_D", nullptr, "REGT_D", "REGT_GIVEN_D"},
        {"REGT_GIVEN_F", "REGT_F", "Druga F", "REGT_F", "Druga F"},
    };
    for (const Case& c : cases) {
        TFormulDescriptorProc descriptor;
        if (c.code1)
            descriptor = namesDescriptor(QString::fromUtf8(c.code1), c.code201 ? QString::fromUtf8(c.code201) : QString());
        if (c.given)
            RegisterFormulUnitNamed(QString::fromLatin1(c.given), nullptr, nullptr, descriptor, nullptr, nullptr);
        else
            RegisterFormulUnit(nullptr, nullptr, descriptor, nullptr, nullptr);
        ASSERT_NE(PITUnitManager(), nullptr);
        const TRPITUnitManager* rec = PITUnitManager()->FindUnit(QString::fromLatin1(c.key));
        ASSERT_NE(rec, nullptr) << c.key;
        EXPECT_EQ(rec->Name2, QString::fromUtf8(c.name2)) << c.key;
        EXPECT_EQ(PITUnitManager()->FindUnit(u"REGT_GIVEN_D"_s), nullptr) << "the descriptor's name is the key";
    }
}

TEST(PITUnitManager, PendingFlagsApplyToOneRegistration)
{
    // These globals are set before the call and used up by the next registration, which resets
    // them. A value left behind would mark the following module, here FLAGT_2.
    PendingFlagA = 1;
    PendingFlagB = 1;
    RegisterFormulUnit(nullptr, nullptr, namesDescriptor(u"FLAGT_1"_s), nullptr, nullptr);
    EXPECT_EQ(PendingFlagA, 0);
    EXPECT_EQ(PendingFlagB, 0);
    RegisterFormulUnitNamed(u"FLAGT_2"_s, nullptr, nullptr, nullptr, nullptr, nullptr);

    const TRPITUnitManager* first = PITUnitManager()->FindUnit(u"FLAGT_1"_s);
    const TRPITUnitManager* second = PITUnitManager()->FindUnit(u"FLAGT_2"_s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->FlagA, 1);
    EXPECT_EQ(first->FlagB, 1);
    EXPECT_EQ(second->FlagA, 0);
    EXPECT_EQ(second->FlagB, 0);

    // A rejected duplicate clears the flags as well.
    PendingFlagA = 1;
    RegisterFormulUnitNamed(u"FLAGT_2"_s, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PendingFlagA, 0);
    EXPECT_EQ(PITUnitManager()->FindUnit(u"FLAGT_2"_s)->FlagA, 0);
}

TEST(PITUnitManager, DuplicateRegistrationKeepsTheFirstModuleAndItsFrameProcedure)
{
    int ran = 0;
    int framed = 0;
    RegisterFormulUnit(marker(ran, 1), nullptr, namesDescriptor(u"DUPT_1"_s), nullptr, nullptr);
    // The first module brought no frame procedure and this duplicate does. Storing the procedure
    // before the unit is accepted would tie the second module's frames to the first module's
    // calculation.
    RegisterFormulUnit(marker(ran, 2), nullptr, namesDescriptor(u"dupt_1"_s), frameProc(framed, 2), nullptr);
    PITUnitManager()->FindUnit(u"DUPT_1"_s)->CalcProc(0, 0, nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(FormulInfoProcList().FindProc(u"DUPT_1"_s)) << "the rejected module lends no frame procedure";

    RegisterFormulUnit(marker(ran, 3), nullptr, namesDescriptor(u"DUPT_2"_s), frameProc(framed, 3), nullptr);
    // The frame list itself throws on a repeated name, as the next test shows, but a duplicate
    // registration passes quietly and leaves the first procedure in place.
    RegisterFormulUnit(marker(ran, 4), nullptr, namesDescriptor(u"DUPT_2"_s), frameProc(framed, 4), nullptr);
    const TFormulInfoProc proc = FormulInfoProcList().FindProc(u"dupt_2"_s);
    ASSERT_TRUE(proc);
    EXPECT_FALSE(proc(1, nullptr, nullptr, nullptr, nullptr).IsNil());
    EXPECT_EQ(framed, 3);
}

TEST(PITUnitManager, FrameProcedureListRefusesASecondName)
{
    TFormulInfoProcList list;
    int framed = 0;
    EXPECT_EQ(list.Add(u"PITO_15"_s, frameProc(framed, 1)), 0);
    // Unlike AddUnit, which reports a duplicate by its result, this list raises an error.
    EXPECT_THROW(list.Add(u"pito_15"_s, frameProc(framed, 2)), EQORError);
    EXPECT_EQ(list.Count(), 1);
    list.FindProc(u"Pito_15"_s)(22, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(framed, 1);
    EXPECT_FALSE(list.FindProc(u"PITZ_2"_s));
}
