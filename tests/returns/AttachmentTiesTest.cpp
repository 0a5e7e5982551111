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
#include "formengine/UAliases.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"
#include "platform/Clock.h"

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

// Keyed by the attachment's position, with the return's value. The numbering differs between the
// forms: positions 5 and 6 here repeat positions 9 and 10 of the PIT-37, while the NIP is position
// 1 in both.
const QHash<QString, QString> kReturns{{u"1"_s, u"1234563218"_s}, {u"5"_s, u"KOWALSKI"_s}, {u"6"_s, u"JAN"_s}};

// What one way of reading the set gave: the PIT/O's copies and the messages of the set.
struct TOutcome {
    // By position number; a position that was not found is missing here and reads as an empty
    // text, which fails the comparison.
    QHash<QString, QString> Copies;
    QString Messages;
    bool Failed = false;   // the batch's status 1; the window has messages
};

// Following and naming are checked together for each position: the copy must hold the return's
// value, and a message must say that the position was replaced. A silent correction fails just as
// a copy left as given does.
void expectFollowedAndNamed(const TOutcome& Outcome)
{
    for (auto it = kReturns.cbegin(); it != kReturns.cend(); ++it) {
        SCOPED_TRACE("PIT/O " + it.key().toStdString());
        EXPECT_EQ(Outcome.Copies.value(it.key()), it.value());
        EXPECT_TRUE(Outcome.Messages.contains(u"Poz. %1 powtarza dane dokumentu głównego"_s.arg(it.key())))
            << qPrintable(Outcome.Messages);
    }
    // For the NIP the message must also quote both values, first the one given in the attachment
    // and then the one copied from the return.
    EXPECT_TRUE(Outcome.Messages.contains(u"podano \"5260250995\", a przepisano z niego \"1234563218\""_s));
    EXPECT_TRUE(Outcome.Failed);
}

const auto runSet = batchrun::runLines;

// Runs the set through the batch and picks the attachment's copies out of the written transfer
// text by its ID, kowalski_o. The result has the same shape as the window's outcome(), so one
// check serves both.
TOutcome batch(bool Calc)
{
    const batchrun::TRun run = runSet(kSet, Calc);
    // Latin-1 gives one character for every byte, so the decoding cannot fail, and the values
    // compared here are plain ASCII. Carriage returns go first, or they would stay at the end of
    // each line after the split.
    const batchrun::TValues written =
        batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    TOutcome outcome{{}, run.errors, run.exitCode == 1};
    for (auto it = kReturns.cbegin(); it != kReturns.cend(); ++it)
        outcome.Copies[it.key()] = written[u"kowalski_o"_s].value(it.key());
    return outcome;
}

// Holds at most one window at a time. The QPointer turns null when the form is destroyed, so
// deleting through it is harmless even if no window was opened or it is already gone.
struct AttachmentTiesWindow : TReturnsSandbox {
    QPointer<TForm_FormWindow> form;

