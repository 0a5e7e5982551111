/*
 * Turns the text of a form definition, bracketed sections holding KEY=value lines, into source
 * elements and appends them to the caller's list. Reading is a small state machine: a heading
 * closes the element in hand and opens the next, and the lines after it fill that element until
 * another heading or the end of the text. Finished elements wait in one list per section kind,
 * where a fixed series of passes adjusts them and adds drawn lines, frames and marks. The passes
 * depend on their order, since later ones use geometry and date formats that earlier ones settled.
 * Costs are charged to a load budget on the way, and the result is handed over in one step at the
 * end.
 */
#include "formengine/UDIG.h"
#include "foundation/UQORUtils.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "formengine/UAliases.h"
#include "formengine/UFormUtils.h"
#include "formengine/USourceElements.h"
#include "foundation/ULoadBudget.h"
#include "platform/QORError.h"

namespace {

// Section codes.
enum : int {
    // Counting starts at 1 because CodeOf answers 0 for a text it does not know. Sections and keys
    // share one lookup table, so their codes must not overlap: sections end at 19 and keys begin
    // at 30.
    sKolory = 1, sKoloryDef, sFormularz, sKartka, sObszar, sKreska, sProstokat, sNapis, sPole,
    sPrzelacznik, sRysunek, sRysunekBin, sOpis, sParam, sZestaw, sHelpIndex, sScripts,
    sUserScripts, sKorekty
};

// Key codes.
enum : int {
    // The unnumbered run ends at kBuild = 87 and the second run starts at 90, so two more codes
    // fit after kBuild before the two runs would collide.
    kP1X = 30, kP1Y, kP2X, kP2Y, kSzer, kWlk, kWys, kGr, kTyp, kNrPrzel, kNrKoloru, kNrKolWypel,
    kTypWypel, kRodzaj, kId, kNrStr, kNapis, kCzcionka, kCzyPochyly, kCzyOpis, kWyr, kTypMarg,
    kKat, kStrKod, kNrOdPola, kNrDoPola, kPola, kNrp, kNrTx, kWspMarg, kTypPola, kNSekcji,
    kSymbol1, kSymbol2, kNrWar, kTypWar, kDokl, kObcGr, kZaokr, kUkryte, kMaxLinii, kMaxZnakow,
    kGrKratki, kCzyRowno, kTypDan, kSkladDaty, kDlRoku, kNrKolKr, kPodz, kNazwa, kDane, kSymbol,
    kOpis, kOpisK, kTest, kAktualny, kWeWnrWzoru, kBuild,
    kKatalog = 90, kPodKatalog, kFormatDaty, kTloBiale, kAutor, kOpisK2, kNrAkapit, kNrGr,
    kPustePolaPrzekr, kTylkoCyfry
};

// The size is spelled out: 19 section names and 67 keys. A new entry needs the 86 raised with it,
// and its text must be in upper case, because the reader upper-cases headings and key names before
// looking them up.
const std::array<TRKeys, 86> kKeys = {{
    {"[KOLORY]", sKolory}, {"[KOLORYDEF]", sKoloryDef}, {"[FORMULARZ]", sFormularz},
    {"[KARTKA]", sKartka}, {"[OBSZAR]", sObszar}, {"[KRESKA]", sKreska},
    {"[PROSTOKAT]", sProstokat}, {"[NAPIS]", sNapis}, {"[POLE]", sPole},
    {"[PRZELACZNIK]", sPrzelacznik}, {"[RYSUNEK]", sRysunek}, {"[RYSUNEK_BIN]", sRysunekBin},
    {"[OPIS]", sOpis}, {"[PARAM]", sParam}, {"[ZESTAW]", sZestaw}, {"[HELPINDEX]", sHelpIndex},
    {"[SCRIPTS]", sScripts}, {"[USERSCRIPTS]", sUserScripts}, {"[KOREKTY]", sKorekty},
    {"P1.X", kP1X}, {"P1.Y", kP1Y}, {"P2.X", kP2X}, {"P2.Y", kP2Y}, {"SZER", kSzer},
    {"WLK", kWlk}, {"WYS", kWys}, {"GR", kGr}, {"TYP", kTyp}, {"NRPRZEL", kNrPrzel},
    {"NRKOLORU", kNrKoloru}, {"NRKOLWYPEL", kNrKolWypel}, {"TYPWYPEL", kTypWypel},
    {"RODZAJ", kRodzaj}, {"ID", kId}, {"NRSTR", kNrStr}, {"NAPIS", kNapis},
    {"CZCIONKA", kCzcionka}, {"CZYPOCHYLY", kCzyPochyly}, {"CZYOPIS", kCzyOpis}, {"WYR", kWyr},
    {"TYPMARG", kTypMarg}, {"KAT", kKat}, {"STRKOD", kStrKod}, {"NRODPOLA", kNrOdPola},
    {"NRDOPOLA", kNrDoPola}, {"POLA", kPola}, {"NRAKAPIT", kNrAkapit}, {"NRGR", kNrGr},
    {"NRP", kNrp}, {"NRTX", kNrTx}, {"WSPMARG", kWspMarg}, {"TYPPOLA", kTypPola},
    {"NSEKCJI", kNSekcji}, {"SYMBOL1", kSymbol1}, {"SYMBOL2", kSymbol2}, {"NRWAR", kNrWar},
    {"TYPWAR", kTypWar}, {"DOKL", kDokl}, {"OBCGR", kObcGr}, {"ZAOKR", kZaokr},
    {"UKRYTE", kUkryte}, {"MAXLINII", kMaxLinii}, {"MAXZNAKOW", kMaxZnakow},
    {"GRKRATKI", kGrKratki}, {"CZYROWNO", kCzyRowno}, {"TYPDAN", kTypDan},
    {"SKLADDATY", kSkladDaty}, {"DLROKU", kDlRoku}, {"NRKOLKR", kNrKolKr}, {"PODZ", kPodz},
    {"NAZWA", kNazwa}, {"DANE", kDane}, {"SYMBOL", kSymbol}, {"OPIS", kOpis}, {"OPISK", kOpisK},
    {"OPISK2", kOpisK2}, {"TEST", kTest}, {"AKTUALNY", kAktualny},
    {"WEWNRWZORU", kWeWnrWzoru}, {"BUILD", kBuild}, {"KATALOG", kKatalog},
    {"PODKATALOG", kPodKatalog}, {"FORMATDATY", kFormatDaty}, {"TLOBIALE", kTloBiale},
    {"AUTOR", kAutor}, {"PUSTEPOLAPRZEKR", kPustePolaPrzekr},
}};

// Our own key, read beside the table: a text field that holds digits alone (a KRS number).
const QLatin1StringView kTylkoCyfryKey("TYLKOCYFRY");

// Wraps a code in an object so that a string list can carry it beside its key text. TKeysMan
// creates these, and its list owns them.
class TKeyCode : public TObject {
public:
    explicit TKeyCode(int code) : Code(code) {}
    int Code;
};

// Per-section lists; the index is the ParseState.
constexpr int kStateCount = 19;
// Lies outside the range of the per-section lists on purpose: a binary picture makes no element,
// so closeElement registers it and never uses this state as a list index.
constexpr int kStatePictureBin = 200;
// The numbering is also the output order, since appendInLayerOrder walks the states upwards. It
// tests psRectangles..psTexts as one range as well, so those four must stay adjacent.
enum : int {
    psAliases = 1, psData = 2, psColors = 3, psColorDefaults = 4, psSheets = 5, psBackgrounds = 6,
    psBackgroundPictures = 7, psRectangles = 8, psLines = 9, psPictures = 10, psTexts = 11,
    psFields = 12, psSwitches = 13, psHelpIndex = 14, psScripts = 15, psUserScripts = 16,
    psMarks = 17, psCorrections = 18
};

constexpr int kDefaultCharset = 238;
// These alignment values differ from the ones written in a definition, where 1 is centre and 2 is
// right; textKey translates between them.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCenter = 2;
constexpr int kPenDashed = 2;
constexpr int kPenClear = 5;
// Characters of a cell mask: U+0001 marks a position that has a cell, U+0000 one that has none.
// QString counts its length, so a zero character does not end the mask.
const QChar kCell = QChar(1);
const QChar kNoCell = QChar(0);

// Bounds of what a definition may ask for. Coordinates are in 0.1 mm, so
// these are far beyond any real form; they keep arithmetic and memory finite.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxPage = 500;
constexpr int kMaxCells = 1000;
constexpr int kMaxLines = 1000;
constexpr int kMaxLineWidth = 1000;
constexpr int kMaxColorNumber = 1024;
constexpr int kMaxHintFields = 2000;
// Counted over the whole definition, not per field; m_combSeparators keeps the running total.
constexpr int kMaxCombSeparators = 50000;

[[noreturn]] void integerError(const QString& text)
{
    throw EQORError(QStringLiteral("'%1' nie jest prawidłową liczbą całkowitą").arg(text));
}

// Strict integer conversion; a bad text raises the runtime's conversion error.
int StrToInt(const QString& text)
{
    // The check is on the optional itself and not on the number, so a valid 0 is returned and does
    // not raise the error.
    if (const auto value = TryStrToInt(text))
        return *value;
    integerError(text);
}

// Float conversion with an explicit decimal separator, never the locale's.
double StrToFloat(const QString& text, QChar decimalSeparator)
{
    // Blanks around the number are allowed, but an empty text fails, because ok starts as false
    // for it.
    const QString t = text.trimmed();
    QString plain;
    bool ok = !t.isEmpty();
    for (QChar c : t) {
        // The given separator is rewritten as the point that the C locale expects. With '.' as
        // separator 0.05 is read as it stands, while 0,05 raises the error because the comma is no
        // accepted character.
        if (c == decimalSeparator)
            plain += QLatin1Char('.');
        else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
                 || c == QLatin1Char('e') || c == QLatin1Char('E'))
            plain += c;
        else
            ok = false;
    }
    // The conversion writes its own verdict into ok, so it runs only when the character check
    // passed. The test for a finite value below it keeps infinities out of later arithmetic.
    const double value = ok ? QLocale::c().toDouble(plain, &ok) : 0.0;
    if (!ok || !std::isfinite(value))
        throw EQORError(QStringLiteral("'%1' nie jest prawidłową liczbą zmiennoprzecinkową").arg(text));
    return value;
}

