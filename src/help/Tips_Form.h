#pragma once
#include <QPointer>
#include <QStringList>

#include "foundation/controls/UQORForm.h"

class TFrame_HTML;

// "Czy wiesz, że ... ?": the pages of the tips archive, one at a time; Next and
// Previous step through them in directory order and wrap around.
class TForm_Tips : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_Tips(QWidget* Parent = nullptr);
    ~TForm_Tips() override;

    TFrame_HTML* HTMLFrame = nullptr;
    void HTMLFramebuttonNextClick();
    void HTMLFramebuttonPrevClick();
    // The archive's directory as read when the window was first shown.
    const QStringList& Directory() const { return m_directory; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    static bool isPage(const QString& Name);
    int currentIndex() const;
    QStringList m_directory;
    bool m_shown = false;
};

inline constexpr auto TipsArchiveName = "czyWiesz.hta";
// The one tips window, made on the first call and shown.
TForm_Tips* ShowTipsWindow();
TForm_Tips* TipsWindow();
