/*
 * Builds a caption by looking an alias up in a fixed table and joining an ordinal word, the form's
 * name and a suffix for the person concerned. ShortCaptionText walks the table row by row and
 * copyOf tests each pattern, giving back the copy number that then picks the ordinal. An empty
 * result means that no row matched, and SetShortCaptionByAlias relies on that to leave the
 * document untouched. The tables are constant, so the text depends only on the alias and the two
 * flags.
 */
#include "pitwindow/UShortCaption.h"

#include <array>
#include <initializer_list>

#include "formengine/UFormulData.h"

using namespace Qt::StringLiterals;

namespace {

// Decides only the suffix; None is for forms whose caption reads the same in any filing mode, such
// as PIT/D.
enum class Person { TaxpayerReturn, SpouseReturn, TaxpayerAttachment, SpouseAttachment, None };

// One row of aliases: "%n" stands for the copy number 1..Copies (0: not numbered).
struct Row {
    std::initializer_list<const char16_t*> Aliases;
    const char16_t* Base;
    Person Kind;
    // Upper bound for the number in place of "%n". It must not pass 20, since the ordinal tables
    // end there, and a "%n" pattern left at 0 would match nothing.
    int Copies = 0;
    bool Feminine = false;
};

// The first matching row wins, but patterns are tested against the whole alias, so similar ones do
// not shadow each other: "BPW_28_1" fails "BPW_%n" because "28_1" is no number, then matches
// "BPW_28_%n" as copy 1.
const Row kRows[] = {
    {{u"PIT36_12"}, u"PIT-36", Person::TaxpayerReturn},
    {{u"PIT37_12"}, u"PIT-37", Person::TaxpayerReturn},
    {{u"PIT38_4"}, u"PIT-38", Person::TaxpayerReturn},
    {{u"PIT36L_4"}, u"PIT-36L", Person::TaxpayerReturn},
    {{u"PIT28_13"}, u"PIT-28", Person::TaxpayerReturn},
    {{u"PIT36_12_M"}, u"PIT-36", Person::SpouseReturn},
    {{u"PIT37_12_M"}, u"PIT-37", Person::SpouseReturn},
    {{u"PIT38_4_M"}, u"PIT-38", Person::SpouseReturn},
    {{u"PIT36L_4_M"}, u"PIT-36L", Person::SpouseReturn},
    {{u"PIT28_13_M"}, u"PIT-28", Person::SpouseReturn},
    {{u"PITD", u"PITD_P", u"PITD_M"}, u"PIT/D", Person::None},
    {{u"PIT2K", u"PIT2K_P", u"PIT2K_M"}, u"PIT-2K", Person::None},
    {{u"PITZ"}, u"PIT/Z", Person::TaxpayerAttachment},
    {{u"PITZ_M"}, u"PIT/Z", Person::SpouseAttachment},
    {{u"SSER"}, u"SSE-R", Person::TaxpayerAttachment},
    {{u"SSER_MAL"}, u"SSE-R", Person::SpouseAttachment},
    {{u"SERA_Z%n"}, u"SSE-R/A", Person::TaxpayerAttachment, 5},
    {{u"SERA_MAL_Z%n"}, u"SSE-R/A", Person::SpouseAttachment, 5},
    {{u"SSEA_Z%n"}, u"SSE/A", Person::TaxpayerAttachment, 5},
    {{u"SSEA_MAL_Z%n"}, u"SSE/A", Person::SpouseAttachment, 5},
    {{u"NIP1", u"NIP1_28"}, u"NIP-1", Person::TaxpayerAttachment},
    {{u"NIP1_MAL", u"NIP1_28_MAL"}, u"NIP-1", Person::SpouseAttachment},
    {{u"NIPB", u"NIPB_28"}, u"NIP-B", Person::TaxpayerAttachment},
    {{u"NIPB_MAL", u"NIPB_28_MAL"}, u"NIP-B", Person::SpouseAttachment},
    {{u"NIPC", u"NIPC_28"}, u"NIP-C", Person::TaxpayerAttachment},
    {{u"NIPC_MAL", u"NIPC_28_MAL"}, u"NIP-C", Person::SpouseAttachment},
    {{u"NIP3", u"NIP3_28"}, u"NIP-3", Person::TaxpayerAttachment},
    {{u"NIP3_MAL", u"NIP3_28_MAL"}, u"NIP-3", Person::SpouseAttachment},
    {{u"PITB_Z%n"}, u"PIT/B", Person::TaxpayerAttachment, 5},
    {{u"PITB_M_Z%n"}, u"PIT/B", Person::SpouseAttachment, 5},
    {{u"PITO_Z%n", u"PITO_28_Z%n", u"PITO_M_Z%n", u"PITO_28_MAL_Z%n"}, u"PIT/O", Person::None, 20},
    {{u"PIT28A_Z%n"}, u"PIT-28/A", Person::TaxpayerAttachment, 4},
    {{u"PIT28A_MAL_Z%n"}, u"PIT-28/A", Person::SpouseAttachment, 4},
    {{u"PIT28B_Z%n"}, u"PIT-28/B", Person::TaxpayerAttachment, 3},
    {{u"PIT28B_MAL_Z%n"}, u"PIT-28/B", Person::SpouseAttachment, 3},
    {{u"PITM_Z%n"}, u"PIT/M", Person::TaxpayerAttachment, 5},
    {{u"PITM_M_Z%n"}, u"PIT/M", Person::SpouseAttachment, 5},
    {{u"PITZG_Z%n", u"PITZG36L_Z%n", u"PITZG38_Z%n"}, u"PIT/ZG", Person::TaxpayerAttachment, 10},
    {{u"PITZG_M_Z%n", u"PITZG36L_M_Z%n", u"PITZG38_M_Z%n"}, u"PIT/ZG", Person::SpouseAttachment, 10},
    {{u"USPW", u"USPW_28", u"USPW_36", u"USPW_38", u"USPW_M", u"USPW_28_M", u"USPW_36L_M", u"USPW_38_M"},
     u"Zapłata podatku", Person::None},
    {{u"BPW_%n", u"BPW_28_%n", u"BPW_%n_M", u"BPW_28_%n_M"}, u"Wpłata dla O.P.P.", Person::None, 3, true},
};

// Ordinal words of copies 2..20.
constexpr std::array<const char16_t*, 19> kMasculine{
    u"drugi ",       u"trzeci ",      u"czwarty ",      u"piąty ",      u"szósty ",
    u"siódmy ",      u"ósmy ",        u"dziewiąty ",    u"dziesiąty ",  u"jedenasty ",
    u"dwunasty ",    u"trzynasty ",   u"czternasty ",   u"piętnasty ",  u"szesnasty ",
    u"siedemnasty ", u"osiemnasty ",  u"dziewiętnasty ", u"dwudziesty "};
// Must keep the order and length of kMasculine, as both are indexed by the copy number minus 2.
constexpr std::array<const char16_t*, 19> kFeminine{
    u"druga ",       u"trzecia ",     u"czwarta ",      u"piąta ",      u"szósta ",
    u"siódma ",      u"ósma ",        u"dziewiąta ",    u"dziesiąta ",  u"jedenasta ",
    u"dwunasta ",    u"trzynasta ",   u"czternasta ",   u"piętnasta ",  u"szesnasta ",
    u"siedemnasta ", u"osiemnasta ",  u"dziewiętnasta ", u"dwudziesta "};

// Joint is tested before Separate, so it wins if both are set. A non-empty suffix carries its own
// leading space, because the caller joins the parts without one.
QString suffix(Person Kind, bool Joint, bool Separate)
{
    switch (Kind) {
    case Person::TaxpayerReturn:
        return Joint ? QString() : Separate ? u" męża"_s : QString();
    case Person::SpouseReturn:
        return Joint ? u" małżonka"_s : Separate ? u" żony"_s : QString();
    // Attachments are told apart by person only in a joint filing; filed separately, they get no
    // suffix.
    case Person::TaxpayerAttachment:
        return Joint ? u" podatnika"_s : QString();
    case Person::SpouseAttachment:
        return Joint ? u" małżonka"_s : QString();
    case Person::None:
        break;
    }
    return QString();
}

// The copy number Alias has in Pattern: 0 when it does not match; a pattern without
// "%n" matches its own text only (copy 1). The number is written plainly ("Z1", never "Z01").
int copyOf(const QString& Alias, QStringView Pattern, int Copies)
{
    const qsizetype at = Pattern.indexOf(u"%n");
    if (at < 0)
        return Alias == Pattern ? 1 : 0;
    const QStringView head = Pattern.left(at), tail = Pattern.mid(at + 2);
    // The length test demands at least one character for the number and stops head and tail from
    // sharing one: "BPW_M" starts with "BPW_" and ends with "_M", yet its 5 characters are fewer
    // than the 6 both need.
    if (!Alias.startsWith(head) || !Alias.endsWith(tail) || Alias.size() <= head.size() + tail.size())
        return 0;
    const QString digits = Alias.mid(head.size(), Alias.size() - head.size() - tail.size());
    bool ok = false;
    const int n = digits.toInt(&ok);
    // "PITB_Z5" gives 5, while "PITB_Z6" gives 0 because that row allows 5 copies. The upper bound
    // also keeps the later ordinal lookup inside its array.
    if (!ok || n < 1 || n > Copies || digits != QString::number(n))
        return 0;
    return n;
}

}   // namespace