// A colour name and its value. Red sits in the lowest byte and blue in the highest, so clRed is
// 0x0000FF and clBlue is 0xFF0000.
struct TColorName {
    const char* Name;
    TColor Color;
};

// Colour names that a [KOLORY] line may use in place of a number.
const TColorName kColorNames[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0}, {"clNone", clNone}, {"clDefault", clDefault},
};

// Names are tried first, without regard to case. Any other text has to be an integer, so a
// misspelt name ends in the integer conversion error.
TColor StringToColor(const QString& text)
{
    for (const TColorName& c : kColorNames) {
        if (text.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return c.Color;
    }
    return StrToInt(text);
}

// The part of a file name before its extension, with Ext put in its place.
QString ChangeFileExt(const QString& name, const QString& ext)
{
    // A dot counts as the start of an extension only when it follows the last backslash or colon.
    // With .htm, pit.hlp becomes pit.htm, while a.b\c has its dot in the folder part and becomes
    // a.b\c.htm.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype delim = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char(':')));
    return (dot > delim ? name.left(dot) : name) + ext;
}

// Removes the first occurrence only, ignoring case; a text that does not occur leaves s as it was.
void removeFirst(QString& s, QLatin1StringView what)
{
    const qsizetype i = s.indexOf(what, 0, Qt::CaseInsensitive);
    if (i >= 0)
        s.remove(i, what.size());
}

// Tries the parts in the order given. Callers list the forms with a separator before the bare one,
// so that the dash leaves together with its part and none is left dangling.
void removeEach(QString& s, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        removeFirst(s, QLatin1StringView(p));
}

// Only the parts of the date format that the field shows.
QString ReduceDateFormat(QString f, int dateParts, int yearLength)
{
    // dateParts is a set of bits: 1 keeps the year, 2 the month, 4 the day. A kept year is
    // shortened by cutting letters: from yyyy, length 1 removes yyy and leaves y, length 2 removes
    // yy and leaves yy, and other lengths keep it whole.
    if (dateParts & 1) {
        if (yearLength == 1)
            removeFirst(f, QLatin1StringView("yyy"));
        else if (yearLength == 2)
            removeFirst(f, QLatin1StringView("yy"));
    } else if (!f.contains(QLatin1StringView("yyyy"), Qt::CaseInsensitive)) {
        // The format has a two-letter year here, so the shorter patterns are used; the four-letter
        // ones would find nothing.
        removeEach(f, {"yy-", "-yy", "yy"});
    } else {
        // For dd-MM-yyyy the first pattern is not found, the second takes -yyyy, and dd-MM
        // remains. If the day is dropped as well, dd- goes and MM remains.
        removeEach(f, {"yyyy-", "-yyyy", "yyyy"});
    }
    if (dateParts & 2) {
        // In a Qt date format MM is the month and mm the minutes, so the month letters are forced
        // to upper case.
        const qsizetype i = f.indexOf(QLatin1StringView("mm"), 0, Qt::CaseInsensitive);
        if (i >= 0)
            f.replace(i, 2, QStringLiteral("MM"));
    } else {
        removeEach(f, {"MM-", "-MM", "MM"});
    }
    if (!(dateParts & 4))
        removeEach(f, {"dd-", "-dd", "dd"});
    return f;
}

// The numbers a definition's number list names, as texts: blanks ignored, a
// range a..b expands either way, 0 never counts, at most maxCount numbers.
// Returns false when numbers were left out. (Kept here until the form
// utilities' ParseNumberList takes a limit.)
bool ParseNumberList(const QString& text, QStringList& list, int maxCount)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    qsizetype i = 0;
    // Reads a digit run at i and moves past it. The first five digits count and the rest are
    // skipped, which keeps n from overflowing.
    auto readNumber = [&](int& n) {
        n = 0;
        int digits = 0;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            if (digits++ < 5)
                n = n * 10 + (t[i].unicode() - u'0');
            ++i;
        }
        // Numbers wrap to 16 bits, so 70000 becomes 4464 and 65536 becomes 0, which is then
        // ignored. A range therefore covers at most 65535 numbers.
        n &= 0xFFFF;
    };
    auto isDigitAt = [&](qsizetype p) {
        return p < t.size() && t[p] >= QLatin1Char('0') && t[p] <= QLatin1Char('9');
    };
    while (i < t.size()) {
        // Anything that is not a digit separates numbers, so commas, semicolons and stray dots are
        // all passed over.
        if (!isDigitAt(i)) {
            ++i;
            continue;
        }
        int first = 0;
        readNumber(first);
        int last = first;
        // Two dots make a range only when a digit follows them directly. In a text such as 5.. the
        // 5 stands alone and the dots are skipped on the next turns.
        if (i + 1 < t.size() && t[i] == QLatin1Char('.') && t[i + 1] == QLatin1Char('.') && isDigitAt(i + 2)) {
            i += 2;
            readNumber(last);
        }
        // A zero at either end drops the whole range, so 0..5 adds nothing.
        if (first == 0 || last == 0)
            continue;
        // A range written backwards counts down: 7..5 gives 7, 6, 5.
        const int step = last >= first ? 1 : -1;
        for (int n = first;; n += step) {
            // The limit is tested before appending, so a text that names exactly maxCount numbers
            // still returns true. The numbers added so far stay in the list when false is
            // returned.
            if (list.size() >= maxCount)
                return false;
            list.append(QString::number(n));
            if (n == last)
                break;
        }
    }
    return true;
}

// Symbol and sub-symbol joined (until the field builder's MakeFullSymbol is shared).
QString FullSymbol(const QString& symbol, const QString& subSymbol)
{
    // Symbol P with sub-symbol 2 gives P/2. The slash form is also what readHelpIndex builds from
    // underscores.
    return subSymbol.isEmpty() ? symbol : symbol + QLatin1Char('/') + subSymbol;
}

using ElementPtr = std::unique_ptr<TSourceElement>;


