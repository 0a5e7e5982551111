// The whole document window (error list, tool bars, status bar, page view)
// offscreen with a joint PIT-37 open, for the benchmarks that drive it.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"

namespace benchwindow {

using namespace Qt::StringLiterals;

// A joint return with both spouses' wages, costs and advances already in.
inline const QStringList kJoint{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                                u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s, u"[FormulData]"_s,
                                u"6=02"_s, u"8=01"_s, u"35=52340.00"_s, u"436=1335.00"_s, u"39=4150"_s,
                                u"62=41870.50"_s, u"66=3120"_s, u"40=12000.00"_s, u"42=900"_s};

// Counts the paint events of the page view and the pixels they cover.
class PaintCounter : public QObject {
public:
    long Paints = 0;
    double Pixels = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            ++Paints;
            for (const QRect& r : static_cast<QPaintEvent*>(Event)->region())
                Pixels += double(r.width()) * r.height();
        }
        return QObject::eventFilter(Watched, Event);
    }
};

struct Window {
    QTemporaryDir Root;
    std::shared_ptr<Questions::ScriptedAnswerer> Answers = std::make_shared<Questions::ScriptedAnswerer>();
    std::unique_ptr<Questions::ScopedAnswerer> Scope;
    QPointer<TForm_FormWindow> Form;
    TFormulData* Doc = nullptr;

    explicit Window(QSize Size = QSize(1000, 760))
    {
        Scope = std::make_unique<Questions::ScopedAnswerer>(Answers);
        SettingsStore::setRootFolder(Root.filePath(u"reg"_s));
        FreeApliParams();
        Form = new TForm_FormWindow;
        Form->resize(Size);
        Form->show();
        QApplication::setActiveWindow(Form);
        (void)QTest::qWaitForWindowActive(Form);
        TStringList lines;
        lines.AddStrings(kJoint);
        Form->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true);
        Doc = Form->Frame().ActiveDocument();
        QCoreApplication::processEvents();
    }
    ~Window()
    {
        delete Form.data();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    TFrame_FormulWindow& Frame() { return Form->Frame(); }
    TFormulEditManager* Manager() { return Frame().ActiveEditManager(); }
    // The editor opened on a position, as the field box of the tool bar does it.
    bool GoTo(const QString& Number)
    {
        TFormulField* f = Doc ? Doc->FindField(Number) : nullptr;
        if (!f || !Manager())
            return false;
        Manager()->GoToField(Number, QString());
        QCoreApplication::processEvents();
        return Manager()->GetEditedField() == f && Manager()->Editor() && Manager()->Editor()->Memo();
    }
    // The editor of position 35, or the benchmark skipped.
    TEditorMemo* OpenAmount(benchmark::State& State)
    {
        if (Doc && GoTo(u"35"_s))
            return Manager()->Editor()->Memo();
        State.SkipWithError("the window did not open position 35");
        return nullptr;
    }
};

}   // namespace benchwindow
