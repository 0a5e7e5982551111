#pragma once
#include <span>

// What the pages of the new-return wizard are built from. The taxpayer's layout serves the
// taxpayer-alone and single-parent pages and, with the suffixes "_op" and "_om", both tabs of
// the spouses-separately page; the joint layout names its own components. Names are given
// without their kind prefix ("PITO36" is the button b_PITO36 and "IlePITO36" the count
// field e_IlePITO36).
namespace wizardtable {

struct TGroup {
    int Number = 0;                  // 0 is the joint page's group of extra returns
    const char16_t* Caption = nullptr;     // with its "&" mnemonic
    const char16_t* JointCaption = nullptr;   // null: as Caption
    const char16_t* Name = nullptr;        // on the taxpayer's page; the husband's adds "_op"
    const char16_t* WifeName = nullptr;    // on the wife's tab, where the names are irregular
    const char16_t* JointName = nullptr;   // null: not on the joint page
    const char16_t* SeparateNote = nullptr;   // a heading on both tabs of the separate page, or null
};

// Where a row appears on the joint page.
enum class TJoint { None, Shared, Person };

struct TRow {
    int Group = 0;
    // Taxpayer's layout; null Name: the row is on the joint page only.
    const char16_t* Name = nullptr;
    const char16_t* Caption = nullptr;
    const char16_t* Description = nullptr;   // label beside the button (HTML); null: none
    const char16_t* Count = nullptr;         // count field; rows naming the same one share it
    int Max = 0;
    const char16_t* Info = nullptr;          // information label of the count; the same text on
                                   // adjoining rows is one shared label
    const char16_t* HelpName = nullptr;      // help button (the joint page and the tabs add their suffix)
    const char16_t* HelpSymbol = nullptr;
    bool SameLine = false;                 // laid out after the row before it
    const char16_t* LineNote = nullptr;      // label after the line, enabled while any of its buttons is
    const char16_t* Format = nullptr;        // print-format box of the payment button
    const char16_t* Hint = nullptr;          // hint of the button
    // Joint layout: the shared name in JointP, or the taxpayer's and the spouse's.
    TJoint Joint = TJoint::None;
    const char16_t* JointP = nullptr;
    const char16_t* JointM = nullptr;
    const char16_t* JointCountP = nullptr;
    const char16_t* JointCountM = nullptr;
    const char16_t* JointDescription = nullptr;   // null: as Description
    const char16_t* JointHelpName = nullptr;      // null: HelpName with "_w"
};

struct TReturn {
    const char16_t* Name = nullptr;
    const char16_t* Caption = nullptr;
    const char16_t* Hint = nullptr;    // the label beside the button
    int Row = 0;
    int Column = 0;
    const char16_t* HelpName = nullptr;   // null: no help button of its own
    const char16_t* HelpSymbol = nullptr;
};

std::span<const TGroup> Groups();
std::span<const TRow> Rows();
// The taxpayer's return panel; the joint page has PIT 36 and PIT 37 of it, with "_w".
std::span<const TReturn> Returns();

// Texts of the pages.
extern const char16_t* const AloneHeading;
extern const char16_t* const HusbandHeading;
extern const char16_t* const WifeHeading;
extern const char16_t* const JointHeading;
extern const char16_t* const JointOtherReturnsHeading;
extern const char16_t* const JointAttachmentsHeading;
extern const char16_t* const TaxpayerReturnsHeading;
extern const char16_t* const SpouseReturnsHeading;
extern const char16_t* const TaxpayerAttachmentsHeading;
extern const char16_t* const SpouseAttachmentsHeading;
extern const char16_t* const HusbandTab;
extern const char16_t* const WifeTab;
extern const char16_t* const Step1;
extern const char16_t* const Step2;
extern const char16_t* const Step3;
extern const char16_t* const Step3Husband;
extern const char16_t* const ChangeLaterNote;
extern const char16_t* const CountLabel;
extern const char16_t* const FormatLabel;
extern const char16_t* const FormatHint;
extern const char16_t* const FormatItems[3];
extern const char16_t* const Nip3MoreLabel;
extern const char16_t* const Check6a;
extern const char16_t* const CheckSeparation;
extern const char16_t* const CheckSeparationHint;
extern const char16_t* const SeparationCaption;
extern const char16_t* const SeparationText;
extern const char16_t* const Nip1Label;
extern const char16_t* const Nip1LabelSingleParent;
extern const char16_t* const Nip3Label;
extern const char16_t* const Nip3LabelSingleParent;
}
