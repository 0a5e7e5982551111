#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include "platform/FileRead.h"
#include "platform/IniText.h"
#include "platform/PrivateFile.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
const QString kProductFolder = QStringLiteral("Zefo 2007");
const QString kFileName = QStringLiteral("settings.ini");
// Far more than the program writes (a hundred files of history, its options, the
// dictionary of hints): a larger file is not read but set aside.
constexpr qint64 kSaneFileBytes = qint64(1) << 20;

using IniText::escaped;
using IniText::unescaped;
using Part = IniText::Part;

QString normalizedKey(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString folded(const QString& text) { return text.toCaseFolded(); }

struct Value {
    QString name;
    QString folded;
    QString text;
};

struct Section {
    QString path;
    QString folded;
    std::vector<Value> values;
    // Values by folded name: a file of many keys is read in linear time. Rebuilt when the
    // values changed behind it (an erase leaves it a different size).
    mutable QHash<QString, size_t> byName{};
};

// Hashes of the leading runs of whole path elements, each extended from the one before,
// so a deep path is hashed in one pass: Visit(length, hash) for each run.
template <class Visit> void elementRunHashes(const QString& foldedPath, Visit visit)
{
    quint64 h = 1469598103934665603ull;
    for (qsizetype i = 0; i < foldedPath.size(); ++i) {
        h = (h ^ foldedPath[i].unicode()) * 1099511628211ull;
        if (i + 1 == foldedPath.size() || foldedPath[i + 1] == u'\\')
            visit(i + 1, h);
    }
}

// Whether Path's first Length characters are a run of its whole elements.
bool startsWithRun(const QString& path, const QString& run, qsizetype length)
{
    return path.size() >= length && QStringView(path).first(length) == QStringView(run).first(length)
        && (path.size() == length || path[length] == u'\\');
}

// One content per file in the process, as the registry has one state for everyone.
// Never destroyed: settings are saved from exit handlers and static destructors whose
// order against ours is unknown (Qt ends the process with exit() when the display goes).
struct Registry {
    QMutex mutex;
    QString root;
    std::map<QString, std::weak_ptr<void>> open;   // SettingsStore::Content, private to the class
    QSet<QString> damageReported;
    std::map<QString, QString> failedSaves;   // file -> what the user is told
};

Registry& registry()
{
    static Registry* const r = new Registry;
    return *r;
}

const QString kCaption = QStringLiteral("Uwaga !");
const QString kUnsavedName = QStringLiteral("settings.unsaved.txt");

// The user hears of it once the event loop runs: a box shown from inside a store being
// opened would run events in the middle of whatever opened it.
void tellUser(const QString& text)
{
    Questions::warnLater(text, kCaption);
}

// A name beside the file that no file has yet: "settings.unreadable.ini", then "-2", "-3"...
QString asideName(const QString& file)
{
    const QFileInfo info(file);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral(".unreadable"));
    QString name = stem + QStringLiteral(".ini");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + u'-' + QString::number(n) + QStringLiteral(".ini");
    return name;
}
}

namespace {
// How a file was read, when it was not read whole.
struct ReadOutcome {
    bool link = false;        // the name is a symbolic link
    bool tooLarge = false;    // past the sane size: not read at all
    QString notAFile;         // why a name that is no regular file was not read
    QString fault;            // why the file could not be read at all
    std::optional<QByteArray> bytes;   // what the file held, when it could be read
};

// The keys and values of one file's content.
struct Tree {
    std::vector<Section> sections;
    bool dirty = false;
    // Sections by folded path, and each leading run of whole elements of a path (by its
    // hash) by the first section that has it: look-ups do not walk every section. Rebuilt
    // when the sections changed behind them; forgetIndex when they were replaced whole.
    mutable QHash<QString, size_t> byPath{};
    mutable std::unordered_map<quint64, size_t> byRun{};

    void forgetIndex() const
    {
        byPath.clear();
        byRun.clear();
    }

    void indexSection(size_t i) const
    {
        byPath.insert(sections[i].folded, i);
        elementRunHashes(sections[i].folded, [&](qsizetype, quint64 h) { byRun.emplace(h, i); });
    }

    void ensureIndex() const
    {
        if (qsizetype(byPath.size()) == qsizetype(sections.size()))
            return;
        forgetIndex();
        for (size_t i = 0; i < sections.size(); ++i)
            indexSection(i);
    }

