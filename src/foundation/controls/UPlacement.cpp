/*
 * Saves and restores a window's place, size, maximised state and focused control, through a
 * storage that is either supplied by the application or created here for the registry or an INI
 * file. An event filter drives it: the first show restores, and closing or hiding saves. Restored
 * rectangles are fitted into the available screen area, and checked again for a short while after
 * the show, because the window frame may become known only later. TFormStorage adds chosen
 * properties of the form and its children to the same storage.
 */
#include "foundation/controls/UPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "platform/QORError.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {
QString withBackslash(const QString& s)
{
    return s.isEmpty() || s.endsWith(u'\\') ? s : s + u'\\';
}

QString trimmedPath(QString s)
{
    // Strips backslashes at both ends, so "\Software\App\" and "Software\App" compare and join
    // alike.
    while (s.endsWith(u'\\'))
        s.chop(1);
    while (s.startsWith(u'\\'))
        s.remove(0, 1);
    return s;
}
}

// ---- translations

TJvRegKey TranslateRegRoot(TPlacementRegRoot Root)
{
    switch (Root) {
    case TPlacementRegRoot::prCurrentUser: return TJvRegKey::hkCurrentUser;
    case TPlacementRegRoot::prLocalMachine: return TJvRegKey::hkLocalMachine;
    case TPlacementRegRoot::prCurrentConfig: return TJvRegKey::hkCurrentConfig;
    case TPlacementRegRoot::prClassesRoot: return TJvRegKey::hkClassesRoot;
    case TPlacementRegRoot::prUsers: return TJvRegKey::hkUsers;
    case TPlacementRegRoot::prDynData: return TJvRegKey::hkDynData;
    }
    // Reached only by a value outside the enumeration, which is treated as the current user.
    return TJvRegKey::hkCurrentUser;
}

TPlacementRegRoot TranslateRegKey(TJvRegKey Key)
{
    switch (Key) {
    case TJvRegKey::hkLocalMachine: return TPlacementRegRoot::prLocalMachine;
    case TJvRegKey::hkCurrentConfig: return TPlacementRegRoot::prCurrentConfig;
    case TJvRegKey::hkClassesRoot: return TPlacementRegRoot::prClassesRoot;
    case TJvRegKey::hkUsers: return TPlacementRegRoot::prUsers;
    case TJvRegKey::hkDynData: return TPlacementRegRoot::prDynData;
    default: return TPlacementRegRoot::prCurrentUser;
    }
}

TJvPlacementOptions TranslateOptions(TPlacementOptions Options)
{
    TJvPlacementOptions r = 0;
    if (Options & fpState)
        r |= jfpState;
    // One position flag stands for both size and location. The way back sets it when either is
    // present, so size alone comes back from a round trip as size and location.
    if (Options & fpPosition)
        r |= jfpSize | jfpLocation;
    if (Options & fpActiveControl)
        r |= jfpActiveControl;
    return r;
}

TPlacementOptions TranslateJvOptions(TJvPlacementOptions Options)
{
    TPlacementOptions r = 0;
    if (Options & jfpState)
        r |= fpState;
    if (Options & (jfpSize | jfpLocation))
        r |= fpPosition;
    if (Options & jfpActiveControl)
        r |= fpActiveControl;
    return r;
}

// ---- registry storage

bool TRegistryPlacementStorage::InApliParams() const
{
    // True when this storage points at the very key the application parameters use. Reads and
    // writes then go through the parameters object instead of opening the store beside it.
    return m_rootKey == TJvRegKey::hkCurrentUser
        && trimmedPath(m_root).compare(trimmedPath(ApliParams()->GetKeyPath()), Qt::CaseInsensitive) == 0;
}

QString TRegistryPlacementStorage::KeyOf(const QString& Path) const
{
    const QString path = trimmedPath(Path);
    const QString root = trimmedPath(m_root);
    // Joins without stray separators: root "Software\App\" and path "Forms\Main" give
    // "Software\App\Forms\Main", and an empty side is simply left out.
    return path.isEmpty() ? root : root.isEmpty() ? path : root + u'\\' + path;
}

