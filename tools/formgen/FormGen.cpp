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
#include <optional>

#include "foundation/UF3I.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace FormGen {
namespace {

// Text heights in definition units; a label's font follows its height.
constexpr int kCaptionHeight = 24;
constexpr int kNumberHeight = 22;
constexpr int kNoteHeight = 28;
constexpr int kNoteStep = 34;
constexpr int kSectionTextHeight = 34;
constexpr int kValueHeight = 40;
constexpr int kSwitchBox = 36;
constexpr int kSwitchStep = 44;
constexpr int kBottom = kSheetHeight - kMargin;
constexpr int kPrintableWidth = kSheetWidth - 2 * kMargin;

// Texts of a page spread over the width of their element, so an element must
// be as wide as its text. Arial is measured through its metric twin, the face
// the program draws with; a label squeezes what still does not fit.
int textWidth(const QString& Text, int Height, bool Bold = false)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return (int(Text.size()) * Height * 52 + 99) / 100;
    static const auto metrics = [](bool bold) {
        QFont font(u"Liberation Sans"_s);
        font.setPixelSize(1000);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        return QFontMetricsF(font);
    };
    static const QFontMetricsF regular = metrics(false);
    static const QFontMetricsF bold = metrics(true);
    const QFontMetricsF& m = Bold ? bold : regular;
    const qreal cell = m.ascent() + m.descent();
    return int(std::ceil(m.horizontalAdvance(Text) * Height / cell)) + 1;
}

int columnX(int Column)
{
    return kMargin + (Column * kPrintableWidth + kColumns / 2) / kColumns;
}

const QRegularExpression& symbolPattern()
{
    static const QRegularExpression re(u"^[A-Za-z0-9_]+$"_s);
    return re;
}

struct Options {
    QMap<QString, QString> Values;   // a flag has an empty value
    bool has(const QString& Key) const { return Values.contains(Key); }
    QString value(const QString& Key) const { return Values.value(Key); }
};

// The parts of the date a date field shows (SKLADDATY bits: 1 year, 2 month,
// 4 day; 0 the whole date) and how many digits of the year.
struct DateParts {
    int Parts = 0;
    int YearLength = 0;
};

struct Row {
    bool Open = false;
    int Top = 0;
    int Height = 0;
    int Used = 0;   // columns
};

class Generator {
public:
    Generator(const QString& FileName) : m_fileName(FileName) {}

    TGeneratedForm run(const QString& Source);

private:
    [[noreturn]] void fail(const QString& Reason) const
    {
        throw EQORError(u"%1:%2: %3"_s.arg(m_fileName).arg(m_line).arg(Reason));
    }

    QStringList splitParts(const QString& Line) const;
    Options takeOptions(const QStringList& Parts, int Fixed, const QSet<QString>& Allowed,
                        const QSet<QString>& Flags) const;
    int intValue(const QString& Text, const QString& What, int Min, int Max) const;
    int optionInt(const Options& O, const QString& Key, int Default, int Min, int Max) const;
    QString encodable(const QString& Text) const;
    void expectParts(const QStringList& Parts, int Min, const QString& Item) const;
    // The same, for an item that takes no options.
    void expectOnlyParts(const QStringList& Parts, int Count, const QString& Item) const;

    DateParts dateParts(const Options& O, bool IsDate, int CombCells) const;
    void needPage() const;
    void advance(int Height);
    int rowHeight(const Options& O) const { return optionInt(O, u"h"_s, 1, 1, 36) * kGridRow; }
    // Left and right edge of the next Cols columns of the current row.
    std::pair<int, int> takeCells(int Cols);
    void claim(const QString& Key, QChar Kind);

    void itemForm(const QStringList& Parts);
    void itemAlias(const QStringList& Parts);
    void itemHelp(const QStringList& Parts);
    void itemPage(const QStringList& Parts);
    void itemTitle(const QStringList& Parts);
    void itemSection(const QStringList& Parts);
    void itemNote(const QStringList& Parts);
    void itemRow(const QStringList& Parts);
    void itemField(const QStringList& Parts, bool Hidden);
    void itemSwitch(const QStringList& Parts);
    void itemGap(const QStringList& Parts);

