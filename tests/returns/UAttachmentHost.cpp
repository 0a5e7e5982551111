/*
 * Loads built-in form definitions into a window controller and drives their calculation objects
 * directly. The constructor registers the modules and loads the first document; after that a test
 * writes fields by number, asks for a pass and reads amounts, texts or messages back. Set and
 * Check request no pass of their own, so Recalc or FinalCheck has to stand between writing an
 * input and reading what follows from it.
 */
#include "UAttachmentHost.h"

#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

TAttachmentHost::TAttachmentHost(const QString& Symbol, const QString& Alias)
    : m_Controller(std::make_unique<TFormulWindowController>())
{
    // Registration precedes the first load, so the modules are known when the definition is
    // opened. The return modules are registered too because Add may bring a return into the same
    // set.
    RegisterReturnModules();
    RegisterAttachmentModules();
    m_Data = load(Symbol, Alias);
}

TAttachmentHost::~TAttachmentHost() = default;

TFormulData* TAttachmentHost::load(const QString& Symbol, const QString& Alias)
{
    TFormulData* d = m_Controller->LoadDefinition(Symbol + u".AFDef"_s, nullptr, true, false, false);
    // The manager files calculation objects by alias: the new one is re-filed.
    if (d && !Alias.isEmpty())
        Manager().AttachForm(d, Alias, false, nullptr);
    return d;
}

TPITFormulCalc* TAttachmentHost::Calc() const
{
    // Null as well when the document's calculation object is of another class, so callers check
    // the result before using it.
    return m_Data ? dynamic_cast<TPITFormulCalc*>(m_Controller->CalcManager().CalcOfData(m_Data)) : nullptr;
}

TFormulCalcManager& TAttachmentHost::Manager() const
{
    return m_Controller->CalcManager();
}

TFormulData* TAttachmentHost::Add(const QString& Symbol, const QString& Alias, TFormulData* Main)
{
    TFormulData* d = load(Symbol, Alias);
    if (d && Main)
        d->AddMainData(Main);
    return d;
}

TFormulField* TAttachmentHost::Field(TFormulData* Doc, int FieldNo, int Box)
{
    if (!Doc)
        return nullptr;
    // Box 0 leaves the second part of the symbol empty and so means the field itself.
    return Doc->Fields().FindByFullSymbol(
        MakeFullSymbol(QString::number(FieldNo), Box ? QString::number(Box) : QString()));
}

void TAttachmentHost::Set(int FieldNo, const QString& Text, TFormulData* Doc)
{
    // A number the form does not have is passed over silently: a mistyped one shows only later, as
    // an empty text or a zero amount.
    if (TFormulField* f = Field(doc(Doc), FieldNo))
        f->SetValue(Text);
}

void TAttachmentHost::Check(int FieldNo, int Box, bool On, TFormulData* Doc)
{
    if (TFormulField* f = Field(doc(Doc), FieldNo, Box))
        f->SetChecked(On);
}

void TAttachmentHost::Recalc(int Changed, TFormulData* Doc)
{
    TFormulData* d = doc(Doc);
    TCustomFormulCalc* calc = d ? Manager().CalcOfData(d) : nullptr;
    if (!calc)
        return;
    // The early return stands before BeginRecalc, so each BeginRecalc is matched by its EndRecalc.
    Manager().BeginRecalc();
    calc->Calculate(Changed ? TCalcSender(Field(d, Changed)) : TCalcSender(), false, false, true, false);
    Manager().EndRecalc();
}

void TAttachmentHost::FinalCheck(TFormulData* Doc)
{
    TFormulData* d = doc(Doc);
    TCustomFormulCalc* calc = d ? Manager().CalcOfData(d) : nullptr;
    if (!calc)
        return;
    Manager().BeginRecalc();
    calc->Calculate(TCalcSender(), true, true, true, false);
    Manager().EndRecalc();
}

QString TAttachmentHost::Text(int FieldNo, TFormulData* Doc) const
{
    const TFormulField* f = Field(doc(Doc), FieldNo);
    return f ? f->GetValueText() : QString();
}

Currency TAttachmentHost::Amount(int FieldNo, TFormulData* Doc) const
{
    const TFormulField* f = Field(doc(Doc), FieldNo);
    return f ? f->GetAmount() : Currency();
}

QStringList TAttachmentHost::Messages(int FieldNo, TFormulData* Doc) const
{
    QStringList list;
    TFormulData* d = doc(Doc);
    if (!d)
        return list;
    // Stays null for a field that does not exist, which gives an empty list. A test that a message
    // is absent therefore also passes when the field number is wrong.
    const TErrorList* errors = nullptr;
    if (FieldNo == 0)
        errors = &d->Errors();
    else if (TFormulField* f = Field(d, FieldNo))
        errors = &f->Errors();
    for (int i = 0; errors && i < errors->Count(); ++i)
        list << errors->GetText(i);
    return list;
}

bool TAttachmentHost::HasMessage(int FieldNo, const QString& Part, TFormulData* Doc) const
{
    for (const QString& m : Messages(FieldNo, Doc))
        if (m.contains(Part))
            return true;
    return false;
}