QString TRegistryPlacementStorage::ReadString(const QString& Path, const QString& Name, const QString& Default) const
{
    if (InApliParams()) {
        const QString section = trimmedPath(Path);
        // Existence is asked first, so a stored empty string is returned as it is and only a
        // missing value gives the default.
        if (section.isEmpty() || !ApliParams()->SectionValueExists(section, Name))
            return Default;
        return ApliParams()->ReadSectionValue(section, Name).toString();
    }
    // Only the local machine root selects the local scope; every other root is read from the user
    // scope.
    const SettingsStore store(m_rootKey == TJvRegKey::hkLocalMachine ? SettingsStore::Scope::Local
                                                                     : SettingsStore::Scope::User);
    bool found = false;
    const QString value = store.readValue(KeyOf(Path), Name, &found);
    return found ? value : Default;
}

void TRegistryPlacementStorage::WriteString(const QString& Path, const QString& Name, const QString& Value)
{
    if (InApliParams()) {
        // Values directly below the program's key would land among the plain parameters.
        if (const QString section = trimmedPath(Path); !section.isEmpty())
            ApliParams()->WriteSectionValue(section, Name, Value);
        return;
    }
    SettingsStore store(m_rootKey == TJvRegKey::hkLocalMachine ? SettingsStore::Scope::Local
                                                               : SettingsStore::Scope::User);
    store.writeValue(KeyOf(Path), Name, Value);
}

bool TRegistryPlacementStorage::Flush()
{
    if (InApliParams())
        return true;   // the parameters are saved with the program
    SettingsStore store(m_rootKey == TJvRegKey::hkLocalMachine ? SettingsStore::Scope::Local
                                                               : SettingsStore::Scope::User);
    return store.flush();
}

// ---- INI storage

TIniPlacementStorage::TIniPlacementStorage() = default;
TIniPlacementStorage::~TIniPlacementStorage()
{
    // Values are held in memory until a flush, so changes still pending are written before the
    // object goes.
    Flush();
}

QString TIniPlacementStorage::FileName() const
{
    return m_ini ? m_ini->FileName() : QString();
}

void TIniPlacementStorage::SetFileName(const QString& Value)
{
    // Setting the same name again keeps the loaded file along with its unsaved values. A new name
    // first flushes the old file, since replacing m_ini discards what it holds.
    if (m_ini && m_ini->FileName() == Value)
        return;
    Flush();
    try {
        m_ini = std::make_unique<TMemIniFile>(Value);
    } catch (const EQORError&) {
        // An unreadable file gives the defaults; writing it later reports nothing either.
        m_ini = std::make_unique<TMemIniFile>();
        // The empty file takes over the wanted name, so a later Flush has a file to write to.
        m_ini->Rename(Value, false);
    }
}

QString TIniPlacementStorage::SectionOf(const QString& Path) const
{
    const QString section = trimmedPath(Path);
    // An empty path falls back to the default section. When both are empty, reads give the default
    // and writes are dropped.
    return section.isEmpty() ? trimmedPath(m_defaultSection) : section;
}

QString TIniPlacementStorage::ReadString(const QString& Path, const QString& Name, const QString& Default) const
{
    const QString section = SectionOf(Path);
    if (!m_ini || section.isEmpty() || !m_ini->ValueExists(section, Name))
        return Default;
    return m_ini->ReadString(section, Name, Default);
}

void TIniPlacementStorage::WriteString(const QString& Path, const QString& Name, const QString& Value)
{
    const QString section = SectionOf(Path);
    if (m_ini && !section.isEmpty())
        m_ini->WriteString(section, Name, Value);
}

bool TIniPlacementStorage::Flush()
{
    // Having nothing to write counts as success; only a failed update returns false.
    if (!m_ini || !m_ini->Modified() || m_ini->FileName().isEmpty())
        return true;
    try {
        m_ini->UpdateFile();
        return true;
    } catch (const EQORError&) {
        return false;
    }
}

// ---- TFormPlacement

TFormPlacement::TFormPlacement(QWidget* Form) : QObject(Form), m_form(Form)
{
    // The filter sees the form's show, close and hide events, so the form itself needs no calls
    // for saving or restoring.
    if (Form)
        Form->installEventFilter(this);
}

