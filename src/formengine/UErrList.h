#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TStringList.h"

// The kinds of a check message as the message list of a field or document holds them; the
// calculation's severities 0 to 3 give error, warning, third level and information. A
// field's own error kind (a value not read, out of range, unlike the computed one) shares
// the scale: 0 is none.
enum TMessageKind : std::uint8_t {
    mkNone = 0,
    mkInformation = 6,
    mkError = 7,
    mkWarning = 8,
    mkThirdLevel = 9,
};

// A message or error of Kind marks its field wrong: all but none and information.
constexpr bool MarksWrong(std::uint8_t Kind)
{
    return Kind != mkNone && Kind != mkInformation;
}

// What the poster of a message attaches to it; handed back unchanged to its procedure.
using TArrayParams = QVariantList;

// Goes to the place of a message (Action 0). Sender is the list that shows it.
using TErrorProc = void (*)(QObject* Sender, const QString& Id, std::uint8_t Action, const TArrayParams& Params);

// Procedures by name, in the order registered; a name may come twice.
class TErrorProcList : public TObject {
public:
    void Add(const QString& Name, TErrorProc Proc);
    // Case ignored; nullptr when none.
    TErrorProc FindProc(const QString& Name) const;
    // The first name of Proc, empty when none.
    QString FindName(TErrorProc Proc) const;
    int Count() const { return int(m_names.size()); }

private:
    QStringList m_names;
    std::vector<TErrorProc> m_procs;
};

// Made on the first registration; nullptr before.
TErrorProcList* ErrorProcList();
void RegisterErrorProc(TErrorProc Proc, const QString& Name);

// One message of the panel.
class TErrRec : public TObject {
public:
    // Throws EQORError when Proc is given but registered under no name.
    TErrRec(const QString& Id, const TArrayParams& Params, TErrorProc Proc, std::uint8_t Kind, const QString& Text);
    static std::unique_ptr<TErrRec> CreateCopy(const QString& Id, const TArrayParams& Params, const QString& ProcName,
                                               std::uint8_t Kind, const QString& Text);

    QString Text;
    std::uint8_t Kind = 0;   // 0 info, 1 note, 2 warning, 3 error
    TArrayParams Params;
    QString ErrorProcName;
    std::uint8_t Visible = 1;
    QString Id;

private:
    TErrRec() = default;
};

// Same length and, pair by pair, the same type and the same text form.
bool SameParams(const TArrayParams& A, const TArrayParams& B);

// The messages by Id (compared upper-cased), each with its shown text.
class TErrList : public TObject {
public:
    TErrList() = default;
    TErrList(const TErrList&) = delete;
    TErrList& operator=(const TErrList&) = delete;

    int Count() const { return int(m_recs.size()); }
    const QString& Strings(int I) const { return m_texts.at(I); }
    TErrRec* Rec(int I) const { return I >= 0 && I < Count() ? m_recs[I].get() : nullptr; }

    // New: appended, its index returned. Known Id: updated in place when anything differs,
    // -1 either way. Only a new message may throw (an unregistered procedure).
    int AddErr(const QString& Id, const QString& Text, const TArrayParams& Params, TErrorProc Proc, std::uint8_t Kind);
    // -1 without adding when the Id is known or the same text with the same kind is listed.
    int AddRec(std::unique_ptr<TErrRec> Rec);
    // Appends copies of Source's messages that AddRec takes.
    void Assign(const TErrList& Source);
    void Clear();
    void Swap(TErrList& Other) noexcept
    {
        m_texts.swap(Other.m_texts);
        m_recs.swap(Other.m_recs);
        m_byId.swap(Other.m_byId);
        m_byText.swap(Other.m_byText);
    }
    // The same messages in the same order: Ids, texts, kinds, procedures, params, visibility.
    bool SameAs(const TErrList& Other) const;
    int IndexOfId(const QString& Id) const;
    void SetVisible(const QString& Id, std::uint8_t Value);

private:
    void Append(std::unique_ptr<TErrRec> Rec);
    // The index of the message of Text and Kind, -1 when none.
    int IndexOfText(const QString& Text, std::uint8_t Kind) const;

    QStringList m_texts;
    std::vector<std::unique_ptr<TErrRec>> m_recs;
    // Where each Id (upper-cased) and each shown text stands: a set may hold a great many.
    QHash<QString, int> m_byId;
    QMultiHash<QString, int> m_byText;
};

// The Ids the user has hidden: sorted, each once, case ignored.
class TErrorIdList : public TObject {
public:
    void Add(const QString& Id);
    void Remove(const QString& Id);
    bool Contains(const QString& Id) const;
    int Count() const { return int(m_ids.size()); }

private:
    int Find(const QString& Id, bool& Found) const;
    QStringList m_ids;
};
