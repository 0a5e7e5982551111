#pragma once
#include <QLineEdit>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <cstdint>

class QTimer;
class TSpinFloatEdit;

enum TSpinButtonAlign { sba_Left, sba_Right };

// The inner edit: hands keys, focus, wheel, cut and paste to its owner.
class TSFEEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSFEEdit(TSpinFloatEdit* Owner);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    TSpinFloatEdit* FOwner;
};

// The two halves that step the value up and down, repeating while held.
class TSFEButton : public QWidget {
    Q_OBJECT
public:
    explicit TSFEButton(TSpinFloatEdit* Owner);

    QRect UpRect, DownRect;
    bool Vertical = true;
    bool Released = false;

    // The figure inside a half W pixels wide (frame excluded): the long bar
    // runs from A to A + S, the thin one from B to B + T.
    static void FigureMetrics(int W, int& A, int& S, int& B, int& T);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void PaintHalf(class QPainter& P, const QRect& R, bool Pressed, bool Plus);
    TSpinFloatEdit* FOwner;
};

// An edit of a floating value between an optional fixed prefix and suffix,
// with a spin button. Numbers are shown and read with "," as the decimal
// separator and a blank between thousands, whatever the process locale.
class TSpinFloatEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValueVariant WRITE SetValueVariant)
    Q_PROPERTY(double Increment READ GetIncrement WRITE SetIncrement)
    Q_PROPERTY(double MaxIncrement READ GetMaxIncrement WRITE SetMaxIncrement)
    Q_PROPERTY(double Min READ GetMinD WRITE SetMinD)
    Q_PROPERTY(double Max READ GetMaxD WRITE SetMaxD)
    Q_PROPERTY(int Decimal READ GetDecimal WRITE SetDecimal)
    Q_PROPERTY(bool ThousandSep READ GetThousandSep WRITE SetThousandSep)
    Q_PROPERTY(QString Prefix READ GetPrefix WRITE SetPrefix)
    Q_PROPERTY(QString Suffix READ GetSuffix WRITE SetSuffix)
    Q_PROPERTY(int RepeatStartTime READ GetRepeatStartTime WRITE SetRepeatStartTime)
    Q_PROPERTY(int RepeatTime READ GetRepeatTime WRITE SetRepeatTime)
    Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoSelect READ GetAutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int ButtonMinHeight READ GetButtonMinHeight WRITE SetButtonMinHeight)
public:
    static constexpr QChar DecimalSeparator = u',';
    static constexpr QChar ThousandSeparator = u' ';

    explicit TSpinFloatEdit(QWidget* AOwner = nullptr);
    ~TSpinFloatEdit() override;

    long double Value() const { return FValue; }
    void SetValue(long double X);
    QVariant GetValueVariant() const { return double(FValue); }
    void SetValueVariant(const QVariant& V) { SetValue(V.toDouble()); }

    double GetIncrement() const { return double(Increment); }
    void SetIncrement(double V) { Increment = V; }
    double GetMaxIncrement() const { return double(MaxIncrement); }
    void SetMaxIncrement(double V) { MaxIncrement = V; }
    void SetMin(long double X);
    void SetMax(long double X);
    double GetMinD() const { return double(FMin); }
    double GetMaxD() const { return double(FMax); }
    void SetMinD(double X) { SetMin(X); }
    void SetMaxD(double X) { SetMax(X); }
    int GetDecimal() const { return FDecimal; }
    void SetDecimal(int V);
    bool GetThousandSep() const { return FThousandSep; }
    void SetThousandSep(bool V);
    const QString& GetPrefix() const { return FPrefix; }
    void SetPrefix(const QString& V);
    const QString& GetSuffix() const { return FSuffix; }
    void SetSuffix(const QString& V);
    int GetRepeatStartTime() const { return RepeatStartTime; }
    void SetRepeatStartTime(int V) { RepeatStartTime = V; }
    int GetRepeatTime() const { return RepeatTime; }
    void SetRepeatTime(int V) { RepeatTime = V; }
    void SetButtonAlign(TSpinButtonAlign V);
    int GetButtonMinHeight() const { return FButtonMinHeight; }
    void SetButtonMinHeight(int V);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool V) { FAutoSelect = V; }
    bool GetReadOnly() const;
    void SetReadOnly(bool V);

    void StepBy(long double Delta);
    // Throws EQORError for a text that is no number; an empty text is 0.
    static long double ParseNumber(const QString& Text);
    QString FormatValue(long double X) const;

    // --- spinning (the button and the repeat timer drive these) ---
    void StartSpin(bool Up);
    void StopSpin();
    void SpinTimer();
    void PauseSpin(bool Paused);
    int SpinState() const { return FSpinState; }
    QTimer* Timer() const { return FTimer; }

    TSFEEdit* Edit() const { return FEdit; }
    TSFEButton* Button() const { return FButton; }

    long double Increment = 1;
    long double MaxIncrement = 5;
    int RepeatStartTime = 500;
    int RepeatTime = 100;

Q_SIGNALS:
    void OnChange();

protected:
    virtual void Change();
    void resizeEvent(QResizeEvent* Event) override;

private:
    friend class TSFEEdit;
    friend class TSFEButton;

    void UpdateText();
    void LayoutButton();
    void AdjustSize();
    void ClampSelection();
    QString NumberPart() const;
    int SelStart() const;
    int SelEnd() const;
    // The inner edit's handlers; true when the key was taken or refused.
    bool EditKey(QKeyEvent* Event);
    bool KeyPressChar(QChar Ch);
    bool KeyDownDelete(bool Shift);
    void EditEntered();
    void EditLeft();
    void Wheel(bool Down, bool Ctrl);
    void Cut();
    void Paste();
    void SetTextInternally(const QString& Text, int Caret);
    void TextChanged();

    QTimer* FTimer = nullptr;
    int FSpinState = 0;
    int InternalText = 0;
    TSFEEdit* FEdit = nullptr;
    TSFEButton* FButton = nullptr;
    bool FAutoSize = true;
    bool FAutoSelect = true;
    long double FValue = 0;
    long double FMin = 0;
    long double FMax = 0;
    int FDecimal = 2;
    bool FThousandSep = false;
    QString FPrefix;
    QString FSuffix;
    TSpinButtonAlign FButtonAlign = sba_Right;
    int FButtonMinHeight = 7;
};