// Parses one definition in a single call of Run. Elements belong to the unique pointers in
// m_pending, m_pendingData and m_lists until the hand-over, so an exception on the way frees them.
// m_current and m_data are plain pointers into those; moving a unique pointer into a list does not
// move the object, so m_data stays valid after its element is stored.
class TDefinitionParser {
public:
    TDefinitionParser(int pageNo, const TParseOptions& options) : m_pageNo(pageNo), m_options(options) {}

    // Reads all lines, then runs the passes. Insets need normalised corners, rotation needs the
    // inset size, and separators and switch marks are placed from the rotated position because
    // they are not rotated themselves. Cell masks need the date format that prepareElements
    // reduced. The hand-over comes last because it drops the parse data that the passes share.
    void Run(const TStringList& lines, TSourceElementList& elements)
    {
        // A text parsed outside any load of a file is a load of its own.
        std::optional<TLoadBudget> own;
        // The private budget gets an empty file name, which refuse uses to choose its error. It
        // lives in this frame, so the pointer is good for the whole run.
        m_budget = m_options.Budget ? m_options.Budget : &own.emplace(QString(), 0);
        for (m_line = 0; m_line < lines.Count(); ++m_line)
            readLine(lines[m_line]);
        // No heading follows the last section, so its element has to be stored here.
        closeElement();
        m_line = -1;
        prepareElements();
        insetFields();
        rotate();
        addCombSeparators();
        drawSwitches();
        makeCellMasks();
        linkParagraphs();
        appendInLayerOrder(elements);
    }

private:
    // ---- reading ----

    void readLine(const QString& line)
    {
        // Lines starting with [KOREKTA_ look like headings but are content of the corrections
        // section. They must not close it, so they fall through and are added there whole.
        if (line.startsWith(QLatin1Char('['))
            && line.left(9).toUpper() != QLatin1StringView("[KOREKTA_")) {
            closeElement();
            // The whole line is looked up, not just the part in brackets. An unknown heading gives
            // code 0, which leaves no current element, and the lines under it are then skipped.
            startSection(DefinitionKeysMan().CodeOf(line.toUpper()));
            return;
        }
        // A line without an equals sign is a key with an empty value, and one that starts with the
        // sign is dropped. The name is upper-cased for comparison while the value keeps its
        // spelling.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).toUpper();
        if (name.isEmpty())
            return;
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // Cases that break also pass the line on to applyKey, so a line of the alias, help or
        // corrections section can set a key of the document element too. Cases that return have
        // used the line up or have no element to fill.
        switch (m_state) {
        case psAliases:
            // Created at the first line and then kept. The document element is shared by all its
            // sections, so a second section of this kind adds to the same list.
            if (!m_current->Aliases)
                m_current->Aliases = std::make_unique<TAliases>();
            m_current->Aliases->AddLine(line);
            break;
        case psColors:
            readColor(name, value);
            return;
        case psColorDefaults:
            readColorDefault(name, value);
            return;
        case psHelpIndex:
            readHelpIndex(name, value);
            break;
        case psCorrections:
            if (!m_current->Corrections)
                m_current->Corrections = std::make_unique<TCorrectList>();
            m_current->Corrections->Add(line);
            break;
        case kStatePictureBin:
            // The three values are gathered here and used when the section closes, so their order
            // in the text does not matter.
            if (name == QLatin1StringView("NAZWA"))
                m_binName = value;
            else if (name == QLatin1StringView("RODZAJ"))
                m_binKind = StrToInt(value) == 0 ? 1 : 0;
            else if (name == QLatin1StringView("DANE"))
                m_binData = value;
            return;
        default:
            break;
        }
        // m_current is null under headings that open no element. The digits-only key is matched by
        // hand because the shared table does not contain it.
        if (m_current)
            applyKey(*m_current, name == kTylkoCyfryKey ? int(kTylkoCyfry) : DefinitionKeysMan().CodeOf(name), value);
    }

    void readColor(const QString& name, const QString& value)
    {
        // The key of a colour line is the colour's number, counted from 1. A key that is no
        // integer raises an error, while a number out of range is reported and the line skipped.
        const int n = StrToInt(name);
        if (n < 1 || n > kMaxColorNumber) {
            report(QStringLiteral("Wiersz %1: numer koloru %2 poza zakresem 1..%3, wiersz pominięty.")
                       .arg(m_line + 1).arg(n).arg(kMaxColorNumber));
            return;
        }
        const TColor color = StringToColor(value);
        QList<TColor>& colors = m_current->Colors;
        // Numbers may arrive in any order and leave gaps, which are filled with black. A first
        // line for colour 3 makes three entries, with 1 and 2 black.
        if (colors.size() < n)
            colors.resize(n, clBlack);
        colors[n - 1] = color;
    }

    // The values are colour numbers, not colours; colorOf resolves them when they are needed.
    // Entries 1 and 4 both set the background number, so the later line of the two decides it.
    void readColorDefault(const QString& name, const QString& value)
    {
        const int n = StrToInt(value);
        if (name == QLatin1StringView("1")) {
            m_defaultColor[1] = n;
            m_backgroundColor = n;
        } else if (name == QLatin1StringView("2")) {
            m_defaultColor[2] = n;
        } else if (name == QLatin1StringView("3")) {
            m_defaultColor[3] = n;
        } else if (name == QLatin1StringView("4")) {
            m_defaultColor[4] = n;
            m_backgroundColor = n;
        }
    }

    // Handles three reserved names and treats any other key as a list of index items. The document
    // element receives all of it.
    void readHelpIndex(const QString& name, const QString& value)
    {
        TSourceElement& e = *m_current;
        if (!e.HelpIndex)
            e.HelpIndex = std::make_unique<THelpIndex>();
        if (name == QLatin1StringView("NPL")) {
            e.HelpFileName = value;
            // The page derived from the help file name is a fallback: a page from an earlier INDEX
            // line is kept, and a later INDEX line replaces the derived one.
            if (e.HelpIndexPage.isEmpty())
                e.HelpIndexPage = ChangeFileExt(value, QStringLiteral(".htm"));
        } else if (name == QLatin1StringView("INDEX")) {
            e.HelpIndexPage = value;
        } else if (name == QLatin1StringView("ZAKDOM")) {
            e.HelpDefaultTab = value;
        } else {
            // One line can serve several items. P_1,P_2=strona adds P/1=strona and P/2=strona.
            TStringList items;
            items.SetCommaText(name);
            for (int i = 0; i < items.Count(); ++i) {
                QString item = items[i];
                item.replace(QLatin1Char('_'), QLatin1Char('/'));
                e.HelpIndex->Add(item + QLatin1Char('=') + value);
            }
        }
    }

    TColor colorOf(int n) const
    {
        // The definition's own table comes first, and 0 stands for black. Numbers past its end, or
        // negative ones, use the built-in colours below. With three colours defined, 3 is taken
        // from the table and 4 from the switch. The table is filled when its section closes, so
        // elements read before that get the built-in colours.
        if (n >= 0 && n <= m_colors.size())
            return n == 0 ? clBlack : m_colors[n - 1];
        switch (n) {
        case 1: case 8: return ColorRGB(110, 110, 110);
        case 2: case 7: return ColorRGB(220, 220, 220);
        case 3: case 4: return ColorRGB(255, 238, 239);
        case 5: case 6: case 10: return ColorRGB(255, 128, 128);
        case 9: return clWhite;
        default: return 0xFFFF;
        }
    }

    TColor defaultColor(int which) const { return colorOf(m_defaultColor[which]); }

    // Gives a new element the number format and the date and time formats in force at this moment.
    // The parse data made here holds values that matter during parsing alone and is dropped at the
    // hand-over.
    void initElement(TSourceElement& e) const
    {
        e.ThousandSeparator = QLatin1Char(' ');
        e.DecimalSeparator = QLatin1Char(',');
        e.CurrencyFormat = 3;
        e.NegCurrFormat = 8;
        e.Decimals = 2;
        e.Charset = kDefaultCharset;
        takeDateTimeFormats(e);
        e.ParseData = std::make_unique<TParseData>();
    }

    // Copies the parser's current formats. It is called again for the document element when the
    // date format changes, and for fields after reading, because the format line may come later
    // than they do.
    void takeDateTimeFormats(TSourceElement& e) const
    {
        e.DateLayout = m_dateFormat;
        e.DateFormat = m_dateFormat;
        e.DateSeparator = m_dateSeparator;
        e.TimeFormat = m_timeFormat;
        e.TimeLayout = m_timeFormat;
        e.TimeSeparator = m_timeSeparator;
    }

