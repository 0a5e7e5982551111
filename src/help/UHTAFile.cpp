/*
 * Parses a help archive in memory and hands out its members by name. Every load path ends in
 * LoadFromBytes, which unwraps an F3I container if there is one, finds the directory from the six
 * digits at the end and indexes its lines by case-folded name. ExtractFile and Contains look names
 * up in that index, and ExtractFile checks an entry's range against m_membersEnd before copying.
 * Damaged data and missing names end in an EQORError.
 */
#include "help/UHTAFile.h"

#include <QFileInfo>
#include <QIODevice>

#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qsizetype kTrailerLength = 6;
constexpr qsizetype kSignatureLength = 5;
// Only this many characters after the "=" of a directory line are looked at.
constexpr qsizetype kMaxValueLength = 40;

bool isF3I(const QByteArray& Bytes)
{
    // The literal is split because "\xFFF3" would be read as one longer hex escape.
    return Bytes.size() >= 6 && Bytes.startsWith("\xFF\xFF\xFF" "F3I");
}

// A whole decimal number of at most ten digits that fits a signed 32-bit value;
// -1 for anything else (signs, blanks, letters, overflow).
qint64 parseOffset(QStringView Text)
{
    if (Text.isEmpty() || Text.size() > 10)
        return -1;
    qint64 value = 0;
    for (QChar c : Text) {
        if (c < u'0' || c > u'9')
            return -1;
        // Ten digits cannot overflow 64 bits, so the 32-bit limit can wait until after the loop.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 0x7FFFFFFF ? value : -1;
}

void raiseNotFound(const QString& Name)
{
    throw EQORError(u"Nie odnaleziono danych %1."_s.arg(Name));
}
}

void RaiseHelpReadError()
{
    throw EQORError(u"Wystapił błąd odczytu tekstu pomocy."_s);
}

void tHTAFile::LoadFromStream(QIODevice* Source)
{
    if (!Source)
        return;
    if (!Source->isOpen() && !Source->open(QIODevice::ReadOnly))
        RaiseHelpReadError();
    // Reads from the start, wherever the caller left the device.
    Source->seek(0);
    LoadFromBytes(Source->readAll());
}

void tHTAFile::LoadFromBytes(const QByteArray& Source)
{
    TLoadBudget own(FileName, Source.size());
    LoadFromBytes(Source, own);
}

void tHTAFile::LoadFromBytes(const QByteArray& Source, TLoadBudget& Budget)
{
    // Set before the checks: after a failed load, ExtractFile reports a name as not found instead
    // of returning silently.
    m_loaded = true;
    m_directory.clear();
    m_index.clear();
    m_content.clear();
    m_membersEnd = 0;
    if (Source.size() < 6)
        RaiseHelpReadError();
    if (isF3I(Source)) {
        auto container = TF3IFile::CreateFromStream(Source, Budget);
        QByteArray first;
        if (container->Eof())
            RaiseHelpReadError();
        // Only the first record is read; further ones are ignored.
        container->ReadRecord(first);
        if (container->LastError() != 0)
            RaiseHelpReadError();
        m_content = first;
    } else {
        m_content = Source;
    }

    const qsizetype size = m_content.size();
    if (size < kSignatureLength || !m_content.startsWith("HTA01"))
        RaiseHelpReadError();
    // The smallest archive that passes has 11 bytes: signature, empty directory and "000000".
    if (size < kSignatureLength + kTrailerLength)
        RaiseHelpReadError();
    const QByteArray trailer = m_content.right(kTrailerLength);
    qint64 length = 0;
    for (char c : trailer) {
        if (c < '0' || c > '9')
            RaiseHelpReadError();
        // "000120" gives a directory of 120 bytes; in an archive of 1000 bytes it then starts at
        // 1000 - 6 - 120 = 874.
        length = length * 10 + (c - '0');
    }
    // The directory lies after the signature and before the trailer.
    const qint64 dirStart = qint64(size) - kTrailerLength - length;
    // Equality is allowed and means an archive without members. A start before the signature's
    // end, or a negative one, is an error.
    if (dirStart < kSignatureLength)
        RaiseHelpReadError();
    const QByteArray dir = m_content.mid(dirStart, length);
    if (dir.contains('\0'))
        RaiseHelpReadError();
    QString text = Codec1250::toUnicode(dir);
    // Pairs go first; otherwise each "\r\n" would turn into two line breaks and leave empty lines
    // between entries.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A line break at the very end leaves one empty string after the split, which is no directory
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    m_directory = lines;
    m_index.reserve(lines.size());
    // Walked from the end, so that the first line of a name listed twice is the one kept.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        // insert replaces an earlier value for the same key. Lines without "=" stay in m_directory
        // but cannot be found by name.
        if (eq >= 0)
            m_index.insert(lines[i].left(eq).toCaseFolded(), i);
    }
    m_membersEnd = dirStart;
}

