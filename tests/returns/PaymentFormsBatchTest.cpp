#include <gtest/gtest.h>

#include "BatchRun.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// The value and the shown text ("vv=") of every field, by document ID, as the
// program wrote them (Windows-1250).
struct TWritten {
    QHash<QString, QHash<QString, QString>> value, shown;
};

QString unquote(const QString& S)
{
    return S.startsWith(u'"') && S.endsWith(u'"') && S.size() >= 2 ? S.mid(1, S.size() - 2) : S;
}

TWritten written(const QStringList& Lines)
{
    TWritten w;
    QString id, section;
    for (const QString& raw : Lines) {
        const QString line = Codec1250::toUnicode(raw.toLatin1());
        if (line.startsWith(u'[')) {
            section = line;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), rest = line.mid(eq + 1);
        if (section == u"[PARAM]"_s && key == u"ID"_s)
            id = rest;
        if (section != u"[FormulData]"_s)
            continue;
        // value[,"vv=shown"][,more]: a quoted part may hold commas.
        QStringList parts;
        QString cur;
        bool quoted = false;
        for (QChar c : rest) {
            if (c == u'"')
                quoted = !quoted;
            if (c == u',' && !quoted) {
                parts << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts << cur;
        w.value[id][key] = unquote(parts.value(0));
        for (const QString& p : parts.mid(1))
            if (unquote(p).startsWith(u"vv="_s))
                w.shown[id][key] = unquote(p).mid(3);
    }
    return w;
}

// A PIT-37 that leaves tax to pay, its payment order (cash, abbreviated words, the
// office's account typed), an order on its own (full words, a 17-digit office account)
// and a cash payment slip, through the built program with no display.
// By hand, the PIT-37: 14 000,00 - 1 302,00 = 12 698,00; 19% = 2 412,62 - 572,54
// = 1 840,08 -> 1 840; less the advances 1 500 = 340 to pay (field 114).
TEST(PaymentFormsBatch, OrderAndSlipGetAmountWordsAndAccount)
{
    QStringList lines;
    const TValues values = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_uspw.txt"), &lines);
    ASSERT_EQ(values.size(), 4);
    const TWritten w = written(lines);

    EXPECT_EQ(amountOf(w.value[u"nowak"_s][u"114"_s]), Currency::fromInteger(340));
    const auto& order = w.value[u"nowak_uspw"_s];
    EXPECT_EQ(amountOf(order[u"5"_s]), Currency::fromInteger(340));
    EXPECT_EQ(order[u"6"_s], u"trz*czt*zer*zł*zer*zer*gr"_s);
    EXPECT_EQ(order[u"1"_s], u"URZĄD SKARBOWY W BOLESŁAWCU"_s);
    EXPECT_EQ(order[u"3"_s], u"11101016740000543213000000"_s) << "the directory knows no account: the one typed stays";
    EXPECT_EQ(order[u"11"_s], u"07R"_s);
    EXPECT_EQ(order[u"12"_s], u"PIT-37"_s);
    EXPECT_EQ(order[u"9"_s], u"1234563218"_s);

    const auto& alone = w.value[u"sam_uspw"_s];
    EXPECT_EQ(amountOf(alone[u"5"_s]), Currency::parse(u"123,45"_s).value());
    EXPECT_EQ(alone[u"6"_s], u"sto dwadzieścia trzy"_s);
    EXPECT_EQ(alone[u"26"_s], u"45/100"_s) << "27 characters: the stub carries on";
    EXPECT_EQ(alone[u"3"_s], u"37101010100000123453000000"_s);

    const auto& slip = w.value[u"wplata_bpw"_s];
    EXPECT_EQ(slip[u"7"_s], u"123,45"_s);
    EXPECT_EQ(slip[u"8"_s], u"  jed*dwa*trz*zł*czt*pie"_s);
    EXPECT_EQ(slip[u"24"_s], u"gr"_s) << "27 characters with the two blanks: the stub carries on";
    EXPECT_EQ(slip[u"4"_s], u"61109010140000071219812874"_s);
    EXPECT_EQ(w.shown[u"wplata_bpw"_s][u"25"_s], u"750"_s);
    EXPECT_EQ(w.shown[u"wplata_bpw"_s][u"104"_s], u"61109010140000071219812874"_s);
}

}   // namespace