    // Each part is charged before it is made, so a definition past its load's budget
    // is refused before its cost is paid.
    void charge(qint64 cost)
    {
        if (!m_budget->TryCharge(cost))
            refuse();
    }

    // An empty file name means the budget was made by Run for a text outside a load, and the
    // general message is raised. Otherwise the load's own budget raises the error. Refuse must not
    // return, because this method is declared noreturn.
    [[noreturn]] void refuse() const
    {
        if (m_budget->FileName().isEmpty())
            throw EQORError(QStringLiteral("W danych z definicją dokumentu stwierdzono uszkodzenia lub celowe zmiany !"));
        m_budget->Refuse();
    }

    // Opens an element of type T and makes it the target of the following keys. Fields and
    // switches are charged an extra amount on top of the element itself. closeElement must have
    // run first, as readLine ensures, or the previous pending element would be lost.
    template <class T> void startElement(int state)
    {
        charge(std::is_same_v<T, TSourceField> || std::is_same_v<T, TSourceCheckBox> ? LoadCost::DefinitionElement + LoadCost::DefinitionField
                                                                                     : LoadCost::DefinitionElement);
        m_pending = std::make_unique<T>();
        m_current = m_pending.get();
        initElement(*m_current);
        m_state = state;
    }

    // Default colours are resolved at the heading, so [KOLORY] and [KOLORYDEF] affect texts,
    // fields and switches that come after them.
    void startSection(int code)
    {
        switch (code) {
        case sKolory: startElement<TSourceColors>(psColors); break;
        // Changes the state without making an element, which is why closeElement has to cope with
        // a state that has nothing pending.
        case sKoloryDef: m_state = psColorDefaults; break;
        case sKartka:
            startElement<TSourceSheet>(psSheets);
            m_current->FillColor = clWhite;
            break;
        case sObszar:
            startElement<TSourceBackground>(psBackgrounds);
            m_current->Background = 1;
            break;
        case sKreska: startElement<TSourceLine>(psLines); break;
        case sProstokat: startElement<TSourceRectangle>(psRectangles); break;
        case sNapis:
            startElement<TSourceText>(psTexts);
            m_current->FontName = QStringLiteral("Arial");
            m_current->FontColor = defaultColor(3);
            break;
        case sPole:
            startElement<TSourceField>(psFields);
            m_current->FontColor = defaultColor(2);
            break;
        case sPrzelacznik:
            startElement<TSourceCheckBox>(psSwitches);
            m_current->Color = defaultColor(2);
            m_current->DataType = 7;
            break;
        case sRysunek: startElement<TSourcePicture>(psPictures); break;
        case sRysunekBin:
            // Values of an earlier binary picture must not leak into this one, because a missing
            // key would otherwise reuse them.
            m_binName.clear();
            m_binData.clear();
            m_binKind = 0;
            m_state = kStatePictureBin;
            break;
        // These sections all describe the document and fill the one element that startData keeps.
        case sOpis: case sParam: startData(psData); break;
        case sZestaw: startData(psAliases); break;
        case sHelpIndex: startData(psHelpIndex); break;
        case sScripts: startData(psScripts); break;
        case sUserScripts: startData(psUserScripts); break;
        case sKorekty: startData(psCorrections); break;
        default: m_state = 0; break;   // [FORMULARZ] and unknown sections
        }
    }

    // Creates the document element at the first such section and reuses it afterwards, so a
    // definition has at most one and it is charged once.
    void startData(int state)
    {
        if (!m_data) {
            charge(LoadCost::DefinitionElement);
            m_pendingData = std::make_unique<TSourceData>();
            m_data = m_pendingData.get();
            initElement(*m_data);
        }
        m_current = m_data;
        m_state = state;
    }

    // Ends the current section and is harmless when none is open. Run calls it once more after the
    // last line.
    void closeElement()
    {
        switch (m_state) {
        case psAliases: case psData: case psHelpIndex: case psScripts: case psUserScripts:
        case psCorrections:
            // The element is stored at the end of its first section, and that section decides
            // which list it joins. Later sections find m_pendingData empty and go on filling it
            // through m_data.
            if (m_pendingData)
                store(std::move(m_pendingData), m_state);
            break;
        case psColors:
            // The table is copied before the element moves away, because colorOf needs it for the
            // rest of the text. A later [KOLORY] section replaces the whole table.
            m_colors = m_current->Colors;
            store(std::move(m_pending), m_state);
            break;
        case kStatePictureBin:
            // Requires a name, data and kind 1, which means an explicit RODZAJ=0 line, since the
            // kind starts at 0 for each section.
            if (!m_binData.isEmpty() && !m_binName.isEmpty() && m_binKind == 1)
                addPicture(m_binData, 1, m_binName);
            break;
        default:
            if (m_pending)
                store(std::move(m_pending), m_state);
            break;
        }
        m_pending.reset();
        m_current = nullptr;
        m_state = 0;
    }

    void store(ElementPtr e, int state)
    {
        // Page 0 means that the definition named no page, so the page given to the parser is used.
        // linkParagraphs later compares these page numbers.
        if (e->Page == 0)
            e->Page = m_pageNo;
        // That a rectangle is really an ellipse becomes known from a key read after its creation,
        // so the object is exchanged here. It stays in the list for rectangles.
        if (e->Is<TSourceRectangle>() && e->ParseData && e->ParseData->IsEllipse) {
            auto ellipse = std::make_unique<TSourceEllipse>();
            e->AssignTo(*ellipse);
            e = std::move(ellipse);
        }
        m_lists[state].push_back(std::move(e));
    }

    // ---- keys ----

    void report(const QString& text) const
    {
        if (m_options.Messages)
            m_options.Messages->append(text);
    }

    // value held within lo..hi; a value outside is reported under its key.
    int bounded(int value, int lo, int hi, const char* key) const
    {
        const int v = std::clamp(value, lo, hi);
        if (v != value) {
            report(QStringLiteral("Wiersz %1: wartość %2=%3 poza zakresem, przyjęto %4.")
                       .arg(m_line + 1).arg(QLatin1StringView(key)).arg(value).arg(v));
        }
        return v;
    }

    // Clamps before narrowing. A plain cast would turn 256 into 0, while here it becomes 255 and
    // is reported.
    std::uint8_t byteOf(int value, const char* key) const { return std::uint8_t(bounded(value, 0, 255, key)); }
    // Limits a coordinate to 100000 tenths of a millimetre, that is 10 m, either way. A text that
    // is no integer raises an error instead.
    int coordinate(const QString& value, const char* key) const
    {
        return bounded(StrToInt(value), -kMaxCoordinate, kMaxCoordinate, key);
    }

    // The charge covers two bytes for each character of the symbol. Past the limit the symbol is
    // reported and left out, and parsing goes on.
    void addHintField(TSourceElement& e, const QString& fullSymbol)
    {
        if (e.HintFields.size() < kMaxHintFields) {
            charge(LoadCost::HintField + fullSymbol.size() * 2);
            e.HintFields.append(fullSymbol);
        } else {
            reportTooManyHints();
        }
    }

    void reportTooManyHints() const
    {
        report(QStringLiteral("Wiersz %1: ponad %2 opisywanych pól, dalsze pominięto.")
                   .arg(m_line + 1).arg(kMaxHintFields));
    }

    // Offers the key to each step in turn; a step ignores codes it has no case for, so an unknown
    // code 0 changes nothing. A new key should be given to a single step.
    void applyKey(TSourceElement& e, int code, const QString& value)
    {
        TParseData& pd = *parseData(e);   // every element that takes a key has its parse data
        // Each key belongs to one kind, so one step below takes it.
        placeKey(e, code, value);
        lookKey(e, code, value);
        typeKey(e, pd, code, value);
        textKey(e, pd, code, value);
        hintKey(e, code, value);
        fieldNameKey(e, code, value);
        fieldValueKey(e, code, value);
        combAndDateKey(e, pd, code, value);
        pictureKey(e, pd, code, value);
        formKey(e, code, value);
    }