    void TearDown() override
    {
        // The window goes before the base class tears the sandbox down, so that it never outlives
        // the surroundings it was opened in.
        delete form.data();
        TReturnsSandbox::TearDown();
    }
    TFrame_FormulWindow& openWindow()
    {
        // Each call starts with a fresh window, so nothing read one way can be mistaken for the
        // result of the next. A frame reference from an earlier call is dead after this.
        delete form.data();
        form = new TForm_FormWindow;
        form->show();
        return form->Frame();
    }
    // The lines are handed over in memory, with an empty file name. A failed ASSERT leaves only
    // this function: the calling test goes on and reads whatever the window then holds.
    void readUncomputed(const QStringList& Set)
    {
        TStringList lines;
        lines.AddStrings(Set);
        ASSERT_TRUE(openWindow().Controller().LoadDataFile(QString(), false, &lines, false, true, false));
    }
    // Needs an open window. It walks all documents of the set, since a message may belong to the
    // return or to the attachment, and gathers the texts of both into one string.
    TOutcome outcome()
    {
        TOutcome result;
        TFormulWindowController& set = form->Frame().Controller();
        for (int i = 0; i < set.DocumentCount(); ++i) {
            TFormulData* doc = set.GetDocument(i);
            const TErrorList& errors = doc->Errors();
            // Only messages raised by reading the data text count. The clipboard import also
            // computes, and errors from other sources would otherwise make a set look as if its
            // ties had been named.
            for (int k = 0; k < errors.Count(); ++k)
                if (errors.GetSource(k) == DataTextReadSource()) {
                    result.Messages += errors.GetText(k) + u'\n';
                    result.Failed = true;
                }
            // The copies come from the PIT/O alone; in a set without one, Copies stays empty and
            // only the messages are of use.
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
    // Each run starts again from the lines of kSet, so the computed run cannot profit from
    // corrections made in the first.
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
        // The marker has to be the first line of the clipboard text, with the set after it, lines
        // parted by CR LF.
        QGuiApplication::clipboard()->setText(QLatin1StringView(ClipboardSetMarker) + u"\r\n"_s
                                              + kSet.join(u"\r\n"_s));
        frame.Command(u"menu_ImportClipboard"_s)->trigger();
        // Lets work that the command has queued in the event loop run before the outcome is read.
        QCoreApplication::processEvents();
        expectFollowedAndNamed(outcome());
    }
}

// A return and one document under it, whose form, alias and ID the case gives.
QStringList mainAndAttachment(const QString& Main, const QString& Form, const QString& Alias)
{
    // The return comes first and the attachment second, tied by MDID1 to the return's ID. The
    // expected messages rely on this order, as they call them block 1 and block 2.
    return {u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Main, u"ProjectFileName="_s + Main + u".AFDef"_s,
            u"[PARAM]"_s, u"ID=zeznanie"_s, u"[FormulData]"_s, u"1=1234563218"_s, u"[ENDDATA]"_s,
            u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Form, u"ProjectFileName="_s + Form + u".AFDef"_s,
            u"[PARAM]"_s, u"ID=zalacznik"_s, u"MDID1=zeznanie"_s, u"ALIAS="_s + Alias, u"[FormulData]"_s,
            u"[ENDDATA]"_s};
}

// Named tells whether the message is expected. The return, the form and the alias decide together:
// PITO_15 under PIT37_12 is taken as PITO_Z1, but named as PITO_28_Z1.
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
    {u"PIT37_12", u"P28A_11", u"PIT28A_Z1", true},   // the PIT-28 attachments are return attachments too
    {u"PIT36_12", u"P28B_10", u"PIT28B_Z1", true},
    {u"PIT28_13", u"P28A_11", u"PIT28A_Z1", false},
    {u"PIT28_13", u"P28B_10", u"PIT28B_MAL_Z1", false},
};

// The part of the message common to all cases, "does not take the attachment". Looking for this
// alone lets a test also prove that no such message was given, whatever the documents.
constexpr auto kNotTaken = u"nie przyjmuje załącznika";

TEST(AttachmentTiesBatch, OneUnderAReturnThatTakesItNotIsNamedByItsBlock)
{
    for (const auto& c : kTies) {
        const QString form = QString::fromUtf16(c.Form), alias = QString::fromUtf16(c.Alias);
        SCOPED_TRACE((QString::fromUtf16(c.Main) + u' ' + form + u' ' + alias).toStdString());
        const batchrun::TRun run = runSet(mainAndAttachment(QString::fromUtf16(c.Main), form, alias), false);
        // For the first row this reads: W danych dokumentu PITZG_2 (blok 2, ID zalacznik):
        // Dokument PIT28_13 (blok 1, ID zeznanie) nie przyjmuje załącznika PITZG_2 pod aliasem
        // "PITZG_Z1". All five values go in with one call, so a value is not searched for place
        // markers itself.
        const QString named = u"W danych dokumentu %1 (blok 2, ID zalacznik): Dokument %2 (blok 1, ID zeznanie) %3 "
                              u"%4 pod aliasem \"%5\""_s.arg(form, QString::fromUtf16(c.Main),
                                                              QString::fromUtf16(kNotTaken), form, alias);
        // Checked in both directions: a tie that is taken must not be named. The full wording and
        // the exit code are checked for the named rows only.
        EXPECT_EQ(run.errors.contains(QString::fromUtf16(kNotTaken)), c.Named) << qPrintable(run.errors);
        if (c.Named) {
            EXPECT_TRUE(run.errors.contains(named)) << qPrintable(run.errors);
            EXPECT_EQ(run.exitCode, 1);
            // Written as given, to be named again when read.
            EXPECT_TRUE(run.output.contains("MDID1=zeznanie"));
        }
    }
}

// A PIT-28/A under a PIT-37, with its own taxpayer's NIP, surname, date of birth and PESEL:
// named, and nothing of the PIT-37's taxpayer goes into it, computed or not, whichever way in.
const QStringList kPit28AUnderPit37{
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
    u"[PARAM]"_s, u"ID=kowalski"_s, u"[FormulData]"_s, u"1=1234563218"_s, u"6=01"_s, u"9=\"KOWALSKI\""_s,
    u"10=\"JAN\""_s, u"11=02-02-1961"_s, u"12=61020210109"_s, u"35=14000.00"_s, u"[ENDDATA]"_s,
    u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=P28A_11"_s, u"ProjectFileName=P28A_11.AFDef"_s, u"[PARAM]"_s,
    u"ID=nowak_a"_s, u"MDID1=kowalski"_s, u"ALIAS=PIT28A_Z1"_s, u"[FormulData]"_s, u"1=5260250995"_s,
    u"3=\"NOWAK\""_s, u"4=\"ADAM\""_s, u"5=03-03-1970"_s, u"6=70030312344"_s, u"[ENDDATA]"_s};
