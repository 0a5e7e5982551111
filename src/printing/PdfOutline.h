#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// An outline (bookmarks) added to a finished PDF as an incremental update: the
// writer we paint with cannot make one, and the file it wrote stays untouched
// below the appended section.
struct TPdfOutlineEntry {
    QString Title;
    int PageIndex = 0;   // 0-based, in the order of the page tree
};

// Appends the outline to Pdf. False, with Pdf unchanged, when the file's
// structure (xref table, trailer, catalog, page tree) cannot be read or an
// entry names a page the file does not have.
bool AddPdfOutline(QByteArray& Pdf, const QList<TPdfOutlineEntry>& Entries);
