/*
 * Parses INI text into an ordered list of sections, each an ordered list of lines, and turns that
 * back into text for saving. Two levels of hash tables keyed by case-folded names point to
 * positions in those lists, so whatever removes an entry must rebuild the table beside it. Typed
 * reads and writes all go through ReadString and WriteString. A shared modified flag is set by
 * edits, cleared by a load or a finished save, and consulted by the auto-saving subclass when it
 * is destroyed.
 */
#include "foundation/UMemIniFile.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <charconv>
#include <system_error>

#include "platform/FileRead.h"
#include "platform/IniText.h"
#include "platform/PrivateFile.h"
#include "platform/QORError.h"

QString IniBoolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// The shortest text of a double is at most 24 characters, such as "-2.2250738585072014e-308", so
// the buffer cannot run out and the error code is not checked. A whole number may come out in
// exponent form: 100000 gives "1e+05", which ReadFloat accepts but ReadInteger does not.
QString IniFloatText(double Value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Booleans need their own case because QVariant would write "true", which ReadBool does not take
// for a number. A float is widened to double first, so 0.1f becomes "0.10000000149011612".
QString IniValueText(const QVariant& Value)
{
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return IniBoolText(Value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return IniFloatText(Value.toDouble());
    default:
        return Value.toString();
    }
}

namespace {
// Both hash tables are filled and searched with this form of a name; a lookup that skipped it
// would miss entries spelled in another case.
QString folded(const QString& name) { return name.toCaseFolded(); }

// As much as the settings store reads: a settings file is never near it.
constexpr qint64 kSaneIniBytes = TMemIniFile::MaxFileBytes;

struct Line {
    QString name;    // empty for a line without "="
    QString value;   // the whole line when it has no "="
    // An empty name cannot stand in for this flag: "=x" is a pair whose name is empty.
    bool pair = true;
};

struct Section {
    QString name;
    QList<Line> lines;
    // Holds positions, not pointers, so appending to lines leaves it valid while removing from
    // them does not.
    QHash<QString, int> first;   // folded key name -> first line with it

    // Goes front to back and skips names already present, so the earliest duplicate wins: "a=1",
    // "b=2", "A=3" give a at 0 and b at 1.
    void reindex()
    {
        first.clear();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].pair && !first.contains(folded(lines[i].name)))
                first.insert(folded(lines[i].name), i);
    }
    const Line* find(const QString& ident) const
    {
        const auto it = first.constFind(folded(ident));
        return it == first.cend() ? nullptr : &lines[*it];
    }
};
}

struct TMemIniFile::Data {
    QString fileName;
    QList<Section> sections;
    QHash<QString, int> index;   // folded section name -> position
    bool modified = false;
    bool isPrivate = false;

    void reindex()
    {
        index.clear();
        for (int i = 0; i < sections.size(); ++i)
            index.insert(folded(sections[i].name), i);
    }
    const Section* find(const QString& name) const
    {
        const auto it = index.constFind(folded(name));
        return it == index.cend() ? nullptr : &sections[*it];
    }
    Section* find(const QString& name)
    {
        return const_cast<Section*>(static_cast<const Data*>(this)->find(name));
    }
    // Finds the section or appends an empty one. The reference lasts only until sections next
    // changes, since an append may move the list's storage.
    Section& obtain(const QString& name)
    {
        if (Section* s = find(name))
            return *s;
        // Inserted before the append, while the size still equals the position the new section
        // will take.
        index.insert(folded(name), int(sections.size()));
        sections.append(Section{name, {}, {}});
        return sections.last();
    }