    void rect(int X1, int Y1, int X2, int Y2, int Width, std::optional<int> Fill);
    void line(int X1, int Y1, int X2, int Y2, int Width);
    void text(int X1, int Y1, int X2, int Y2, const QString& Caption, int Align, int Weight,
              const QString& HintSymbol = QString());
    // Caption lines that fit Width, at most MaxLines; the last takes the rest.
    static QStringList wrap(const QString& Text, int Width, int Height, int MaxLines);
    void cellHead(int X1, int Top, int X2, int Bottom, const QString& Number, const QString& Caption,
                  const QString& HintSymbol);

    QString m_fileName;
    int m_line = 0;
    QString m_symbol, m_title, m_shortTitle;
    QStringList m_aliases;
    QString m_help;
    QString m_topicPrefix;
    QStringList m_shownSymbols;   // in source order, each once
    QStringList m_body;
    int m_page = 0;
    int m_y = kMargin;
    Row m_row;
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
    QStringList parts = work.split(u" | "_s);
    for (QString& p : parts) {
        p = p.trimmed();
        p.replace(hold, u'|');
    }
    return parts;
}

void Generator::expectParts(const QStringList& Parts, int Min, const QString& Item) const
{
    if (Parts.size() < Min + 1)
        fail(u"element \"%1\" wymaga %2 części"_s.arg(Item).arg(Min));
    for (int i = 1; i <= Min; ++i)
        if (Parts[i].isEmpty())
            fail(u"element \"%1\": pusta część %2"_s.arg(Item).arg(i));
}

void Generator::expectOnlyParts(const QStringList& Parts, int Count, const QString& Item) const
{
    expectParts(Parts, Count, Item);
    if (Parts.size() > Count + 1)
        fail(u"element \"%1\" nie ma opcji"_s.arg(Item));
}

Options Generator::takeOptions(const QStringList& Parts, int Fixed, const QSet<QString>& Allowed,
                               const QSet<QString>& Flags) const
{
    Options o;
    for (int i = Fixed + 1; i < Parts.size(); ++i) {
        // Several options may share one part, separated by blanks.
        for (const QString& word : Parts[i].split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = word.indexOf(u'=');
            const QString key = eq < 0 ? word : word.left(eq);
            const QString value = eq < 0 ? QString() : word.mid(eq + 1);
            if (!Allowed.contains(key) && !Flags.contains(key))
                fail(u"nieznana opcja \"%1\""_s.arg(word));
            if (Flags.contains(key) && eq >= 0)
                fail(u"opcja \"%1\" nie przyjmuje wartości"_s.arg(key));
            if (Allowed.contains(key) && (eq < 0 || value.isEmpty()))
                fail(u"opcja \"%1\" wymaga wartości"_s.arg(key));
            if (o.has(key))
                fail(u"opcja \"%1\" podana dwa razy"_s.arg(key));
            o.Values.insert(key, value);
        }
    }
    return o;
}

int Generator::intValue(const QString& Text, const QString& What, int Min, int Max) const
{
    bool ok = false;
    const int v = Text.toInt(&ok);
    if (!ok || v < Min || v > Max)
        fail(u"%1: \"%2\" nie jest liczbą całkowitą od %3 do %4"_s.arg(What, Text).arg(Min).arg(Max));
    return v;
}

int Generator::optionInt(const Options& O, const QString& Key, int Default, int Min, int Max) const
{
    return O.has(Key) ? intValue(O.value(Key), Key, Min, Max) : Default;
}

// Definitions are stored in Windows-1250: a character outside it would turn into "?".
QString Generator::encodable(const QString& Text) const
{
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
        static const int bits[] = {4, 2, 1};
        qsizetype last = -1;
        for (const QString& word : O.value(u"parts"_s).split(u'-')) {
            const qsizetype i = order.indexOf(word);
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
        d.YearLength = 4;
    }
    // A comb holds the date one character to a cell, separators included.
    if (IsDate && CombCells > 0) {
        const int parts = d.Parts == 0 ? 7 : d.Parts;
        const int year = d.Parts == 0 ? 4 : d.YearLength;
        const int length = (parts & 4 ? 3 : 0) + (parts & 2 ? 3 : 0) + (parts & 1 ? year + 1 : 0) - 1;
        if (CombCells != length)
            fail(u"pole daty w kratkach wymaga max=%1"_s.arg(length));
    }
    return d;
}

void Generator::needPage() const
{
    if (m_page == 0)
        fail(u"brak elementu \"page\" przed pierwszym elementem strony"_s);
}

