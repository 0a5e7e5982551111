#pragma once
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "formengine/UTypedSign.h"

class TCustomFormulCalc;
class TFieldLinkFiling;
class TPITFormulCalc;
class TFormulCalcManager;
class TFormulData;
class TFormulField;

// The view that shows Calc's document (nullptr when none); the document window
// answers it.
using TGetFormulWindowEvent = std::function<QObject*(TFormulCalcManager& Sender, TCustomFormulCalc* Calc)>;

// State bits.
constexpr std::uint8_t msCreating = 1;
constexpr std::uint8_t msAttaching = 2;
constexpr std::uint8_t msDetaching = 4;

// The four kinds of pass a document gets at most once per calculation cycle.
enum class TCalcPass : std::uint8_t { CalcWrite = 0, CalcCheck = 1, EntryWrite = 2, EntryCheck = 3 };
constexpr TCalcPass CalcPassOf(bool EntryMode, bool Check)
{
    return TCalcPass((EntryMode ? 2 : 0) + (Check ? 1 : 0));
}

// Knows every calculation object of the documents open in one document window:
// makes and finds them, holds the flags they share and brackets recalculations
// in cycles. Never frees one: whoever asked for an object owns it (the document
// window's controller, or the Window given as its parent).
class TFormulCalcManager : public QObject {
public:
    explicit TFormulCalcManager(QObject* Owner = nullptr);
    ~TFormulCalcManager() override;

    // The document's object when Reuse and it has one; else a new object of the
    // class registered under the document's FormSymbol (a plain TFormulCalc
    // without registration), registered and bound, with Window as its parent
    // (none: the caller holds it).
    TPITFormulCalc* CreateCalc(QObject* Window, TFormulData* FormulData, bool Reuse);

    // --- Registration (called by the objects) ----------------------------------

    void RegisterCalc(TCustomFormulCalc* Calc);
    void UnregisterCalc(TCustomFormulCalc* Calc);
    // After the object's alias changed.
    void RekeyCalc(TCustomFormulCalc* Calc);

    TCustomFormulCalc* FindCalc(const QString& Alias) const;
    TCustomFormulCalc* CalcOfData(const TFormulData* FormulData) const;
    TCustomFormulCalc* CalcOfField(const TFormulField* Field) const;
    // In alias order.
    TCustomFormulCalc* GetCalc(int Index) const;
    QList<TCustomFormulCalc*> Calcs() const;
    int CalcCount() const { return m_CalcCount; }

    // --- Window and plain properties -------------------------------------------

    QObject* GetFormulWindowOf(TCustomFormulCalc* Calc);
    const TGetFormulWindowEvent& OnGetFormulWindow() const { return m_OnGetFormulWindow; }
    void SetOnGetFormulWindow(const TGetFormulWindowEvent& Value) { m_OnGetFormulWindow = Value; }
    QObject* ControlWindow() const { return m_ControlWindow; }
    void SetControlWindow(QObject* Value) { m_ControlWindow = Value; }
    std::uint8_t State() const { return m_State; }
    void SetState(std::uint8_t Value) { m_State = Value; }
    // The window calls it when its set of forms changes.
    void FormulsChanged() {}

    // --- Shared flags --------------------------------------------------------------

    bool Calculating() const { return m_Calculating; }
    void SetCalculating(bool Value) { m_Calculating = Value; }
    bool CheckMode() const { return m_CheckMode; }
    void SetCheckMode(bool Value) { m_CheckMode = Value; }
    // The object that calculated a field last.
    TPITFormulCalc* ActiveCalc() const { return m_ActiveCalc; }
    void SetActiveCalc(TPITFormulCalc* Value) { m_ActiveCalc = Value; }
    int Nesting() const { return m_Nesting; }

    // --- Calculation cycle -----------------------------------------------------------

    // Empties the per-cycle lists, then ResetState on every object.
    void BeginRecalc();
    // Empties the per-cycle lists and clears msCreating.
    void EndRecalc();

