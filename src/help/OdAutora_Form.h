#pragma once
#include <QByteArray>
#include <QPointer>

#include <functional>

#include "formview/PITWindowServices.h"
#include "foundation/controls/UQORForm.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class TFrame_HTML;

// "Od autora": a page from the author (or the partner page a side file brings)
// that the program shows at start-up unless the user ticked it off.
class Tform_OdAutora : public TQORForm {
    Q_OBJECT
public:
    explicit Tform_OdAutora(QWidget* Parent = nullptr);
    ~Tform_OdAutora() override;

    TFrame_HTML* Frame_HTML1 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape3 = nullptr;
    QPushButton* OKBtn = nullptr;
    QCheckBox* c_NoStart = nullptr;
    QToolButton* b_dalej = nullptr;
    bool TinyPartnerPage = false;

    // The start-up decision: shown, or closed at once when the user asked so.
    void Loaded();
    void b_dalejClick();
    void Label3Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void ScrollChanged();
    void HotSpotTargetClick(const QString& URL, bool& Handled);
    void Message1125(int Param);
};

// Overwrites the misspelt name in a partner page in place, never past its end.
void MendPartnerPage(QByteArray& Page);
// The setting "OdAutora_Check" with its default; registered at start-up.
void RegisterAuthorWindowDefaults();
// Made at start-up; it decides once per run whether it shows itself.
Tform_OdAutora* CreateAuthorWindowAtStartup();
// Whether this run has decided that already; a test that starts the run anew puts it back.
bool AuthorWindowDecided();
void SetAuthorWindowDecided(bool Decided);
// The "Od autora" command: made when there is none, and shown.
Tform_OdAutora* ShowAuthorWindow();
Tform_OdAutora* AuthorWindow();
