/*
 * Offers numbered choice tables to form fields, checks and describes their codes, and normalises
 * typed texts such as dates and telephone numbers. The built-in tables are written as compact
 * strings and parsed once, on first use, into entry lists kept by number. DajTabWyboru, CzyJestKod
 * and DajOpisKodu ask GetChoiceTable first; an empty answer sends them to LoadResourceChoiceTable,
 * whose description=code lines CzyJestKod and DajOpisKodu take apart at the "=". The text routines
 * at the end use no table.
 */
#include "formengine/UTabWyboru.h"

#include <array>
#include <map>

#include "foundation/UResourceMan.h"

using namespace Qt::StringLiterals;

namespace {

// A built-in table in source form: its entries are descriptions separated by
// "|"; the code of an entry is the text before " - " (the whole text when
// there is none), and a description that begins with a blank is the entry of
// a field not filled in, whose code is empty.
struct TableSource {
    // The key of the table in the map. It must be unique: a second source with the same number
    // would append its title and entries to the first table.
    quint16 No;
    const char16_t* Title;     // nullptr: the table has no title entry
    // Split at every "|", so no description may contain one. The order here is the order in which
    // DajTabWyboru lists the entries.
    const char16_t* Entries;
    bool CodeAfterDash = false;   // the code is the text after " - " (the health funds by name)
};

// clang-format off
constexpr TableSource kTables[] = {
    {1, u"Rodzaj dokumentu", u"  - nie wypełnione|1 - dowód osobisty|2 - paszport"},
    {2, nullptr,
        u"  - nie wypełnione|1"
        u"|2 - zakończenie prowadzenia działalności pod adresem"},
    {3, nullptr, u"  - nie wypełnione|1|2 - korekta"},
    {4, nullptr, u"  - nie wypełnione|X - zgłoszenie"},
    {5, nullptr,
        u"  - nie jest"
        u"|X - płatnik jest jednostką budżetową w rozumieniu ustawy z dnia 05.01.1991 \"Prawo budżetowe\""},
    {6, nullptr,
        u"  - nie jest"
        u"|X - płatnik jest jednostką budżetową w rozumieniu art.14-17 \"Prawo budżetowe\""},
    {7, nullptr,
        u"  - nie podlega|X - płatnik podlega wpisowi do rejestru/ ewidencji"},
    {8, nullptr, u"  - nie posiada|X - płatnik posiada inne rachunki bankowe"},
    {9, nullptr,
        u"  - nie posiada"
        u"|X - płatnik posiada status zakładu pracy chronionej / aktywności zawodowej"},
    {10, nullptr,
        u"  - ten sam adres"
        u"|X - adres prowadzenia działalności gospodarczej jest inny niż adres siedziby"},
    {11, nullptr, u"  - nie wypełnione|1|2 - wyrejestrowanie członka rodziny"},
    {12, u"Kod stopnia pokrewieństwa / powinowactwa",
        u"  - nie wypełnione|01|11|21|30|31|32|33|40|41|50|60"},
    {13, nullptr,
        u"  - nie pozostaje"
        u"|X - członek rodziny pozostaje na wyłącznym utrzymaniu osoby ubezpieczonej"},
    {14, nullptr,
        u"  - nie pozostaje"
        u"|X - członek rodziny pozostaje we wspólnym gospodarstwie z osobą ubezpieczoną"},
    {15, u"Kod stopnia niepełnosprawności", u"  - nie wypełnione|0|1|2|3"},
    {16, u"Kod rodzaju uprawnienia",
        u"11|12|13|14|15|16|21|22|23|24|31|32|33|34|35|36|37|40"},
    {17, u"Informacja o rachunku bankowym", u"  - nie wypełnione|1|2"},
    {18, u"Wybór płci", u"  - nie wypełnione|K - kobieta|M - mężczyzna"},
    {19, nullptr, u"  - nie posiada|X - cudoziemiec posiada kartę stałego pobytu"},
    {20, nullptr,
        u"  - nie posiada"
        u"|X - cudoziemiec posiada kartę czasowego pobytu wydaną w związku z udzieleniem statusu uchodźcy"},
    {21, nullptr, u"  - nie podlega|X - podlega ubezpieczeniu emerytalnemu"},
    {22, nullptr, u"  - nie podlega|X - podlega ubezpieczeniu rentowemu"},
    {23, nullptr, u"  - nie podlega|X - podlega ubezpieczeniu chorobowemu"},
    {24, nullptr, u"  - nie podlega|X - podlega ubezpieczeniu wypadkowemu"},
    {25, nullptr,
        u"  - nie wypełnione|X - wnoszę o objęcie ubezpieczeniem emerytalnym"},
    {26, nullptr,
        u"  - nie wypełnione|X - wnoszę o objęcie ubezpieczeniem rentowym"},
    {27, nullptr,
        u"  - nie wypełnione|X - wnoszę o objęcie ubezpieczeniem chorobowym"},
    {28, nullptr,
        u"  - nie pozostaje"
        u"|X - pracownik pozostaje we wspólnym gospodarstwie z Pracodawca/ Zleceniodawcą / Osobą prow.pozarol.dział.gosp."},
    {29, u"Kod stopnia niezdolności do pracy",
        u"  - nie wypełnione|01|11|12|13|14|15|16|20|31|32|33|34|35|36|41|42"},
    {30, u"Kod wykształcenia", u"  - nie wypełnione|11|12|20|31|32|40|50"},
    {31, u"Kod Kasy Chorych",
        u"  - nie wypełnione|01R - DOLNOŚLĄSKA RKCH|02R - KUJAWSKO-POMORSKA RKCH"
        u"|03R - LUBELSKA RKCH|04R - LUBUSKA RKCH|05R - ŁÓDZKA RKCH"
        u"|06R - MAŁOPOLSKA RKCH|07R - MAZOWIECKA RKCH|08R - OPOLSKA RKCH"
        u"|09R - PODKARPACKA RKCH|10R - PODLASKA RKCH|11R - POMORSKA RKCH"
        u"|12R - ŚLĄSKA RKCH|13R - ŚWIĘTOKRZYSKA RKCH"
        u"|14R - WARMIŃSKO-MAZURSKA RKCH|15R - WIELKOPOLSKA RKCH"
        u"|16R - ZACHODNIOPOMORSKA RKCH|17B - BKCH SŁUŻB MUNDUROWYCH"},
    {32, u"Kod Kasy Chorych",
        u"  - nie wypełnione|01R - DOLNOŚLĄSKA RKCH|02R - KUJAWSKO-POMORSKA RKCH"
        u"|03R - LUBELSKA RKCH|04R - LUBUSKA RKCH|05R - ŁÓDZKA RKCH"
        u"|06R - MAŁOPOLSKA RKCH|07R - MAZOWIECKA RKCH|08R - OPOLSKA RKCH"
        u"|09R - PODKARPACKA RKCH|10R - PODLASKA RKCH|11R - POMORSKA RKCH"
        u"|12R - ŚLĄSKA RKCH|13R - ŚWIĘTOKRZYSKA RKCH"
        u"|14R - WARMIŃSKO-MAZURSKA RKCH|15R - WIELKOPOLSKA RKCH"
        u"|16R - ZACHODNIOPOMORSKA RKCH|17B - BKCH SŁUŻB MUNDUROWYCH", true},
    {33, u"Typ identyfikatora osoby",
        u"  - nie wypełnione|P - PESEL|N - NIP|1 - dowód osobisty|2 - paszport"},
    {34, u"Kod terminu przesyłania deklaracji i raportów",
        u"  - nie wypełnione|1|2|3|4"},
    {35, u"Kod informacji o przekroczeniu podstawy wymiaru składek",
        u"  - nie wypełnione|1|2|3"},
    {36, u"Kod świadczenia / przerwy",
        u"  - nie wypełnione|111|112|121|122|130|140|151|152|211|212|213|220|311"
        u"|312|313|314|321|322|331|332|333|334|350"},
    {37, u"Kod składnika wynagrodzenia", u"  - nie wypełnione|11|12|21|22|31|32|50"},
    {38, nullptr, u"  - nie podlega|X - podlega ubezpieczeniu zdrowotnemu"},
    {39, u"Kod przyczyny wyrejestrowania ubezpieczonego",
        u"  - nie wypełnione|100|101|102|110|120|121|130|131|140|141|142|143|144"
        u"|145|150|160|170|180|181|182|190|200|201|202|203|210|220|221|222|223"
        u"|224|230|231|240|241|250|251|252|253|300|301|310|311|320|321|322|330"
        u"|340|341|342|350|351|360|370|371|372|373|400|500|600|601|602|603"},
    {40, nullptr,
        u"  - nie wypełnione"
        u"|X - wyrejestrowanie z ubezpieczeń społecznych i ubezpieczenia zdrowotnego"},
    {41, nullptr,
        u"  - nie wypełnione|X - wyrejestrowanie z ubezpieczeń społecznych"},
    {42, nullptr,
        u"  - nie wypełnione|X - wyrejestrowanie z ubezpieczenia zdrowotnego"},
    {43, nullptr,
        u"  - nie wypełnione"
        u"|X - zgłoszenie korekty danych o wyrejestrowaniu z ubezpieczeń społecznych / ubezpieczenia zdrowotnego"},
    {44, u"Kod przyczyny wyrejestrowania płatnika składek",
        u"  - nie wypełnione|111|112|113|114|115|116|117|121|122|211|212|213|214"
        u"|215|216|217|220|230|240|311|312|313|314|321|322|323|330|340|350|600"},
    {45, nullptr,
        u"  - nie wypełnione"
        u"|X - wyrejestrowanie płatnika - osoby prawnej / jednostki organizacyjnej nie posiadającej osobowości prawnej"},
    {46, nullptr,
        u"  - nie wypełnione|X - wyrejestrowanie płatnika - osoby fizycznej"},
    {47, nullptr,
        u"  - nie wypełnione|X - korekta danych wyrejestrowania płatnika składek"},
    {48, u"Kod okresu pracy górniczej ( pole 01 w bloku III.C, IV.C, V.C, VI.C",
        u"  - nie wypełnione|01|02|03|04|05|06|07"},
    {49, u"Kod drużyny ratowniczej ( pole 04 w bloku III.C, IV.C, V.C, VI.C )",
        u"  - nie wypełnione|1|2"},
    {50, u"Kod dniówek / zjazdów ( pole 10 w bloku III.C, IV.C, V.C, VI.C )",
        u"  - nie wypełnione|1|2|3|4|5|6"},
    {51, u"Kod urlopu / nieobecności usprawiedliwionej (pole 11 w bloku III.C, IV.C, V.C, VI.C )",
        u"  - nie wypełnione|1|2|3|4|5"},
    {98, u"Kod tyt. ubezp. - prawo do emerytury", u"  - nie wypełnione|0|1|2"},
    {99, u"Kod tyt. ubezp. - stopień niepełnosprawności",
        u"  - nie wypełnione|0|1|2|3"},
    {100, u"Kod tytułu ubezpieczenia - podmiot podstawowy",
        u"  - nie wypełnione|01|02|03|04|05|06|07|08|09|10|11|12|13|14|15|16|17"
        u"|18|19|20|21|22|23|24|25|50"},
    {101, u"Kod tytułu ubezpieczenia - Pracownik",
        u"  - nie wypełnione|10|20|21|22|23"},
    {102, u"Kod tytułu ubezpieczenia", u"  - nie wypełnione|00"},
    {103, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|12|20"},
    {104, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|12|13|14|15|16|20|21|22|23"},
    {105, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|20|21|30|31|40|41|42"},
    {106, u"Kod tytułu ubezpieczenia - poseł lub senator",
        u"  - nie wypełnione|10|20"},
    {107, u"Kod tytułu ubezpieczenia - stypendysta", u"  - nie wypełnione|10|20"},
    {108, u"Kod tytułu ubezpieczenia", u"  - nie wypełnione|00"},
    {109, u"Kod tyt.ubezp. - Osoba bezrobotna", u"  - nie wypełnione|10|11|20|40"},
    {110, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|20|30|40"},
    {111, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|12|13|20|30|31|32|33|40|50|51|52"},
    {113, u"Kod tytułu ubezpieczenia - Osoba, która", u"  - nie wypełnione|10|20"},
    {114, u"Kod tyt.ubezp. - Osoba, która z pomocy społ otrzymuje",
        u"  - nie wypełnione|10|11|20|21"},
    {115, u"Kod tytułu ubezpieczenia", u"  - nie wypełnione|00"},
    {116, u"Kod tyt.ubezp. - Obywatel polski wykonujący pracę w podmiocie zagr.",
        u"  - nie wypełnione|10|20"},
    {117, u"Kod tytułu ubezpieczenia", u"  - nie wypełnione|00"},
    {118, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|11|20|21|30"},
    {119, u"Kod tytułu ubezpieczenia", u"  - nie wypełnione|00"},
    {120, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|20"},
    {121, u"Kod tytułu ubezpieczenia - rozszerzenie podmiotu",
        u"  - nie wypełnione|10|20"},
    {122, u"Kod tytułu ubezpieczenia - Kombatant", u"  - nie wypełnione|10|20"},
    {123, u"Kod tyt.ubezp. Cudoziemiec, który przebywa na terytorium RP na podst.",
        u"  - nie wypełnione|10|11|20"},
    {200, u"Kod tytułu ubezpieczenia - podmiot podstawowy",
        u"  - nie wypełnione|0110|0111|0112|0120|0124|0125|0126|0200|0310|0320"
        u"|0411|0412|0417|0418|0421|0422|0424|0425|0426|0427|0428|0429|0510|0511"
        u"|0520|0530|0540|0543|0544|0545|0550|0560|0610|0710|0720|0800|0910|0911"
        u"|0920|0940|0941|1010|1011|1012|1020|1040|1050|1110|1111|1112|1113|1114"
        u"|1120|1130|1131|1132|1133|1134|1140|1150|1151|1152|1153|1211|1240|1310"
        u"|1320|1321|1322|1422|1500|1610|1700|1810|1811|1830|1900|2010|2020|2030"
        u"|2110|2120|2210|2230|2240|2410|2500|2501|2510|2511|3000|5000"},
};
// clang-format on

TTabWyboruItem entryOf(QStringView description, bool codeAfterDash)
{
    TTabWyboruItem item;
    item.Description = description.toString();
    // Must come before the search for the dash: "  - nie wypełnione" has " - " at index 1, so its
    // code would otherwise become a single blank instead of an empty text.
    if (description.startsWith(u' '))
        return item;
    // The first " - " decides, so a later one stays in the text: "X - wyrejestrowanie płatnika -
    // osoby prawnej" has the code "X". A hyphen without blanks, as in "KUJAWSKO-POMORSKA", does
    // not split. For "01R - DOLNOŚLĄSKA RKCH" dash is 3: the code is "01R", or with codeAfterDash
    // the text from index 6, "DOLNOŚLĄSKA RKCH".
    const auto dash = description.indexOf(u" - ");
    if (dash < 0)
        item.Code = item.Description;
    else
        item.Code = (codeAfterDash ? description.mid(dash + 3) : description.left(dash)).toString();
    return item;
}

using TableMap = std::map<int, TTabWyboruDyn>;

TableMap buildTables()
{
    TableMap tables;
    for (const TableSource& source : kTables) {
        TTabWyboruDyn& table = tables[source.No];
        // The title becomes the first entry of its table. Its code stays empty like that of the
        // entry for a field not filled in, so only Kind tells the two apart.
        if (source.Title) {
            TTabWyboruItem title;
            title.Description = QString::fromUtf16(source.Title);
            title.Kind = TabWyboruKindTitle;
            table.push_back(title);
        }
        // The views made by split point into this string, so it has to outlive the loop below;
        // entryOf copies what it keeps.
        const QString entries = QString::fromUtf16(source.Entries);
        for (const QStringView e : QStringView(entries).split(u'|'))
            table.push_back(entryOf(e, source.CodeAfterDash));
    }
    return tables;
}

const TableMap& builtInTables()
{
    // Built at the first call and constant from then on. GetChoiceTable hands out spans into these
    // vectors, so changing a table later could leave callers with dangling entries.
    static const TableMap tables = buildTables();
    return tables;
}

constexpr QStringView kDigits = u"0123456789";

// 1-based position of the first character of s that is (or is not) in set; 0 when none.
int PosOfCharInSet(QStringView s, QStringView set, qsizetype from = 0)
{
    // from is a 0-based index, while the result is 1-based and counted from the start of s: in
    // "012 345" with from 1 the blank is found at 4.
    for (qsizetype i = from; i < s.size(); ++i)
        if (set.contains(s[i]))
            return int(i + 1);
    return 0;
}

int PosOfCharNotInSet(QStringView s, QStringView set)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!set.contains(s[i]))
            return int(i + 1);
    return 0;
}

bool isDigit(QChar c)
{
    // Only ASCII digits count; QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// Trimming takes every control character with the blanks, as the field texts do.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString trimBoth(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    return trimLeft(s.left(end));
}

QString digitsOf(QStringView s)
{
    QString out;
    for (const QChar c : s)
        if (isDigit(c))
            out += c;
    return out;
}

QString withoutChars(const QString& s, QStringView chars)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (!chars.contains(c))
            out += c;
    return out;
}

QString telephone(const QString& text)
{
    // Brings a number to the form area code, "-", digits when it begins like a long-distance one,
    // otherwise to digits alone. "+48 12 345 67 89" loses its prefix and the blank, gains a "0"
    // and becomes "012-3456789"; "12 345 67 89" becomes "123456789".
    QString s = trimLeft(text);
    if (s.isEmpty())
        return s;
    bool international = false;
    // The country prefix is looked for anywhere in the text, not just at its start. One separator
    // after it goes too, if the prefix stood in front.
    const auto prefix = s.indexOf(u"+48");
    if (prefix >= 0) {
        s.remove(prefix, 3);
        international = true;
        if (!s.isEmpty() && QStringView(u" (-/\\").contains(s[0]))
            s.remove(0, 1);
    }
    int keep = 0;   // characters kept as they are; after them only digits
    if (international || (!s.isEmpty() && QStringView(u"(-/0[").contains(s[0]))) {
        // The domestic form begins with "0", which an international number leaves out; it is added
        // only before a digit from 1 to 9, so "+48 012..." does not get a second one.
        if (international && !s.isEmpty() && s[0] >= u'1' && s[0] <= u'9')
            s.prepend(u'0');
        if (!s.isEmpty() && QStringView(u"(-[").contains(s[0]))
            s.remove(0, 1);
        constexpr QStringView separators = u" )-/\\]";
        // The search starts at index 1, so the first character is never taken for the end of the
        // area code.
        int at = PosOfCharInSet(s, separators, 1);
        // A separator right after the first character only sets off the leading "0" and is
        // dropped: "0-12 345 67 89" becomes "012 345 67 89", where the next separator is at 4 and
        // ends the loop.
        while (at == 2) {
            s.remove(1, 1);
            at = PosOfCharInSet(s, separators, 1);
        }
        if (at > 0) {
            // The separator that ends the area code becomes "-", and keep covers it, so that the
            // digit filter below does not remove it.
            s[at - 1] = u'-';
            keep = at;
        } else {
            // With no separator the end of the area code is unknown: the first character stays and
            // the rest is reduced to digits, with no "-" put in.
            keep = 1;
        }
    }
    return s.left(keep) + digitsOf(QStringView(s).mid(keep));
}

// A title is no code a field may hold, though its code is empty.
bool isChoice(const TTabWyboruItem& item)
{
    return item.Kind != TabWyboruKindTitle;
}

// A table resource ends at its zero byte.
QStringList resourceLines(const QString& name)
{
    QStringList lines;
    // A resource that cannot be loaded gives an empty list, which LoadResourceChoiceTable takes as
    // a part that does not exist.
    if (!LoadResourceToStrings(name, lines))
        return {};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto zero = lines[i].indexOf(QChar(0));
        if (zero < 0)
            continue;
        // What follows the zero byte is not table text, neither in this line nor in later ones:
        // "a=1", "b=2" with a zero and more behind it, "c=3" leaves "a=1" and "b=2".
        lines[i].truncate(zero);
        lines.erase(lines.begin() + i + 1, lines.end());
        // A zero byte at the very start of a line leaves an empty text, which must not count as an
        // entry.
        if (lines[i].isEmpty())
            lines.removeLast();
        break;
    }
    return lines;
}
}

std::span<const TTabWyboruItem> GetChoiceTable(int No)
{
    const TableMap& tables = builtInTables();
    const auto it = tables.find(No);
    // An empty span is the callers' signal to try the resources, so an unknown number is no error
    // here.
    if (it == tables.end())
        return {};
    return it->second;
}

QString ValueAfterEquals(const QString& Line)
{
    // The first "=" divides the line, here and in TextBeforeEquals, so a code may contain "=" but
    // a description may not: "a=b=c" gives "b=c" here and "a" there.
    const auto eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

QString TextBeforeEquals(const QString& Line)
{
    const auto eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

QString TrimCodeText(const QString& Code)
{
    // Blanks only: the title marker U+0002 of a resource line is no blank.
    qsizetype i = 0;
    while (i < Code.size() && Code[i] == u' ')
        ++i;
    // The bound is tested before the character is read, as a code of blanks alone leaves i at its
    // end; mid then gives an empty text. "  12" gives "12" and "  - brak" gives an empty code.
    return i < Code.size() && Code[i] == u'-' ? QString() : Code.mid(i);
}

bool LoadResourceChoiceTable(int No, QStringList& List)
{
    if (No <= 0)
        return false;
    bool found = false;
    // The parts are appended in this order, "_A" before "_B", so the lines of the second follow
    // those of the first. One part is enough for a table.
    for (const char16_t* part : {u"_A", u"_B"}) {
        const QStringList lines = resourceLines(u"TABWYB"_s + QString::number(No) + QString::fromUtf16(part));
        // Judged by the lines just read and not by List, which may already hold lines of the
        // caller.
        found = found || !lines.isEmpty();
        List += lines;
    }
    return found;
}

QString DajTabWyboru(int No)
{
    QStringList lines;
    const auto table = GetChoiceTable(No);
    if (!table.empty()) {
        for (const TTabWyboruItem& item : table) {
            QString marker;
            // The marker stands between "=" and the code, and an ordinary entry has none. Table 18
            // starts with "Wybór płci=" and U+0002, and a later line is "K - kobieta=K".
            if (item.Kind == TabWyboruKindMarked || item.Kind == TabWyboruKindTitle)
                marker = QChar(char16_t(item.Kind));
            lines += item.Description + u'=' + marker + item.Code;
        }
    } else {
        LoadResourceChoiceTable(No, lines);
    }
    // Without this a missing table would still return a null string, but through the loop; the
    // early return states that case and keeps it apart from a table with lines.
    if (lines.isEmpty())
        return {};
    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + u"\r\n"_s;
    return text;
}

bool CzyJestKod(int No, const QString& Code)
{
    const auto table = GetChoiceTable(No);
    if (!table.empty()) {
        // Only the table's code is trimmed, so Code has to come without leading blanks. The title
        // is skipped because its empty code would match an empty Code: table 16 has a title but no
        // entry for a field not filled in, so CzyJestKod(16, "") is false, while for table 18 it
        // is true.
        for (const TTabWyboruItem& item : table)
            if (isChoice(item) && TrimCodeText(item.Code) == Code)
                return true;
        return false;
    }
    QStringList lines;
    LoadResourceChoiceTable(No, lines);
    // No test for a title is needed here: its marker U+0002 survives the trimming, so its code
    // does not equal an empty one.
    for (const QString& line : std::as_const(lines))
        if (TrimCodeText(ValueAfterEquals(line)) == Code)
            return true;
    return false;
}

QString DajOpisKodu(int No, const QString& Code)
{
    QString description;
    const auto table = GetChoiceTable(No);
    if (!table.empty()) {
        // The loop runs on after a match, so the last of several equal codes decides. Codes are
        // compared as they stand, without TrimCodeText.
        for (const TTabWyboruItem& item : table)
            if (isChoice(item) && item.Code == Code)
                description = item.Description;
        return description;
    }
    QStringList lines;
    LoadResourceChoiceTable(No, lines);
    for (const QString& line : std::as_const(lines))
        if (ValueAfterEquals(line) == Code)
            description = TextBeforeEquals(line);
    return description;
}

QString IntToRoman(int N)
{
    // The values must fall from first to last, with the subtractive pairs as entries of their own,
    // because the loop takes the largest value that still fits. 1994 gives M, then CM from 994, XC
    // from 94 and IV from 4: "MCMXCIV". There is no upper limit; 4000 gives "MMMM".
    static constexpr std::array<std::pair<int, const char16_t*>, 13> kNumerals{{
        {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"},
        {50, u"L"}, {40, u"XL"}, {10, u"X"}, {9, u"IX"}, {5, u"V"}, {4, u"IV"}, {1, u"I"},
    }};
    QString text;
    for (const auto& [value, letters] : kNumerals) {
        while (N >= value) {
            text += QStringView(letters);
            N -= value;
        }
    }
    return text;
}

QString FormatujTekst(quint8 Kind, const QString& Text)
{
    switch (Kind) {
    case 1:
        return digitsOf(Text);
    case 2: {
        // Only separators change and nothing checks for a real date: "31.12. 2003" and
        // "31-12-2003" both become "31/12/2003".
        QString out = withoutChars(Text, u" ");
        out.replace(u'-', u'/');
        out.replace(u'.', u'/');
        return out;
    }
    case 3: {
        QString s = Text;
        // The ninth character is dropped when it is no digit: "12345678-12 34" becomes
        // "123456781234". Its place is counted with the blanks still in the text, so removing them
        // first would test a different character.
        if (s.size() > 8 && !isDigit(s[8]))
            s.remove(8, 1);
        return withoutChars(s, u" ");
    }
    case 4:
        return telephone(Text);
    case 5:
        return withoutChars(Text, u" -./");
    case 6: {
        const QString s = trimBoth(Text);
        // The leading digits are padded to three columns. In "7/2003" the first other character is
        // at 2, so two blanks go in front; "123/2003" has it at 4 and stays. A text of digits
        // alone gives 0 and is not padded either.
        const int at = PosOfCharNotInSet(s, kDigits);
        if (at >= 1 && at <= 3)
            return QString(4 - at, u' ') + s;
        return s;
    }
    default:
        return Text;
    }
}

QString FormatTekst(const QString& S, quint8 From, quint8 To)
{
    // Computed as int, so a To before From gives zero or less and an empty result instead of
    // wrapping round. For "ABCDEF", 2 and 4 the count is 3 and the result "BCD"; a To past the end
    // takes what is there.
    const int count = int(To) - int(From) + 1;
    const int index = From < 1 ? 1 : From;
    if (count <= 0 || index > S.size())
        return {};
    return S.mid(index - 1, count);
}
