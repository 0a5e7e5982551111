#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An outline (bookmarks) added to a finished PDF as an incremental update: the
// writer we paint with cannot make one, and the file it wrote stays untouched
// below the appended section.
struct TPdfOutlineEntry {
    QString Title;
    int PageIndex = 0;   // 0-based, in the order of the page tree
};

// A PDF known in parts (each at its offset in the file) and the file's whole size: a file
// written as its pages were made keeps at hand only its beginning and its end.
struct TPdfParts {
    struct TPart {
        qsizetype At = 0;
        QByteArray Bytes;
    };
    QList<TPart> Parts;   // in the file's order
    qsizetype Size = 0;
};

// The bytes to append to the file for the outline; nothing when the structure cannot be
// read from the parts at hand (as AddPdfOutline).
std::optional<QByteArray> PdfOutlineUpdate(const TPdfParts& Pdf, const QList<TPdfOutlineEntry>& Entries);

// Appends the outline to Pdf. False, with Pdf unchanged, when the file's
// structure (xref table, trailer, catalog, page tree) cannot be read or an
// entry names a page the file does not have.
bool AddPdfOutline(QByteArray& Pdf, const QList<TPdfOutlineEntry>& Entries);
