#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// A check box whose box is as large as the control is high, so that it scales
// with the page.
class TSizeCheckBox : public QWidget {
    Q_OBJECT
public:
    enum : int { dsPlain = 0, dsInactive = 0x100, dsChecked = 0x400 };

    explicit TSizeCheckBox(QWidget* Parent = nullptr);

    bool Checked() const { return FChecked; }
    // Fires no click.
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    Qt::AlignmentFlag Alignment() const { return FAlignment; }
    void SetAlignment(Qt::AlignmentFlag Value);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    // The name becomes the caption too.
    void SetName(const QString& Value);
    int DrawState() const { return FDrawState; }
    // Where the box is drawn.
    QRect BoxRect() const;

    // Toggles when enabled, then reports the click.
    virtual void Click();

    std::function<void(TSizeCheckBox* Sender)> OnClick;
    std::function<void(TSizeCheckBox* Sender, QMouseEvent* Event)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void DoClick();

    int FDrawState = dsPlain;
    bool FChecked = false;
    bool FEnabled = true;
    QColor FColor;
    QString FCaption;
    Qt::AlignmentFlag FAlignment = Qt::AlignRight;
    int FGroupIndex = 0;
    bool FPressed = false;
};