    qsizetype find(const QString& foldedPath) const
    {
        ensureIndex();
        const auto it = byPath.constFind(foldedPath);
        if (it == byPath.cend())
            return -1;
        if (*it < sections.size() && sections[*it].folded == foldedPath)
            return qsizetype(*it);
        forgetIndex();
        ensureIndex();
        const auto again = byPath.constFind(foldedPath);
        return again == byPath.cend() ? -1 : qsizetype(*again);
    }

    // The first section whose path begins with the run of Key's first Length characters,
    // with its hash; null when none does.
    const Section* firstWithRun(const QString& key, qsizetype length, quint64 hash) const
    {
        const auto it = byRun.find(hash);
        if (it == byRun.end())
            return nullptr;
        if (it->second < sections.size() && startsWithRun(sections[it->second].folded, key, length))
            return &sections[it->second];
        // Two runs of one hash: the sections are walked as they come.
        for (const Section& s : sections)
            if (startsWithRun(s.folded, key, length))
                return &s;
        return nullptr;
    }

    Section& obtain(const QString& path)
    {
        const QString key = folded(path);
        const qsizetype i = find(key);
        if (i >= 0)
            return sections[size_t(i)];
        dirty = true;
        sections.push_back({spelledAsExisting(path), key, {}, {}});
        indexSection(sections.size() - 1);
        return sections.back();
    }

    // Keys that already exist keep their spelling, as a registry key opened in other case does:
    // from the first section sharing the most leading whole elements with the path.
    QString spelledAsExisting(const QString& path) const
    {
        const QString key = folded(path);
        ensureIndex();
        std::vector<std::pair<qsizetype, quint64>> runs;
        elementRunHashes(key, [&](qsizetype length, quint64 h) { runs.emplace_back(length, h); });
        qsizetype best = 0;
        const Section* from = nullptr;
        for (auto run = runs.rbegin(); run != runs.rend() && !from; ++run)
            if ((from = firstWithRun(key, run->first, run->second)))
                best = run->first;
        if (!from || from->path.size() != from->folded.size() || path.size() != key.size())
            return path;
        return from->path.left(best) + path.mid(best);
    }

    bool exists(const QString& foldedPath) const
    {
        if (foldedPath.isEmpty())
            return true;
        ensureIndex();
        quint64 whole = 0;
        elementRunHashes(foldedPath, [&](qsizetype, quint64 h) { whole = h; });
        return firstWithRun(foldedPath, foldedPath.size(), whole) != nullptr;
    }

    static Value* value(Section& s, const QString& foldedName)
    {
        auto indexed = [&]() -> Value* {
            const auto it = s.byName.constFind(foldedName);
            if (it == s.byName.cend() || *it >= s.values.size() || s.values[*it].folded != foldedName)
                return nullptr;
            return &s.values[*it];
        };
        if (qsizetype(s.byName.size()) == qsizetype(s.values.size()))
            if (Value* v = indexed(); v || !s.byName.contains(foldedName))
                return v;
        s.byName.clear();
        for (size_t i = 0; i < s.values.size(); ++i)
            s.byName.insert(s.values[i].folded, i);
        return indexed();
    }
    static const Value* value(const Section& s, const QString& foldedName)
    {
        return value(const_cast<Section&>(s), foldedName);
    }

    void set(Section& s, const QString& name, const QString& text)
    {
        if (Value* v = value(s, folded(name))) {
            if (v->text != text) {
                v->text = text;
                dirty = true;
            }
            return;
        }
        s.values.push_back({name, folded(name), text});
        s.byName.insert(s.values.back().folded, s.values.size() - 1);
        dirty = true;
    }

