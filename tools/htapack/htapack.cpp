// htapack --out <archive> --dir <folder> --list <member list>
// htapack --out <page> --page <page source>
// htapack --out <container> --records <text>,<text>,...  (one record each, in order)
// Writes a help archive ("HTA01", the members in list order, a CR LF, the
// directory and its length) as the first, compressed record of an F3I container.
// Pages and style sheets are written as UTF-8 and stored in Windows-1250 with
// CR LF line ends; a character the code page cannot hold fails the build.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

#include "foundation/UF3I.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
int fail(const QString& text)
{
    std::fprintf(stderr, "htapack: %s\n", qPrintable(text));
    return 1;
}

bool isText(const QString& name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    return ext == u"htm"_s || ext == u"html"_s || ext == u"css"_s || ext == u"txt"_s;
}

// The page as stored: Windows-1250 with CR LF line ends. Empty text in Error
// when the file is fine.
QByteArray storedText(const QString& path, const QByteArray& source, QString& error)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(source);
    if (utf8.hasError()) {
        error = u"%1 is not UTF-8"_s.arg(path);
        return {};
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r' && c != u'\t' && Codec1250::charToByte(c.unicode()) < 0) {
            error = u"%1: character U+%2 has no Windows-1250 byte"_s.arg(path).arg(c.unicode(), 4, 16, QChar(u'0'));
            return {};
        }
    }
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u"\n"_s, u"\r\n"_s);
    return Codec1250::fromUnicode(text);
}

int writeContainer(const QString& out, const QList<QByteArray>& records)
{
    try {
        QFile::remove(out);
        TF3IFile f3i(out, true);
        for (const QByteArray& content : records)
            f3i.WriteRecord(content, true, QString(), true, QFileInfo(out).fileName().toUpper().replace(u'.', u'_'));
        if (!f3i.SaveToDisk())
            return fail(u"cannot write %1"_s.arg(out));
    } catch (const EQORError& e) {
        QFile::remove(out);
        return fail(e.text());
    }
    return 0;
}

// Bare names only: the pages refer to members by these names.
bool isBareName(const QString& name)
{
    static const QString bad = u"/\\:=\r\n"_s;
    if (name.isEmpty() || name.size() > 255 || name.startsWith(u'.'))
        return false;
    for (QChar c : name)
        if (bad.contains(c) || c.unicode() < 32)
            return false;
    return true;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString out, dir, list, page, records;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--out"_s)
            out = args[i + 1];
        else if (args[i] == u"--dir"_s)
            dir = args[i + 1];
        else if (args[i] == u"--list"_s)
            list = args[i + 1];
        else if (args[i] == u"--page"_s)
            page = args[i + 1];
        else if (args[i] == u"--records"_s)
            records = args[i + 1];
        else
            return fail(u"unknown argument %1"_s.arg(args[i]));
    }
    if (!out.isEmpty() && !page.isEmpty()) {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly))
            return fail(u"cannot read %1"_s.arg(page));
        QString error;
        const QByteArray bytes = storedText(page, file.readAll(), error);
        if (!error.isEmpty())
            return fail(error);
        return writeContainer(out, {bytes});
    }
    if (!out.isEmpty() && !records.isEmpty()) {
        QList<QByteArray> contents;
        for (const QString& path : records.split(u',', Qt::SkipEmptyParts)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(u"cannot read %1"_s.arg(path));
            QString error;
            contents.append(storedText(path, file.readAll(), error));
            if (!error.isEmpty())
                return fail(error);
        }
        return writeContainer(out, contents);
    }
    if (out.isEmpty() || dir.isEmpty() || list.isEmpty())
        return fail(u"usage: htapack --out <archive> --dir <folder> --list <member list>"_s);

    QFile listFile(list);
    if (!listFile.open(QIODevice::ReadOnly))
        return fail(u"cannot read %1"_s.arg(list));
    QStringList names;
    for (const QByteArray& raw : listFile.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!isBareName(line))
            return fail(u"%1: not a bare member name: %2"_s.arg(list, line));
        names.append(line);
    }

    QByteArray archive("HTA01");
    QByteArray directory;
    for (const QString& name : names) {
        QFile file(dir + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return fail(u"cannot read %1"_s.arg(file.fileName()));
        QByteArray bytes = file.readAll();
        if (isText(name)) {
            QString error;
            bytes = storedText(file.fileName(), bytes, error);
            if (!error.isEmpty())
                return fail(error);
        }
        directory += Codec1250::fromUnicode(name) + '=' + QByteArray::number(archive.size()) + ','
            + QByteArray::number(bytes.size()) + "\r\n";
        archive += bytes;
    }
    if (directory.size() > 999999)
        return fail(u"directory too long"_s);
    archive += "\r\n";
    archive += directory;
    archive += QByteArray::number(directory.size()).rightJustified(6, '0');

    return writeContainer(out, {archive});
}
