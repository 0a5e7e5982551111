/*
 * Collects free-standing helpers for deferred object clean-up, text, rounding, paths and file
 * search, mail and web addresses, version strings, Qt properties and the command line. State that
 * changes between calls sits in three function-local statics: the list of objects to free, the
 * counter behind unique names, and the parameter list. Objects handed to the free list stay alive
 * until FreeAutoFreeList runs, called directly or at process exit, and a prologue step must be set
 * before that to take part. The parameter list fills itself on first use once the application
 * object exists, unless SetParamList has supplied it; the switch look-ups all read from it.
 */
#include "foundation/UQORUtils.h"

#include <limits>

#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/ShellServices.h"
#include "platform/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {
struct AutoFreeList {
    std::vector<std::unique_ptr<TObject>> objects;
    std::function<void()> prologue;
    void freeAll()
    {
        // The prologue is emptied before it runs, so one setting runs once at most, even if the
        // step itself leads back into freeAll.
        if (const auto step = std::exchange(prologue, {})) {
            try {
                step();
            } catch (...) {
                // The objects below are freed, and so saved, all the same.
            }
        }
        // An object freed here may add another one; take the list first.
        while (!objects.empty()) {
            // Objects added while this batch is being freed land in the emptied member list, not
            // in the vector being walked, and the outer loop picks them up on its next turn.
            auto batch = std::move(objects);
            objects.clear();
            for (auto& o : batch)
                o.reset();
        }
    }
};

// Never destroyed, so that an object freed at exit may still add one; freed from an exit
// handler when main did not free it (the process ended through exit()).
AutoFreeList& autoFreeList()
{
    // The exit handler is registered together with the first use of the list. After an explicit
    // FreeAutoFreeList the handler still runs, and then frees only what was added since.
    static AutoFreeList* const list = [] {
        auto* made = new AutoFreeList;
        std::atexit(FreeAutoFreeList);
        return made;
    }();
    return *list;
}
}

// Takes ownership: the caller must not delete the object afterwards, nor add it twice, since each
// entry deletes its pointer. Null is ignored.
void AddToAutoFreeList(TObject* object)
{
    if (object)
        autoFreeList().objects.emplace_back(object);
}

void FreeAutoFreeList()
{
    autoFreeList().freeAll();
}

// Replaces a step set earlier; an empty function cancels it.
void SetAutoFreeListPrologue(std::function<void()> Step)
{
    autoFreeList().prologue = std::move(Step);
}

void Abort()
{
    throw EAbort();
}

// The most specific types are tested first: EQORError carries its own QString, and running out of
// memory gets a readable sentence. For everything else what() is read as text in the local 8-bit
// encoding.
QString ExceptionMessageText(const std::exception& E)
{
    if (const auto* qor = dynamic_cast<const EQORError*>(&E))
        return qor->text();
    if (dynamic_cast<const std::bad_alloc*>(&E))
        return QStringLiteral("Za mało pamięci, aby wykonać tę operację.");
    return QString::fromLocal8Bit(E.what());
}

// --- Names and texts ---------------------------------------------------------

QString MakeUniqueName()
{
    // The atomic counter keeps names apart within the process, even between threads or within one
    // clock tick; the process id and the time keep them apart from those of other runs.
    static std::atomic<qint64> counter{1};
    const qint64 n = counter.fetch_add(1);
    const QString when = QString::number(DateTimeSerial::fromDateTime(Clock::now()), 'f', 10);
    return QString::number(QCoreApplication::applicationPid()) + u'-' + when.rightJustified(10, u' ') + u'-'
        + QString::number(n);
}

QString MakeUniqueTempFileName(const QString& Ext)
{
    return PrivateTempDir::newFilePath(MakeUniqueName() + u'-', Ext, true);
}

// Splits at the first "=", as ValueOfPair does: "a=b=c" gives the name "a" and the value "b=c".
// Without "=" the whole text is the name and the value is empty.
QString NameOfPair(const QString& Text)
{
    const qsizetype i = Text.indexOf(u'=');
    return i < 0 ? Text : Text.left(i);
}