    // Reads what can be read: a line that is not valid UTF-8 is skipped (under a key line
    // that is not, the whole key), and so is any line that is no key, value, comment or empty
    // line, or a value under no key. False when the file was not read whole; a missing file
    // reads whole and empty. How the reading went is in Outcome.
    bool read(const QString& file, ReadOutcome& outcome)
    {
        outcome = ReadOutcome();
        sections.clear();
        forgetIndex();
        if (file.isEmpty())
            return true;
        struct stat st = {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
            return true;
        outcome.link = S_ISLNK(st.st_mode);
        FileReadResult result = ReadNamedFile(file, kSaneFileBytes + 1, PastLimit::Cut);
        if (result.fault == ReadFault::NotAFile) {
            outcome.notAFile = NotAFileReason(file);
            if (outcome.notAFile.isEmpty())
                outcome.notAFile = result.faultText(file);
            return false;
        }
        if (!result.bytes) {
            outcome.fault = result.faultText(file);
            return false;
        }
        if (result.bytes->size() > kSaneFileBytes) {
            outcome.tooLarge = true;
            return false;
        }
        outcome.bytes = std::move(result.bytes);
        const QByteArray& bytes = *outcome.bytes;
        bool whole = true;
        Section* current = nullptr;
        bool first = true;
        for (QByteArray raw : bytes.split('\n')) {
            // A mark of UTF-8 before the first line is no part of it.
            if (std::exchange(first, false) && raw.startsWith("\xEF\xBB\xBF"))
                raw.remove(0, 3);
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString text = decoder(raw);
            if (decoder.hasError()) {
                whole = false;
                if (raw.startsWith('['))
                    current = nullptr;
                continue;
            }
            QStringView line(text);
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                const QString path = normalizedKey(unescaped(line.mid(1, line.size() - 2)));
                current = path.isEmpty() ? nullptr : &obtain(path);
                whole = whole && current;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (current && eq >= 0)
                set(*current, unescaped(line.left(eq)), unescaped(line.mid(eq + 1)));
            else
                whole = false;
        }
        dirty = false;
        return whole;
    }

    QByteArray serialized() const
    {
        QString out;
        for (const Section& s : sections) {
            out += u'[' + escaped(s.path, Part::Section) + QStringLiteral("]\n");
            for (const Value& v : s.values)
                out += escaped(v.name, Part::Name) + u'=' + escaped(v.text, Part::Value) + u'\n';
            out += u'\n';
        }
        return out.toUtf8();
    }
};

// What Mine changed against Base, laid over Theirs: another copy of the program wrote
// the file since Base was read, and what it changed and this one did not stays.
Tree merged(const Tree& Base, const Tree& Mine, Tree Theirs)
{
    for (const Section& b : Base.sections)
        if (Mine.find(b.folded) < 0)
            std::erase_if(Theirs.sections, [&](const Section& t) { return t.folded == b.folded; });
    for (const Section& m : Mine.sections) {
        const qsizetype bi = Base.find(m.folded);
        const Section* b = bi >= 0 ? &Base.sections[size_t(bi)] : nullptr;
        auto changed = [&](const Value& v) {
            const Value* was = b ? Tree::value(*b, v.folded) : nullptr;
            return !was || was->text != v.text;
        };
        // A key the other copy deleted comes back only for what this one changed in it.
        if (b && Theirs.find(m.folded) < 0 && std::none_of(m.values.begin(), m.values.end(), changed))
            continue;
        Section& r = Theirs.obtain(m.path);
        for (const Value& v : m.values)
            if (changed(v))
                Theirs.set(r, v.name, v.text);
        if (b)
            for (const Value& was : b->values)
                if (!Tree::value(m, was.folded))
                    std::erase_if(r.values, [&](const Value& v) { return v.folded == was.folded; });
    }
    return Theirs;
}
}

struct SettingsStore::Content : Tree {
    QString file;
    mutable QMutex mutex;
    std::vector<Section> base;   // as the file held it when last read or written here
    bool blocked = false;   // not read whole and still in place: never written
    // What the file a link names held when it was copied aside: found there again before the
    // next save, it is written over, not copied aside once more.
    QByteArray keptThroughLink;
    QString damage;         // what the user is told about a file not read whole

    explicit Content(QString path) : file(std::move(path)) { load(); }
    ~Content() { save(); }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // A file not read whole is put aside first, so the next save cannot write over what
    // was skipped; when that fails the file is never written.
    void load()
    {
        ReadOutcome outcome;
        const bool whole = read(file, outcome);
        base = sections;
        if (!outcome.notAFile.isEmpty())
            refuse(outcome.notAFile);
        else if (!whole)
            putAside(outcome, sections.empty());
    }