QString ShortCaptionText(const QString& Alias, bool Joint, bool Separate)
{
    for (const Row& row : kRows)
        for (const char16_t* pattern : row.Aliases) {
            const int n = copyOf(Alias, QStringView(pattern), row.Copies);
            if (n == 0)
                continue;
            const auto& words = row.Feminine ? kFeminine : kMasculine;
            // Copy 1 and unnumbered forms get no ordinal. "PIT28A_MAL_Z3" has n = 3, so it takes
            // words[1] and in a joint filing becomes "trzeci PIT-28/A małżonka".
            const QString ordinal = n >= 2 ? QString::fromUtf16(words[size_t(n - 2)]) : QString();
            return ordinal + QString::fromUtf16(row.Base) + suffix(row.Kind, Joint, Separate);
        }
    return QString();
}

void SetShortCaptionByAlias(TFormulData* Data, bool Joint, bool Separate)
{
    if (!Data)
        return;
    const QString text = ShortCaptionText(Data->GetAlias(), Joint, Separate);
    if (text.isEmpty())
        return;
    const QString mains = Data->GetMainDataCaptions();
    // With main captions of "PIT-36", a joint "PITZ" becomes "PIT/Z podatnika do: PIT-36".
    Data->SetVariable(u"ShortUserCaption"_s, mains.isEmpty() ? text : text + u" do: "_s + mains);
    Data->SetShortUserCaption(Data->GetVariable(u"ShortUserCaption"_s).toString());
}
