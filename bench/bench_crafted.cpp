// Crafted files of under a megabyte opened as the window opens a data file: each is
// refused (or, for the real set beside them, read) in time and memory linear in what the
// file holds. Run one alone under /usr/bin/time -v for its peak memory, e.g.
//   /usr/bin/time -v bench_crafted --benchmark_filter=BM_OpenCrafted/0
// Each prints peak_MB, the most the process held while opening its file.
//
// Measured in the Release build (peak MB, seconds), the same files also through the program,
// batch and window (F1 for a definition's help); every file is refused or read within these:
//   data files, sets, definitions, transfer texts        at most 170 MB, 3 s
//   documents of a form the program lacks, window        was 80 s (each read numbered the
//                                                        set again), now 2.4 s
//   help pages shown, before they were charged so:       table of 100 000 rows 190 MB 9.6 s,
//     8 MiB of words 328 MB 7 s, 100 000 list items 390 s, tables 20 deep 15 s, 50 000 style
//     rules on 10 000 paragraphs 28 s (a page under the old charges); now refused
//     at once; the program's largest help page takes 3 MB, its cost is 2.7 MiB.
//   a set record of one line of 120 MiB (953 KB), of 60 MiB (60 KB); a definition whose [PARAM]
//     holds 40 000 keys of 2 000 characters: were 602 MB, 310 MB, 414 MB (accepted), the
//     lines made whole twice beside the bytes; now refused at 28 MB, 28 MB, 104 MB, 1.4 s.
//   help pages of 17-22, before their words and lengths were charged: a word of 900 000
//     letters, margins of 100 000 pixels on 100 paragraphs, type of 30 000 points each no
//     window after 40 s (33-37 s of CPU; a page laid out past 2^23 pixels tall never
//     finishes); now each refused with the file named within 130 ms and 34 MB, and F1 in
//     the window (Xvfb) shows the message after 0.24-0.36 s.
//   pictures in a definition, -F= and -D= (BM_OpenCraftedDefinition/23-32), before: 50 text
//     chunks of 7.9 MB 909 MB and past 60 s, international text 1 026 MB, 990 small ones
//     531 MB, a progressive JPEG of 5200 x 5200 289 MB read, bitmaps and a PNG that cannot be
//     decoded dropped with status 0; now text read at 31 MB, 0.8 s, and each of the rest
//     refused as damaged, status 1, at most 31 MB, 0.8 s; a help page showing the picture of
//     23 painted at 37 MB, 0.3 s; 5001 scans over 2000 x 2000 took 6.8 s, now refused at once.
//   copies made before they were paid, now refused at once or within the file's load:
//     an icon whose 2 000 / 8 000 entries name one bitmap of 500 KB (BM_OpenCraftedDefinition/
//     33-34, 1.6 / 2.1 KB): were 991 MB 13 s, 4 GB 31 s, read; now refused, 31 MB, 0.4 s;
//     a set exchange file naming one form of 4 000 fields from 30 000 sets (BM_ImportCrafted
//     FormSets/0, 1.1 MB): was 1.41 GB, past 120 s; now refused naming it, 153 MB, 2.2 s;
//     30 000 sets of one PIT-37 (/1): was 0.97 GB; now the question naming the file, 146 MB,
//     2.4 s; OPP lists of 1.1 MB, 211 KB, 121 KB (BM_OpenCraftedOPPList): were 581, 488,
//     339 MB; now refused naming the file, 72 / 51 / 49 MB, under 1.4 s; a record with a
//     second stream, an end marker counting 99 999 999 (BM_OpenCrafted/9-10): read, now
//     refused as damaged, 29 MB.
//   help of a definition (BM_OpenCraftedDefinition/35-36): an archive of 30 000 members whose
//     page names 20 000 pictures it lacks, 189 KB, took 66 s to show; with its directory
//     indexed still 34 s, the viewer laying each picture of a paragraph out again for every
//     other; now refused, 41 MB, 0.09 s. A page in UTF-16, shown as raw markup after 16 s,
//     is now read by its mark and shown, 38 MB, 0.03 s.
//   a set file's load paid by the records it holds (each its stored bytes 400 times over, at
//     most 1 MiB), not by the file's size (BM_OwnSavedSet, BM_OpenCrafted/11-12,
//     BM_ConvertCraftedSet): the program's own 3 000 PIT-37 (1.6 MB) opened in the window,
//     shown and computed, was asked about as perhaps damaged (with their 3 000 PIT/O too);
//     now opens unasked, 218 MB, 2.2 s; with their PIT/O 465 MB, 6.1 s. -D= of 10 000 PIT-37
//     with their PIT/O (8.8 MB) took 121 MiB, the file's lines copied once more and each
//     record's repeated lines its own; now 75 MiB, 8.7 s (15 s with -CALC=). Crafted, window:
//     4 400 near-empty returns refused at 161 MB, 0.9 s (89 MB when the file's size set the
//     limit); 60 000 documents in one record 80 MB, 0.08 s; 9 000 records of a bare document
//     73 MB, 0.6 s. Batch: 60 000 documents in one record took 10.4 s to convert, now
//     refused in 0.3 s.
// BM_ShowHelpPage shows pages with nothing refused: their cost per byte and tag is read there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>

#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include "ProcessMemory.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "foundation/UQORUtils.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UResourceMan.h"
#include "help/HTML_Frame.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UOPPList.h"
#include "returns/UReturnModule.h"

#include "../tests/CraftedPictures.h"
#include "../tests/OwnSavedSet.h"

