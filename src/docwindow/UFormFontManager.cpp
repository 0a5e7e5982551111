/*
 * Builds a font from the program settings and puts it on windows as they are created, as focus
 * moves between them and when a reload is asked for. The manager chains itself into the
 * application's create-form handler, runs the handler it replaced first and puts that one back
 * when destroyed. Unless Reload is called, the settings are read once, at the first window created
 * or focus change. Separately, an event filter on the application object can swallow tool tip
 * events.
 */
#include "docwindow/UFormFontManager.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "foundation/UApliParams.h"

using namespace Qt::StringLiterals;

namespace {
// Windows that keep the font of the document settings.
bool keepsOwnFont(const QWidget* Form)
{
    // The test goes by class name through the meta-object, so it covers derived classes and needs
    // neither header.
    return Form->inherits("TForm_FormWindow") || Form->inherits("TForm_FormulPrint");
}

int intParam(const QString& Name, int Default)
{
    bool ok = false;
    const int v = ApliParams()->GetParam(Name).toInt(&ok);
    return ok ? v : Default;
}

class THintFilter : public QObject {
public:
    using QObject::QObject;
    bool Show = true;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!Show && Event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(Watched, Event);
    }
};

QPointer<THintFilter>& hintFilter()
{
    static QPointer<THintFilter> f;
    return f;
}

QPointer<TFormFontManager>& manager()
{
    // Turns null when the application deletes the manager as its child, so no dead pointer is
    // handed out.
    static QPointer<TFormFontManager> m;
    return m;
}
}   // namespace

QString DesktopSansSerif()
{
    return u"Sans Serif"_s;
}

QString SettingsFontFamily(const QString& Name)
{
    const QString name = Name.trimmed();
    if (name.isEmpty() || name.compare(u"MS Sans Serif"_s, Qt::CaseInsensitive) == 0)
        return DesktopSansSerif();
    return name;
}

QFont SettingsFont(const QString& Name, int Size, int Style)
{
    QFont font(SettingsFontFamily(Name));
    font.setStyleHint(QFont::SansSerif);
    // Sizes are held to 1..72: 100 gives 72, while 0 or -5 gives 8. Style 3 sets both bold and
    // italic.
    font.setPointSize(Size > 0 ? std::min(Size, 72) : 8);
    font.setBold(Style & 1);
    font.setItalic(Style & 2);
    return font;
}

TFormFontManager::TFormFontManager()
{
    m_Previous = QORApplication().OnCreateForm();
    QORApplication().SetOnCreateForm([this](TQORForm* Form) { FormCreated(Form); });
    connectCommand(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { ActiveFormChanged(); });
}

TFormFontManager::~TFormFontManager()
{
    // The installed handler captured this object, so it must be replaced before the manager is
    // gone.
    if (TQORApplication* app = TQORApplication::Instance())
        app->SetOnCreateForm(m_Previous);
}

void TFormFontManager::Reload()
{
    m_Font = SettingsFont(ApliParams()->GetParam(u"FontName2"_s).toString(), intParam(u"FontSize2"_s, 8),
                          intParam(u"FontStyle2"_s, 0));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TQORForm*>(w))
            ApplyFont(w);
}

void TFormFontManager::ApplyFont(QWidget* Form)
{
    if (!Form || keepsOwnFont(Form))
        return;
    // Activation comes often; a window that has the font already is left alone.
    if (Form->testAttribute(Qt::WA_SetFont) && Form->font() == m_Font)
        return;
    Form->setFont(m_Font);
}

void TFormFontManager::FormCreated(TQORForm* Form)
{
    if (m_Previous)
        m_Previous(Form);
    if (!m_Loaded)
        Reload();
    m_Loaded = true;
    // The window is only a TQORForm while it is being made: whether it keeps a font of its
    // own shows once it stands.
    ApplyFont(Form);
    QPointer<TQORForm> form = Form;
    QTimer::singleShot(0, this, GuardCommand([form] {
        // An empty QFont clears the font set above, and the window goes back to its inherited one.
        if (form && keepsOwnFont(form))
            form->setFont(QFont());
    }));
}

void TFormFontManager::ActiveFormChanged()
{
    if (!m_Loaded)
        Reload();
    m_Loaded = true;
    // There may be no active window, as when focus leaves the program; ApplyFont ignores null.
    ApplyFont(QApplication::activeWindow());
}

TFormFontManager* FormFontManager()
{
    if (!manager() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        manager() = new TFormFontManager;
        manager()->setParent(QCoreApplication::instance());
    }
    return manager();
}

// Without a filter nothing has been switched off, so hints count as shown.
bool ApplicationShowHint() { return !hintFilter() || hintFilter()->Show; }

void SetApplicationShowHint(bool Value)
{
    if (!hintFilter()) {
        if (!QCoreApplication::instance())
            return;
        hintFilter() = new THintFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(hintFilter());
    }
    hintFilter()->Show = Value;
}

void FreeFormFontManager() { delete manager().data(); }
