/*
 * Adds a flat list of bookmarks to a finished PDF by composing bytes to append, leaving the
 * existing ones untouched. PdfOutlineUpdate follows the last startxref to the cross-reference
 * tables, then the trailer, the catalog and the page tree, and writes the outline, a replacement
 * catalog, a new table and a trailer. The file may be given as separate parts, so positions are
 * always file offsets, and new ones count from Pdf.Size. Only classic tables are read; input it
 * cannot follow yields no value. AddPdfOutline does the same for a file held whole in memory.
 */
#include "printing/PdfOutline.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

// The parts of the file at hand, read where they lie; what falls outside them reads as nothing.
class TBytes {
public:
    explicit TBytes(const TPdfParts& P) : P(P) {}
    qsizetype size() const { return P.Size; }
    // Pos is an offset in the file. The result stops at the end of its part and may be shorter
    // than Len, even if another part follows directly.
    QByteArray mid(qsizetype Pos, qsizetype Len) const
    {
        const TPdfParts::TPart* part = partAt(Pos);
        return part ? part->Bytes.mid(Pos - part->At, Len) : QByteArray();
    }
    char at(qsizetype Pos) const
    {
        const TPdfParts::TPart* part = partAt(Pos);
        return part ? part->Bytes.at(Pos - part->At) : '\0';
    }
    // Within the part holding From only: an object is never read across a gap.
    qsizetype indexOf(const char* Needle, qsizetype From) const
    {
        const TPdfParts::TPart* part = partAt(From);
        const qsizetype i = part ? part->Bytes.indexOf(Needle, From - part->At) : -1;
        return i < 0 ? -1 : part->At + i;
    }
    qsizetype indexOf(char Needle, qsizetype From) const
    {
        const char needle[2] = {Needle, '\0'};
        return indexOf(needle, From);
    }
    // In the file's last part.
    qsizetype lastIndexOf(const char* Needle) const
    {
        if (P.Parts.isEmpty())
            return -1;
        const TPdfParts::TPart& part = P.Parts.constLast();
        const qsizetype i = part.Bytes.lastIndexOf(Needle);
        return i < 0 ? -1 : part.At + i;
    }
    bool endsWith(char C) const { return size() > 0 && at(size() - 1) == C; }

private:
    const TPdfParts::TPart* partAt(qsizetype Pos) const
    {
        // A part at 1000 with 50 bytes answers for 1000 to 1049; 1050 belongs to the next part or
        // to a gap.
        for (const TPdfParts::TPart& part : P.Parts)
            if (Pos >= part.At && Pos < part.At + part.Bytes.size())
                return &part;
        return nullptr;
    }
    // A reference, not a copy: the parts must outlive every reader made from them.
    const TPdfParts& P;
};

struct TPdfFile {
    TBytes Bytes;
    QHash<int, qsizetype> Offsets;   // object number -> offset of "n g obj"
    QByteArray Trailer;              // the newest trailer's dictionary text
    // Where the newest table starts; the appended trailer names it as /Prev.
    qsizetype StartXref = -1;
};

bool IsSpace(char C)
{
    return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0';
}

std::optional<qsizetype> LastStartXref(const TBytes& B)
{
    const qsizetype at = B.lastIndexOf("startxref");
    if (at < 0)
        return std::nullopt;
    qsizetype p = at + 9;
    while (p < B.size() && IsSpace(B.at(p)))
        ++p;
    qsizetype e = p;
    while (e < B.size() && B.at(e) >= '0' && B.at(e) <= '9')
        ++e;
    bool ok = false;
    const qsizetype v = B.mid(p, e - p).toLongLong(&ok);
    // With no digits after the word the conversion fails, so an empty value is refused along with
    // one beyond the file.
    if (!ok || v < 0 || v >= B.size())
        return std::nullopt;
    return v;
}

