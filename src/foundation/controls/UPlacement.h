#pragma once
#include <QFontComboBox>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// Where placements and stored properties are kept: named values below a path.
class TPlacementStorage {
public:
    virtual ~TPlacementStorage() = default;
    virtual QString ReadString(const QString& Path, const QString& Name, const QString& Default) const = 0;
    virtual void WriteString(const QString& Path, const QString& Name, const QString& Value) = 0;
    // Makes what was written durable where the storage itself must (files); false on failure.
    virtual bool Flush() { return true; }

    const QString& Path() const { return m_path; }
    void SetPath(const QString& Value) { m_path = Value; }

private:
    QString m_path;
};

// The registry branches a registry storage can be rooted at.
enum class TJvRegKey { hkClassesRoot, hkCurrentUser, hkLocalMachine, hkUsers, hkPerformanceData, hkCurrentConfig, hkDynData };

// Registry in place: below the program's own settings key the values live among the
// application parameters (so they follow its INI mode); any other root goes straight to the
// settings store, the local-machine branch to its local scope, every other to the user scope.
class TRegistryPlacementStorage : public TPlacementStorage {
public:
    const QString& Root() const { return m_root; }
    void SetRoot(const QString& Value) { m_root = Value; }
    TJvRegKey RootKey() const { return m_rootKey; }
    void SetRootKey(TJvRegKey Value) { m_rootKey = Value; }

    QString ReadString(const QString& Path, const QString& Name, const QString& Default) const override;
    void WriteString(const QString& Path, const QString& Name, const QString& Value) override;
    bool Flush() override;

private:
    bool InApliParams() const;
    QString KeyOf(const QString& Path) const;

    QString m_root;
    TJvRegKey m_rootKey = TJvRegKey::hkCurrentUser;
};

class TMemIniFile;

// An INI file; the path names the section (DefaultSection when empty).
class TIniPlacementStorage : public TPlacementStorage {
public:
    TIniPlacementStorage();
    ~TIniPlacementStorage() override;

    QString FileName() const;
    void SetFileName(const QString& Value);
    const QString& DefaultSection() const { return m_defaultSection; }
    void SetDefaultSection(const QString& Value) { m_defaultSection = Value; }

    QString ReadString(const QString& Path, const QString& Name, const QString& Default) const override;
    void WriteString(const QString& Path, const QString& Name, const QString& Value) override;
    bool Flush() override;

private:
    QString SectionOf(const QString& Path) const;

    std::unique_ptr<TMemIniFile> m_ini;
    QString m_defaultSection;
};

enum class TPlacementRegRoot { prCurrentUser, prLocalMachine, prCurrentConfig, prClassesRoot, prUsers, prDynData };

// The older option set and the storage's own.
enum TPlacementOption { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
using TPlacementOptions = int;
enum TJvPlacementOption { jfpState = 1, jfpSize = 2, jfpLocation = 4, jfpActiveControl = 8 };
using TJvPlacementOptions = int;

TJvRegKey TranslateRegRoot(TPlacementRegRoot Root);
TPlacementRegRoot TranslateRegKey(TJvRegKey Key);
TJvPlacementOptions TranslateOptions(TPlacementOptions Options);
TPlacementOptions TranslateJvOptions(TJvPlacementOptions Options);

// A window's rectangle (its client area, with Frame around it) moved, then shrunk, to lie
// inside Available: a place kept from a larger or another screen opens on this one.
QRect FitInsideScreen(const QRect& Wanted, const QRect& Available, const QMargins& Frame = {});
// The same for Form at Wanted, inside the available area of the screen it opens on.
QRect FitInsideScreen(const QWidget& Form, const QRect& Wanted);
// The frame the window manager puts around Form: its own once framed; before that, that of
// a window already up; none when no window is framed.
QMargins KnownWindowFrame(const QWidget& Form);
// Form (a window shown) moved and shrunk so that it and Frame around it lie inside the
// available area of its screen; a maximised or full-screen window is the window manager's.
void FitFormOnScreen(QWidget& Form, const QMargins& Frame);
// Calls Fit with the frame of Form, shown just now, at each check over the next second: the
// window manager frames and places a new window within moments. A window it never frames
// (none running, or a test's screen) is left as placed.
void FitOnceFramed(QWidget& Form, std::function<void(const QMargins& Frame)> Fit);

// Keeps a window's placement (state, position and size, active control) in a storage.
// Made as a child of its window; restores on the window's first show and saves when it
// closes. Without a storage of its own choosing it makes one from IniFileName, IniSection,
// UseRegistry and RegistryRoot.
class TFormPlacement : public QObject {
    Q_OBJECT
public:
    explicit TFormPlacement(QWidget* Form);
    ~TFormPlacement() override;

