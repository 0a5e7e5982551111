// The employment-cost frame of PIT/ZG positions 9 and 10 driven through its
// controls: the revenue lands in 109 or 110, the costs in the cost field of the
// kind ticked, and the attachment applies that kind's 2007 limit.
#include "PIT36_12Fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "formview/FormulField_Frame.h"
#include "returns/UFrame_KosztySPFieldZG.h"

using namespace pit36test;

namespace {

class Host : public TFormulFrameHost {
public:
    explicit Host(TFormulData* Doc) : Doc(Doc) {}
    TFormulData* FormulData() override { return Doc; }
    bool Tabs() override { return true; }
    void SetTabs(bool) override {}
    bool TabResult() override { return false; }
    bool EnterTab() override { return false; }
    bool MayEdit() override { return true; }
    bool FieldReadOnly(TFormulField* F, bool) override { return F && F->ReadOnly(); }
    void SetStoringFrameValues(bool) override {}
    void DoChange() override {}
    void DoChangeValue() override {}
    std::uint16_t GetToolbarButtons(TFormulField*) override { return 0; }
    void ExecToolbarButton(QObject*, int, TFormulField*) override {}
    bool StopEdit() override { return true; }
    TFormulField* GetEditedField() override { return nullptr; }
    TFormulField* GetCurrentField() override { return nullptr; }
    void UpdateEditorBounds() override {}
    bool IsMultiLineEdit() override { return false; }
    bool HasEditor() override { return true; }
    void SetEditorCurrentField(TFormulField*) override {}
    bool StoreValue(TFormulField* F, const QVariant& V, QWidget*) override
    {
        F->SetValue(V.toString());
        return true;
    }
    QRect EditorFieldRect() override { return {}; }
    TFormulData* Doc;
};

struct ZGFrame : Pit36Set {
    std::unique_ptr<Host> host;
    QWidget owner;
    TFormulData* ret = nullptr;
    TFormulData* zg = nullptr;

    void SetUp() override
    {
        Pit36Set::SetUp();
        ret = open(u"PIT36_12"_s);
        setDate(ret, 5, 2007, 1, 1);
        zg = attach(u"PITZG_2"_s, u"PITZG_Z1"_s, ret);
        settle();
        host = std::make_unique<Host>(zg);
    }
    void TearDown() override { qDeleteAll(owner.findChildren<TFrame_FormulField*>(Qt::FindDirectChildrenOnly)); }
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            recalc(ret);
            recalc(zg);
        }
    }
    // The frame the module's field-frame procedure makes for position N.
    TFrame_KosztySPFieldZG* frame(int N)
    {
        QWidget* w = CreateKosztySPFrameZG(&owner, manager->CalcOfData(zg), field(zg, N), nullptr);
        auto* f = qobject_cast<TFrame_KosztySPFieldZG*>(w);
        if (f)
            f->BindManager(host.get());
        return f;
    }
    static void type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setText(Text);
        Edit->setModified(true);
    }
    static void close(TFrame_KosztySPField* F)
    {
        F->SetModified(true);
        F->property("StopEdit");
    }
};

// One employment, several, and commuting (with and without personal tickets),
// typed into position 9 and 10: revenue and costs land in the column's own
// fields, the others stay empty, and the income takes the limit of the kind.
TEST_F(ZGFrame, TypedCostsLandByKindAndTakeTheirLimit)
{
    struct Case {
        int Position;
        bool Several, Commuting;
        const char16_t* Costs;
        const char16_t* Tickets;
        int Field;        // where the costs land
        double Income;    // 10 000 less the costs as limited
    };
    const Case cases[] = {
        {9, false, false, u"1500", u"", 430, 10000 - 1302.00},
        {9, true, false, u"1500", u"", 431, 10000 - 1500.00},
        {9, true, false, u"2500", u"", 431, 10000 - 1953.23},
        {9, false, true, u"2000", u"", 432, 10000 - 1627.56},
        {10, true, true, u"3000", u"", 443, 10000 - 2441.54},
        {10, false, true, u"", u"700", 444, 10000 - 700.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        const int first = c.Position == 9 ? 430 : 440;
        for (int n : {109, 110})
            set(zg, n, QString());
        for (int n = 0; n < 6; ++n) {
            set(zg, 430 + n, QString());
            set(zg, 440 + n, QString());
        }
        auto* f = frame(c.Position);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->SpeedButton3->isHidden());
        type(f->e_PrzychodSP, u"10000"_s);
        f->c_WieleSP->setChecked(c.Several);
        if (c.Commuting)
            f->c_Dojazd->click();
        type(f->e_KosztySP, QString::fromUtf16(c.Costs));
        if (c.Commuting)
            type(f->e_KosztBiletow, QString::fromUtf16(c.Tickets));
        close(f);
        EXPECT_EQ(amount(zg, c.Position + 100), zl(10000));
        for (int n = first; n <= first + 5; ++n)
            EXPECT_EQ(text(zg, n).isEmpty(), n != c.Field) << n;
        settle();
        EXPECT_EQ(amount(zg, c.Position), zl(c.Income));
        delete f;
    }
    EXPECT_EQ(text(zg, 891), u"0"_s) << "the allowance flag of the one person";
}

// Loading shows what is stored; the caption names the position and the
// current field of the revenue edit is the revenue field.
TEST_F(ZGFrame, LoadsStoredValuesOfItsColumn)
{
    set(zg, 110, u"8000"_s);
    set(zg, 441, u"1200"_s);
    set(zg, 445, u"300"_s);
    set(zg, 431, u"999"_s);
    auto* f = frame(10);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Base(), 40);
    EXPECT_EQ(f->Person(), 1);
    EXPECT_EQ(f->l_Caption->text(), u"Podpola do poz. 10. Dochód\n ze stosunku pracy ..."_s);
    EXPECT_EQ(f->e_PrzychodSP->text(), u"8000"_s);
    EXPECT_EQ(f->e_KosztySP->text(), u"1200"_s);
    EXPECT_TRUE(f->c_WieleSP->isChecked());
    EXPECT_FALSE(f->c_Dojazd->isChecked());
    EXPECT_EQ(f->e_KosztyBezLim->text(), u"300"_s);
    EXPECT_EQ(frame(11), nullptr) << "only positions 9 and 10 have the frame";
}

}   // namespace
