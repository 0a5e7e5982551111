/*
 * Keeps an INI index of saved tax forms: one section maps an encoded taxpayer key to a display
 * name, and a section for each key maps file paths to the names shown. Keys and names come from
 * the records of the form files themselves, through AddFileToSavedFormsIndex and
 * WriteIndexEntries. An update or a delete first strips the file's path from the index, while a
 * rebuild drops the entries, searches a folder and writes the result in one step at the end. Texts
 * are escaped on the way in and decoded by ReadIndexSection, so section names must be built from
 * the raw key. A rebuild shares one progress box, whose cancel flag is polled between files.
 */
#include "savedforms/USavedFormsIndex.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/Codec1250.h"
#include "platform/IniText.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTaxpayers = QString::fromLatin1(kTaxpayersSection);
const QString kFileSectionPrefix = u"formul_"_s;

// The characters listed have a meaning of their own in the index: "=" ends a key, brackets mark a
// section name, "%" begins an escape and the backslash separates the folders of a stored path.
// Left as they are, they would split or cut a name when it is read back.
bool needsEscape(const QString& Text, qsizetype i)
{
    const QChar c = Text.at(i);
    if (c.unicode() < 0x20 || c == u'%' || c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'\\')
        return true;
    // The INI reader trims every line, and a blank at the end of a name goes with it.
    return IniText::trimmedAway(Text, i);
}

// The text of a field: the value of the record's first line named by its number. The
// line holds the value as the first item of a comma text (quoted when it holds a blank,
// followed by the field's notes and marks), so the value is read as the loader reads it.
QString fieldText(const QStringList& Lines, int Field)
{
    const QString name = QString::number(Field);
    for (const QString& line : Lines) {
        const qsizetype eq = line.indexOf(u'=');
        // The whole number before "=" must match, so field 1 does not pick up the line of field
        // 10.
        if (eq < 0 || QStringView(line).left(eq) != name)
            continue;
        TStringList items;
        items.SetCommaText(line.mid(eq + 1));
        return items.Count() > 0 ? items[0] : QString();
    }
    return QString();
}

