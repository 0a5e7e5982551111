// A computed position typed over and then emptied goes back to the calculation at once, in
// every return: the set is the one the calculation gives, as if it had never been typed.
#include <gtest/gtest.h>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "docwindow/UFormulWindowController.h"
#include "ReturnsSandbox.h"

using namespace Qt::StringLiterals;

namespace {

// The first set of a batch fixture, its text as the file holds it.
QStringList firstSet(const QString& Name)
{
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/batch/") + Name);
    QStringList set;
    for (int i = 0; i < lines.Count(); ++i) {
        set << lines[i];
        if (lines[i].trimmed() == u"[ENDDATA]"_s)
            break;
    }
    return set;
}

QStringList startOf(const QString& Form, const QStringList& Values)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Form,
                       u"ProjectFileName="_s + Form + u".AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s,
                       u"[FormulData]"_s}
        + Values + QStringList{u"[ENDDATA]"_s};
}

QStringList valuesOf(const TFormulData& Doc)
{
    QStringList values;
    for (int i = 0; i < Doc.Fields().Count(); ++i) {
        const TFormulField* f = Doc.Fields().GetField(i);
        values << f->GetFullSymbol() + u'=' + f->GetValueText();
    }
    return values;
}

// As the window's editor stores a position typed and left: the text is its formula.
void typeInto(TFormulWindowController& Set, TFormulField* Field, const QString& Text)
{
    Field->SetValue(Text);
    Field->SetFormula(Text);
    Set.EditorValueChanged(Field);
}

bool computedNumber(const TFormulField& F)
{
    const auto kind = F.Kind();
    return (kind == fkAmount || kind == fkNumber || kind == fkNumber2 || kind == fkInteger || kind == fkDate)
        && F.CalcAssigned() && !F.CalcBlocked() && !F.GetValueText().isEmpty() && F.GetFormula().isEmpty();
}

using EmptiedComputed = TReturnsSandbox;

TEST_F(EmptiedComputed, EveryComputedPositionTypedOverAndEmptiedIsComputedAgain)
{
    const struct {
        QString Form;
        QStringList Set;
    } cases[] = {
        // Income, its costs in the row for one employment and the advances.
        {u"PIT37_12"_s, startOf(u"PIT37_12"_s, {u"6=01"_s, u"8=01"_s, u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s,
                                               u"35=52340.00"_s, u"436=1302.00"_s, u"39=6000"_s})},
        {u"PIT36_12"_s, firstSet(u"pit36_calc_business.txt"_s)},
        {u"PIT36L_4"_s, firstSet(u"pit36l_sets.txt"_s)},
        {u"PIT38_4"_s, firstSet(u"pit38_sets.txt"_s)},
        {u"PIT28_13"_s, firstSet(u"pit28_sets.txt"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form.toStdString());
        TFormulWindowController set;
        TStringList lines;
        lines.AddStrings(c.Set);
        ASSERT_TRUE(set.LoadDataFile(QString(), false, &lines, false, false, true));
        TFormulData* doc = nullptr;
        for (int i = 0; i < set.DocumentCount() && !doc; ++i)
            if (set.GetDocument(i)->FormSymbol() == c.Form)
                doc = set.GetDocument(i);
        ASSERT_NE(doc, nullptr);
        set.SetActiveDocument(doc);
        const QStringList before = valuesOf(*doc);
        QList<TFormulField*> computed;
        for (int i = 0; i < doc->Fields().Count(); ++i)
            if (computedNumber(*doc->Fields().GetField(i)))
                computed << doc->Fields().GetField(i);
        ASSERT_GT(computed.size(), 5);
        for (TFormulField* f : std::as_const(computed)) {
            SCOPED_TRACE(f->GetFullSymbol().toStdString());
            const QString was = f->GetValueText();
            typeInto(set, f, u"1"_s);
            ASSERT_EQ(f->GetFormula(), u"1"_s);   // what was typed stays over what is computed
            typeInto(set, f, QString());
            EXPECT_EQ(f->GetValueText(), was);
            ASSERT_EQ(valuesOf(*doc).join(u'\n').toStdString(), before.join(u'\n').toStdString());
        }
        if (c.Form == u"PIT37_12"_s) {
            EXPECT_EQ(doc->FindField(u"37"_s)->GetAmount(), Currency::fromDouble(51038));
        }
    }
}

}   // namespace
