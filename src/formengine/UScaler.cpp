/*
 * Converts between definition units of 0.1 mm and device pixels, using one integer ratio per axis.
 * CreateDeviceScaler and UpdateDeviceScaler read a device's resolution into TDeviceCaps, derive
 * the four factors from it and set the aspect fields. The public conversions then pass each
 * coordinate through ToDevice or ToUnits, which rest on MulDiv. The saved factors are a separate
 * copy that the conversions never read.
 */
#include "formengine/UScaler.h"

#include <QPaintDevice>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(Number) * Numerator;
    // Magnitudes are taken in unsigned arithmetic, where negating even the lowest integer is well
    // defined. The sign is worked out separately and put back at the end, which makes halves round
    // away from zero: 7 × 1 / 2 gives (14 + 2) / 4 = 4, and -7 gives -4.
    const std::uint64_t absProduct = product < 0 ? std::uint64_t(0) - std::uint64_t(product) : std::uint64_t(product);
    const std::uint64_t absDen = Denominator < 0 ? std::uint64_t(0) - std::uint64_t(std::int64_t(Denominator))
                                                 : std::uint64_t(Denominator);
    // |product| <= 2^62, so twice it still fits: (2p + d) / 2d is p / d with halves up.
    const std::uint64_t quotient = (2 * absProduct + absDen) / (2 * absDen);
    const bool negative = (product < 0) != (Denominator < 0);
    // The negative side reaches one further, since -2147483648 fits an int and 2147483648 does
    // not. A result of -1 can also be a true quotient, so callers cannot tell failure from the
    // value alone.
    if (negative ? quotient > std::uint64_t(INT_MAX) + 1 : quotient > std::uint64_t(INT_MAX))
        return -1;
    return negative ? int(-std::int64_t(quotient)) : int(quotient);
}

namespace {
// The limits are tested before the cast because converting an out-of-range or NaN double to int is
// undefined in C++.
int SaturateToInt(double Value)
{
    if (std::isnan(Value))
        return 0;
    if (Value >= double(INT_MAX))
        return INT_MAX;
    if (Value <= double(INT_MIN))
        return INT_MIN;
    return int(Value);
}
} // namespace

int TruncToInt(double Value)
{
    return SaturateToInt(std::trunc(Value));
}

int RoundToInt(double Value)
{
    return SaturateToInt(std::nearbyint(Value));   // the default rounding mode: halves to even
}

// --- TScaler -----------------------------------------------------------------

TScaler::TScaler(int NumX, int DenX, int NumY, int DenY)
{
    // Saving right after the factors are set makes the starting ratio the base that SavedFactor
    // reports, until SaveFactors is called again.
    SetFactor(1, NumX);
    SetFactor(2, DenX);
    SetFactor(3, NumY);
    SetFactor(4, DenY);
    SaveFactors();
}

void TScaler::Assign(const TObject* Source)
{
    // The cast gives null both for a null Source and for an object of another type, so either
    // leaves this scaler unchanged.
    const auto* other = dynamic_cast<const TScaler*>(Source);
    if (!other)
        return;
    for (int i = 1; i <= 4; ++i)
        SetFactor(i, other->Factor(i));
}

void TScaler::SetFactor(int Index, int Value)
{
    if (Index >= 1 && Index <= 4)
        FFactors[std::size_t(Index - 1)] = Value;
}

int TScaler::Factor(int Index) const
{
    return Index >= 1 && Index <= 4 ? FFactors[std::size_t(Index - 1)] : 0;
}

void TScaler::SaveFactors()
{
    FSaved = FFactors;
}

int TScaler::SavedFactor(int Index) const
{
    return Index >= 1 && Index <= 4 ? FSaved[std::size_t(Index - 1)] : 0;
}

