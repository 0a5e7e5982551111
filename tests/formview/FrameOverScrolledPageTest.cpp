#include <gtest/gtest.h>

#include "EditPageFixture.h"

#include <QBackingStore>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include "FormGen.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formview/AutoField_Frame.h"
#include "formview/UFormulPanel.h"
#include "../QueuedEvents.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-38 page view, fitted to its width, whose position 23 opens the generated
// sub-field box as the return's window opens it.
class FrameOverScrolledPage : public EditPageTest {
protected:
    void SetUp() override
    {
        QFile source(QStringLiteral(ZEFO_FIXTURES "/../../resources/forms/PIT38_4.form"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const FormGen::TGeneratedForm form
            = FormGen::GenerateDefinition(QString::fromUtf8(source.readAll()), source.fileName());
        OpenPage(form.Lines.join(u'\n'));
        if (HasFatalFailure())
            return;
        view->SetScale(TFormulScrollBox::FitScale);
        // The sub-fields the return's calculation gives position 23.
        TFormulField* f23 = doc->FindField(u"23"_s);
        ASSERT_TRUE(f23);
        doc->CreateLinkedCopy(u"423"_s, QString(), f23, u"23a"_s, u"Koszty - inne przychody"_s);
        doc->CreateLinkedCopy(u"424"_s, QString(), f23, u"23b"_s,
                              u"Koszty uzyskania przychodów z zagranicy, o których mowa w art.30b ust.5a i 5b "
                              u"ustawy wykazanych w informacji PIT/ZG"_s);
        manager->OnBeforeOpenEditor = [this](TFormulEditManager* M, TFormulPanel*, TFormulField* Field,
                                             const QRect& R, QWidget*& Control) {
            if (Field->LinkedFieldCount() == 0)
                return;
            Box = TFrame_FormulField::Create<TFrame_AutoField>(view.get(), nullptr, Field, R, M);
            Control = Box;
        };
    }
    // The field in viewport pixels.
    QRect FieldRect(const QString& Symbol) const
    {
        TFormulField* f = doc->FindField(Symbol);
        TFormulPanel* panel = f ? view->FindPanelByPage(f->SourceElement()->Page) : nullptr;
        QRect r;
        if (!panel || !panel->GetElementRect(f->SourceElement(), r))
            return {};
        return r.translated(panel->Left(), panel->Top());
    }
    void Wheel(int Delta)
    {
        const QPoint p = view->viewport()->rect().center();
        QWheelEvent e(p, view->viewport()->mapToGlobal(p), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    // What the screen shows of the viewport once the pending paints are done.
    QImage Shown() const
    {
        EXPECT_TRUE(RunQueuedEvents());
        QBackingStore* store = view->window()->backingStore();
        const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
        if (!image)
            return {};
        const QRect r(view->viewport()->mapTo(view->window(), QPoint(0, 0)), view->viewport()->size());
        return image->copy(r).convertToFormat(QImage::Format_RGB32);
    }
    // The same painted afresh.
    QImage Fresh() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Where the two differ, outside Skip (the open box, whose caret blinks).
    static QRect Differ(QImage A, QImage B, const QRect& Skip = {})
    {
        if (A.size() != B.size())
            return A.rect().united(B.rect());
        for (QImage* I : {&A, &B}) {
            QPainter p(I);
            p.fillRect(Skip, Qt::black);
        }
        QRect d;
        for (int y = 0; y < A.height(); ++y)
            for (int x = 0; x < A.width(); ++x)
                if (A.pixel(x, y) != B.pixel(x, y))
                    d |= QRect(x, y, 1, 1);
        return d;
    }

    QPointer<TFrame_AutoField> Box;
};

std::string Text(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}

} // namespace

// The box opens over the page kept inside the view, is scrolled away from and back to
// while open, and closes: the view always shows what painting it afresh shows.
TEST_F(FrameOverScrolledPage, ViewShowsThePageAsPaintedAfreshWhileTheBoxScrollsAndAfter)
{
    // How far the field's foot stands above the view's foot when it is clicked: at
    // the foot the view scrolls to show the box; in the middle the box opens as it is.
    for (const int fromFoot : {3, view->viewport()->height() / 2}) {
        SCOPED_TRACE(fromFoot);
        view->SetVertPosition(view->VertPosition() + FieldRect(u"23"_s).bottom() + fromFoot
                              - view->viewport()->height());
        Shown();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, FieldRect(u"23"_s).center());
        ASSERT_TRUE(Box);
        for (const int wheel : {0, 120, -120, -120}) {
            SCOPED_TRACE(wheel);
            if (wheel)
                Wheel(wheel);
            const QImage shown = Shown();
            ASSERT_TRUE(Box);
            EXPECT_TRUE(view->viewport()->rect().contains(Box->geometry())) << Text(Box->geometry());
            const QRect stale = Differ(shown, Fresh(), Box->geometry());
            EXPECT_TRUE(stale.isEmpty()) << Text(stale);
        }
        ASSERT_TRUE(manager->StopEdit());
        EXPECT_FALSE(Box);
        const QRect stale = Differ(Shown(), Fresh());
        EXPECT_TRUE(stale.isEmpty()) << Text(stale);
    }
}