// The name is matched without regard to case, and the rest of the line is returned as it stands,
// not parsed as a comma text as in fieldText. A missing name gives an empty text.
QString recordValue(const QStringList& Lines, const QString& Name)
{
    for (const QString& line : Lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(Name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// Key and display name of one person; the key is empty when all three texts are.
void personEntry(const QStringList& Lines, const TIndexFields& Fields, QString& Key, QString& Display)
{
    const QString a = fieldText(Lines, Fields[0]);
    const QString b = fieldText(Lines, Fields[1]);
    const QString c = fieldText(Lines, Fields[2]);
    // The underscores are put in even between empty texts, so a person with no data gets the key
    // "__", which WriteIndexEntries tests for. Texts "1", "AB" and "CD" give the key "1_AB_CD" and
    // the display name "Ab Cd".
    Key = a + u'_' + b + u'_' + c;
    Display = TitleCaseWords(b) + u' ' + TitleCaseWords(c);
}

void writeEntry(TFastMemIniFile& Index, const QString& Key, const QString& Display, const QString& Path,
                const QString& Name, TStringList* SeenKeys)
{
    // The encoded key serves both as a line name in the taxpayers section and as the tail of the
    // file section's name; the two must stay identical or the files of a taxpayer cannot be found.
    const QString key = EncodeIndexText(Key);
    if (SeenKeys)
        SeenKeys->Add(key);
    Index.WriteString(kTaxpayers, key, EncodeIndexText(Display));
    // Path comes already encoded from SavedFormsRelativePath. Encoding it again would escape its
    // backslashes, and removePath would no longer match it.
    Index.WriteString(kFileSectionPrefix + key, Path, EncodeIndexText(Name));
}

// Steps shared by an update and a delete: every line of Path goes, and a taxpayer left
// without files goes with it.
void removePath(TFastMemIniFile& Index, const QString& Path)
{
    // The keys are copied out before the loop, so deleting a taxpayer does not disturb the walk.
    // One path can stand under two keys, the taxpayer's and the spouse's, so the loop goes on
    // after a match.
    TStringList keys;
    Index.ReadSection(kTaxpayers, keys);
    for (int i = 0; i < keys.Count(); ++i) {
        const QString section = kFileSectionPrefix + keys.Strings(i);
        TStringList files;
        Index.ReadSection(section, files);
        if (files.IndexOf(Path) < 0)
            continue;
        Index.DeleteKey(section, Path);
        files.Clear();
        Index.ReadSection(section, files);
        // The section and the taxpayer's line go together. A taxpayer left with no files would
        // make SavedFormsIndexIsWhole return false.
        if (files.Count() == 0) {
            Index.EraseSection(section);
            Index.DeleteKey(kTaxpayers, keys.Strings(i));
        }
    }
}

// Returned by reference so that RebuildSavedFormsIndex can set it. The QPointer turns null by
// itself when the box is deleted.
QPointer<TForm_TrwaSynchronizacja>& progressBox()
{
    static QPointer<TForm_TrwaSynchronizacja> box;
    return box;
}
}   // namespace

// Escaped and unescaped as the settings texts are, with more characters escaped.
QString EncodeIndexText(const QString& Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A character that code page 1250 has no byte for is escaped too, with the other flag of
        // hexEscape; the remaining ones are copied unchanged.
        const QChar c = Text.at(i);
        if (needsEscape(Text, i))
            out += IniText::hexEscape(c.unicode(), false);
        else if (Codec1250::charToByte(c.unicode()) < 0)
            out += IniText::hexEscape(c.unicode(), true);
        else
            out += c;
    }
    return out;
}

QString DecodeIndexText(const QString& Text) { return IniText::unescaped(Text); }

QString SavedFormsIndexFileName(const QString& IndexName)
{
    // No separator is added here, so the folder from ReadDocumentsDir has to end with one.
    return ReadDocumentsDir(false) + IndexName + u".index"_s;
}

// Everything is lowered first, then the letter at the start and after each blank or hyphen is
// raised: "ABC-DEF GHI" becomes "Abc-Def Ghi".
QString TitleCaseWords(const QString& Text)
{
    QString s = Text.toLower();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (i == 0 || s.at(i - 1) == u' ' || s.at(i - 1) == u'-')
            s[i] = s.at(i).toUpper();
    return s;
}

// Each folder or file name is encoded on its own and only then joined, so a backslash within a
// name cannot pass for a separator. With the folder "/d/docs", "/d/docs/2020/x.dat" gives
// "2020\x.dat" and "/d/y.dat" gives "..\y.dat". An empty folder keeps the path absolute.
QString SavedFormsRelativePath(const QString& FileName, const QString& Folder)
{
    const QString absolute = QFileInfo(FileName).absoluteFilePath();
    const QString relative = Folder.isEmpty() ? absolute : QDir(Folder).relativeFilePath(absolute);
    QStringList parts = relative.split(u'/');
    for (QString& part : parts)
        if (part != u".."_s && part != u"."_s)
            part = EncodeIndexText(part);
    return parts.join(u'\\');
}

QString SavedFormsStoredPathToFile(const QString& StoredPath, const QString& Folder)
{
    // Split before decoding: a decoded name may itself hold a backslash. Folder is put in front as
    // it is and must end with a separator.
    QStringList parts = StoredPath.split(u'\\');
    for (QString& part : parts)
        part = DecodeIndexText(part);
    return Folder + parts.join(u'/');
}

// Takes the key as stored, such as RawName of a TIndexLine; a decoded key would name another
// section whenever it holds an escaped character.
QString SavedFormsFileSection(const QString& RawKey) { return kFileSectionPrefix + RawKey; }

// Checks one direction only, that each listed taxpayer has at least one file. A file section
// without a taxpayer goes unnoticed, and an index with no taxpayers counts as whole.
bool SavedFormsIndexIsWhole(const TFastMemIniFile& Index)
{
    for (const TIndexLine& taxpayer : ReadIndexSection(Index, kTaxpayers))
        if (ReadIndexSection(Index, SavedFormsFileSection(taxpayer.RawName)).isEmpty())
            return false;
    return true;
}

QList<TIndexLine> ReadIndexSection(const TFastMemIniFile& Index, const QString& Section)
{
    TStringList lines;
    Index.ReadSectionValues(Section, lines);
    QList<TIndexLine> result;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        // The first "=" is the separator, since EncodeIndexText escapes any that belongs to the
        // name. The undecoded name is kept as the third member for building section names.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        result.append({DecodeIndexText(line.left(eq)), DecodeIndexText(line.mid(eq + 1)), line.left(eq)});
    }
    return result;
}