    const QString& IniFileName() const { return m_iniFileName; }
    void SetIniFileName(const QString& Value);
    const QString& IniSection() const { return m_iniSection; }
    void SetIniSection(const QString& Value);
    bool UseRegistry() const;
    void SetUseRegistry(bool Value) { m_useRegistry = Value; }
    TPlacementRegRoot RegistryRoot();
    void SetRegistryRoot(TPlacementRegRoot Value);
    TPlacementOptions Options() const { return TranslateJvOptions(m_options); }
    void SetOptions(TPlacementOptions Value) { m_options = TranslateOptions(Value); }
    void SetPlacementOptions(TJvPlacementOptions Value) { m_options = Value; }

    // A storage given from outside (not owned; it must outlive this component). Reads as
    // none while the storage in use is one this component made.
    TPlacementStorage* AppStorage() const { return m_appStorage; }
    void SetAppStorage(TPlacementStorage* Value);
    // The storage in use, made from the older properties when none was given.
    TPlacementStorage* Storage();

    // After the window's set-up: makes the storage unless one was given.
    void Loaded();
    // Reads and writes the window's placement in the storage; both do nothing without one.
    virtual void SaveFormPlacement();
    virtual void RestoreFormPlacement();

    // Whether the storage holds a size for the window (it was placed in an earlier run).
    bool HasStoredSize();

    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    QWidget* Form() const { return m_form; }

private:
    void ApplyPath();
    void FreeOwnStorages();
    // The first window of a session is placed before the window manager has framed any, and
    // the manager may place a window itself: once its frame is known, it is fitted with it.
    void WatchFrame();

    QPointer<QWidget> m_form;
    QString m_iniFileName;
    QString m_iniSection;
    bool m_useRegistry = false;
    TPlacementRegRoot m_registryRoot = TPlacementRegRoot::prCurrentUser;
    TJvPlacementOptions m_options = jfpState | jfpSize | jfpLocation;
    TPlacementStorage* m_appStorage = nullptr;
    std::unique_ptr<TIniPlacementStorage> m_iniStorage;
    std::unique_ptr<TRegistryPlacementStorage> m_regStorage;
    bool m_loading = false;
    bool m_restored = false;
    bool m_saved = false;
};

// A placement that also keeps chosen properties: StoredProps lists "Control.Property"
// (the control by object name inside the window; the window itself when the name is empty
// or the window's). Values are kept as texts under the same names.
class TFormStorage : public TFormPlacement {
    Q_OBJECT
public:
    explicit TFormStorage(QWidget* Form);

    QStringList& StoredProps() { return m_storedProps; }
    void SetStoredProps(const QStringList& Value) { m_storedProps = Value; }

    void SaveFormPlacement() override;
    void RestoreFormPlacement() override;

private:
    QObject* FindTarget(const QString& Name) const;

    QStringList m_storedProps;
};


// A font list whose text is the chosen font's name: reading gives the selected item's text
// (the edit's text when nothing is selected); setting selects the item of that text, or
// nothing when there is none.
class TFontComboBox : public QFontComboBox {
    Q_OBJECT
public:
    using QFontComboBox::QFontComboBox;
    QString Text() const;
    void SetText(const QString& Value);
};
