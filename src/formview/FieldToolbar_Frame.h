#pragma once
#include <QFrame>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>

class QAbstractButton;
class TFormulField;

// Tool-bar buttons by tag: bit (1 << n) stands for the button whose tag is n.
using TToolbarButtons = std::uint16_t;

enum : int {
    tbFieldFunction = 1,
    tbHelp = 2,
    tbCalendar = 3,
    tbSelectList = 4,
    tbFieldLock = 5,
    tbAdder = 6,
    tbNote = 7,
};

constexpr TToolbarButtons ToolbarButton(int Tag)
{
    return Tag >= 0 && Tag <= 15 ? TToolbarButtons(1u << Tag) : TToolbarButtons(0);
}

constexpr bool HasToolbarButton(TToolbarButtons Set, int Tag)
{
    return (Set & ToolbarButton(Tag)) != 0;
}

class TFrame_FieldToolbar;
using TFieldToolbarClickEvent = std::function<void(TFrame_FieldToolbar* Sender, int Tag)>;

// The strip of small buttons under an edited field: shows exactly the buttons
// of its set, side by side, and reports a click by the button's tag.
class TFrame_FieldToolbar : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_FieldToolbar(QWidget* Parent = nullptr);
    ~TFrame_FieldToolbar() override;

    TToolbarButtons Buttons() const { return FButtons; }
    void SetButtons(TToolbarButtons Set);
    void SetOnClick(TFieldToolbarClickEvent Handler) { FOnClick = std::move(Handler); }
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Control) { FControl = Control; }
    TFormulField* Field() const { return FField; }
    void SetField(TFormulField* Field) { FField = Field; }
    void UpdateButtons();

    // The button with Tag, nullptr when the frame has none.
    QAbstractButton* ButtonByTag(int Tag) const;

    struct TButtonEntry {
        int Tag;
        QAbstractButton* Button;
    };
    const QList<TButtonEntry>& ButtonTable() const { return FButtonTable; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void b_Click(int Tag);

    TToolbarButtons FButtons = 0;
    QList<TButtonEntry> FButtonTable;
    TFieldToolbarClickEvent FOnClick;
    QPointer<QWidget> FControl;
    TFormulField* FField = nullptr;
};
