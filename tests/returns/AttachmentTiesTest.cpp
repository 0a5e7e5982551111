// The ties of an attachment to its return, whichever way the set is read, computed or not:
// - its copies of the return's taxpayer given otherwise are the return's, and named;
// - one under a return whose form does not take it there is named, never left out unsaid.
#include "BatchRun.h"
#include "ReturnsSandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>

#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UFormulWindowController.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-37 and its PIT/O, whose NIP, surname and first name (1, 5, 6) are another person's.
const QStringList kSet{
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
    u"[PARAM]"_s, u"ID=kowalski"_s, u"[FormulData]"_s, u"1=1234563218"_s, u"6=01"_s, u"8=01"_s,
    u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s, u"11=02-02-1961"_s, u"12=61020210109"_s, u"35=14000.00"_s,
    u"[ENDDATA]"_s, u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PITO_15"_s, u"ProjectFileName=PITO_15.AFDef"_s,
    u"[PARAM]"_s, u"ID=kowalski_o"_s, u"MDID1=kowalski"_s, u"ALIAS=PITO_Z1"_s, u"[FormulData]"_s,
    u"1=5260250995"_s, u"5=\"NOWAK\""_s, u"6=\"ADAM\""_s, u"[ENDDATA]"_s};

const QHash<QString, QString> kReturns{{u"1"_s, u"1234563218"_s}, {u"5"_s, u"KOWALSKI"_s}, {u"6"_s, u"JAN"_s}};

// What one way of reading the set gave: the PIT/O's copies and the messages of the set.
struct TOutcome {
    QHash<QString, QString> Copies;
    QString Messages;
    bool Failed = false;   // the batch's status 1; the window has messages
};

void expectFollowedAndNamed(const TOutcome& Outcome)
{
    for (auto it = kReturns.cbegin(); it != kReturns.cend(); ++it) {
        SCOPED_TRACE("PIT/O " + it.key().toStdString());
        EXPECT_EQ(Outcome.Copies.value(it.key()), it.value());
        EXPECT_TRUE(Outcome.Messages.contains(u"Poz. %1 powtarza dane dokumentu głównego"_s.arg(it.key())))
            << qPrintable(Outcome.Messages);
    }
    EXPECT_TRUE(Outcome.Messages.contains(u"podano \"5260250995\", a przepisano z niego \"1234563218\""_s));
    EXPECT_TRUE(Outcome.Failed);
}

batchrun::TRun runSet(const QStringList& Set, bool Calc)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile in(dir.filePath(u"in.txt"_s));
    EXPECT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(Codec1250::fromUnicode(Set.join(u"\r\n"_s) + u"\r\n"_s));
    in.close();
    return batchrun::runProgram(in.fileName(), Calc);
}

TOutcome batch(bool Calc)
{
    const batchrun::TRun run = runSet(kSet, Calc);
    const batchrun::TValues written =
        batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    TOutcome outcome{{}, run.errors, run.exitCode == 1};
    for (auto it = kReturns.cbegin(); it != kReturns.cend(); ++it)
        outcome.Copies[it.key()] = written[u"kowalski_o"_s].value(it.key());
    return outcome;
}

struct AttachmentTiesWindow : TReturnsSandbox {
    QPointer<TForm_FormWindow> form;

    void TearDown() override
    {
        delete form.data();
        TReturnsSandbox::TearDown();
    }
    TFrame_FormulWindow& openWindow()
    {
        delete form.data();
        form = new TForm_FormWindow;
        form->show();
        return form->Frame();
    }
    void readUncomputed(const QStringList& Set)
    {
        TStringList lines;
        lines.AddStrings(Set);
        ASSERT_TRUE(openWindow().Controller().LoadDataFile(QString(), false, &lines, false, true, false));
    }
    TOutcome outcome()
    {
        TOutcome result;
        TFormulWindowController& set = form->Frame().Controller();
        for (int i = 0; i < set.DocumentCount(); ++i) {
            TFormulData* doc = set.GetDocument(i);
            const TErrorList& errors = doc->Errors();
            for (int k = 0; k < errors.Count(); ++k)
                if (errors.GetSource(k) == DataTextReadSource()) {
                    result.Messages += errors.GetText(k) + u'\n';
                    result.Failed = true;
                }
            if (doc->FormSymbol() == u"PITO_15"_s)
                for (auto it = kReturns.cbegin(); it != kReturns.cend(); ++it)
                    if (TFormulField* f = doc->FindField(it.key()))
                        result.Copies[it.key()] = f->GetValueText();
        }
        return result;
    }
};