void WriteIndexEntries(TFastMemIniFile& Index, const QStringList& RecordLines, const QString& FileName,
                       const std::optional<TIndexFields>& SpouseFields, const TIndexFields& TaxpayerFields,
                       TStringList* SeenKeys)
{
    const QString path = SavedFormsRelativePath(FileName, ReadDocumentsDir(false));
    // The name shown is the file's own, decoded, without its extension.
    QString shown = DecodeIndexText(path.mid(path.lastIndexOf(u'\\') + 1));
    // Only the last extension goes: "a.b.dat" is shown as "a.b". A name whose only dot comes first
    // keeps it, as cutting there would leave nothing.
    const qsizetype dot = shown.lastIndexOf(u'.');
    if (dot > 0)
        shown = shown.left(dot);

    QString key;
    QString display;
    personEntry(RecordLines, TaxpayerFields, key, display);
    // A taxpayer without data is still listed, under "?", so the file can be found in the index.
    if (key == u"__"_s) {
        key = u"?"_s;
        display = u"?"_s;
    }
    // The key can hold the first text alone; both parts of the display name are then empty and
    // only the blank between them is left.
    if (display == u" "_s)
        display = u"?"_s;
    writeEntry(Index, key, display, path, shown, SeenKeys);

    if (SpouseFields) {
        personEntry(RecordLines, *SpouseFields, key, display);
        // An empty spouse is skipped rather than listed as "?". A filled one gets the same path
        // under a second key.
        if (key != u"__"_s) {
            if (display == u" "_s)
                display = u"?"_s;
            writeEntry(Index, key, display, path, shown, SeenKeys);
        }
    }
}

void AddFileToSavedFormsIndex(TFastMemIniFile& Index, const QString& FileName, const QString& /*IndexName*/,
                              TStringList* SeenKeys)
{
    // Each triple gives the field numbers in the order personEntry reads them: the first goes into
    // the key only, the other two into the key and the display name.
    static const TIndexFields kPit37Taxpayer{12, 9, 10};
    static const TIndexFields kPit37Spouse{25, 22, 23};
    static const TIndexFields kOtherTaxpayer{10, 7, 8};

    // Errors raised here or by Reset leave the function; BuildSavedFormsIndex catches EQORError
    // for each file.
    TF3IFile file(FileName, false);
    file.Reset();
    while (!file.Eof()) {
        QStringList lines;
        try {
            file.ReadStrings(lines);
        } catch (const std::exception&) {
            // A record that cannot be read ends the file quietly, and entries made from the
            // records before it stay.
            break;
        }
        if (file.LastError() == 30)
            break;
        // A record with any other symbol adds nothing. Several records of one person in a file end
        // in the same line, as key and path are the same.
        const QString symbol = recordValue(lines, u"ProjectSymbol"_s);
        if (symbol == u"PIT37_12"_s || symbol == u"PIT36_12"_s)
            WriteIndexEntries(Index, lines, FileName, kPit37Spouse, kPit37Taxpayer, SeenKeys);
        else if (symbol == u"PIT36L_4"_s || symbol == u"PIT38_4"_s || symbol == u"PIT28_13"_s)
            WriteIndexEntries(Index, lines, FileName, std::nullopt, kOtherTaxpayer, SeenKeys);
    }
}

