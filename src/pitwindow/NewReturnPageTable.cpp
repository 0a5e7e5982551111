/*
 * Static data and Polish wording for the pages of the new-return wizard. One table describes the
 * attachment groups, a second the attachments inside them, a third the returns a taxpayer can
 * pick, and the rest are captions, headings and instructions. An attachment belongs to a group by
 * carrying its number, and both tables hold the names to use for a single taxpayer and for a
 * couple filing jointly. The tables are private to this file and are handed out as read-only
 * spans. A null text or name means that the entry has none for that case.
 */
#include "pitwindow/NewReturnPageTable.h"

namespace wizardtable {
namespace {

// Number equals the position in the array and the digit after & in both captions, so an inserted
// group means renumbering all three as well as Group in the rows. Group 0 has only a JointName, so
// it exists for joint filing alone. JointCaption is set where the joint wording differs: group 2
// drops PIT-28/B there, and the PIT28B row accordingly has no joint fields. WifeName is spelled
// out because its prefix varies: ro_odliczenia gives ro_odliczenia_om, but ro_DG gives rok_DG_om.
const TGroup kGroups[] = {
    {.Number = 0, .Caption = u"&0. Dodatkowe zeznania - PIT-38 i PIT-28", .JointCaption = nullptr, .Name = nullptr,
     .WifeName = nullptr, .JointName = u"r_zeznania", .SeparateNote = nullptr},
    {.Number = 1, .Caption = u"&1. Odliczenia - PIT/D, PIT-2K, PIT/O",
     .JointCaption = u"&1. Odliczenia - PIT/D, PIT-2K, PIT/O - załączniki wspólne", .Name = u"ro_odliczenia",
     .WifeName = u"ro_odliczenia_om", .JointName = u"r_odliczenia",
     .SeparateNote = u"Odliczenia mieszkaniowe (wspólne)"},
    {.Number = 2, .Caption = u"&2. Działalność gospodarcza - PIT/B, PIT/Z, PIT-28/A, PIT-28/B",
     .JointCaption = u"&2. Działalność gospodarcza - PIT/B, PIT/Z, PIT-28/A", .Name = u"ro_DG",
     .WifeName = u"rok_DG_om", .JointName = u"r_DG", .SeparateNote = nullptr},
    {.Number = 3, .Caption = u"&3. Działalność gospodarcza na terenie specjalnej strefy ekonomicznej - SSE",
     .JointCaption = nullptr, .Name = u"ro_sse", .WifeName = u"ro_sse_om", .JointName = u"r_sse",
     .SeparateNote = nullptr},
    {.Number = 4, .Caption = u"&4. Dochody zagraniczne, dochody dzieci - PIT/ZG, PIT/M", .JointCaption = nullptr,
     .Name = u"ro_zagr", .WifeName = u"rok_zagr_om", .JointName = u"r_zagr", .SeparateNote = nullptr},
    {.Number = 5,
     .Caption = u"&5. Zgłoszenie identyfikacyjne osoby nieprowadzącej samodzielnie działalności gospodarczej - NIP-3",
     .JointCaption = nullptr, .Name = u"ro_nip3", .WifeName = u"ro_nip3_om", .JointName = u"r_nip3",
     .SeparateNote = nullptr},
    {.Number = 6,
     .Caption = u"&6. Zgłoszenie identyfikacyjne osoby prowadzącej samodzielnie działalność gospodarczą - NIP-1",
     .JointCaption = nullptr, .Name = u"ro_nip1", .WifeName = u"rok_nip1_om", .JointName = u"r_nip1",
     .SeparateNote = nullptr},
    {.Number = 7, .Caption = u"&7. Przelew / wpłata podatku", .JointCaption = nullptr, .Name = u"ro_przel",
     .WifeName = u"ro_przel_om", .JointName = u"r_przel", .SeparateNote = nullptr},
};

// Shared by the PIT/O rows for PIT-36, 37 and for PIT-28. By this text one form holds two
// donations, so five donations take three copies. The line break is part of the string.
const char16_t* const kPitO = u"Ilość PIT/O zależy od ilości darowizn.\r\nNa jednym PIT/O mieści się informacja o dwóch darowiznach.";
// Used by the PIT-36 and the PIT-36L row of PIT/B. Those rows differ in Name but give the same
// Count, ILEPITB, so that name alone does not tell which of the two rows is meant. Three
// businesses need two copies, since one form holds two.
const char16_t* const kPitB = u"Na jednym PIT/B mieści się informacja o dwóch\r\ndziałalnościach gospodarczych i trzech udziałach w spółkach.";
// Shared by three PIT/ZG rows, for PIT-36, PIT-36L and PIT-38, each with a Count name of its own.
// One copy covers one country, so income from three countries takes three copies.
const char16_t* const kPitZG = u"Na egzemplarzu PIT/ZG mieści się informacja\r\no dochodach uzyskanych w jednym kraju.";
// Seven shareholdings fit on one copy, so an eighth calls for a second.
const char16_t* const kSseA = u"Na egzemplarzu SSE/A mieści się siedem\r\ninformacji o udziałach w spółkach.";

// Rows in the order they stand in their groups.
const TRow kRows[] = {
    // 0. extra returns of the joint page
    {.Group = 0, .Name = nullptr, .Caption = u"PIT 28", .Description = u"<- Wynajem na zasadzie ryczałtu",
     .HelpName = u"h_pit28", .HelpSymbol = u"PIT28_13", .Joint = TJoint::Person, .JointP = u"PIT28N_p",
     .JointM = u"PIT28N_m", .JointHelpName = u"h_pit28"},
    {.Group = 0, .Name = nullptr, .Caption = u"PIT 38", .Description = u"<- Dochody z papierów wartościowych",
     .HelpName = u"h_pit38", .HelpSymbol = u"PIT38_4", .Joint = TJoint::Person, .JointP = u"PIT38_p",
     .JointM = u"PIT38_m", .JointHelpName = u"h_pit38"},
    // 1. deductions
    {.Group = 1, .Name = u"PITD", .Caption = u"PIT / D", .Description = u"- Załącznik do <b>PIT-36, 37, 28</b>",
     .HelpName = u"h_pitD", .HelpSymbol = u"PITD_19", .Joint = TJoint::Shared, .JointP = u"PITD_w",
     .JointHelpName = u"h_PITD_w"},
    {.Group = 1, .Name = u"PIT2K", .Caption = u"PIT-2K", .Description = u"- Załącznik do <b>PIT/D</b>",
     .Joint = TJoint::Shared, .JointP = u"PIT2K_w"},
    {.Group = 1, .Name = u"PITO36", .Caption = u"PIT / O", .Description = u"- Załącznik do <b>PIT-36, 37</b>",
     .Count = u"IlePITO36", .Max = 20, .Info = kPitO, .HelpName = u"h_pito", .HelpSymbol = u"PITO_15",
     .Joint = TJoint::Shared, .JointP = u"PITO_w", .JointCountP = u"IlePITO_w"},
    {.Group = 1, .Name = u"PITO28", .Caption = u"PIT / O", .Description = u"- Załącznik do <b>PIT-28</b>",
     .Count = u"IlePITO28", .Max = 20, .Info = kPitO, .Joint = TJoint::Person, .JointP = u"PITO28_wp",
     .JointM = u"PITO28_wm", .JointCountP = u"IlePITO28_wp", .JointCountM = u"IlePITO28_wm"},
    // 2. business
    {.Group = 2, .Name = u"PITB36", .Caption = u"PIT / B", .Description = u"- Załącznik do <b>PIT-36</b>",
     .Count = u"ILEPITB", .Max = 5, .Info = kPitB, .Joint = TJoint::Person, .JointP = u"PITB_p",
     .JointM = u"PITB_m", .JointCountP = u"ILEPITB_p", .JointCountM = u"ILEPITB_m"},
    {.Group = 2, .Name = u"PITB", .Caption = u"PIT / B", .Description = u"- Załącznik do <b>PIT-36L</b>",
     .Count = u"ILEPITB", .Max = 5, .Info = kPitB},
    {.Group = 2, .Name = u"PITZ", .Caption = u"PIT / Z", .Description = u"- Załącznik do <b>PIT/B</b>",
     .Joint = TJoint::Person, .JointP = u"PITZ_p", .JointM = u"PITZ_m"},
    {.Group = 2, .Name = u"PIT28A", .Caption = u"PIT-28/A", .Description = u"- Załącznik do <b>PIT-28</b>",
     .Count = u"ilePIT28A", .Max = 4, .Joint = TJoint::Person, .JointP = u"PIT28A_p", .JointM = u"PIT28A_m",
     .JointCountP = u"ilePIT28A_p", .JointCountM = u"IlePIT28A_m",
     .JointDescription = u"Dochody z najmu / dzierżawy rozliczanego na PIT-28"},
    {.Group = 2, .Name = u"PIT28B", .Caption = u"PIT-28/B", .Description = u"- Załącznik do <b>PIT-28</b>",
     .Count = u"ilePIT28B", .Max = 3},
    // 3. special economic zone
    {.Group = 3, .Name = u"SSER", .Caption = u"SSE-R", .Description = u"- Załącznik do <b>PIT-36</b>",
     .Joint = TJoint::Person, .JointP = u"SSER_p", .JointM = u"SSER_m"},
    {.Group = 3, .Name = u"SSERA", .Caption = u"SSE-R/A", .Description = u"- Załącznik do <b>SSE-R</b>",
     .Count = u"ileSSERA", .Max = 5, .Joint = TJoint::Person, .JointP = u"SSERA_p", .JointM = u"SSERA_m",
     .JointCountP = u"ileSSERA_p", .JointCountM = u"ileSSERA_m"},
    {.Group = 3, .Name = u"SSEA", .Caption = u"SSE / A", .Description = u"- Załącznik do <b>SSE-R</b>",
     .Count = u"IleSSEA", .Max = 5, .Info = kSseA, .Joint = TJoint::Person, .JointP = u"SSEA_p",
     .JointM = u"SSEA_m", .JointCountP = u"IleSSEA_p", .JointCountM = u"IleSSEA_m"},
    // 4. foreign income, children's income
    {.Group = 4, .Name = u"PITM", .Caption = u"PIT / M", .Description = u"- Załącznik do <b>PIT-36</b>",
     .Count = u"IlePITM", .Max = 2, .Joint = TJoint::Person, .JointP = u"PITM_p", .JointM = u"PITM_m",
     .JointCountP = u"IlePITM_p", .JointCountM = u"IlePITM_m"},
    {.Group = 4, .Name = u"PITZG", .Caption = u"PIT / ZG", .Description = u"- Załącznik do <b>PIT-36</b>",
     .Count = u"IlePITZG", .Max = 10, .Info = kPitZG, .HelpName = u"h_PITZG", .HelpSymbol = u"PITZG_2",
     .Joint = TJoint::Person, .JointP = u"PITZG_p", .JointM = u"PITZG_m", .JointCountP = u"IlePITZG_p",
     .JointCountM = u"IlePITZG_m", .JointHelpName = u"h_PITZG_wp"},
    {.Group = 4, .Name = u"PITZG36L", .Caption = u"PIT / ZG", .Description = u"- Załącznik do <b>PIT-36L</b>",
     .Count = u"IlePITZG36L", .Max = 10, .Info = kPitZG},
    {.Group = 4, .Name = u"PITZG38", .Caption = u"PIT / ZG", .Description = u"- Załącznik do <b>PIT-38</b>",
     .Count = u"IlePITZG38", .Max = 10, .Info = kPitZG, .Joint = TJoint::Person, .JointP = u"PITZG38_p",
     .JointM = u"PITZG38_m", .JointCountP = u"IlePITZG38_p", .JointCountM = u"IlePITZG38_m"},
    // 5. NIP-3
    {.Group = 5, .Name = u"NIP3", .Caption = u"NIP-3", .Description = u"- Załącznik do <b>PIT-36, 36L, 37, 38</b>",
     .HelpName = u"h_NIP3", .HelpSymbol = u"NIP3_4", .Joint = TJoint::Person, .JointP = u"NIP3_p",
     .JointM = u"NIP3_m", .JointDescription = u"- Załącznik do <b>PIT-36, 37, 28, 38</b>",
     .JointHelpName = u"h_nip3"},
    {.Group = 5, .Name = u"NIP3_28", .Caption = u"NIP-3", .Description = u"- Załącznik do <b>PIT-28</b>"},
    // 6. NIP-1
    {.Group = 6, .Name = u"NIP1", .Caption = u"NIP-1", .Description = u"- Załącznik do <b>PIT-36, 36L</b>",
     .Joint = TJoint::Person, .JointP = u"NIP1_p", .JointM = u"NIP1_m",
     .JointDescription = u"- Załącznik do <b>PIT-36</b>"},
    {.Group = 6, .Name = u"NIPB", .Caption = u"NIP-B", .Description = u"- Załącznik do <b>NIP-1</b>",
     .SameLine = true, .Joint = TJoint::Person, .JointP = u"NIPB_p", .JointM = u"NIPB_m"},
    {.Group = 6, .Name = u"NIPC", .Caption = u"NIP-C", .Description = u"- Załącznik do <b>NIP-1</b>",
     .SameLine = true, .Joint = TJoint::Person, .JointP = u"NIPC_p", .JointM = u"NIPC_m"},
    {.Group = 6, .Name = u"NIP1_28", .Caption = u"NIP-1", .Description = u"- Załącznik do <b>PIT-28</b>"},
    {.Group = 6, .Name = u"NIPB_28", .Caption = u"NIP-B", .SameLine = true},
    {.Group = 6, .Name = u"NIPC_28", .Caption = u"NIP-C", .SameLine = true, .LineNote = u"j.w."},
    // 7. payment
    {.Group = 7, .Name = u"Prz", .Caption = u"Przelew podatkowy", .Format = u"prz",
     .Hint = u"Przelew lub wpłata podatku", .Joint = TJoint::Shared, .JointP = u"Prz_w"},
};

// Filled by position, not by member name, so a change in the member order of TReturn must be
// repeated here; the two integers could be swapped without a compile error. Together they form a
// pair that occurs only once, running from 0, 0 to 2, 1. Two entries show the same caption, PIT
// 28, and are told apart by the first field: PIT28DG for business or rental, PIT28N for rental
// only. PIT28N has no help, hence its two nulls.
const TReturn kReturns[] = {
    {u"PIT36", u"PIT 36", u"<- Podatek progresywny (wg skali podatkowej)", 0, 0, u"h_pit36", u"PIT36_12"},
    {u"PIT37", u"PIT 37", u"<- Dla osób nieuzyskujących dochodów\r\n    z działalności gospodarczej...", 0, 1,
     u"h_pit37", u"PIT37_12"},
    {u"PIT36L", u"PIT 36L", u"<- Podatek liniowy 19%", 1, 0, u"h_pit36L", u"PIT36L_4"},
    {u"PIT28DG", u"PIT 28", u"<- Działalność gospodarcza\r\n    lub najem na zasadzie ryczałtu", 1, 1, u"h_pit28",
     u"PIT28_13"},
    {u"PIT38", u"PIT 38", u"<- Dochody z papierów wartościowych", 2, 0, u"h_pit38", u"PIT38_4"},
    {u"PIT28N", u"PIT 28", u"<- Najem na zasadzie ryczałtu", 2, 1, nullptr, nullptr},
};
}

// The span takes its length from the array, so a new entry needs no count changed elsewhere. It
// points at static storage, stays valid for the whole run and copies nothing.
std::span<const TGroup> Groups() { return kGroups; }
// Rows of one group stand together and groups ascend, so a single pass meets each group once; a
// new row belongs inside its group's block. A Shared row fills only JointP, as PITD does with
// PITD_w, while a Person row fills JointP and JointM, as PITM does with PITM_p and PITM_m. Rows
// without Joint, such as PITB for PIT-36L, have no joint names at all. Names must be copied
// exactly, because letter case varies even within a row: ilePIT28A_p stands beside IlePIT28A_m.
std::span<const TRow> Rows() { return kRows; }
std::span<const TReturn> Returns() { return kReturns; }

// The leading space belongs to the text here and in the next four headings. The wording,
// "zeznanie(a)", fits one return or several.
const char16_t* const AloneHeading = u" Wybierz zeznanie(a) podatkowe:";
const char16_t* const HusbandHeading = u" Wybierz zeznania podatkowe MĘŻA:";
const char16_t* const WifeHeading = u" Wybierz zeznania podatkowe ŻONY:";
const char16_t* const JointHeading = u" Wybierz WSPÓLNE zeznanie podatkowe i załączniki:";
const char16_t* const JointOtherReturnsHeading = u" Wybierz inne zeznania PODATNIKA i MAŁŻONKA:";
const char16_t* const JointAttachmentsHeading = u"Załączniki:";
// This and the next three headings carry markup, unlike the plain ones above, so they need a
// control that renders tags; as plain text the tags themselves would show.
const char16_t* const TaxpayerReturnsHeading = u"<font color=\"$0000FF\"><u><b>Zeznania PODATNIKA:</u></b></font>";
const char16_t* const SpouseReturnsHeading = u"<font color=\"$0000FF\"><u><b>Zeznania MAŁŻONKA:</u></b></font>";
const char16_t* const TaxpayerAttachmentsHeading =
    u"<font color=\"$0000FF\"><u><b>Załączniki PODATNIKA:</u></b></font>";
const char16_t* const SpouseAttachmentsHeading = u"<font color=\"$0000FF\"><u><b>Załączniki MAŁŻONKA:</u></b></font>";
const char16_t* const HusbandTab = u"MĄŻ rozliczający się osobno";
// Step3Husband quotes this title in lower case, so renaming the tab means changing that
// instruction too.
const char16_t* const WifeTab = u"ŻONA rozliczająca się osobno";
const char16_t* const Step1 = u"krok 1. Wybierz zeznania, wciskając odpowiednie przyciski u góry tego okna.";
// Quotes the start of the caption of group 1 as its example, so it has to follow a change of that
// caption.
const char16_t* const Step2 =
    u"krok 2. Wybierz załączniki, klikając na tytułach powyżej, np. \"Odliczenia ...\", i wciskając właściwe przyciski.";
// Names the Akceptuj button and its place in the top right corner; moving or renaming the button
// makes this text wrong.
const char16_t* const Step3 = u"krok 3. Wciśnij przycisk Akceptuj znajdujący się w prawym górnym narożniku tego okna.";
// Takes the place of Step3 as the third step for the husband: instead of accepting, the user goes
// on to the wife's tab and repeats the choice there.
const char16_t* const Step3Husband =
    u"krok 3. Wybierz zakładkę \"żona rozliczająca się osobno\" i w niej powtórz czynności z wyborem formularzy.";
// The adjacent literals join into one string. It quotes a command of the main window in bold, so
// the quoted words must stay equal to that command's caption.
const char16_t* const ChangeLaterNote = u"Wybrane formularze można później zmienić poleceniem "
                                        u"<b>\"Zmień zeznanie i załączniki\"</b> w głównym oknie programu.";
const char16_t* const CountLabel = u"Ilość:";
const char16_t* const FormatLabel = u"Wzór przelewu / wpłaty:";
const char16_t* const FormatHint = u"Wybór wzoru przelewu / wpłaty:\r\n1 x 2 - 1 strona x 2 odcinki\r\n"
                                   u"2 x 2 - 2 strony x 2 odcinki\r\n1 x 4 - 1 strona x 4 odcinki";
// An entry is identified by its position: 0 is the single slip, 1 is 1x2 and 2 is 1x4. Reordering
// changes what an index means. The last text ends in a space, which matters to an exact
// comparison.
const char16_t* const FormatItems[3] = {u"1 odcinek (na \"przebitce\")", u"1x2 (1 strona 2 odcinki)",
                                        u"1x4 (1 strona 4 odcinki) "};
const char16_t* const Nip3MoreLabel = u"<< więcej o załączniku NIP-3";
// Covers a spouse who died during the tax year or after it. The string has no line break, so
// wrapping is left to the control that shows it.
const char16_t* const Check6a =
    u"Rozliczenie, o którym mowa w art.6a ust.1 ustawy (małżonek zmarł w trakcie lub po roku podatkowym)";
const char16_t* const CheckSeparation = u"Orzeczona separacja";
const char16_t* const CheckSeparationHint =
    u"Jeśli małżonkowe są w separacji\r\nnależy wypełnić dwa odrębne zeznania podatników.";
const char16_t* const SeparationCaption = u"Rozliczenia małżonków w separacji";
// Breaks its line with a bare \n, whereas CheckSeparationHint uses \r\n; code that splits these
// texts must accept both.
const char16_t* const SeparationText = u"Dla rozliczenia małżonków będących w separacji orzeczonej przez sąd należy "
                                       u"utworzyć\nodrębne zeznania dwóch podatników.";
// Repeats the Description of the NIP1 row word for word, so a change belongs in both places. The
// single-parent variant below leaves out PIT-36L and reads the same as that row's
// JointDescription.
const char16_t* const Nip1Label = u"- Załącznik do <b>PIT-36, 36L</b>";
const char16_t* const Nip1LabelSingleParent = u"- Załącznik do <b>PIT-36</b>";
// The same arrangement for NIP-3: this equals the Description of the NIP3 row.
const char16_t* const Nip3Label = u"- Załącznik do <b>PIT-36, 36L, 37, 38</b>";
// Drops only 36L from the list, giving 36, 37, 38. It is not the joint wording of the NIP3 row,
// which also lists 28.
const char16_t* const Nip3LabelSingleParent = u"- Załącznik do <b>PIT-36, 37, 38</b>";
}