TFormPlacement::~TFormPlacement() = default;

void TFormPlacement::FreeOwnStorages()
{
    m_iniStorage.reset();
    m_regStorage.reset();
}

void TFormPlacement::ApplyPath()
{
    if (m_iniSection.isEmpty())
        return;
    // The application's storage comes before the registry one, and that before the INI one, the
    // same order Storage() uses. An empty section leaves the storage's path as it was.
    if (TPlacementStorage* storage = m_appStorage ? m_appStorage
                                     : m_regStorage ? static_cast<TPlacementStorage*>(m_regStorage.get())
                                                    : m_iniStorage.get())
        storage->SetPath(m_iniSection);
}

void TFormPlacement::SetIniFileName(const QString& Value)
{
    m_iniFileName = Value;
    // While m_loading is set, an empty name is only remembered and does not reach the storage.
    if (m_loading && Value.isEmpty())
        return;
    if (m_iniStorage)
        m_iniStorage->SetFileName(Value);
    // The same value serves both kinds of storage: a file name for INI, a key path for the
    // registry.
    if (m_regStorage)
        m_regStorage->SetRoot(withBackslash(Value));
    ApplyPath();
}

void TFormPlacement::SetIniSection(const QString& Value)
{
    m_iniSection = Value;
    if (m_loading && Value.isEmpty())
        return;
    if (m_iniStorage)
        m_iniStorage->SetDefaultSection(Value);
    ApplyPath();
}

bool TFormPlacement::UseRegistry() const
{
    // A storage that already exists decides the answer; the flag counts only until one has been
    // made.
    if (m_iniStorage)
        return false;
    if (m_regStorage)
        return true;
    return m_useRegistry;
}

TPlacementRegRoot TFormPlacement::RegistryRoot()
{
    // The root may have been changed on the storage itself, so the remembered value is refreshed
    // from it first.
    if (m_regStorage)
        m_registryRoot = TranslateRegKey(m_regStorage->RootKey());
    return m_registryRoot;
}

void TFormPlacement::SetRegistryRoot(TPlacementRegRoot Value)
{
    m_registryRoot = Value;
    if (m_loading && Value == TPlacementRegRoot::prCurrentUser)
        return;
    if (m_regStorage)
        m_regStorage->SetRootKey(TranslateRegRoot(Value));
}

void TFormPlacement::SetAppStorage(TPlacementStorage* Value)
{
    if (Value == m_appStorage)
        return;
    // Own storages go first, and the INI one writes its pending values as it is destroyed. After a
    // null Value the next Storage() call builds a new one from the remembered settings.
    FreeOwnStorages();
    m_appStorage = Value;
    ApplyPath();
}

void TFormPlacement::Loaded()
{
    // Does nothing once there is a storage, so calling it again is harmless. Otherwise it builds
    // one from the remembered name, section and root, which is why the setters record their values
    // even with no storage yet.
    if (m_appStorage || m_iniStorage || m_regStorage)
        return;
    if (m_useRegistry) {
        m_regStorage = std::make_unique<TRegistryPlacementStorage>();
        m_regStorage->SetRoot(withBackslash(m_iniFileName));
        m_regStorage->SetRootKey(TranslateRegRoot(m_registryRoot));
    } else {
        m_iniStorage = std::make_unique<TIniPlacementStorage>();
        m_iniStorage->SetFileName(m_iniFileName);
        m_iniStorage->SetDefaultSection(m_iniSection);
    }
    ApplyPath();
}

TPlacementStorage* TFormPlacement::Storage()
{
    // Makes the storage on first use, for a form on which Loaded was not called.
    if (!m_appStorage && !m_iniStorage && !m_regStorage)
        Loaded();
    if (m_appStorage)
        return m_appStorage;
    if (m_regStorage)
        return m_regStorage.get();
    return m_iniStorage.get();
}

