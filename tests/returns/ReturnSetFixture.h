/*
 * Builds live form documents for gtest cases from definition texts and runs their calculations. A
 * document comes from open or attach, which parse the text, build the fields and give the document
 * a calculator in the shared manager. Tests then write fields by number, run a pass with recalc,
 * typed or finalCheck, and read back values and messages.
 */
#pragma once
// Whole documents of a return's set built from the generated definitions (a form that
// exists only for the tests from fixtures/pit37): set fields, recalculate, read fields
// and messages.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QObject>

#include "formengine/UDIG.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "returns/UReturnModule.h"
#include "returns/UAttachmentModule.h"

namespace returntest {

using namespace Qt::StringLiterals;

// The generated forms folder wins over the fixtures folder. A name found in neither gives an empty
// string, which open reports as a failed line count.
inline QString fixtureText(const QString& Name)
{
    QFile f(QStringLiteral(ZEFO_FORMS_DIR "/") + Name + u".txt"_s);
    if (!f.exists())
        f.setFileName(QStringLiteral(ZEFO_FIXTURES "/pit37/") + Name + u".txt"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

template <class TReturnCalc>
struct ReturnSet : ::testing::Test {
    // Declared first because the manager's initialiser takes its address, and members are
    // initialised in declaration order.
    QObject window;
    TFormulCalcManager* manager = new TFormulCalcManager(&window);
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scopedAnswers{answers};

    void SetUp() override
    {
        RegisterReturnModules();
        RegisterAttachmentModules();
    }

    // The definition Name, opened under Alias.
    TFormulData* open(const QString& Name, const QString& Alias = {})
    {
        auto* doc = new TFormulData(&window);
        TStringList lines;
        lines.SetText(fixtureText(Name));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; after a failure the document is still built, from no lines.
        EXPECT_GT(lines.Count(), 0) << qPrintable(Name);
        ParseDefinitionText(&lines, &doc->OwnElements(), 1);
        BuildFormulFields(doc, &doc->Fields());
        // Runs after BuildFormulFields, as only fields already in the list get the callback.
        for (TFormulField* f : doc->Fields())
            f->SetOnChange([doc](TFormulField* sender) { doc->FieldChanged(sender); });
        // The alias is set before CreateCalc, so the calculator is created for a document that
        // already carries it.
        if (!Alias.isEmpty())
            doc->SetAlias(Alias);
        manager->CreateCalc(&window, doc, true);
        return doc;
    }
    TFormulData* attach(const QString& Name, const QString& Alias, TFormulData* Main)
    {
        TFormulData* doc = open(Name, Alias);
        manager->AttachForm(doc, Alias, false, Main);
        return doc;
    }
    TReturnCalc* calcOf(TFormulData* Doc)
    {
        // Null when the document's calculator is of another class.
        return dynamic_cast<TReturnCalc*>(manager->CalcOfData(Doc));
    }
    // Box 0 means the field itself: field(doc, 6) looks up "6" with an empty box part, field(doc,
    // 6, 2) looks up "6" with "2".
    static TFormulField* field(TFormulData* Doc, int N, int Box = 0)
    {
        return Doc->Fields().FindByFullSymbol(
            MakeFullSymbol(QString::number(N), Box ? QString::number(Box) : QString()));
    }
    static void set(TFormulData* Doc, int N, const QString& Text)
    {
        TFormulField* f = field(Doc, N);
        // A fatal failure leaves only this helper, so the calling test goes on unless it checks
        // for it.
        ASSERT_NE(f, nullptr) << N;
        f->SetValue(Text);
    }
    static void check(TFormulData* Doc, int N, int Box, bool On = true)
    {
        TFormulField* f = field(Doc, N, Box);
        ASSERT_NE(f, nullptr) << N << "/" << Box;
        f->SetChecked(On);
    }
    static QString text(TFormulData* Doc, int N)
    {
        TFormulField* f = field(Doc, N);
        // The marker tells a missing field from an empty one; amount uses Currency::min()
        // likewise, so that absence isn't read as zero.
        return f ? f->GetValueText() : u"<none>"_s;
    }
    static Currency amount(TFormulData* Doc, int N)
    {
        TFormulField* f = field(Doc, N);
        return f ? f->GetAmount() : Currency::min();
    }
    static Currency zl(double Value) { return Currency::fromDouble(Value); }

    // A full pass started by the change of Changed (nullptr: nothing changed), as typing runs it.
    void recalc(TFormulData* Doc, int Changed = 0)
    {
        TCustomFormulCalc* calc = manager->CalcOfData(Doc);
        // Checked before BeginRecalc, so that the early return can't leave a pass begun without
        // its EndRecalc.
        ASSERT_NE(calc, nullptr);
        manager->BeginRecalc();
        calc->Calculate(Changed ? TCalcSender(field(Doc, Changed)) : TCalcSender(), false, false, true, false);
        manager->EndRecalc();
    }
    void typed(TFormulData* Doc, int N, const QString& Text)
    {
        set(Doc, N, Text);
        recalc(Doc, N);
    }
    // The check before printing: every message, final ones included.
    void finalCheck(TFormulData* Doc)
    {
        TCustomFormulCalc* calc = manager->CalcOfData(Doc);
        ASSERT_NE(calc, nullptr);
        manager->BeginRecalc();
        // Differs from recalc in having no sender and in the first two flags being true.
        calc->Calculate(TCalcSender(), true, true, true, false);
        manager->EndRecalc();
    }
    // The messages on field N (0: the form's own list).
    static QStringList messages(TFormulData* Doc, int N)
    {
        QStringList list;
        const TErrorList* errors = nullptr;
        if (N == 0) {
            errors = &Doc->Errors();
        } else if (TFormulField* f = field(Doc, N)) {
            errors = &f->Errors();
        }
        // A missing field leaves errors null and gives the same empty list as a field without
        // messages.
        for (int i = 0; errors && i < errors->Count(); ++i)
            list << errors->GetText(i);
        return list;
    }
    static bool hasMessage(TFormulData* Doc, int N, const QString& Part)
    {
        for (const QString& m : messages(Doc, N))
            if (m.contains(Part))
                return true;
        return false;
    }
    QString label(TFormulData* Doc, int N)
    {
        QString t;
        // The document must already have a calculator, as open provides.
        manager->CalcOfData(Doc)->GetFieldLabel(N, t);
        return t;
    }
    static void setDate(TFormulData* Doc, int N, int Year, int Month, int Day)
    {
        TFormulField* f = field(Doc, N);
        ASSERT_NE(f, nullptr);
        f->SetDate(DateTimeSerial::fromDate(QDate(Year, Month, Day)));
    }
};

}   // namespace returntest