// Reads one classic xref section and its trailer; older sections (Prev) fill
// in objects the newer ones do not list. Bounded by the file's size.
bool ReadXref(TPdfFile& F)
{
    const TBytes& B = F.Bytes;
    const auto start = LastStartXref(B);
    if (!start)
        return false;
    F.StartXref = *start;
    qsizetype pos = *start;
    // The limit of 64 also ends a chain of /Prev offsets that turns back on itself.
    for (int sections = 0; pos >= 0 && sections < 64; ++sections) {
        // A cross-reference stream starts with an object header instead of this word and is
        // refused here.
        if (!B.mid(pos, 4).startsWith("xref"))
            return false;
        qsizetype p = pos + 4;
        const qsizetype trailerAt = B.indexOf("trailer", p);
        if (trailerAt < 0)
            return false;
        // Read word by word where it lies: a file of thousands of pages lists hundreds of
        // thousands of objects, and a list of its words would take many times its size.
        const QByteArray section = B.mid(p, trailerAt - p);
        qsizetype at = 0;
        // Returns a view into section, valid for this pass only. An empty view means the section
        // is used up, which ends the loop below.
        const auto word = [&]() -> QByteArrayView {
            while (at < section.size() && IsSpace(section.at(at)))
                ++at;
            const qsizetype from = at;
            while (at < section.size() && !IsSpace(section.at(at)))
                ++at;
            return QByteArrayView(section).sliced(from, at - from);
        };
        // Each subsection opens with its first number and a count: "5 2" means the next two
        // entries describe objects 5 and 6.
        for (QByteArrayView head = word(); !head.isEmpty(); head = word()) {
            bool ok1 = false, ok2 = false;
            const int first = head.toInt(&ok1);
            const int count = word().toInt(&ok2);
            if (!ok1 || !ok2 || first < 0 || count < 0)
                return false;
            for (int k = 0; k < count; ++k) {
                const QByteArrayView offset = word();
                word();   // generation
                const QByteArrayView kind = word();
                // The text ran out before the promised entries did. Leaving here also stops a huge
                // count from spinning over nothing.
                if (kind.isEmpty())
                    return false;
                // Sections are read from newest to oldest, so the first offset seen for a number
                // is the current one and older ones must not replace it.
                if (kind == "n" && !F.Offsets.contains(first + k)) {
                    const qsizetype off = offset.toLongLong();
                    if (off <= 0 || off >= B.size())
                        return false;
                    F.Offsets.insert(first + k, off);
                }
            }
        }
        const qsizetype open = B.indexOf("<<", trailerAt);
        const qsizetype close = B.indexOf("startxref", trailerAt);
        if (open < 0 || close < 0 || open > close)
            return false;
        const QByteArray trailer = B.mid(open, close - open).trimmed();
        // The first trailer met is the newest, and it is the one the update copies.
        if (F.Trailer.isEmpty())
            F.Trailer = trailer;
        static const QRegularExpression prev(u"/Prev\\s+(\\d+)"_s);
        const auto m = prev.match(QString::fromLatin1(trailer));
        pos = m.hasMatch() ? m.captured(1).toLongLong() : -1;
        if (pos >= B.size())
            return false;
    }
    return !F.Trailer.isEmpty();
}

// The text between "n g obj" and "endobj".
std::optional<QByteArray> ObjectBody(const TPdfFile& F, int Number)
{
    const auto it = F.Offsets.constFind(Number);
    if (it == F.Offsets.cend())
        return std::nullopt;
    // "endobj" contains "obj" three bytes in. If the offset points past the header, objAt becomes
    // end + 3 and the test below refuses it. An object lying in a gap finds neither word and gives
    // no value as well.
    const qsizetype objAt = F.Bytes.indexOf("obj", *it);
    const qsizetype end = F.Bytes.indexOf("endobj", *it);
    if (objAt < 0 || end < 0 || objAt > end)
        return std::nullopt;
    return F.Bytes.mid(objAt + 3, end - objAt - 3).trimmed();
}

