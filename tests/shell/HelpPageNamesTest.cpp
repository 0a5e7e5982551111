// A help page names pictures, style sheets and backgrounds by any name: the viewer reads only
// what its frame serves, and neither it nor Qt's text layout opens a name itself, so a FIFO
// under a name a page gives (absolute, relative to the current folder, a file: address) is
// never waited on, neither when the page is shown nor when it is printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include "../ModalStep.h"
#include "../WatchedFifo.h"
#include "HelpSandbox.h"
#include "help/HTML_Frame.h"

using namespace Qt::StringLiterals;

namespace {

struct HelpPageNames : HelpSandbox {};

}

TEST_F(HelpPageNames, NoNameAPageGivesIsOpenedByTheViewerShownOrPrinted)
{
    QTemporaryDir here;
    const auto back = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const QString absolute = here.filePath(u"potok.png"_s);
    WatchedFifo fifo(absolute);
    ASSERT_TRUE(fifo.Made());
    const QString fileUrl = QUrl::fromLocalFile(absolute).toString();
    const struct {
        const char* what;
        QString body;
    } cases[] = {
        {"picture, absolute", uR"html(<img src="%1">)html"_s.arg(absolute)},
        {"picture, relative", uR"html(<img src="potok.png">)html"_s},
        {"picture, file address", uR"html(<img src="%1">)html"_s.arg(fileUrl)},
        {"picture with its size, relative", uR"html(<img src="potok.png" width="20" height="20">)html"_s},
        {"background, absolute", uR"html(<table background="%1"><tr><td>x</td></tr></table>)html"_s.arg(absolute)},
        {"background in a style, relative", uR"html(<p style="background-image: url(potok.png)">x</p>)html"_s},
        {"style sheet, absolute", uR"html(<link rel="stylesheet" type="text/css" href="%1">)html"_s.arg(absolute)},
        {"style sheet, file address", uR"html(<style>@import url("%1");</style>)html"_s.arg(fileUrl)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = fifo.Opened();
        TFrame_HTML frame;
        frame.resize(400, 300);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.ShowHTMLText(nullptr, u"<html><body><p>Strona</p>%1<p>koniec</p></body></html>"_s.arg(c.body), QString());
        (void)frame.Viewer1->viewport()->grab();
        EXPECT_TRUE(frame.Viewer1->toPlainText().contains(u"Strona"_s));
        EXPECT_EQ(fifo.Opened(), before) << "opened when shown";

        // Printed: the dialog counts the pages of a copy first, then the page goes to paper.
        OnModal<QPrintDialog>([](QPrintDialog* Dialog) { Dialog->reject(); });
        frame.buttonPrintClick();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(here.filePath(u"wydruk.pdf"_s));
        frame.Viewer1->print(&printer);
        EXPECT_EQ(fifo.Opened(), before) << "opened when printed";
        EXPECT_GT(QFileInfo(here.filePath(u"wydruk.pdf"_s)).size(), 0);
    }
}
