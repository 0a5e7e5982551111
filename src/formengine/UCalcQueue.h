#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

class TFormulData;
class TFormulField;
class TFormulFieldList;

// Calculation order of a document: strings are sort keys, objects the fields
// (nullptr for the placeholder entry).
class TCalcQueue : public TStringList {};

// Symbol right-aligned to Width with blanks, then SubSymbol: sorting such keys
// puts numeric symbols in numeric order.
QString CalcQueueKey(const TFormulField& Field, int Width);

// The default order: a placeholder first, then every field that is not a
// switch of a group (group fields stand for their switches), sorted by key.
void BuildDefaultCalcQueue(TCalcQueue& Queue, const TFormulFieldList& Fields);

// The default entry order: every field except switch groups (single switches
// are listed), in the same key order.
TTabsQueue BuildDefaultTabsQueue(const TFormulFieldList& Fields);

// Links of a document's fields to fields of other documents of the set. Each
// line is "FullSymbol=Links", Links a comma text of "Group@Name" entries.
class TFieldLinkList : public TStringList {
public:
    TFieldLinkList();

    int AddLinks(const QString& FieldSymbol, const QString& Links);
    // Empty when the field has no line.
    QString GetLinksOfField(const QString& FieldSymbol) const;
    // The full symbol of a line with exactly this links text; empty when none.
    QString FindFieldByLinks(const QString& Links) const;
    QString GetFieldAt(int Index) const;
    QString GetLinksAt(int Index) const;
    void Clear() override;

private:
    static QString fieldPart(const QString& Line);
    static QString linksPart(const QString& Line);
    int firstLineUnder(const TStringList& Index, const QString& Key) const;

    TStringList m_ByLinks;
    TStringList m_ByField;
};

// The link entries of Field for Group: its SymbolList's non-empty entries,
// each as Group + "@" + entry; without Group the entries stay bare when
// BareWithoutGroup, else the field gets none.
QStringList FieldLinkEntries(const TFormulField* Field, const QString& Group, bool BareWithoutGroup);

// Registers the links of the fields named by full symbol (a field without
// SymbolList registers its switches instead). An empty Group registers nothing.
void AddFieldLinksBySymbols(TFieldLinkList& Links, const TFormulData& Data, const QStringList& Symbols,
                            const QString& Group);
// The same by field number; an empty Group registers the bare names.
void AddFieldLinksByNumbers(TFieldLinkList& Links, const TFormulData& Data, const QList<int>& FieldNos,
                            const QString& Group);

// The default links: fields with a SymbolList, grouped by their Section.
void BuildFieldLinks(TFieldLinkList& Links, const TFormulData& Data);

// Another document of the set as the link routines see it.
struct TLinkPeer {
    TFormulData* Data = nullptr;
    const TFieldLinkList* Links = nullptr;
    // The text of a field of that document, calculated there on demand; when
    // unset the field's stored value text is read.
    std::function<QString(const QString& Symbol, const QString& SubSymbol)> FieldText;
    // A document this one is attached to: what it holds counts over the other attachments.
    bool Main = false;
    // A document attached to this one: it gives what it holds, never its blank.
    bool Sub = false;
};

// Writes Field's value to the fields with the same links in Peers (the own
// document may be among them; the field itself is left alone).
void PushLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers);
// Every linked field of Data.
void PushLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const QList<TLinkPeer>& Peers);

// Takes the value of the linked fields of Peers (the last one that differs
// wins). True when Field took a new value: the caller records it as
// propagated for the cycle. ChangedField (what the user typed) is never
// overwritten; read or write failures leave the field as it was.
bool PullLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers,
                     const TFormulField* ChangedField);

// Linked values as "Link=Value" lines (dates as a day serial).
void GetLinkedValues(const TFieldLinkList& Own, const TFormulData& Data, TStringList& List, bool IncludeEmpty);
// Sets the fields from such lines ("@" may be written "_"); True when any
// field changed. A date that is not a number raises EQORError.
bool SetLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const TStringList& List);
