/*
 * Builds the text that says which pages go on which sheet and in what order. BuildPageOrder picks
 * one layout from Flags and gets a list with one bracketed text per sheet; splitPasses and
 * descending then reorder that list, and joinItems turns it into Text. Booklets are laid out as
 * half sheets first and paired into sheets afterwards.
 */
#include "foundation/UPageOrder.h"

#include <QStringList>

#include <algorithm>

namespace {
const QString kTurnOver = QStringLiteral("S");

// Slots of one sheet (mode 1) or one half (booklets), starting at page start;
// places past lastPage stay empty. 64-bit so that a range ending at INT_MAX
// cannot overflow.
QStringList pageSlots(qint64 start, int count, qint64 lastPage)
{
    QStringList slots;
    for (int i = 0; i < count; ++i)
        slots.append(start + i <= lastPage ? QString::number(start + i) : QString());
    return slots;
}

QString sheet(const QString& content)
{
    return QLatin1Char('[') + content + QLatin1Char(']');
}

QString sheet(const QString& left, const QString& right)
{
    return sheet(left + QLatin1Char(',') + right);
}

QStringList inOrderSheets(int n, qint64 firstPage, qint64 lastPage)
{
    QStringList sheets;
    for (qint64 s = firstPage; s <= lastPage; s += n)
        sheets.append(sheet(pageSlots(s, n, lastPage).join(QLatin1Char(','))));
    return sheets;
}

// Halves of a booklet sheet; a half made of pages begins with a blank.
QStringList bookletHalves(int n, qint64 firstPage, qint64 lastPage, int multiple)
{
    // BuildPageOrder lets only powers of two from 2 to 128 get here, so n is even and half is at
    // least 1; with 0 the loop below would not end.
    const int half = n / 2;
    QStringList halves;
    for (qint64 s = firstPage; s <= lastPage; s += half)
        halves.append(QLatin1Char(' ') + pageSlots(s, half, lastPage).join(QStringLiteral(", ")));
    const QString empty = QStringList(half, QString()).join(QStringLiteral(", "));
    while (halves.size() % multiple != 0)
        halves.append(empty);
    return halves;
}

QStringList oneSidedBooklet(int n, qint64 firstPage, qint64 lastPage)
{
    QStringList halves = bookletHalves(n, firstPage, lastPage, 2);
    QStringList sheets;
    if (halves.isEmpty())
        return sheets;
    // The first sheet folds around the whole booklet; on these sizes its
    // inner half lies upside down.
    QString first = halves.takeFirst();
    if (n == 4 || n == 16 || n == 64)
        first = AddPageAngle(180, first);
    // With 4 pages per sheet and pages 1..8 the halves are 1-2, 3-4, 5-6 and 7-8: this sheet is "[
    // 7, 8,A=180 1,A=180 2]" and the loop adds "[ 3, 4, 5, 6]".
    sheets.append(sheet(halves.takeLast(), first));
    while (!halves.isEmpty()) {
        // Taken in its own statement, because C++ does not fix the order in which two arguments
        // are evaluated.
        const QString left = halves.takeFirst();
        sheets.append(sheet(left, halves.takeFirst()));
    }
    return sheets;
}

QStringList twoSidedBooklet(int n, qint64 firstPage, qint64 lastPage)
{
    QStringList halves = bookletHalves(n, firstPage, lastPage, 4);
    QStringList sheets;
    // Pairs from the outside in, with the later pages left and right in turn: pages 1..8 at 2 per
    // sheet give "[ 8, 1]", "[ 2, 7]", "[ 6, 3]", "[ 4, 5]". Padding to a multiple of 4 halves
    // keeps the number of sheets even.
    for (int k = 1; !halves.isEmpty(); ++k) {
        const QString first = halves.takeFirst();
        const QString last = halves.takeLast();
        sheets.append(k % 2 == 1 ? sheet(last, first) : sheet(first, last));
    }
    return sheets;
}

// Sheets at even positions, "S", then those at odd positions (reversed on request).
QStringList splitPasses(const QStringList& sheets, bool reverseSecond)
{
    QStringList first, second;
    for (qsizetype i = 0; i < sheets.size(); ++i)
        (i % 2 == 0 ? first : second).append(sheets[i]);
    if (reverseSecond)
        std::reverse(second.begin(), second.end());
    return first << kTurnOver << second;
}

QStringList descending(QStringList items)
{
    // No sheet can be taken for the mark, since sheet texts start with a bracket. Each pass is
    // reversed on its own: 1,3,S,2,4 becomes 3,1,S,4,2.
    const qsizetype turn = items.indexOf(kTurnOver);
    if (turn < 0) {
        std::reverse(items.begin(), items.end());
    } else {
        std::reverse(items.begin(), items.begin() + turn);
        std::reverse(items.begin() + turn + 1, items.end());
    }
    return items;
}

QString joinItems(const QStringList& items)
{
    QString text;
    for (const QString& item : items) {
        // A blank, not a comma, follows the mark, as in "[1],[3],S [2],[4]".
        if (text.endsWith(kTurnOver))
            text += QLatin1Char(' ');
        else if (!text.isEmpty())
            text += QLatin1Char(',');
        text += item;
    }
    return text;
}

bool isBookletSize(int n)
{
    return n <= 128 && (n & (n - 1)) == 0;
}
}

QString AddPageAngle(int Angle, const QString& Items)
{
    const QString prefix = QStringLiteral("A=%1 ").arg(Angle);
    QStringList marked;
    for (const QString& item : Items.split(QLatin1Char(',')))
        marked.append(prefix + item.trimmed());
    return marked.join(QLatin1Char(','));
}

void BuildPageOrder(quint16 PagesPerSheet, quint8 Flags, int FirstPage, QString& Text, int LastPage)
{
    const int n = PagesPerSheet;
    Text.clear();
    if (n == 0) {
        Text = QStringLiteral("-1");
        return;
    }
    const bool booklet = !(Flags & 1) && (Flags & (2 | 4));
    if (booklet && !isBookletSize(n)) {
        Text = QStringLiteral("-1");
        return;
    }
    if (booklet && n == 1) {
        Text = QStringLiteral("-2");
        return;
    }

    QStringList items;
    if (Flags & 1)
        items = inOrderSheets(n, FirstPage, LastPage);
    else if (Flags & 2)
        items = oneSidedBooklet(n, FirstPage, LastPage);
    else if (Flags & 4)
        items = twoSidedBooklet(n, FirstPage, LastPage);
    else
        return;

    if (Flags & 8)
        items = splitPasses(items, false);
    else if (Flags & 16)
        items = splitPasses(items, true);
    if (Flags & 32)
        items = descending(items);
    Text = joinItems(items);
}
