#pragma once
#include <QFont>
#include <QObject>

#include "foundation/controls/UQORForm.h"

// Gives every ordinary window of the program the font of the settings "FontName2",
// "FontSize2" and "FontStyle2" (bit 0 bold, bit 1 italic) when it is made and when it
// becomes active. Document and print windows keep their own.
class TFormFontManager : public QObject {
    Q_OBJECT
public:
    TFormFontManager();
    ~TFormFontManager() override;

    const QFont& Font() const { return m_Font; }

    // Reads the font from the settings and gives it to every window on the screen.
    void Reload();
    void ApplyFont(QWidget* Form);
    void FormCreated(TQORForm* Form);
    void ActiveFormChanged();

private:
    QFont m_Font;
    bool m_Loaded = false;
    TCreateFormEvent m_Previous;
};

// The single manager, made (and hooked into window creation) on first use; none
// without a widget application.
TFormFontManager* FormFontManager();

// The default font of the settings: the desktop's own sans serif, kept under the
// generic name the desktop's font configuration resolves ("Sans Serif").
QString DesktopSansSerif();
// The family a stored font name stands for: an empty name and the old default
// "MS Sans Serif", which no Linux desktop has, stand for the desktop's sans serif.
QString SettingsFontFamily(const QString& Name);
// The font of a name, size and style as the settings keep them.
QFont SettingsFont(const QString& Name, int Size, int Style);
// Whether tool tips are shown ("ShowHint"); the switch holds for the whole program.
bool ApplicationShowHint();
void SetApplicationShowHint(bool Value);
// Unhooks and frees the manager (tests).
void FreeFormFontManager();
