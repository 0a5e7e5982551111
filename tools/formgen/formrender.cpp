// Paints every page of form definitions into PNG pictures, so that a person
// can hold them against the paper forms.
//   formrender --out <folder> [--scale <percent>] <definition.AFDef>...
//   formrender --boxes <definition.AFDef>...   the median height of the boxes
//                                               that hold a value, per form
// A definition given without a folder is the program's built-in copy.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

#include "FormMetrics.h"
#include "formengine/UFormulData.h"
#include "formview/UFormulPanel.h"
#include "platform/QORError.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// Exit status 2 marks a bad command line, apart from the 1 that main returns when a definition
// fails.
int usage()
{
    std::fputs("formrender --out <folder> [--scale <percent>] <definition.AFDef>...\n"
               "formrender --boxes <definition.AFDef>...\n",
               stderr);
    return 2;
}

// False when the definition does not load or at least one page cannot be saved. With Boxes set it
// only prints a line of figures, and Out and Scale go unused.
bool renderDefinition(TFormulWindowController& Controller, const QString& Definition, const QDir& Out,
                      double Scale, bool Boxes)
{
    TFormulData* doc = Controller.LoadDefinition(Definition, nullptr, false, false, false);
    if (!doc) {
        std::fprintf(stderr, "%s: definicja nie została wczytana\n", qUtf8Printable(Definition));
        return false;
    }
    // A definition with no symbol is named after its file, less the last suffix: "A.1.AFDef" gives
    // "A.1".
    const QString symbol = doc->FormSymbol().isEmpty() ? QFileInfo(Definition).completeBaseName()
                                                        : doc->FormSymbol();
    if (Boxes) {
        std::printf("%-10s %5.1f mm  (%lld pól)\n", qUtf8Printable(symbol), FormGen::MedianValueBoxHeightMm(*doc),
                    qlonglong(FormGen::ValueBoxHeights(*doc).size()));
        return true;
    }
    bool ok = true;
    for (int page = 1; page <= doc->GetPageCount(); ++page) {
        TFormulPanel panel;
        panel.SetAALevel(1);
        panel.SetFormulData(doc);
        panel.SetActivePage(page);
        panel.SetScale(Scale);
        // The picture takes its size from the panel, so the document, page and scale must be set
        // before this.
        QImage image(panel.Width(), panel.Height(), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so whatever the panel leaves unpainted would
        // show as noise.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            panel.Paint(painter);
        }
        // The page number is padded to two digits, so page 3 of form X goes to X_03.png.
        const QString file = Out.filePath(u"%1_%2.png"_s.arg(symbol).arg(page, 2, 10, QChar(u'0')));
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: nie można zapisać\n", qUtf8Printable(file));
            ok = false;
            // A page that cannot be written fails the definition, but the pages after it are still
            // tried.
            continue;
        }
        std::printf("%s\n", qUtf8Printable(file));
    }
    return ok;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString out;
    bool boxes = false;
    double scale = 150;
    QStringList definitions;
    for (int i = 0; i < args.size(); ++i) {
        // As the last argument, with no value after it, "--out" falls through to the dash test
        // below and ends in usage; so does "--scale".
        if (args[i] == u"--out"_s && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == u"--boxes"_s) {
            boxes = true;
        } else if (args[i] == u"--scale"_s && i + 1 < args.size()) {
            bool ok = false;
            scale = args[++i].toDouble(&ok);
            if (!ok || scale < 25 || scale > 800)
                return usage();
        } else if (args[i].startsWith(u'-')) {
            return usage();
        } else {
            definitions << args[i];
        }
    }
    // The folder is created, parents included, only when pictures are wanted; --boxes needs no
    // --out.
    if (definitions.isEmpty() || (!boxes && (out.isEmpty() || !QDir().mkpath(out))))
        return usage();
    TFormulWindowController controller;
    bool ok = true;
    for (const QString& d : std::as_const(definitions)) {
        try {
            // The call stands left of && so that it still runs after an earlier definition has
            // failed.
            ok = renderDefinition(controller, d, QDir(out), scale, boxes) && ok;
        } catch (const EQORError& e) {
            // Caught inside the loop, so one faulty definition does not stop the rest.
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(d), qUtf8Printable(e.text()));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
