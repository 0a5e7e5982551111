#pragma once
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// One entry of a choice table: what a field may hold (Code) and how the list
// shows it (Description, as a rule the code, " - " and the text).
struct TTabWyboruItem {
    QString Code;
    QString Description;
    quint8 Kind = 0;   // one of the TabWyboruKind constants
    qint32 Reserved1 = 0;
    qint32 Reserved2 = 0;
};

constexpr quint8 TabWyboruKindEntry = 0;
constexpr quint8 TabWyboruKindMarked = 1;
constexpr quint8 TabWyboruKindTitle = 2;   // the table's title, empty code

using TTabWyboruDyn = std::vector<TTabWyboruItem>;

// The built-in table numbered No; empty when there is none (112, 125, ...).
// The entries live until the program ends.
std::span<const TTabWyboruItem> GetChoiceTable(int No);

// The routines other programs may call by name. Texts are owned copies.

// Every line of table No ended by CR LF: Description "=" marker Code, the
// marker being U+0001 for a marked entry and U+0002 for a title; a table from
// a resource gives its own lines. A null string when there is no such table.
QString DajTabWyboru(int No);
// M, D, C, L, X, V, I with the subtractive pairs; empty below 1.
QString IntToRoman(int N);
// Text normalised by Kind: 1 digits, 2 dates with "/", 3 a number without
// blanks, 4 a telephone number, 5 without separators, 6 right-aligned prefix;
// any other Kind leaves it as it is.
QString FormatujTekst(quint8 Kind, const QString& Text);
// The characters From to To (1-based, both included) of S.
QString FormatTekst(const QString& S, quint8 From, quint8 To);
// Whether table No offers Code; an empty Code asks for the "not filled in" entry.
bool CzyJestKod(int No, const QString& Code);
// The description of the last entry of table No whose code is Code; empty when none.
QString DajOpisKodu(int No, const QString& Code);

// Lines of the form description=code.
QString ValueAfterEquals(const QString& Line);   // empty without "="
QString TextBeforeEquals(const QString& Line);   // the whole line without "="
// Leading blanks removed; a code that begins with "-" is empty.
QString TrimCodeText(const QString& Code);
// Appends the lines of the resources "TABWYB<No>_A" and "TABWYB<No>_B" (each a
// Windows-1250 text ended by a zero byte); false when neither exists.
bool LoadResourceChoiceTable(int No, QStringList& List);
