#pragma once
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

#include "foundation/TStringList.h"

class QPaintDevice;

// Number × Numerator / Denominator through a 64-bit product, rounded to the
// nearest integer with halves away from zero. -1 when Denominator is 0 or the
// result does not fit 32 bits, as the platform's routine of that name did.
int MulDiv(int Number, int Numerator, int Denominator);

// Real to integer for coordinates and sizes: towards zero, and to the nearest with
// halves to even. Values beyond the integer range give its end; NaN gives 0.
int TruncToInt(double Value);
int RoundToInt(double Value);

// Definition units (0.1 mm) <-> device pixels, one integer ratio per axis plus an
// optional vertical aspect correction.
//
// Rectangles are QRects whose coordinates carry the four edges as stored:
// left(), top(), right(), bottom() are the edges converted one by one. They are
// never normalised, so build them with QRect(QPoint(Left, Top), QPoint(Right, Bottom))
// and read the edges, not width() or height().
class TScaler : public TObject {
public:
    TScaler(int NumX, int DenX, int NumY, int DenY);

    // Copies the four current factors of another scaler; the saved copy and the
    // aspect fields stay. Anything else is ignored.
    void Assign(const TObject* Source);

    // 1 = NumX, 2 = DenX, 3 = NumY, 4 = DenY; other indexes are ignored.
    void SetFactor(int Index, int Value);
    int Factor(int Index) const;        // 0 for other indexes
    // The copy taken by SaveFactors: the unzoomed base the page panel zooms from.
    void SaveFactors();
    int SavedFactor(int Index) const;   // 0 for other indexes

    int NumX() const { return FFactors[0]; }
    int DenX() const { return FFactors[1]; }
    int NumY() const { return FFactors[2]; }
    int DenY() const { return FFactors[3]; }

    void SetAspectFactor(double Value) { FAspectFactor = Value; }
    void SetAspectX(int Value) { FAspectX = Value; }
    void SetAspectY(int Value) { FAspectY = Value; }
    void SetInvAspectFactor(double Value) { FInvAspectFactor = Value; }
    double AspectFactor() const { return FAspectFactor; }   // 0: never corrected
    int AspectX() const { return FAspectX; }
    int AspectY() const { return FAspectY; }
    double InvAspectFactor() const { return FInvAspectFactor; }

    // Forward conversions truncate their aspect step; horizontal values never get one.
    int UnitsToDevice(int Value, bool Horizontal, bool UseAspect) const;
    QPoint UnitsToDevicePoint(QPoint& P, bool UseAspect) const;   // in place, returns the copy
    QRect UnitsToDeviceRect(QRect& R, bool UseAspect) const;
    // Inverse conversions round their aspect step (halves to even).
    int DeviceToUnits(int Value, bool Horizontal, bool UseAspect) const;
    QPoint DeviceToUnitsPoint(QPoint& P, bool UseAspect) const;
    QRect DeviceToUnitsRect(QRect& R, bool UseAspect) const;

private:
    using TConvert = int (TScaler::*)(int, bool, bool) const;
    int ToDevice(int Value, bool Horizontal, bool UseAspect) const;
    int ToUnits(int Value, bool Horizontal, bool UseAspect) const;
    QPoint ConvertPoint(QPoint& P, bool UseAspect, TConvert Convert) const;
    QRect ConvertRect(QRect& R, bool UseAspect, TConvert Convert) const;

    std::array<int, 4> FFactors{};
    std::array<int, 4> FSaved{};
    double FAspectFactor = 0;
    int FAspectY = 0;
    int FAspectX = 0;
    double FInvAspectFactor = 0;
};

// A scaler for the device. The device is read through its logical resolution:
// it counts as ten inches (254 mm) of logicalDpi × 10 pixels on each axis, so the
// factors are pixels per 0.1 mm at that resolution whatever the device's current
// size. Screens, images and pixmaps are raster displays: the denser axis is
// brought down to the other. Pixels are square for the aspect step: the density
// of each axis is already in its own factors. HeightPercent 0 (or not a positive
// number) is 100; below 100 shrinks vertical sizes, above stretches them.
std::unique_ptr<TScaler> CreateDeviceScaler(const QPaintDevice& DC, bool UseAspect, double HeightPercent);
// The same factors into an existing scaler (nothing for nullptr): denominators
// rounded rather than truncated, the saved copy left as it was.
void UpdateDeviceScaler(TScaler* Scaler, const QPaintDevice& DC, bool UseAspect, double HeightPercent);
