#pragma once
// The program's own saved set, as Ctrl+S writes it, of many returns filled in as people fill
// them in: each with names and figures of its own, so that its record packs as a real one does.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"

namespace ownset {

inline QString letters(QRandomGenerator& Random, int Count)
{
    QString s;
    for (int i = 0; i < Count; ++i)
        s += QChar(u'A' + Random.bounded(26));
    return s;
}

inline QString amount(QRandomGenerator& Random, int From, int To)
{
    return QStringLiteral("%1.%2").arg(Random.bounded(From, To)).arg(Random.bounded(100), 2, 10, QChar(u'0'));
}

// Return I, a PIT-37 of an employee; with Attached, the PIT/O of its deductions under it.
inline QStringList returnBlocks(int I, bool Attached, QRandomGenerator& Random)
{
    const QString id = QStringLiteral("R%1").arg(I);
    QStringList blocks{QStringLiteral("[BEGINDATA]"), QStringLiteral("[Files]"), QStringLiteral("ProjectSymbol=PIT37_12"),
                       QStringLiteral("ProjectFileName=PIT37_12.AFDef"), QStringLiteral("[PARAM]"), QStringLiteral("ID=") + id,
                       QStringLiteral("[FormulData]"), QStringLiteral("1=1234563218"), QStringLiteral("6=01"),
                       QStringLiteral("7=\"URZĄD SKARBOWY W %1\"").arg(letters(Random, 8)), QStringLiteral("8=01"),
                       QStringLiteral("9=\"%1\"").arg(letters(Random, 5 + Random.bounded(8))),
                       QStringLiteral("10=\"%1\"").arg(letters(Random, 3 + Random.bounded(6))),
                       QStringLiteral("11=14-05-1944"), QStringLiteral("12=44051401359"),
                       QStringLiteral("13=\"MAZOWIECKIE\""), QStringLiteral("14=\"%1\"").arg(letters(Random, 7)),
                       QStringLiteral("15=\"%1\"").arg(letters(Random, 7)), QStringLiteral("16=\"%1\"").arg(letters(Random, 9)),
                       QStringLiteral("17=%1").arg(1 + Random.bounded(120)), QStringLiteral("19=\"%1\"").arg(letters(Random, 8)),
                       QStringLiteral("20=%1-%2").arg(Random.bounded(10, 99)).arg(Random.bounded(100, 999)),
                       QStringLiteral("21=\"%1\"").arg(letters(Random, 8)), QStringLiteral("35=") + amount(Random, 12000, 90000),
                       QStringLiteral("436=1302.00"), QStringLiteral("39=%1").arg(Random.bounded(2000, 9000)),
                       QStringLiteral("299=") + amount(Random, 2000, 9000), QStringLiteral("314=") + amount(Random, 1000, 4000),
                       QStringLiteral("[ENDDATA]")};
    if (Attached)
        blocks += QStringList{QStringLiteral("[BEGINDATA]"), QStringLiteral("[Files]"), QStringLiteral("ProjectSymbol=PITO_15"),
                              QStringLiteral("ProjectFileName=PITO_15.AFDef"), QStringLiteral("[PARAM]"),
                              QStringLiteral("ID=%1-O").arg(id), QStringLiteral("MDID1=") + id,
                              QStringLiteral("ALIAS=PITO_Z1"), QStringLiteral("[FormulData]"),
                              QStringLiteral("19=") + amount(Random, 100, 2000), QStringLiteral("[ENDDATA]")};
    return blocks;
}

// Writes Returns returns (with Attached, each with its PIT/O) to FileName as the program saves a
// set: read and computed as the window reads them, then each document a record. A part of the
// set at a time, so that making a large file takes no more memory than a part; the records
// are those one save of the whole set writes. False when a part was not read or the file
// not written.
inline bool writeOwnSavedSet(const QString& FileName, int Returns, bool Attached, quint32 Seed = 20070430)
{
    QRandomGenerator random(Seed);
    QStringList symbols;
    for (int i = 0; i < Returns; ++i) {
        symbols << QStringLiteral("PIT37_12");
        if (Attached)
            symbols << QStringLiteral("PITO_15");
    }
    constexpr int kPart = 250;
    TF3IFile file(FileName, true);
    file.SetNoWrite(true);
    bool first = true;
    for (int from = 0; from < Returns; from += kPart) {
        const int to = std::min(Returns, from + kPart);
        TStringList text;
        for (int i = from; i < to; ++i)
            text.AddStrings(returnBlocks(i, Attached, random));
        // The test's own text, whatever floor the test set for the file it writes.
        TLoadBudget any(QString(), 0);
        any.SetUnlimited();
        TFormulWindowController part;
        if (!part.LoadDataFile(QString(), false, &text, false, false, true, false, &any)
            || part.DocumentCount() != (to - from) * (Attached ? 2 : 1))
            return false;
        for (int d = 0; d < part.DocumentCount(); ++d) {
            TStringList record;
            AppendDataRecordLines(*part.GetDocument(d), std::exchange(first, false), symbols, false, false, false, record);
            file.WriteStrings(record.ToStringList(), DataFileCompressed(), QString(), false);
        }
    }
    file.SetNoWrite(false);
    return file.SaveToDisk();
}

}   // namespace ownset