void Generator::advance(int Height)
{
    needPage();
    m_row.Open = false;
    if (m_y + Height > kBottom)
        fail(u"strona %1 wychodzi poza dolny margines (%2 > %3)"_s.arg(m_page).arg(m_y + Height).arg(kBottom));
    m_y += Height;
}

std::pair<int, int> Generator::takeCells(int Cols)
{
    if (!m_row.Open) {
        // A cell with no row before it starts a row of the default height.
        const int top = m_y;
        advance(kGridRow);
        m_row = Row{true, top, kGridRow, 0};
    }
    if (m_row.Used + Cols > kColumns)
        fail(u"wiersz szerszy niż %1 kolumn (%2)"_s.arg(kColumns).arg(m_row.Used + Cols));
    const int x1 = columnX(m_row.Used);
    m_row.Used += Cols;
    return {x1, columnX(m_row.Used)};
}

void Generator::claim(const QString& Key, QChar Kind)
{
    const auto it = m_keys.constFind(Key);
    // Several switch items may share a group; a field never shares a number.
    if (it != m_keys.constEnd() && !(Kind == u'S' && it.value() == u'S' && !Key.contains(u'/')))
        fail(u"powtórzony numer pola \"%1\""_s.arg(Key));
    m_keys.insert(Key, Kind);
}

// ---------------------------------------------------------------- emitting

void Generator::rect(int X1, int Y1, int X2, int Y2, int Width, std::optional<int> Fill)
{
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
    m_body << u"[KRESKA]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=%1"_s.arg(X1) << u"P1.Y=%1"_s.arg(Y1)
           << u"P2.X=%1"_s.arg(X2) << u"P2.Y=%1"_s.arg(Y2) << u"GR=%1"_s.arg(Width) << u"NRKOLORU=0"_s;
}

void Generator::text(int X1, int Y1, int X2, int Y2, const QString& Caption, int Align, int Weight,
                     const QString& HintSymbol)
{
    // X1..X2 is the room the text may take; the element is only as wide as the text.
    const int room = X2 - X1 + 1;
    const int width = std::min(room, textWidth(Caption, Y2 - Y1 + 1, Weight >= 600));
    const int x = Align == 1 ? X1 + (room - width) / 2 : Align == 2 ? X2 - width + 1 : X1;
    m_body << u"[NAPIS]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=%1"_s.arg(x) << u"P1.Y=%1"_s.arg(Y1)
           << u"SZER=%1"_s.arg(width) << u"WYS=%1"_s.arg(Y2 - Y1 + 1) << u"NAPIS="_s + Caption
           << u"WYR=%1"_s.arg(Align);
    if (Weight)
        m_body << u"GR=%1"_s.arg(Weight);
    if (!HintSymbol.isEmpty())
        m_body << u"POLA="_s + HintSymbol;
}