    // Where the element lies: its corners, size and page.
    void placeKey(TSourceElement& e, int code, const QString& value)
    {
        switch (code) {
        // The setter takes both coordinates, so the one the key does not name is passed back
        // unchanged.
        case kP1X: e.SetP1(coordinate(value, "P1.X"), e.Y1); break;
        case kP1Y: e.SetP1(e.X1, coordinate(value, "P1.Y")); break;
        case kP2X: e.SetP2(coordinate(value, "P2.X"), e.Y2); break;
        case kP2Y: e.SetP2(e.X2, coordinate(value, "P2.Y")); break;
        case kSzer: e.SetWidth(coordinate(value, "SZER")); break;
        case kWlk: e.SetWidth(coordinate(value, "WLK")); break;
        case kWys: e.SetHeight(coordinate(value, "WYS")); break;
        // The page has an upper limit only. Zero and negative numbers pass, and store later
        // replaces 0 with the default page.
        case kNrStr: e.Page = bounded(StrToInt(value), std::numeric_limits<int>::min(), kMaxPage, "NRSTR"); break;
        default: break;
        }
    }

    // Line widths, colours and fills.
    void lookKey(TSourceElement& e, int code, const QString& value)
    {
        const TSourceKind kind = e.Kind();
        const bool drawn = kind == TSourceKind::Rectangle || kind == TSourceKind::Line;
        const bool lettered = kind == TSourceKind::Text || kind == TSourceKind::Field;
        switch (code) {
        case kGr: {
            int v = StrToInt(value);
            if (drawn) {
                // A width of 128 or more means a dashed line with 128 taken off: 131 gives a
                // dashed line of width 3.
                if (v >= 128) {
                    v -= 128;
                    e.PenStyle = kPenDashed;
                }
                e.LineWidth = bounded(v, 0, kMaxLineWidth, "GR");
            } else if (lettered) {
                // For texts and fields the same key carries the font weight.
                e.FontWeight = v;
            }
            break;
        }
        case kNrKoloru: {
            const int n = StrToInt(value);
            // Colour number 0 asks for the default of the element's kind, not for black.
            if (n != 0) {
                if (kind == TSourceKind::Background)
                    e.Color = e.FillColor = colorOf(n);
                else if (drawn)
                    e.Color = colorOf(n);
                else if (lettered)
                    e.FontColor = colorOf(n);
            } else if (kind == TSourceKind::Background) {
                // A fill that is already set, for instance by an earlier TYP line, is kept.
                if (e.FillColor == clNone)
                    e.Color = e.FillColor = colorOf(m_backgroundColor);
            } else if (drawn) {
                e.Color = defaultColor(1);
            } else if (kind == TSourceKind::Text) {
                e.FontColor = defaultColor(3);
            } else if (kind == TSourceKind::Field) {
                e.FontColor = defaultColor(2);
            }
            break;
        }
        case kNrKolWypel:
            e.FillColor = colorOf(StrToInt(value));
            // Black is treated here as no choice of fill, so number 0 gives a rectangle the
            // default line colour.
            if (kind == TSourceKind::Rectangle && e.FillColor == clBlack)
                e.FillColor = defaultColor(1);
            break;
        case kTypWypel: {
            const int v = StrToInt(value);
            if (v == 0 || v == 1)
                e.FillType = std::uint8_t(v);
            break;
        }
        default: break;
        }
    }

    // The type and the kind of the element.
    void typeKey(TSourceElement& e, TParseData& pd, int code, const QString& value)
    {
        const TSourceKind kind = e.Kind();
        switch (code) {
        case kTyp: {
            const int v = StrToInt(value);
            if (kind == TSourceKind::Background) {
                // Types below 6 select a colour two numbers higher, so type 0 uses colour 2. Type
                // 255 is white, and 6 to 254 leave the colours alone.
                if (v < 6)
                    e.Color = e.FillColor = colorOf(v + 2);
                else if (v == 255)
                    e.Color = e.FillColor = clWhite;
            } else if (kind == TSourceKind::Picture) {
                if (v == 1) {
                    // Changing the state moves the picture to the list of background pictures,
                    // because closeElement stores it under the state in force at that moment.
                    m_state = psBackgroundPictures;
                    e.Background = 1;
                }
            } else if (kind == TSourceKind::CheckBox) {
                // The lowest bit tells whether the switch is exclusive, and the rest selects the
                // shape. Type 2 gives shape 2 and exclusive; type 3 gives shape 2 and not
                // exclusive. drawSwitches relies on the bit being cleared.
                if (v % 2 == 0)
                    e.Exclusive = 1;
                pd.Typ = v & ~1;
            } else {
                pd.Typ = v;
            }
            break;
        }
        case kRodzaj: {
            const int v = StrToInt(value);
            // The kind is stored inverted: 0 in the text becomes 1. It has to come before DANE,
            // which registers the picture at once with the kind known by then.
            if (kind == TSourceKind::Picture)
                pd.PictureKind = v == 0 ? 1 : 0;
            else if (kind == TSourceKind::Rectangle && v == 1)
                pd.IsEllipse = true;
            break;
        }
        default: break;
        }
    }

    // The caption, its font, alignment, angle and indent.
    void textKey(TSourceElement& e, TParseData& pd, int code, const QString& value)
    {
        switch (code) {
        case kNapis: e.Caption = value; break;
        case kCzcionka: e.FontName = value; break;
        case kCzyPochyly: e.Italic = StrToInt(value); break;
        case kWyr:
        case kTypMarg:
            // Translates the definition's codes to the alignment constants, in which 1 and 2 are
            // swapped. Other texts leave the alignment as it was.
            if (value == QLatin1StringView("0"))
                e.Alignment = kAlignLeft;
            else if (value == QLatin1StringView("1"))
                e.Alignment = kAlignCenter;
            else if (value == QLatin1StringView("2"))
                e.Alignment = kAlignRight;
            break;
        case kKat: e.Angle = StrToInt(value); break;
        case kStrKod: e.Charset = StrToInt(value); break;
        case kWspMarg: pd.Indent = coordinate(value, "WSPMARG"); break;
        default: break;
        }
    }

    // Descriptions: the fields a hint describes, its paragraph and group.
    void hintKey(TSourceElement& e, int code, const QString& value)
    {
        switch (code) {
        case kCzyOpis: e.IsDescription = byteOf(StrToInt(value), "CZYOPIS"); break;
        case kNrOdPola: e.FromField = StrToInt(value); break;
        case kNrDoPola:
            e.ToField = StrToInt(value);
            // The range is expanded when its end is read, so NRODPOLA has to precede NRDOPOLA.
            // From 3 and to 5 add 3, 4 and 5; a start below 1 or a reversed range adds nothing.
            if (e.FromField >= 1 && e.ToField >= e.FromField) {
                // The counter is 64 bits wide so that stepping past an end at the largest int does
                // not overflow.
                for (qint64 n = e.FromField; n <= e.ToField; ++n) {
                    if (e.HintFields.size() >= kMaxHintFields) {
                        reportTooManyHints();
                        break;
                    }
                    charge(LoadCost::HintField);
                    e.HintFields.append(QString::number(n));
                }
            }
            break;
        case kPola: {
            QStringList numbers;
            // The limit passed is what is still free in the element, so repeated lines together
            // stay within the maximum.
            if (!ParseNumberList(value, numbers, kMaxHintFields - int(e.HintFields.size())))
                reportTooManyHints();
            charge(numbers.size() * LoadCost::HintField);
            e.HintFields += numbers;
            break;
        }
        case kNrAkapit: e.Paragraph = value; break;
        case kNrGr: e.HintGroup = value; break;
        default: break;
        }
    }