QString ValueOfPair(const QString& Text)
{
    const qsizetype i = Text.indexOf(u'=');
    return i < 0 ? QString() : Text.mid(i + 1);
}

// Text already as long as Width or longer comes back whole, never cut.
QString PadLeft(QChar Ch, const QString& Text, int Width)
{
    return Text.rightJustified(Width, Ch);
}

QString ZeroPad(const QString& Text, int Width)
{
    return PadLeft(u'0', Text, Width);
}

// Reads a leading number and ignores what follows: "12abc" gives 12, "abc" gives 0. There is no
// error signal; TryStrToInt is the strict counterpart.
int StrToIntVal(const QString& Text)
{
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n && (Text[i] == u' ' || Text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == u'-' || Text[i] == u'+')) {
        negative = Text[i] == u'-';
        ++i;
    }
    // The negative limit is one larger, so that "-2147483648" can be read in full. Negating
    // INT_MIN is done in 64 bits because the result does not fit an int.
    const qint64 limit = negative ? -qint64(INT_MIN) : qint64(INT_MAX);
    qint64 value = 0;
    for (; i < n && Text[i] >= u'0' && Text[i] <= u'9'; ++i) {
        const qint64 next = value * 10 + (Text[i].unicode() - u'0');
        // A digit that would pass the limit ends the reading, so value always fits an int and the
        // next multiplication by ten cannot overflow 64 bits.
        if (next > limit)
            break;
        value = next;
    }
    return int(negative ? -value : value);
}

QString PCharToStr(const char* Chars)
{
    return Chars ? Codec1250::toUnicode(QByteArrayView(Chars)) : QString();
}

QString RemoveSpaces(const QString& Text)
{
    QString r = Text;
    r.remove(u' ');
    r.remove(QChar(0x00A0));
    return r;
}

QString RemoveChar(const QString& Text, QChar Ch)
{
    QString r = Text;
    r.remove(Ch);
    return r;
}

// Puts in at most Count - 1 line breaks, each replacing a blank near the ideal line length. For
// "aaa bbb ccc" and Count 2 the length is 11 / 2 = 5; the blanks at 3 and 7 are equally far from
// 5, the earlier one wins, and the result is "aaa" and "bbb ccc". Words are never cut, so with too
// few blanks there are fewer lines.
QString SplitIntoLines(const QString& Text, int Count)
{
    if (Count <= 1)
        return Text;
    QString s = Text;
    const qsizetype len = Text.size() / Count;
    qsizetype start = 0;
    for (int breaks = 0; breaks < Count - 1; ++breaks) {
        if (s.indexOf(u' ', start) < 0)
            break;
        const qsizetype target = start + len;
        qsizetype prev = -1;
        for (qsizetype p = std::min(target, s.size() - 1); p >= start; --p) {
            if (s[p] == u' ') {
                prev = p;
                break;
            }
        }
        // The check above found a blank at or after start, so at least one of prev and next is
        // valid and the replacement below has a real position.
        const qsizetype next = target + 1 < s.size() ? s.indexOf(u' ', target + 1) : -1;
        qsizetype at = prev;
        if (next >= 0) {
            const bool nextNearer = prev < 0 || next - target < target - prev;
            // An early blank also loses when it lies less than two thirds of a line from start and
            // the next one is more than a line past the target: with len 10, start 0, prev 5 and
            // next 21, the break goes to 21.
            const bool prevEarlyNextFar = prev >= 0 && (prev - start) * 3 < 2 * len && next - target > len;
            if (nextNearer || prevEarlyNextFar)
                at = next;
        }
        s.replace(at, 1, QStringLiteral("\r\n"));
        // Two characters replaced one, so the next line begins at + 2; len keeps its value from
        // the original text.
        start = at + 2;
    }
    return s;
}