namespace {
const QString kLeft = u"Left"_s;
const QString kTop = u"Top"_s;
const QString kWidth = u"Width"_s;
const QString kHeight = u"Height"_s;
const QString kState = u"State"_s;
const QString kMaximized = u"Maximized"_s;
constexpr int kWholePlacement = jfpSize | jfpLocation;
const QString kActiveControl = u"ActiveControl"_s;

int readInt(const TPlacementStorage& s, const QString& name, bool& ok)
{
    // A missing value reads as an empty string, which toInt rejects, so missing and unreadable
    // numbers both end with ok false.
    const QString text = s.ReadString(s.Path(), name, QString());
    return text.toInt(&ok);
}
}

bool TFormPlacement::HasStoredSize()
{
    TPlacementStorage* storage = Storage();
    if (!storage)
        return false;
    bool okW = false, okH = false;
    // Both sizes must be present, numeric and above zero; one alone does not count.
    return readInt(*storage, kWidth, okW) > 0 && okW && readInt(*storage, kHeight, okH) > 0 && okH;
}

QRect FitInsideScreen(const QRect& Wanted, const QRect& Available, const QMargins& Frame)
{
    // The wanted rectangle is the client area, so the room is the available area less the frame
    // around it.
    const QRect room = Available.marginsRemoved(Frame);
    if (room.isEmpty())
        return Wanted;
    QRect r = Wanted;
    // Right and bottom are pulled in first, then left and top, so the top left corner wins when
    // the window is too large; the size is cut last. In a room 1920 wide starting at 0, a window
    // at 1800 with width 400 moves to 1520. One 2500 wide first lands at -580, then moves to 0 and
    // is cut to 1920.
    r.moveRight(std::min(r.right(), room.right()));
    r.moveBottom(std::min(r.bottom(), room.bottom()));
    r.moveLeft(std::max(r.left(), room.left()));
    r.moveTop(std::max(r.top(), room.top()));
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    return r;
}

namespace {
const QScreen* screenOf(const QWidget& Form, const QRect& At)
{
    // A rectangle whose centre lies on no screen, as after a monitor was unplugged, falls back to
    // the form's own screen and then to the primary one.
    if (const QScreen* screen = QGuiApplication::screenAt(At.center()))
        return screen;
    return Form.screen() ? Form.screen() : QGuiApplication::primaryScreen();
}
}

QMargins KnownWindowFrame(const QWidget& Form)
{
    const QWindow* own = Form.windowHandle();
    if (own && own->isVisible() && !own->frameMargins().isNull())
        return own->frameMargins();
    // Just shown, the window manager has not framed it yet: it will as it frames the others.
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w != own && w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip
            && !w->frameMargins().isNull())
            return w->frameMargins();
    // With no framed window to learn from, the margins are zero and the fit uses the whole
    // available area.
    return {};
}

QRect FitInsideScreen(const QWidget& Form, const QRect& Wanted)
{
    const QScreen* screen = screenOf(Form, Wanted);
    return screen ? FitInsideScreen(Wanted, screen->availableGeometry(), KnownWindowFrame(Form)) : Wanted;
}

