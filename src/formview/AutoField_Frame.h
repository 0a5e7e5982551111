#pragma once
#include <QPointer>
#include <QString>

#include <vector>

#include "formview/FormulField_Frame.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TFormulData;
class TFormulField;

// One generated control of the sub-field frame.
struct TRAddList {
    QPointer<QWidget> Control;
    TFormulField* Field = nullptr;
    QString Kind;   // "TLabel", "TEdit", "TCheckBox" or "TFrame_FieldToolbar"
};

class TAddList {
public:
    // The index of the row with Field and Kind when there is one (nothing added);
    // else the new row's, appended for Index < 0.
    int Add(QWidget* Control, TFormulField* Field, int Index, const QString& Kind);
    QWidget* FindControl(const TFormulField* Field, const QString& Kind) const;
    int IndexOfControl(const QWidget* Control) const;
    int IndexOf(const TFormulField* Field, const QString& Kind) const;
    void Remove(const QWidget* Control);
    void Clear() { m_rows.clear(); }
    int Count() const { return int(m_rows.size()); }
    const TRAddList& operator[](int I) const { return m_rows[size_t(I)]; }

private:
    std::vector<TRAddList> m_rows;
};

// The pop-up frame made for a field with sub-fields when the form brings no
// frame of its own: one row per sub-field (caption, edit or check box, tool
// bar) in entry order.
class TFrame_AutoField : public TFrame_FormulField {
    Q_OBJECT
    Q_PROPERTY(bool HelpExec READ GetHelpExec)
public:
    explicit TFrame_AutoField(QWidget* AOwner);
    ~TFrame_AutoField() override;

    void SetFocus() override;
    // Rebuilds the rows and sizes the frame again.
    void UpdateFrame();
    void AutoToolbarClick(TFrame_FieldToolbar* Sender, int Tag);

    const TAddList& Rows() const { return FRows; }
    QScrollArea* RowsBox() const { return FRowsBox; }
    QWidget* RowsParent() const { return FRowsParent; }
    TFormulData* Document() const { return FDocument; }
    // The sub-fields in the order of the rows; Marked: not in the entry order.
    std::vector<std::pair<TFormulField*, bool>> OrderSubFields() const;

    QFrame* P_Background = nullptr;
    QLabel* l_Caption = nullptr;
    QToolButton* b_Next = nullptr;
    QToolButton* b_Close2 = nullptr;

protected:
    void AfterCreate() override;
    TFormulField* GetCurrentField() override;
    bool GetHelpExec() override;
    void EditEnter(QWidget* Sender) override;
    bool FieldIsReadOnly(TFormulField* Field) override;
    void PlaceFrame() override;
    void RefreshToolbar() override;
    // The frame's message stays the base's: a Tab that stayed inside must be
    // forgotten, or the next focus change would move on to another field.
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TFormulField* FieldByName(const QString& Name) const;
    void SetEditFont(QLineEdit* Edit);
    int EditWidth(const QWidget* Edit) const;
    void LayoutRows();
    // The width the rows box shows, from its own size (its viewport follows only once shown).
    int RowsRoom() const;
    void SizeFrame();
    void DoResize();
    void LayoutBackground();
    void b_NextClick();

    TAddList FRows;
    QScrollArea* FRowsBox = nullptr;
    QWidget* FRowsParent = nullptr;
    bool FResizing = false;
    TFormulData* FDocument = nullptr;
    bool FBuilding = false;
    QPoint FDragPoint;
    bool FDragging = false;
};