    bool IsPassDone(TCalcPass Pass, const TCustomFormulCalc* Calc) const;
    void SetPassDone(TCalcPass Pass, TCustomFormulCalc* Calc);
    // While one object walks its related documents in a pass, the objects it calculates
    // leave the walk to it: each walking again would make a chain of documents quadratic.
    bool IsWalking(TCalcPass Pass) const { return m_Walking[std::size_t(Pass)]; }
    void SetWalking(TCalcPass Pass, bool Value) { m_Walking[std::size_t(Pass)] = Value; }
    // Fields that took a linked value in this cycle.
    bool IsPropagated(const TFormulField* Field) const;
    void AddPropagated(TFormulField* Field);
    // Answers of the alias search in this cycle (Calc may be nullptr), kept for the object
    // that searched: a window may hold the returns of several taxpayers, each with
    // attachments of the same aliases.
    bool FindCachedAlias(const TCustomFormulCalc* Asker, const QString& Alias, TCustomFormulCalc*& Calc) const;
    void CacheAlias(const TCustomFormulCalc* Asker, const QString& Alias, TCustomFormulCalc* Calc);
    QList<TFormulData*>& TempForms() { return m_TempForms; }
    // The link lists the objects of this window share.
    TFieldLinkFiling& LinkFiling() { return *m_LinkFiling; }
    // What the calculation gave positions holding a value typed below zero; emptied when a
    // recalculation begins, kept after it for what reads the results.
    TComputedUnderTyped& ComputedUnderTyped() { return m_ComputedUnderTyped; }
    const TComputedUnderTyped& ComputedUnderTyped() const { return m_ComputedUnderTyped; }

    // --- Whole-set recalculations ----------------------------------------------------

    // Calcs nullptr: every registered object. Only top-level documents are
    // calculated; their attachments are reached through them.
    void RecalcAll(QObject* Sender, bool CheckMode, bool FinalCheck, const QList<TCustomFormulCalc*>* Calcs,
                   bool Full, bool EntryOnly);
    void CheckAll(bool FinalCheck);
    void CheckForm(TFormulData* FormulData, bool FinalCheck);

    void AttachForm(TFormulData* FormulData, const QString& Alias, bool Recalc, TFormulData* MainData);
    // MainData nullptr: detached from every main document.
    void DetachForm(TFormulData* FormulData, TFormulData* MainData);
    void DetachSubForms(TFormulData* FormulData);

private:
    void clearCycleLists();
    // Every change of m_Runs goes through these, so that m_FiledAlias names each one's alias.
    void fileCalc(const QString& Alias, TCustomFormulCalc* Calc);
    void unfileCalc(const TCustomFormulCalc* Calc);
    void watchData(TFormulData* Data);
    // The object or document is gone: every reference to it is dropped
    // without touching it.
    void forgetCalc(const TCustomFormulCalc* Calc);
    // The document's object stays with its owner, known here no more.
    void dataDestroyed(const TFormulData* Data);

    QObject* m_ControlWindow = nullptr;
    // One run for each alias, case ignored (the key is the alias in capitals), in the order
    // the objects were filed: a set of thousands of one alias files and lets go of each one
    // without moving the others.
    std::map<QString, QList<TCustomFormulCalc*>> m_Runs;
    int m_CalcCount = 0;
    QHash<const TCustomFormulCalc*, QString> m_FiledAlias;   // the alias each one is filed under
    QHash<const TFormulData*, TCustomFormulCalc*> m_CalcOfData;
    QMultiHash<const TCustomFormulCalc*, const TFormulData*> m_DataOfCalc;   // the same pairs
    QHash<const TCustomFormulCalc*, QMetaObject::Connection> m_CalcWatches;
    QHash<const TFormulData*, QMetaObject::Connection> m_DataWatches;
    std::uint8_t m_State = 0;
    TGetFormulWindowEvent m_OnGetFormulWindow;
    QSet<const TFormulField*> m_PropagatedFields;
    QList<TFormulData*> m_TempForms;
    TComputedUnderTyped m_ComputedUnderTyped;
    std::array<QSet<const TCustomFormulCalc*>, 4> m_PassDone;
    std::array<bool, 4> m_Walking{};
    bool m_Calculating = false;
    bool m_CheckMode = false;
    TPITFormulCalc* m_ActiveCalc = nullptr;
    int m_Nesting = 0;
    QHash<QPair<const TCustomFormulCalc*, QString>, TCustomFormulCalc*> m_AliasCache;   // alias upper-cased
    std::uint64_t m_AliasCacheStamp = 0;   // the relations the answers were found in
    std::unique_ptr<TFieldLinkFiling> m_LinkFiling;
};
