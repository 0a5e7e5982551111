/*
 * Checks both directions of the text that carries sets of linked forms: WriteFormSetsText turns
 * documents into [Zestawy], [Zest_n] and form sections, and FormSetsToDataBlocks turns such text
 * into [BEGINDATA] blocks. FakeDoc supplies the documents, so a test can shape links and fields
 * freely, and readBlocks parses the blocks back for comparison. The round trip chains the whole
 * path from documents through text, bytes and blocks to values. Other tests pin the return codes,
 * the quoting of single values and the budget a load spends from. A writer that fails or a reader
 * that is refused must leave earlier lines of the destination alone.
 */
#include <gtest/gtest.h>

#include <QMap>

#include <optional>
#include <stdexcept>
#include <vector>

#include "formengine/UDataTransfer.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "foundation/ULoadBudget.h"

using namespace Qt::StringLiterals;

namespace {

// A form document as the writer sees it: links, alias, symbol and fields.
class FakeDoc : public ISetTransferDocument {
public:
    FakeDoc(const QString& symbol, const QString& alias = QString()) : m_symbol(symbol), m_alias(alias) {}

    // Records the link on both sides, because the writer may start at an attachment and has to
    // climb to its return through TransferMain. The pointers are not owned, so both documents must
    // live as long as either is walked. Attachments are written in the order of these calls.
    void attach(FakeDoc& sub)
    {
        m_subs.push_back(&sub);
        sub.m_mains.push_back(this);
    }
    // Number, symbol, shown text and stored text all differ where it matters, so a written line
    // tells which were picked: p29=1234.50 comes from number and stored text, pS29=1 234,50 from
    // symbol and shown text.
    void addField(const QString& number, const QString& value, const QString& stored, int kind = 0, bool inGroup = false)
    {
        TSetTransferField f;
        f.Kind = kind;
        f.InGroup = inGroup;
        f.NumberText = number;
        f.Symbol = QStringLiteral("S") + number;
        f.ValueText = value;
        f.StorageText = stored;
        m_fields.push_back(f);
    }
    // The slot is counted by TransferFieldCount, yet TransferField returns false for it. The
    // writer has to step over it, not stop there.
    void addEmptySlot() { m_fields.push_back(std::nullopt); }
    // The field count still answers when this is set, so the failure comes once the writer asks
    // for a field. The document needs at least one slot for that.
    bool failOnFields = false;

    int TransferMainCount() const override { return int(m_mains.size()); }
    // A negative index becomes a huge size_t and, like one past the end, makes at() throw, so a
    // walk that goes too far shows up as an exception.
    const ISetTransferDocument* TransferMain(int i) const override { return m_mains.at(size_t(i)); }
    int TransferSubCount() const override { return int(m_subs.size()); }
    const ISetTransferDocument* TransferSub(int i) const override { return m_subs.at(size_t(i)); }
    QString TransferAlias() const override { return m_alias.isEmpty() ? m_symbol : m_alias; }
    QString TransferFormSymbol() const override { return m_symbol; }
    int TransferFieldCount() const override { return int(m_fields.size()); }
    bool TransferField(int i, TSetTransferField& field) const override
    {
        if (failOnFields)
            throw std::runtime_error("field list gone");
        // The caller's field stays untouched here, so the result must be looked at before the
        // field is used.
        if (!m_fields.at(size_t(i)))
            return false;
        field = *m_fields[size_t(i)];
        return true;
    }

private:
    QString m_symbol;
    QString m_alias;
    std::vector<FakeDoc*> m_mains;
    std::vector<FakeDoc*> m_subs;
    std::vector<std::optional<TSetTransferField>> m_fields;
};

// Returns the list it was given so that the call can stand as an argument. It appends, so exact
// contents need a fresh list.
TStringList* linesInto(TStringList& list, std::initializer_list<const char*> items)
{
    for (const char* s : items)
        list.Add(QString::fromUtf8(s));
    return &list;
}

// One block read back as the loader sees it: its [Files] and [PARAM] keys and its field
// values (item 0 of the comma text, line breaks back).
struct Block {
    // Names are stored in upper case, so alias= and ALIAS= meet under one key; if a block repeats
    // a name, the last value wins.
    QMap<QString, QString> keys;
    // A list and not a map, so that the order and repeats of field lines stay visible.
    QList<QPair<QString, QString>> fields;
};

// Lines ahead of the first [BEGINDATA] are dropped. After it, inFields decides whether a line is a
// key or a field.
QList<Block> readBlocks(const TStringList& text)
{
    QList<Block> blocks;
    bool inFields = false;
    for (int i = 0; i < text.Count(); ++i) {
        const QString& line = text[i];
        if (line == QLatin1String("[BEGINDATA]")) {
            blocks.append(Block());
            inFields = false;
        } else if (line.startsWith(u'[')) {
            // Any other header ends the field part, [ENDDATA] included.
            inFields = line == QLatin1String("[FormulData]");
        } else if (!blocks.isEmpty()) {
            // The first = separates, so 12=a=b has the name 12 and the value a=b. Without an = the
            // value is empty.
            const QString name = line.section(u'=', 0, 0);
            const QString value = line.mid(name.size() + 1);
            if (inFields) {
                TStringList items;
                // A properly quoted value is one item of comma text: "100.00" in quotes becomes
                // 100.00. A value split at a bare comma or space would give more, which the count
                // check catches.
                items.SetCommaText(value);
                EXPECT_EQ(items.Count(), 1) << line.toStdString();
                blocks.last().fields.append({name, UnescapeTransferLineBreaks(items.Count() ? items[0] : QString())});
            } else {
                blocks.last().keys.insert(name.toUpper(), value);
            }
        }
    }
    return blocks;
}

} // namespace

