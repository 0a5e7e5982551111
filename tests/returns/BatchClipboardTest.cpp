// The text the window's export to the clipboard writes, given to the batch, is read as
// the set it holds.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReturnsSandbox.h"
#include "BatchRun.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

struct BatchClipboard : TReturnsSandbox {

    QString written(const QString& Name, const QString& Text)
    {
        QFile f(root.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codec1250::fromUnicode(Text));
        return f.fileName();
    }
};

QStringList fixtureLines(const QString& Name)
{
    QFile f(QStringLiteral(ZEFO_FIXTURES "/batch/") + Name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return Codec1250::toUnicode(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

// The program's own lines of a run's error output.
QStringList said(const TRun& Run)
{
    QStringList lines = Run.errors.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return l.startsWith(u"QStandardPaths:"_s); });
    return lines;
}

// A complete PIT-37 with its PIT/O, computed in the window and exported to the clipboard:
// the batch reads the text with CR LF or LF breaks, says nothing and writes the window's
// figures.
TEST_F(BatchClipboard, TheWindowsExportGivesTheWindowsFigures)
{
    TStringList input;
    input.AddStrings(fixtureLines(u"pit37_pito_alone.txt"_s));
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &input, false, false, true));
    ASSERT_EQ(window.DocumentCount(), 2);
    std::vector<TFormulData*> docs;
    for (int i = 0; i < window.DocumentCount(); ++i)
        docs.push_back(window.GetDocument(i));
    TStringList shown;
    SaveSetToStrings(docs, shown, true, true, false);
    const TValues figures = transferValues(shown.ToStringList());
    ASSERT_FALSE(figures.value(u"zielinska"_s).value(u"112"_s).isEmpty());

    const QString exported = SetToClipboardText(docs);
    ASSERT_TRUE(exported.startsWith(QLatin1StringView(ClipboardSetMarker) + u"\r\n[BEGINDATA]"_s));
    for (const QString& text : {exported, QString(exported).remove(u'\r')}) {
        const TRun run = runProgram(written(u"in.txt"_s, text));
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(said(run), QStringList());
        const TValues got = transferValues(Codec1250::toUnicode(run.output).remove(u'\r').split(u'\n'));
        EXPECT_EQ(got, figures);
    }
}

// A first line that is neither the export's line nor a block's is told as the line it is.
TEST_F(BatchClipboard, AStrayFirstLineIsToldAsSuch)
{
    QStringList lines = fixtureLines(u"pit37_pito_alone.txt"_s);
    lines.prepend(u"ZEFO2007NG_1_1"_s);
    const QString in = written(u"in.txt"_s, lines.join(u"\r\n"_s));
    const TRun run = runProgram(in);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(said(run),
              QStringList{u"UWAGA !: Wiersz 1 pliku \"%1\" (\"ZEFO2007NG_1_1\") nie należy do żadnego dokumentu: nie "
                          u"jest ani wierszem [BEGINDATA], ani wierszem \"ZEFO2006NG_1_1\", który eksport do schowka "
                          u"stawia przed danymi. Nie wczytano danych z pliku."_s.arg(in)});
    EXPECT_TRUE(run.output.isEmpty());
}

}   // namespace