// Changes only a-z and the nine Polish letters, one character for one, so the length stays the
// same and the result does not depend on the locale.
QString UpperCasePL(const QString& Text)
{
    static constexpr struct {
        char16_t lower, upper;
    } polish[] = {{u'ś', u'Ś'}, {u'ź', u'Ź'}, {u'ł', u'Ł'}, {u'ą', u'Ą'}, {u'ż', u'Ż'},
                  {u'ć', u'Ć'}, {u'ę', u'Ę'}, {u'ń', u'Ń'}, {u'ó', u'Ó'}};
    QString r = Text;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            c = QChar(u - u'a' + u'A');
            continue;
        }
        for (const auto& p : polish) {
            if (u == p.lower) {
                c = QChar(p.upper);
                break;
            }
        }
    }
    return r;
}

bool CharInText(QChar Ch, const QString& Text)
{
    return Text.contains(Ch);
}

QString ReplaceFileNameChars(const QString& Text, QChar Ch)
{
    // Both slashes and the colon are in the set, so pass a bare file name: a full path would lose
    // its separators.
    static const QString bad = QStringLiteral("'\":?*\\/");
    QString r = Text;
    for (QChar& c : r)
        if (bad.contains(c))
            c = Ch;
    return r;
}

// --- Numbers -----------------------------------------------------------------

namespace {
long double powerOf10(int exponent)
{
    return std::pow(10.0L, (long double)exponent);
}

// Value / 10^Digit and back, dividing by exact powers only, so that 101 * 10^-2
// becomes the nearest value to 1.01 and not 101 * 0.0100000000000000002.
long double toDigitUnits(long double Value, int Digit)
{
    return Digit >= 0 ? Value / powerOf10(Digit) : Value * powerOf10(-Digit);
}

long double fromDigitUnits(long double Units, int Digit)
{
    return Digit >= 0 ? Units * powerOf10(Digit) : Units / powerOf10(-Digit);
}
}

// Digit is a power of ten: -2 rounds to hundredths, 2 to hundreds, so 1234.5 with Digit 2 gives
// 1200. Halves go away from zero.
long double RoundToDigit(long double Value, int Digit)
{
    long double units = toDigitUnits(Value, Digit);
    // Rounding to four further places first removes binary noise. The double 1.005 lies slightly
    // below its decimal value, so with Digit -2 the units are 100.49999...; this step makes them
    // 100.5 and the final rounding gives 1.01, not 1.00.
    units = std::nearbyint(units * 10000.0L) / 10000.0L;   // ties to even in the default mode
    return fromDigitUnits(std::round(units), Digit);
}

long double TruncToDigit(long double Value, int Digit)
{
    long double units = toDigitUnits(Value, Digit);
    // Binary noise must not cut a whole multiple down a step: 0.53 * 100 comes out
    // as 52.999..., which would truncate to 0.52.
    const long double nearest = std::nearbyint(units);
    // The tolerance is relative, so it grows with the number as binary error does. Truncation goes
    // towards zero: -1.239 with Digit -2 gives -1.23.
    if (std::fabs(units - nearest) <= std::fabs(units) * 1e-15L)
        units = nearest;
    return fromDigitUnits(std::trunc(units), Digit);
}

Currency RoundToDigitCurr(long double Value, int Digit)
{
    return Currency::fromLongDouble(RoundToDigit(Value, Digit));
}

Currency TruncToDigitCurr(long double Value, int Digit)
{
    return Currency::fromLongDouble(TruncToDigit(Value, Digit));
}

// Gives the power of ten for a step, with the sign convention of Digit in RoundToDigit: 100 gives
// 2, 20 also gives 2, 1 gives 0 and 0.5 gives -1. Zero and non-finite steps give the finest digit
// allowed, -MaxDecimals; without that exit, zero or infinity would not be scaled into range.
int DecimalMagnitude(int MaxDecimals, long double Step)
{
    Step = std::fabs(Step);
    if (Step == 0 || !std::isfinite(Step))
        return -MaxDecimals;
    int digit = 0;
    if (Step >= 1) {
        while (Step > 1) {
            Step /= 10;
            ++digit;
        }
        return digit;
    }
    // Very small steps stop at the limit: 0.001 with MaxDecimals 2 gives -2.
    while (Step < 1 && digit > -MaxDecimals) {
        Step *= 10;
        --digit;
    }
    return digit;
}