QStringList Generator::wrap(const QString& Text, int Width, int Height, int MaxLines)
{
    const QStringList words = Text.split(u' ', Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (int i = 0; i < words.size(); ++i) {
        const QString next = current.isEmpty() ? words[i] : current + u' ' + words[i];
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

void Generator::cellHead(int X1, int Top, int X2, int Bottom, const QString& Number, const QString& Caption,
                         const QString& HintSymbol)
{
    int x = X1 + 8;
    if (!Number.isEmpty()) {
        const QString n = Number + u'.';
        const int w = textWidth(n, kNumberHeight, true);
        text(x, Top + 4, x + w, Top + 4 + kNumberHeight - 1, n, 0, 700);
        x += w + 8;
    }
    if (Caption.isEmpty())
        return;
    const int maxLines = std::max(1, (Bottom - Top - 8) / kCaptionHeight);
    const QStringList lines = wrap(Caption, X2 - 6 - x, kCaptionHeight, maxLines);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = Top + 3 + i * kCaptionHeight;
        text(x, y, X2 - 6, y + kCaptionHeight - 1, lines[i], 0, 0, HintSymbol);
    }
}

// ---------------------------------------------------------------- items

void Generator::itemForm(const QStringList& Parts)
{
    expectOnlyParts(Parts, 3, u"form"_s);
    if (!m_symbol.isEmpty())
        fail(u"drugi element \"form\""_s);
    if (!symbolPattern().match(Parts[1]).hasMatch())
        fail(u"niewłaściwy symbol formularza \"%1\""_s.arg(Parts[1]));
    const QString base = QFileInfo(m_fileName).completeBaseName();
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

void Generator::itemPage(const QStringList& Parts)
{
    if (Parts.size() > 1)
        fail(u"element \"page\" nie ma części ani opcji"_s);
    if (m_symbol.isEmpty())
        fail(u"brak elementu \"form\" przed pierwszą stroną"_s);
    ++m_page;
    m_y = kMargin;
    m_row = Row();
    m_body << u"[KARTKA]"_s << u"NRSTR=%1"_s.arg(m_page) << u"P1.X=0"_s << u"P1.Y=0"_s
           << u"SZER=%1"_s.arg(kSheetWidth) << u"WYS=%1"_s.arg(kSheetHeight);
}

void Generator::itemTitle(const QStringList& Parts)
{
    expectParts(Parts, 1, u"title"_s);
    const Options o = takeOptions(Parts, 1, {u"size"_s, u"h"_s}, {});
    const int size = optionInt(o, u"size"_s, 14, 4, 72);
    const int top = m_y;
    const int height = rowHeight(o);
    advance(height);
    // Points to 0.1 mm, with room for the accents above capitals.
    const int textHeight = std::min(height, (size * 3528 * 12 / 10 + 500) / 1000);
    const int y = top + (height - textHeight) / 2;
    text(kMargin, y, kSheetWidth - kMargin - 1, y + textHeight - 1, encodable(Parts[1]), 1, 700);
}

void Generator::itemSection(const QStringList& Parts)
{
    expectParts(Parts, 1, u"section"_s);
    takeOptions(Parts, 1, {}, {});
    const int top = m_y;
    advance(kGridRow);
    const int x2 = kSheetWidth - kMargin - 1;
    const int bottom = top + kGridRow - 1;
    rect(kMargin, top, x2, bottom, 2, 2);
    line(kMargin, top, x2, top, 6);
    const int y = top + (kGridRow - kSectionTextHeight) / 2;
    text(kMargin + 10, y, x2 - 10, y + kSectionTextHeight - 1, encodable(Parts[1]), 0, 700);
}

void Generator::itemNote(const QStringList& Parts)
{
    expectParts(Parts, 1, u"note"_s);
    const Options o = takeOptions(Parts, 1, {u"h"_s}, {});
    const int top = m_y;
    const int height = rowHeight(o);
    advance(height);
    const int x1 = kMargin + 10;
    const int x2 = kSheetWidth - kMargin - 11;
    const int maxLines = std::max(1, (height - 4) / kNoteStep);
    const QStringList lines = wrap(encodable(Parts[1]), x2 - x1, kNoteHeight, maxLines);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = top + 4 + i * kNoteStep;
        text(x1, y, x2, y + kNoteHeight - 1, lines[i], 0, 0);
    }
}

void Generator::itemRow(const QStringList& Parts)
{
    const Options o = takeOptions(Parts, 0, {u"h"_s}, {});
    const int top = m_y;
    const int height = rowHeight(o);
    advance(height);
    m_row = Row{true, top, height, 0};
}

void Generator::itemGap(const QStringList& Parts)
{
    expectParts(Parts, 1, u"gap"_s);
    takeOptions(Parts, 1, {}, {});
    needPage();
    takeCells(intValue(Parts[1], u"kolumny"_s, 1, kColumns));
}

void Generator::itemField(const QStringList& Parts, bool Hidden)
{
    const QString item = Hidden ? u"hidden"_s : u"field"_s;
    const int fixed = Hidden ? 2 : 4;
    expectParts(Parts, fixed, item);
    const Options o = takeOptions(Parts, fixed,
                                  {u"dec"_s, u"round"_s, u"max"_s, u"div"_s, u"id"_s, u"nrtx"_s, u"align"_s, u"lines"_s,
                                   u"parts"_s, u"yearlen"_s},
                                  {u"comb"_s, u"ro"_s, u"nonum"_s});
    needPage();

    const QString nr = Parts[1];
    const qsizetype slash = nr.indexOf(u'/');
    const QString symbol = slash < 0 ? nr : nr.left(slash);
    const QString sub = slash < 0 ? QString() : nr.mid(slash + 1);
    if (!symbolPattern().match(symbol).hasMatch() || (slash >= 0 && !symbolPattern().match(sub).hasMatch()))
        fail(u"niewłaściwy numer pola \"%1\""_s.arg(nr));
    if (!Hidden && !m_shownSymbols.contains(symbol))
        m_shownSymbols << symbol;

    static const QStringList kinds{u"text"_s, u"amount"_s, u"number"_s, u"integer"_s, u"date"_s};
    const int kind = int(kinds.indexOf(Parts[2]));
    if (kind < 0)
        fail(u"nieznany rodzaj pola \"%1\""_s.arg(Parts[2]));

    const bool numeric = kind == 1 || kind == 2;
    if (o.has(u"dec"_s) && !numeric)
        fail(u"opcja \"dec\" tylko dla pól amount i number"_s);
    const int dec = optionInt(o, u"dec"_s, 2, 0, 9);
    QString round;
    if (o.has(u"round"_s)) {
        static const QRegularExpression re(u"^[0-9]+(\\.[0-9]+)?$"_s);
        round = o.value(u"round"_s);
        if (!re.match(round).hasMatch() || round.toDouble() <= 0)
            fail(u"niewłaściwa jednostka zaokrąglenia \"%1\""_s.arg(round));
        if (!numeric)
            fail(u"opcja \"round\" tylko dla pól amount i number"_s);
    }
    const int max = optionInt(o, u"max"_s, 0, 1, 1000);
    const bool comb = o.has(u"comb"_s);
    if (comb && max == 0)
        fail(u"opcja \"comb\" wymaga \"max\""_s);
    const QString div = o.value(u"div"_s);
    if (!div.isEmpty()) {
        static const QRegularExpression re(u"^[0-9]+([-/][0-9]+)*$"_s);
        if (!comb || !re.match(div).hasMatch())
            fail(u"opcja \"div\" wymaga \"comb\" i postaci np. 2-3"_s);
        int positions = 0;
        for (const QString& run : div.split(QRegularExpression(u"[-/]"_s)))
            positions += run.toInt() + 1;
        if (positions - 1 != max)
            fail(u"podział \"%1\" obejmuje %2 pozycji, a max=%3"_s.arg(div).arg(positions - 1).arg(max));
    }
    // Link names: the engine reads at most two (SYMBOL1, SYMBOL2) as one comma text.
    const QStringList links = o.has(u"id"_s) ? o.value(u"id"_s).split(u',') : QStringList();
    static const QRegularExpression idRe(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (links.size() > 2)
        fail(u"opcja \"id\" przyjmuje najwyżej dwie nazwy"_s);
    for (const QString& link : links)
        if (!idRe.match(link).hasMatch())
            fail(u"niewłaściwa nazwa \"id\": \"%1\""_s.arg(link));
    const DateParts date = dateParts(o, kind == 4, comb ? max : 0);
    const QString nrtx = o.has(u"nrtx"_s) ? encodable(o.value(u"nrtx"_s)) : symbol;
    int align = numeric || kind == 3 ? 2 : 0;
    if (o.has(u"align"_s)) {
        static const QStringList aligns{u"left"_s, u"center"_s, u"right"_s};
        align = int(aligns.indexOf(o.value(u"align"_s)));
        if (align < 0)
            fail(u"niewłaściwe wyrównanie \"%1\""_s.arg(o.value(u"align"_s)));
    }
    const int lines = optionInt(o, u"lines"_s, 0, 1, 50);

    claim(sub.isEmpty() ? symbol : symbol + u'/' + sub, u'F');

    int x1 = 0, y1 = 0, x2 = 9, y2 = 9;
    if (!Hidden) {
        const auto [left, right] = takeCells(intValue(Parts[3], u"kolumny"_s, 1, kColumns));
        const int top = m_row.Top;
        const int bottom = m_row.Top + m_row.Height - 1;
        rect(left, top, right - 1, bottom, 2, std::nullopt);
        const int valueHeight = std::min(kValueHeight * std::max(1, lines), m_row.Height - 34);
        x1 = left + 6;
        x2 = right - 7;
        y2 = bottom - 6;
        y1 = y2 - std::max(valueHeight, 24) + 1;
        const bool numericSymbol = !symbol.isEmpty() && std::all_of(symbol.cbegin(), symbol.cend(), [](QChar c) {
            return c.isDigit();
        });
        const bool printNumber = !o.has(u"nonum"_s) && (o.has(u"nrtx"_s) || numericSymbol);
        cellHead(left, top, right - 1, y1 - 2, printNumber ? nrtx : QString(),
                 encodable(Parts[4]), numericSymbol && sub.isEmpty() ? symbol : QString());
        if (comb)
            rect(x1, y1, x2, y2, 2, std::nullopt);
    }

    m_body << u"[POLE]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + symbol;
    if (!sub.isEmpty())
        m_body << u"NRPRZEL="_s + sub;
    m_body << u"NRTX="_s + (o.has(u"ro"_s) ? u"-"_s : QString()) + nrtx << u"TYPPOLA=%1"_s.arg(kind);
    if (numeric)
        m_body << u"DOKL=%1"_s.arg(dec);
    if (!round.isEmpty())
        m_body << u"ZAOKR="_s + round;
    if (max > 0)
        m_body << u"MAXZNAKOW=%1"_s.arg(max);
    if (comb)
        m_body << u"CZYROWNO=1"_s << u"GRKRATKI=2"_s;
    if (!div.isEmpty())
        m_body << u"PODZ="_s + div;
    if (lines > 0)
        m_body << u"MAXLINII=%1"_s.arg(lines);
    if (date.Parts != 0)
        m_body << u"SKLADDATY=%1"_s.arg(date.Parts);
    if (date.YearLength != 0)
        m_body << u"DLROKU=%1"_s.arg(date.YearLength);
    if (!links.isEmpty())
        m_body << u"SYMBOL1="_s + links[0];
    if (links.size() > 1)
        m_body << u"SYMBOL2="_s + links[1];
    if (Hidden)
        m_body << u"UKRYTE=1"_s;
    m_body << u"WYR=%1"_s.arg(align) << u"P1.X=%1"_s.arg(x1)
           << u"P1.Y=%1"_s.arg(y1) << u"SZER=%1"_s.arg(x2 - x1 + 1) << u"WYS=%1"_s.arg(y2 - y1 + 1);
}

void Generator::itemSwitch(const QStringList& Parts)
{
    expectParts(Parts, 4, u"switch"_s);
    const Options o = takeOptions(Parts, 4, {u"nrtx"_s}, {u"excl"_s});
    needPage();
    const QString symbol = Parts[1];
    if (!symbolPattern().match(symbol).hasMatch())
        fail(u"niewłaściwy numer przełącznika \"%1\""_s.arg(symbol));
    if (!m_shownSymbols.contains(symbol))
        m_shownSymbols << symbol;
    const int cols = intValue(Parts[2], u"kolumny"_s, 1, kColumns);
    QList<QPair<QString, QString>> subs;
    for (const QString& option : Parts[4].split(u';')) {
        const QString t = option.trimmed();
        const qsizetype colon = t.indexOf(u':');
        const QString sub = colon < 0 ? t : t.left(colon).trimmed();
        if (colon < 0 || !symbolPattern().match(sub).hasMatch())
            fail(u"niewłaściwa opcja przełącznika \"%1\" (oczekiwano <numer>:<etykieta>)"_s.arg(t));
        subs << qMakePair(sub, encodable(t.mid(colon + 1).trimmed()));
    }
    claim(symbol, u'S');
    for (const auto& s : std::as_const(subs))
        claim(symbol + u'/' + s.first, u'S');
    const QString nrtx = o.has(u"nrtx"_s) ? encodable(o.value(u"nrtx"_s)) : symbol;

    const auto [left, right] = takeCells(cols);
    const int top = m_row.Top;
    const int bottom = m_row.Top + m_row.Height - 1;
    rect(left, top, right - 1, bottom, 2, std::nullopt);
    const QString caption = encodable(Parts[3]);
    cellHead(left, top, right - 1, top + 34, nrtx, caption, QString());

    // Options share the lines below the caption, as many to a line as needed.
    const int firstY = top + (caption.isEmpty() ? 8 : 36);
    const int lineCount = std::max(1, (bottom - 4 - firstY + 1) / kSwitchStep);
    const int perLine = int((subs.size() + lineCount - 1) / lineCount);
    const int slot = (right - left - 12) / std::max(1, perLine);
    for (int i = 0; i < subs.size(); ++i) {
        const int x = left + 10 + (i % perLine) * slot;
        const int y = firstY + (i / perLine) * kSwitchStep;
        m_body << u"[PRZELACZNIK]"_s << u"NRSTR=%1"_s.arg(m_page) << u"NRP="_s + symbol
               << u"NRPRZEL="_s + subs[i].first << u"NRTX="_s + nrtx
               << u"TYP=%1"_s.arg(o.has(u"excl"_s) ? 0 : 1) << u"P1.X=%1"_s.arg(x) << u"P1.Y=%1"_s.arg(y)
               << u"SZER=%1"_s.arg(kSwitchBox) << u"WYS=%1"_s.arg(kSwitchBox);
        if (!subs[i].second.isEmpty()) {
            const int tx = x + kSwitchBox + 10;
            const int ty = y + (kSwitchBox - kCaptionHeight) / 2;
            text(tx, ty, x + slot - 8, ty + kCaptionHeight - 1, subs[i].second, 0, 0);
        }
    }
}

TGeneratedForm Generator::run(const QString& Source)
{
    const QStringList lines = Source.split(u'\n');
    using Handler = void (Generator::*)(const QStringList&);
    static const QHash<QString, Handler> handlers{
        {u"form"_s, &Generator::itemForm},       {u"alias"_s, &Generator::itemAlias},
        {u"help"_s, &Generator::itemHelp},       {u"page"_s, &Generator::itemPage},
        {u"title"_s, &Generator::itemTitle},     {u"section"_s, &Generator::itemSection},
        {u"note"_s, &Generator::itemNote},       {u"row"_s, &Generator::itemRow},
        {u"switch"_s, &Generator::itemSwitch},   {u"gap"_s, &Generator::itemGap},
    };
    for (m_line = 1; m_line <= lines.size(); ++m_line) {
        QString l = lines[m_line - 1];
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        const QStringList parts = splitParts(t);
        const QString item = parts.first();
        if (item == u"field"_s || item == u"hidden"_s) {
            itemField(parts, item == u"hidden"_s);
            continue;
        }
        const auto it = handlers.constFind(item);
        if (it == handlers.constEnd())
            fail(u"nieznany element \"%1\""_s.arg(item));
        (this->*it.value())(parts);
    }
    --m_line;
    if (m_symbol.isEmpty())
        fail(u"brak elementu \"form\""_s);
    if (m_page == 0)
        fail(u"formularz nie ma żadnej strony"_s);

    TGeneratedForm out;
    out.Symbol = m_symbol;
    out.Lines << u"[OPIS]"_s << u"SYMBOL="_s + m_symbol << u"OPIS="_s + m_title << u"OPISK="_s + m_shortTitle;
    if (!m_aliases.isEmpty())
        out.Lines << u"[ZESTAW]"_s << m_aliases;
    if (!m_help.isEmpty())
        out.Lines << u"[HELPINDEX]"_s << u"NPL="_s + m_help;
    if (!m_help.isEmpty() && !m_topicPrefix.isEmpty())
        for (const QString& symbol : m_shownSymbols)
            out.Lines << symbol + u'=' + m_topicPrefix + symbol;
    out.Lines << m_body;
    return out;
}

}   // namespace

TGeneratedForm GenerateDefinition(const QString& SourceText, const QString& FileName)
{
    Generator g(FileName);
    return g.run(SourceText);
}

void WriteDefinitionContainer(const TGeneratedForm& Form, const QDate& Date, const QString& FileName)
{
    // The container's identifier is made from the clock: fixing it keeps a
    // rebuild byte for byte the same.
    struct FixedClock {
        explicit FixedClock(const QDate& D) { Clock::setFixed(QDateTime(D, QTime(0, 0))); }
        ~FixedClock() { Clock::setFixed(QDateTime()); }
    } fixedClock(Date);
    QString text;
    for (const QString& line : Form.Lines)
        text += line + u"\r\n"_s;
    TF3IFile f3i(FileName, true);
    f3i.WriteRecord(QByteArray(".INF_V_1.0.0#S=") + Codec1250::fromUnicode(Form.Symbol) + "##\n", false, QString(),
                    true, u"INF_"_s + Form.Symbol);
    const QByteArray header = ".DIG_V_1.0.0#U=0#D=" + Date.toString(u"yyyy-MM-dd"_s).toLatin1() + "##\n";
    f3i.WriteRecord(header + Codec1250::fromUnicode(text), true, u"C"_s, true, Form.Symbol);
    if (!f3i.SaveToDisk())
        throw EQORError(u"Nie można zapisać pliku \"%1\" !"_s.arg(FileName));
}

}