// The attachment's own values by its own position numbers, as given in the set above. All differ
// from the return's, so a value copied over from the PIT-37 shows up at once.
const QList<std::pair<QString, QString>> kPit28AOwn{
    {u"1"_s, u"5260250995"_s}, {u"3"_s, u"NOWAK"_s}, {u"5"_s, u"03-03-1970"_s}, {u"6"_s, u"70030312344"_s}};

TEST(AttachmentTiesBatch, APit28AUnderAPit37KeepsItsOwnIdentificationAndIsNamed)
{
    for (const bool calc : {false, true}) {
        SCOPED_TRACE(calc ? "-CALC=" : "no -CALC=");
        const batchrun::TRun run = runSet(kPit28AUnderPit37, calc);
        EXPECT_TRUE(run.errors.contains(u"W danych dokumentu P28A_11 (blok 2, ID nowak_a): Dokument PIT37_12 (blok 1, "
                                        u"ID kowalski) nie przyjmuje załącznika P28A_11 pod aliasem \"PIT28A_Z1\""_s))
            << qPrintable(run.errors);
        EXPECT_EQ(run.exitCode, 1);
        const batchrun::TValues written =
            batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
        for (const auto& [position, value] : kPit28AOwn) {
            // A date as text, 03-03-1970, contains a hyphen and is compared as it stands. Without
            // one, the value is taken for a day number and turned back into a date first.
            const QString held = written[u"nowak_a"_s].value(position);
            // A date goes out as its day number when computed.
            if (position == u"5"_s && !held.contains(u'-'))
                EXPECT_EQ(DateTimeSerial::toDate(held.trimmed().toDouble()), QDate(1970, 3, 3)) << qPrintable(held);
            else
                EXPECT_EQ(held, value) << "poz. " << qPrintable(position);
        }
    }
}

TEST_F(AttachmentTiesWindow, APit28AUnderAPit37KeepsItsOwnIdentificationEveryWayIn)
{
    // Looks the window up at each call, through the fixture's form, so the same lambda serves both
    // windows below. Its ASSERT leaves only the lambda, not the test.
    const auto check = [&] {
        TFormulWindowController& set = form->Frame().Controller();
        TFormulData* a = nullptr;
        for (int i = 0; i < set.DocumentCount(); ++i)
            if (set.GetDocument(i)->FormSymbol() == u"P28A_11"_s)
                a = set.GetDocument(i);
        ASSERT_NE(a, nullptr);
        for (const auto& [position, value] : kPit28AOwn)
            EXPECT_EQ(a->FindField(position)->GetValueText(), value) << "poz. " << qPrintable(position);
        // Matching values are not enough: the attachment must hold no main data of the return
        // either.
        EXPECT_EQ(a->MainDataCount(), 0);
    };
    {
        SCOPED_TRACE("read uncomputed");
        readUncomputed(kPit28AUnderPit37);
        check();
        EXPECT_TRUE(outcome().Messages.contains(QString::fromUtf16(kNotTaken)));
    }
    {
        SCOPED_TRACE("clipboard import");
        TFrame_FormulWindow& frame = openWindow();
        QGuiApplication::clipboard()->setText(QLatin1StringView(ClipboardSetMarker) + u"\r\n"_s
                                              + kPit28AUnderPit37.join(u"\r\n"_s));
        frame.Command(u"menu_ImportClipboard"_s)->trigger();
        QCoreApplication::processEvents();
        check();
        EXPECT_TRUE(outcome().Messages.contains(QString::fromUtf16(kNotTaken)));
    }
}

