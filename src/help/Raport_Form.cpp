/*
 * Shows the program's report in a window made on first need. InstallReportWindow hands a sink to
 * Raport(); its ShowLines passes lines to AppendLines, which stores them as escaped HTML and
 * restarts a short timer. When the timer fires, the whole page is rebuilt from the stored lines.
 * Closing or clearing empties the store and keeps the window for the next report.
 */
#include "help/Raport_Form.h"
#include "foundation/UCommand.h"

#include <QCloseEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
QPointer<Tform_Raport>& raportWindow()
{
    static QPointer<Tform_Raport> w;
    return w;
}

class ReportSink : public TRaportSink {
public:
    void ShowLines(const TRaport& Report, const QStringList& Lines) override
    {
        Tform_Raport* w = raportWindow();
        if (!w) {
            w = new Tform_Raport;
            raportWindow() = w;
        }
        w->show();
        w->raise();
        w->AppendLines(Report.Heading(), Lines);
    }
    void ClearWindow() override
    {
        // Clearing does not make a window: with none there is nothing to hide or empty.
        if (Tform_Raport* w = raportWindow()) {
            w->hide();
            w->ClearPage();
        }
    }
};
}

Tform_Raport::Tform_Raport(QWidget* Parent)
    : TQORForm(Parent, Qt::Window)
{
    setObjectName(u"form_Raport"_s);
    setWindowTitle(u"Raport"_s);
    resize(511, 301);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HTMLViewer1 = new QTextBrowser(this);
    HTMLViewer1->setObjectName(u"HTMLViewer1"_s);
    HTMLViewer1->setOpenLinks(false);
    HTMLViewer1->setTextInteractionFlags(Qt::NoTextInteraction);
    HTMLViewer1->document()->setDefaultFont(QFont(u"Liberation Sans"_s, 10));
    layout->addWidget(HTMLViewer1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connectCommand(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    AttachToMainForm(this);
}

Tform_Raport::~Tform_Raport()
{
    if (raportWindow() == this)
        raportWindow() = nullptr;
}

void Tform_Raport::AppendLines(const QString& Heading, const QStringList& Lines)
{
    // The lines are the program's texts about outside data: never markup.
    if (!Heading.isEmpty() && Heading != m_heading) {
        // A heading is written only when it differs from the last one: A, A, B gives A and B once
        // each. An empty heading leaves the remembered one in force.
        m_heading = Heading;
        m_pageLines.append(u"<b>"_s + Heading.toHtmlEscaped() + u"</b><br>"_s);
    }
    for (const QString& line : Lines)
        m_pageLines.append(line.toHtmlEscaped() + u"<br>"_s);
    // Each call starts the 10 ms wait afresh, so a burst of calls with shorter gaps ends in one
    // rebuild.
    Timer1->stop();
    Timer1->start();
}

void Tform_Raport::ClearPage()
{
    m_pageLines.clear();
    // Forgotten with the lines, so that the next report prints its heading even if it is the same.
    // A timer still running then only draws an empty page.
    m_heading.clear();
    HTMLViewer1->clear();
}

void Tform_Raport::Timer1Timer()
{
    ++m_reloads;
    HTMLViewer1->setHtml(m_pageLines.join(u"\r\n"_s));
}

void Tform_Raport::closeEvent(QCloseEvent* Event)
{
    // Closing only hides the window; the report starts again empty.
    Event->accept();
    ClearReport();
    ClearPage();
}

Tform_Raport* RaportWindow() { return raportWindow(); }

void InstallReportWindow() { Raport()->SetSink(std::make_shared<ReportSink>()); }
