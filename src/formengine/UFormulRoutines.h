#pragma once
// Small routines shared by the document window, the new-return wizard and the
// form modules.
#include <QString>

// Text := Template with its first "%n" (any case) replaced by N in decimal and its
// first "%s" (any case) by the letter with code 64 + N (1 gives "A"); builds the
// alias of the N-th copy of an attachment, e.g. "PITB_Z%n".
void FormatCounterText(const QString& Template, int N, QString& Text);

// The program's product name followed by " wersja 1.1".
void GetProductCaption(QString& Text);

// Whether a saved set of this file kind (its "DedicationId") is still read;
// compared without regard to case.
bool IsAcceptedOldFileKind(const QString& Kind);