void UpdateSavedFormsIndex(const QString& FileName, const QString& IndexName)
{
    const QString path = SavedFormsRelativePath(FileName, ReadDocumentsDir(false));
    TFastMemIniFile index(SavedFormsIndexFileName(IndexName));
    // The old lines go first because the key may have changed: after an edit of the taxpayer's
    // data the file would otherwise stay listed under the former key as well.
    removePath(index, path);
    AddFileToSavedFormsIndex(index, FileName, IndexName, nullptr);
    index.UpdateFile();
}

bool IsInsideFolder(const QString& FileName, const QString& Folder)
{
    // The system reads a name only up to a NUL; Qt's path checks read past it, and for such a
    // name give back no canonical path but the text itself.
    const QChar nul(0);
    if (Folder.isEmpty() || FileName.contains(nul) || Folder.contains(nul))
        return false;
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    const QFileInfo file(FileName);
    // The parent folder is resolved, not the file, so a link lying in the folder counts as inside
    // wherever it points. Resolving gives an empty text for a folder that does not exist, and the
    // answer is then false.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent.isEmpty() || file.fileName() == u"."_s || file.fileName() == u".."_s)
        return false;
    // The added slash keeps a sibling out: "/d/docs2/x.dat" is not inside "/d/docs".
    return parent == folder || parent.startsWith(folder + u'/');
}

bool DeleteSavedFormsFile(const QString& FileName)
{
    const QString folder = ReadDocumentsDir(false);
    const QFileInfo info(FileName);
    // exists() follows a link and is false when its target is gone, so isSymLink() is asked too.
    const bool present = info.exists() || info.isSymLink();
    // Only the program's own folder is ever cleaned: an entry may point anywhere.
    if (present && !IsInsideFolder(FileName, folder))
        return false;
    TFastMemIniFile index(SavedFormsIndexFileName(ProductKeyName()));
    // Reached also for a file that no longer exists, so a stale entry can be removed; the result
    // is then true.
    removePath(index, SavedFormsRelativePath(FileName, folder));
    index.UpdateFile();
    // A folder under that name loses its entry but is not deleted.
    if (present && (info.isFile() || info.isSymLink()))
        QFile::remove(FileName);
    return true;
}

bool BuildSavedFormsIndex(const QString& Folder, const QString& IndexName, const QString& DataExtension,
                          const TRebuildProgress& Progress)
{
    TFastMemIniFile index(SavedFormsIndexFileName(IndexName));
    // Every entry is made anew; the old ones go only when the new index replaces the
    // file, in one step, so a stop or a failure leaves the old index whole.
    TStringList sections;
    // The names are collected before anything is erased, and sections that are neither the
    // taxpayers nor file lists are kept.
    index.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const QString& name = sections.Strings(i);
        if (name.compare(kTaxpayers, Qt::CaseInsensitive) == 0 || name.startsWith(kFileSectionPrefix, Qt::CaseInsensitive))
            index.EraseSection(name);
    }
    TStringList seen;
    seen.SetSorted(true);
    seen.SetDuplicates(TDuplicates::dupIgnore);
    TStringList files;
    QStringList unread;
    try {
        // Progress returning true asks for a stop, which arrives here as EAbort. An empty Progress
        // never stops the search.
        FindFilesRecursive(u"*"_s + DataExtension, Folder, &files, [&](const QString& Path) {
            return Progress && Progress(Path);
        });
    } catch (const EAbort&) {
        return false;
    }
    for (int i = 0; i < files.Count(); ++i) {
        const QString& file = files.Strings(i);
        // A file may have vanished since the search; it is passed over without a message.
        if (!QFileInfo::exists(file))
            continue;
        if (Progress && Progress(file))
            return false;
        // One file that cannot be read keeps none of the others from the list.
        try {
            AddFileToSavedFormsIndex(index, file, IndexName, &seen);
        } catch (const EQORError& e) {
            unread << e.text();
        }
    }
    // Both early returns come before this line, so a stopped rebuild writes nothing. Unreadable
    // files are reported only after the index is written, and the result is still true.
    index.UpdateFile();
    if (!unread.isEmpty())
        Questions::message(u"Tych plików nie dało się odczytać i nie ma ich na liście zapisanych formularzy:\n\n"_s
                               + unread.join(u"\n\n"_s),
                           u"Uwaga !"_s, Questions::Kind::Warning);
    return true;
}