void tHTAFile::LoadFromFile(const QString& FileName)
{
    TLoadBudget own(FileName, QFileInfo(FileName).size());
    LoadFromFile(FileName, own);
}

void tHTAFile::LoadFromFile(const QString& FileName, TLoadBudget& Budget)
{
    FileReadResult read = ReadNamedFile(FileName);
    // A missing file is reported by name, any other failure to read it as the general read error.
    if (read.fault == ReadFault::Missing)
        raiseNotFound(FileName);
    if (!read.bytes)
        RaiseHelpReadError();
    LoadFromBytes(*read.bytes, Budget);
}

int tHTAFile::FindEntry(const QString& Name) const
{
    return m_index.value(Name.toCaseFolded(), -1);
}

bool tHTAFile::Contains(const QString& Name) const
{
    if (!m_loaded || Name.isEmpty())
        return false;
    QString name = Name;
    // Lookups use backslashes as folder separators, so "img/a.gif" is sought as "img\a.gif".
    name.replace(u'/', u'\\');
    if (FindEntry(name) >= 0)
        return true;
    const qsizetype dot = name.indexOf(u'.');
    return dot >= 0 && FindEntry(name.left(dot) + u'_' + name.mid(dot)) >= 0;
}

void tHTAFile::ExtractFile(QByteArray* Dest, const QString& Name) const
{
    if (!Dest || Name.isEmpty() || !m_loaded)
        return;
    QString name = Name;
    name.replace(u'/', u'\\');
    int index = FindEntry(name);
    if (index < 0) {
        // A name stored with "_" before its first dot (A_.HTM for A.HTM).
        const qsizetype dot = name.indexOf(u'.');
        if (dot >= 0)
            index = FindEntry(name.left(dot) + u'_' + name.mid(dot));
    }
    if (index < 0)
        raiseNotFound(name);
    const QString& line = m_directory[index];
    // For "a.htm=5,120" the value is "5,120": offset 5, length 120. Lines in the index have an
    // "=", so indexOf cannot fail here.
    const QString value = line.mid(line.indexOf(u'=') + 1).left(kMaxValueLength);
    const qsizetype comma = value.indexOf(u',');
    if (comma < 0)
        RaiseHelpReadError();
    const qint64 offset = parseOffset(QStringView(value).left(comma).trimmed());
    const qint64 length = parseOffset(QStringView(value).mid(comma + 1).trimmed());
    if (offset < 0 || length < 0)
        RaiseHelpReadError();
    // A member lies between the signature and the directory, never over either.
    if (offset < kSignatureLength || offset + length > m_membersEnd)
        RaiseHelpReadError();
    Dest->append(m_content.constData() + offset, qsizetype(length));
}

QByteArray tHTAFile::ExtractFile(const QString& Name) const
{
    QByteArray bytes;
    ExtractFile(&bytes, Name);
    return bytes;
}

QStringList tHTAFile::MemberNames() const
{
    // A name listed twice appears twice here, although ExtractFile reaches only its first line.
    QStringList names;
    for (const QString& line : m_directory) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            names.append(line.left(eq));
    }
    return names;
}

void tHTAFile::Reset()
{
    m_directory.clear();
    m_index.clear();
    m_content.clear();
    m_membersEnd = 0;
    FileName.clear();
}
