#pragma once
// What the undo history must see of a change to a set: each document whose text the change
// altered shows a new revision (a step writes again only those), and the step taken holds
// the set as it now is.
#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "docwindow/UFormulWindowController.h"
#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

namespace undocheck {

// A document as a data step writes it.
inline QString Piece(TFormulData& D)
{
    TStringList text;
    SaveAllDataToStrings(D, &text, true, false, false, true);
    return text.CommaText();
}

// The set as a structural step writes it, its lines joined as a step joins them.
inline QString WholeSet(TFormulWindowController& C)
{
    TStringList lines;
    C.SaveAllToLines(lines);
    return lines.ToStringList().join(QStringLiteral("\r\n"));
}

struct TSeen {
    QPointer<TFormulData> Document;
    QString Text;
    std::uint64_t Revision = 0;
};

inline QList<TSeen> See(TFormulWindowController& C)
{
    QList<TSeen> seen;
    for (int i = 0; i < C.DocumentCount(); ++i) {
        TFormulData* d = C.GetDocument(i);
        seen << TSeen{d, Piece(*d), d->DataRevision()};
    }
    return seen;
}

// The documents still open whose text changed since Seen; each must show a new revision.
inline int ExpectChangesMarked(const QList<TSeen>& Seen)
{
    int changed = 0;
    for (const TSeen& s : Seen) {
        if (!s.Document || Piece(*s.Document) == s.Text)
            continue;
        ++changed;
        EXPECT_NE(s.Document->DataRevision(), s.Revision) << qPrintable(s.Document->ID());
    }
    return changed;
}

inline void ExpectLastStepHoldsSet(TFormulWindowController& C)
{
    const QString step = C.UndoEntry(C.UndoIndex());
    const QString payload = step.mid(step.indexOf(u'=') + 1);
    if (step.startsWith(QChar(TFormulWindowController::UndoAfter))) {
        EXPECT_EQ(payload, WholeSet(C));
        return;
    }
    QStringList pieces;
    for (int i = 0; i < C.DocumentCount(); ++i)
        pieces << Piece(*C.GetDocument(i));
    EXPECT_EQ(payload, pieces.join(QStringLiteral("\r\n")));
}

}   // namespace undocheck
