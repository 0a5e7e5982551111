#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include "platform/Questions.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {
const QString kProductFolder = QStringLiteral("Zefo 2007");
const QString kFileName = QStringLiteral("settings.ini");

enum class Part { Key, Name, Value };

QString escaped(const QString& text, Part part)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool special = c == u'%' || c < 0x20 || c == 0x7F
            || (part == Part::Name && (c == u'=' || (i == 0 && (c == u'[' || c == u';'))));
        if (special)
            out += u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0');
        else
            out += QChar(c);
    }
    return out;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += QChar(char16_t(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString normalizedKey(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString folded(const QString& text) { return text.toCaseFolded(); }

// Length of the leading whole path elements two paths have in common.
qsizetype sharedElements(const QString& a, const QString& b)
{
    qsizetype shared = 0;
    for (qsizetype i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        const bool endA = i + 1 == a.size() || a[i + 1] == u'\\';
        const bool endB = i + 1 == b.size() || b[i + 1] == u'\\';
        if (endA && endB)
            shared = i + 1;
    }
    return shared;
}

struct Value {
    QString name;
    QString folded;
    QString text;
};

struct Section {
    QString path;
    QString folded;
    std::vector<Value> values;
};

// One content per file in the process, as the registry has one state for everyone.
// Never destroyed: settings are saved from exit handlers and static destructors whose
// order against ours is unknown (Qt ends the process with exit() when the display goes).
struct Registry {
    QMutex mutex;
    QString root;
    std::map<QString, std::weak_ptr<void>> open;   // SettingsStore::Content, private to the class
    QSet<QString> damageReported;
};

Registry& registry()
{
    static Registry* const r = new Registry;
    return *r;
}

const QString kCaption = QStringLiteral("Uwaga !");

// The user hears of it once the event loop runs: a box shown from inside a store being
// opened would run events in the middle of whatever opened it.
void reportDamage(const QString& text)
{
    qWarning("%s", qPrintable(text));
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { Questions::message(text, kCaption, Questions::Kind::Warning); }, Qt::QueuedConnection);
    else
        Questions::message(text, kCaption, Questions::Kind::Warning);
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

struct SettingsStore::Content {
    QString file;
    mutable QMutex mutex;
    std::vector<Section> sections;
    bool dirty = false;
    bool blocked = false;   // not read whole and still in place: never written
    QString damage;         // what the user is told about a file not read whole

    explicit Content(QString path) : file(std::move(path)) { load(); }
    ~Content() { save(); }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    qsizetype find(const QString& foldedPath) const
    {
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].folded == foldedPath)
                return qsizetype(i);
        return -1;
    }

    Section& obtain(const QString& path)
    {
        const QString key = folded(path);
        const qsizetype i = find(key);
        if (i >= 0)
            return sections[size_t(i)];
        dirty = true;
        sections.push_back({spelledAsExisting(path), key, {}});
        return sections.back();
    }

    // Keys that already exist keep their spelling, as a registry key opened in other case does.
    QString spelledAsExisting(const QString& path) const
    {
        const QString key = folded(path);
        qsizetype best = 0;
        const Section* from = nullptr;
        for (const Section& s : sections) {
            const qsizetype shared = sharedElements(key, s.folded);
            if (shared > best) {
                best = shared;
                from = &s;
            }
        }
        if (!from || from->path.size() != from->folded.size() || path.size() != key.size())
            return path;
        return from->path.left(best) + path.mid(best);
    }

    bool exists(const QString& foldedPath) const
    {
        if (foldedPath.isEmpty())
            return true;
        const QString below = foldedPath + u'\\';
        for (const Section& s : sections)
            if (s.folded == foldedPath || s.folded.startsWith(below))
                return true;
        return false;
    }

    static Value* value(Section& s, const QString& foldedName)
    {
        for (Value& v : s.values)
            if (v.folded == foldedName)
                return &v;
        return nullptr;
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
        dirty = true;
    }

    // Reads what can be read: a line that is not valid UTF-8 is skipped (under a key line
    // that is not, the whole key). A file not read whole is put aside first, so the next
    // save cannot write over what was skipped; when that fails the file is never written.
    void load()
    {
        if (file.isEmpty() || (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink()))
            return;
        QFile f(file);
        QByteArray bytes;
        bool whole = f.open(QIODevice::ReadOnly);
        if (whole) {
            bytes = f.readAll();
            whole = f.error() == QFileDevice::NoError;
            f.close();
        }
        Section* current = nullptr;
        for (const QByteArray& raw : bytes.split('\n')) {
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
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (current && eq >= 0)
                set(*current, unescaped(line.left(eq)), unescaped(line.mid(eq + 1)));
        }
        dirty = false;
        if (!whole)
            putAside();
    }

    void putAside()
    {
        const QString aside = asideName(file);
        if (QFile::rename(file, aside)) {
            // What was read goes back under the file's own name at the next save.
            dirty = true;
            damage = QStringLiteral("Plik ustawień programu %1 nie dał się odczytać w całości. Wczytano z niego "
                                    "to, co było czytelne, a sam plik odłożono bez zmian jako %2.")
                         .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside));
        } else {
            blocked = true;
            damage = QStringLiteral("Plik ustawień programu %1 nie dał się odczytać w całości ani odłożyć na bok. "
                                    "Ustawienia nie zostaną w nim zapisane, by nie stracić jego treści.")
                         .arg(QDir::toNativeSeparators(file));
        }
    }

    QByteArray serialized() const
    {
        QString out;
        for (const Section& s : sections) {
            out += u'[' + escaped(s.path, Part::Key) + QStringLiteral("]\n");
            for (const Value& v : s.values)
                out += escaped(v.name, Part::Name) + u'=' + escaped(v.text, Part::Value) + u'\n';
            out += u'\n';
        }
        return out.toUtf8();
    }

    bool save()
    {
        if (blocked)
            return false;
        if (!dirty)
            return true;
        if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        if (!SaveBytesToFile(file, serialized(), FileAccess::Usual))
            return false;
        dirty = false;
        return true;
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
        reportDamage(damage);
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
    QStringList seen;
    for (const Section& s : m_content->sections) {
        if (!s.folded.startsWith(prefix) || s.folded.size() == prefix.size())
            continue;
        const QString child = s.path.mid(skip).section(u'\\', 0, 0);
        if (!seen.contains(folded(child))) {
            seen << folded(child);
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