// Field 30 has 0.00 stored but nothing shown and is written as p30=, so an unfilled field does not
// turn into a zero. The empty slot, 6a of kind 7 and 6b inside a group give no line, while 6 gives
// p6=01. Lines already in dest stay ahead of the new text.
TEST(SetTransferIni, WriterLayoutOfOneSet)
{
    FakeDoc ret(QStringLiteral("PIT37_12"));
    FakeDoc att(QStringLiteral("PITO_15"), QStringLiteral("PITO_Z1"));
    ret.attach(att);
    ret.addField(QStringLiteral("29"), QStringLiteral("1 234,50"), QStringLiteral("1234.50"), 1);
    ret.addField(QStringLiteral("30"), QString(), QStringLiteral("0.00"), 1);
    ret.addEmptySlot();
    ret.addField(QStringLiteral("6a"), QStringLiteral("X"), QStringLiteral("X"), 7);          // switch of a group
    ret.addField(QStringLiteral("6b"), QStringLiteral("X"), QStringLiteral("X"), 6, true);    // lives in its group
    ret.addField(QStringLiteral("6"), QStringLiteral("01"), QStringLiteral("01"), 6);
    att.addField(QStringLiteral("A\\1"), QStringLiteral("tekst"), QStringLiteral("tekst"));

    TStringList dest;
    dest.Add(QStringLiteral("before"));
    // Started from the attachment: the walk finds the return through its link.
    ASSERT_EQ(WriteFormSetsText(&att, &dest, true, true), 1);
    EXPECT_EQ(dest.ToStringList(), QStringList({
                                       QStringLiteral("before"),
                                       QStringLiteral("[Zestawy]"),
                                       QStringLiteral("Count=1"),
                                       QString(),
                                       QStringLiteral("[Zest_1]"),
                                       QStringLiteral("FormCount=2"),
                                       QStringLiteral("form_1=Zest1Form_1"),
                                       QStringLiteral("Alias_1=PIT37_12"),
                                       QStringLiteral("form_2=Zest1Form_2"),
                                       QStringLiteral("Alias_2=PITO_Z1"),
                                       QString(),
                                       QStringLiteral("[Zest1Form_1]"),
                                       QStringLiteral("Symbol=PIT37_12"),
                                       QStringLiteral("p29=1234.50"),
                                       QStringLiteral("p30="),
                                       QStringLiteral("p6=01"),
                                       QString(),
                                       QStringLiteral("[Zest1Form_2]"),
                                       QStringLiteral("Symbol=PITO_15"),
                                       QStringLiteral("pA\\1=tekst"),
                                   }));

    // With both flags false the same field goes out by symbol and shown text.
    TStringList shown;
    ASSERT_EQ(WriteFormSetsText(&ret, &shown, false, false), 1);
    EXPECT_NE(shown.IndexOf(QStringLiteral("pS29=1 234,50")), -1);
}