// ---- The progress box

TForm_TrwaSynchronizacja::TForm_TrwaSynchronizacja(QWidget* Owner) : TQORForm(Owner, Qt::Dialog)
{
    setObjectName(u"Form_TrwaSynchronizacja"_s);
    setWindowTitle(u"Trwa aktualizacja list wyboru formularzy"_s);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    Label1->setMinimumSize(360, 48);
    layout->addWidget(Label1);
    BitBtn1 = new QPushButton(u"Przerwij"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // An auto-default button in a Qt dialog can be pressed by Enter, which would stop the rebuild
    // by accident.
    BitBtn1->setAutoDefault(false);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    // Only the flag is set; the rebuild sees it at its next call of ShowRebuildProgress.
    connectCommand(BitBtn1, &QPushButton::clicked, this, [this] { SetCancelled(true); });
}

void TForm_TrwaSynchronizacja::reject()
{
    // Closing the box asks to stop; the rebuild closes it itself.
    SetCancelled(true);
}

TForm_TrwaSynchronizacja* RebuildProgressBox() { return progressBox().data(); }

bool ShowRebuildProgress(const QString& Path)
{
    TForm_TrwaSynchronizacja* box = progressBox();
    if (!box)
        return false;
    box->Label1->setText(Path);
    // Lets the label repaint and a click on the button arrive while the rebuild holds the main
    // thread. The box may be deleted meanwhile, so its pointer is fetched again below; with no box
    // the rebuild goes on.
    QCoreApplication::processEvents();
    box = progressBox();
    return box && box->Cancelled();
}

bool RebuildSavedFormsIndex(QWidget* Owner, const QString& Folder, const QString& IndexName,
                            const QString& DataExtension)
{
    // Events run during the rebuild and could destroy the owner, so it is held by a QPointer and
    // tested again before it is enabled.
    QPointer<QWidget> owner = Owner;
    if (owner)
        owner->setEnabled(false);
    // Stays null when a box is already shown. Restore then deletes nothing, and the box is left to
    // the call that made it.
    QPointer<TForm_TrwaSynchronizacja> made;
    if (!progressBox()) {
        made = new TForm_TrwaSynchronizacja(owner ? owner->window() : nullptr);
        progressBox() = made;
        made->adjustSize();
        if (const QScreen* screen = made->screen())
            made->move(screen->availableGeometry().center() - made->rect().center());
        made->show();
    }
    // However the rebuild ends, the box goes and the owner comes back.
    struct Restore {
        // References to the locals declared above; restore is declared after them and so is
        // destroyed first, on a return as well as on an exception.
        QPointer<QWidget>& Owner;
        QPointer<TForm_TrwaSynchronizacja>& Box;
        ~Restore()
        {
            delete Box.data();
            if (Owner)
                Owner->setEnabled(true);
        }
    } restore{owner, made};
    return BuildSavedFormsIndex(Folder, IndexName, DataExtension, ShowRebuildProgress);
}