namespace {
QTemporaryDir* g_dir = nullptr;

const QByteArray kSetHeader = "[FileInfo]\r\nUseSymbols=PIT37_12\r\n[Files]\r\nProjectSymbol=PIT37_12\r\n"
                              "ProjectFileName=PIT37_12.AFDef\r\nDedicationId=ZEFO2006NG_1_1\r\n"
                              "DedicationName=Zefo 2007 wersja 1.1\r\n";

QString write(const QString& Name, const std::function<void(TF3IFile&)>& Records)
{
    const QString path = g_dir->filePath(Name);
    QFile::remove(path);
    TF3IFile file(path, true);
    Records(file);
    file.SaveToDisk();
    return path;
}

// Pieces, each given as bytes and how many times they follow one another, deflated a
// mebibyte at a time, so that making them takes no memory worth the name.
QByteArray deflatedPieces(const QList<QPair<QByteArray, int>>& Pieces)
{
    QByteArray stored;
    z_stream zs{};
    deflateInit(&zs, 9);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qsizetype p = 0; p < Pieces.size(); ++p) {
        const auto& [bytes, times] = Pieces[p];
        for (int i = 0; i < times; ++i) {
            const bool last = p + 1 == Pieces.size() && i + 1 == times;
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
            zs.avail_in = uInt(bytes.size());
            do {
                zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
                zs.avail_out = uInt(chunk.size());
                deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
                stored.append(chunk.constData(), chunk.size() - zs.avail_out);
            } while (zs.avail_out == 0);
        }
    }
    deflateEnd(&zs);
    return stored;
}