// The walk goes down from the taxpayer to the shared attachment and up to its other return, so the
// spouse is found without being passed in. Each return heads its own set and the attachment is
// written in both, which is why FormCount=2 appears twice.
TEST(SetTransferIni, SpouseReturnsSharingAnAttachmentAreTwoSets)
{
    FakeDoc taxpayer(QStringLiteral("PIT37_12"));
    FakeDoc spouse(QStringLiteral("PIT37_12"), QStringLiteral("PIT37_12_M"));
    FakeDoc alone(QStringLiteral("PIT28_13"));
    FakeDoc shared(QStringLiteral("PITO_15"));
    taxpayer.attach(shared);
    spouse.attach(shared);

    TStringList dest;
    ASSERT_EQ(WriteFormSetsText(&taxpayer, &dest, true, true), 1);
    const QStringList lines = dest.ToStringList();
    EXPECT_TRUE(lines.contains(QStringLiteral("Count=2")));
    // indexOf compares whole lines, so Alias_1=PIT37_12 does not match the spouse's
    // Alias_1=PIT37_12_M. The position relative to [Zest_2] then tells which set each return
    // landed in.
    EXPECT_LT(lines.indexOf(QStringLiteral("Alias_1=PIT37_12")), lines.indexOf(QStringLiteral("[Zest_2]")));
    EXPECT_GT(lines.indexOf(QStringLiteral("Alias_1=PIT37_12_M")), lines.indexOf(QStringLiteral("[Zest_2]")));
    EXPECT_EQ(lines.count(QStringLiteral("FormCount=2")), 2);

    TStringList single;
    ASSERT_EQ(WriteFormSetsText(&alone, &single, true, true), 1);
    EXPECT_TRUE(single.ToStringList().contains(QStringLiteral("FormCount=1")));
}

