#!/usr/bin/env python3
"""Writes the built-in table resources of resources/tables/.

  USADR_1 .. USADR_7  the tax-office directory, from data/tax-offices.tsv
  TABWYB125_A         the choice table of social-insurance territorial units

Both are Windows-1250 texts with CR LF line ends. Run it from anywhere:
    python3 tools/make_table_resources.py
The build does not run it: its output is committed.
"""
import csv
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "data" / "tax-offices.tsv"
OUT = HERE.parent / "resources" / "tables"

DIRECTORY_PIECES = 7
HEADER = ["nazwa", "ulica", "kod_poczt", "miasto", "nazwa_banku", "rach_doch", "rach_fin_jb", "zakres"]

# What the source does not carry; every other office keeps its address and
# accounts empty for the user to type.
KNOWN_ADDRESSES = {
    "0202": {"ulica": "ul. Garncarska 10", "kod_poczt": "59-700", "miasto": "Bolesławiec"},
}

OFFICE = "URZĄD SKARBOWY"
LOWER_WORDS = {"W", "WE", "NAD"}   # prepositions inside names stay in lower case


def title_word(word):
    if word in LOWER_WORDS:
        return word.lower()
    return "-".join(part[:1] + part[1:].lower() for part in word.split("-"))


def title_text(text):
    return " ".join(title_word(w) for w in text.split())


def genitive_adjective(word):
    """Masculine adjective in the nominative to the genitive: Pierwszy -> Pierwszego,
    Drugi -> Drugiego, Kujawsko-Pomorski -> Kujawsko-Pomorskiego (only the last
    part of a compound declines, which the ending rule gives by itself)."""
    if word.endswith("y"):
        return word[:-1] + "ego"
    if word.endswith("i"):
        return word + "ego"
    raise ValueError(f"no genitive rule for {word!r}")


def office_names(upper_name):
    """(name, addressee, name without the locative town) of an official upper-case name.

    The words before "URZĄD SKARBOWY" are adjectives (ordinals, regions) that
    decline with it; what follows ("W BOLESŁAWCU", "WE WROCŁAWIU", or a
    nominative district such as "WARSZAWA-BIELANY") stays as it stands."""
    at = upper_name.find(OFFICE)
    if at < 0:
        raise ValueError(f"not an office name: {upper_name!r}")
    before = upper_name[:at].split()
    after = upper_name[at + len(OFFICE):].split()
    adjectives = [title_word(w) for w in before]
    rest = title_text(" ".join(after))
    name = " ".join(adjectives + ["Urząd Skarbowy"] + ([rest] if rest else []))
    head = " ".join(["Naczelnik"] + [genitive_adjective(a) for a in adjectives]
                    + ["Urzędu Skarbowego"] + ([rest] if rest else []))
    short = name
    if after and after[0] in ("W", "WE"):
        short = " ".join(adjectives + ["Urząd Skarbowy"])
    return name, head, short


def directory_lines(rows):
    lines = ["\t".join(HEADER)]
    voivodeship = None
    for code, region, upper_name in rows:
        if region != voivodeship:
            voivodeship = region
            lines.append("Województwo " + region.lower())
        name, head, short = office_names(upper_name)
        fields = dict.fromkeys(HEADER, "")
        fields["nazwa"] = name
        fields["zakres"] = head
        known = KNOWN_ADDRESSES.get(code)
        if known:
            fields.update(known)
            fields["nazwa"] = short   # the town follows in the address
        lines.append("\t".join(fields[h] for h in HEADER))
    return lines


def encode(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1250")


def write_pieces(data, prefix, pieces):
    # Cut by size, wherever that falls: the reader joins the pieces before it
    # looks for line ends.
    size = -(-len(data) // pieces)
    for old in OUT.glob(prefix + "*"):
        old.unlink()
    for n in range(pieces):
        (OUT / f"{prefix}{n + 1}").write_bytes(data[n * size:(n + 1) * size])


# Territorial units of the social insurance institution. Only these units are
# at hand; the title line ends in the byte 2 that marks a title.
TABLE_125 = [
    "Kod terytorialny jednostki terenowej ZUS=\x02",
    "- nie wypełnione=",
    "Oddział w Białymstoku=01 00 00",
    "Inspektorat w Augustowie=01 01 00",
]


def main():
    with SOURCE.open(encoding="utf-8", newline="") as f:
        rows = [(r["code"], r["voivodeship"], r["name"]) for r in csv.DictReader(f, delimiter="\t")]
    OUT.mkdir(parents=True, exist_ok=True)
    write_pieces(encode(directory_lines(rows)), "USADR_", DIRECTORY_PIECES)
    (OUT / "TABWYB125_A").write_bytes(b"\r\n".join(line.encode("cp1250") for line in TABLE_125) + b"\x00")
    print(f"{len(rows)} offices in {len({r[1] for r in rows})} voivodeships", file=sys.stderr)


if __name__ == "__main__":
    main()