// A difference of exactly Eps counts as unequal, so Eps must be above zero. Equality here does not
// chain: with Eps 1, 0 equals 0.6 and 0.6 equals 1.2, but 0 is less than 1.2. That makes it unfit
// as a sort order.
int CompareFloatEps(long double A, long double B, long double Eps)
{
    if (std::fabs(A - B) < Eps)
        return 0;
    return A < B ? -1 : 1;
}

double NormalizeAngle(double Degrees)
{
    double r = std::fmod(Degrees, 360.0);
    if (r < 0)
        r += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360; returning 0 keeps the
    // result below 360. An ordinary case: -90 gives 270.
    return r >= 360.0 ? 0.0 : r;
}

// --- Paths -------------------------------------------------------------------

QString AddTrailingBackslash(const QString& Path)
{
    // "C:" stays as it is, because a backslash would turn the drive's current folder into its
    // root.
    if (Path.isEmpty() || Path.endsWith(u':') || Path.endsWith(u'\\'))
        return Path;
    if (Path.size() == 1) {
        const char16_t c = Path[0].toUpper().unicode();
        if (c >= u'A' && c <= u'Z')
            return Path + QStringLiteral(":\\");
    }
    return Path + u'\\';
}

// An empty path stays empty, so that joining a name to it gives a relative path and not one at the
// root.
QString IncludeTrailingPathDelimiter(const QString& Path)
{
    return Path.isEmpty() || Path.endsWith(u'/') ? Path : Path + u'/';
}

// The variable is looked up in upper case; unset and empty both fall back to Default.
QString ExpandEnvFolder(const QString& Name, const QString& Default)
{
    const QString value = qEnvironmentVariable(Name.toUpper().toLocal8Bit().constData());
    return IncludeTrailingPathDelimiter(value.isEmpty() ? Default : value);
}

QString GetLongNamePart(const QString& Path)
{
    const QFileInfo info(Path);
    return info.exists() ? info.fileName() : QString();
}

QString ExpandLongPathName(const QString& Path)
{
    QStringList parts = Path.split(u'/');
    // parts[0] is the root ("" for an absolute path) and stays; each later element is
    // looked up with the path up to it.
    for (qsizetype i = parts.size() - 1; i >= 1; --i) {
        if (parts[i].isEmpty())
            continue;
        parts[i] = GetLongNamePart(parts.mid(0, i + 1).join(u'/'));
    }
    return parts.join(u'/');
}

namespace {
void findFiles(const QString& mask, const QString& folder, TStringList& list, const TFindFilesCallback& callback,
               QSet<QString>& visited)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const auto visit = [&](const QString& path) {
        // Abort throws, so a callback that returns true leaves every level of the recursion at
        // once. Files listed before that stay in the list; the one just reported is not added.
        if (callback && callback(path))
            Abort();
    };
    const QStringList files = dir.entryList(QStringList{mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : files) {
        if (name.startsWith(u'.'))
            continue;
        visit(folder + name);
        list.Add(folder + name);
    }
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : subfolders) {
        if (name.startsWith(u'.'))
            continue;
        const QString path = folder + name;
        visit(path);
        // A link back up the tree would otherwise be searched without end.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // The callback has already seen this folder, so a folder reached again through a link is
        // reported but not searched twice. An empty canonical path means the target does not
        // exist.
        if (canonical.isEmpty() || visited.contains(canonical))
            continue;
        visited.insert(canonical);
        findFiles(mask, IncludeTrailingPathDelimiter(path), list, callback, visited);
    }
}
}

void FindFilesRecursive(const QString& Mask, const QString& Folder, TStringList* List,
                        const TFindFilesCallback& Callback)
{
    if (!List || Mask.isEmpty())
        return;
    // On Windows "*.*" also matches names without a dot.
    const QString mask = Mask == u"*.*" ? QStringLiteral("*") : Mask;
    const QString folder = IncludeTrailingPathDelimiter(Folder);
    // The starting folder counts as visited from the outset, so a link back to it is not followed.
    // List is added to, not cleared, and EAbort from a callback reaches the caller.
    QSet<QString> visited;
    const QString root = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    if (!root.isEmpty())
        visited.insert(root);
    findFiles(mask, folder, *List, Callback, visited);
}