TEST(AttachmentTiesBatch, LinkedCopiesFollowTheReturnAndAreNamedWithAndWithoutCalc)
{
    for (const bool calc : {false, true}) {
        SCOPED_TRACE(calc ? "-CALC=" : "no -CALC=");
        expectFollowedAndNamed(batch(calc));
    }
}

// -DTX= in the window and Otwórz read the set without computing it; the clipboard's
// import computes it.
TEST_F(AttachmentTiesWindow, LinkedCopiesFollowTheReturnAndAreNamedOnEveryWayIn)
{
    {
        SCOPED_TRACE("read uncomputed");
        readUncomputed(kSet);
        expectFollowedAndNamed(outcome());
    }
    {
        SCOPED_TRACE("clipboard import");
        TFrame_FormulWindow& frame = openWindow();
        QGuiApplication::clipboard()->setText(QLatin1StringView(ClipboardSetMarker) + u"\r\n"_s
                                              + kSet.join(u"\r\n"_s));
        frame.Command(u"menu_ImportClipboard"_s)->trigger();
        QCoreApplication::processEvents();
        expectFollowedAndNamed(outcome());
    }
}

// A return and one document under it, whose form, alias and ID the case gives.
QStringList mainAndAttachment(const QString& Main, const QString& Form, const QString& Alias)
{
    return {u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Main, u"ProjectFileName="_s + Main + u".AFDef"_s,
            u"[PARAM]"_s, u"ID=zeznanie"_s, u"[FormulData]"_s, u"1=1234563218"_s, u"[ENDDATA]"_s,
            u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Form, u"ProjectFileName="_s + Form + u".AFDef"_s,
            u"[PARAM]"_s, u"ID=zalacznik"_s, u"MDID1=zeznanie"_s, u"ALIAS="_s + Alias, u"[FormulData]"_s,
            u"[ENDDATA]"_s};
}

const struct {
    const char16_t *Main, *Form, *Alias;
    bool Named;
} kTies[] = {
    {u"PIT28_13", u"PITZG_2", u"PITZG_Z1", true},
    {u"PIT37_12", u"PITB_10", u"PITB_Z1", true},
    {u"PIT38_4", u"PITO_15", u"PITO_Z1", true},
    {u"PIT36_12", u"PITO_15", u"PITZG_Z1", true},   // the alias of another form
    {u"PIT37_12", u"PITO_15", u"PITO_28_Z1", true},   // of the same form under another return
    {u"PIT37_12", u"PITO_15", u"PITO_Z1", false},
    {u"PIT36_12", u"PITZG_2", u"PITZG_Z1", false},
    {u"PIT38_4", u"PITZG_2", u"PITZG38_Z1", false},
    {u"PIT37_12", u"USP5_2", u"USP5_2", false},   // slips stand beside any return
    {u"PIT37_12", u"BPW5_1", u"BPW5_1", false},
};

constexpr auto kNotTaken = u"nie przyjmuje załącznika";

TEST(AttachmentTiesBatch, OneUnderAReturnThatTakesItNotIsNamedByItsBlock)
{
    for (const auto& c : kTies) {
        const QString form = QString::fromUtf16(c.Form), alias = QString::fromUtf16(c.Alias);
        SCOPED_TRACE((QString::fromUtf16(c.Main) + u' ' + form + u' ' + alias).toStdString());
        const batchrun::TRun run = runSet(mainAndAttachment(QString::fromUtf16(c.Main), form, alias), false);
        const QString named = u"W danych dokumentu %1 (blok 2, ID zalacznik): Dokument %2 (blok 1, ID zeznanie) %3 "
                              u"%4 pod aliasem \"%5\""_s.arg(form, QString::fromUtf16(c.Main),
                                                              QString::fromUtf16(kNotTaken), form, alias);
        EXPECT_EQ(run.errors.contains(QString::fromUtf16(kNotTaken)), c.Named) << qPrintable(run.errors);
        if (c.Named) {
            EXPECT_TRUE(run.errors.contains(named)) << qPrintable(run.errors);
            EXPECT_EQ(run.exitCode, 1);
            // Written as given, to be named again when read.
            EXPECT_TRUE(run.output.contains("MDID1=zeznanie"));
        }
    }
}

TEST_F(AttachmentTiesWindow, AnAttachmentUnderAReturnThatTakesItNotIsNamed)
{
    for (const auto& c : kTies) {
        SCOPED_TRACE(QString::fromUtf16(c.Form).toStdString() + ' ' + QString::fromUtf16(c.Alias).toStdString());
        readUncomputed(mainAndAttachment(QString::fromUtf16(c.Main), QString::fromUtf16(c.Form),
                                         QString::fromUtf16(c.Alias)));
        EXPECT_EQ(outcome().Messages.contains(QString::fromUtf16(kNotTaken)), c.Named);
    }
}

}   // namespace
