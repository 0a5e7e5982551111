// The amount frames of the payment slip and of the order to the tax office,
// driven through their check boxes over a document of the built-in definitions.
#include "PIT37_12Fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include "foundation/UApliParams.h"
#include "platform/SettingsStore.h"
#include "returns/BPW_KOD.h"
#include "returns/UFrame_KwotaField.h"
#include "returns/USPW0_2.h"

using namespace pit37test;

namespace {

// Writes a stored value straight into the field and notes the field's symbol, so a test can tell a
// store through the host from a change the frame makes by itself.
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
        Stored << F->GetFullSymbol();
        F->SetValue(V.toString());
        return true;
    }
    QRect EditorFieldRect() override { return {}; }
    TFormulData* Doc;
    QStringList Stored;
};

struct KwotaFrame : Pit37Set {
    QTemporaryDir root;
    std::unique_ptr<Host> host;   // outlives the frames
    QWidget owner;
    TFormulData* doc = nullptr;

    void SetUp() override
    {
        Pit37Set::SetUp();
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        // Freed after the root has moved, so that parameters held from before are not carried into
        // this test's own settings folder.
        FreeApliParams();
    }
    void TearDown() override
    {
        qDeleteAll(owner.findChildren<TFrame_FormulField*>(Qt::FindDirectChildrenOnly));
        // An order stores its choices in the parameters when it goes: while this
        // test's settings are still in place.
        QList<QPointer<QObject>> children;
        // The list is copied because deleting a child changes window.children(), and guarded
        // pointers are used because one child's deletion may take another with it; deleting the
        // null pointer left behind does nothing.
        for (QObject* c : window.children())
            if (c != manager)
                children << c;
        for (const QPointer<QObject>& c : children)
            delete c.data();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // Opens the document on the first call only; later calls ignore Symbol. A new call also
    // replaces the host, so frames from an earlier call must no longer be used.
    template <class T>
    T* frame(const QString& Symbol, int Field)
    {
        if (!doc) {
            doc = open(Symbol);
            recalc(doc);
        }
        host = std::make_unique<Host>(doc);
        return TFrame_FormulField::Create<T>(&owner, manager->CalcOfData(doc), field(doc, Field), QRect(), host.get());
    }
    static void click(QCheckBox* Box) { Box->click(); }
    TPolaFormulBPW_1* calcOfBpw() { return dynamic_cast<TPolaFormulBPW_1*>(manager->CalcOfData(doc)); }
};

TEST_F(KwotaFrame, SlipWithoutAWayOfPayingShowsNothingChosenAndKeepsField6)
{
    auto* f = frame<TFrame_KwotaBPWField>(u"BPW5_1"_s, 7);
    EXPECT_FALSE(f->c_Przelew->isChecked());
    EXPECT_FALSE(f->c_Wplata->isChecked());
    EXPECT_FALSE(f->c_rodz1->isEnabled());
    EXPECT_FALSE(f->c_rodz2->isEnabled());
    // Nothing typed: nothing to store, and the box may be left.
    EXPECT_TRUE(f->property("StopEdit").toBool()) << "the amount edit was not touched";
    // Options 1 and 2 of field 6 are transfer and cash; merely opening and leaving the frame must
    // not pick one.
    EXPECT_FALSE(field(doc, 6, 1)->GetChecked());
    EXPECT_FALSE(field(doc, 6, 2)->GetChecked());
    EXPECT_TRUE(host->Stored.isEmpty());
}

TEST_F(KwotaFrame, SlipCashEnablesTheWordsModeWhichRewritesTheWordsAndStays)
{
    auto* f = frame<TFrame_KwotaBPWField>(u"BPW5_1"_s, 7);
    set(doc, 7, u"12,5"_s);
    click(f->c_Wplata);
    EXPECT_TRUE(calcOfBpw()->IsOptionSet(6, {2}));
    EXPECT_TRUE(f->c_rodz1->isEnabled());
    EXPECT_TRUE(f->c_rodz2->isEnabled());
    click(f->c_rodz2);
    // The slip keeps the form of the words in the application parameters, as bpw_tks, and mirrors
    // it in the calculator; the order keeps it in field 901.
    EXPECT_EQ(ApliParams()->GetParam(u"bpw_tks"_s).toInt(), 1);
    EXPECT_TRUE(calcOfBpw()->FullWords);
    EXPECT_FALSE(f->c_rodz1->isChecked());
    // 12,5 becomes the whole part in words and the rest as hundredths, 50/100. The spaces are part
    // of the expected text.
    EXPECT_EQ(text(doc, 8), u"  dwanaście  50/100"_s);
    click(f->c_Przelew);
    EXPECT_TRUE(calcOfBpw()->IsOptionSet(6, {1}));
    EXPECT_FALSE(f->c_Wplata->isChecked());
    EXPECT_FALSE(f->c_rodz2->isEnabled());
    EXPECT_FALSE(host->Stored.contains(u"7"_s)) << "the amount is rewritten only when typed";
}

TEST_F(KwotaFrame, OrderKeepsItsChoicesInItsOwnFields)
{
    auto* f = frame<TFrame_KwotaUSPField>(u"USP1_2"_s, 5);
    click(f->c_Wplata);
    // Field 900 holds the way of paying, 2 for cash, and 901 the form of the words, 1 for c_rodz2
    // and 0 for c_rodz1.
    EXPECT_EQ(text(doc, 900), u"2"_s);
    click(f->c_rodz2);
    EXPECT_EQ(text(doc, 901), u"1"_s);
    click(f->c_rodz1);
    EXPECT_EQ(text(doc, 901), u"0"_s);
    f->e_Kwota->setText(u"99,10"_s);
    // setText clears the edit's modified flag, and a frame stores only an amount that was typed,
    // so the flag is set by hand.
    f->e_Kwota->setModified(true);
    EXPECT_TRUE(f->property("StopEdit").toBool());
    // One entry only: the ticks above wrote 900 and 901 without going through the host.
    EXPECT_EQ(host->Stored, QStringList{u"5"_s});
    EXPECT_EQ(amount(doc, 5), zl(99.10));
}

TEST_F(KwotaFrame, OrderRewritesTheWordsAtOnceWhenCashOrTheirFormIsTicked)
{
    auto* f = frame<TFrame_KwotaUSPField>(u"USP1_2"_s, 5);
    // Starts from transfer so that ticking cash is a real change, and it is that change which must
    // rewrite the words without a recalculation.
    click(f->c_Przelew);
    set(doc, 5, u"12,5"_s);
    recalc(doc);
    click(f->c_Wplata);
    EXPECT_EQ(text(doc, 6), USPWAmountText(2, false, 12.5L));
    click(f->c_rodz2);
    EXPECT_EQ(text(doc, 6), USPWAmountText(2, true, 12.5L));
    click(f->c_rodz1);
    EXPECT_EQ(text(doc, 6), USPWAmountText(2, false, 12.5L));
}

TEST_F(KwotaFrame, FramesOfferedOnTheWordsFieldOnlyForCash)
{
    TFormulData* slip = open(u"BPW2_1"_s);
    TCustomFormulCalc* slipCalc = manager->CalcOfData(slip);
    // The words field gets a frame only when cash is chosen, while the amount field 7 gets one
    // either way; nothing is ticked yet, so null is expected.
    EXPECT_EQ(CreateKwotaBPWFrame(&owner, slipCalc, field(slip, 8), nullptr), nullptr);
    QWidget* amountFrame = CreateKwotaBPWFrame(&owner, slipCalc, field(slip, 7), nullptr);
    EXPECT_NE(amountFrame, nullptr);
    delete amountFrame;
    check(slip, 6, 2);
    QWidget* wordsFrame = CreateKwotaBPWFrame(&owner, slipCalc, field(slip, 8), nullptr);
    EXPECT_NE(wordsFrame, nullptr);
    delete wordsFrame;

    TFormulData* order = open(u"USP4_2"_s);
    TCustomFormulCalc* orderCalc = manager->CalcOfData(order);
    set(order, 900, u"1"_s);
    // The order decides by field 900: 1 gives no frame on its words field 6, 2 gives one.
    EXPECT_EQ(CreateKwotaUSPFrame(&owner, orderCalc, field(order, 6), nullptr), nullptr);
    set(order, 900, u"2"_s);
    QWidget* orderFrame = CreateKwotaUSPFrame(&owner, orderCalc, field(order, 6), nullptr);
    EXPECT_NE(orderFrame, nullptr);
    delete orderFrame;
}

}   // namespace