    // Replaces the content but leaves the modified flag to the caller: load clears it, SetStrings
    // sets it. Empty lines and ";" lines are not stored, so the next save drops them.
    void parse(const TStringList& list)
    {
        sections.clear();
        index.clear();
        Section* current = nullptr;
        for (int i = 0; i < list.Count(); ++i) {
            const QString s = list[i].trimmed();
            if (s.isEmpty() || s.startsWith(u';'))
                continue;
            if (s.startsWith(u'[') && s.endsWith(u']') && s.size() >= 2) {
                // A header seen before returns its existing section, so the lines of both are
                // merged under the first one and saved together there.
                current = &obtain(IniText::unescaped(s.mid(1, s.size() - 2).trimmed()));
                continue;
            }
            if (!current)
                continue;
            const qsizetype eq = s.indexOf(u'=');
            if (eq < 0) {
                // Kept without unescaping, because GetStrings also writes such a line back without
                // escaping.
                current->lines.append(Line{QString(), s, false});
                continue;
            }
            // Trimming comes before unescaping, so spaces that an escape yields survive. With "x =
            // a=b" the split is at the first "=", giving the name "x" and the value "a=b".
            const QString name = IniText::unescaped(s.left(eq).trimmed());
            if (!current->first.contains(folded(name)))
                current->first.insert(folded(name), int(current->lines.size()));
            // A repeated key is stored as well, though lookups reach only the first; it is written
            // back on saving.
            current->lines.append(Line{name, IniText::unescaped(s.mid(eq + 1).trimmed()), true});
        }
    }

    // The old sections are replaced only after the read has succeeded, so a throw here leaves them
    // and the modified flag as they were.
    void load()
    {
        TStringList list;
        // Only a name that holds nothing reads as empty: a link that leads round in a loop is named.
        if (!fileName.isEmpty()) {
            FileReadResult read = ReadNamedFile(fileName, kSaneIniBytes);
            if (read.bytes)
                list.LoadFromBytes(*read.bytes);
            else if (read.fault != ReadFault::Missing)
                throw EQORError(read.faultText(fileName));
        }
        parse(list);
        modified = false;
    }

    // The found flag tells a key with an empty value from a missing one, as both return an empty
    // text.
    QString text(const QString& section, const QString& ident, bool& found) const
    {
        const Section* s = find(section);
        const Line* l = s ? s->find(ident) : nullptr;
        found = l != nullptr;
        return l ? l->value : QString();
    }
};

TMemIniFile::TMemIniFile(const QString& FileName) : d(std::make_unique<Data>())
{
    d->fileName = FileName;
    d->load();
}

// Defined here because unique_ptr needs the complete Data type to delete it, and the header only
// declares it.
TMemIniFile::~TMemIniFile() = default;

const QString& TMemIniFile::FileName() const { return d->fileName; }

// Without Reload the modified flag stays as it was, so an auto-saving object writes to the new
// name only if changes were already pending; a direct UpdateFile writes regardless.
void TMemIniFile::Rename(const QString& FileName, bool Reload)
{
    d->fileName = FileName;
    if (Reload)
        d->load();
}

void TMemIniFile::Clear()
{
    if (!d->sections.isEmpty())
        d->modified = true;
    d->sections.clear();
    d->index.clear();
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    bool found = false;
    const QString value = d->text(Section, Ident, found);
    return found ? value : Default;
}

// Updates the first line with the key, leaving its spelling and place alone. Writing an equal
// value does not set the modified flag, which spares a needless save.
void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    ::Section& s = d->obtain(Section);
    if (const auto it = s.first.constFind(folded(Ident)); it != s.first.cend()) {
        Line& line = s.lines[*it];
        if (line.value != Value) {
            line.value = Value;
            d->modified = true;
        }
        return;
    }
    s.first.insert(folded(Ident), int(s.lines.size()));
    s.lines.append(Line{Ident, Value, true});
    d->modified = true;
}

// A missing key reads as the empty text, which fails to convert just as "12abc" or a number beyond
// int does, so all of them give Default.
int TMemIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    bool ok = false;
    const int value = ReadString(Section, Ident, QString()).trimmed().toInt(&ok, 10);
    return ok ? value : Default;
}

void TMemIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TMemIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, IniBoolText(Value));
}

double TMemIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    const QByteArray text = ReadString(Section, Ident, QString()).trimmed().toLatin1();
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // The whole text must be consumed: "0,5" stops at the comma and gives Default, as does a
    // number out of range.
    if (text.isEmpty() || result.ec != std::errc() || result.ptr != text.constData() + text.size())
        return Default;
    return value;
}

void TMemIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    WriteString(Section, Ident, IniFloatText(Value));
}

