// A computed position typed over and then emptied goes back to the calculation at once, in
// every return: the set is the one the calculation gives, as if it had never been typed.
#include <gtest/gtest.h>

#include "formengine/UDataText.h"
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

struct TCase {
    QString Form;
    QStringList Set;
};
// A set of each return with its computed positions filled.
std::vector<TCase> cases()
{
    return {
        // Income, its costs in the row for one employment and the advances.
        {u"PIT37_12"_s, startOf(u"PIT37_12"_s, {u"6=01"_s, u"8=01"_s, u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s,
                                               u"35=52340.00"_s, u"436=1302.00"_s, u"39=6000"_s})},
        {u"PIT36_12"_s, firstSet(u"pit36_calc_business.txt"_s)},
        {u"PIT36L_4"_s, firstSet(u"pit36l_sets.txt"_s)},
        {u"PIT38_4"_s, firstSet(u"pit38_sets.txt"_s)},
        {u"PIT28_13"_s, firstSet(u"pit28_sets.txt"_s)},
    };
}

// The set read and computed; its document of Form, active.
TFormulData* load(TFormulWindowController& Set, const TCase& Case, const QStringList& More = {})
{
    QStringList text = Case.Set;
    const qsizetype end = text.lastIndexOf(u"[ENDDATA]"_s);
    for (qsizetype i = 0; i < More.size(); ++i)
        text.insert(end + i, More[i]);
    TStringList lines;
    lines.AddStrings(text);
    EXPECT_TRUE(Set.LoadDataFile(QString(), false, &lines, false, false, true));
    TFormulData* doc = nullptr;
    for (int i = 0; i < Set.DocumentCount() && !doc; ++i)
        if (Set.GetDocument(i)->FormSymbol() == Case.Form)
            doc = Set.GetDocument(i);
    if (doc)
        Set.SetActiveDocument(doc);
    return doc;
}

QList<TFormulField*> computedOf(TFormulData& Doc)
{
    QList<TFormulField*> computed;
    for (int i = 0; i < Doc.Fields().Count(); ++i)
        if (computedNumber(*Doc.Fields().GetField(i)))
            computed << Doc.Fields().GetField(i);
    return computed;
}

// Emptied is emptied whatever it was left with: nothing, a blank or several (the editor
// opens with the value selected, so a blank typed replaces it). Straight over what is
// computed, or over a value typed there before.
TEST_F(EmptiedComputed, EveryComputedPositionTypedOverAndEmptiedIsComputedAgain)
{
    const QString blanks[] = {QString(), u" "_s, u"   "_s};
    for (const TCase& c : cases()) {
        SCOPED_TRACE(c.Form.toStdString());
        TFormulWindowController set;
        TFormulData* doc = load(set, c);
        ASSERT_NE(doc, nullptr);
        const QStringList before = valuesOf(*doc);
        const QList<TFormulField*> computed = computedOf(*doc);
        ASSERT_GT(computed.size(), 5);
        for (TFormulField* f : computed) {
            SCOPED_TRACE(f->GetFullSymbol().toStdString());
            const QString was = f->GetValueText();
            for (const QString& blank : blanks) {
                SCOPED_TRACE('"' + blank.toStdString() + '"');
                typeInto(set, f, blank);
                EXPECT_EQ(f->GetValueText(), was);
                EXPECT_TRUE(f->GetFormula().isEmpty());
                typeInto(set, f, u"1"_s);
                ASSERT_EQ(f->GetFormula(), u"1"_s);   // what was typed stays over what is computed
                typeInto(set, f, blank);
                EXPECT_EQ(f->GetValueText(), was);
                ASSERT_EQ(valuesOf(*doc).join(u'\n').toStdString(), before.join(u'\n').toStdString());
            }
        }
        if (c.Form == u"PIT37_12"_s) {
            EXPECT_EQ(doc->FindField(u"37"_s)->GetAmount(), Currency::fromDouble(51038));
            EXPECT_TRUE(doc->FindField(u"115"_s)->GetAmount().isZero());
        }
    }
}

// A set saved with blanks as the formula of its computed positions (`26=,"f= "`) is read,
// by the window and the batch alike, as one with those positions empty: each is computed.
TEST_F(EmptiedComputed, BlanksReadAsTheFormulaOfAComputedPositionLeaveItComputed)
{
    for (const TCase& c : cases()) {
        SCOPED_TRACE(c.Form.toStdString());
        QStringList blanked;
        QStringList before;
        {
            TFormulWindowController set;
            TFormulData* doc = load(set, c);
            ASSERT_NE(doc, nullptr);
            before = valuesOf(*doc);
            for (const TFormulField* f : computedOf(*doc))
                blanked << f->GetFullSymbol() + u"=,\"f= \""_s;
        }
        ASSERT_GT(blanked.size(), 5);
        TFormulWindowController set;
        TFormulData* doc = load(set, c, blanked);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(valuesOf(*doc).join(u'\n').toStdString(), before.join(u'\n').toStdString());
        // Saved again, the blanks are gone.
        TStringList saved;
        SaveAllDataToStrings(*doc, &saved, true, false, true, false);
        EXPECT_FALSE(saved.Text().contains(u"f= "_s)) << saved.Text().toStdString();
    }
}

}   // namespace