    // What names a field or a switch: id, numbers, symbols, section and variant.
    void fieldNameKey(TSourceElement& e, int code, const QString& value)
    {
        switch (code) {
        case kId: e.ElementID = value; break;
        case kNrPrzel:
            // Kept both as text, which forms the second part of the full symbol, and as a number.
            // A text that is no integer raises an error.
            e.SubSymbol = value;
            e.SwitchNumber = StrToInt(value);
            break;
        case kNrp: e.Symbol = value; break;
        case kNrTx:
            // A leading minus is a flag and not part of the number: -12 gives the number text 12
            // and a read-only field.
            if (value.startsWith(QLatin1Char('-'))) {
                e.ReadOnly = 1;
                e.NumberText = value.mid(1);
            } else {
                e.NumberText = value;
            }
            break;
        case kNSekcji: e.Section = value; break;
        case kSymbol1: e.SymbolList = value; break;
        case kSymbol2:
            // Joins the second symbol to the first as a quoted comma list: A and then B give
            // "A","B". SYMBOL1 has to come first, because it assigns the list afresh.
            if (e.SymbolList.isEmpty())
                e.SymbolList = value;
            else
                e.SymbolList = QLatin1Char('"') + e.SymbolList + QLatin1StringView("\",\"") + value + QLatin1Char('"');
            break;
        case kNrWar: e.VariantNumber = value == QLatin1StringView("0") ? QString() : value; break;
        case kTypWar: e.VariantType = StrToInt(value); break;
        default: break;
        }
    }

    // What a field holds and how it shows it: type, decimals, rounding, limits.
    void fieldValueKey(TSourceElement& e, int code, const QString& value)
    {
        switch (code) {
        case kTypPola: {
            const int v = StrToInt(value);
            // Other type numbers leave the field's type unchanged. Types 1 and 2 also restore the
            // number format, and 1 to 3 show zeros.
            if (v == 0 || v == 4) {
                e.DataType = std::uint8_t(v);
            } else if (v == 1 || v == 2) {
                e.DataType = std::uint8_t(v);
                e.ThousandSeparator = QLatin1Char(' ');
                e.DecimalSeparator = QLatin1Char(',');
                e.CurrencyFormat = 3;
                e.NegCurrFormat = 8;
                e.ShowZero = 1;
            } else if (v == 3) {
                e.DataType = 3;
                e.ShowZero = 1;
            }
            break;
        }
        case kDokl: e.Decimals = byteOf(StrToInt(value), "DOKL"); break;
        case kObcGr: {
            const int v = StrToInt(value);
            e.Truncate = byteOf(v, "OBCGR");
            // Sets a rounding unit of 1. ZAOKR writes the same value, so the later of the two
            // lines decides.
            if (v != 0)
                e.RoundUnit = 1.0;
            break;
        }
        case kZaokr: e.RoundUnit = StrToFloat(value, QLatin1Char('.')); break;
        case kUkryte:
            e.Hidden = byteOf(StrToInt(value), "UKRYTE");
            // A hidden field is read-only as well, and the OR keeps a read-only mark that NRTX set
            // before.
            e.ReadOnly = e.Hidden | e.ReadOnly;
            break;
        case kMaxLinii: e.MaxLines = bounded(StrToInt(value), 1, kMaxLines, "MAXLINII"); break;
        // Zero is allowed and means no cells, so insetFields does not treat such a field as a
        // comb.
        case kMaxZnakow: e.MaxChars = bounded(StrToInt(value), 0, kMaxCells, "MAXZNAKOW"); break;
        // The presence of the key is enough; its value is not read.
        case kPustePolaPrzekr: e.StrikeEmpty = 1; break;
        case kTylkoCyfry: e.DigitsOnly = byteOf(StrToInt(value), "TYLKOCYFRY"); break;
        default: break;
        }
    }

    // The comb of cells and the parts of a date.
    void combAndDateKey(TSourceElement& e, TParseData& pd, int code, const QString& value)
    {
        switch (code) {
        case kGrKratki: e.CombLineWidth = bounded(StrToInt(value), 0, kMaxLineWidth, "GRKRATKI"); break;
        case kCzyRowno:
            e.EvenSpacing = byteOf(StrToInt(value), "CZYROWNO");
            // Records that the key was present, so that a given 0 can be told from a missing key.
            e.EvenSpacingGiven = true;
            break;
        case kNrKolKr: {
            const int n = StrToInt(value);
            pd.CombColor = n != 0 ? colorOf(n) : defaultColor(4);
            break;
        }
        case kTloBiale:
            // Takes effect only when GRKRATKI has already been read with a width above 0.
            if (value == QLatin1StringView("1") && e.CombLineWidth > 0)
                e.FillColor = clWhite;
            break;
        case kTypDan: pd.Presentation = StrToInt(value); break;
        case kSkladDaty: pd.DateParts = StrToInt(value); break;
        case kDlRoku: pd.YearLength = StrToInt(value); break;
        case kPodz: pd.Division = value; break;
        case kFormatDaty:
            // The format belongs to the whole definition. The document element gets it at once,
            // and prepareElements gives it to all fields, including those read earlier.
            m_dateFormat = value;
            e.DateLayout = value;
            if (m_data)
                takeDateTimeFormats(*m_data);
            break;
        default: break;
        }
    }

    // A picture's name and its data.
    void pictureKey(TSourceElement& e, TParseData& pd, int code, const QString& value)
    {
        switch (code) {
        case kNazwa: e.PictureName = value; break;
        case kDane:
            // Registers the picture immediately, so its NAZWA and RODZAJ lines have to stand
            // before this one.
            if (!value.isEmpty())
                addPicture(value, pd.PictureKind, e.PictureName);
            break;
        default: break;
        }
    }

    // Registers a picture within what is left of the load's budget; beyond it (unless the
    // load's query lifted the limit), or when it cannot be decoded, nothing is registered
    // and the definition is refused.
    void addPicture(const QString& HexText, int Kind, QString& Name)
    {
        // A caller that gives no picture handler gets the definition without registered pictures,
        // and that is not an error.
        if (!m_options.AddHexPicture)
            return;
        try {
            m_options.AddHexPicture(HexText, Kind, Name, *m_budget);
        } catch (const ELoadDamaged&) {
            // Nothing was registered under the name, so nothing is to be released for it.
            Name.clear();
            refuse();
        }
    }

    // The form's own description: symbol, titles, number, build and folder.
    void formKey(TSourceElement& e, int code, const QString& value)
    {
        switch (code) {
        case kSymbol: e.FormSymbol = value; break;
        case kOpis: e.Title = value; break;
        case kOpisK: e.ShortTitle = value; break;
        case kOpisK2: e.ShortTitle2 = value; break;
        case kTest: e.Test = value; break;
        case kWeWnrWzoru: e.FormNumber = value; break;
        case kBuild: e.Build = StrToInt(value); break;
        // The folder goes in front of what is there and the subfolder behind it, so KATALOG=A and
        // PODKATALOG=B give A\B in either order.
        case kKatalog: e.Folder = QString(value).replace(QLatin1Char(';'), QLatin1Char(',')) + e.Folder; break;
        case kPodKatalog:
            e.Folder = e.Folder + QLatin1Char('\\') + QString(value).replace(QLatin1Char(';'), QLatin1Char(','));
            break;
        case kAutor: e.Author = value; break;
        default: break;
        }
    }

    // ---- passes ----

    static TParseData* parseData(TSourceElement& e)
    {
        // Creates missing parse data, so the passes can read it without a test even for an element
        // that was exchanged or came without it.
        if (!e.ParseData)
            e.ParseData = std::make_unique<TParseData>();
        return e.ParseData.get();
    }

    std::vector<ElementPtr>& list(int state) { return m_lists[state]; }

    // Brings all elements to a common form before any geometry is computed. It has to follow the
    // reading, because pen, width and date keys may come in any order.
    void prepareElements()
    {
        for (auto& l : m_lists) {
            for (auto& e : l) {
                e->Normalize();
                // The outline follows from the width alone: 0 gives a clear pen, any other width a
                // solid one.
                if (e->Is<TSourceRectangle>())
                    e->PenStyle = e->LineWidth == 0 ? kPenClear : 0;
                if (e->Is<TSourceField>()) {
                    takeDateTimeFormats(*e);
                    const TParseData& pd = *parseData(*e);
                    // DateFormat is cut down to the parts shown, while DateLayout keeps the full
                    // format.
                    if (pd.DateParts != 0)
                        e->DateFormat = ReduceDateFormat(e->DateFormat, pd.DateParts, pd.YearLength);
                }
            }
        }
    }

