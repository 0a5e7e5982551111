#pragma once
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class TFormulData;

// One document of a new or changed set: its alias in the set, the definition it is made
// from and the entries (earlier in the list) of the main documents it is attached to.
struct TRDocumentList {
    QString Symbol;
    QString ProjectSymbol;
    QVector<int> Links;
    // The document the window made for the entry; not owned.
    TFormulData* FormulData = nullptr;
};

// The chosen documents the new-return wizard hands to the tax-return window. Main
// documents come before the attachments that link to them.
class TDocumentList {
public:
    TDocumentList() = default;
    TDocumentList(const TDocumentList&) = delete;
    TDocumentList& operator=(const TDocumentList&) = delete;

    int Add(const QString& Symbol, const QString& ProjectSymbol, const QVector<int>& Links = {});
    // -1 for a null entry.
    int AddFrom(const TRDocumentList* Entry);
    // The entries of Source without their documents; null Source leaves the list empty.
    void Assign(const TDocumentList* Source);
    void Clear();

    int Count() const { return int(m_Items.size()); }
    TRDocumentList* GetItem(int Index) const;
    QString GetSymbol(int Index) const;
    QString GetProjectSymbol(int Index) const;
    int GetLinkCount(int Index) const;
    // -1 when LinkIndex is not below the link count.
    int GetLink(int Index, int LinkIndex) const;
    TFormulData* GetFormulData(int Index) const;
    // Null for a negative Index.
    TFormulData* GetFormulDataOrNil(int Index) const;
    void SetFormulData(int Index, TFormulData* Data);
    // First entry from StartIndex on whose alias equals Symbol exactly; -1 when none.
    int IndexOfSymbol(const QString& Symbol, int StartIndex = 0) const;

private:
    std::vector<std::unique_ptr<TRDocumentList>> m_Items;
};