int TScaler::ToDevice(int Value, bool Horizontal, bool UseAspect) const
{
    if (Horizontal)
        return MulDiv(Value, NumX(), DenX());
    // The ratio is rounded to a whole number first and the aspect step works on that result, so
    // the two roundings follow one another. A factor of 0, the value in a new scaler, switches the
    // step off.
    const int result = MulDiv(Value, NumY(), DenY());
    return UseAspect && FAspectFactor != 0 ? TruncToInt(result * FAspectFactor) : result;
}

int TScaler::ToUnits(int Value, bool Horizontal, bool UseAspect) const
{
    if (Horizontal)
        return MulDiv(Value, DenX(), NumX());
    const int result = MulDiv(Value, DenY(), NumY());
    // The test looks at FAspectFactor but the product uses FInvAspectFactor, so both must be set
    // together; setting only the first would turn vertical results into 0.
    return UseAspect && FAspectFactor != 0 ? RoundToInt(result * FInvAspectFactor) : result;
}

QPoint TScaler::ConvertPoint(QPoint& P, bool UseAspect, TConvert Convert) const
{
    // Both coordinates are converted from the old P before it is overwritten. Convert selects the
    // direction, so points and rectangles share one routine for both ways.
    P = QPoint((this->*Convert)(P.x(), true, UseAspect), (this->*Convert)(P.y(), false, UseAspect));
    return P;
}

QRect TScaler::ConvertRect(QRect& R, bool UseAspect, TConvert Convert) const
{
    R.setCoords((this->*Convert)(R.left(), true, UseAspect), (this->*Convert)(R.top(), false, UseAspect),
                (this->*Convert)(R.right(), true, UseAspect), (this->*Convert)(R.bottom(), false, UseAspect));
    return R;
}

int TScaler::UnitsToDevice(int Value, bool Horizontal, bool UseAspect) const
{
    return ToDevice(Value, Horizontal, UseAspect);
}

QPoint TScaler::UnitsToDevicePoint(QPoint& P, bool UseAspect) const
{
    return ConvertPoint(P, UseAspect, &TScaler::ToDevice);
}

QRect TScaler::UnitsToDeviceRect(QRect& R, bool UseAspect) const
{
    return ConvertRect(R, UseAspect, &TScaler::ToDevice);
}

int TScaler::DeviceToUnits(int Value, bool Horizontal, bool UseAspect) const
{
    return ToUnits(Value, Horizontal, UseAspect);
}

QPoint TScaler::DeviceToUnitsPoint(QPoint& P, bool UseAspect) const
{
    return ConvertPoint(P, UseAspect, &TScaler::ToUnits);
}

QRect TScaler::DeviceToUnitsRect(QRect& R, bool UseAspect) const
{
    return ConvertRect(R, UseAspect, &TScaler::ToUnits);
}

// --- Device scalers ----------------------------------------------------------

