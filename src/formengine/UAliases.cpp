/*
 * Keeps the alias lines of a form as raw text and answers questions about them by scanning those
 * lines. splitAliasLine decides what counts as an alias line, and the alias look-ups go through
 * it, while descriptions are found by a key of their own. The name list behind AliasCount and
 * GetAliasName is dropped by Assign but not by AddLine, so the lines have to be in place before
 * the first of those calls.
 */
#include "formengine/UAliases.h"

#include <algorithm>

namespace {

const QString kAliasPrefix = QStringLiteral("A_");
const QString kDescriptionPrefix = QStringLiteral("opis_");

// The alias of an "A_" line and its value; false for any other line.
bool splitAliasLine(const QString& line, QString& name, QString& value)
{
    if (!line.startsWith(kAliasPrefix, Qt::CaseInsensitive))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // When found, eq is at least 2, as the prefix holds no '='. "A_K1=F2" has eq 4, giving the
    // name "K1" and the value "F2"; without '=' the length -1 takes the rest of the line as the
    // name.
    name = line.mid(kAliasPrefix.size(), eq < 0 ? -1 : eq - kAliasPrefix.size());
    value = eq < 0 ? QString() : line.mid(eq + 1);
    return true;
}

bool isAscii(const QString& Text)
{
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

TAliases::TAliases() = default;
TAliases::~TAliases() = default;

int TAliases::AddLine(const QString& Line)
{
    return m_lines.Add(Line);
}

void TAliases::Assign(const TAliases* Other)
{
    if (!Other || Other == this)
        return;
    m_lines.Assign(Other->m_lines);
    // The names belong to the old lines.
    m_names.reset();
}

const TStringList& TAliases::names() const
{
    if (!m_names) {
        m_names = std::make_unique<TStringList>();
        QString name, value;
        for (int i = 0; i < m_lines.Count(); ++i) {
            if (splitAliasLine(m_lines[i], name, value))
                m_names->Add(name);
        }
    }
    return *m_names;
}

int TAliases::AliasCount() const
{
    return names().Count();
}

QString TAliases::GetAliasName(int I) const
{
    return names()[I];
}

QString TAliases::GetAliasTarget(const QString& Name) const
{
    QString name, value;
    for (int i = 0; i < m_lines.Count(); ++i) {
        // The first matching line wins; a later duplicate is not reached.
        if (splitAliasLine(m_lines[i], name, value) && name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

QString TAliases::GetAliasDescription(const QString& Name) const
{
    const QString key = kDescriptionPrefix + Name;
    if (!isAscii(key))
        return m_lines.Values(key);
    // Ignoring case, a plain ASCII name matches only a name of as many characters:
    // a line whose separator stands elsewhere is passed over without a comparison.
    const qsizetype n = key.size();
    for (int i = 0; i < m_lines.Count(); ++i) {
        const QString& line = m_lines[i];
        if (line.size() <= n || line[n] != u'=' || line.indexOf(u'=') != n)
            continue;
        // fromRawData borrows the line's characters, which stay put during the call, and the
        // list's own comparison settles the match.
        if (m_lines.CompareStrings(QString::fromRawData(line.constData(), n), key) == 0)
            return line.mid(n + 1);
    }
    return QString();
}

bool TAliases::IsAliasTarget(const QString& FormSymbol) const
{
    QString name, value;
    for (int i = 0; i < m_lines.Count(); ++i) {
        // An empty FormSymbol matches an alias line that has no value.
        if (splitAliasLine(m_lines[i], name, value) && value.compare(FormSymbol, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TAliases::GetAliasesOf(const QString& FormSymbol, TStringList& List) const
{
    QString name, value;
    for (int i = 0; i < m_lines.Count(); ++i) {
        if (splitAliasLine(m_lines[i], name, value) && value.compare(FormSymbol, Qt::CaseInsensitive) == 0)
            List.Add(name);
    }
}
