/*
 * Stateless helpers over a window's controller, tab bar and fields: a document looked up by alias
 * is handed to the field helpers, which cope with the null a failed lookup gives.
 */
#pragma once
// What window tests read of the set a tax-return window holds, and how they type into it.
#include <gtest/gtest.h>
#include <QStringList>
#include <QTabBar>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"

namespace setinwindow {

// The first document in controller order wins when several share the alias; nullptr when none has
// it.
inline TFormulData* DocumentByAlias(TFrame_FormulWindow& Frame, const QString& Alias)
{
    TFormulWindowController& set = Frame.Controller();
    for (int i = 0; i < set.DocumentCount(); ++i)
        if (set.GetDocument(i)->Alias() == Alias)
            return set.GetDocument(i);
    return nullptr;
}

inline QStringList DocumentAliases(TFrame_FormulWindow& Frame)
{
    QStringList list;
    for (int i = 0; i < Frame.Controller().DocumentCount(); ++i)
        list << Frame.Controller().GetDocument(i)->Alias();
    return list;
}

inline QStringList TabCaptions(TFrame_FormulWindow& Frame)
{
    QStringList list;
    for (int i = 0; i < Frame.TabControl()->count(); ++i)
        list << Frame.TabControl()->tabText(i);
    return list;
}

inline QString FieldText(TFormulData* D, const QString& Symbol)
{
    const TFormulField* f = D ? D->Fields().FindByFullSymbol(MakeFullSymbol(Symbol, QString())) : nullptr;
    return f ? f->GetValueText() : QStringLiteral("<none>");
}

// Sets the value on the field itself, with no key events. A failed ASSERT leaves only this
// function, so a caller that must stop needs ASSERT_NO_FATAL_FAILURE around the call.
inline void TypeField(TFormulData* D, const QString& Symbol, const QString& Text)
{
    ASSERT_NE(D, nullptr);
    TFormulField* f = D->Fields().FindByFullSymbol(MakeFullSymbol(Symbol, QString()));
    ASSERT_NE(f, nullptr) << Symbol.toStdString();
    f->SetValue(Text);
}

} // namespace setinwindow
