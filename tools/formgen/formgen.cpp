// Build-time generator: a form source in, its definition container out.
//   formgen --date yyyy-MM-dd --out <SYMBOL>.AFDef [--text <file>] <SYMBOL>.form
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

#include "FormGen.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs("formgen --date yyyy-MM-dd --out <SYMBOL>.AFDef [--text <file>] <SYMBOL>.form\n", stderr);
    return 2;
}

QString readSource(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EQORError(u"%1: nie można odczytać pliku"_s.arg(FileName));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    if (utf8.hasError())
        throw EQORError(u"%1: plik nie jest zapisany w UTF-8"_s.arg(FileName));
    return text;
}

// The definition text as the engine reads it, for review and for the renderer.
void writeText(const FormGen::TGeneratedForm& Form, const QString& FileName)
{
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EQORError(u"Nie można zapisać pliku \"%1\" !"_s.arg(FileName));
    for (const QString& line : Form.Lines)
        f.write(Codec1250::fromUnicode(line) + "\r\n");
    if (!f.commit())
        throw EQORError(u"Nie można zapisać pliku \"%1\" !"_s.arg(FileName));
}

}

int main(int argc, char** argv)
{
    // Texts are measured with the program's fonts; no display is needed for that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own faults go to stderr below; the platform's start-up chatter would only bury them.
    qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Text) {
        if (Type == QtCriticalMsg || Type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qUtf8Printable(Text));
    });
    QGuiApplication app(argc, argv);
    QString date, out, text, source;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == u"--date"_s && hasValue)
            date = QString::fromLocal8Bit(argv[++i]);
        else if (a == u"--out"_s && hasValue)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (a == u"--text"_s && hasValue)
            text = QString::fromLocal8Bit(argv[++i]);
        else if (!a.startsWith(u'-') && source.isEmpty())
            source = a;
        else
            return usage();
    }
    const QDate when = QDate::fromString(date, u"yyyy-MM-dd"_s);
    if (source.isEmpty() || out.isEmpty() || !when.isValid())
        return usage();
    try {
        const FormGen::TGeneratedForm form = FormGen::GenerateDefinition(readSource(source), source);
        if (!text.isEmpty())
            writeText(form, text);
        FormGen::WriteDefinitionContainer(form, when, out);
    } catch (const EQORError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.text()));
        QFile::remove(out);
        return 1;
    }
    return 0;
}
