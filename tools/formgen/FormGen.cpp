/*
 * Turns the text description of a form into the section-and-key lines of a form definition, and
 * writes such a definition into a container file. The source is flattened first: included blocks
 * are read and put in place of their include lines. Then the lines go one by one to a handler
 * picked by their first word. Handlers check their parts and queue drawing blocks for the open
 * page; a page's records are emitted when the next page starts or the source ends. Fields, table
 * rows and slips join the row, table or slip grid opened last, so the order of the source lines
 * matters. Mistakes found in the source are thrown as EQORError with the file and line.
 */
#include "FormGen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/UF3I.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace FormGen {
namespace {

// Text heights in definition units; a label's font follows its height.
constexpr int kCaptionHeight = 24;
constexpr int kLabelHeight = 16;   // the small "zł" and "gr" over an amount's cells
constexpr int kNumberHeight = 22;
constexpr int kNoteHeight = 28;
constexpr int kNoteStep = 34;
constexpr int kSectionTextHeight = 32;
constexpr int kSectionHeight = 60;
constexpr int kSubSectionHeight = 50;
constexpr int kValueHeight = 40;
constexpr int kSwitchBox = 36;
constexpr int kSwitchStep = 44;
constexpr int kLetterRowHeight = 30;
constexpr int kFooterTextHeight = 30;
constexpr int kContentRight = kSheetWidth - kMargin;   // the edge, outside the last column
// A text a little wider than its room is narrowed unseen; more would show.
constexpr int kSqueezePercent = 108;

// Colour numbers of the definition's colour table (the order of kColorTable).
constexpr int kColBackground = 1;
constexpr int kColBar = 2;
constexpr int kColShade = 3;
constexpr int kColWhite = 4;
// The definition numbers colours from 1, so entry i here is colour i + 1: kBarRgb at index 1 is
// kColBar, number 2. Moving an entry without its constant would recolour the boxes that use it.
constexpr unsigned kColorTable[] = {kBackgroundRgb, kBarRgb, kShadeRgb, kWhiteRgb};

// Texts of a page spread over the width of their element, so an element must
// be as wide as its text. Arial is measured through its metric twin, the face
// the program draws with; a label squeezes what still does not fit.
int textWidth(const QString& Text, int Height, bool Bold = false)
{
    // Font metrics need a QGuiApplication. Without one the width is estimated at 0.52 of the
    // height a character, rounded up: 10 characters at height 24 give (12480 + 99) / 100 = 125.
    // Bold makes no difference to the estimate.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return (int(Text.size()) * Height * 52 + 99) / 100;
    // The face is measured at 1000 pixels, unhinted and without kerning, so that widths scale in
    // proportion to the height and one pair of metrics serves all text heights.
    static const auto metrics = [](bool bold) {
        QFont font(u"Liberation Sans"_s);
        font.setPixelSize(1000);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        return QFontMetricsF(font);
    };
    // Built on the first call that gets past the check above. As globals they would ask for fonts
    // before the application exists.
    static const QFontMetricsF regular = metrics(false);
    static const QFontMetricsF bold = metrics(true);
    const QFontMetricsF& m = Bold ? bold : regular;
    // Height is that of a whole line, accents and descenders included, so the advance is scaled by
    // height over ascent plus descent, not over the em size. Rounding up and the extra unit keep
    // an element from coming out narrower than its text.
    const qreal cell = m.ascent() + m.descent();
    return int(std::ceil(m.horizontalAdvance(Text) * Height / cell)) + 1;
}

const QRegularExpression& symbolPattern()
{
    // Anchored at both ends, so a blank, a slash or "=" cannot get into a symbol. The slash parts
    // a symbol from its sub-symbol in keys such as 12/1, and symbols are written as they stand
    // into KEY=value lines.
    static const QRegularExpression re(u"^[A-Za-z0-9_]+$"_s);
    return re;
}

// The engine reads a sub-symbol (NRPRZEL) as a whole number.
const QRegularExpression& subPattern()
{
    // Nine digits stay below 2147483647, so an accepted number fits a 32-bit int.
    static const QRegularExpression re(u"^[0-9]{1,9}$"_s);
    return re;
}

// Empty text is not a number here; all_of alone would say yes to it.
bool isNumber(const QString& Text)
{
    return !Text.isEmpty() && std::all_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.isDigit(); });
}

// The options of one item, already checked by optionsOf. value() gives an empty text for a flag
// and for a missing key alike, so presence is asked with has().
struct Options {
    QMap<QString, QString> Values;   // a flag has an empty value
    bool has(const QString& Key) const { return Values.contains(Key); }
    QString value(const QString& Key) const { return Values.value(Key); }
};

// The parts of the date a date field shows (SKLADDATY bits: 1 year, 2 month,
// 4 day; 0 the whole date) and how many digits of the year.
struct DateParts {
    // Bits add up: month-year is 2 + 1 = 3.
    int Parts = 0;
    // Stays 0 when the whole date is shown or the year is not among the parts; no DLROKU line is
    // written then.
    int YearLength = 0;
};

// One field as the source describes it; where it stands comes later.
struct FieldSpec {
    // Sub is empty for a plain position. NumberText goes to NRTX and, where PrintNumber is set,
    // into the corner of the box; it is the symbol unless nrtx gives another text.
    QString Symbol, Sub, Caption, NumberText, Round, Division;
    QStringList Links;
    DateParts Date;
    // Position in the list of kind names: 0 text, 1 amount, 2 number, 3 integer, 4 date. The same
    // number is written as TYPPOLA.
    int Kind = 0;
    int Decimals = 2;
    // 0 means that no limit was given; the option itself starts at 1. The same holds for Lines
    // below.
    int MaxChars = 0;
    int Lines = 0;
    // 0 left, 1 centre, 2 right, the values written as WYR.
    int Align = 0;
    // One character to a cell. It needs MaxChars, which is then the number of cells.
    bool Comb = false;
    bool Digits = false;
    bool ReadOnly = false;
    bool Hidden = false;
    bool Office = false;
    bool PrintNumber = true;
    // The field has no box of its own but takes a part of the box of the field before it in the
    // row.
    bool Join = false;
    // Width in grid columns, set for the fields of a row. A field of a table or a slip gets its
    // width from the table column or the character cells.
    int Cols = 0;
    // Source line of the field. Drawing puts it back into m_line, so that errors and strike-outs
    // find their item.
    int Line = 0;
    // An amount the form asks for in whole zloty: no grosze, a "zł" cell.
    bool wholeZloty() const { return Kind == 1 && Decimals == 0; }
    // The number the hint texts of the page name (plain positions only).
    QString hintSymbol() const { return isNumber(Symbol) && Sub.isEmpty() ? Symbol : QString(); }
};

struct SwitchSpec {
    QString Symbol, Caption, NumberText;
    // Sub-symbol and label of each square; a square with an empty label is drawn bare.
    QList<QPair<QString, QString>> Subs;
    // Written as TYP=0 when set and as TYP=1 otherwise.
    bool Exclusive = false;
    bool PrintNumber = true;
};

// A cell of a row: a field (with the fields joined into its box), a switch or a gap.
struct Cell {
    enum Type { Field, Switch, Gap } Kind = Gap;
    // Columns of the cell itself. Those of the joined fields stay in their own specs and are added
    // when the row is drawn.
    int Cols = 0;
    FieldSpec F;
    QList<FieldSpec> Joined;
    SwitchSpec S;
};

struct RowModel {
    QList<Cell> Cells;
    int Used = 0;   // columns
    // The height asked for, before the row grows to fill its page; drawSwitch arranges its squares
    // by it.
    int Nominal = 0;
};

struct TableColumn {
    int Cols = 0;
    QString Head;
    QStringList Fields;   // hint numbers of the fields below the head
};

struct TableModel {
    QList<TableColumn> Columns;
    // Adds a strip with the letters a, b, c and so on under the heads, one a column. The head
    // block is higher by kLetterRowHeight then.
    bool Letters = true;
};

// One table row: the caption of its first column and a cell per other column;
// an empty optional leaves the cell shaded (the form has no position there).
struct TableRow {
    QString Caption;
    QList<std::optional<FieldSpec>> Cells;
    QList<std::optional<FieldSpec>> Entries;   // the field typed into, above the cell's own value
    // Runs parallel to Cells and Entries, one value per column after the first. It is set when the
    // source part was empty: that cell gets no fill, while "-" gives a shaded one.
    QList<bool> Blank;
};

// A word or words of a printed text that the program strikes out: a switch
// drawn as a line through them when it is on.
struct StrikeSpec {
    QString Symbol, Sub, Text;
    // Line of the item that wrote the strike-out. placeStrikes looks for the words just in texts
    // drawn while m_line has this value.
    int Line = 0;
    // Set when the rule has been emitted; a strike-out still unset at the end of its page is an
    // error.
    bool Placed = false;
};

// One item of a slip's line: a field in character cells (or a plain box), a
// switch of squares, empty cells, or cells the slip prints itself (the currency).
struct SlipItem {
    enum Type { Field, Switch, Gap, Printed } Kind = Field;
    // Width in character cells; it stays 0 for an item of the stub, whose box spans the stub.
    int Cells = 0;
    // One box without character cells. As the last item of a line it runs on to the right edge.
    bool Plain = false;
    QString Signs;
    FieldSpec F;
    SwitchSpec S;
};

struct SlipLine {
    // There may be fewer captions than items; the items left over print none.
    QStringList Captions;   // one per item, from the left
    QList<SlipItem> Items;
    int Line = 0;
};

// A bank slip: a title, the lines of character cells, and the stub at its left
// with the plain boxes of what the program prints small.
struct Slip {
    QString Title, Side;
    QList<SlipLine> Lines;
    QList<SlipLine> Stub;
    int Line = 0;
};

struct SlipGrid {
    int Cols = 1;
    int Rows = 1;
    int Cells = 27;   // character cells across a slip's lines
    QList<Slip> Slips;
};

// What stands on a page from top to bottom. Rows grow to fill the sheet, so a
// block is drawn only when its page is complete.
struct Block {
    int Line = 0;
    int Height = 0;
    // Takes a share of the height left over on the page, except in the paper layout.
    bool Stretch = false;
    // Called once, from finishPage, with the final place. By then the handler that queued it has
    // long returned, so it must own what it uses: models are captured by shared_ptr, texts and
    // numbers by value.
    std::function<void(int Top, int Height)> Draw;
};

// The state of one conversion. Handlers change the open row, table or slips and queue blocks;
// drawing methods append records to m_body and rely on m_page and m_line being those of the block
// under way. An object serves a single run: symbols, keys and body lines pile up and are not
// reset.
class Generator {
public:
    Generator(const QString& FileName, const QString& BlockDir) : m_fileName(FileName), m_blockDir(BlockDir) {}

    TGeneratedForm run(const QString& Source);

private:
    [[noreturn]] void fail(const QString& Reason) const
    {
        // m_where is set for lines of an included block, and the message then reads like "form:12:
        // blok head, wiersz 3: reason", where 12 is the line of the outermost include in the
        // form's own source.
        if (!m_where.isEmpty())
            throw EQORError(u"%1:%2: %3: %4"_s.arg(m_fileName).arg(m_line).arg(m_where, Reason));
        throw EQORError(u"%1:%2: %3"_s.arg(m_fileName).arg(m_line).arg(Reason));
    }

    QStringList splitParts(const QString& Line) const;
    Options takeOptions(const QStringList& Parts, int Fixed, const QSet<QString>& Allowed,
                        const QSet<QString>& Flags) const;
    Options optionsOf(const QStringList& Words, const QSet<QString>& Allowed, const QSet<QString>& Flags) const;
    int intValue(const QString& Text, const QString& What, int Min, int Max) const;
    int optionInt(const Options& O, const QString& Key, int Default, int Min, int Max) const;
    QString encodable(const QString& Text) const;
    void expectParts(const QStringList& Parts, int Min, const QString& Item) const;
    // The same, for an item that takes no options.
    void expectOnlyParts(const QStringList& Parts, int Count, const QString& Item) const;

    DateParts dateParts(const Options& O, bool IsDate, int CombCells) const;
    FieldSpec fieldSpec(const QString& Number, const QString& KindName, const QString& Caption, const Options& O,
                        bool Hidden);
    void needPage() const;
    // Adds a block of the page; a page that runs past its foot is refused here.
    void addBlock(int Height, bool Stretch, std::function<void(int, int)> Draw);
    void finishPage();
    int rowHeight(const Options& O) const;
    int columnX(int Column) const
    {
        // Rounds to the nearest unit: with 1000 units over 12 columns, column 5 starts at (5000 +
        // 6) / 12 = 417. An edge is worked out from the full width, so rounding does not pile up,
        // and the edge after the last column is exactly kContentRight.
        return kContentLeft + (Column * (kContentRight - kContentLeft) + m_columns / 2) / m_columns;
    }
    // Boxes of a paper layout share their edges: one rule between neighbours.
    int edgeRight(int Right) const { return m_paper ? Right : Right - 1; }
    // In the paper layout a box reaches one unit past its bottom, onto the top of the row below,
    // so the two draw the same rule. Otherwise their rules lie side by side.
    int edgeBottom(int Bottom) const { return m_paper ? Bottom + 1 : Bottom; }
    void beforeFirstPage(const QString& Item) const;
    // The text with its strike-outs ("[[nr/sub:words]]") taken out and kept for drawing.
    QString struck(const QString& Text);
    void placeStrikes(const QString& Caption, int X, int Width, int Y1, int Y2);
    void closeOpen()
    {
        // Nothing read so far is lost, as the queued blocks hold their own references. What
        // changes is what follows: a field starts a new row, and "cells" or "slip" without a new
        // table or grid is refused.
        m_row.reset();
        m_table.reset();
        m_slips.reset();
    }
    RowModel& currentRow();
    void claim(const QString& Key, QChar Kind);

