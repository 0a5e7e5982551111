/*
 * Checks the conversion between form units and device pixels, from the integer arithmetic up to
 * scalers built for real devices. TScaler holds a numerator and a denominator for each axis and
 * converts through MulDiv; vertical values can also pass through an aspect factor.
 * CreateDeviceScaler and UpdateDeviceScaler derive those fractions from a device's kind, its
 * resolution and a height percentage, which FakeDevice supplies without a real printer or screen.
 * Failed divisions show up as -1 throughout, a value that ordinary conversions can also give.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintDevice>

#include <climits>
#include <cmath>
#include <limits>

#include "formengine/UScaler.h"

namespace {
// A device that reports only its kind and resolution.
class FakeDevice : public QPaintDevice {
public:
    FakeDevice(int Type, int DpiX, int DpiY) : FType(Type), FDpiX(DpiX), FDpiY(DpiY) {}
    int devType() const override { return FType; }
    // There is no engine, so the device can be measured but not painted on.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return FDpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return FDpiY;
        default:
            return QPaintDevice::metric(Metric);
        }
    }

private:
    int FType;
    int FDpiX;
    int FDpiY;
};

QRect Edges(int Left, int Top, int Right, int Bottom)
{
    // The two-point constructor stores the corners as given, even when they are turned round.
    // Right and bottom are therefore the exact values passed in, with no width or height to
    // subtract from.
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTable : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTable, RoundsHalvesAwayFromZero)
{
    const auto& t = GetParam();
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}

// The whole product is formed before dividing: 100 * 4961 / 2100 = 236.24 gives 236, and back, 236
// * 2100 / 4961 = 99.9 gives 100. A zero divisor or a result outside 32 bits gives -1, which -1 *
// 1 / 2 also yields, so the result alone does not prove an error. INT_MIN / -1 is such an
// overflow, since 2147483648 is one more than INT_MAX.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivTable, ::testing::Values(
    MulDivCase{100, 4961, 2100, 236}, MulDivCase{236, 2100, 4961, 100}, MulDivCase{1000, 4961, 2100, 2362},
    MulDivCase{2362, 2100, 4961, 1000},
    MulDivCase{1, 1, 2, 1}, MulDivCase{3, 1, 2, 2}, MulDivCase{-1, 1, 2, -1}, MulDivCase{-3, 1, 2, -2},
    MulDivCase{5, -1, 2, -3}, MulDivCase{-5, -1, 2, 3}, MulDivCase{1, 1, 3, 0}, MulDivCase{2, 1, 3, 1},
    MulDivCase{-2, 1, 3, -1}, MulDivCase{0, 7, 3, 0},
    // the product needs 64 bits, the result does not
    MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, MulDivCase{INT_MIN, 1, 1, INT_MIN},
    MulDivCase{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, MulDivCase{2000000000, 3, 4, 1500000000},
    // zero divisor and results beyond 32 bits
    MulDivCase{5, 7, 0, -1}, MulDivCase{0, 0, 0, -1}, MulDivCase{INT_MAX, 2, 1, -1}, MulDivCase{INT_MIN, -1, 1, -1},
    MulDivCase{INT_MIN, 1, -1, -1}));

TEST(RealToInt, TruncatesAndRoundsHalvesToEvenWithinRange)
{
    // Halves go to the even neighbour here, unlike in MulDiv: 2.5 becomes 2, while MulDiv takes
    // -2.5 to -3. Values out of range stop at the nearest int limit and NaN becomes 0.
    EXPECT_EQ(TruncToInt(2.9), 2);
    EXPECT_EQ(TruncToInt(-2.9), -2);
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(3.5), 4);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(TruncToInt(1e300), INT_MAX);
    EXPECT_EQ(RoundToInt(-1e300), INT_MIN);
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::infinity()), INT_MAX);
}

TEST(TScaler, PrinterPageConvertsBothWays)
{
    // Arguments come as numerator and denominator across, then down: 4961 pixels to 2100 units,
    // 7016 to 2970. The first flag of a conversion picks the horizontal pair, the second asks for
    // the aspect step.
    TScaler s(4961, 2100, 7016, 2970);
    EXPECT_EQ(s.UnitsToDevice(100, true, false), 236);
    EXPECT_EQ(s.DeviceToUnits(236, true, false), 100);
    EXPECT_EQ(s.UnitsToDevice(1000, true, false), 2362);
    EXPECT_EQ(s.DeviceToUnits(2362, true, false), 1000);
    EXPECT_EQ(s.UnitsToDevice(2970, false, false), 7016);
    EXPECT_EQ(s.DeviceToUnits(7016, false, false), 2970);
    EXPECT_EQ(s.UnitsToDevice(-100, true, false), -236);
}

TEST(TScaler, FreshScalerIgnoresTheAspectFlag)
{
    TScaler s(3, 7, 5, 9);
    // Zero means that no aspect is set. Used as a multiplier it would turn every vertical size
    // into 0, so the step has to be skipped.
    EXPECT_EQ(s.AspectFactor(), 0.0);
    for (int v : {-1000, -7, 0, 1, 13, 999, 123456}) {
        EXPECT_EQ(s.UnitsToDevice(v, false, true), s.UnitsToDevice(v, false, false)) << v;
        EXPECT_EQ(s.DeviceToUnits(v, false, true), s.DeviceToUnits(v, false, false)) << v;
    }
}

TEST(TScaler, AspectStepTruncatesForwardRoundsBackAndSparesHorizontal)
{
    // With all fractions at 1:1 only the aspect step can change a value. The inverse factor is set
    // on its own and is not derived from the forward one: 0.5 is not the reciprocal of 1.5.
    TScaler s(1, 1, 1, 1);
    s.SetAspectFactor(1.5);
    s.SetInvAspectFactor(0.5);
    EXPECT_EQ(s.UnitsToDevice(3, false, true), 4);     // 4.5 cut
    EXPECT_EQ(s.UnitsToDevice(-3, false, true), -4);   // towards zero
    EXPECT_EQ(s.UnitsToDevice(3, false, false), 3);
    EXPECT_EQ(s.UnitsToDevice(3, true, true), 3);      // never horizontally
    EXPECT_EQ(s.DeviceToUnits(5, false, true), 2);     // 2.5 to even
    EXPECT_EQ(s.DeviceToUnits(7, false, true), 4);     // 3.5 to even
    EXPECT_EQ(s.DeviceToUnits(7, true, true), 7);

    s.SetAspectFactor(1.0);
    s.SetInvAspectFactor(1.0);
    for (int v : {-5, 0, 17}) {
        EXPECT_EQ(s.UnitsToDevice(v, false, true), v);
        EXPECT_EQ(s.DeviceToUnits(v, false, true), v);
    }
}

TEST(TScaler, PointsAndRectanglesConvertInPlaceFieldByField)
{
    TScaler s(2, 1, 3, 1);
    s.SetAspectFactor(0.5);
    s.SetInvAspectFactor(2.0);

    QPoint p(10, 10);
    // The argument is changed as well as returned: x is 10 * 2 = 20, y is 10 * 3 * 0.5 = 15. The
    // call back below therefore starts from the converted point.
    EXPECT_EQ(s.UnitsToDevicePoint(p, true), QPoint(20, 15));
    EXPECT_EQ(p, QPoint(20, 15));
    EXPECT_EQ(s.DeviceToUnitsPoint(p, true), QPoint(10, 10));

    QRect r = Edges(300, 200, 100, 50);   // turned round: stays so
    // Right and bottom are converted as coordinates, not as a width and height: 100 * 2 = 200 and
    // 50 * 3 = 150.
    const QRect device = s.UnitsToDeviceRect(r, false);
    EXPECT_EQ(device, r);
    EXPECT_EQ(r.left(), 600);
    EXPECT_EQ(r.top(), 600);
    EXPECT_EQ(r.right(), 200);
    EXPECT_EQ(r.bottom(), 150);
    s.DeviceToUnitsRect(r, false);
    EXPECT_EQ(r, Edges(300, 200, 100, 50));
}

TEST(TScaler, FactorsSavedCopyAndAssign)
{
    TScaler s(1, 2, 3, 4);
    // Factors are numbered 1 to 4: NumX, DenX, NumY, DenY. Writes to other numbers are ignored and
    // reads of them give 0. The saved copy keeps the constructor's values until SaveFactors is
    // called.
    s.SetFactor(1, 10);
    s.SetFactor(0, 99);
    s.SetFactor(5, 99);
    EXPECT_EQ(s.NumX(), 10);
    EXPECT_EQ(s.SavedFactor(1), 1);
    EXPECT_EQ(s.Factor(5), 0);
    s.SaveFactors();
    EXPECT_EQ(s.SavedFactor(1), 10);

    TScaler other(5, 6, 7, 8);
    other.SetAspectFactor(2.0);
    s.Assign(&other);
    EXPECT_EQ(s.NumX(), 5);
    EXPECT_EQ(s.DenY(), 8);
    EXPECT_EQ(s.SavedFactor(4), 4);      // saved copy not taken
    EXPECT_EQ(s.AspectFactor(), 0.0);    // nor the aspect

    TObject notAScaler;
    // A source that is not a scaler, or is null, leaves the factors as they were.
    s.Assign(&notAScaler);
    s.Assign(nullptr);
    EXPECT_EQ(s.NumX(), 5);
    EXPECT_EQ(s.DenX(), 6);
}

TEST(DeviceScaler, PrinterResolutionGivesPixelsPerTenthOfMillimetre)
{
    FakeDevice printer(QInternal::Printer, 600, 600);
    // A unit is a tenth of a millimetre, 254 to the inch, and both sides of the fraction are
    // multiplied by ten: 600 dpi gives 6000 / 2540, so 100 units are 236 pixels. A height
    // percentage of 0 counts as unscaled.
    auto s = CreateDeviceScaler(printer, true, 0);
    EXPECT_EQ(s->NumX(), 6000);
    EXPECT_EQ(s->DenX(), 2540);
    EXPECT_EQ(s->NumY(), 6000);
    EXPECT_EQ(s->DenY(), 2540);
    EXPECT_EQ(s->SavedFactor(2), 2540);
    EXPECT_EQ(s->UnitsToDevice(100, true, true), 236);
    EXPECT_EQ(s->DeviceToUnits(236, true, true), 100);
    EXPECT_EQ(s->UnitsToDevice(1000, false, true), 2362);
    EXPECT_EQ(s->AspectFactor(), 1.0);
    EXPECT_EQ(s->InvAspectFactor(), 1.0);

    // A printer keeps unequal resolutions.
    FakeDevice coarse(QInternal::Printer, 600, 1200);
    auto c = CreateDeviceScaler(coarse, false, 100);
    EXPECT_EQ(c->NumY(), 12000);
    EXPECT_EQ(c->DenY(), 2540);
    EXPECT_EQ(c->UnitsToDevice(254, false, false), 1200);

    QImage image(10, 10, QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi, so one inch, 254 units, comes to 96 pixels.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    EXPECT_EQ(CreateDeviceScaler(image, true, 100)->UnitsToDevice(254, true, true), 96);
}

TEST(DeviceScaler, HeightPercentScalesVerticalSizes)
{
    FakeDevice printer(QInternal::Printer, 600, 600);
    auto half = CreateDeviceScaler(printer, true, 50);
    // The percentage goes into the vertical denominator: 2540 * 100 / 50 = 5080, and 1000 * 6000 /
    // 5080 = 1181. The horizontal pair is untouched.
    EXPECT_EQ(half->DenY(), 5080);
    EXPECT_EQ(half->UnitsToDevice(1000, false, true), 1181);
    EXPECT_EQ(half->DenX(), 2540);
    // Non-positive or non-numeric percentages from settings count as unscaled.
    for (double odd : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CreateDeviceScaler(printer, true, odd)->DenY(), 2540) << odd;
}

TEST(DeviceScaler, RasterDisplayTakesTheLowerDensityOnBothAxes)
{
    FakeDevice tall(QInternal::Image, 96, 192);
    auto s = CreateDeviceScaler(tall, true, 100);
    // The denser axis keeps its own numerator and gets a larger denominator: 2540 * 192 / 96 =
    // 5080, and 1920 / 5080 equals the 960 / 2540 of the other axis. Printers are exempt, as the
    // unequal resolutions above show.
    EXPECT_EQ(s->NumY(), 1920);
    EXPECT_EQ(s->DenY(), 5080);
    EXPECT_EQ(s->UnitsToDevice(1000, false, true), s->UnitsToDevice(1000, true, true));

    FakeDevice wide(QInternal::Widget, 192, 96);
    auto w = CreateDeviceScaler(wide, true, 100);
    EXPECT_EQ(w->NumX(), 1920);
    EXPECT_EQ(w->DenX(), 5080);
    EXPECT_EQ(w->UnitsToDevice(1000, false, true), w->UnitsToDevice(1000, true, true));
}

TEST(DeviceScaler, UpdateRoundsDenominatorsAndKeepsTheSavedCopy)
{
    FakeDevice printer(QInternal::Printer, 600, 600);
    auto s = CreateDeviceScaler(printer, true, 30);
    EXPECT_EQ(s->DenY(), 8466);   // 8466.67 cut
    s->SetFactor(1, 1234);        // zoomed by its owner

    FakeDevice other(QInternal::Printer, 300, 300);
    // Updating recomputes the current factors, so the zoomed 1234 is overwritten, but the saved
    // ones stay as created. It also rounds where creation cuts: 254000 / 30 = 8466.67 is 8467 here
    // and 8466 there.
    UpdateDeviceScaler(s.get(), other, false, 30);
    EXPECT_EQ(s->NumX(), 3000);
    EXPECT_EQ(s->DenY(), 8467);   // rounded
    EXPECT_EQ(s->SavedFactor(1), 6000);
    EXPECT_EQ(s->SavedFactor(4), 8466);
    EXPECT_EQ(s->AspectX(), 1);

    // A null scaler is accepted and ignored.
    UpdateDeviceScaler(nullptr, other, true, 100);
}

TEST(DeviceScaler, ZeroAndAbsurdDevicesDoNotBreakConversions)
{
    TScaler zero(0, 0, 0, 0);
    // A zero denominator reaches MulDiv as its divisor and gives -1; converting back divides by
    // the numerator, so a zero there does the same.
    EXPECT_EQ(zero.UnitsToDevice(100, true, true), -1);
    EXPECT_EQ(zero.DeviceToUnits(100, false, true), -1);
    QRect r = Edges(1, 2, 3, 4);
    EXPECT_EQ(zero.UnitsToDeviceRect(r, true), Edges(-1, -1, -1, -1));

    FakeDevice blind(QInternal::Image, 0, 0);
    auto b = CreateDeviceScaler(blind, true, 100);
    EXPECT_EQ(b->NumX(), 0);
    // With 0 dpi only the numerator is zero, so this direction gives a plain 0 and the way back
    // gives -1. The denominator must stay non-zero even though both densities are 0.
    EXPECT_EQ(b->UnitsToDevice(500, true, true), 0);
    EXPECT_EQ(b->DeviceToUnits(500, true, true), -1);

    FakeDevice huge(QInternal::Printer, INT_MAX, INT_MAX);
    auto h = CreateDeviceScaler(huge, true, 1e-300);
    // Ten times INT_MAX does not fit an int, so the numerator stops at the limit, as does the
    // denominator blown up by the tiny percentage. Vertically the two cancel out, and 1 unit stays
    // 1 pixel.
    EXPECT_EQ(h->NumX(), INT_MAX);
    EXPECT_EQ(h->DenY(), INT_MAX);
    EXPECT_EQ(h->UnitsToDevice(INT_MAX, true, true), -1);   // beyond 32 bits
    EXPECT_EQ(h->UnitsToDevice(1, false, true), 1);
}
} // namespace