// The exception comes from the attachment, when text for the return may already exist. The writer
// must turn it into the result 0 and add nothing to dest. A null document or destination gives 0
// as well.
TEST(SetTransferIni, FailedWriterLeavesNothing)
{
    FakeDoc ret(QStringLiteral("PIT37_12"));
    FakeDoc att(QStringLiteral("PITO_15"));
    ret.attach(att);
    att.addField(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x"));
    att.failOnFields = true;
    TStringList dest;
    dest.Add(QStringLiteral("kept"));
    EXPECT_EQ(WriteFormSetsText(&ret, &dest, true, true), 0);
    EXPECT_EQ(dest.ToStringList(), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(WriteFormSetsText(nullptr, &dest, true, true), 0);
    EXPECT_EQ(WriteFormSetsText(&ret, nullptr, true, true), 0);
}

TEST(SetTransferIni, TwoSetsMakeTheRoundTripThroughAFile)
{
    // Each value strains a different rule: empty, comma, quotes inside or around, a lone quote,
    // line breaks, outer spaces, an =. The seventh holds a line reading [ENDDATA], which would end
    // the block early if its break were written raw.
    const QStringList values = {
        QStringLiteral("100.00"),
        QString(),
        QStringLiteral("Kowalski, Jan"),
        QStringLiteral("Firma \"Dom\" sp. z o.o."),
        QStringLiteral("\"w cudzysłowie\""),
        QStringLiteral("\""),
        QStringLiteral("wiersz 1\r\nwiersz 2\r\n[ENDDATA]"),
        QStringLiteral(" a=b "),
        // The text's own "˙" reads back as itself, never as a line break.
        QStringLiteral("KOWAL˙SKI"),
        QStringLiteral("˙"),
        QStringLiteral("Ó˙\r\n˙\"˙\""),
        QStringLiteral("\"˙"),
    };
    FakeDoc ret1(QStringLiteral("PIT37_12"));
    FakeDoc att1(QStringLiteral("PITO_15"), QStringLiteral("PITO_Z1"));
    FakeDoc ret2(QStringLiteral("PIT38_12"), QStringLiteral("PIT38_12_M"));
    ret1.attach(att1);
    FakeDoc* docs[] = {&ret1, &att1, &ret2};
    // A value that came back as "shown" would betray that the wrong text was written. The twelve
    // values get the numbers 10 to 21.
    for (FakeDoc* doc : docs)
        for (int i = 0; i < values.size(); ++i)
            doc->addField(QString::number(10 + i), values[i].isEmpty() ? QString() : QStringLiteral("shown"), values[i]);
    // The second set is reached through the attachment both returns share.
    FakeDoc shared(QStringLiteral("PITD_12"));
    ret1.attach(shared);
    ret2.attach(shared);

    TStringList text;
    ASSERT_EQ(WriteFormSetsText(&ret1, &text, true, true), 1);
    TStringList file;
    // Equal counts after the trip through bytes show that no value was spread over several lines.
    file.LoadFromBytes(text.SaveToBytes());
    EXPECT_EQ(file.Count(), text.Count());

    TStringList blocks;
    TLoadBudget load(u"zestaw.PIT"_s, 0);
    ASSERT_EQ(FormSetsToDataBlocks(&file, &blocks, true, true, load), 1);
    const QList<Block> read = readBlocks(blocks);
    ASSERT_EQ(read.size(), 5);
    // The same text read again gives the same blocks, IDs and links too.
    TStringList again;
    TLoadBudget loadAgain(u"zestaw.PIT"_s, 0);
    ASSERT_EQ(FormSetsToDataBlocks(&file, &again, true, true, loadAgain), 1);
    EXPECT_EQ(again.ToStringList(), blocks.ToStringList());

    // Blocks come set by set, the return first and its attachments in the order attached. PITD_12
    // hangs under both returns, so it comes twice, and it has no fields to compare.
    const struct {
        const char* symbol;
        const char* alias;
        int set;
        bool main;
        bool fields;
    } expected[] = {
        {"PIT37_12", "PIT37_12", 0, true, true},    {"PITO_15", "PITO_Z1", 0, false, true},
        {"PITD_12", "PITD_12", 0, false, false},    {"PIT38_12", "PIT38_12_M", 1, true, true},
        {"PITD_12", "PITD_12", 1, false, false},
    };
    // Filled when a return's block comes by, which must be before its attachments, since their
    // MDID is compared with it.
    QStringList mainIds(2);
    for (int b = 0; b < read.size(); ++b) {
        const Block& block = read[b];
        const auto& e = expected[b];
        EXPECT_EQ(block.keys.value(QStringLiteral("PROJECTSYMBOL")), QLatin1String(e.symbol));
        EXPECT_EQ(block.keys.value(QStringLiteral("ALIAS")), QLatin1String(e.alias));
        EXPECT_EQ(block.keys.value(QStringLiteral("SYSVALUES")), QStringLiteral("1"));
        EXPECT_EQ(block.keys.value(QStringLiteral("EXTSYMBOLS")), QStringLiteral("1"));
        const QString id = block.keys.value(QStringLiteral("ID"));
        EXPECT_FALSE(id.isEmpty());
        if (e.main) {
            mainIds[e.set] = id;
            EXPECT_FALSE(block.keys.contains(QStringLiteral("MDID")));
        } else {
            EXPECT_EQ(block.keys.value(QStringLiteral("MDID")), mainIds[e.set]);
        }
        if (!e.fields)
            continue;
        ASSERT_EQ(block.fields.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            EXPECT_EQ(block.fields[i].first, QString::number(10 + i));
            EXPECT_EQ(block.fields[i].second, values[i]) << values[i].toStdString();
        }
    }
    // With equal IDs, the attachments of both sets would point at the same return.
    EXPECT_NE(mainIds[0], mainIds[1]);
    TStringList all;
    all.AddStrings(blocks);
    EXPECT_EQ(CheckDataBlockNames(all), QString());
}

// Section and key names are found in any case. Of the form's lines those starting with p or P
// become fields with that letter cut off: P12 gives 12, and a bare p= gives an empty name. Date
// and edit are passed over, and p[ENDDATA] is dropped, as its name would read as a section line in
// the block. The empty form_3 makes no block, so three announced forms give two.
TEST(SetTransferIni, ReaderTakesOnlyFieldLinesAndFindsKeysInAnyCase)
{
    TStringList source;
    linesInto(source, {"[ZESTAWY]", "count=1", "[zest_1]", "FORMCOUNT=3", "Form_1=Zest1Form_1", "Alias_1=PIT37_12",
                       "form_2=Zest1Form_2", "form_3=", "[Zest1Form_1]", "Symbol=PIT37_12", "Date=2008-01-01",
                       "edit=1", "P12=100.00", "p13=", "p[ENDDATA]=x", "p=y", "[Zest1Form_2]", "Symbol=PITO_15"});
    TStringList dest;
    TLoadBudget load(u"zestaw.PIT"_s, 0);
    ASSERT_EQ(FormSetsToDataBlocks(&source, &dest, false, false, load), 1);
    const QStringList lines = dest.ToStringList();
    ASSERT_EQ(lines.count(QStringLiteral("[BEGINDATA]")), 2);
    const qsizetype data = lines.indexOf(QStringLiteral("[FormulData]"));
    // filter matches parts of lines, so ID= would find MDID= too. The single hit shows that the
    // main block has an ID and no link.
    EXPECT_EQ(lines.mid(0, data + 1).filter(QStringLiteral("ID=")).size(), 1);
    // Taking four lines checks the end as well: [ENDDATA] right after the third field leaves no
    // room for another.
    EXPECT_EQ(lines.mid(data + 1, 4), QStringList({QStringLiteral("12=\"100.00\""), QStringLiteral("13=\"\""),
                                                   QStringLiteral("=\"y\""), QStringLiteral("[ENDDATA]")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("alias=PIT37_12")));
    EXPECT_FALSE(lines.contains(QStringLiteral("SysValues=1")));
    EXPECT_FALSE(lines.contains(QStringLiteral("EXTSYMBOLS=1")));
    EXPECT_EQ(lines.filter(QStringLiteral("MDID=")).size(), 1);
}

// A Count of 0 or an absent [Zestawy] gives -1, even when a [Zest_1] section follows. A null list
// gives 0. A negative Count gives 1 with nothing added to the destination.
TEST(SetTransferIni, ReaderResults)
{
    TLoadBudget load(u"zestaw.PIT"_s, 0);
    TStringList dest;
    TStringList zero;
    EXPECT_EQ(FormSetsToDataBlocks(linesInto(zero, {"[Zestawy]", "Count=0", "[Zest_1]", "FormCount=1"}), &dest, true,
                                   true, load),
              -1);
    TStringList none;
    EXPECT_EQ(FormSetsToDataBlocks(linesInto(none, {"[Zest_1]", "FormCount=1"}), &dest, true, true, load), -1);
    TStringList negative;
    EXPECT_EQ(FormSetsToDataBlocks(linesInto(negative, {"[Zestawy]", "Count=-2"}), &dest, true, true, load), 1);
    EXPECT_EQ(dest.Count(), 0);
    EXPECT_EQ(FormSetsToDataBlocks(nullptr, &dest, true, true, load), 0);
    EXPECT_EQ(FormSetsToDataBlocks(&zero, nullptr, true, true, load), 0);

    // A claimed count far beyond the text reads what is there, at once.
    TStringList huge;
    // Counting up to 2147483647 would take far too long, so the reader has to go by the numbers
    // present in the text: set 2000000000 with its form 1999999999, which make one block.
    linesInto(huge, {"[Zestawy]", "Count=2147483647", "[Zest_2000000000]", "FormCount=2147483647",
                     "form_1999999999=F", "[F]", "Symbol=PITO_15", "p1=1"});
    ASSERT_EQ(FormSetsToDataBlocks(&huge, &dest, true, true, load), 1);
    EXPECT_EQ(dest.ToStringList().count(QStringLiteral("[BEGINDATA]")), 1);
    EXPECT_TRUE(dest.ToStringList().contains(QStringLiteral("1=\"1\"")));
    // Form 1 is missing: the others are read without a main id.
    EXPECT_EQ(dest.ToStringList().filter(QStringLiteral("MDID")).size(), 0);
}

// A form's section is copied into a block for each set and each form line naming it: a
// small text naming one section many times is paid block by block and refused, naming its
// file, once its load has spent what the file may take; the same text naming it a few
// times reads.
TEST(SetTransferIni, ASectionNamedManyTimesIsPaidForEachBlockMadeOfIt)
{
    // 4 << 20 is 4194304. Each value of 40 characters is 80 bytes in UTF-16, so a block of 200
    // holds 16000. For 3000 blocks that is 48 million, far past the floor, and for twenty it is
    // 320000, far below it.
    const TScopedLoadFloor floor(4 << 20);
    QStringList text{u"[Zestawy]"_s, u"Count=3000"_s};
    for (int k = 1; k <= 3000; ++k)
        text << u"[Zest_%1]"_s.arg(k) << u"FormCount=1"_s << u"form_1=F"_s;
    text << u"[F]"_s << u"Symbol=PITO_15"_s;
    for (int f = 1; f <= 200; ++f)
        text << u"p%1=%2"_s.arg(f).arg(QString(40, u'x'));
    TStringList source;
    source.SetText(text.join(u"\r\n"_s));
    TStringList dest;
    dest.Add(u"before"_s);
    TLoadBudget load(u"zestaw.PIT"_s, 0);
    // ELoadTooCostly is the one exception taken as a refusal; another type leaves the test and
    // fails it. The message must carry the file name given to the budget.
    try {
        FormSetsToDataBlocks(&source, &dest, true, true, load);
        FAIL() << "past the budget";
    } catch (const ELoadTooCostly& e) {
        EXPECT_EQ(e.text(), u"Dane w pliku \"zestaw.PIT\" są uszkodzone !"_s);
    }
    EXPECT_EQ(dest.ToStringList(), QStringList{u"before"_s});

    // Twenty blocks of the one section are paid and made.
    text[1] = u"Count=20"_s;
    // Item 1 is the Count line, so all 3000 set sections are still in the text and the lower count
    // alone keeps 2980 of them out.
    source.SetText(text.join(u"\r\n"_s));
    TLoadBudget fits(u"zestaw.PIT"_s, 0);
    TStringList blocks;
    ASSERT_EQ(FormSetsToDataBlocks(&source, &blocks, true, true, fits), 1);
    EXPECT_EQ(blocks.ToStringList().count(u"[BEGINDATA]"_s), 20);
    // Twenty copies of the 200 values come to 320000 bytes. Spending more than that shows that the
    // section is charged for each block, not once.
    EXPECT_GT(fits.Spent(), 20 * 200 * 80);
}

// A quote in the middle, as in a "b", needs no quoting. A value starting with a quote is wrapped
// and its own quotes are doubled, and one with a line break is wrapped too.
TEST(SetTransferIni, ValueQuoting)
{
    const QString byte255 = QString(QChar(char16_t(0x02D9)));
    const struct {
        QString value;
        QString written;
    } cases[] = {
        {QStringLiteral("1234.50"), QStringLiteral("1234.50")},
        {QStringLiteral("a \"b\""), QStringLiteral("a \"b\"")},
        {QStringLiteral("\"b\" a"), QStringLiteral("\"\"\"b\"\" a\"")},
        {QStringLiteral("1\r\n2\n3"), u'"' + QStringLiteral("1") + byte255 + u'2' + byte255 + QStringLiteral("3\"")},
    };
    // Both \r\n and a lone \n are written as the same character, so both read back as \r\n. The
    // replace builds that expectation for 1\r\n2\n3 and leaves the other values as they are, since
    // they contain no \n3.
    for (const auto& c : cases) {
        EXPECT_EQ(SetTransferValue(c.value), c.written);
        EXPECT_EQ(UnescapeTransferLineBreaks(SetTransferValueRead(c.written)),
                  QString(c.value).replace(QStringLiteral("\n3"), QStringLiteral("\r\n3")));
    }
    // Quotes from another writer that do not make one quoted item stay as they are.
    EXPECT_EQ(SetTransferValueRead(QStringLiteral("\"a\" i \"b\"")), QStringLiteral("\"a\" i \"b\""));
}
