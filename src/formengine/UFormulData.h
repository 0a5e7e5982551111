#pragma once
#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

#include "formengine/UFormulFieldList.h"
#include "foundation/TStringList.h"

class TAliases;
class TCorrectList;
class TFormulField;
class THelpIndex;
class TSourceElementList;

// One entry of the entry order: a symbol and, for a single switch, its sub-symbol.
struct TTabsQueueItem {
    QString Symbol;
    QString SubSymbol;
};
using TTabsQueue = QList<TTabsQueueItem>;

// One form document: its definition elements, its fields and the settings the
// definition gives them.
class TFormulData : public QObject, public TObject {
public:
    explicit TFormulData(QObject* Owner = nullptr);
    ~TFormulData() override;

    TSourceElementList& Elements() { return *m_Elements; }
    const TSourceElementList& Elements() const { return *m_Elements; }
    TFormulFieldList& Fields() { return m_Fields; }
    const TFormulFieldList& Fields() const { return m_Fields; }
    // Frees the fields and the elements; the corrections are emptied.
    void ClearDefinition();

    // --- Field changes ---------------------------------------------------------

    // Every field built by the document reports its changes here.
    void FieldChanged(TFormulField* Field);
    // nullptr once that field has been freed.
    TFormulField* LastChangedField() const;
    void NotifyDataLinks();
    void BeginUpdate() { ++m_UpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_UpdateCount; }
    bool Changed() const { return m_Changed; }
    // False also clears the changed marks of every field.
    void SetChanged(bool Value);

    // --- Fields and entry order --------------------------------------------------

    TFormulField* FindField(const QString& Symbol, const QString& SubSymbol = QString()) const;
    void SetTabsQueue(const TTabsQueue& Queue) { m_TabsQueue = Queue; }
    const TTabsQueue& TabsQueue() const { return m_TabsQueue; }
    int TabsQueueCount() const { return int(m_TabsQueue.size()); }
    int IndexInTabsQueue(const QString& Symbol, const QString& SubSymbol) const;
    // The field to move to from (Symbol, SubSymbol) in entry order.
    TFormulField* FindNextField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                bool SkipNoTabStop) const;
    TFormulField* FindPriorField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                 const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                 bool SkipNoTabStop) const;

    // --- Settings from the definition ----------------------------------------------

    const QString& FormSymbol() const { return m_FormSymbol; }
    void SetFormSymbol(const QString& V) { m_FormSymbol = V; }
    const QString& Test() const { return m_Test; }
    void SetTest(const QString& V) { m_Test = V; }
    const QString& Title() const { return m_Title; }
    void SetTitle(const QString& V) { m_Title = V; }
    const QString& ShortTitle() const { return m_ShortTitle; }
    void SetShortTitle(const QString& V) { m_ShortTitle = V; }
    const QString& ShortTitle2() const { return m_ShortTitle2; }
    void SetShortTitle2(const QString& V) { m_ShortTitle2 = V; }

    // Made on first use.
    TAliases& GetAliases();
    // The document's alias lines become a copy of Aliases'; nullptr does nothing.
    void AddAliases(const TAliases* Aliases);

    int Charset() const { return m_Charset; }
    // 0 stands for the default character set.
    int GetCharset() const { return m_Charset == 0 ? 238 : m_Charset; }
    void SetCharset(int V) { m_Charset = V; }
    const QString& HelpFileName() const { return m_HelpFileName; }
    void SetHelpFileName(const QString& V) { m_HelpFileName = V; }
    const QString& HelpIndexPage() const { return m_HelpIndexPage; }
    void SetHelpIndexPage(const QString& V) { m_HelpIndexPage = V; }
    const QString& HelpDefaultTab() const { return m_HelpDefaultTab; }
    void SetHelpDefaultTab(const QString& V) { m_HelpDefaultTab = V; }
    const THelpIndex& HelpIndex() const { return *m_HelpIndex; }
    // Cleared, then a copy of List; nullptr only clears.
    void SetHelpIndex(const TStringList* List);

    const QString& DateFormat() const { return m_DateFormat; }
    void SetDateFormat(const QString& V) { m_DateFormat = V; }
    QChar DateSeparator() const { return m_DateSeparator; }
    void SetDateSeparator(QChar V) { m_DateSeparator = V; }
    const QString& TimeFormat() const { return m_TimeFormat; }
    void SetTimeFormat(const QString& V) { m_TimeFormat = V; }
    QChar TimeSeparator() const { return m_TimeSeparator; }
    void SetTimeSeparator(QChar V) { m_TimeSeparator = V; }
    QChar DecimalSeparator() const { return m_DecimalSeparator; }
    void SetDecimalSeparator(QChar V) { m_DecimalSeparator = V; }
    QChar ThousandSeparator() const { return m_ThousandSeparator; }
    void SetThousandSeparator(QChar V) { m_ThousandSeparator = V; }
    std::uint8_t CurrencyFormat() const { return m_CurrencyFormat; }
    void SetCurrencyFormat(std::uint8_t V) { m_CurrencyFormat = V; }
    std::uint8_t NegCurrFormat() const { return m_NegCurrFormat; }
    void SetNegCurrFormat(std::uint8_t V) { m_NegCurrFormat = V; }

    // 3: no striking; 4: empty fields struck out. Copied to every field.
    std::uint8_t StrikeOut() const { return m_StrikeOut; }
    void SetStrikeOut(std::uint8_t Mode);
    // 1: cross; 3: line. Copied to every field.
    std::uint8_t StrikeOutType() const { return m_StrikeOutType; }
    void SetStrikeOutType(std::uint8_t Type);

    const TCorrectList& GetCorrections() const { return *m_Corrections; }
    // A copy of List; nullptr clears.
    void SetCorrections(const TStringList* List);

private:
    std::unique_ptr<TSourceElementList> m_Elements;
    TFormulFieldList m_Fields;
    TFormulField* m_LastChangedField = nullptr;
    int m_UpdateCount = 0;
    bool m_Changed = false;
    TTabsQueue m_TabsQueue;

    QString m_FormSymbol;
    QString m_Test;
    QString m_Title;
    QString m_ShortTitle;
    QString m_ShortTitle2;
    std::unique_ptr<TAliases> m_Aliases;
    int m_Charset = 0;
    QString m_HelpFileName;
    QString m_HelpIndexPage;
    QString m_HelpDefaultTab;
    std::unique_ptr<THelpIndex> m_HelpIndex;
    QString m_DateFormat;
    QChar m_DateSeparator;
    QString m_TimeFormat;
    QChar m_TimeSeparator;
    QChar m_DecimalSeparator;
    QChar m_ThousandSeparator;
    std::uint8_t m_CurrencyFormat = 3;
    std::uint8_t m_NegCurrFormat = 8;
    std::uint8_t m_StrikeOut = 3;
    std::uint8_t m_StrikeOutType = 1;
    std::unique_ptr<TCorrectList> m_Corrections;
};