// Every pair of the program's own table: each return, with every attachment its form or any
// other return's form names, under each alias named. The return takes exactly the pairs its
// own list names; every other attachment under it is named.
TEST_F(AttachmentTiesWindow, EveryPairOfTheAliasTablesIsTakenOrNamed)
{
    const QStringList returns{u"PIT36_12"_s, u"PIT36L_4"_s, u"PIT37_12"_s, u"PIT38_4"_s, u"PIT28_13"_s};
    // The forms that are attachments of a return; registration forms and slips stand beside any.
    const QStringList attachments{u"PITO_15"_s, u"PITD_19"_s, u"PIT2K_4"_s, u"PITM_4"_s, u"PITB_10"_s,
                                  u"PITZ_2"_s,  u"PITZG_2"_s, u"P28A_11"_s, u"P28B_10"_s};
    // Filled from the definitions themselves, so the expectation follows the alias tables instead
    // of repeating them. Names are upper-cased on both sides because they are compared exactly
    // later on.
    QHash<QString, QHash<QString, QString>> tables;   // return -> alias -> form
    QList<std::pair<QString, QString>> pairs;          // form, alias
    for (const QString& r : returns) {
        TFormulWindowController reader;
        TFormulData* def = reader.LoadDefinition(r + u".AFDef"_s, nullptr, false, false, false);
        ASSERT_NE(def, nullptr) << qPrintable(r);
        ASSERT_TRUE(def->Aliases()) << qPrintable(r);
        for (int i = 0; i < def->Aliases()->AliasCount(); ++i) {
            const QString alias = def->Aliases()->GetAliasName(i);
            const QString form = def->Aliases()->GetAliasTarget(alias);
            tables[r][alias.toUpper()] = form.toUpper();
            // The table keeps every alias, but only return attachments become pairs. Several
            // returns can name the same form and alias, so a pair already listed is not added
            // again.
            if (attachments.contains(form, Qt::CaseInsensitive) && !pairs.contains({form.toUpper(), alias.toUpper()}))
                pairs.append({form.toUpper(), alias.toUpper()});
        }
    }
    // Guards against an empty pass: with few or no pairs the loops below would succeed while
    // checking next to nothing.
    ASSERT_GT(pairs.size(), 40);
    for (const QString& r : returns) {
        SCOPED_TRACE(r.toStdString());
        // One set per return carries all pairs at once, each attachment under the ID z0, z1 and so
        // on by its index, so the definitions are read in one go and each result can be found
        // again.
        QStringList set{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + r, u"ProjectFileName="_s + r + u".AFDef"_s,
                        u"[PARAM]"_s, u"ID=zeznanie"_s, u"[FormulData]"_s, u"[ENDDATA]"_s};
        for (int k = 0; k < pairs.size(); ++k)
            set << u"[BEGINDATA]"_s << u"[Files]"_s << u"ProjectSymbol="_s + pairs[k].first
                << u"ProjectFileName="_s + pairs[k].first + u".AFDef"_s << u"[PARAM]"_s
                << u"ID=z%1"_s.arg(k) << u"MDID1=zeznanie"_s << u"ALIAS="_s + pairs[k].second << u"[FormulData]"_s
                << u"[ENDDATA]"_s;
        readUncomputed(set);
        TFormulWindowController& c = form->Frame().Controller();
        for (int k = 0; k < pairs.size(); ++k) {
            TFormulData* a = c.FindByID(u"z%1"_s.arg(k));
            ASSERT_NE(a, nullptr);
            // An alias that this return does not know gives an empty text, which matches no form.
            // An alias it knows for a different form does not match either, so both count as not
            // taken.
            const bool taken = tables[r].value(pairs[k].second) == pairs[k].first;
            bool named = false;
            // Searches the attachment's own messages, unlike outcome(), which joins those of the
            // whole set. With so many attachments in one set, a joined text would not show which
            // of them was named.
            for (int e = 0; e < a->Errors().Count(); ++e)
                named = named || a->Errors().GetText(e).contains(QString::fromUtf16(kNotTaken));
            EXPECT_EQ(named, !taken) << qPrintable(pairs[k].first + u' ' + pairs[k].second);
            // Nothing is asked of the main data of a pair that is taken, only of one that is
            // refused.
            if (!taken) {
                EXPECT_EQ(a->MainDataCount(), 0) << qPrintable(pairs[k].first + u' ' + pairs[k].second);
            }
        }
    }
}

TEST_F(AttachmentTiesWindow, AnAttachmentUnderAReturnThatTakesItNotIsNamed)
{
    for (const auto& c : kTies) {
        SCOPED_TRACE(QString::fromUtf16(c.Form).toStdString() + ' ' + QString::fromUtf16(c.Alias).toStdString());
        // Opens a new window for each row, so a message from the row before cannot satisfy this
        // one.
        readUncomputed(mainAndAttachment(QString::fromUtf16(c.Main), QString::fromUtf16(c.Form),
                                         QString::fromUtf16(c.Alias)));
        EXPECT_EQ(outcome().Messages.contains(QString::fromUtf16(kNotTaken)), c.Named);
    }
}

}   // namespace
