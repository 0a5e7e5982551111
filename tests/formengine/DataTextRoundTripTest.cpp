#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <QRegularExpression>

#include "../RandomTexts.h"
#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"

using namespace Qt::StringLiterals;

namespace {
// The small definition's document: text 10 and text 24 among others.
std::unique_ptr<TFormulData> smallDocument()
{
    TStringList definition;
    definition.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    auto doc = std::make_unique<TFormulData>();
    ParseDefinitionText(&definition, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    return doc;
}

// Line breaks go as CR LF: a lone CR or LF comes back as one, which is the rule of the text.
QString randomFieldText(std::mt19937& Rng)
{
    QString s = randomIniText(Rng, 10);
    if (Rng() % 4 == 0)
        s.insert(int(Rng() % unsigned(s.size() + 1)), QChar(char16_t(0x02D9)));
    s.replace(u"\r"_s, u"\r\n"_s);
    s.replace(QRegularExpression(u"(?<!\r)\n"_s), u"\r\n"_s);
    return s;
}
}   // namespace

// A text value and a note of any characters, written to the transfer text, read back as they were.
TEST(DataTextRoundTrip, TextValuesAndNotesReadBackAsWritten)
{
    std::mt19937 rng(1250);
    for (int i = 0; i < 400; ++i) {
        const QString value = randomFieldText(rng);
        const QString note = randomFieldText(rng);
        for (const bool sysValues : {false, true}) {
            auto doc = smallDocument();
            TFormulField* f = doc->Fields().FindByFullSymbol(u"10"_s);
            ASSERT_NE(f, nullptr);
            f->SetValue(value);
            f->SetNote(note);
            TStringList text;
            SaveAllDataToStrings(*doc, &text, false, sysValues, false, true);
            auto copy = smallDocument();
            LoadDataFromStrings(*copy, &text, false, sysValues, false);
            const TFormulField* back = copy->Fields().FindByFullSymbol(u"10"_s);
            ASSERT_EQ(back->GetValueText(), f->GetValueText()) << text.Text().toStdString();
            ASSERT_EQ(back->Note(), note) << text.Text().toStdString();
        }
    }
}