// A container of Count records, each the stored bytes given.
QString writeStoredRecords(const QString& Name, const QByteArray& Stored, int Count)
{
    QByteArray image = "\xFF\xFF\xFF" "F3I_V_1.0.0 ID \n";
    for (int i = 0; i < Count; ++i)
        image += "\xFE\xFE\xFE" "F3I_TextZ_V_1.0.0 R" + QByteArray::number(i) + ' ' + QByteArray::number(Stored.size()) + ' '
            + QByteArray::number(CRC32Update(0xFFFFFFFFu, Stored.constData(), Stored.size())) + " \n" + Stored;
    image += "\xFD\xFD\xFD" "F3I_" + QByteArray::number(Count).rightJustified(8, '0');
    const QString path = g_dir->filePath(Name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(image);
    return path;
}

// 0: one record of 63 MiB of line breaks; 1: eight of them; 2: a definition with twenty
// pictures of 7000 x 4500; 3: five hundred small documents; 4: a real return of one document;
// 5: a megabyte of small documents; 6: a megabyte of documents of a form the program lacks;
// 7: a document whose one line holds 120 MiB; 8: 60 MiB; 9: the real return with a second
// zlib stream after its record's; 10: the real return under an end marker counting 99 999 999;
// 11: one record of 60 000 documents that name their form and nothing else; 12: 9 000
// records of such a document each.
QString craftedFile(int Kind)
{
    const QByteArray bare = "[Files]\r\nProjectSymbol=PIT37_12\r\n";
    switch (Kind) {
    case 11:
        return writeStoredRecords(QStringLiteral("blocks.ZEFO2007NG"),
                                  deflatedPieces({{kSetHeader, 1}, {"[BEGINDATA]\r\n" + bare + "[ENDDATA]\r\n", 60'000}}), 1);
    case 12:
        return write(QStringLiteral("bare.ZEFO2007NG"), [&](TF3IFile& f) {
            f.WriteRecord(kSetHeader, true, QString(), false);
            for (int i = 1; i < 9000; ++i)
                f.WriteRecord(bare, true, QString(), false);
        });
    case 0:
    case 1:
        return writeStoredRecords(QStringLiteral("breaks%1.ZEFO2007NG").arg(Kind),
                                  deflatedPieces({{kSetHeader, 1}, {QByteArray(1 << 20, '\n'), 63}}), Kind == 0 ? 1 : 8);
    case 7:
    case 8: {
        // The long one has a letter here and there, so that it packs to under a megabyte
        // and its load may spend what it holds; the short one packs as tight as can be.
        QByteArray mebibyte(1 << 20, 'A');
        quint32 seed = 12345;
        for (qsizetype i = 0; Kind == 7 && i < mebibyte.size(); i += 350) {
            seed = seed * 1103515245u + 12345u;
            mebibyte[i] = char('a' + (seed >> 16) % 26);
        }
        return writeStoredRecords(QStringLiteral("line%1.ZEFO2007NG").arg(Kind),
                                  deflatedPieces({{kSetHeader + "[PARAM]\r\nID=d0\r\n[FormulData]\r\n9=", 1},
                                                  {mebibyte, Kind == 7 ? 120 : 60},
                                                  {"\r\n", 1}}),
                                  1);
    }
    case 9:
    case 10: {
        const QByteArray record = kSetHeader + "[PARAM]\r\nID=d0\r\n[FormulData]\r\n6=01\r\n8=01\r\n35=52340.00\r\n";
        const QByteArray stored = deflatedPieces({{record, 1}});
        const QString path = writeStoredRecords(QStringLiteral("ignored%1.ZEFO2007NG").arg(Kind),
                                                Kind == 9 ? stored + deflatedPieces({{QByteArray(1 << 20, 'x'), 64}}) : stored, 1);
        if (Kind == 10) {
            QFile out(path);
            out.open(QIODevice::ReadWrite);
            out.seek(out.size() - 8);
            out.write("99999999");
        }
        return path;
    }
    case 2:
        return write(QStringLiteral("pictures.ZEFO2007NG"), [](TF3IFile& f) {
            QImage picture(7000, 4500, QImage::Format_Indexed8);
            picture.setColorCount(1);
            picture.setColor(0, 0xffffffff);
            picture.fill(0);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            QByteArray text = ".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=OBRAZKI\r\n[KARTKA]\r\nNRSTR=1\r\n";
            for (int i = 0; i < 20; ++i)
                text += "[RYSUNEK]\r\nNAZWA=obraz" + QByteArray::number(i) + "\r\nRODZAJ=0\r\nDANE=" + png.toHex()
                    + "\r\n";
            f.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
            f.WriteRecord(text, true, QString(), false);
        });
    case 6:
        return write(QStringLiteral("unknown.ZEFO2007NG"), [&](TF3IFile& f) {
            for (int i = 0; i < 5500; ++i)
                f.WriteRecord("[Files]\r\nProjectSymbol=PIT99_1\r\nProjectFileName=PIT99_1.AFDef\r\n"
                              "DedicationId=ZEFO2006NG_1_1\r\n[PARAM]\r\nID=d"
                                  + QByteArray::number(i) + "\r\n[FormulData]\r\n1=x\r\n",
                              true, QString(), false);
        });
    case 3:
    case 4:
    case 5:
        return write(QStringLiteral("set%1.ZEFO2007NG").arg(Kind), [&](TF3IFile& f) {
            for (int i = 0; i < (Kind == 3 ? 500 : Kind == 4 ? 1 : 4400); ++i)
                f.WriteRecord(kSetHeader + "[PARAM]\r\nID=d" + QByteArray::number(i)
                                  + "\r\n[FormulData]\r\n6=01\r\n8=01\r\n35=52340.00\r\n",
                              true, QString(), false);
        });
    default:
        return {};
    }
}

void BM_OpenCrafted(benchmark::State& state)
{
    const QString path = craftedFile(int(state.range(0)));
    bool opened = false;
    int documents = 0;
    resetPeakMemory();
    for (auto _ : state) {
        TFormulWindowController w;
        try {
            opened = w.LoadDataFile(path, false, nullptr, true, false, false);
        } catch (const EQORError&) {
            opened = false;
        }
        documents = w.DocumentCount();
    }
    state.counters["opened"] = opened;
    state.counters["documents"] = documents;
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024;
}
// ---- Definitions and help crafted small on disk, opened as -F= and the window open them.

// A container of the definition records given, each deflated.
QString writeDefinition(const QString& Name, const QList<QByteArray>& Records)
{
    return write(Name, [&](TF3IFile& f) {
        f.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
        for (const QByteArray& r : Records)
            f.WriteRecord(r, true, QString(), false);
    });
}

QByteArray digRecord(const QByteArray& Body)
{
    return ".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=HLP_1\r\n[KARTKA]\r\nNRSTR=1\r\n" + Body;
}

QByteArray containerImage(const QList<QPair<QByteArray, bool>>& Records)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    for (const auto& [data, compress] : Records)
        f->WriteRecord(data, compress, QString(), true, QStringLiteral("R"));
    return f->MemStream()->data() + "\xFD\xFD\xFD" "F3I_" + QByteArray::number(Records.size()).rightJustified(8, '0');
}

QByteArray helpArchive(const QByteArray& Page, const QByteArray& Padding)
{
    QByteArray bytes("HTA01");
    const QByteArray dir = "index.html=5," + QByteArray::number(Page.size()) + "\r\npad=" + QByteArray::number(5 + Page.size())
        + ',' + QByteArray::number(Padding.size()) + "\r\n";
    return bytes + Page + Padding + "\r\n" + dir + QByteArray::number(dir.size()).rightJustified(6, '0');
}

// 0: sixteen definitions of one 4000 x 4000 picture each; 1: 180 000 lines; 2: 100 000
// fields; 3: 150 000 fields; 4: a help of the definition whose page is a container nested
// in a container; 5: the built-in PIT-37 definition; 6: a help page showing sixteen
// pictures of 4000 x 4000; 7: ten pictures that are icons stating 16 x 16 and holding
// 5000 x 5000; 8: ten 16-bit pictures of 2900 x 2900; 9: a help page showing the icons of 7;
// 10: seven help records of 16 MiB; 11-15: a help page shown as F1 shows it, of a table of
// 100 000 rows, 8 MiB of words, 100 000 list items, tables 24 deep, 50 000 style rules
// on 10 000 paragraphs; 16: a [PARAM] of 40 000 keys of 2 000 characters; 17-22: one
// help page shown as F1 shows it, of a word of 900 000 letters, 100 paragraphs
// with margins of 100 000 pixels, the same with paddings from its style, with borders
// from a style sheet beside it, 2 000 words in type of 30 000 points, ten tables with
// borders and cell paddings and spacings of 100 000 pixels;
// pictures of one definition record: 23: a PNG of 1 x 1 with 50 text
// chunks deflated, each inflating to 7.9 MB; 24: the same of international text; 18: 990 small
// ones of 512 KB; 26: a progressive JPEG of 5200 x 5200 as a writer makes it; 27: the same
// in a few hundred bytes; 28: a run-length bitmap stating 30 000 x 30 000; 29: a bitmap of
// 5000 x -5000; 30: a PNG whose header's checksum is wrong; 31: a help page showing the
// picture of 23; 32: a progressive JPEG of 2000 x 2000 in 5001 scans; 33, 34: an icon whose
// 2 000 or 8 000 entries all name one bitmap of 500 KB; 35: a help archive of 30 000 members
// whose page names 20 000 pictures it lacks; 36: a help page of 3 000 paragraphs written in
// UTF-16.
QString definitionPath(int Kind)
{
    return Kind == 5 ? QStringLiteral("PIT37_12.AFDef") : g_dir->filePath(QStringLiteral("crafted%1.AFDef").arg(Kind));
}

// The picture of kinds 16 to 25.
QByteArray craftedPicture(int Kind)
{
    switch (Kind) {
    case 23:
    case 31:
        return PngWithChunks(CraftedPng(QSize(1, 1)), QList<QByteArray>(50, PngTextChunk("zTXt", 7900000)));
    case 24:
        return PngWithChunks(CraftedPng(QSize(1, 1)), QList<QByteArray>(50, PngTextChunk("iTXt", 7900000)));
    case 25:
        return PngWithChunks(CraftedPng(QSize(1, 1)), QList<QByteArray>(990, PngTextChunk("zTXt", 512 * 1024)));
    case 26: {
        QImage picture(5200, 5200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < picture.height(); y += 7)
            picture.setPixel((y * 13) % picture.width(), y, 0xff000000u | quint32(y * 2654435761u));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.write(picture);
        return jpeg;
    }
    case 27: return CraftedJpeg(QSize(5200, 5200), true);
    case 28: return CraftedBmp(30000, 30000, true);
    case 29: return CraftedBmp(5000, -5000, false);
    case 30: return PngWithBadChecksum(CraftedPng(QSize(1, 1)));
    case 32: return CraftedJpeg(QSize(2000, 2000), true, 3, 5001);
    case 33:
    case 34: {
        // A bitmap of 256 x 500 at 32 bits as an icon holds it: its height doubled for the mask.
        QByteArray bitmap(40 + 256 * 500 * 4 + 32 * 500, '\0');
        qToLittleEndian<quint32>(40, bitmap.data());
        qToLittleEndian<qint32>(256, bitmap.data() + 4);
        qToLittleEndian<qint32>(1000, bitmap.data() + 8);
        qToLittleEndian<quint16>(1, bitmap.data() + 12);
        qToLittleEndian<quint16>(32, bitmap.data() + 14);
        return CraftedIconOfEntries(bitmap, Kind == 33 ? 2000 : 8000, true);
    }
    default: return {};
    }
}

QByteArray emptyPicture()
{
    QImage picture(4000, 4000, QImage::Format_RGBA8888);
    picture.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// A help archive of one page showing Pictures.
QByteArray pictureHelp(const QList<QByteArray>& Pictures)
{
    QByteArray page = "<html><body>";
    QByteArray content;
    QByteArray dir;
    for (int i = 0; i < Pictures.size(); ++i) {
        const QByteArray picture = "p" + QByteArray::number(i) + ".png";
        page += "<img src=\"" + picture + "\">";
        dir += picture + '=' + QByteArray::number(5 + content.size()) + ',' + QByteArray::number(Pictures[i].size()) + "\r\n";
        content += Pictures[i];
    }
    page += "</body></html>";
    dir += "index.html=" + QByteArray::number(5 + content.size()) + ',' + QByteArray::number(page.size()) + "\r\n";
    return "HTA01" + content + page + "\r\n" + dir + QByteArray::number(dir.size()).rightJustified(6, '0');
}

// Count copies of Item, each with '#' standing for its number, between Open and Close.
QByteArray numbered(const QByteArray& Open, const QByteArray& Item, int Count, const QByteArray& Close)
{
    QByteArray out = Open;
    for (int i = 0; i < Count; ++i)
        out += QByteArray(Item).replace("#", QByteArray::number(i));
    return out + Close;
}

QByteArray styledParagraphs(int Rules, int Paragraphs)
{
    return numbered("<style>", "p.c#{color:red}\n", Rules, "</style>")
        + numbered(QByteArray(), "<p class=c#>w</p>", Paragraphs, QByteArray());
}

QByteArray nestedTables(int Depth)
{
    return QByteArray("<table><tr><td>").repeated(Depth) + "x" + QByteArray("</td></tr></table>").repeated(Depth);
}

const QByteArray kHelpIndex = "[POLE]\r\nNRP=1\r\n[HELPINDEX]\r\nNPL=hlp_1.hta\r\nINDEX=index.html\r\n";

void craftDefinition(int Kind)
{
    const QString name = QFileInfo(definitionPath(Kind)).fileName();
    switch (Kind) {
    case 0: {
        const QByteArray png = emptyPicture();
        QList<QByteArray> records;
        for (int i = 0; i < 16; ++i)
            records << digRecord("[RYSUNEK]\r\nNAZWA=obraz" + QByteArray::number(i) + "\r\nRODZAJ=0\r\nDANE=" + png.toHex()
                                 + "\r\n");
        writeDefinition(name, records);
        break;
    }
    case 1:
        writeDefinition(name, {digRecord(QByteArray("[KRESKA]\r\n").repeated(180000))});
        break;
    case 2:
    case 3: {
        QByteArray fields;
        for (int i = 1; i <= (Kind == 2 ? 100000 : 150000); ++i)
            fields += "[POLE]\r\nNRP=" + QByteArray::number(i) + "\r\n";
        writeDefinition(name, {digRecord(fields)});
        break;
    }
    case 4: {
        // The page decodes to sixteen times what its container holds, the container
        // padded to what its own decoding may take.
        const QByteArray page = containerImage({{"<html><body><p>" + QByteArray(230 << 20, ' ') + "</p></body></html>", true},
                                                {QByteArray(15 << 20, '\0'), false}});
        const QByteArray help = containerImage({{helpArchive(page, QByteArray()), true}});
        writeDefinition(name, {digRecord(kHelpIndex), ".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + help});
        break;
    }
    case 6:
    case 9: {
        const QList<QByteArray> pictures(Kind == 6 ? 16 : 10, Kind == 6 ? emptyPicture() : CraftedIcon(QSize(16, 16), QSize(5000, 5000)));
        writeDefinition(name, {digRecord(kHelpIndex),
                               ".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + pictureHelp(pictures)});
        break;
    }
    case 7:
    case 8: {
        const QByteArray hex = (Kind == 7 ? CraftedIcon(QSize(16, 16), QSize(5000, 5000)) : CraftedPng(QSize(2900, 2900), QImage::Format_RGBA64)).toHex();
        QByteArray body;
        for (int i = 0; i < 10; ++i)
            body += "[RYSUNEK]\r\nNAZWA=obraz" + QByteArray::number(i) + "\r\nRODZAJ=0\r\nDANE=" + hex + "\r\n";
        writeDefinition(name, {digRecord(body)});
        break;
    }
    case 10: {
        // Seven large help records, each kept in the in-memory help once read.
        QList<QByteArray> records{digRecord(kHelpIndex)};
        for (int i = 1; i <= 7; ++i)
            records << ".HTM_V_1.0.0#N=strona" + QByteArray::number(i) + ".htm#D=2007-01-15#S=HLP_1##\r\n"
                           + QByteArray(16 << 20, ' ');
        writeDefinition(name, records);
        break;
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        QByteArray body;
        if (Kind == 11)
            body = numbered("<table>", "<tr><td>w#</td></tr>", 100000, "</table>");
        else if (Kind == 12)
            body = "<p>" + QByteArray("slowo ").repeated((8 << 20) / 6) + "</p>";
        else if (Kind == 13)
            body = numbered("<ul>", "<li>w#</li>", 100000, "</ul>");
        else if (Kind == 14)
            body = nestedTables(24);
        else
            body = styledParagraphs(50000, 10000);
        // Its help is the page itself, as F1 in the window shows it.
        writeDefinition(name, {digRecord("[POLE]\r\nNRP=1\r\n[HELPINDEX]\r\nNPL=hlp_1.htm\r\n"),
                               ".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n<html><body>" + body + "</body></html>"});
        break;
    }
    case 16: {
        QByteArray keys = "[PARAM]\r\n";
        for (int i = 0; i < 40000; ++i)
            keys += "K" + QByteArray::number(i) + QByteArray(1990, 'x') + "=" + QByteArray::number(i * 7919) + "\r\n";
        writeDefinition(name, {digRecord(keys)});
        break;
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: {
        const QByteArray paragraphs = QByteArray("<p>x</p>").repeated(100);
        const QByteArray page[] = {
            "<p>" + QByteArray(900000, 'a') + "</p>",
            QByteArray("<p style=\"margin:100000px\">x</p>").repeated(100),
            "<style>p{padding:100000px}</style>" + paragraphs,
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">" + paragraphs,
            "<p style=\"font-size:30000pt\">" + QByteArray("slowo ").repeated(2000) + "</p>",
            QByteArray("<table border=100000 cellpadding=100000 cellspacing=100000><tr><td>x</td></tr></table>").repeated(10),
        };
        writeDefinition(name, {digRecord("[POLE]\r\nNRP=1\r\n[HELPINDEX]\r\nNPL=hlp_1.htm\r\n"),
                               ".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n<html><body>" + page[Kind - 17]
                                   + "</body></html>",
                               ".HTM_V_1.0.0#N=s.css#D=2007-01-15#S=HLP_1##\r\np{border:100000px solid red}"});
        break;
    }
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
    case 33:
    case 34:
        writeDefinition(name, {digRecord("[RYSUNEK]\r\nNAZWA=obraz" + QByteArray::number(Kind) + "\r\nRODZAJ=0\r\nDANE="
                                         + craftedPicture(Kind).toHex() + "\r\n")});
        break;
    case 31:
        writeDefinition(name, {digRecord(kHelpIndex),
                               ".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + pictureHelp({craftedPicture(Kind)})});
        break;
    case 35: {
        QByteArray members, dir;
        for (int i = 0; i < 30000; ++i) {
            dir += "m" + QByteArray::number(i) + ".gif=" + QByteArray::number(5 + members.size()) + ",1\r\n";
            members += 'x';
        }
        const QByteArray page = numbered("<html><body>", "<img src=\"brak#.png\">", 20000, "</body></html>");
        dir += "index.html=" + QByteArray::number(5 + members.size()) + ',' + QByteArray::number(page.size()) + "\r\n";
        const QByteArray help = "HTA01" + members + page + dir + QByteArray::number(dir.size()).rightJustified(6, '0');
        writeDefinition(name, {digRecord(kHelpIndex), ".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + help});
        break;
    }
    case 36: {
        const QString page = QStringLiteral("<html><body>") + QStringLiteral("<p>Słowo w stronie pomocy.</p>\n").repeated(3000)
            + QStringLiteral("</body></html>");
        QByteArray wide("\xFF\xFE");
        wide.append(reinterpret_cast<const char*>(page.utf16()), page.size() * 2);
        writeDefinition(name, {digRecord("[POLE]\r\nNRP=1\r\n[HELPINDEX]\r\nNPL=hlp_1.htm\r\n"),
                               ".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n" + wide});
        break;
    }
    default:
        break;
    }
}

void BM_OpenCraftedDefinition(benchmark::State& state)
{
    // Made in a child process: what making it takes is not this process's peak.
    if (const pid_t child = fork(); child == 0) {
        craftDefinition(int(state.range(0)));
        _exit(0);
    } else {
        waitpid(child, nullptr, 0);
    }
    const QString path = definitionPath(int(state.range(0)));
    bool opened = false;
    qint64 page = 0;
    qsizetype refused = 0;
    resetPeakMemory();
    for (auto _ : state) {
        TFormulWindowController w;
        try {
            opened = w.LoadDefinition(path, nullptr, false, true, false) != nullptr;
            if (state.range(0) == 4) {
                TFrame_HTML frame;
                frame.SetArchive(QStringLiteral("hlp_1.hta"));
                page = frame.GetStream(QStringLiteral("index.html")).size();
            }
            if (state.range(0) == 6 || state.range(0) == 9 || state.range(0) == 31 || state.range(0) == 35) {
                // Painted, as the window paints it: the pictures are decoded then.
                TFrame_HTML frame;
                frame.resize(800, 600);
                frame.show();
                frame.SetArchive(QStringLiteral("hlp_1.hta"));
                frame.LoadPage(QStringLiteral("index.html"));
                frame.Viewer1->viewport()->repaint();
                refused = frame.LoadErrors().size();
            }
            if ((state.range(0) >= 11 && state.range(0) <= 22) || state.range(0) == 36) {
                // Shown, as F1 shows it: the viewer builds its document then, and lays it out
                // on screen.
                TFrame_HTML frame;
                if (state.range(0) >= 17) {
                    frame.resize(800, 600);
                    frame.show();
                }
                frame.OpenPage(nullptr, QStringLiteral("hlp_1.htm"), QString(), QString());
                frame.Viewer1->viewport()->repaint();
                refused = frame.LoadErrors().size();
            }
        } catch (const EQORError&) {
            opened = false;
        }
    }
    state.counters["opened"] = opened;
    state.counters["page_MB"] = double(page) / (1 << 20);
    state.counters["pictures_refused"] = double(refused);
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024;
}
}

BENCHMARK(BM_OpenCrafted)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// The same files converted by the batch, -D= -DTXOUT=, set by set: failed tells a refusal.
void BM_ConvertCraftedSet(benchmark::State& state)
{
    const QString path = craftedFile(int(state.range(0)));
    bool failed = false;
    resetPeakMemory();
    for (auto _ : state) {
        SetParamList({QStringLiteral("-D=") + path, QStringLiteral("-DTXOUT=crafted.txt"), QStringLiteral("-HIDE=")});
        TForm_MainFormFormul form(CreateControllerWindow, g_dir->path());
        form.ProcessCommandLine();
        failed = form.Failed();
        SetParamList({});
    }
    state.counters["failed"] = failed;
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024;
}

BENCHMARK(BM_ConvertCraftedSet)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenCraftedDefinition)->DenseRange(0, 36)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- What a help page that came with a definition takes when shown, with a floor high
// enough that nothing is refused: the page's cost per byte and per tag is read from these.

// 0: a table of 100 000 rows of one cell; 1: of 20 000 rows; 2: 100 000 paragraphs;
// 3: 100 000 bold words in one paragraph; 4: 10 000 list items; 5: 8 MiB of words in
// one paragraph; 6: the program's largest form help page; 7: tables sixteen deep; 8: 20 000
// style rules on 5 000 paragraphs.
QByteArray shownPage(int Kind)
{
    QByteArray body;
    switch (Kind) {
    case 0:
    case 1:
        body = numbered("<table>", "<tr><td>w#</td></tr>", Kind == 0 ? 100000 : 20000, "</table>");
        break;
    case 2:
        body = numbered(QByteArray(), "<p>w#</p>", 100000, QByteArray());
        break;
    case 3:
        body = numbered("<p>", "<b>w#</b> ", 100000, "</p>");
        break;
    case 4:
        body = numbered("<ul>", "<li>w#</li>", 10000, "</ul>");
        break;
    case 5:
        body = "<p>" + QByteArray("slowo ").repeated((8 << 20) / 6) + "</p>";
        break;
    case 7:
        body = nestedTables(16);
        break;
    case 8:
        body = styledParagraphs(20000, 5000);
        break;
    case 6: {
        QBuffer page;
        page.open(QIODevice::WriteOnly);
        LoadResourceToStream(QStringLiteral("PIT36_12.htm"), page);
        // Stored deflated in a container of one record.
        QByteArray text;
        TF3IFile::CreateFromStream(page.data())->ReadRecord(text);
        return text;
    }
    default:
        break;
    }
    return "<html><body>" + body + "</body></html>";
}

void BM_ShowHelpPage(benchmark::State& state)
{
    const QByteArray page = shownPage(int(state.range(0)));
    qint64 tags = 0;
    for (qsizetype i = 0; i + 1 < page.size(); ++i)
        if (page[i] == '<' && std::isalpha(static_cast<unsigned char>(page[i + 1])))
            ++tags;
    const QString path = writeDefinition(QStringLiteral("strona.AFDef"),
                                         {digRecord("[POLE]\r\nNRP=1\r\n[HELPINDEX]\r\nNPL=hlp_1.htm\r\n"),
                                          ".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n" + page});
    const TScopedLoadFloor floor(qint64(1) << 40);
    double shownMB = 0;
    for (auto _ : state) {
        TFormulWindowController w;
        w.LoadDefinition(path, nullptr, false, true, false);
        TFrame_HTML frame;
        frame.resize(800, 600);
        frame.show();
        const double before = statusMB("VmRSS:");
        resetPeakMemory();
        frame.OpenPage(nullptr, QStringLiteral("hlp_1.htm"), QString(), QString());
        // Laid out and painted, as the window shows it.
        frame.Viewer1->viewport()->repaint();
        shownMB = peakMemoryMB() - before;
    }
    state.counters["page_KB"] = double(page.size()) / 1024;
    state.counters["tags"] = double(tags);
    state.counters["shown_MB"] = shownMB;
}

BENCHMARK(BM_ShowHelpPage)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

// Data files of one record that build far more than they hold, under 1 MB each:
// 0: a field line of 16.7 million commas; 1: of ",a" pairs; 2: of ",no=" items;
// 3: a name of 16 MiB; 4: 150 000 lines of fields the form lacks; 5: 370 000 of them;
// 6: a note of 16 MiB of byte 255; 7: a shown value of it; 8: an amount of 16 Mi digits.
QString craftedDataFile(int Kind)
{
    constexpr int kMiB16 = 16 * 1024 * 1024;
    QByteArray fields;
    switch (Kind) {
    case 0: fields = "35=1" + QByteArray(16'700'000, ','); break;
    case 1: fields = "35=1" + QByteArray(",a").repeated(8'350'000); break;
    case 2: fields = "35=1" + QByteArray(",no=").repeated(4'175'000); break;
    case 3: fields = "9=" + QByteArray(kMiB16, 'A'); break;
    case 4:
    case 5:
        for (int i = 0; i < (Kind == 4 ? 150'000 : 370'000); ++i)
            fields += "Z" + QByteArray::number(i) + "=1\r\n";
        break;
    case 6: fields = "35=1,no=" + QByteArray(kMiB16, '\xFF'); break;
    case 7: fields = "35=1,vv=" + QByteArray(kMiB16, '\xFF'); break;
    case 8: fields = "35=" + QByteArray(kMiB16, '1'); break;
    default: return {};
    }
    return write(QStringLiteral("data%1.ZEFO2007NG").arg(Kind), [&](TF3IFile& f) {
        f.WriteRecord(kSetHeader + "[PARAM]\r\nID=d0\r\n[FormulData]\r\n" + fields + "\r\n", true, QString(), false);
    });
}

// Opens Path as the window opens a set, once an iteration, with what it took.
void openInWindow(benchmark::State& state, const QString& path)
{
    bool opened = false;
    resetPeakMemory();
    for (auto _ : state) {
        TFormulWindowController w;
        try {
            opened = w.LoadDataFile(path, false, nullptr, true, false, false);
        } catch (const EQORError&) {
            opened = false;
        }
    }
    state.counters["opened"] = opened;
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024;
}

void BM_OpenCraftedData(benchmark::State& state) { openInWindow(state, craftedDataFile(int(state.range(0)))); }

BENCHMARK(BM_OpenCraftedData)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

// A set of one return holding Range(0) distinct stored check messages (ERR0 .. ERR3 lines),
// opened as the window opens it: four times the messages take about four times as long. The
// last is past what a set of its size may take, and is refused by its name.
void BM_OpenStoredMessages(benchmark::State& state)
{
    const int count = int(state.range(0));
    QByteArray messages;
    for (int i = 0; i < count; ++i)
        messages += "ERR" + QByteArray::number(i % 4) + "=m" + QByteArray::number(i) + "\r\n";
    const QString path = write(QStringLiteral("messages%1.ZEFO2007NG").arg(count), [&](TF3IFile& f) {
        f.WriteRecord(kSetHeader + "[PARAM]\r\nID=d0\r\n" + messages + "[FormulData]\r\n35=1\r\n", true, QString(),
                      false);
    });
    openInWindow(state, path);
}

BENCHMARK(BM_OpenStoredMessages)->Arg(31'250)->Arg(125'000)->Arg(250'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Transfer texts of 10 000 one-field PIT-37 blocks (959 KB) converted by the batch, set by
// set: 0: every ID its own; 1: the first and the last sharing one, which joins them all;
// 2: the last block cut off before its end.
void BM_ConvertCraftedTransfer(benchmark::State& state)
{
    const int kind = int(state.range(0));
    constexpr int kBlocks = 10'000;
    QByteArray text;
    for (int i = 0; i < kBlocks; ++i) {
        const QByteArray id = kind == 1 && (i == 0 || i == kBlocks - 1) ? QByteArray("dup") : "x" + QByteArray::number(i);
        text += "[BEGINDATA]\r\n[Files]\r\nProjectSymbol=PIT37_12\r\n[PARAM]\r\nID=" + id
            + "\r\n[FormulData]\r\n35=1\r\n[ENDDATA]\r\n";
    }
    if (kind == 2)
        text.chop(int(qstrlen("[ENDDATA]\r\n")));
    QFile in(g_dir->filePath(QStringLiteral("in.txt")));
    in.open(QIODevice::WriteOnly | QIODevice::Truncate);
    in.write(text);
    in.close();
    bool failed = false;
    resetPeakMemory();
    for (auto _ : state) {
        SetParamList({QStringLiteral("-DTX=in.txt"), QStringLiteral("-DTXOUT=out.txt"), QStringLiteral("-HIDE=")});
        TForm_MainFormFormul form(CreateControllerWindow, g_dir->path());
        form.ProcessCommandLine();
        failed = form.Failed();
    }
    state.counters["converted"] = !failed;
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(text.size()) / 1024;
}

BENCHMARK(BM_ConvertCraftedTransfer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Set exchange files (.PIT) of about a megabyte imported as the window imports them:
// 0: 30 000 sets whose one form names one section of 4 000 fields; 1: 30 000 sets of one
// PIT-37 form each naming the same small section.
void BM_ImportCraftedFormSets(benchmark::State& state)
{
    const int kind = int(state.range(0));
    QByteArray text = "[Zestawy]\r\nCount=30000\r\n";
    for (int k = 1; k <= 30000; ++k)
        text += "[Zest_" + QByteArray::number(k) + "]\r\nFormCount=1\r\nform_1=F\r\n";
    text += "[F]\r\nSymbol=PIT37_12\r\n";
    if (kind == 0)
        for (int f = 0; f < 4000; ++f)
            text += "p" + QByteArray::number(f) + "=1\r\n";
    else
        text += "p6=01\r\np8=01\r\np35=52340.00\r\n";
    const QString path = g_dir->filePath(QStringLiteral("zestawy%1.PIT").arg(kind));
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(text);
    out.close();
    QString refusal;
    resetPeakMemory();
    for (auto _ : state) {
        TFormulWindowController w;
        try {
            w.ImportFormSetsFile(path, false, false);
        } catch (const EQORError& e) {
            refusal = e.text();
        } catch (const EAbort&) {
            refusal = QStringLiteral("declined at the question of its size");
        }
        state.counters["documents"] = w.DocumentCount();
    }
    state.counters["refused"] = !refusal.isEmpty();
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(text.size()) / 1024;
    if (!refusal.isEmpty())
        state.SetLabel(refusal.toStdString());
}

BENCHMARK(BM_ImportCraftedFormSets)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The OPP list beside the program, read as the 1 % chooser opens: a list of short lines
// filling what the record alone may take, in a container padded with bytes that do not pack
// to 0: 1.0 MB, 1: 144 KB, 2: 59 KB.
void BM_OpenCraftedOPPList(benchmark::State& state)
{
    const qint64 padding[] = {1000 * 1024, 144 * 1024, 59 * 1024};
    const qint64 size = padding[state.range(0)];
    const QByteArray line = "1,0000000022,\"Nazwa\"\r\n";
    const qint64 lines = TLoadBudget::LimitFor(size) * 9 / 10 / (line.size() + 32);
    QByteArray noise(size, Qt::Uninitialized);
    quint32 seed = 2007;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    const QString stem = g_dir->filePath(QStringLiteral("opp%1").arg(state.range(0)));
    write(QFileInfo(stem + QStringLiteral("OPPEx.f3i")).fileName(), [&](TF3IFile& f) {
        f.WriteRecord(noise, false, QString(), true, QStringLiteral("SZUM"));
        f.WriteRecord(line.repeated(lines), true, QString(), false, QStringLiteral("LISTA_OPP"));
    });
    SetOPPProgramFileName(stem);
    const auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scoped(answers);
    resetPeakMemory();
    qsizetype shown = 0;
    for (auto _ : state) {
        const TSpisOPP list;
        shown = list.CurrentList().size();
    }
    SetOPPProgramFileName(QString());
    state.counters["refused"] = double(answers->asked().size());
    state.counters["lines"] = double(shown);
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = double(QFileInfo(stem + QStringLiteral("OPPEx.f3i")).size()) / 1024;
}

BENCHMARK(BM_OpenCraftedOPPList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The program's own saved sets, which a set file's load lets through unasked.

// A saved set of Range(0) returns (Range(1): each with its PIT/O) written as Ctrl+S writes it,
// in a child so that making it is no part of this process's peak; then Range(2): 0 opened as
// the window opens it, shown and computed; 1 converted by -D= -DTXOUT=, 2 the same with -CALC=.
// asked counts the questions (the one of a large set among them), record_B the stored bytes
// a document.
void BM_OwnSavedSet(benchmark::State& state)
{
    const int returns = int(state.range(0));
    const bool attached = state.range(1) != 0;
    const int how = int(state.range(2));
    const QString path = g_dir->filePath(QStringLiteral("own%1_%2.ZEFO2007NG").arg(returns).arg(int(attached)));
    if (!QFileInfo::exists(path)) {
        if (const pid_t child = fork(); child == 0) {
            _exit(ownset::writeOwnSavedSet(path, returns, attached) ? 0 : 1);
        } else {
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                state.SkipWithError("the set was not saved");
                return;
            }
        }
    }
    const auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scoped(answers);
    bool done = false;
    int documents = 0;
    resetPeakMemory();
    for (auto _ : state) {
        if (how == 0) {
            TFormulWindowController w;
            try {
                done = w.LoadDataFile(path, false, nullptr, true, true, true);
            } catch (const EQORError&) {
                done = false;
            }
            documents = w.DocumentCount();
        } else {
            QStringList args{QStringLiteral("-D=") + path, QStringLiteral("-DTXOUT=own.txt"), QStringLiteral("-HIDE=")};
            if (how == 2)
                args << QStringLiteral("-CALC=");
            SetParamList(args);
            TForm_MainFormFormul form(CreateControllerWindow, g_dir->path());
            form.ProcessCommandLine();
            done = !form.Failed();
            SetParamList({});
        }
    }
    const double stored = double(QFileInfo(path).size());
    state.counters["done"] = done;
    state.counters["documents"] = documents;
    state.counters["asked"] = double(answers->asked().size());
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["file_KB"] = stored / 1024;
    state.counters["record_B"] = stored / (returns * (attached ? 2 : 1));
}

BENCHMARK(BM_OwnSavedSet)
    ->Args({3000, 0, 0})
    ->Args({3000, 1, 0})
    ->Args({3000, 0, 1})
    ->Args({10000, 1, 1})
    ->Args({10000, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // CRAFTED_KEEP=1 leaves the files made, to open them in the program by hand.
    if (qEnvironmentVariableIsSet("CRAFTED_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "Crafted files kept in %s\n", qPrintable(dir.path()));
    }
    SettingsStore::setRootFolder(dir.filePath(QStringLiteral("reg")));
    // Every message the loader shows is answered at once.
    Questions::ScopedAnswerer answers(std::make_shared<Questions::ScriptedAnswerer>());
    RegisterReturnModules();
    RegisterAttachmentModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
