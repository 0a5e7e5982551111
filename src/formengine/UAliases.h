#pragma once
#include <QString>
#include <memory>

#include "foundation/TStringList.h"

// The [ZESTAW] lines of a main form's definition: "A_" + alias + "=" + form
// symbol and "opis_" + alias + "=" + description.
class TAliases : public TObject {
public:
    TAliases();
    ~TAliases() override;

    int AddLine(const QString& Line);
    // Lines become a copy of Other's; nullptr does nothing.
    void Assign(const TAliases* Other);
    const TStringList& Lines() const { return m_lines; }

    // The alias names, taken from the lines once, on first use.
    int AliasCount() const;
    QString GetAliasName(int I) const;

    // These read the lines themselves; names compare ignoring case.
    QString GetAliasTarget(const QString& Name) const;
    QString GetAliasDescription(const QString& Name) const;
    bool IsAliasTarget(const QString& FormSymbol) const;
    // Adds the names of every alias that stands for FormSymbol, in line order.
    void GetAliasesOf(const QString& FormSymbol, TStringList& List) const;

private:
    const TStringList& names() const;

    TStringList m_lines;
    mutable std::unique_ptr<TStringList> m_names;
};