// --- Shell, mail and web addresses ---------------------------------------------

bool ShellOpen(const QString& Target, const QString& /*Parameters*/)
{
    return !Target.isEmpty() && ShellServices::open(Target);
}

// With carriage returns gone, a Windows line end becomes a single %0A. Characters such as "&" and
// "?" are encoded too, so the text cannot start another field of the address.
QString MailtoEncode(const QString& Text)
{
    QString t = Text;
    t.remove(u'\r');
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
}

bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body)
{
    QString address = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(Address, "@"));
    // The subject field is written even when empty if there is a body, because "&body=" needs a
    // "?" field before it: "?subject=&body=Hi".
    if (!Subject.isEmpty() || !Body.isEmpty())
        address += QStringLiteral("?subject=") + MailtoEncode(Subject);
    if (!Body.isEmpty())
        address += QStringLiteral("&body=") + MailtoEncode(Body);
    return ShellServices::openUrl(QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode));
}

namespace {
// ";" separated items; double quotes group an item and are dropped. Blanks around
// an item go, empty items are skipped.
QStringList splitMailList(const QString& text)
{
    QStringList items;
    QString item;
    bool quoted = false;
    const auto flush = [&] {
        item = item.trimmed();
        if (!item.isEmpty())
            items << item;
        item.clear();
    };
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted)
            flush();
        else
            item += c;
    }
    // The last item has no ";" after it. An unclosed quote groups everything up to the end of the
    // text.
    flush();
    return items;
}
}

int SendMapiMail(const QString& Addresses, const QString& /*Name*/, const QString& Subject, QObject* /*Parent*/,
                 bool /*ShowDialog*/, const QString& Attachments, const QString& Body)
{
    // Attachments are split like addresses, so a path containing ";" must be in double quotes.
    return ShellServices::sendMail(splitMailList(Addresses), Subject, Body, splitMailList(Attachments));
}

// Cuts at "#", or at a "?" that stands before it: both "page#top" and "page?x=1#top" give "page".
// Without "#" the address is returned whole, query included.
QString UrlWithoutAnchor(const QString& Url)
{
    const qsizetype hash = Url.indexOf(u'#');
    if (hash < 0)
        return Url;
    const qsizetype query = Url.indexOf(u'?');
    return Url.left(query >= 0 && query < hash ? query : hash);
}

QString UrlAnchor(const QString& Url)
{
    const qsizetype hash = Url.indexOf(u'#');
    if (hash < 0)
        return QString();
    const qsizetype query = Url.indexOf(u'?');
    // Matches UrlWithoutAnchor, which cuts at this earlier "?". Otherwise the anchor ends at a
    // following "?": "page#top?x=1" gives "top".
    if (query >= 0 && query < hash)
        return QString();
    const qsizetype end = Url.indexOf(u'?', hash + 1);
    return Url.mid(hash + 1, end < 0 ? -1 : end - hash - 1);
}

// --- Versions, properties, command line ----------------------------------------

void ParseVersionString(const QString& Text, quint64& Version, bool& Error)
{
    // Error is only ever set, never cleared, so the caller must start it as false;
    // CompareVersionStrings relies on this to check two texts with one flag. After a failure
    // Version may hold the parts already read.
    Version = 0;
    if (!Text.startsWith(QLatin1String("V_"))) {
        Error = true;
        return;
    }
    const QStringList parts = Text.mid(2).split(u'.');
    if (parts.size() > 4) {
        Error = true;
        return;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        if (!ok || n > 0xFFFF) {
            Error = true;
            return;
        }
        Version |= quint64(n) << (16 * (3 - i));
    }
}

