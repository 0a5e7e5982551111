#pragma once
// Whole documents of a PIT-28 set, every form from the built-in definitions.
#include "PIT37_12Fixture.h"
#include "returns/P28A_11.h"
#include "returns/P28B_10.h"
#include "returns/PIT28_13.h"

namespace pit28test {

using namespace Qt::StringLiterals;

struct Pit28Set : pit37test::Pit37Set {
    TFormulData* ret = nullptr;

    // The built-in definition Name, opened under Alias.
    TFormulData* openBuilt(const QString& Name, const QString& Alias = {})
    {
        QFile f(QStringLiteral(ZEFO_FORMS_DIR "/") + Name + u".txt"_s);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
        auto* doc = new TFormulData(&window);
        TStringList lines;
        lines.SetText(QString::fromUtf8(f.readAll()));
        ParseDefinitionText(&lines, &doc->OwnElements(), 1);
        BuildFormulFields(doc, &doc->Fields());
        for (TFormulField* field : doc->Fields())
            field->SetOnChange([doc](TFormulField* sender) { doc->FieldChanged(sender); });
        if (!Alias.isEmpty())
            doc->SetAlias(Alias);
        manager->CreateCalc(&window, doc, true);
        return doc;
    }
    TFormulData* attachBuilt(const QString& Name, const QString& Alias, TFormulData* Main)
    {
        TFormulData* doc = openBuilt(Name, Alias);
        manager->AttachForm(doc, Alias, false, Main);
        return doc;
    }
    // The return filed for 2007 by a trader, with no attachment yet.
    TFormulData* buildReturn()
    {
        ret = openBuilt(u"PIT28_13"_s);
        set(ret, 7, u"KUPIEC"_s);
        set(ret, 8, u"JAN"_s);
        return ret;
    }
    TFormulData* attachA(int N) { return attachBuilt(u"P28A_11"_s, u"PIT28A_Z"_s + QString::number(N), ret); }
    TFormulData* attachB(int N) { return attachBuilt(u"P28B_10"_s, u"PIT28B_Z"_s + QString::number(N), ret); }
    // The return with a PIT-28/B whose share (typed) is Share of the partnership's
    // revenue at 3%, settled.
    TFormulData* partnershipShare(const QString& Share, const QString& Revenue)
    {
        buildReturn();
        TFormulData* b = attachB(1);
        set(b, 225, Revenue);
        typed(b, 23, Share);
        settle({b});
        return b;
    }
    // The return and its attachments until they settle.
    void settle(std::initializer_list<TFormulData*> Attachments = {})
    {
        for (int i = 0; i < 2; ++i) {
            for (TFormulData* a : Attachments)
                recalc(a);
            recalc(ret);
        }
    }
};

}   // namespace pit28test