void FitFormOnScreen(QWidget& Form, const QMargins& Frame)
{
    // Child widgets are left alone, and so are maximised, full screen and minimised windows, whose
    // current geometry is not their normal one.
    if (!Form.isWindow() || (Form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect now = Form.geometry();
    const QScreen* screen = screenOf(Form, now);
    if (!screen)
        return;
    const QRect fitted = FitInsideScreen(now, screen->availableGeometry(), Frame);
    if (fitted != now)
        Form.setGeometry(fitted);
}

namespace {
void checkFrame(const QPointer<QWidget>& Form, const std::function<void(const QMargins&)>& Fit, int ChecksLeft)
{
    // The checks end as soon as the form is destroyed, hidden or without a native window.
    if (ChecksLeft <= 0 || !Form || !Form->isVisible() || !Form->windowHandle())
        return;
    if (const QMargins frame = Form->windowHandle()->frameMargins(); !frame.isNull())
        Fit(frame);
    // Checking goes on after a fit too, as the frame may still change. Fit can therefore run many
    // times and must be harmless to repeat.
    if (ChecksLeft > 1)
        QTimer::singleShot(50, Form, [Form, Fit, ChecksLeft] { checkFrame(Form, Fit, ChecksLeft - 1); });
}
}   // namespace

void FitOnceFramed(QWidget& Form, std::function<void(const QMargins& Frame)> Fit)
{
    // The first check waits for the event loop, so the show in progress can finish. Twenty checks
    // with 50 ms between them cover about one second.
    QTimer::singleShot(0, &Form, [Form = QPointer<QWidget>(&Form), Fit = std::move(Fit)] { checkFrame(Form, Fit, 20); });
}

void TFormPlacement::WatchFrame()
{
    // The form is held by a QPointer, so a late call finds null instead of a destroyed widget.
    FitOnceFramed(*m_form, [form = m_form](const QMargins& Frame) {
        if (form)
            FitFormOnScreen(*form, Frame);
    });
}

void TFormPlacement::SaveFormPlacement()
{
    TPlacementStorage* storage = Storage();
    if (!m_form || !storage)
        return;
    const QString path = storage->Path();
    // A maximised or minimised window keeps the size it comes back to.
    const QRect r = m_form->isMaximized() || m_form->isMinimized() ? m_form->normalGeometry() : m_form->geometry();
    if (m_options & jfpLocation) {
        storage->WriteString(path, kLeft, QString::number(r.x()));
        storage->WriteString(path, kTop, QString::number(r.y()));
    }
    if (m_options & jfpSize) {
        storage->WriteString(path, kWidth, QString::number(r.width()));
        storage->WriteString(path, kHeight, QString::number(r.height()));
    }
    // Writes 2 for maximised and 0 for anything else, so a window saved while minimised does not
    // come back minimised.
    if (m_options & jfpState)
        storage->WriteString(path, kState, QString::number(m_form->isMaximized() ? 2 : 0));
    // A window left maximised is placed so again: that belongs to its place, not to its state.
    if ((m_options & kWholePlacement) == kWholePlacement)
        storage->WriteString(path, kMaximized, QString::number(m_form->isMaximized() ? 1 : 0));
    if (m_options & jfpActiveControl) {
        const QWidget* focus = m_form->focusWidget();
        storage->WriteString(path, kActiveControl, focus && focus != m_form ? focus->objectName() : QString());
    }
    storage->Flush();
    // Keeps the hide that follows a close from saving a second time; the next show clears it.
    m_saved = true;
}

void TFormPlacement::RestoreFormPlacement()
{
    TPlacementStorage* storage = Storage();
    if (!m_form || !storage)
        return;
    // Set before anything is read, so a form with nothing stored also counts as restored. The
    // event filter saves only after this, which keeps a form that was never shown from overwriting
    // its stored place.
    m_restored = true;
    bool okX = false, okY = false, okW = false, okH = false;
    // Saved as the client rectangle, so put back as one: moving the frame to the
    // client's corner would shift the window by its border on every run.
    QRect r = m_form->geometry();
    bool place = false;
    if (m_options & jfpLocation) {
        const int x = readInt(*storage, kLeft, okX);
        const int y = readInt(*storage, kTop, okY);
        // Both coordinates are needed; with only one readable, the form keeps its present
        // position. The size below follows the same rule and must also be above zero.
        if (okX && okY) {
            r.moveTopLeft(QPoint(x, y));
            place = true;
        }
    }
    if (m_options & jfpSize) {
        const int w = readInt(*storage, kWidth, okW);
        const int h = readInt(*storage, kHeight, okH);
        if (okW && okH && w > 0 && h > 0) {
            r.setSize(QSize(w, h));
            place = true;
        }
    }
    if (place)
        m_form->setGeometry(FitInsideScreen(*m_form, r));
    bool maximise = false;
    if (m_options & jfpState) {
        bool ok = false;
        maximise = readInt(*storage, kState, ok) == 2 && ok;
    }
    if ((m_options & kWholePlacement) == kWholePlacement) {
        bool ok = false;
        maximise = maximise || (readInt(*storage, kMaximized, ok) == 1 && ok);
    }
    // Comes after setGeometry, so the restored rectangle is what the window returns to when it
    // leaves the maximised state. Other state flags are kept.
    if (maximise)
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    if (m_options & jfpActiveControl) {
        const QString name = storage->ReadString(storage->Path(), kActiveControl, QString());
        // A control is found by object name among all descendants; a name that no longer exists
        // leaves the focus alone.
        if (!name.isEmpty())
            if (QWidget* w = m_form->findChild<QWidget*>(name))
                w->setFocus();
    }
}

bool TFormPlacement::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_form) {
        switch (Event->type()) {
        case QEvent::Show:
            // Only the first show restores. A form hidden and shown again stays where the user
            // left it.
            if (!m_restored) {
                RestoreFormPlacement();
                WatchFrame();
            }
            m_saved = false;
            break;
        // A close from the title bar is spontaneous and is passed over here; the hide that follows
        // it does the saving. A close() from code saves at once. Hides that come from the window
        // system do not save.
        case QEvent::Close:
        case QEvent::Hide:
            // A modal dialog that ends is hidden without a close event.
            if (m_restored && !m_saved && !Event->spontaneous())
                SaveFormPlacement();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the form still receives the event.
    return QObject::eventFilter(Watched, Event);
}

// ---- TFormStorage

TFormStorage::TFormStorage(QWidget* Form) : TFormPlacement(Form) {}

QObject* TFormStorage::FindTarget(const QString& Name) const
{
    QWidget* form = Form();
    if (!form)
        return nullptr;
    // An empty name or the form's own name means the form; anything else is searched for among its
    // descendants.
    if (Name.isEmpty() || Name == form->objectName())
        return form;
    return form->findChild<QObject*>(Name);
}

void TFormStorage::SaveFormPlacement()
{
    TFormPlacement::SaveFormPlacement();
    TPlacementStorage* storage = Storage();
    if (!storage)
        return;
    for (const QString& entry : m_storedProps) {
        // The last dot separates object and property: "edit1.text" is the text of edit1. Without a
        // dot the index is -1, so the whole entry names a property of the form.
        const int dot = entry.lastIndexOf(u'.');
        QObject* target = FindTarget(dot < 0 ? QString() : entry.left(dot));
        if (!target)
            continue;
        const QVariant v = target->property(entry.mid(dot + 1).toLatin1().constData());
        if (v.isValid())
            storage->WriteString(storage->Path(), entry, IniValueText(v));
    }
    // The base class flushed before these values were written, so a second flush is needed.
    storage->Flush();
}

void TFormStorage::RestoreFormPlacement()
{
    TFormPlacement::RestoreFormPlacement();
    TPlacementStorage* storage = Storage();
    if (!storage)
        return;
    // Marks a value that is not stored, so that a stored empty string is still restored.
    const QString missing = u"\x01"_s;
    for (const QString& entry : m_storedProps) {
        const int dot = entry.lastIndexOf(u'.');
        QObject* target = FindTarget(dot < 0 ? QString() : entry.left(dot));
        if (!target)
            continue;
        const QString text = storage->ReadString(storage->Path(), entry, missing);
        if (text == missing)
            continue;
        const QByteArray prop = entry.mid(dot + 1).toLatin1();
        // The current value supplies the type to convert to. A property the target does not have
        // is skipped, where setProperty would otherwise add a dynamic one.
        const QVariant current = target->property(prop.constData());
        if (!current.isValid())
            continue;
        QVariant value(text);
        // Booleans go through a number: "1" gives true, while "0" or text that is not a number
        // gives false.
        if (current.metaType().id() == QMetaType::Bool)
            value = QVariant(text.toInt() != 0);
        else if (!value.convert(current.metaType()))
            continue;
        target->setProperty(prop.constData(), value);
    }
}

// ---- TFontComboBox

QString TFontComboBox::Text() const
{
    // The selected item comes first; with none selected, an editable box gives what was typed.
    const int index = currentIndex();
    if (index >= 0)
        return itemText(index);
    return lineEdit() ? lineEdit()->text() : QString();
}

void TFontComboBox::SetText(const QString& Value)
{
    // The match covers the whole name and ignores case. An unknown font gives -1, which selects
    // nothing.
    setCurrentIndex(findText(Value, Qt::MatchFixedString));
}
