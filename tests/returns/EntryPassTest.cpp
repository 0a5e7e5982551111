#include <utility>

#include "ReturnSetFixture.h"
#include "formengine/UPITUnitManager.h"

namespace {

using namespace Qt::StringLiterals;
using EntryPass = returntest::ReturnSet<TPITFormulCalc>;

// Every field given something its entry rule would change: amounts in whole zloty
// written with ",00", texts that a blanking rule would empty.
void fillEveryField(TFormulData* Doc)
{
    for (TFormulField* f : Doc->Fields()) {
        switch (f->Kind()) {
        case fkAmount: f->SetValue(u"4150,00"_s); break;
        case fkInteger: f->SetValue(u"2"_s); break;
        case fkText: f->SetValue(u"ABC"_s); break;
        default: break;
        }
    }
}

QStringList stateOf(TFormulData* Doc)
{
    QStringList state;
    for (TFormulField* f : Doc->Fields()) {
        // The entry rules show their text over the value.
        QString line = f->GetFullSymbol() + u'=' + f->GetValueText() + u'|' + f->GetShownText() + u'|'
                     + QString::number(f->ErrorKind());
        for (int i = 0; i < f->Errors().Count(); ++i)
            line += u'|' + f->Errors().GetText(i);
        state << line;
    }
    for (int i = 0; i < Doc->Errors().Count(); ++i)
        state << Doc->Errors().GetText(i);
    return state;
}

// A module names the fields its entry procedure acts on and the entry pass passes the
// others by: the pass must leave a document as the procedure asked of every field would.
TEST_F(EntryPass, GivesWhatTheProcedureAskedOfEveryFieldGives)
{
    for (const QString& form : {u"PIT37_12"_s, u"PIT36_12"_s, u"PIT36L_4"_s}) {
        SCOPED_TRACE(form.toStdString());
        TRPITUnitManager* unit = PITUnitManager()->FindUnit(form);
        ASSERT_NE(unit, nullptr);
        ASSERT_FALSE(unit->EntryFields.empty());
        const auto entryPass = [&](TFormulData* Doc) {
            manager->BeginRecalc();
            manager->CalcOfData(Doc)->Calculate(TCalcSender(), false, false, false, true);
            manager->EndRecalc();
        };

        TFormulData* named = open(form);
        fillEveryField(named);
        const QStringList filled = stateOf(named);
        entryPass(named);

        TFormulData* every = open(form);
        fillEveryField(every);
        const std::vector<bool> kept = std::exchange(unit->EntryFields, {});
        entryPass(every);
        unit->EntryFields = kept;

        const QStringList everyState = stateOf(every);
        EXPECT_NE(everyState.join(u'\n').toStdString(), filled.join(u'\n').toStdString())
            << "the entry rules changed nothing: the fixture shows no fault";
        const QStringList namedState = stateOf(named);
        ASSERT_EQ(namedState.size(), everyState.size());
        for (qsizetype i = 0; i < namedState.size(); ++i)
            EXPECT_EQ(namedState[i].toStdString(), everyState[i].toStdString());
    }
}

}   // namespace