namespace {
// The measures of a device the factors are made from.
struct TDeviceCaps {
    int HorzSize = 0;   // mm
    int VertSize = 0;
    int HorzRes = 0;    // pixels
    int VertRes = 0;
    int AspectX = 1;
    int AspectY = 1;
};

// The device's own size changes with a window's size and, for screens, reports
// whatever the monitor claims; the logical resolution is what text and lines are
// sized by, so the device is taken as 254 mm at that resolution.
TDeviceCaps ReadDeviceCaps(const QPaintDevice& DC)
{
    constexpr int VirtualSizeMM = 254;
    TDeviceCaps caps;
    caps.HorzSize = VirtualSizeMM;
    caps.VertSize = VirtualSizeMM;
    // Ten inches at the logical resolution: 96 dpi gives 960 pixels over 254 mm.
    caps.HorzRes = TruncToInt(double(DC.logicalDpiX()) * 10);
    caps.VertRes = TruncToInt(double(DC.logicalDpiY()) * 10);

    const int type = DC.devType();
    // Printers, pictures and unknown devices keep a separate density for each axis; the levelling
    // below is for the other device types.
    const bool rasterDisplay = type != QInternal::Printer && type != QInternal::Picture && type != QInternal::UnknownDevice;
    if (rasterDisplay && caps.AspectX == caps.AspectY && caps.HorzSize > 0 && caps.VertSize > 0 && caps.HorzRes > 0
        && caps.VertRes > 0) {
        const double h = double(caps.HorzRes) / caps.HorzSize;
        const double v = double(caps.VertRes) / caps.VertSize;
        // The denser axis gets a larger nominal size until its pixels per millimetre match the
        // other's. With 96 dpi across and 192 down, 1920 pixels at 960 / 254 per mm give 508 mm,
        // so both axes end at the same ratio. Equal densities leave 254 as it is.
        if (v >= h)
            caps.VertSize = RoundToInt(caps.VertRes / h);
        else
            caps.HorzSize = RoundToInt(caps.HorzRes / v);
    }
    return caps;
}

double EffectiveHeightPercent(double HeightPercent)
{
    // 0 is the documented "unscaled"; a negative or non-numeric value from the
    // settings would mirror or break every page, so it counts the same.
    return std::isfinite(HeightPercent) && HeightPercent > 0 ? HeightPercent : 100;
}

double HorzDenominator(const TDeviceCaps& Caps)
{
    // Millimetres to tenths: 254 mm becomes 2540 units. With 960 pixels as numerator, 254 units
    // convert to 96 pixels, one inch at 96 dpi.
    return double(Caps.HorzSize) * 100 / 10;
}

double VertDenominator(const TDeviceCaps& Caps, double HeightPercent)
{
    // The percentage acts on the denominator, so it works inversely: 50 doubles 2540 to 5080 and
    // vertical sizes come out half as large.
    return 100 / EffectiveHeightPercent(HeightPercent) * (double(Caps.VertSize) * 100 / 10);
}

void ApplyAspect(TScaler& Scaler, const TDeviceCaps& Caps, bool UseAspect)
{
    if (UseAspect) {
        Scaler.SetAspectX(Caps.AspectX);
        Scaler.SetAspectY(Caps.AspectY);
        // Guards both divisions below; the two factors are reciprocals, so the inverse conversion
        // undoes the forward one apart from rounding.
        const bool known = Caps.AspectX != 0 && Caps.AspectY != 0;
        Scaler.SetAspectFactor(known ? double(Caps.AspectY) / Caps.AspectX : 1.0);
        Scaler.SetInvAspectFactor(known ? double(Caps.AspectX) / Caps.AspectY : 1.0);
    } else {
        Scaler.SetAspectX(1);
        Scaler.SetAspectY(1);
        Scaler.SetAspectFactor(1.0);
        Scaler.SetInvAspectFactor(1.0);
    }
}
} // namespace

std::unique_ptr<TScaler> CreateDeviceScaler(const QPaintDevice& DC, bool UseAspect, double HeightPercent)
{
    const TDeviceCaps caps = ReadDeviceCaps(DC);
    // Truncation here and rounding in UpdateDeviceScaler can differ by one: at 30 percent the
    // vertical denominator is 8466.67, giving 8466 here and 8467 there.
    auto scaler = std::make_unique<TScaler>(caps.HorzRes, TruncToInt(HorzDenominator(caps)), caps.VertRes,
                                            TruncToInt(VertDenominator(caps, HeightPercent)));
    ApplyAspect(*scaler, caps, UseAspect);
    return scaler;
}

void UpdateDeviceScaler(TScaler* Scaler, const QPaintDevice& DC, bool UseAspect, double HeightPercent)
{
    if (!Scaler)
        return;
    const TDeviceCaps caps = ReadDeviceCaps(DC);
    // Overwrites the current factors, including a zoom put into them, without calling SaveFactors,
    // so SavedFactor still returns the earlier base.
    Scaler->SetFactor(1, caps.HorzRes);
    Scaler->SetFactor(2, RoundToInt(HorzDenominator(caps)));
    Scaler->SetFactor(3, caps.VertRes);
    Scaler->SetFactor(4, RoundToInt(VertDenominator(caps, HeightPercent)));
    ApplyAspect(*Scaler, caps, UseAspect);
}
