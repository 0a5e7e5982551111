/*
 * Fills counter templates, composes the product caption and matches a file kind against a fixed
 * list, with no state kept between calls.
 */
#include "formengine/UFormulRoutines.h"

#include "foundation/TStringList.h"
#include "foundation/UVersionInfo.h"
#include "platform/Codec1250.h"

namespace {

void ReplaceFirst(QString& Text, QLatin1StringView Placeholder, const QString& By)
{
    const qsizetype I = Text.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (I >= 0)
        Text.replace(I, Placeholder.size(), By);
}

}   // namespace

// With N = 2, "PITB_Z%n" gives "PITB_Z2" and "%s" gives "B" (64 + 2 = 66). Letters run out after N
// = 26, and the byte cast wraps from N = 192. A template without placeholders comes back
// unchanged.
void FormatCounterText(const QString& Template, int N, QString& Text)
{
    Text = Template;
    ReplaceFirst(Text, QLatin1StringView("%n"), QString::number(N));
    // The letter is a single byte of the code page, as the modules' aliases are.
    ReplaceFirst(Text, QLatin1StringView("%s"), QString(QChar(Codec1250::byteToChar(static_cast<unsigned char>(64 + N)))));
}

void GetProductCaption(QString& Text)
{
    Text = GetVersionInfo().GetProductName() + QLatin1StringView(" wersja 1.1");
}

bool IsAcceptedOldFileKind(const QString& Kind)
{
    TStringList Kinds;
    Kinds.Add(QStringLiteral("ZEFO2006NG"));
    Kinds.Add(QStringLiteral("ZEFO2005NG"));
    Kinds.Add(QStringLiteral("ZEFO2006NG_1_1"));
    return Kinds.IndexOf(Kind) >= 0;
}