std::optional<int> RefOf(const QByteArray& Dict, const QString& Key)
{
    // Whitespace is required after the key, so "Pages" does not match a longer name. "/Root 12 0
    // R" gives 12; the generation is matched but not returned.
    const QRegularExpression re(u"/"_s + Key + u"\\s+(\\d+)\\s+(\\d+)\\s+R"_s);
    const auto m = re.match(QString::fromLatin1(Dict));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// Leaf pages in the tree's order; nested page trees followed to a bounded depth.
bool CollectPages(const TPdfFile& F, int Node, QList<int>& Pages, int Depth)
{
    // The bound also ends a tree whose nodes refer back to each other.
    if (Depth > 32)
        return false;
    const auto body = ObjectBody(F, Node);
    if (!body)
        return false;
    static const QRegularExpression typePages(u"/Type\\s*/Pages\\b"_s);
    // A node not marked /Pages counts as a page; the word boundary keeps /Type /Page from being
    // the issue, as it lacks the final s.
    if (!typePages.match(QString::fromLatin1(*body)).hasMatch()) {
        Pages << Node;
        return true;
    }
    const qsizetype kidsAt = body->indexOf("/Kids");
    const qsizetype open = kidsAt < 0 ? -1 : body->indexOf('[', kidsAt);
    const qsizetype close = open < 0 ? -1 : body->indexOf(']', open);
    if (close < 0)
        return false;
    static const QRegularExpression ref(u"(\\d+)\\s+(\\d+)\\s+R"_s);
    QList<int> kids;
    auto it = ref.globalMatch(QString::fromLatin1(body->mid(open + 1, close - open - 1)));
    while (it.hasNext())
        kids << it.next().captured(1).toInt();
    // A node counting as many pages as it has kids has pages for kids: those the file
    // wrote as it went, and no longer at hand, need not be read.
    static const QRegularExpression countRe(u"/Count\\s+(\\d+)"_s);
    const auto count = countRe.match(QString::fromLatin1(*body));
    const bool flat = count.hasMatch() && count.captured(1).toLongLong() == kids.size();
    for (int kid : kids) {
        // The shortcut is only for a kid that the table lists but whose text cannot be read. A
        // readable kid still goes through the normal walk, and one missing from the table fails
        // it.
        if (flat && F.Offsets.contains(kid) && !ObjectBody(F, kid))
            Pages << kid;
        else if (!CollectPages(F, kid, Pages, Depth + 1))
            return false;
    }
    return true;
}

// A PDF text string: UTF-16BE with its byte-order mark, as a hex string.
QByteArray TextString(const QString& Text)
{
    QByteArray utf16("\xFE\xFF", 2);
    // Each unit is written high byte first: "A" becomes <FEFF0041>. Characters beyond 16 bits are
    // already two units in the string and pass through as a pair. Hex needs no escaping for
    // brackets or backslashes in a title.
    for (QChar c : Text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray Ref(int N)
{
    return QByteArray::number(N) + " 0 R";
}

}   // namespace

// No entries gives an empty update, which differs from no value: the first means nothing to
// append, the second that the file could not be handled. The result is valid only directly after
// the file's last byte, because its offsets assume that place.
std::optional<QByteArray> PdfOutlineUpdate(const TPdfParts& Pdf, const QList<TPdfOutlineEntry>& Entries)
{
    if (Entries.isEmpty())
        return QByteArray();
    TPdfFile F{TBytes(Pdf), {}, {}, -1};
    if (!ReadXref(F))
        return std::nullopt;
    const auto root = RefOf(F.Trailer, u"Root"_s);
    static const QRegularExpression sizeRe(u"/Size\\s+(\\d+)"_s);
    const auto sizeMatch = sizeRe.match(QString::fromLatin1(F.Trailer));
    if (!root || !sizeMatch.hasMatch())
        return std::nullopt;
    const int size = sizeMatch.captured(1).toInt();
    const auto catalog = ObjectBody(F, *root);
    // An existing outline is not merged. The catalog must be a bare dictionary since its closing
    // ">>" is cut off below to make room for the new key.
    if (!catalog || !catalog->startsWith("<<") || !catalog->endsWith(">>") || catalog->contains("/Outlines"))
        return std::nullopt;
    const auto pagesRoot = RefOf(*catalog, u"Pages"_s);
    QList<int> pages;
    if (!pagesRoot || !CollectPages(F, *pagesRoot, pages, 0))
        return std::nullopt;
    // Page indexes count from 0 and are all checked before any output is built.
    for (const TPdfOutlineEntry& e : Entries)
        if (e.PageIndex < 0 || e.PageIndex >= pages.size())
            return std::nullopt;

    // New objects: the outline root at Size, its items after it.
    const int outlines = size;
    // /Size is one above the highest number in use. With a size of 20 and three entries the
    // outline is 20, its items are 21 to 23 and the new /Size is 24.
    const int first = size + 1;
    const int count = int(Entries.size());
    QByteArray out;
    if (!F.Bytes.endsWith('\n'))
        out += '\n';
    QList<QPair<int, qsizetype>> written;
    // The offset is taken before the text is added: with a file of 5000 bytes and one newline in
    // out, the first object lies at 5001.
    auto object = [&](int N, const QByteArray& Body) {
        written.append({N, Pdf.Size + out.size()});
        out += QByteArray::number(N) + " 0 obj\n" + Body + "\nendobj\n";
    };
    object(outlines, "<<\n/Type /Outlines\n/First " + Ref(first) + "\n/Last " + Ref(first + count - 1)
                         + "\n/Count " + QByteArray::number(count) + "\n>>");
    for (int i = 0; i < count; ++i) {
        // Items form one chain under the outline root; the first has no /Prev and the last no
        // /Next.
        QByteArray body = "<<\n/Title " + TextString(Entries[i].Title) + "\n/Parent " + Ref(outlines);
        if (i > 0)
            body += "\n/Prev " + Ref(first + i - 1);
        if (i + 1 < count)
            body += "\n/Next " + Ref(first + i + 1);
        // The three nulls leave the reader's position and zoom as they are when it jumps to the
        // page.
        body += "\n/Dest [" + Ref(pages[Entries[i].PageIndex]) + " /XYZ null null null]\n>>";
        object(first + i, body);
    }
    // Written again under its own number: the new table is consulted first, so this copy replaces
    // the old catalog.
    object(*root, catalog->left(catalog->size() - 2).trimmed() + "\n/Outlines " + Ref(outlines) + "\n>>");

    // Taken before the word itself is added, since startxref must point at its first letter.
    const qsizetype xrefAt = Pdf.Size + out.size();
    out += "xref\n";
    // Sorting brings consecutive numbers together, and each run becomes one subsection: catalog 1
    // with objects 20 to 23 gives "1 1" and "20 4".
    std::sort(written.begin(), written.end());
    for (qsizetype i = 0; i < written.size();) {
        qsizetype j = i;
        while (j + 1 < written.size() && written[j + 1].first == written[j].first + 1)
            ++j;
        out += QByteArray::number(written[i].first) + ' ' + QByteArray::number(j - i + 1) + '\n';
        // The blank before the newline is part of the entry, which the format fixes at 20 bytes.
        for (; i <= j; ++i)
            out += QByteArray::number(written[i].second).rightJustified(10, '0') + " 00000 n \n";
    }
    QByteArray trailer = F.Trailer;
    static const QRegularExpression dropKeys(u"/(Size|Prev)\\s+\\d+\\s*"_s);
    // Latin-1 maps every byte to one character and back, so binary values in the trailer survive.
    // Both keys are dropped to be written anew; the rest, /Root included, carries over.
    trailer = QString::fromLatin1(trailer).remove(dropKeys).toLatin1();
    trailer = trailer.left(trailer.lastIndexOf(">>")).trimmed();
    trailer += "\n/Size " + QByteArray::number(first + count) + "\n/Prev " + QByteArray::number(F.StartXref) + "\n>>";
    out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

bool AddPdfOutline(QByteArray& Pdf, const QList<TPdfOutlineEntry>& Entries)
{
    // The whole file goes in as a single part at offset 0. Pdf is changed only on success, and
    // with no entries it stays the same and the result is still true.
    const std::optional<QByteArray> update = PdfOutlineUpdate({{{0, Pdf}}, Pdf.size()}, Entries);
    if (!update)
        return false;
    Pdf += *update;
    return true;
}