    // Neither read nor written, nor put aside: the writer would not replace it either.
    void refuse(const QString& notAFile)
    {
        blocked = true;
        damage = QStringLiteral("Ustawienia programu nie zostały wczytane z pliku %1 i nie zostaną w nim zapisane. %2")
                     .arg(QDir::toNativeSeparators(file), notAFile);
    }

    // A file is renamed; a link stays, and what the file it names held is copied aside: renamed,
    // the link would take the new settings' name with it to where they are kept aside.
    void putAside(const ReadOutcome& outcome, bool nothingRead)
    {
        const QString name = QDir::toNativeSeparators(file);
        QString text;
        if (outcome.tooLarge)
            text = QStringLiteral("Plik ustawień programu %1 ma ponad %2 MB, znacznie więcej niż ustawienia programu, "
                                  "i nie został wczytany.")
                       .arg(name)
                       .arg(kSaneFileBytes >> 20);
        else if (!outcome.fault.isEmpty())
            text = QStringLiteral("Plik ustawień programu %1 nie dał się odczytać. %2 Nie wczytano z niego nic.")
                       .arg(name, outcome.fault);
        else
            text = QStringLiteral("Plik ustawień programu %1 nie dał się odczytać w całości. %2")
                       .arg(name, nothingRead ? QStringLiteral("Nie wczytano z niego nic.")
                                              : QStringLiteral("Wczytano z niego to, co było czytelne."));
        const QString aside = asideName(file);
        const QString asideShown = QDir::toNativeSeparators(aside);
        if (!outcome.link && QFile::rename(file, aside)) {
            text += (outcome.tooLarge ? QStringLiteral(" Odłożono go bez zmian jako %1.")
                                      : QStringLiteral(" Sam plik odłożono bez zmian jako %1."))
                        .arg(asideShown);
        } else if (outcome.link && outcome.bytes && SavePrivateFile(aside, *outcome.bytes)) {
            keptThroughLink = QCryptographicHash::hash(*outcome.bytes, QCryptographicHash::Sha256);
            text += QStringLiteral(" Jego treść zachowano bez zmian jako %1, a dowiązanie symboliczne %2 zostaje na "
                                   "swoim miejscu.")
                        .arg(asideShown, name);
        } else {
            blocked = true;
            damage = text
                + (outcome.link ? QStringLiteral(" Dowiązanie symboliczne zostaje bez zmian, a ustawienia nie zostaną "
                                                 "w nim zapisane.")
                                : QStringLiteral(" Nie dał się też odłożyć na bok, więc ustawienia nie zostaną w nim "
                                                 "zapisane, by nie stracić jego treści."));
            return;
        }
        // What was read goes back under the file's own name at the next save.
        dirty = true;
        base.clear();
        damage = text;
    }

    bool save()
    {
        if (blocked)
            return false;
        if (!dirty)
            return true;
        if (file.isEmpty())
            return false;
        if (!MakePrivateFolder(QFileInfo(file).absolutePath(), ExistingFolder::Tighten))
            return failed(QString());
        // Read again just before writing: another copy may have saved since.
        Tree theirs;
        ReadOutcome outcome;
        if (!theirs.read(file, outcome)) {
            if (!outcome.notAFile.isEmpty()) {
                refuse(outcome.notAFile);
                tellUser(damage);
                return false;
            }
            // Made unreadable since it was read here: kept aside, and what this copy holds is written.
            const bool keptAlready = outcome.link && outcome.bytes && !keptThroughLink.isEmpty()
                && QCryptographicHash::hash(*outcome.bytes, QCryptographicHash::Sha256) == keptThroughLink;
            if (!keptAlready) {
                putAside(outcome, theirs.sections.empty());
                tellUser(damage);
                if (blocked)
                    return false;
            }
            theirs.sections.clear();
        }
        Tree result = merged(Tree{base, false}, *this, std::move(theirs));
        const QByteArray bytes = result.serialized();
        // A file past what is read back would be set aside at the next start: the one on disk stays.
        if (bytes.size() > kSaneFileBytes)
            return failed(QStringLiteral("Ustawienia zajęłyby w nim ponad %1 MB, więcej niż program z niego czyta.")
                              .arg(kSaneFileBytes >> 20));
        QString failure;
        if (!SavePrivateFile(file, bytes, &failure))
            return failed(failure);
        sections = std::move(result.sections);
        forgetIndex();
        base = sections;
        dirty = false;
        keptThroughLink.clear();
        QMutexLocker lockRegistry(&registry().mutex);
        registry().failedSaves.erase(file);
        return true;
    }

