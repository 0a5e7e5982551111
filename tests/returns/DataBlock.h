#pragma once
// One document of a set as its data text has it: the form, the ID, the parameters and the
// field lines.
#include <QString>
#include <QStringList>

inline QStringList dataBlock(const QString& Symbol, const QString& Id, const QStringList& Params,
                             const QStringList& Fields)
{
    using namespace Qt::StringLiterals;
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol,
                       u"ProjectFileName="_s + Symbol + u".AFDef"_s, u"[PARAM]"_s, u"ID="_s + Id}
           + Params + QStringList{u"[FormulData]"_s} + Fields + QStringList{u"[ENDDATA]"_s};
}