bool TMemIniFile::SectionExists(const QString& Section) const
{
    return d->find(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    bool found = false;
    d->text(Section, Ident, found);
    return found;
}

void TMemIniFile::ReadSection(const QString& Section, TStringList& Strings) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    if (const ::Section* s = d->find(Section))
        for (const Line& line : s->lines)
            if (line.pair && !line.name.isEmpty())
                Strings.Add(line.name);
    Strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStringList& Strings) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (const ::Section& s : d->sections)
        Strings.Add(s.name);
    Strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const QString& Section, TStringList& Strings) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    if (const ::Section* s = d->find(Section))
        for (const Line& line : s->lines)
            Strings.Add(line.pair ? line.name + u'=' + line.value : line.value);
    Strings.EndUpdate();
}

void TMemIniFile::EraseSection(const QString& Section)
{
    const auto it = d->index.constFind(folded(Section));
    if (it == d->index.cend())
        return;
    d->sections.removeAt(*it);
    // Sections behind the removed one have moved down by one: with position 1 of three erased, the
    // last goes from 2 to 1.
    d->reindex();
    d->modified = true;
}

// Removes every duplicate of the key, since a later one left behind would become the first and
// show its value. The section stays even when this empties it.
void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    ::Section* s = d->find(Section);
    if (!s)
        return;
    const qsizetype removed = s->lines.removeIf(
        [&](const Line& line) { return line.pair && folded(line.name) == folded(Ident); });
    if (removed) {
        s->reindex();
        d->modified = true;
    }
}

// Escapes names and values as the counterpart of the unescaping in parse, so SetStrings can take
// these lines back. A section without lines still gets its header.
void TMemIniFile::GetStrings(TStringList& List) const
{
    List.BeginUpdate();
    List.Clear();
    for (const ::Section& s : d->sections) {
        // Kept in Windows-1250: what the code page lacks goes escaped, as what would break a line.
        using IniText::Part;
        List.Add(u'[' + IniText::escaped(s.name, Part::Section, true) + u']');
        for (const Line& line : s.lines)
            List.Add(line.pair ? IniText::escaped(line.name, Part::Name, true) + u'='
                                     + IniText::escaped(line.value, Part::Value, true)
                               : line.value);
        List.Add(QString());
    }
    List.EndUpdate();
}

void TMemIniFile::SetStrings(const TStringList& List)
{
    d->parse(List);
    d->modified = true;
}

void TMemIniFile::SetPrivate(bool Private) { d->isPrivate = Private; }

bool TMemIniFile::Modified() const { return d->modified; }

QByteArray TMemIniFile::FileBytes() const
{
    TStringList list;
    GetStrings(list);
    return list.SaveToBytes();
}

void TMemIniFile::UpdateFile()
{
    if (d->fileName.isEmpty())
        return;
    // Built for ordinary files too, as the size has to be checked before the file on disk is
    // touched.
    const QByteArray bytes = FileBytes();
    // A file the program would refuse to read is never written: the one on disk stays readable.
    if (bytes.size() > kSaneIniBytes)
        throw EQORError(QStringLiteral("Plik \"%1\" miałby ponad %2 MB, więcej niż program z niego czyta, i nie "
                                       "został zapisany.")
                            .arg(d->fileName)
                            .arg(kSaneIniBytes >> 20));
    if (!d->isPrivate) {
        TStringList list;
        GetStrings(list);
        list.SaveToFile(d->fileName);
    } else if (QString failure; !SavePrivateFile(d->fileName, bytes, &failure)) {
        throw EQORError(QStringLiteral("Błąd zapisu pliku \"%1\".\n").arg(d->fileName) + failure);
    }
    // Reached only when nothing was thrown, so a failed save leaves the changes marked as pending.
    d->modified = false;
}

// The saving is done in this destructor because the base class still holds its data here. The
// virtual UpdateFile call does not reach an override in a class derived from this one, whose part
// is already gone.
TAutoSaveMemIniFile::~TAutoSaveMemIniFile()
{
    if (FileName().isEmpty() || !Modified())
        return;
    try {
        UpdateFile();
    } catch (...) {
        // Nobody is left to tell; callers that care have called UpdateFile themselves.
    }
}
