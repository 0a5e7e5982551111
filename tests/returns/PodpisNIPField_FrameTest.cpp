/*
 * Exercises the NIP-3 and NIP-1 signature frames through their check boxes. Each test registers
 * the attachment modules, makes a TAttachmentHost that supplies the calculation, data and fields,
 * and has the fixture open a frame on one of those fields with the stub as its editing side. A key
 * press on a box travels through the frame into the fields, and ticked() asks the calculation for
 * the result, so the assertions cover what was stored and not just what the box shows.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulField.h"
#include "returns/PodpisNIPField_Frame.h"
#include "UAttachmentHost.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

namespace {

// The editing side as the frames see it, with nothing read-only.
class TStubHost : public TFormulFrameHost {
public:
    // The frame gets its calculation and field through Create, so this host has no document to
    // offer.
    TFormulData* FormulData() override { return nullptr; }
    bool Tabs() override { return true; }
    void SetTabs(bool) override {}
    bool TabResult() override { return false; }
    bool EnterTab() override { return false; }
    bool MayEdit() override { return true; }
    bool FieldReadOnly(TFormulField*, bool) override { return false; }
    void SetStoringFrameValues(bool) override {}
    void DoChange() override {}
    void DoChangeValue() override { ++Changes; }
    std::uint16_t GetToolbarButtons(TFormulField*) override { return 0; }
    void ExecToolbarButton(QObject*, int, TFormulField*) override {}
    bool StopEdit() override { return true; }
    TFormulField* GetEditedField() override { return nullptr; }
    TFormulField* GetCurrentField() override { return nullptr; }
    void UpdateEditorBounds() override {}
    bool IsMultiLineEdit() override { return false; }
    bool HasEditor() override { return false; }
    void SetEditorCurrentField(TFormulField*) override {}
    bool StoreValue(TFormulField*, const QVariant&, QWidget*) override { return true; }
    QRect EditorFieldRect() override { return {}; }
    int Changes = 0;
};

struct SignatureFrame : ::testing::Test {
    QWidget owner;
    TStubHost stub;

    template <class T>
    T* open(TAttachmentHost& Host, int FieldNo)
    {
        owner.resize(600, 400);
        // A child widget becomes visible only once its window is shown, so the owner is shown
        // before the frame.
        owner.show();
        auto* frame = TFrame_FormulField::Create<T>(&owner, Host.Calc(), TAttachmentHost::Field(Host.Data(), FieldNo),
                                                    QRect(10, 10, 100, 20), static_cast<TFormulFrameHost*>(&stub));
        frame->show();
        return frame;
    }
    // Ticked or unticked from the keyboard, as the user does.
    static void press(QCheckBox* Box)
    {
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_Space);
    }
    // Option 1 is the value that means chosen here, the same one that Check(205, 1) stores in the
    // NIP-1 test.
    static bool ticked(TAttachmentHost& Host, int FieldNo) { return Host.Calc()->IsOptionSet(FieldNo, {1}); }
};

// The NIP-3 frame, opened from any of its fields, stores who signs in 106 (the applicant)
// and 105 (a representative); the two exclude each other and unticking empties both.
TEST_F(SignatureFrame, Nip3FrameStoresTheSigner)
{
    RegisterAttachmentModules();
    // The outcome must not depend on the starting field: opened from 167, the frame still shows 66
    // and stores in 105 and 106. A new host for each pass keeps earlier ticks out.
    for (int from : {66, 105, 106, 167}) {
        TAttachmentHost host(u"NIP3_4"_s, u"NIP3"_s);
        ASSERT_NE(host.Calc(), nullptr);
        auto* frame = open<TFrame_PodpisNIP3Field>(host, from);
        EXPECT_EQ(frame->Label1->text(), u"66. Podpis (i pieczątka):"_s);
        press(frame->c_s);
        EXPECT_TRUE(ticked(host, 106)) << from;
        EXPECT_FALSE(ticked(host, 105));
        press(frame->c_or);
        EXPECT_TRUE(ticked(host, 105)) << from;
        EXPECT_FALSE(ticked(host, 106)) << "the representative replaces the applicant";
        EXPECT_FALSE(frame->c_s->isChecked());
        // The field that lost its tick holds an empty text, not a stored zero.
        EXPECT_EQ(host.Text(106), QString());
        press(frame->c_or);
        EXPECT_FALSE(ticked(host, 105));
        EXPECT_FALSE(ticked(host, 106)) << "nothing ticked, both empty";
        // The frame was handed the calculation and a field of this pass's host, which is destroyed
        // at the closing brace, so the frame goes first.
        delete frame;
    }
}

// The NIP-1 frame shows its own position and reads what is stored.
TEST_F(SignatureFrame, Nip1FrameShowsPosition130AndLoadsTheStoredSigner)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIP1_4"_s, u"NIP1"_s);
    ASSERT_NE(host.Calc(), nullptr);
    // Stored before the frame is opened, because the test is about loading: 205 must come up as
    // c_or ticked, and pressing c_s must then move the choice to 206.
    host.Check(205, 1);
    auto* frame = open<TFrame_PodpisNIP1Field>(host, 130);
    EXPECT_EQ(frame->Label1->text(), u"130. Podpis (i pieczątka):"_s);
    EXPECT_TRUE(frame->c_or->isChecked());
    EXPECT_FALSE(frame->c_s->isChecked());
    press(frame->c_s);
    EXPECT_TRUE(ticked(host, 206));
    EXPECT_FALSE(ticked(host, 205));
    delete frame;
}

}   // namespace