    bool failed(const QString& failure)
    {
        QString text = QStringLiteral("Nie udało się zapisać ustawień programu w pliku %1.")
                           .arg(QDir::toNativeSeparators(file));
        // The writer's failure names the system's reason itself.
        const QString reason = failure.isEmpty() ? CannotWriteReason(file) : QString();
        if (!reason.isEmpty())
            text += u'\n' + reason;
        if (!failure.isEmpty())
            text += u'\n' + failure;
        QMutexLocker lockRegistry(&registry().mutex);
        registry().failedSaves[file] = text;
        return false;
    }
};

SettingsStore::SettingsStore(Scope scope)
{
    const QString dir = folder(scope);
    const QString path = dir.isEmpty() ? QString() : QDir::cleanPath(dir + u'/' + kFileName);
    QString damage;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        if (!path.isEmpty()) {
            if (auto shared = r.open[path].lock()) {
                m_content = std::static_pointer_cast<Content>(std::move(shared));
                return;
            }
        }
        m_content = std::make_shared<Content>(path);
        if (!path.isEmpty())
            r.open[path] = m_content;
        // A file that stays in place is read again by every store: told once.
        if (!m_content->damage.isEmpty() && !(m_content->blocked && r.damageReported.contains(path))) {
            r.damageReported.insert(path);
            damage = m_content->damage;
        }
    }
    if (!damage.isEmpty())
        tellUser(damage);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::folder(Scope scope)
{
    QString root;
    {
        QMutexLocker lock(&registry().mutex);
        root = registry().root;
    }
    if (!root.isEmpty())
        return QDir::cleanPath(root + (scope == Scope::User ? QStringLiteral("/user") : QStringLiteral("/local")));
    const QString base = QStandardPaths::writableLocation(
        scope == Scope::User ? QStandardPaths::GenericConfigLocation : QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir::cleanPath(base + u'/' + kProductFolder);
}

void SettingsStore::setRootFolder(const QString& root)
{
    QMutexLocker lock(&registry().mutex);
    registry().root = root;
}

QString SettingsStore::filePath() const { return m_content->file; }

QString SettingsStore::readValue(const QString& key, const QString& name, bool* found) const
{
    QMutexLocker lock(&m_content->mutex);
    if (found)
        *found = false;
    const qsizetype i = m_content->find(folded(normalizedKey(key)));
    if (i < 0)
        return {};
    const Value* v = Content::value(m_content->sections[size_t(i)], folded(name));
    if (!v)
        return {};
    if (found)
        *found = true;
    return v->text;
}

bool SettingsStore::writeValue(const QString& key, const QString& name, const QString& value)
{
    const QString path = normalizedKey(key);
    if (path.isEmpty())
        return false;
    QMutexLocker lock(&m_content->mutex);
    m_content->set(m_content->obtain(path), name, value);
    return true;
}

bool SettingsStore::deleteValue(const QString& key, const QString& name)
{
    QMutexLocker lock(&m_content->mutex);
    const qsizetype i = m_content->find(folded(normalizedKey(key)));
    if (i < 0)
        return false;
    auto& values = m_content->sections[size_t(i)].values;
    const QString foldedName = folded(name);
    const auto erased = std::erase_if(values, [&](const Value& v) { return v.folded == foldedName; });
    if (erased)
        m_content->dirty = true;
    return erased > 0;
}

QStringList SettingsStore::valueNames(const QString& key) const
{
    QMutexLocker lock(&m_content->mutex);
    QStringList names;
    const qsizetype i = m_content->find(folded(normalizedKey(key)));
    if (i >= 0)
        for (const Value& v : m_content->sections[size_t(i)].values)
            names << v.name;
    return names;
}

QStringList SettingsStore::subkeys(const QString& key) const
{
    QMutexLocker lock(&m_content->mutex);
    const QString path = normalizedKey(key);
    const QString prefix = path.isEmpty() ? QString() : folded(path) + u'\\';
    const qsizetype skip = path.isEmpty() ? 0 : path.size() + 1;
    QStringList names;
    QSet<QString> seen;
    for (const Section& s : m_content->sections) {
        if (!s.folded.startsWith(prefix) || s.folded.size() == prefix.size())
            continue;
        const QString child = s.path.mid(skip).section(u'\\', 0, 0);
        if (!seen.contains(folded(child))) {
            seen.insert(folded(child));
            names << child;
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

bool SettingsStore::createKey(const QString& key)
{
    const QString path = normalizedKey(key);
    if (path.isEmpty())
        return false;
    QMutexLocker lock(&m_content->mutex);
    m_content->obtain(path);
    return true;
}

bool SettingsStore::deleteKey(const QString& key)
{
    const QString path = normalizedKey(key);
    if (path.isEmpty())
        return false;
    QMutexLocker lock(&m_content->mutex);
    const QString target = folded(path);
    const QString below = target + u'\\';
    const auto erased = std::erase_if(m_content->sections, [&](const Section& s) {
        return s.folded == target || s.folded.startsWith(below);
    });
    if (!erased)
        return false;
    m_content->dirty = true;
    // The parent stays, as in the registry, even when only this key made it exist.
    const qsizetype cut = path.lastIndexOf(u'\\');
    if (cut > 0 && !m_content->exists(folded(path.left(cut))))
        m_content->obtain(path.left(cut));
    return true;
}

bool SettingsStore::keyExists(const QString& key) const
{
    QMutexLocker lock(&m_content->mutex);
    return m_content->exists(folded(normalizedKey(key)));
}

bool SettingsStore::flush()
{
    QMutexLocker lock(&m_content->mutex);
    return m_content->save();
}

void SettingsStore::reportFailedSaves()
{
    std::vector<std::shared_ptr<Content>> open;
    {
        QMutexLocker lock(&registry().mutex);
        for (const auto& [path, weak] : registry().open)
            if (auto content = weak.lock())
                open.push_back(std::static_pointer_cast<Content>(std::move(content)));
    }
    for (const auto& content : open) {
        QMutexLocker lock(&content->mutex);
        content->save();
    }
    QStringList texts;
    QStringList folders;
    {
        QMutexLocker lock(&registry().mutex);
        for (const auto& [path, text] : registry().failedSaves) {
            texts << text;
            folders << QFileInfo(path).absolutePath();
        }
        registry().failedSaves.clear();
    }
    if (texts.isEmpty())
        return;
    for (const QString& text : std::as_const(texts))
        std::fprintf(stderr, "%s\n", qPrintable(text));
    // Into the first folder that takes it: the failing file's own may refuse every file.
    folders << folder(Scope::User) << folder(Scope::Local);
    const QByteArray note = texts.join(QStringLiteral("\n\n")).toUtf8();
    for (const QString& dir : std::as_const(folders))
        if (!dir.isEmpty() && MakePrivateFolder(dir) && SavePrivateFile(QDir(dir).filePath(kUnsavedName), note))
            return;
}

namespace {
void showNoteOfLastRun()
{
    QStringList texts;
    for (const SettingsStore::Scope scope : {SettingsStore::Scope::User, SettingsStore::Scope::Local}) {
        const QString dir = SettingsStore::folder(scope);
        if (dir.isEmpty())
            continue;
        const QString note = QDir(dir).filePath(kUnsavedName);
        // Only this program writes it, yet a note is never read beyond a few screens.
        const std::optional<QByteArray> bytes = ReadRegularFile(note, nullptr, 16 * 1024);
        if (!bytes)
            continue;
        const QString text = QString::fromUtf8(*bytes).trimmed();
        QFile::remove(note);
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    if (!texts.isEmpty())
        Questions::message(
            QStringLiteral("Przy ostatnim zamknięciu programu nie udało się zapisać jego ustawień.\n\n%1\n\n"
                           "Zmiany ustawień z tamtej pracy z programem, także nowe wpisy słownika podpowiedzi, "
                           "mogły zostać utracone.")
                .arg(texts.join(QStringLiteral("\n\n"))),
            kCaption, Questions::Kind::Warning);
}
}

void SettingsStore::reportFailedSavesOfLastRun()
{
    // The note stays until the event loop runs and the user can be shown it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &showNoteOfLastRun, Qt::QueuedConnection);
    else
        showNoteOfLastRun();
}
