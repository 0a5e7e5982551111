#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

class TFormulData;
class TFormulField;
class TFormulFieldList;

// Calculation order of a document: strings are sort keys, objects the fields
// (nullptr for the placeholder entry).
class TCalcQueue : public TStringList {
public:
    // The field of entry I (nullptr for none).
    TFormulField* Field(int I) const;
    // Stage's entries, whose objects are one more than the list position of their field in
    // Fields (0 for none): shared with every queue taken from Stage until this one changes.
    void TakeStage(const TStringList& Stage, const TFormulFieldList& Fields);

    int AddObject(const QString& S, TObject* Object) override;
    void InsertObject(int Index, const QString& S, TObject* Object) override;
    void PutObject(int Index, TObject* Object) override;
    void Delete(int Index) override;
    void Clear() override;

private:
    // Entries holding their fields again, before the queue changes.
    void ownFields();
    const TFormulFieldList* m_stageFields = nullptr;   // while entries hold positions
};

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
    void indexNewLines() const;

    // Made on the first look-up: most lists made are dropped for a filed one that reads
    // alike before anyone looks anything up in them.
    mutable TStringList m_ByLinks;
    mutable TStringList m_ByField;
    mutable int m_Indexed = 0;
};

// A list of its own that reads as Links.
std::unique_ptr<TFieldLinkList> CopyFieldLinks(const TFieldLinkList& Links);

// Link lists that read alike, one of each text, for the calculations of one window to
// share (a set holds thousands of documents of a form). What is filed here is never
// changed: a calculation that changes its links makes a list of its own first.
class TFieldLinkFiling {
public:
    // The filed list that reads as List, else List, filed now.
    std::shared_ptr<const TFieldLinkList> File(std::shared_ptr<const TFieldLinkList> List);

private:
    QHash<QString, std::weak_ptr<const TFieldLinkList>> m_Lists;
    qsizetype m_PruneAt = 64;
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

// How near a value stands to the field pulling a linked value; a nearer one counts first.
enum class TLinkRank : std::uint8_t {
    Typed,     // what the user has just typed, in whichever document
    Main,      // a document this one is attached to (the main return)
    Own,       // the document itself
    Sub,       // a document attached to this one
    Sibling,   // any other related document (attached to the same return, and so on)
};

// Another document of the set as the link routines see it.
struct TLinkPeer {
    TFormulData* Data = nullptr;
    // Held: what a moved value starts may give that document other links meanwhile.
    std::shared_ptr<const TFieldLinkList> Links;
    // The text of a field of that document, calculated there on demand; when
    // unset the field's stored value text is read.
    std::function<QString(const QString& Symbol, const QString& SubSymbol)> FieldText;
    TLinkRank Rank = TLinkRank::Sibling;
};

// One candidate text for a linked field.
struct TRankedText {
    TLinkRank Rank;
    QString Text;
};

// The text a linked field takes: the nearest rank's (TLinkRank's order), a blank never
// counting over a value; within one rank the first in list order. Blank when all are.
QString RankedLinkText(const QList<TRankedText>& Texts);

// Writes Field's value to the fields with the same links in Peers (the own
// document may be among them; the field itself is left alone).
void PushLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers);
// Every linked field of Data.
void PushLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const QList<TLinkPeer>& Peers);

// Takes the value RankedLinkText chooses from the field's own and the linked fields of
// Peers (a peer's field that is ChangedField ranked Typed). True when Field took a new
// value: the caller records it as propagated for the cycle. ChangedField itself is never
// overwritten; a source that cannot be read is passed over, and a failing write leaves
// the field as it was.
bool PullLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers,
                     const TFormulField* ChangedField);

// Linked values as "Link=Value" lines (dates as a day serial).
void GetLinkedValues(const TFieldLinkList& Own, const TFormulData& Data, TStringList& List, bool IncludeEmpty);
// Sets the fields from such lines ("@" may be written "_"); True when any
// field changed. A date that is not a number raises EQORError.
bool SetLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const TStringList& List);