    void itemForm(const QStringList& Parts);
    void itemAlias(const QStringList& Parts);
    void itemHelp(const QStringList& Parts);
    void itemFooter(const QStringList& Parts);
    void itemPage(const QStringList& Parts);
    void itemTitle(const QStringList& Parts);
    void itemSection(const QStringList& Parts);
    void itemNote(const QStringList& Parts);
    void itemLead(const QStringList& Parts);
    void itemRow(const QStringList& Parts);
    void itemField(const QStringList& Parts, bool Hidden);
    void itemSwitch(const QStringList& Parts);
    void itemGap(const QStringList& Parts);
    void itemTable(const QStringList& Parts);
    void itemCells(const QStringList& Parts);
    void itemLayout(const QStringList& Parts);
    void itemGrid(const QStringList& Parts);
    void itemHeading(const QStringList& Parts);
    void itemSlips(const QStringList& Parts);
    void itemSlip(const QStringList& Parts);
    void itemSlipLine(const QStringList& Parts, bool Stub);
    SlipItem slipItem(const QString& Text, bool Stub);
    void drawSlip(const SlipGrid& Grid, const Slip& S, int Left, int Top, int Right, int Bottom);
    void drawSlipLine(const SlipLine& L, int Left, int Right, int Top, int Bottom,
                      int CellWidth);

    // The source with its shared blocks put in, each line with where it came from.
    struct SourceLine {
        QString Text;
        int Line = 0;
        QString Where;   // "blok <name>, wiersz <n>" for a line of a block
    };
    void expand(const QStringList& Lines, const QMap<QString, QString>& Params, int OuterLine,
                const QString& Where, int Depth, QList<SourceLine>& Out);

    void rect(int X1, int Y1, int X2, int Y2, int Width, std::optional<int> Fill);
    void line(int X1, int Y1, int X2, int Y2, int Width);
    void text(int X1, int Y1, int X2, int Y2, const QString& Caption, int Align, int Weight,
              const QString& Hints = QString());
    // Caption lines that fit Width, at most MaxLines; the last takes the rest.
    static QStringList wrap(const QString& Text, int Width, int Height, int MaxLines);
    void wrappedText(int X1, int Y1, int X2, int Y2, const QString& Text, int Height, int Step, int Align,
                     int Weight, const QString& Hints);
    void cellHead(int X1, int Top, int X2, int Bottom, const QString& Number, const QString& Caption,
                  const QString& Hints);
    void drawRow(const RowModel& Row, int Top, int Height);
    void drawFieldCell(const Cell& C, int Left, int Right, int Top, int Bottom);
    // The value of a field in its strip; a whole-zloty amount ends in its "zł" cell.
    // Labels: the small "zł" and "gr" over the cells, where no caption runs.
    void valueStrip(const FieldSpec& F, int Left, int Right, int Top, int Bottom, bool Labels = false);
    void drawSwitch(const Cell& C, int Left, int Right, int Top, int Bottom, int Nominal);
    void emitField(const FieldSpec& F, int X1, int Y1, int X2, int Y2);
    void drawTableHead(const TableModel& Table, int Top, int Height);
    void drawTableRow(const TableModel& Table, const TableRow& Row, int Top, int Height);

    QString m_fileName;
    QString m_blockDir;
    QString m_where;
    // Line of the item being read or, while a page is drawn, of the block being drawn.
    int m_line = 0;
    bool m_paper = false;        // rows keep their own heights; boxes share their edges
    int m_columns = kColumns;    // the grid across the page
    // Strike-outs read since the last page was finished.
    QList<StrikeSpec> m_strikes;
    std::shared_ptr<SlipGrid> m_slips;   // the slips the next "slip" fills, if any
    QString m_symbol, m_title, m_shortTitle, m_footer;
    QStringList m_aliases;
    QString m_help;
    QString m_topicPrefix;
    QStringList m_shownSymbols;   // in source order, each once
    // Records of the pages in their order; run puts the heading sections before them.
    QStringList m_body;
    int m_page = 0;
    int m_pages = 0;
    // Foot of what the page holds so far, in nominal heights. It serves to refuse an overfull page
    // and to size slips that were given no height.
    int m_y = kMargin;
    std::vector<Block> m_blocks;
    std::shared_ptr<RowModel> m_row;          // the open row, if any
    std::shared_ptr<TableModel> m_table;      // the table rows join, if any
    QHash<QString, QChar> m_keys;   // full symbol -> 'F' field, 'S' switch
};

QStringList Generator::splitParts(const QString& Line) const
{
    // "\|" is a bar inside a part; a private-use character keeps it through the split.
    const QChar hold(0xE000);
    if (Line.contains(hold))
        fail(u"niedozwolony znak w wierszu"_s);
    QString work = Line;
    work.replace(u"\\|"_s, QString(hold));
    // Parts are separated by bars; a part may be empty ("| |").
    QStringList parts = work.split(u'|');
    for (QString& p : parts) {
        // Bars return only after the split and the trimming: "a \| b | c" gives the two parts "a |
        // b" and "c".
        p = p.trimmed();
        p.replace(hold, u'|');
    }
    return parts;
}

void Generator::expectParts(const QStringList& Parts, int Min, const QString& Item) const
{
    // Parts[0] is the item's name, so Min parts need a list of Min + 1. Anything beyond them is
    // left to the caller.
    if (Parts.size() < Min + 1)
        fail(u"element \"%1\" wymaga %2 części"_s.arg(Item).arg(Min));
    for (int i = 1; i <= Min; ++i)
        if (Parts[i].isEmpty())
            fail(u"element \"%1\": pusta część %2"_s.arg(Item).arg(i));
}

void Generator::expectOnlyParts(const QStringList& Parts, int Count, const QString& Item) const
{
    expectParts(Parts, Count, Item);
    // An empty part after a trailing bar counts as well: "layout | paper |" has one part too many.
    if (Parts.size() > Count + 1)
        fail(u"element \"%1\" nie ma opcji"_s.arg(Item));
}

Options Generator::optionsOf(const QStringList& Words, const QSet<QString>& Allowed, const QSet<QString>& Flags) const
{
    Options o;
    for (const QString& word : Words) {
        // Split at the first "=", so in "id=a=b" the value is "a=b" and is left to the option's
        // own check.
        const qsizetype eq = word.indexOf(u'=');
        const QString key = eq < 0 ? word : word.left(eq);
        const QString value = eq < 0 ? QString() : word.mid(eq + 1);
        if (!Allowed.contains(key) && !Flags.contains(key))
            fail(u"nieznana opcja \"%1\""_s.arg(word));
        if (Flags.contains(key) && eq >= 0)
            fail(u"opcja \"%1\" nie przyjmuje wartości"_s.arg(key));
        if (Allowed.contains(key) && (eq < 0 || value.isEmpty()))
            fail(u"opcja \"%1\" wymaga wartości"_s.arg(key));
        // A repeat is refused, also when the two stand in different parts, so neither value can
        // win unseen.
        if (o.has(key))
            fail(u"opcja \"%1\" podana dwa razy"_s.arg(key));
        o.Values.insert(key, value);
    }
    return o;
}

Options Generator::takeOptions(const QStringList& Parts, int Fixed, const QSet<QString>& Allowed,
                               const QSet<QString>& Flags) const
{
    // Several options may share one part, separated by blanks.
    QStringList words;
    // Fixed + 1 steps over the item's name and its fixed parts. As blanks separate the options, an
    // option's value cannot contain one.
    for (int i = Fixed + 1; i < Parts.size(); ++i)
        words << Parts[i].split(u' ', Qt::SkipEmptyParts);
    return optionsOf(words, Allowed, Flags);
}

int Generator::intValue(const QString& Text, const QString& What, int Min, int Max) const
{
    bool ok = false;
    // toInt also fails on empty text and on numbers too large for an int, so these get the same
    // message as a value outside Min to Max.
    const int v = Text.toInt(&ok);
    if (!ok || v < Min || v > Max)
        fail(u"%1: \"%2\" nie jest liczbą całkowitą od %3 do %4"_s.arg(What, Text).arg(Min).arg(Max));
    return v;
}

int Generator::optionInt(const Options& O, const QString& Key, int Default, int Min, int Max) const
{
    // Default is not held against the range. That lets callers use 0 for "not given" where the
    // option itself starts at 1.
    return O.has(Key) ? intValue(O.value(Key), Key, Min, Max) : Default;
}

// A height in grid rows (h=) or in millimetres (mm=, to a tenth).
int Generator::rowHeight(const Options& O) const
{
    // Without mm the height is h grid rows, and one row when h is missing too.
    if (!O.has(u"mm"_s))
        return optionInt(O, u"h"_s, 1, 1, 36) * kGridRow;
    if (O.has(u"h"_s))
        fail(u"opcje \"h\" i \"mm\" wykluczają się"_s);
    static const QRegularExpression re(u"^[0-9]{1,3}(\\.[0-9])?$"_s);
    const QString v = O.value(u"mm"_s);
    // Tenths of a millimetre are the units of the page: 12.5 becomes 125. Text that does not match
    // becomes 0 and falls under the minimum of 30, so one message covers a malformed value and one
    // out of range. lround is needed because tenths have no exact double and cutting off could
    // lose a unit.
    const int units = re.match(v).hasMatch() ? int(std::lround(v.toDouble() * 10)) : 0;
    if (units < 30 || units > kContentBottom - kMargin)
        fail(u"mm: \"%1\" nie jest wysokością od 3 do %2 mm"_s.arg(v).arg((kContentBottom - kMargin) / 10));
    return units;
}

// Definitions are stored in Windows-1250: a character outside it would turn into "?".
QString Generator::encodable(const QString& Text) const
{
    // Control characters are refused as well, having no place in one-line KEY=value records. The
    // text comes back unchanged, so a call can be wrapped around the text where it is used.
    for (const QChar c : Text)
        if (Codec1250::charToByte(c.unicode()) < 0 || c.unicode() < 0x20)
            fail(u"znak \"%1\" (U+%2) nie istnieje w kodowaniu Windows-1250"_s.arg(QString(c))
                     .arg(int(c.unicode()), 4, 16, QChar(u'0')));
    return Text;
}

DateParts Generator::dateParts(const Options& O, bool IsDate, int CombCells) const
{
    if (!IsDate && (O.has(u"parts"_s) || O.has(u"yearlen"_s)))
        fail(u"opcje \"parts\" i \"yearlen\" tylko dla pól date"_s);
    DateParts d;
    if (O.has(u"parts"_s)) {
        // Written in the order the date shows them: day-month-year.
        static const QStringList order{u"day"_s, u"month"_s, u"year"_s};
        // In the order of the words above: day 4, month 2, year 1.
        static const int bits[] = {4, 2, 1};
        qsizetype last = -1;
        for (const QString& word : O.value(u"parts"_s).split(u'-')) {
            const qsizetype i = order.indexOf(word);
            // indexOf gives -1 for an unknown word and last starts at -1, so this one test refuses
            // unknown words, repeats and a wrong order. "month-year" passes with 1 and then 2, and
            // sets 2 | 1 = 3.
            if (i <= last)
                fail(u"niewłaściwe części daty \"%1\" (np. year, month-year, day-month-year)"_s
                         .arg(O.value(u"parts"_s)));
            last = i;
            d.Parts |= bits[i];
        }
    }
    if (O.has(u"yearlen"_s)) {
        if (!(d.Parts & 1))
            fail(u"opcja \"yearlen\" wymaga \"parts\" z rokiem (year)"_s);
        d.YearLength = intValue(O.value(u"yearlen"_s), u"yearlen"_s, 2, 4);
        if (d.YearLength == 3)
            fail(u"yearlen: rok ma 2 albo 4 cyfry"_s);
    } else if (d.Parts & 1) {
        // A year that is shown has four digits unless yearlen says otherwise.
        d.YearLength = 4;
    }
    // A comb holds the date one character to a cell, separators included.
    if (IsDate && CombCells > 0) {
        const int parts = d.Parts == 0 ? 7 : d.Parts;
        const int year = d.Parts == 0 ? 4 : d.YearLength;
        // Day and month count two digits and a separator, the year its digits and a separator, and
        // the one after the last part is taken off. The whole date needs 3 + 3 + 5 - 1 = 10 cells,
        // month-year with a two-digit year 3 + 3 - 1 = 5.
        const int length = (parts & 4 ? 3 : 0) + (parts & 2 ? 3 : 0) + (parts & 1 ? year + 1 : 0) - 1;
        if (CombCells != length)
            fail(u"pole daty w kratkach wymaga max=%1"_s.arg(length));
    }
    return d;
}

const QSet<QString>& fieldValueOptions()
{
    // Shared by the fields of rows, tables and slips, so an option added here is accepted in all
    // three places. fieldSpec has to read it too, or it would pass without effect.
    static const QSet<QString> s{u"dec"_s, u"round"_s, u"max"_s, u"div"_s, u"id"_s, u"nrtx"_s,
                                 u"align"_s, u"lines"_s, u"parts"_s, u"yearlen"_s};
    return s;
}

const QSet<QString>& fieldFlags()
{
    // Callers that cannot use a flag remove it from a copy of this set: table cells drop "join",
    // slip items "join" and "office".
    static const QSet<QString> s{u"comb"_s, u"ro"_s, u"nonum"_s, u"office"_s, u"join"_s, u"digits"_s};
    return s;
}