    void insetFields()
    {
        for (auto& e : list(psFields)) {
            TParseData& pd = *parseData(*e);
            // A field counts as a comb when it has at least one character and either a grid line
            // width or even spacing.
            const bool comb = !((e->CombLineWidth < 1 && !e->HasEvenSpacing()) || e->MaxChars < 1);
            // Without a comb the field shrinks by 10 units, 1 mm, on both sides: 100..500 becomes
            // 110..490. A comb with presentation 2 grows by 5 units a side instead, to 95..505,
            // and other combs keep their edges.
            const int inset = !comb ? 10 : (pd.Presentation == 2 ? -5 : 0);
            e->X1 += inset;
            e->X2 -= inset;
            if (!(e->HasEvenSpacing() && e->CombLineWidth != 0))
                e->Y1 += 2;
            // For centred text the indent is half the width, measured after the inset above, so
            // the two steps cannot be swapped.
            int indent = e->Alignment == kAlignCenter ? e->GetWidth() / 2 : pd.Indent;
            if (pd.Presentation == 2) {
                if (e->Alignment == kAlignLeft)
                    indent -= 5;
                else if (e->Alignment == kAlignRight)
                    indent += 5;
            } else if (e->Alignment == kAlignRight && (e->DataType == 1 || e->DataType == 2) && e->Decimals == 0) {
                indent -= 14;
            }
            // The indent reaches the element on the side it is aligned to. A centred field gets
            // zero on both sides, and its half width stays in the parse data.
            e->IndentLeft = e->Alignment == kAlignLeft ? indent : 0;
            e->IndentRight = e->Alignment == kAlignRight ? indent : 0;
            pd.Indent = indent;
        }
    }

    void rotate()
    {
        for (auto& l : m_lists) {
            for (auto& e : l) {
                // Both sizes are taken before any corner moves, because changing X1 or Y1 first
                // would change them.
                const int w = e->GetWidth();
                const int h = e->GetHeight();
                // At 90 degrees the box moves down by its own height.
                if (e->Angle == 90) {
                    e->Y1 += h;
                    e->Y2 += h;
                } else if (e->Angle == 180) {
                    // At 180 degrees the old first corner becomes the second one. With X1 = 100
                    // and a width of 50 the box then spans 51..100. Other angles leave the box in
                    // place.
                    const int x = e->X1;
                    const int y = e->Y1;
                    e->X1 = x - w + 1;
                    e->Y1 = y - h + 1;
                    e->X2 = x;
                    e->Y2 = y;
                }
            }
        }
    }

    // round(num / den) to the nearest, ties to the even neighbour; den > 0.
    static qint64 roundQuotient(qint64 num, qint64 den)
    {
        // Division in C++ truncates towards zero, so a negative remainder is corrected to give the
        // floor. For -7/2 the quotient -3 and remainder -1 become -4 and 1; the tie meets an even
        // number and stays at -4. For 7/2 the 3 is odd and becomes 4.
        qint64 q = num / den;
        qint64 r = num % den;
        if (r < 0) {
            --q;
            r += den;
        }
        if (2 * r > den || (2 * r == den && (q & 1)))
            ++q;
        return q;
    }

    // Draws the lines between the cells of evenly spaced fields as separate line elements. Hidden
    // fields, fields with another presentation and those without a line width get none.
    void addCombSeparators()
    {
        std::vector<ElementPtr> added;
        bool reported = false;
        for (auto& e : list(psFields)) {
            if (e->Hidden || parseData(*e)->Presentation != 0 || !e->HasEvenSpacing() || e->CombLineWidth == 0)
                continue;
            const qint64 width = e->GetWidth();
            for (int c = 1; c < e->MaxChars; ++c) {
                // Once the total is reached, the remaining fields stop here at their first
                // separator, and the message is given a single time.
                if (m_combSeparators >= kMaxCombSeparators) {
                    if (!reported)
                        report(QStringLiteral("Ponad %1 kresek podziału pól na kratki, dalsze pominięto.").arg(kMaxCombSeparators));
                    reported = true;
                    break;
                }
                ++m_combSeparators;
                charge(LoadCost::MadeElement);
                // Computing each position from the full width keeps rounding errors from adding
                // up. With X1 = 200, width 100, 4 characters and line width 2 the lines start at
                // 224, 249 and 274, half a line width left of the cell borders.
                const int x = int(roundQuotient(c * width, e->MaxChars) + e->X1 - e->CombLineWidth / 2);
                auto line = std::make_unique<TSourceLine>();
                line->SetP1(x, e->Y1 + 1);
                line->SetP2(x, e->Y2);
                line->Color = parseData(*e)->CombColor;
                line->LineWidth = e->CombLineWidth;
                line->Page = e->Page;
                added.push_back(std::move(line));
            }
        }
        // The new lines join the list for lines, so they end up in the drawing layer.
        appendAll(list(psLines), added);
    }

    // Moves ownership across and then clears the source, which would otherwise keep a row of null
    // pointers.
    static void appendAll(std::vector<ElementPtr>& to, std::vector<ElementPtr>& from)
    {
        for (auto& e : from)
            to.push_back(std::move(e));
        from.clear();
    }

    // Ties a mark to its switch by page, symbol and sub-symbol. Frames do not pass through here,
    // so they are not flagged as marks.
    static void makeMark(TSourceElement& mark, const TSourceElement& sw)
    {
        mark.Page = sw.Page;
        mark.MarkValue = true;
        mark.MarkSymbol = sw.Symbol;
        mark.MarkSubSymbol = sw.SubSymbol;
        mark.HasMarkSymbol = 1;
        mark.IsMark = 1;
    }

    // Two lines corner to corner across (x1, y1)-(x2, y2).
    void addCross(std::vector<ElementPtr>& marks, const TSourceElement& sw, int x1, int y1, int x2, int y2, TColor color)
    {
        for (int i = 0; i < 2; ++i) {
            auto line = std::make_unique<TSourceLine>();
            line->SetP1(x1, i == 0 ? y1 : y2);
            line->SetP2(x2, i == 0 ? y2 : y1);
            line->LineWidth = 3;
            line->Color = color;
            makeMark(*line, sw);
            marks.push_back(std::move(line));
        }
    }

    // Makes the visible parts of the switches. Shape 0 gets a square frame with a cross, 2 an
    // ellipse as its mark, and 4 a clear frame with a cross inside the switch's own box. Other
    // shapes get nothing drawn.
    void drawSwitches()
    {
        std::vector<ElementPtr> frames;
        std::vector<ElementPtr> marks;
        const TColor color = defaultColor(1);
        for (auto& sw : list(psSwitches)) {
            const int typ = parseData(*sw)->Typ;
            // A frame and a cross at most.
            charge(3 * LoadCost::MadeElement);
            // Shapes 0 and 2 are made square before the frame or ellipse is measured from them.
            if (typ == 0 || typ == 2)
                sw->SetHeight(sw->GetWidth());
            if (typ == 0 || typ == 4) {
                auto frame = std::make_unique<TSourceRectangle>();
                frame->Symbol = sw->Symbol;
                frame->SubSymbol = sw->SubSymbol;
                frame->Page = sw->Page;
                frame->LineWidth = 3;
                // The frame lies one unit outside the switch: its corner moves by 1 and its size
                // grows by 2 to cover both sides.
                frame->SetP1(sw->X1 - 1, sw->Y1 - 1);
                frame->SetWidth(sw->GetWidth() + 2);
                frame->SetHeight(sw->GetHeight() + 2);
                frame->Color = color;
                frame->PenStyle = typ == 0 ? 0 : kPenClear;
                frame->FillType = 1;
                if (typ == 0)
                    addCross(marks, *sw, frame->X1, frame->Y1, frame->X2, frame->Y2, color);
                else
                    addCross(marks, *sw, sw->X1, sw->Y1, sw->X2, sw->Y2, color);
                frames.push_back(std::move(frame));
            } else if (typ == 2) {
                auto mark = std::make_unique<TSourceEllipse>();
                mark->LineWidth = 3;
                mark->SetP1(sw->X1 - 1, sw->Y1 - 1);
                mark->SetWidth(sw->GetWidth() + 1);
                mark->SetHeight(sw->GetHeight() + 1);
                mark->Color = color;
                mark->PenStyle = 0;
                mark->FillType = 1;
                makeMark(*mark, *sw);
                marks.push_back(std::move(mark));
            }
        }
        // Frames go with the lines into the drawing layer, while marks have a list of their own
        // that goes to the data layer.
        appendAll(list(psLines), frames);
        appendAll(list(psMarks), marks);
    }

