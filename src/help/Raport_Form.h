#pragma once
#include <QPointer>
#include <QStringList>

#include "formengine/UFormUtils.h"
#include "foundation/controls/UQORForm.h"

class QTextBrowser;
class QTimer;

// The report window "Raport": the collected lines, one per line of its page. A
// burst of lines is shown by one reload, 10 ms after the last. Closing the window
// empties the report.
class Tform_Raport : public TQORForm {
    Q_OBJECT
public:
    explicit Tform_Raport(QWidget* Parent = nullptr);
    ~Tform_Raport() override;

    QTextBrowser* HTMLViewer1 = nullptr;
    QTimer* Timer1 = nullptr;
    // The page as it stands: every line HTML-escaped and followed by "<br>".
    const QStringList& PageLines() const { return m_pageLines; }
    void AppendLines(const QString& Heading, const QStringList& Lines);
    void ClearPage();
    // How often the viewer has loaded the page.
    int Reloads() const { return m_reloads; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void Timer1Timer();
    QStringList m_pageLines;
    QString m_heading;
    int m_reloads = 0;
};

// The window of the program's report, made when the first line arrives; none before.
Tform_Raport* RaportWindow();
// Lets the program's report show itself in the report window.
void InstallReportWindow();