int CompareVersionStrings(const QString& A, const QString& B)
{
    bool error = false;
    quint64 a = 0;
    quint64 b = 0;
    ParseVersionString(A, a, error);
    ParseVersionString(B, b, error);
    // -2 means that a text could not be read, so test for it before treating a negative result as
    // "older".
    if (error)
        return -2;
    return a < b ? -1 : a > b ? 1 : 0;
}

void SetPropIfPublished(QObject* Component, const QString& Name, const QVariant& Value)
{
    if (!Component)
        return;
    const QMetaObject* meta = Component->metaObject();
    const int index = meta->indexOfProperty(Name.toUtf8().constData());
    // Only declared properties, inherited ones included, are written; an unknown name is ignored
    // and does not create a dynamic property.
    if (index >= 0)
        meta->property(index).write(Component, Value);
}

// Value stays untouched when the component is null or lacks the property, so the caller can preset
// a default.
void GetPropIfPublished(const QObject* Component, const QString& Name, QVariant& Value)
{
    if (!Component)
        return;
    const QMetaObject* meta = Component->metaObject();
    const int index = meta->indexOfProperty(Name.toUtf8().constData());
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    const QVariant v = property.read(Component);
    // Enumerations come back as key names rather than numbers, with the keys of a flag value
    // joined by "|".
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        const int n = v.toInt();
        Value = QString::fromLatin1(e.isFlag() ? e.valueToKeys(n) : QByteArray(e.valueToKey(n)));
    } else {
        Value = v;
    }
}

namespace {
// The flag tells a list that is empty from one not yet read.
struct ParamList {
    TStringList list;
    bool built = false;
};

ParamList& paramList()
{
    static ParamList p;
    return p;
}

// The value part of the first entry whose name is Switch.
bool findSwitch(const QString& Switch, QString& value)
{
    const TStringList& list = GetParamList();
    for (int i = 0; i < list.Count(); ++i) {
        const QString& entry = list[i];
        const qsizetype eq = entry.indexOf(u'=');
        // The whole name must match, in either case, and "=" is required: "-x=" is found with an
        // empty value, "-x" alone is not.
        if (eq >= 0 && QStringView(entry).left(eq).compare(Switch, Qt::CaseInsensitive) == 0) {
            value = entry.mid(eq + 1);
            return true;
        }
    }
    return false;
}
}

const TStringList& GetParamList()
{
    ParamList& p = paramList();
    // Before the application object exists the list is returned empty and not marked as built, so
    // a later call still reads the arguments. The program name is dropped.
    if (!p.built && QCoreApplication::instance()) {
        p.list.AddStrings(QCoreApplication::arguments().mid(1));
        p.built = true;
    }
    return p.list;
}

void SetParamList(const QStringList& Params)
{
    ParamList& p = paramList();
    p.list.Clear();
    p.list.AddStrings(Params);
    // Marks even an empty list as built, so the real command line will not replace it.
    p.built = true;
}

bool ParamExists(const QString& Name)
{
    QString value;
    return findSwitch(u'-' + Name, value) || findSwitch(u'/' + Name, value);
}

QString GetParamValue(const QString& Name)
{
    QString value;
    findSwitch(u'-' + Name, value);
    // An empty value after "-" also falls through to the "/" form. An empty result can mean a
    // missing switch or an empty value; ParamExists tells them apart.
    if (value.isEmpty())
        findSwitch(u'/' + Name, value);
    return value;
}

// Accepts leading blanks, a sign and "$" for hexadecimal, then needs digits up to the very end;
// even a trailing blank gives no value.
std::optional<int> TryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    const bool hex = i < text.size() && text[i] == QLatin1Char('$');
    if (hex)
        ++i;
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
        // Checking after each digit keeps value far from 64-bit overflow. The decimal bound lets
        // 2147483648 through because it is valid after a minus; without one it is rejected below.
        if (value > (hex ? qint64(0xFFFFFFFF) : (qint64(1) << 31)))
            return std::nullopt;
    }
    // Hexadecimal digits are taken as a 32-bit pattern: "$FF" gives 255 and "$FFFFFFFF" gives -1.
    if (hex)
        value = qint32(quint32(value));
    else if (!negative && value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(negative ? -value : value);
}