    // Builds the string that tells which character positions have a cell. Later rules replace
    // earlier ones: first the division text, then the date pattern, then the number layout.
    void makeCellMasks()
    {
        for (auto& e : list(psFields)) {
            const TParseData& pd = *parseData(*e);
            // A mask is a string of a cell each, at most one per character.
            charge(2 * std::max(e->MaxChars, 30));
            if (!pd.Division.isEmpty())
                e->CellMask = divisionMask(pd.Division, e->MaxChars);
            if (pd.Presentation != 1 && pd.Presentation != 2)
                continue;
            // The mask follows the date format letter by letter. For dd-MM-yyyy positions 2 and 5
            // have no cell and the other eight have one.
            if (pd.Division.contains(QLatin1Char('~')) || e->DataType == 4) {
                QString mask;
                for (QChar c : std::as_const(e->DateFormat)) {
                    const QChar u = c.toUpper();
                    mask += u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y') ? kCell : kNoCell;
                }
                e->CellMask = mask;
            }
            if ((e->DataType == 1 || e->DataType == 2) && e->Alignment == kAlignRight) {
                // A right-aligned number has 30 positions counted from the right end. With 2
                // decimals index 27 is left without a cell for the separator, and 28 and 29 hold
                // the decimals. Decimals can be as large as 255, hence the test before indexing.
                QString mask(30, kCell);
                if (e->Decimals < 30)
                    mask[29 - e->Decimals] = kNoCell;
                e->CellMask = mask;
            }
        }
    }

    // Digit runs count cells, "-" and "/" stand for one separator position each.
    static QString divisionMask(const QString& division, int maxChars)
    {
        // For the division 3-2 and 6 characters the 3 moves to position 3, the dash blanks it, and
        // the 2 covers positions 4 and 5.
        QString mask(std::max(maxChars, 0), kCell);
        qint64 pos = 0;
        bool separated = false;
        for (qsizetype i = 0; i < division.size();) {
            const QChar c = division[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                qint64 n = 0;
                // The run is capped at 1001, just past the longest possible mask, so a long row of
                // digits cannot overflow and still lands behind the end.
                for (; i < division.size() && division[i] >= QLatin1Char('0') && division[i] <= QLatin1Char('9'); ++i)
                    n = std::min<qint64>(n * 10 + (division[i].unicode() - u'0'), kMaxCells + 1);
                pos += n;
                continue;
            }
            if (c == QLatin1Char('-') || c == QLatin1Char('/')) {
                // A separator behind the end of the mask writes nothing but still takes up its
                // position.
                if (pos < mask.size())
                    mask[pos] = QLatin1Char(' ');
                ++pos;
                separated = true;
            }
            ++i;
        }
        // A division without separators yields an empty mask, meaning that it makes no distinction
        // between cells.
        return separated ? mask : QString();
    }

    // Texts that share a paragraph and page with a switch become its description: they receive the
    // switch's full symbol among their hint fields. The hash avoids scanning all texts for each
    // switch, and its plain pointers hold because no list changes during this pass.
    void linkParagraphs()
    {
        QHash<QPair<QString, int>, QList<TSourceElement*>> texts;
        for (auto& t : list(psTexts))
            texts[qMakePair(t->Paragraph, t->Page)].append(t.get());
        for (auto& sw : list(psSwitches)) {
            // An empty paragraph or 0 means that the switch belongs to none; without this test it
            // would match all texts lacking one.
            if (sw->Paragraph.isEmpty() || sw->Paragraph == QLatin1StringView("0"))
                continue;
            const auto it = texts.constFind(qMakePair(sw->Paragraph, sw->Page));
            if (it == texts.constEnd())
                continue;
            for (TSourceElement* t : *it)
                addHintField(*t, FullSymbol(sw->Symbol, sw->SubSymbol));
        }
    }

    void appendInLayerOrder(TSourceElementList& elements)
    {
        const QString background = QStringLiteral("Tło");
        const QString data = QStringLiteral("Dane");
        const QString drawing = QStringLiteral("Rysunek");
        // Handed over together: added one by one, each would be sorted into the index.
        QList<TSourceElement*> ordered;
        // Starts at 1 because slot 0 belongs to no section. States outside the three groups keep
        // layer 0 and an empty layer name.
        for (int state = 1; state < kStateCount; ++state) {
            std::uint8_t layer = 0;
            QString name;
            if (state == psBackgrounds || state == psBackgroundPictures) {
                layer = 1;
                name = background;
            } else if (state >= psRectangles && state <= psTexts) {
                layer = 3;
                name = drawing;
            } else if (state == psFields || state == psSwitches || state == psMarks) {
                layer = 2;
                name = data;
            }
            for (auto& e : m_lists[state]) {
                // No pass that needs parse data may run after this point.
                e->ParseData.reset();
                e->LayerNumber = layer;
                e->LayerName = name;
                ordered.append(e.get());
            }
        }
        // The lists keep ownership until this call has returned and are released after it, so an
        // exception raised before the hand-over does not leak the elements.
        elements.AddElements(ordered);
        for (int state = 1; state < kStateCount; ++state)
            for (auto& e : m_lists[state])
                e.release();
    }

    const int m_pageNo;
    const TParseOptions& m_options;
    // Index of the line being read, used in messages; -1 outside reading.
    int m_line = -1;
    int m_state = 0;
    std::array<std::vector<ElementPtr>, kStateCount> m_lists;
    ElementPtr m_pending;                    // the element being filled, unless it is the document's
    std::unique_ptr<TSourceData> m_pendingData;  // the document element until it is stored
    // Target of the keys being read: the pending element, the document element, or null when the
    // section has none.
    TSourceElement* m_current = nullptr;
    // Set once by startData and kept to the end, also after the element has moved into a list.
    TSourceElement* m_data = nullptr;
    QList<TColor> m_colors;
    // Holds colour numbers. Slot 0 is unused, and an entry that was not given stays 0, which
    // colorOf turns into black.
    std::array<int, 5> m_defaultColor{};     // 1 lines, 2 fields, 3 texts, 4 comb lines
    int m_backgroundColor = 1;
    QString m_dateFormat = QStringLiteral("dd-MM-yyyy");
    QChar m_dateSeparator = QLatin1Char('-');
    QString m_timeFormat = QStringLiteral("hh:mm:ss");
    QChar m_timeSeparator = QLatin1Char(':');
    QString m_binName, m_binData;
    int m_binKind = 0;
    // Set at the start of Run, before anything is charged. It is not owned here.
    TLoadBudget* m_budget = nullptr;
    int m_combSeparators = 0;
};

} // namespace

// Sorting is switched on before the first entry is added, because Find relies on a sorted list.
// Owning the objects lets the list free the codes created here.
TKeysMan::TKeysMan(std::span<const TRKeys> Keys)
{
    SetSorted(true);
    SetOwnsObjects(true);
    for (const TRKeys& k : Keys)
        AddObject(QLatin1StringView(k.Key), new TKeyCode(k.Code));
}

// Returns 0 for an unknown text, which no section or key uses as its code. The cast relies on the
// constructor having stored TKeyCode objects, so other objects must not be added to this list.
int TKeysMan::CodeOf(const QString& Text) const
{
    int index = 0;
    if (!Find(Text, index))
        return 0;
    return static_cast<const TKeyCode*>(Objects(index))->Code;
}

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const TRKeys> DefinitionKeys()
{
    return kKeys;
}

// Built at the first call and shared from then on. C++ guarantees that a local static is
// initialised once even when threads call at the same time.
const TKeysMan& DefinitionKeysMan()
{
    static const TKeysMan keys(kKeys);
    return keys;
}

// Entry point for a single definition. Without lines or a target list it does nothing. The target
// is touched in the last step alone, so an error raised while reading or in a pass leaves Elements
// as it was.
void ParseDefinitionText(const TStringList* Lines, TSourceElementList* Elements, int PageNo,
                         const TParseOptions& Options)
{
    if (!Lines || !Elements)
        return;
    TDefinitionParser(PageNo, Options).Run(*Lines, *Elements);
}