FieldSpec Generator::fieldSpec(const QString& Number, const QString& KindName, const QString& Caption,
                               const Options& O, bool Hidden)
{
    FieldSpec f;
    // Besides checking the field, this method records its symbol for the help topics, keeps the
    // strike-outs of its caption and claims its number. It therefore has to run exactly once for a
    // field of the source; a second call would fail as a repeated number.
    f.Line = m_line;
    f.Hidden = Hidden;
    const qsizetype slash = Number.indexOf(u'/');
    f.Symbol = slash < 0 ? Number : Number.left(slash);
    f.Sub = slash < 0 ? QString() : Number.mid(slash + 1);
    // "12/3" is sub-symbol 3 of 12. The test on slash catches "12/", whose empty sub-symbol would
    // otherwise pass for a plain 12.
    if (!symbolPattern().match(f.Symbol).hasMatch() || (slash >= 0 && !subPattern().match(f.Sub).hasMatch()))
        fail(u"niewłaściwy numer pola \"%1\""_s.arg(Number));
    // Hidden fields get no help topic, and a symbol with several sub-symbols is listed once.
    if (!Hidden && !m_shownSymbols.contains(f.Symbol))
        m_shownSymbols << f.Symbol;

    // The position in this list is the field's kind. It is compared by number below and while
    // drawing, and it goes into the definition, so reordering the names would change the type of
    // fields.
    static const QStringList kinds{u"text"_s, u"amount"_s, u"number"_s, u"integer"_s, u"date"_s};
    f.Kind = int(kinds.indexOf(KindName));
    if (f.Kind < 0)
        fail(u"nieznany rodzaj pola \"%1\""_s.arg(KindName));

    const bool numeric = f.Kind == 1 || f.Kind == 2;
    if (O.has(u"dec"_s) && !numeric)
        fail(u"opcja \"dec\" tylko dla pól amount i number"_s);
    f.Decimals = optionInt(O, u"dec"_s, 2, 0, 9);
    if (O.has(u"round"_s)) {
        static const QRegularExpression re(u"^[0-9]+(\\.[0-9]+)?$"_s);
        f.Round = O.value(u"round"_s);
        // The pattern keeps out signs and exponents, the second test a unit of zero such as 0.00.
        if (!re.match(f.Round).hasMatch() || f.Round.toDouble() <= 0)
            fail(u"niewłaściwa jednostka zaokrąglenia \"%1\""_s.arg(f.Round));
        if (!numeric)
            fail(u"opcja \"round\" tylko dla pól amount i number"_s);
    }
    f.MaxChars = optionInt(O, u"max"_s, 0, 1, 1000);
    f.Comb = O.has(u"comb"_s);
    if (f.Comb && f.MaxChars == 0)
        fail(u"opcja \"comb\" wymaga \"max\""_s);
    f.Digits = O.has(u"digits"_s);
    if (f.Digits && f.Kind != 0)
        fail(u"opcja \"digits\" tylko dla pól text"_s);
    f.Division = O.value(u"div"_s);
    if (!f.Division.isEmpty()) {
        static const QRegularExpression re(u"^[0-9]+([-/][0-9]+)*$"_s);
        if (!f.Comb || !re.match(f.Division).hasMatch())
            fail(u"opcja \"div\" wymaga \"comb\" i postaci np. 2-3"_s);
        // A separator between two runs takes a position of its own. "2-3" counts (2 + 1) + (3 + 1)
        // = 7, less one because no separator follows the last run, so max must be 6.
        int positions = 0;
        for (const QString& run : f.Division.split(QRegularExpression(u"[-/]"_s)))
            positions += run.toInt() + 1;
        if (positions - 1 != f.MaxChars)
            fail(u"podział \"%1\" obejmuje %2 pozycji, a max=%3"_s.arg(f.Division).arg(positions - 1).arg(f.MaxChars));
    }
    // Link names: the engine reads at most two (SYMBOL1, SYMBOL2) as one comma text.
    f.Links = O.has(u"id"_s) ? O.value(u"id"_s).split(u',') : QStringList();
    static const QRegularExpression idRe(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (f.Links.size() > 2)
        fail(u"opcja \"id\" przyjmuje najwyżej dwie nazwy"_s);
    for (const QString& link : std::as_const(f.Links))
        if (!idRe.match(link).hasMatch())
            fail(u"niewłaściwa nazwa \"id\": \"%1\""_s.arg(link));
    // Kind 4 is a date. A comb passes its number of cells to have the length of the date checked
    // against it; 0 skips that check.
    f.Date = dateParts(O, f.Kind == 4, f.Comb ? f.MaxChars : 0);
    f.NumberText = O.has(u"nrtx"_s) ? encodable(O.value(u"nrtx"_s)) : f.Symbol;
    // Amounts, numbers and integers stand at the right, texts and dates at the left, unless align
    // says otherwise.
    f.Align = numeric || f.Kind == 3 ? 2 : 0;
    if (O.has(u"align"_s)) {
        static const QStringList aligns{u"left"_s, u"center"_s, u"right"_s};
        f.Align = int(aligns.indexOf(O.value(u"align"_s)));
        if (f.Align < 0)
            fail(u"niewłaściwe wyrównanie \"%1\""_s.arg(O.value(u"align"_s)));
    }
    f.Lines = optionInt(O, u"lines"_s, 0, 1, 50);
    f.Office = O.has(u"office"_s);
    // What the office fills in is not for the person filling in the form.
    f.ReadOnly = O.has(u"ro"_s) || f.Office;
    f.Join = O.has(u"join"_s);
    if (Hidden && (f.Office || f.Join || O.has(u"nonum"_s)))
        fail(u"opcje \"office\", \"join\" i \"nonum\" nie dotyczą pól ukrytych"_s);
    if (f.Join && f.Office)
        fail(u"pole dołączone (\"join\") ma wygląd pola, do którego je dołączono"_s);
    // A symbol with letters in it prints no number unless nrtx supplies one. A joined field prints
    // none either, since the corner belongs to the field it is joined to.
    f.PrintNumber = !O.has(u"nonum"_s) && !f.Join && (O.has(u"nrtx"_s) || isNumber(f.Symbol));
    f.Caption = struck(encodable(Caption));
    // The key is 12 for a plain field and 12/3 for a sub-symbol. These are different keys, so both
    // may stand on one form.
    claim(f.Sub.isEmpty() ? f.Symbol : f.Symbol + u'/' + f.Sub, u'F');
    return f;
}

void Generator::needPage() const
{
    // Pages are numbered from 1, so 0 means that none has been opened.
    if (m_page == 0)
        fail(u"brak elementu \"page\" przed pierwszym elementem strony"_s);
}

void Generator::addBlock(int Height, bool Stretch, std::function<void(int, int)> Draw)
{
    needPage();
    // Nominal heights are enough for this test, because stretching later shares out just the room
    // that is left. m_line goes into the block so that an error while drawing names the item and
    // not the end of the page.
    if (m_y + Height > kContentBottom)
        fail(u"strona %1 wychodzi poza dolny margines (%2 > %3)"_s.arg(m_page).arg(m_y + Height).arg(kContentBottom));
    m_y += Height;
    m_blocks.push_back(Block{m_line, Height, Stretch, std::move(Draw)});
}

RowModel& Generator::currentRow()
{
    if (!m_row) {
        // A cell with no row before it starts a row of the default height.
        itemRow({u"row"_s});
    }
    // The reference leads into the model shared with the queued block, so a cell added through it
    // is drawn with no further step. Use it at once: opening another item may release the row.
    return *m_row;
}

void Generator::claim(const QString& Key, QChar Kind)
{
    // The slash tells a square from its group. Two switch items of group 12 may both claim 12, but
    // a second claim of 12/1 is refused, whether it comes from a switch, a strike-out or a field.
    const auto it = m_keys.constFind(Key);
    // Several switch items may share a group; a field never shares a number.
    if (it != m_keys.constEnd() && !(Kind == u'S' && it.value() == u'S' && !Key.contains(u'/')))
        fail(u"powtórzony numer pola \"%1\""_s.arg(Key));
    m_keys.insert(Key, Kind);
}

// ---------------------------------------------------------------- emitting

void Generator::rect(int X1, int Y1, int X2, int Y2, int Width, std::optional<int> Fill)
{
    // Both corners belong to the box: X from 10 to 19 gives SZER=10. The page number is part of
    // the record because the records of all pages follow one another in m_body.
    m_body << u"[PROSTOKAT]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=%1"_s.arg(X1) << u"P1.Y=%1"_s.arg(Y1)
           << u"SZER=%1"_s.arg(X2 - X1 + 1) << u"WYS=%1"_s.arg(Y2 - Y1 + 1) << u"GR=%1"_s.arg(Width)
           << u"NRKOLORU=0"_s;
    if (Fill)
        m_body << u"NRKOLWYPEL=%1"_s.arg(*Fill) << u"TYPWYPEL=0"_s;
    else
        m_body << u"TYPWYPEL=1"_s;
}

void Generator::line(int X1, int Y1, int X2, int Y2, int Width)
{
    // Unlike a box, a line is given by its second point and not by a size.
    m_body << u"[KRESKA]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=%1"_s.arg(X1) << u"P1.Y=%1"_s.arg(Y1)
           << u"P2.X=%1"_s.arg(X2) << u"P2.Y=%1"_s.arg(Y2) << u"GR=%1"_s.arg(Width) << u"NRKOLORU=0"_s;
}

void Generator::text(int X1, int Y1, int X2, int Y2, const QString& Caption, int Align, int Weight,
                     const QString& Hints)
{
    // X1..X2 is the room the text may take; the element is only as wide as the text.
    const int room = X2 - X1 + 1;
    // Weights from 600 up are measured in the bold face, which is wider.
    const int needed = textWidth(Caption, Y2 - Y1 + 1, Weight >= 600);
    // In 100 units of room a text that needs 108 is still taken and narrowed to 100; one that
    // needs 109 is refused. An overlong text thus stops the run instead of printing over its
    // neighbour.
    if (needed * 100 > room * kSqueezePercent)
        fail(u"napis \"%1\" nie mieści się w swoim miejscu (potrzeba %2, jest %3)"_s.arg(Caption).arg(needed).arg(room));
    const int width = std::min(room, needed);
    // As the element is no wider than its text, alignment has to move the element. With 100 units
    // of room and 60 needed, a right-aligned text starts 40 in and a centred one 20.
    const int x = Align == 1 ? X1 + (room - width) / 2 : Align == 2 ? X2 - width + 1 : X1;
    m_body << u"[NAPIS]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=%1"_s.arg(x) << u"P1.Y=%1"_s.arg(Y1)
           << u"SZER=%1"_s.arg(width) << u"WYS=%1"_s.arg(Y2 - Y1 + 1) << u"NAPIS="_s + Caption
           << u"WYR=%1"_s.arg(Align);
    if (Weight)
        m_body << u"GR=%1"_s.arg(Weight);
    if (!Hints.isEmpty())
        m_body << u"POLA="_s + Hints;
    // The place passed on is the one the text really got, so a strike-out follows a text that was
    // moved or narrowed.
    placeStrikes(Caption, x, width, Y1, Y2);
}

QString Generator::struck(const QString& Text)
{
    static const QRegularExpression re(u"\\[\\[([A-Za-z0-9_]+)/([0-9]{1,9}):([^\\]]+)\\]\\]"_s);
    QString plain;
    qsizetype from = 0;
    for (auto it = re.globalMatch(Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The words stay in the text and just the marking goes: "A [[7/1:or B]] C" becomes "A or B
        // C", with strike-out 7/1 over "or B".
        plain += Text.mid(from, m.capturedStart() - from) + m.captured(3);
        from = m.capturedEnd();
        StrikeSpec st;
        st.Symbol = m.captured(1);
        st.Sub = m.captured(2);
        st.Text = m.captured(3);
        st.Line = m_line;
        // Strike-outs count as switches, so they may share a group with squares drawn elsewhere on
        // the form.
        claim(st.Symbol, u'S');
        claim(st.Symbol + u'/' + st.Sub, u'S');
        if (!m_shownSymbols.contains(st.Symbol))
            m_shownSymbols << st.Symbol;
        m_strikes << st;
    }
    plain += Text.mid(from);
    // Brackets left over belong to a piece the pattern did not recognise, for example one without
    // a sub-symbol. It would be printed with its brackets.
    if (plain.contains(u"[["_s) || plain.contains(u"]]"_s))
        fail(u"niewłaściwe skreślenie w \"%1\" (oczekiwano [[<numer>/<podnumer>:<słowa>]])"_s.arg(Text));
    return plain;
}

void Generator::placeStrikes(const QString& Caption, int X, int Width, int Y1, int Y2)
{
    // The words are found where the text spreads them: at their share of its width.
    const int height = Y2 - Y1 + 1;
    // The estimated width of an empty caption is 0, hence the minimum of 1 for the divisor.
    const int whole = std::max(1, textWidth(Caption, height));
    for (StrikeSpec& st : m_strikes) {
        // Only in the text of the item that wrote it.
        const qsizetype at = st.Placed || st.Line != m_line ? -1 : Caption.indexOf(st.Text);
        if (at < 0)
            continue;
        st.Placed = true;
        // A text measured at 320 but drawn 300 wide, with words that begin after 160, has its rule
        // begin at X + 300 * 160 / 320 = X + 150.
        const int x1 = X + Width * textWidth(Caption.left(at), height) / whole;
        const int x2 = X + Width * textWidth(Caption.left(at + st.Text.size()), height) / whole;
        // Slightly below the middle of the text: a height of 24 puts the rule at Y1 + 13.
        const int y = Y1 + height * 55 / 100;
        // TYP 5: no square, the mark drawn over the whole place, which is flat: a rule through the words.
        m_body << u"[PRZELACZNIK]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + st.Symbol
               << u"NRPRZEL="_s + st.Sub << u"NRTX="_s + st.Symbol << u"TYP=5"_s << u"P1.X=%1"_s.arg(x1)
               << u"P1.Y=%1"_s.arg(y - 2) << u"SZER=%1"_s.arg(std::max(4, x2 - x1)) << u"WYS=4"_s;
    }
}

QStringList Generator::wrap(const QString& Text, int Width, int Height, int MaxLines)
{
    const QStringList words = Text.split(u' ', Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (int i = 0; i < words.size(); ++i) {
        const QString next = current.isEmpty() ? words[i] : current + u' ' + words[i];
        // An empty line takes its word even when the word alone is too wide, so no word is dropped
        // and no empty line appears. Whatever still exceeds the width is left to text(), which
        // narrows or refuses it.
        if (current.isEmpty() || textWidth(next, Height) <= Width || lines.size() == MaxLines - 1) {
            current = next;
            continue;
        }
        lines << current;
        current = words[i];
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

void Generator::wrappedText(int X1, int Y1, int X2, int Y2, const QString& Text, int Height, int Step, int Align,
                            int Weight, const QString& Hints)
{
    // The first line takes Height and each further one Step: in 80 units with both at 24 there is
    // room for 56 / 24 + 1 = 3 lines.
    const int maxLines = std::max(1, (Y2 - Y1 + 1 - Height) / Step + 1);
    const QStringList lines = wrap(Text, X2 - X1 + 1, Height, maxLines);
    // Lines stand in the middle of their room.
    const int used = Height + (int(lines.size()) - 1) * Step;
    // Three such lines use 72 of the 80 units and begin 4 below Y1. The lower bound of 0 keeps the
    // first line from rising above its room.
    const int top = Y1 + std::max(0, (Y2 - Y1 + 1 - used) / 2);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = top + i * Step;
        text(X1, y, X2, y + Height - 1, lines[i], Align, Weight, Hints);
    }
}

void Generator::cellHead(int X1, int Top, int X2, int Bottom, const QString& Number, const QString& Caption,
                         const QString& Hints)
{
    int x = X1 + 8;
    // The caption starts to the right of the number. Its further lines keep that same x, so they
    // hang beside the number and not under it.
    if (!Number.isEmpty()) {
        const QString n = Number + u'.';
        const int w = textWidth(n, kNumberHeight, true);
        text(x, Top + 4, x + w, Top + 4 + kNumberHeight - 1, n, 0, 700, Hints);
        x += w + 8;
    }
    if (Caption.isEmpty())
        return;
    // A caption with no line of room would run into the value below it.
    if (Bottom - Top < kCaptionHeight)
        fail(u"podpis \"%1\" nie mieści się nad wartością pola"_s.arg(Caption));
    // A head 60 units high holds (60 - 4) / 24 = 2 lines. A longer caption is pressed into the
    // second one, where text() refuses it if it does not fit.
    const int maxLines = std::max(1, (Bottom - Top - 4) / kCaptionHeight);
    const QStringList lines = wrap(Caption, X2 - 6 - x, kCaptionHeight, maxLines);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = Top + 3 + i * kCaptionHeight;
        text(x, y, X2 - 6, y + kCaptionHeight - 1, lines[i], 0, 0, Hints);
    }
}

void Generator::emitField(const FieldSpec& F, int X1, int Y1, int X2, int Y2)
{
    // Writes the field alone; its box is drawn separately by the caller. Keys for options the
    // source did not give are left out.
    m_body << u"[POLE]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + F.Symbol;
    if (!F.Sub.isEmpty())
        m_body << u"NRPRZEL="_s + F.Sub;
    // A read-only field is marked in the definition by a dash before its number text.
    m_body << u"NRTX="_s + (F.ReadOnly ? u"-"_s : QString()) + F.NumberText << u"TYPPOLA=%1"_s.arg(F.Kind);
    if (F.Kind == 1 || F.Kind == 2)
        m_body << u"DOKL=%1"_s.arg(F.Decimals);
    if (!F.Round.isEmpty())
        m_body << u"ZAOKR="_s + F.Round;
    if (F.MaxChars > 0)
        m_body << u"MAXZNAKOW=%1"_s.arg(F.MaxChars);
    if (F.Comb)
        m_body << u"CZYROWNO=1"_s << u"GRKRATKI=2"_s;
    if (F.Digits)
        m_body << u"TYLKOCYFRY=1"_s;
    if (!F.Division.isEmpty())
        m_body << u"PODZ="_s + F.Division;
    if (F.Lines > 0)
        m_body << u"MAXLINII=%1"_s.arg(F.Lines);
    if (F.Date.Parts != 0)
        m_body << u"SKLADDATY=%1"_s.arg(F.Date.Parts);
    if (F.Date.YearLength != 0)
        m_body << u"DLROKU=%1"_s.arg(F.Date.YearLength);
    if (!F.Links.isEmpty())
        m_body << u"SYMBOL1="_s + F.Links[0];
    if (F.Links.size() > 1)
        m_body << u"SYMBOL2="_s + F.Links[1];
    if (F.Hidden)
        m_body << u"UKRYTE=1"_s;
    // The engine lets a right-aligned whole amount run 1.4 mm past its field
    // (into the grosze of a zl-gr box); here it keeps the margin other amounts keep.
    if (F.wholeZloty() && F.Align == 2)
        m_body << u"WSPMARG=14"_s;
    m_body << u"WYR=%1"_s.arg(F.Align) << u"P1.X=%1"_s.arg(X1) << u"P1.Y=%1"_s.arg(Y1)
           << u"SZER=%1"_s.arg(X2 - X1 + 1) << u"WYS=%1"_s.arg(Y2 - Y1 + 1);
}

void Generator::valueStrip(const FieldSpec& F, int Left, int Right, int Top, int Bottom, bool Labels)
{
    const int y2 = Bottom - 6;
    const int available = Bottom - Top - 8;
    // The strip hangs from the bottom of the cell, 40 units for each line, less in a low cell but
    // not under 24. With Top 30 and Bottom 100, y2 is 94, 62 units are available and a single line
    // starts at y1 = 94 - 40 + 1 = 55.
    const int y1 = y2 - std::max(24, std::min(kValueHeight * std::max(1, F.Lines), available)) + 1;
    int x2 = Right - 7;
    if (F.wholeZloty()) {
        // The form's "zł" cell: whole zloty, no room for grosze.
        const QString zl = u"zł"_s;
        const int w = textWidth(zl, kCaptionHeight);
        text(Right - 14 - w, y2 - kCaptionHeight + 1, Right - 14, y2, zl, 2, 0);
        line(Right - 22 - w, y2 - kCaptionHeight - 4, Right - 22 - w, Bottom, 2);
        // The value ends 4 units before the rule of the currency cell, so its digits cannot run
        // into the "zł".
        x2 = Right - 22 - w - 4;
    }
    const int x1 = Left + 6;
    // The rule fits just these amounts: with another alignment, another number of decimals or a
    // comb, the last two digits would not stand at a place known in advance.
    if (m_paper && F.Kind == 1 && F.Decimals == 2 && !F.Comb && F.Align == 2) {
        // The paper's "zł | gr" cells: the last two digits stand right of a rule. The
        // engine draws the value as high as its field, right-aligned 1 mm inside it.
        const int gx = x2 - 10 - 2 * (y2 - y1 - 1) * 556 / 1149 - 4;
        // In a strip 40 units high the two digits take 2 * 38 * 556 / 1149 = 36 units; with the
        // margins of 10 and 4 the rule stands 50 left of x2. It starts just above the strip and
        // runs to the bottom of the cell.
        line(gx, y1 - 2, gx, Bottom, 2);
        if (Labels) {
            const int labelTop = y1 - 2 - kLabelHeight;
            const int zw = textWidth(u"zł"_s, kLabelHeight);
            text(gx - 6 - zw, labelTop, gx - 6, y1 - 3, u"zł"_s, 2, 0);
            text(gx + 6, labelTop, gx + 6 + textWidth(u"gr"_s, kLabelHeight), y1 - 3, u"gr"_s, 0, 0);
        }
    }
    if (F.Comb)
        rect(x1, y1, x2, y2, 2, std::nullopt);
    emitField(F, x1, y1, x2, y2);
}

void Generator::drawFieldCell(const Cell& C, int Left, int Right, int Top, int Bottom)
{
    const FieldSpec& f = C.F;
    rect(Left, Top, edgeRight(Right), edgeBottom(Bottom), 2, f.Office ? kColShade : kColWhite);
    // The value strips of the main field and of the fields joined into its box.
    QList<std::pair<const FieldSpec*, std::pair<int, int>>> strips;
    {
        int used = f.Cols;
        int total = f.Cols;
        for (const FieldSpec& j : C.Joined)
            total += j.Cols;
        // Shares the box by columns, rounded to the nearest unit. In a box 300 wide with a field
        // of 2 columns and a joined one of 1, the first strip ends at (600 + 1) / 3 = 200 and the
        // second at 300.
        const auto edge = [&](int cols) { return Left + (cols * (Right - Left) + total / 2) / total; };
        strips.append({&f, {Left, edge(used)}});
        for (const FieldSpec& j : C.Joined) {
            const int from = edge(used);
            used += j.Cols;
            strips.append({&j, {from, edge(used)}});
        }
    }
    // The lowest line of the caption stands above the tallest value strip.
    int valueTop = Bottom;
    for (const auto& s : strips) {
        const int lines = std::max(1, s.first->Lines);
        // The same reckoning as in valueStrip, apart from its minimum of 24. The two have to
        // change together, or a caption would run into the value.
        valueTop = std::min(valueTop, Bottom - 6 - std::min(kValueHeight * lines, Bottom - Top - 8));
    }
    const bool partCaptions = std::any_of(C.Joined.cbegin(), C.Joined.cend(),
                                          [](const FieldSpec& j) { return !j.Caption.isEmpty(); });
    // When a joined field has a caption, one caption line is kept free between the head and the
    // values for it.
    const int headBottom = partCaptions ? valueTop - kCaptionHeight - 4 : valueTop - 2;
    // The caption stands for the whole box, so its hints list the main field and the joined ones,
    // for example "12,13".
    QString hints = f.hintSymbol();
    for (const FieldSpec& j : C.Joined)
        if (!j.hintSymbol().isEmpty())
            hints += (hints.isEmpty() ? QString() : u","_s) + j.hintSymbol();
    cellHead(Left, Top, Right - 1, headBottom, f.PrintNumber ? f.NumberText : QString(), f.Caption, hints);
    for (const auto& s : strips) {
        const FieldSpec& part = *s.first;
        // The main field's caption is already in the head. Comparing addresses is enough, since
        // strips holds a pointer to f itself.
        if (&part != &f && !part.Caption.isEmpty()) {
            const int y = valueTop - kCaptionHeight - 2;
            text(s.second.first + 8, y, s.second.second - 8, y + kCaptionHeight - 1, part.Caption, 0, 0,
                 part.hintSymbol());
        }
        valueStrip(part, s.second.first, s.second.second, Top, Bottom);
    }
}

void Generator::drawSwitch(const Cell& C, int Left, int Right, int Top, int Bottom, int Nominal)
{
    const SwitchSpec& s = C.S;
    rect(Left, Top, edgeRight(Right), edgeBottom(Bottom), 2, kColWhite);
    // A head of 34 units gives (34 - 4) / 24 = 1 line, so a switch's caption has to fit in one;
    // the squares start at Top + 36.
    cellHead(Left, Top, Right - 1, Top + 34, s.PrintNumber ? s.NumberText : QString(), s.Caption, QString());
    // Options share the lines below the caption, as many to a line as needed; a
    // row grown to fill its page keeps the arrangement of its own height.
    const int firstY = Top + (s.Caption.isEmpty() ? 8 : 36);
    // With a caption and a nominal height of 130 there are 90 / 44 = 2 lines. Five options then
    // make (5 + 1) / 2 = 3 to a line, and the last two stand in the second. In a cell 312 wide
    // each gets a slot of 100.
    const int lineCount = std::max(1, (Top + Nominal - 1 - 4 - firstY + 1) / kSwitchStep);
    const int perLine = int((s.Subs.size() + lineCount - 1) / lineCount);
    const int slot = (Right - Left - 12) / std::max(1, perLine);
    for (int i = 0; i < s.Subs.size(); ++i) {
        const int x = Left + 10 + (i % perLine) * slot;
        const int y = firstY + (i / perLine) * kSwitchStep;
        // The squares of a group share NRP and differ in NRPRZEL; TYP tells whether they exclude
        // each other.
        m_body << u"[PRZELACZNIK]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + s.Symbol
               << u"NRPRZEL="_s + s.Subs[i].first << u"NRTX="_s + s.NumberText
               << u"TYP=%1"_s.arg(s.Exclusive ? 0 : 1) << u"P1.X=%1"_s.arg(x) << u"P1.Y=%1"_s.arg(y)
               << u"SZER=%1"_s.arg(kSwitchBox) << u"WYS=%1"_s.arg(kSwitchBox);
        if (!s.Subs[i].second.isEmpty()) {
            // The small number of the square, as the form prints it, then its label.
            const QString label = s.Subs[i].first + u". "_s + s.Subs[i].second;
            const int tx = x + kSwitchBox + 10;
            const int ty = y + (kSwitchBox - kCaptionHeight) / 2;
            text(tx, ty, x + slot - 8, ty + kCaptionHeight - 1, label, 0, 0);
        }
    }
}

void Generator::drawRow(const RowModel& Row, int Top, int Height)
{
    int used = 0;
    const int bottom = Top + Height - 1;
    for (const Cell& c : Row.Cells) {
        int cols = c.Cols;
        for (const FieldSpec& j : c.Joined)
            cols += j.Cols;
        // Both edges come from the running count of columns, so neighbours meet at the same edge,
        // and a gap moves the next cell along without drawing anything.
        const int left = columnX(used);
        const int right = columnX(used + cols);
        used += cols;
        // Has to be set before any text of the field is drawn: errors name this line, and
        // placeStrikes accepts just the strike-outs written on it.
        m_line = c.Kind == Cell::Field ? c.F.Line : m_line;
        if (c.Kind == Cell::Field)
            drawFieldCell(c, left, right, Top, bottom);
        else if (c.Kind == Cell::Switch)
            drawSwitch(c, left, right, Top, bottom, Row.Nominal);
    }
}

void Generator::drawTableHead(const TableModel& Table, int Top, int Height)
{
    int used = 0;
    const int letters = Table.Letters ? kLetterRowHeight : 0;
    // Height includes the strip of letters that itemTable added; the heads keep the rest.
    const int headBottom = Top + Height - 1 - letters;
    for (int i = 0; i < Table.Columns.size(); ++i) {
        const TableColumn& c = Table.Columns[i];
        const int left = columnX(used);
        used += c.Cols;
        const int right = columnX(used) - 1;
        rect(left, Top, edgeRight(right + 1), headBottom, 2, kColBar);
        // c.Fields holds the numbers found in the rows below. They were collected while those rows
        // were read, which works because the head is drawn later, when its page is finished.
        if (!c.Head.isEmpty())
            wrappedText(left + 8, Top + 4, right - 8, headBottom - 4, c.Head, kCaptionHeight, kCaptionHeight, 1, 700,
                        c.Fields.join(u','));
        if (Table.Letters) {
            rect(left, headBottom, edgeRight(right + 1), headBottom + letters, 2, kColBar);
            const QString letter(QChar(u'a' + i));
            text(left + 4, headBottom + 4, right - 4, headBottom + letters - 4, letter, 1, 0);
        }
    }
}

void Generator::drawTableRow(const TableModel& Table, const TableRow& Row, int Top, int Height)
{
    const int bottom = Top + Height - 1;
    int used = 0;
    QStringList hints;
    // The caption of a row stands for all positions in it, so its hints join their numbers. Cells
    // with a sub-symbol or with letters in the symbol add none.
    for (const auto& cell : Row.Cells)
        if (cell && !cell->hintSymbol().isEmpty())
            hints << cell->hintSymbol();
    for (int i = 0; i < Table.Columns.size(); ++i) {
        const int left = columnX(used);
        used += Table.Columns[i].Cols;
        const int right = columnX(used);
        if (i == 0) {
            rect(left, Top, edgeRight(right), edgeBottom(bottom), 2, std::nullopt);
            if (!Row.Caption.isEmpty())
                wrappedText(left + 8, Top + 4, right - 9, bottom - 4, Row.Caption, kCaptionHeight, kCaptionHeight,
                            0, 0, hints.join(u','));
            continue;
        }
        // Row.Cells has no entry for the caption's column, hence i - 1.
        const auto& cell = Row.Cells[i - 1];
        if (!cell) {
            // The form leaves no position here: a dark cell, or a blank one.
            rect(left, Top, edgeRight(right), edgeBottom(bottom), 2,
                 Row.Blank[i - 1] ? std::nullopt : std::optional<int>(kColShade));
            continue;
        }
        m_line = cell->Line;
        rect(left, Top, edgeRight(right), edgeBottom(bottom), 2, cell->Office ? kColShade : kColWhite);
        // The position number in the cell's corner; the column head is its caption.
        cellHead(left, Top, right - 1, bottom, cell->PrintNumber ? cell->NumberText : QString(), QString(),
                 cell->hintSymbol());
        const int valueTop = bottom - 6 - kValueHeight;
        // The field typed into stands above the cell's own value: its strip has to end where that
        // one begins. itemCells makes sure that such a row was asked for high enough.
        if (const auto& entry = Row.Entries[i - 1])
            valueStrip(*entry, left, right, Top + kNumberHeight + 4, valueTop - 2);
        valueStrip(*cell, left, right, Top + kNumberHeight + 4, bottom, true);
    }
}


// ---------------------------------------------------------------- paper layout

void Generator::beforeFirstPage(const QString& Item) const
{
    if (m_page > 0)
        fail(u"element \"%1\" stoi przed pierwszą stroną"_s.arg(Item));
}

void Generator::itemLayout(const QStringList& Parts)
{
    expectOnlyParts(Parts, 1, u"layout"_s);
    beforeFirstPage(u"layout"_s);
    if (Parts[1] != u"paper"_s)
        fail(u"nieznany układ \"%1\" (jest: paper)"_s.arg(Parts[1]));
    // Box edges, the stretching of rows and the "zł | gr" cells depend on this while pages are
    // drawn, so it is settled before the first page.
    m_paper = true;
}

void Generator::itemGrid(const QStringList& Parts)
{
    expectOnlyParts(Parts, 1, u"grid"_s);
    beforeFirstPage(u"grid"_s);
    m_columns = intValue(Parts[1], u"grid"_s, kColumns, 8 * kColumns);
    // With a whole multiple each default column is split evenly, so the edges of the default grid
    // still exist on the finer one.
    if (m_columns % kColumns != 0)
        fail(u"grid: liczba kolumn jest wielokrotnością %1"_s.arg(kColumns));
}

void Generator::itemHeading(const QStringList& Parts)
{
    expectParts(Parts, 3, u"heading"_s);
    const Options o = takeOptions(Parts, 3, {u"h"_s, u"mm"_s, u"size"_s}, {});
    const QString symbol = encodable(Parts[1]);
    const QString version = encodable(Parts[2]);
    const QString heading = struck(encodable(Parts[3]));
    // Without h or mm a heading takes two grid rows, where rowHeight alone would give one.
    const int height = o.has(u"h"_s) || o.has(u"mm"_s) ? rowHeight(o) : 2 * kGridRow;
    const int size = optionInt(o, u"size"_s, 10, 6, 20);
    closeOpen();
    addBlock(height, false, [this, symbol, version, heading, size](int Top, int Height) {
        // The symbol large at the top left, its version small beside it, the heading across the rest.
        const int symbolHeight = std::min(Height - 8, 100);
        const int sx = kMargin + 8;
        const int sw = textWidth(symbol, symbolHeight, true);
        text(sx, Top + 4, sx + sw, Top + 3 + symbolHeight, symbol, 0, 700);
        int x = sx + sw + 8;
        if (!version.isEmpty()) {
            const int vh = kNoteHeight + 4;
            const int vw = textWidth(version, vh, true);
            // The lower edge is that of the symbol too, so the small version stands on the same
            // foot as the large symbol.
            text(x, Top + 4 + symbolHeight - vh, x + vw, Top + 3 + symbolHeight, version, 0, 700);
            x += vw + 30;
        }
        // A point is 3.528 tenths of a millimetre; a fifth is added for the height of the line and
        // the result is rounded. Size 10 gives 42336 + 500 over 1000, that is 42, and the lines
        // follow at 46.
        const int lineHeight = (size * 3528 * 12 / 10 + 500) / 1000;
        wrappedText(x, Top + 4, kContentRight - 11, Top + Height - 5, heading, lineHeight, lineHeight + 4, 1, 700,
                    QString());
    });
}

// ---------------------------------------------------------------- bank slips

void Generator::itemSlips(const QStringList& Parts)
{
    expectParts(Parts, 1, u"slips"_s);
    const Options o = takeOptions(Parts, 1, {u"mm"_s, u"cells"_s}, {});
    static const QRegularExpression re(u"^([1-4])x([1-4])$"_s);
    const QRegularExpressionMatch m = re.match(Parts[1]);
    if (!m.hasMatch())
        fail(u"układ odcinków \"%1\" (oczekiwano <kolumny>x<rzędy>, np. 1x2, 2x2)"_s.arg(Parts[1]));
    needPage();
    // Has to come before m_slips is set, because it clears that pointer as well.
    closeOpen();
    auto grid = std::make_shared<SlipGrid>();
    grid->Cols = m.captured(1).toInt();
    grid->Rows = m.captured(2).toInt();
    grid->Cells = optionInt(o, u"cells"_s, 27, 10, 40);
    // Without a height the slips share what is left of the sheet.
    const int slipHeight = o.has(u"mm"_s) ? rowHeight(o) : (kContentBottom - m_y) / grid->Rows;
    if (slipHeight < 300)
        fail(u"odcinek niższy niż 30 mm"_s);
    m_slips = grid;
    // The block shares the grid with m_slips, so the slips and lines read after this item still
    // reach it. The height is a multiple of Rows and the block does not stretch, so the division
    // inside is exact.
    addBlock(slipHeight * grid->Rows, false, [this, grid](int Top, int Height) {
        const int rowHeight = Height / grid->Rows;
        for (int i = 0; i < grid->Slips.size(); ++i) {
            // Slips fill a row from the left and then go on to the next: in a 2x2 grid the third
            // one, i = 2, gets column 0 of row 1.
            const int c = i % grid->Cols;
            const int r = i / grid->Cols;
            // One slip's right edge is worked out like the next one's left edge, so no gap opens
            // between them when the width does not divide evenly.
            const int left = kMargin + c * (kContentRight - kMargin) / grid->Cols;
            const int right = kMargin + (c + 1) * (kContentRight - kMargin) / grid->Cols;
            drawSlip(*grid, grid->Slips[i], left, Top + r * rowHeight, right, Top + (r + 1) * rowHeight);
        }
    });
}

void Generator::itemSlip(const QStringList& Parts)
{
    expectParts(Parts, 1, u"slip"_s);
    if (Parts.size() > 3)
        fail(u"element \"slip\" ma tytuł i najwyżej napis boczny"_s);
    if (!m_slips)
        fail(u"element \"slip\" wymaga układu odcinków (\"slips\") przed nim"_s);
    // Fewer slips than places are accepted; the places left over stay empty.
    if (m_slips->Slips.size() == m_slips->Cols * m_slips->Rows)
        fail(u"więcej odcinków niż miejsc układu %1x%2"_s.arg(m_slips->Cols).arg(m_slips->Rows));
    Slip slip;
    slip.Title = encodable(Parts[1]);
    slip.Side = Parts.size() > 2 ? encodable(Parts[2]) : QString();
    slip.Line = m_line;
    m_slips->Slips << slip;
}

SlipItem Generator::slipItem(const QString& Text, bool Stub)
{
    // "<nr> <kind> <cells> [options]", "<nr> switch <cells> <sub>:<label>,... [excl]", "gap <cells>" or
    // "print <signs>"; a stub's item has no cells: "<nr> <kind> [options]".
    QStringList words = Text.split(u' ', Qt::SkipEmptyParts);
    SlipItem item;
    // The two-word forms are tried first. With any other number of words, "gap" and "print" would
    // be taken for the number of a field.
    if (words.size() == 2 && words[0] == u"gap"_s && !Stub) {
        item.Kind = SlipItem::Gap;
        item.Cells = intValue(words[1], u"kratki"_s, 1, m_slips->Cells);
        return item;
    }
    if (words.size() == 2 && words[0] == u"print"_s && !Stub) {
        // Signs the slip carries printed, one a cell, as "PLN" in the currency cells.
        item.Kind = SlipItem::Printed;
        item.Signs = encodable(words[1]);
        item.Cells = int(item.Signs.size());
        if (item.Cells > m_slips->Cells)
            fail(u"napis odcinka \"%1\" dłuższy niż %2 kratek"_s.arg(item.Signs).arg(m_slips->Cells));
        return item;
    }
    if (words.size() < (Stub ? 2 : 3))
        fail(u"niewłaściwa pozycja odcinka \"%1\""_s.arg(Text));
    const QString number = words.takeFirst();
    const QString kind = words.takeFirst();
    if (!Stub)
        item.Cells = intValue(words.takeFirst(), u"kratki"_s, 1, m_slips->Cells);
    if (kind == u"switch"_s) {
        if (Stub || words.isEmpty())
            fail(u"przełącznik odcinka: \"<numer> switch <kratki> <podnumer>:<etykieta>,...\""_s);
        item.Kind = SlipItem::Switch;
        SwitchSpec& sw = item.S;
        sw.Symbol = number;
        if (!symbolPattern().match(sw.Symbol).hasMatch())
            fail(u"niewłaściwy numer przełącznika \"%1\""_s.arg(sw.Symbol));
        // Commas part the options and blanks the words, so a label on a slip can contain neither.
        for (const QString& option : words.takeFirst().split(u',')) {
            const qsizetype colon = option.indexOf(u':');
            const QString sub = colon < 0 ? option : option.left(colon);
            if (colon < 0 || !subPattern().match(sub).hasMatch())
                fail(u"niewłaściwa opcja przełącznika \"%1\" (oczekiwano <numer>:<etykieta>)"_s.arg(option));
            sw.Subs << qMakePair(sub, encodable(option.mid(colon + 1)));
        }
        const Options o = optionsOf(words, {}, {u"excl"_s});
        sw.Exclusive = o.has(u"excl"_s);
        sw.NumberText = sw.Symbol;
        claim(sw.Symbol, u'S');
        for (const auto& sub : std::as_const(sw.Subs))
            claim(sw.Symbol + u'/' + sub.first, u'S');
        if (!m_shownSymbols.contains(sw.Symbol))
            m_shownSymbols << sw.Symbol;
        return item;
    }
    // A field in character cells holds one sign a cell; "plain" draws one box instead.
    item.Plain = Stub || words.removeAll(u"plain"_s) > 0;
    // max and comb follow from the number of cells: 26 cells add "max=26" and "comb". A max in the
    // source has to say the same, since another value would put the characters out of step with
    // the printed cells.
    if (!item.Plain) {
        const QString cells = u"max=%1"_s.arg(item.Cells);
        for (const QString& w : std::as_const(words))
            if (w.startsWith(u"max="_s) && w != cells)
                fail(u"pole w kratkach ma max równe liczbie kratek (%1)"_s.arg(item.Cells));
        if (!words.contains(cells))
            words << cells;
        if (!words.contains(u"comb"_s))
            words << u"comb"_s;
    }
    QSet<QString> flags = fieldFlags();
    flags.remove(u"join"_s);
    flags.remove(u"office"_s);
    // The caption is passed empty because on a slip the captions belong to the line and are
    // printed with it.
    item.F = fieldSpec(number, kind, QString(), optionsOf(words, fieldValueOptions(), flags), false);
    return item;
}

void Generator::itemSlipLine(const QStringList& Parts, bool Stub)
{
    const QString name = Stub ? u"sstub"_s : u"sline"_s;
    expectParts(Parts, 2, name);
    if (!m_slips || m_slips->Slips.isEmpty())
        fail(u"element \"%1\" wymaga odcinka (\"slip\") przed nim"_s.arg(name));
    SlipLine line;
    line.Line = m_line;
    // Captions of the items, from the left, separated by ";".
    for (const QString& c : encodable(Parts[1]).split(u';'))
        line.Captions << c.trimmed();
    // Stub items count 0 cells, so the width test below concerns the main lines.
    int cells = 0;
    for (int i = 2; i < Parts.size(); ++i) {
        line.Items << slipItem(Parts[i], Stub);
        cells += line.Items.last().Cells;
    }
    if (Stub && line.Items.size() != 1)
        fail(u"wiersz pieńka odcinka (\"sstub\") ma jedno pole"_s);
    if (cells > m_slips->Cells)
        fail(u"wiersz odcinka szerszy niż %1 kratek (%2)"_s.arg(m_slips->Cells).arg(cells));
    // A line joins the slip opened last; there is no way back to an earlier one.
    Slip& slip = m_slips->Slips.last();
    (Stub ? slip.Stub : slip.Lines) << line;
}

void Generator::drawSlip(const SlipGrid& Grid, const Slip& S, int Left, int Top, int Right, int Bottom)
{
    m_line = S.Line;
    // The slip's edge is where it is cut off: a thin rule all round.
    const int x1 = Left + 10;
    const int x2 = Right - 10;
    const int y1 = Top + 10;
    const int y2 = Bottom - 10;
    rect(x1, y1, x2, y2, 3, kColBackground);
    const int titleHeight = 34;
    text(x1 + 10, y1 + 6, x2 - 10, y1 + 6 + kCaptionHeight + 1, S.Title, 0, 700);
    if (!S.Side.isEmpty())
        text(x1 + 10, y1 + 6, x2 - 10, y1 + 6 + kCaptionHeight + 1, S.Side, 2, 700);
    const int top = y1 + titleHeight;
    int mainLeft = x1 + 10;
    if (!S.Stub.isEmpty()) {
        // The stub: what the program prints small, one plain box a line.
        const int stubRight = x1 + (x2 - x1) * 23 / 100;
        line(stubRight, top, stubRight, y2, 2);
        const int step = (y2 - 8 - top) / int(S.Stub.size());
        for (int i = 0; i < S.Stub.size(); ++i) {
            const SlipLine& l = S.Stub[i];
            m_line = l.Line;
            const int ly = top + i * step;
            const SlipItem& item = l.Items.first();
            const int capHeight = std::min(kCaptionHeight - 4, step / 3);
            text(x1 + 10, ly + 2, stubRight - 10, ly + 1 + capHeight, l.Captions.value(0), 0, 0, item.F.hintSymbol());
            const int by1 = ly + capHeight + 4;
            // With a step of 60 the caption takes 20, the box starts 24 below the line's top and
            // ends 56 below it. In a higher step the box still gets no more than 56 units.
            const int by2 = std::min(ly + step - 4, by1 + 56);
            rect(x1 + 10, by1, stubRight - 10, by2, 2, kColWhite);
            emitField(item.F, x1 + 16, by1 + 2, stubRight - 16, by2 - 2);
        }
        // The main lines start to the right of the stub, so the same number of cells has to fit in
        // less width and each becomes narrower.
        mainLeft = stubRight + 12;
    }
    // Whole units for a cell, the same in all lines of the slip, so that cells stand under one
    // another. What the division leaves over stays free at the right.
    const int cellWidth = (x2 - 10 - mainLeft) / Grid.Cells;
    // A slip may consist of its title and stub alone; leaving here also keeps the division below
    // from a count of zero.
    if (S.Lines.isEmpty())
        return;
    const int step = (y2 - 8 - top) / int(S.Lines.size());
    for (int i = 0; i < S.Lines.size(); ++i)
        drawSlipLine(S.Lines[i], mainLeft, x2 - 10, top + i * step, top + (i + 1) * step, cellWidth);
}

void Generator::drawSlipLine(const SlipLine& L, int Left, int Right, int Top, int Bottom,
                             int CellWidth)
{
    m_line = L.Line;
    // A small caption over each item, then its cells: as tall as a sign, as the bank reads them.
    const int capHeight = std::min(kCaptionHeight - 4, (Bottom - Top) / 3);
    const int cellsTop = Top + capHeight + 4;
    // Cells are no higher than 56 units, however few lines share the slip.
    const int cellsBottom = std::min(Bottom - 4, cellsTop + 56);
    int x = Left;
    for (int i = 0; i < L.Items.size(); ++i) {
        const SlipItem& item = L.Items[i];
        // The last item of a line may take the rest of it, in a plain box.
        const bool last = i == L.Items.size() - 1;
        const int width = item.Plain && last ? Right - x : item.Cells * CellWidth;
        const QString caption = L.Captions.value(i);
        // The caption of a line's single item may run to the right edge, past the cells of that
        // item.
        if (!caption.isEmpty())
            text(x + 2, Top + 2, (L.Items.size() == 1 ? Right : x + width) - 4, Top + 1 + capHeight, caption, 0, 0,
                 item.Kind == SlipItem::Field ? item.F.hintSymbol() : QString());
        if (item.Kind == SlipItem::Field) {
            // A field in cells gets the corners of its frame, so its cells fill it exactly; a
            // plain field is set 4 units inside.
            rect(x, cellsTop, x + width, cellsBottom, 2, kColWhite);
            if (item.Plain)
                emitField(item.F, x + 4, cellsTop + 4, x + width - 4, cellsBottom - 4);
            else
                emitField(item.F, x, cellsTop, x + width, cellsBottom);
        } else if (item.Kind == SlipItem::Printed) {
            // Cells as wide as the field's, each sign printed bold in the middle of its cell.
            for (int k = 0; k < item.Cells; ++k) {
                const int cx = x + k * CellWidth;
                rect(cx, cellsTop, cx + CellWidth, cellsBottom, 2, kColWhite);
                // The cell's width limits the sign as well: in a cell 24 wide and high enough the
                // sign is 24 * 4 / 3 = 32 high and not 40.
                const int th = std::min({kValueHeight, CellWidth * 4 / 3, cellsBottom - cellsTop - 8});
                const int ty = cellsTop + (cellsBottom - cellsTop - th) / 2;
                text(cx + 1, ty, cx + CellWidth - 1, ty + th - 1, item.Signs.mid(k, 1), 1, 700);
            }
        } else if (item.Kind == SlipItem::Switch) {
            // One square a sub, its label beside it.
            const int slot = width / std::max<int>(1, int(item.S.Subs.size()));
            for (int k = 0; k < item.S.Subs.size(); ++k) {
                const int sx = x + k * slot + 4;
                const int box = std::min(kSwitchBox, cellsBottom - cellsTop);
                const int sy = cellsTop + (cellsBottom - cellsTop - box) / 2;
                m_body << u"[PRZELACZNIK]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + item.S.Symbol
                       << u"NRPRZEL="_s + item.S.Subs[k].first << u"NRTX="_s + item.S.NumberText
                       << u"TYP=%1"_s.arg(item.S.Exclusive ? 0 : 1) << u"P1.X=%1"_s.arg(sx)
                       << u"P1.Y=%1"_s.arg(sy) << u"SZER=%1"_s.arg(box) << u"WYS=%1"_s.arg(box);
                const QString label = item.S.Subs[k].second;
                if (!label.isEmpty())
                    text(sx + box + 6, sy + (box - kCaptionHeight) / 2, x + (k + 1) * slot - 2,
                         sy + (box - kCaptionHeight) / 2 + kCaptionHeight - 1, label, 0, 0);
            }
        }
        // A gap draws nothing and arrives here at once, which leaves its cells empty and moves the
        // next item along.
        x += width;
    }
}

// ---------------------------------------------------------------- items

void Generator::itemForm(const QStringList& Parts)
{
    expectOnlyParts(Parts, 3, u"form"_s);
    // An accepted symbol cannot be empty, so an empty m_symbol means that no "form" item has been
    // read.
    if (!m_symbol.isEmpty())
        fail(u"drugi element \"form\""_s);
    if (!symbolPattern().match(Parts[1]).hasMatch())
        fail(u"niewłaściwy symbol formularza \"%1\""_s.arg(Parts[1]));
    const QString base = QFileInfo(m_fileName).completeBaseName();
    // The comparison is skipped when there is no file name, as for a source that does not come
    // from a file.
    if (!m_fileName.isEmpty() && base != Parts[1])
        fail(u"symbol \"%1\" różni się od nazwy pliku \"%2\""_s.arg(Parts[1], base));
    m_symbol = Parts[1];
    m_title = encodable(Parts[2]);
    m_shortTitle = encodable(Parts[3]);
}

void Generator::itemAlias(const QStringList& Parts)
{
    expectOnlyParts(Parts, 3, u"alias"_s);
    if (!symbolPattern().match(Parts[1]).hasMatch() || !symbolPattern().match(Parts[2]).hasMatch())
        fail(u"niewłaściwa nazwa lub symbol w aliasie"_s);
    // Two lines for one alias: name X with symbol Y gives "A_X=Y" and then "opis_X=" with the
    // description.
    m_aliases << u"A_%1=%2"_s.arg(Parts[1], Parts[2]) << u"opis_%1=%2"_s.arg(Parts[1], encodable(Parts[3]));
}

void Generator::itemHelp(const QStringList& Parts)
{
    const Options o = takeOptions(Parts, 1, {u"topics"_s}, {});
    expectParts(Parts, 1, u"help"_s);
    if (!m_help.isEmpty())
        fail(u"drugi element \"help\""_s);
    // Every shown field's topic is the anchor <prefix><number> of the help page.
    if (o.has(u"topics"_s)) {
        static const QRegularExpression prefix(u"^[A-Za-z]{1,16}$"_s);
        // With the prefix "poz" the shown field 12 gets the line "12=poz12" in the help section.
        m_topicPrefix = o.value(u"topics"_s);
        if (!prefix.match(m_topicPrefix).hasMatch())
            fail(u"niewłaściwy przedrostek tematów pomocy \"%1\""_s.arg(m_topicPrefix));
    }
    // A bare file name: help pages are looked up by name, never by a path.
    static const QRegularExpression re(u"^[A-Za-z0-9_-]+\\.html?$"_s);
    if (!re.match(Parts[1]).hasMatch())
        fail(u"niewłaściwa nazwa pliku pomocy \"%1\""_s.arg(Parts[1]));
    m_help = Parts[1];
}

void Generator::itemFooter(const QStringList& Parts)
{
    expectOnlyParts(Parts, 1, u"footer"_s);
    if (!m_footer.isEmpty())
        fail(u"drugi element \"footer\""_s);
    if (m_page > 0)
        fail(u"element \"footer\" stoi przed pierwszą stroną"_s);
    // Printed at the foot of each page as that page is finished, so it has to be known before the
    // first one.
    m_footer = encodable(Parts[1]);
}

void Generator::finishPage()
{
    // itemPage calls this before the first page too, when there is nothing to finish.
    if (m_page == 0)
        return;
    closeOpen();
    // Drawing sets m_line for block after block. The line is put back afterwards so that later
    // errors name the item that ended the page.
    const int saved = m_line;
    // The form's ground, then what stands on it, grown to the foot of the sheet.
    rect(kMargin, kMargin, kContentRight - 1, kContentBottom - 1, 0, kColBackground);
    int used = 0;
    int stretching = 0;
    for (const Block& b : m_blocks) {
        used += b.Height;
        stretching += b.Stretch ? 1 : 0;
    }
    // Not below zero, because addBlock has refused whatever would pass the foot.
    const int spare = kContentBottom - kMargin - used;
    int top = kMargin;
    int k = 0;
    for (const Block& b : m_blocks) {
        int height = b.Height;
        if (b.Stretch && !m_paper) {
            // The remainder goes one unit each to the first rows: 10 spare units over 3 stretching
            // blocks are 4, 3 and 3, so the last one ends exactly at the foot. A page without
            // stretching blocks does not get here, which keeps the divisor above zero.
            height += spare / stretching + (k < spare % stretching ? 1 : 0);
            ++k;
        }
        m_line = b.Line;
        b.Draw(top, height);
        top += height;
    }
    m_blocks.clear();
    m_line = saved;
    // All the page's texts are drawn by now. A strike-out still without a place had its words
    // broken over two lines or missing from the drawn text, and would be lost silently. m_line is
    // set to its item for the message.
    for (const StrikeSpec& st : std::as_const(m_strikes))
        if (!st.Placed) {
            m_line = st.Line;
            fail(u"skreślenie \"%1\" nie stoi w całości w jednym wierszu napisu"_s.arg(st.Text));
        }
    // Cleared page by page, so the next page is checked for its own strike-outs alone.
    m_strikes.clear();
    m_line = saved;
    // The foot: the form's name and version at the left, the page of the pages at the right.
    const int y1 = kContentBottom + (kFooterHeight - kFooterTextHeight) / 2;
    const int y2 = y1 + kFooterTextHeight - 1;
    if (!m_footer.isEmpty())
        text(kMargin, y1, kSheetWidth / 2, y2, m_footer, 0, 700);
    text(kSheetWidth / 2, y1, kContentRight - 1, y2, u"%1/%2"_s.arg(m_page).arg(m_pages), 2, 700);
}

void Generator::itemPage(const QStringList& Parts)
{
    // This also keeps the number of pages right: run counts the lines that are just "page", and
    // "page |" would not be among them.
    if (Parts.size() > 1)
        fail(u"element \"page\" nie ma części ani opcji"_s);
    if (m_symbol.isEmpty())
        fail(u"brak elementu \"form\" przed pierwszą stroną"_s);
    // The number moves on after the page before has been drawn, because its records carry m_page.
    finishPage();
    ++m_page;
    m_y = kMargin;
    m_body << u"[KARTKA]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=0"_s << u"P1.Y=0"_s
           << u"SZER=%1"_s.arg(kSheetWidth) << u"WYS=%1"_s.arg(kSheetHeight);
}

void Generator::itemTitle(const QStringList& Parts)
{
    expectParts(Parts, 1, u"title"_s);
    const Options o = takeOptions(Parts, 1, {u"size"_s, u"h"_s, u"mm"_s}, {});
    const int size = optionInt(o, u"size"_s, 14, 4, 72);
    const int height = rowHeight(o);
    const QString caption = struck(encodable(Parts[1]));
    closeOpen();
    addBlock(height, false, [this, size, caption](int Top, int Height) {
        // Points to 0.1 mm, with room for the accents above capitals.
        const int textHeight = std::min(Height, (size * 3528 * 12 / 10 + 500) / 1000);
        // Size 14 asks for 59 units. In a lower block the block's height is taken instead, and the
        // text becomes smaller rather than running out of its block.
        const int y = Top + (Height - textHeight) / 2;
        text(kMargin, y, kContentRight - 1, y + textHeight - 1, caption, 1, 700);
    });
}

void Generator::itemSection(const QStringList& Parts)
{
    expectParts(Parts, 1, u"section"_s);
    const Options o = takeOptions(Parts, 1, {}, {u"sub"_s});
    const bool sub = o.has(u"sub"_s);
    // "A. TITLE" or "B.1. TITLE": the letter stands in the letter column.
    static const QRegularExpression re(u"^([A-Z](?:\\.[0-9]+)*\\.)\\s+(.+)$"_s);
    const QRegularExpressionMatch m = re.match(encodable(Parts[1]));
    // "B.1. TITLE" gives the letter "B.1." and the title "TITLE". Text without such a beginning is
    // the title as a whole and leaves the letter column empty.
    const QString letter = m.hasMatch() ? m.captured(1) : QString();
    const QString title = m.hasMatch() ? m.captured(2) : Parts[1];
    closeOpen();
    addBlock(sub ? kSubSectionHeight : kSectionHeight, false, [this, sub, letter, title](int Top, int Height) {
        const int x2 = kContentRight - 1;
        const int bottom = Top + Height - 1;
        rect(kMargin, Top, x2, edgeBottom(bottom), 2, sub ? kColBackground : kColBar);
        if (!sub)
            line(kMargin, Top, x2, Top, 6);
        line(kContentLeft, Top, kContentLeft, bottom, 2);
        const int h = sub ? kSectionTextHeight - 4 : kSectionTextHeight;
        const int y = Top + (Height - h) / 2;
        if (!letter.isEmpty())
            text(kMargin + 8, y, kContentLeft - 6, y + h - 1, letter, 0, 700);
        text(kContentLeft + 10, y, x2 - 10, y + h - 1, title, 0, 700);
    });
}

void Generator::itemNote(const QStringList& Parts)
{
    expectParts(Parts, 1, u"note"_s);
    const Options o = takeOptions(Parts, 1, {u"h"_s, u"mm"_s}, {u"bold"_s});
    const QString caption = struck(encodable(Parts[1]));
    const bool bold = o.has(u"bold"_s);
    closeOpen();
    addBlock(rowHeight(o), false, [this, caption, bold](int Top, int Height) {
        const int x1 = kContentLeft + 10;
        const int x2 = kContentRight - 11;
        // A note 110 units high holds (110 - 4) / 34 = 3 lines; a longer one needs a greater h or
        // mm, or text() refuses its last line.
        const int maxLines = std::max(1, (Height - 4) / kNoteStep);
        const QStringList lines = wrap(caption, x2 - x1, kNoteHeight, maxLines);
        for (int i = 0; i < lines.size(); ++i) {
            const int y = Top + 4 + i * kNoteStep;
            text(x1, y, x2, y + kNoteHeight - 1, lines[i], 0, bold ? 700 : 0);
        }
    });
}

void Generator::itemLead(const QStringList& Parts)
{
    expectParts(Parts, 2, u"lead"_s);
    const Options o = takeOptions(Parts, 2, {u"h"_s, u"mm"_s, u"w"_s}, {});
    const QString label = encodable(Parts[1]);
    const QString caption = struck(encodable(Parts[2]));
    // The label takes a sixth of the grid by default. It may take up to one column less than the
    // whole, so that the text beside it keeps some room.
    const int cols = optionInt(o, u"w"_s, m_columns / 6, 1, m_columns - 1);
    closeOpen();
    addBlock(rowHeight(o), false, [this, label, caption, cols](int Top, int Height) {
        const int x1 = kContentLeft + 10;
        const int split = columnX(cols);
        // The label is not wrapped: it has to fit on one line before the split.
        text(x1, Top + 4, split - 10, Top + 4 + kNoteHeight - 1, label, 0, 700);
        const int x2 = kContentRight - 11;
        const int maxLines = std::max(1, (Height - 4) / kNoteStep);
        const QStringList lines = wrap(caption, x2 - split, kNoteHeight, maxLines);
        for (int i = 0; i < lines.size(); ++i) {
            const int y = Top + 4 + i * kNoteStep;
            text(split, y, x2, y + kNoteHeight - 1, lines[i], 0, 0);
        }
    });
}

void Generator::itemRow(const QStringList& Parts)
{
    const Options o = takeOptions(Parts, 0, {u"h"_s, u"mm"_s}, {});
    const int height = rowHeight(o);
    m_table.reset();
    m_slips.reset();
    auto row = std::make_shared<RowModel>();
    row->Nominal = height;
    m_row = row;
    // Queued while the row is still empty. The block and m_row share one RowModel, so the cells
    // read next appear in it, and the row keeps its place in the order of the page.
    addBlock(height, true, [this, row](int Top, int Height) { drawRow(*row, Top, Height); });
}

void Generator::itemGap(const QStringList& Parts)
{
    expectParts(Parts, 1, u"gap"_s);
    // With no option allowed, this call is there to refuse anything written after the columns.
    takeOptions(Parts, 1, {}, {});
    needPage();
    const int cols = intValue(Parts[1], u"kolumny"_s, 1, m_columns);
    RowModel& row = currentRow();
    if (row.Used + cols > m_columns)
        fail(u"wiersz szerszy niż %1 kolumn (%2)"_s.arg(m_columns).arg(row.Used + cols));
    row.Used += cols;
    Cell c;
    c.Kind = Cell::Gap;
    c.Cols = cols;
    row.Cells << c;
}

void Generator::itemField(const QStringList& Parts, bool Hidden)
{
    const QString item = Hidden ? u"hidden"_s : u"field"_s;
    const int fixed = Hidden ? 2 : 4;
    // A field's caption may be empty (a value joined into another box, a cell of its own).
    expectParts(Parts, Hidden ? 2 : 3, item);
    // The caption may be empty but its part has to be there: "field | 12 | text | 6 |" is
    // accepted, and without the last bar it is not.
    if (!Hidden && Parts.size() < 5)
        fail(u"element \"field\" wymaga 4 części"_s);
    const Options o = takeOptions(Parts, fixed, fieldValueOptions(), fieldFlags());
    needPage();
    FieldSpec f = fieldSpec(Parts[1], Parts[2], Hidden ? QString() : Parts[4], o, Hidden);
    if (Hidden) {
        // Kept by the program, never printed: no box, no place on the page.
        m_blocks.push_back(Block{m_line, 0, false, [this, f](int, int) { emitField(f, 0, 0, 9, 9); }});
        // A hidden field bypasses addBlock and so takes no height. It leaves the open row open,
        // and may stand between two fields of one row.
        return;
    }
    f.Cols = intValue(Parts[3], u"kolumny"_s, 1, m_columns);
    RowModel& row = currentRow();
    if (row.Used + f.Cols > m_columns)
        fail(u"wiersz szerszy niż %1 kolumn (%2)"_s.arg(m_columns).arg(row.Used + f.Cols));
    // Joined fields use up columns of the row as well, because their shared box is as wide as
    // their columns together.
    row.Used += f.Cols;
    if (f.Join) {
        if (row.Cells.isEmpty() || row.Cells.last().Kind != Cell::Field)
            fail(u"pole dołączone (\"join\") wymaga pola tuż przed nim w wierszu"_s);
        row.Cells.last().Joined << f;
        return;
    }
    Cell c;
    c.Kind = Cell::Field;
    c.Cols = f.Cols;
    c.F = f;
    row.Cells << c;
}

void Generator::itemSwitch(const QStringList& Parts)
{
    expectParts(Parts, 4, u"switch"_s);
    const Options o = takeOptions(Parts, 4, {u"nrtx"_s}, {u"excl"_s, u"nonum"_s});
    needPage();
    SwitchSpec s;
    s.Symbol = Parts[1];
    if (!symbolPattern().match(s.Symbol).hasMatch())
        fail(u"niewłaściwy numer przełącznika \"%1\""_s.arg(s.Symbol));
    if (!m_shownSymbols.contains(s.Symbol))
        m_shownSymbols << s.Symbol;
    const int cols = intValue(Parts[2], u"kolumny"_s, 1, m_columns);
    // Semicolons part the options here, so a label may contain commas and blanks. It may contain
    // colons too, as only the first one ends the number.
    for (const QString& option : Parts[4].split(u';')) {
        const QString t = option.trimmed();
        const qsizetype colon = t.indexOf(u':');
        const QString sub = colon < 0 ? t : t.left(colon).trimmed();
        if (colon < 0 || !subPattern().match(sub).hasMatch())
            fail(u"niewłaściwa opcja przełącznika \"%1\" (oczekiwano <numer>:<etykieta>)"_s.arg(t));
        s.Subs << qMakePair(sub, encodable(t.mid(colon + 1).trimmed()));
    }
    claim(s.Symbol, u'S');
    for (const auto& sub : std::as_const(s.Subs))
        claim(s.Symbol + u'/' + sub.first, u'S');
    s.NumberText = o.has(u"nrtx"_s) ? encodable(o.value(u"nrtx"_s)) : s.Symbol;
    s.Caption = encodable(Parts[3]);
    s.Exclusive = o.has(u"excl"_s);
    s.PrintNumber = !o.has(u"nonum"_s);
    RowModel& row = currentRow();
    if (row.Used + cols > m_columns)
        fail(u"wiersz szerszy niż %1 kolumn (%2)"_s.arg(m_columns).arg(row.Used + cols));
    row.Used += cols;
    Cell c;
    c.Kind = Cell::Switch;
    c.Cols = cols;
    c.S = s;
    row.Cells << c;
}

void Generator::itemTable(const QStringList& Parts)
{
    expectParts(Parts, 2, u"table"_s);
    auto table = std::make_shared<TableModel>();
    int used = 0;
    int i = 1;
    static const QRegularExpression columnRe(u"^([0-9]+):(.*)$"_s);
    for (; i < Parts.size(); ++i) {
        const QRegularExpressionMatch m = columnRe.match(Parts[i]);
        if (!m.hasMatch())
            break;
        TableColumn c;
        c.Cols = intValue(m.captured(1), u"kolumny"_s, 1, m_columns);
        c.Head = encodable(m.captured(2).trimmed());
        used += c.Cols;
        table->Columns << c;
    }
    if (table->Columns.size() < 2)
        fail(u"tabela wymaga co najmniej dwóch kolumn <kolumny>:<nagłówek>"_s);
    if (used > m_columns)
        fail(u"tabela szersza niż %1 kolumn (%2)"_s.arg(m_columns).arg(used));
    // The columns end at the first part that is not "<number>:<head>". In "table | 4:Name |
    // 8:Amount | h=2" the loop stops at i = 3, and i - 1 makes the options start with that part.
    const Options o = takeOptions(Parts, i - 1, {u"h"_s, u"mm"_s}, {u"noletters"_s});
    table->Letters = !o.has(u"noletters"_s);
    const int height = rowHeight(o) + (table->Letters ? kLetterRowHeight : 0);
    // A field after the table has to start a new row instead of joining the one above it.
    m_row.reset();
    m_table = table;
    // The head keeps its height; the spare room of the page goes to the rows below it.
    addBlock(height, false, [this, table](int Top, int Height) { drawTableHead(*table, Top, Height); });
}

void Generator::itemCells(const QStringList& Parts)
{
    needPage();
    if (!m_table)
        fail(u"element \"cells\" wymaga tabeli (\"table\") tuż przed nim"_s);
    const std::shared_ptr<TableModel> table = m_table;
    const int columns = int(table->Columns.size());
    // The item's name, the caption and a part for each further column make columns + 1. The
    // caption may be empty, but no cell may be left out.
    if (Parts.size() < columns + 1)
        fail(u"wiersz tabeli wymaga %1 części (podpis i %2 komórek)"_s.arg(columns).arg(columns - 1));
    const Options o = takeOptions(Parts, columns, {u"h"_s, u"mm"_s}, {});
    auto row = std::make_shared<TableRow>();
    row->Caption = encodable(Parts[1]);
    for (int i = 2; i <= columns; ++i) {
        const QString cellText = Parts[i];
        row->Blank << cellText.isEmpty();
        if (cellText.isEmpty() || cellText == u"-"_s) {
            row->Cells << std::nullopt;
            row->Entries << std::nullopt;
            continue;
        }
        // "<number> [kind] [options]": an amount unless the kind says otherwise.
        QStringList words = cellText.split(u' ', Qt::SkipEmptyParts);
        QString entryNumber;
        // Going backwards, a word can be taken out without moving those still to be looked at;
        // mid(6) drops "entry=".
        for (int w = int(words.size()) - 1; w >= 0; --w)
            if (words[w].startsWith(u"entry="_s))
                entryNumber = words.takeAt(w).mid(6);
        const QString number = words.takeFirst();
        static const QStringList kinds{u"text"_s, u"amount"_s, u"number"_s, u"integer"_s, u"date"_s};
        // In "45 ro" the second word is no kind, so it stays among the options and the cell is an
        // amount.
        const QString kind = !words.isEmpty() && kinds.contains(words.first()) ? words.takeFirst() : u"amount"_s;
        QSet<QString> flags = fieldFlags();
        flags.remove(u"join"_s);
        FieldSpec f = fieldSpec(number, kind, QString(), optionsOf(words, fieldValueOptions(), flags), false);
        table->Columns[i - 1].Fields << f.hintSymbol();
        // Sub-symbols and symbols with letters give an empty hint, which would leave stray commas
        // in the head's list.
        table->Columns[i - 1].Fields.removeAll(QString());
        if (!entryNumber.isEmpty()) {
            if (rowHeight(o) < 2 * kGridRow)
                fail(u"komórka z polem wpisywanym (\"entry\") wymaga wiersza o wysokości co najmniej 2"_s);
            // The typed field has the kind and options of the cell, without "ro": the cell's own
            // value may be read-only while this one is filled in.
            QStringList entryWords = words;
            entryWords.removeAll(u"ro"_s);
            row->Entries << fieldSpec(entryNumber, kind, QString(), optionsOf(entryWords, fieldValueOptions(), flags),
                                      false);
        } else {
            row->Entries << std::nullopt;
        }
        row->Cells << f;
    }
    addBlock(rowHeight(o), true, [this, table, row](int Top, int Height) { drawTableRow(*table, *row, Top, Height); });
}

void Generator::expand(const QStringList& Lines, const QMap<QString, QString>& Params, int OuterLine,
                       const QString& Where, int Depth, QList<SourceLine>& Out)
{
    static const QRegularExpression param(u"\\$\\{([A-Za-z_][A-Za-z0-9_]*)(?:\\+([0-9]+))?\\}"_s);
    QSet<QString> used;
    for (int i = 0; i < Lines.size(); ++i) {
        // Lines of a block, however deep, carry the line of the outermost include, the one place
        // in the form's own source they belong to. Their line within the block goes into m_where.
        m_line = Depth == 0 ? i + 1 : OuterLine;
        m_where = Depth == 0 ? QString() : Where + u", wiersz %1"_s.arg(i + 1);
        QString l = Lines[i];
        if (l.endsWith(u'\r'))
            l.chop(1);
        // Parameters exist in blocks alone; in the form's own source "${" is ordinary text.
        if (Depth > 0) {
            // ${name} is the value given; ${name+n} adds n to a number (the block's positions on another form).
            QString out;
            qsizetype from = 0;
            for (auto it = param.globalMatch(l); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString name = m.captured(1);
                if (!Params.contains(name))
                    fail(u"brak parametru \"%1\" bloku"_s.arg(name));
                // Noted for the check at the end. A parameter in a comment line of the block
                // counts as used too, because comments are skipped later, in run.
                used << name;
                QString value = Params.value(name);
                if (m.capturedLength(2) > 0) {
                    bool ok = false;
                    const int base = value.toInt(&ok);
                    if (!ok)
                        fail(u"parametr \"%1\" nie jest liczbą (\"%2\")"_s.arg(name, value));
                    // With base given as 10, ${base+5} becomes 15.
                    value = QString::number(base + m.captured(2).toInt());
                }
                out += l.mid(from, m.capturedStart() - from) + value;
                from = m.capturedEnd();
            }
            l = out + l.mid(from);
            if (l.contains(u"${"_s))
                fail(u"niewłaściwy parametr w wierszu bloku"_s);
        }
        const QString t = l.trimmed();
        // The word has to end there: a blank, a bar or nothing may follow, so an item called
        // "includes" would go on as an ordinary line.
        if (!t.startsWith(u"include"_s) || (t.size() > 7 && t[7] != u' ' && t[7] != u'|')) {
            Out << SourceLine{l, m_line, m_where};
            continue;
        }
        // include | <block> | name=value | ...: the block's lines in place of this one.
        const QStringList parts = splitParts(t);
        expectParts(parts, 1, u"include"_s);
        static const QRegularExpression blockName(u"^[A-Za-z0-9_-]+$"_s);
        // Neither a dot nor a slash can occur, so the name stays a file directly in the block
        // directory.
        if (!blockName.match(parts[1]).hasMatch())
            fail(u"niewłaściwa nazwa bloku \"%1\""_s.arg(parts[1]));
        // Depth 0 is the form's source, so blocks nest four deep at most. A block that includes
        // itself ends here as well instead of recursing without end.
        if (Depth >= 4)
            fail(u"bloki włączone zbyt głęboko"_s);
        QMap<QString, QString> given;
        static const QRegularExpression assign(u"^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"_s);
        for (int p = 2; p < parts.size(); ++p) {
            const QRegularExpressionMatch m = assign.match(parts[p]);
            if (!m.hasMatch())
                fail(u"parametr bloku \"%1\" (oczekiwano <nazwa>=<wartość>)"_s.arg(parts[p]));
            if (given.contains(m.captured(1)))
                fail(u"parametr \"%1\" podany dwa razy"_s.arg(m.captured(1)));
            given.insert(m.captured(1), m.captured(2).trimmed());
        }
        // Without a block directory of its own, the generator looks into "blocks" beside the
        // source file.
        const QString dir = m_blockDir.isEmpty() ? QFileInfo(m_fileName).absolutePath() + u"/blocks"_s : m_blockDir;
        QFile f(dir + u'/' + parts[1] + u".block"_s);
        if (!f.open(QIODevice::ReadOnly))
            fail(u"nie można odczytać bloku \"%1\""_s.arg(parts[1]));
        const QString text = QString::fromUtf8(f.readAll());
        const QString where = (Where.isEmpty() ? QString() : Where + u" > "_s) + u"blok %1"_s.arg(parts[1]);
        QList<SourceLine> inner;
        // A block sees just the parameters given to it. Its includer's are passed on by writing
        // them out, as in "name=${name}", which works because this line had its own parameters
        // filled in before it was split.
        expand(text.split(u'\n'), given, m_line, where, Depth + 1, inner);
        Out << inner;
    }
    m_line = Depth == 0 ? m_line : OuterLine;
    // The check below is about the include and not about the block's last line, so the position is
    // set back first: for a block included by the form itself to the bare line of the include,
    // deeper down to the chain of blocks.
    m_where = Depth <= 1 ? QString() : Where;
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        if (!used.contains(it.key()))
            fail(u"blok nie używa parametru \"%1\""_s.arg(it.key()));
}

TGeneratedForm Generator::run(const QString& Source)
{
    QList<SourceLine> lines;
    expand(Source.split(u'\n'), {}, 0, QString(), 0, lines);
    m_where.clear();
    // The foot of each page names the number of pages.
    for (const SourceLine& l : std::as_const(lines))
        if (l.Text.trimmed() == u"page"_s)
            ++m_pages;
    using Handler = void (Generator::*)(const QStringList&);
    // Handlers that take a second argument do not fit this table; their items are picked out in
    // the loop below.
    static const QHash<QString, Handler> handlers{
        {u"form"_s, &Generator::itemForm},       {u"alias"_s, &Generator::itemAlias},
        {u"help"_s, &Generator::itemHelp},       {u"footer"_s, &Generator::itemFooter},
        {u"page"_s, &Generator::itemPage},       {u"title"_s, &Generator::itemTitle},
        {u"section"_s, &Generator::itemSection}, {u"note"_s, &Generator::itemNote},
        {u"lead"_s, &Generator::itemLead},       {u"row"_s, &Generator::itemRow},
        {u"switch"_s, &Generator::itemSwitch},   {u"gap"_s, &Generator::itemGap},
        {u"table"_s, &Generator::itemTable},     {u"cells"_s, &Generator::itemCells},
        {u"layout"_s, &Generator::itemLayout},   {u"grid"_s, &Generator::itemGrid},
        {u"heading"_s, &Generator::itemHeading}, {u"slips"_s, &Generator::itemSlips},
        {u"slip"_s, &Generator::itemSlip},
    };
    int lastLine = 0;
    for (const SourceLine& source : std::as_const(lines)) {
        m_line = source.Line;
        m_where = source.Where;
        // Kept for errors about the form as a whole, which are reported at its last line.
        lastLine = std::max(lastLine, source.Line);
        const QString t = source.Text.trimmed();
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        const QStringList parts = splitParts(t);
        const QString item = parts.first();
        if (item == u"field"_s || item == u"hidden"_s) {
            itemField(parts, item == u"hidden"_s);
            continue;
        }
        if (item == u"sline"_s || item == u"sstub"_s) {
            itemSlipLine(parts, item == u"sstub"_s);
            continue;
        }
        const auto it = handlers.constFind(item);
        if (it == handlers.constEnd())
            fail(u"nieznany element \"%1\""_s.arg(item));
        (this->*it.value())(parts);
    }
    m_line = lastLine;
    m_where.clear();
    if (m_symbol.isEmpty())
        fail(u"brak elementu \"form\""_s);
    if (m_page == 0)
        fail(u"formularz nie ma żadnej strony"_s);
    // The last page has no "page" item after it that would finish it.
    finishPage();

    TGeneratedForm out;
    out.Symbol = m_symbol;
    out.Lines << u"[OPIS]"_s << u"SYMBOL="_s + m_symbol << u"OPIS="_s + m_title << u"OPISK="_s + m_shortTitle;
    if (!m_aliases.isEmpty())
        out.Lines << u"[ZESTAW]"_s << m_aliases;
    if (!m_help.isEmpty())
        out.Lines << u"[HELPINDEX]"_s << u"NPL="_s + m_help;
    // These lines belong to [HELPINDEX], so they have to follow before another section opens.
    if (!m_help.isEmpty() && !m_topicPrefix.isEmpty())
        for (const QString& symbol : m_shownSymbols)
            out.Lines << symbol + u'=' + m_topicPrefix + symbol;
    // The colours the page uses, kept by the definition (TColor: red in the low byte).
    out.Lines << u"[KOLORY]"_s;
    for (size_t i = 0; i < std::size(kColorTable); ++i) {
        const unsigned rgb = kColorTable[i];
        // Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211. The number
        // written before it, i + 1, is the one the kCol constants use.
        const unsigned bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        out.Lines << u"%1=%2"_s.arg(i + 1).arg(bgr);
    }
    out.Lines << m_body;
    return out;
}

}   // namespace

TGeneratedForm GenerateDefinition(const QString& SourceText, const QString& FileName, const QString& BlockDir)
{
    // A new Generator for each call, as its state is that of one form. An EQORError from it passes
    // on to the caller.
    Generator g(FileName, BlockDir);
    return g.run(SourceText);
}

void WriteDefinitionContainer(const TGeneratedForm& Form, const QDate& Date, const QString& FileName)
{
    // The container's identifier is made from the clock: fixing it keeps a
    // rebuild byte for byte the same.
    struct FixedClock {
        explicit FixedClock(const QDate& D) { Clock::setFixed(QDateTime(D, QTime(0, 0))); }
        // A destructor also runs when the writing below throws, so the fixed time does not outlast
        // this function.
        ~FixedClock() { Clock::setFixed(QDateTime()); }
    } fixedClock(Date);
    QString text;
    // The last line gets its line end as well.
    for (const QString& line : Form.Lines)
        text += line + u"\r\n"_s;
    // Declared after fixedClock and therefore destroyed before it, so the container's whole life
    // falls under the fixed time.
    TF3IFile f3i(FileName, true);
    f3i.WriteRecord(QByteArray(".INF_V_1.0.0#S=") + Codec1250::fromUnicode(Form.Symbol) + "##\n", false, QString(),
                    true, u"INF_"_s + Form.Symbol);
    const QByteArray header = ".DIG_V_1.0.0#U=0#D=" + Date.toString(u"yyyy-MM-dd"_s).toLatin1() + "##\n";
    // The header is plain ASCII and the definition is turned into Windows-1250. The generator has
    // passed the source's texts through encodable, so their characters have a byte in that code
    // page.
    f3i.WriteRecord(header + Codec1250::fromUnicode(text), true, u"C"_s, true, Form.Symbol);
    if (!f3i.SaveToDisk())
        throw EQORError(u"Nie można zapisać pliku \"%1\" !"_s.arg(FileName));
}

}
