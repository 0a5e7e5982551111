#pragma once
#include <QtGlobal>

// What the steps of a load of a file take in memory, as measured on the real forms and
// returns. Every step charges its load's budget these before it allocates.
namespace LoadCost {
// The budget of a load: a fixed floor plus a multiple of the outermost file's size on
// disk. The floor covers the largest real definition with its pictures and a set of a
// few hundred returns; the multiple lets a set the program wrote grow with its size.
inline constexpr qint64 Floor = qint64(64) * 1024 * 1024;
inline constexpr qint64 PerStoredByte = 64;

// A set is paid by the bytes that store it, alike whether they are a data file's records or a
// transfer text's blocks: each stored byte adds to the limit what the document it holds may
// take, this many times (the program's own record of a PIT-37 holds 490-560 bytes for a
// document charged about 186 KB shown and computed, its block of a transfer text 420-560
// bytes for about 130 KB read without a window; a PIT-37 with its PIT/O 450 bytes a record
// for 151 KB), a record's bytes up to what the largest document takes. A few bytes earn
// little: many tiny documents (a near-empty return of 230 bytes is charged 126 KB), or a
// record or block that packs a great deal, soon spend the floor and are refused.
inline constexpr qint64 PerSetStoredByte = 400;
inline constexpr qint64 RecordAllowance = qint64(1) * 1024 * 1024;

// A line of a container's decoded record: every reader makes a string of it, beside its bytes.
inline constexpr qint64 RecordLine = 32;
// A line of a transfer text read whole: a list item and a string of its own.
inline constexpr qint64 TransferLine = 64;

// A picture's pixel, at the least: it is drawn at 32 bits, whatever it decodes to, and
// its decoder counts it so against its limit; a deeper one takes its own.
inline constexpr int PictureBitsPerPixel = 32;

// A definition's parts: an element with its line of text, its parse data and its place in
// the lists; a field besides the field object and definition the first document builds of
// it; an element the parser makes itself (comb separators, switch frames), which has
// neither line nor parse data; a field named in a hint.
inline constexpr qint64 DefinitionElement = 1536;
inline constexpr qint64 DefinitionField = 1280;
inline constexpr qint64 MadeElement = 1152;
inline constexpr qint64 HintField = 64;

// Reading a document's text beyond its lines: an item of a field line's comma text in its
// list, a field made for a saved value the form lacks, a message kept with the document (a
// field not found, a stored check message), and each copy of a value's text the reading and
// the document keep (the line's value part, its item, the value, and the texts the field
// shows and stores).
inline constexpr qint64 TextItem = 40;
inline constexpr qint64 MadeField = 1600;
inline constexpr qint64 FieldMessage = 400;
inline constexpr qint64 ValueCopies = 4;

// A document read into the window (a PIT-37 of 181 fields and 4 pages takes about 120 KB,
// 175 KB with its views): the document with its calculation, each of its fields with its
// texts, and a view of each page.
inline constexpr qint64 Document = 8 * 1024;
inline constexpr qint64 DocumentField = 620;
inline constexpr qint64 PageView = 14 * 1024;

// A help page shown: each byte of its text decoded, in the document built from it and laid
// out (8 MiB of words took 328 MiB shown), and each tag, which becomes a block, a cell or a
// format beyond its bytes (100 000 bold words took 1.3 KiB a tag, rows and paragraphs 0.5).
inline constexpr qint64 HelpPageByte = 40;
inline constexpr qint64 HelpPageTag = 1536;
// Time the viewer takes, charged as memory: every item of a list is marked changed as each
// is added (100 000 items took 390 s), so a page's items cost this for each pair of them, a
// list of 8 000 built in about 2 s taking what a file of 1 MB may; and each table inside
// another is laid out twice for each, so a table costs its tag doubled for every table
// around it (twenty deep took 15 s).
inline constexpr qint64 HelpListItemPair = 2;
// Each rule of a page's style, or of a style sheet it reads, is tried on each of its tags
// (50 000 rules on 10 000 paragraphs took 28 s): a rule and a tag cost this together.
inline constexpr qint64 HelpStyleRuleTag = 4;
// Each picture of a paragraph is laid out again for every other in it (2 500 in one took
// 2.1 s, the same in paragraphs of ten 0.05 s): a pair of them costs this.
inline constexpr qint64 HelpPicturePair = 24;
// A word is broken into lines in time growing with its length squared (100 000 letters took
// 1.2 s): every so many pairs of its letters cost a byte.
inline constexpr qint64 HelpWordLetterPairs = 128;
// The viewer stops answering on a page laid out past 2^23 pixels tall (margins of 100 000
// pixels on 84 paragraphs), so each pixel of height a page's lengths may add costs this: a
// page charged the floor stays under half of that. Lines are taken this tall; a page's type
// or line height past it costs the difference on every word and tag, each a line at most.
inline constexpr qint64 HelpPagePixel = 16;
inline constexpr qint64 HelpLinePixels = 19;

// ---- Pictures, beyond the frame a decoder gives (PictureBitsPerPixel above).
// A JPEG of many scans (every progressive one) keeps each block of 64 coefficients of its
// frame, two bytes each, until its last scan; one of a single scan keeps only a strip of
// each component: a row of its blocks with a row on either side for the smoothing.
inline constexpr qint64 JpegBlock = 128;
inline constexpr qint64 JpegStripBlockRows = 3;
// Each scan of a JPEG of many scans passes over every block of its frame, however few bytes
// it holds (5000 scans of a byte over 187 500 blocks took 2.5 s): time charged as memory, a
// byte for this many blocks a scan passes over.
inline constexpr qint64 JpegScanBlocksPerByte = 16;

// More than any budget holds: a crafted file's cost stops here rather than wrap round.
inline constexpr qint64 PastAnyBudget = qint64(1) << 56;

// A * B * C, or PastAnyBudget when it is more (or any factor is negative).
constexpr qint64 CappedProduct(qint64 A, qint64 B, qint64 C)
{
    qint64 r = 0;
    if (A < 0 || B < 0 || C < 0 || __builtin_mul_overflow(A, B, &r) || __builtin_mul_overflow(r, C, &r) || r > PastAnyBudget)
        return PastAnyBudget;
    return r;
}
}
