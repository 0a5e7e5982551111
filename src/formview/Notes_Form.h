#pragma once
#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/controls/UQORForm.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormPlacement;
class TFormulData;
class TFormulEditor;
class TFormulField;

// The notes window: the note of one field or of the whole document, or all notes of the
// document at once (read only).
class TForm_Notes : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_Notes(QWidget* Owner = nullptr);
    ~TForm_Notes() override;

    void SetFormulData(TFormulData* Data);
    void SetEditor(TFormulEditor* Editor);
    void SetAllNotesView(bool Value);
    void SetReadOnly(bool Value);
    void SetField(TFormulField* Field);
    TFormulField* Field() const { return m_field; }
    bool AllNotesView() const { return m_allNotesView; }

    void FillTargets();
    void LoadNote();
    void StoreNote();
    // The document note and the notes of the listed fields, lines joined by CR LF.
    QString AllNotesText() const;
    // A choice in the target list.
    void l_FieldsClick(int Index);
    void OKBtnClick();
    void ClearBtnClick();
    // Esc and "&Anuluj".
    void reject() override;

    QPlainTextEdit* Memo() const { return m_memo; }
    QComboBox* Targets() const { return m_targets; }
    QPushButton* ClearButton() const { return m_clear; }
    // The field of a target item; none for the first two.
    TFormulField* TargetField(int Index) const;
    // Whether a target item is drawn bold and underlined: it has a note.
    bool TargetHasNote(int Index) const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateMemoState();
    void UpdateClearButton();
    void SetMemoText(const QString& Text);
    QString MemoText() const;
    bool Modified() const;
    void SetModified(bool Value);

    QPlainTextEdit* m_memo;
    QComboBox* m_targets;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_clear;
    TFormPlacement* m_placement;
    QPointer<TFormulEditor> m_editor;
    TFormulField* m_field = nullptr;
    QPointer<TFormulData> m_data;
    // The fields of the target items from index 2 on.
    QList<TFormulField*> m_targetFields;
    bool m_shown = false;
    bool m_allNotesView = false;
    bool m_readOnly = false;
    bool m_storing = false;
};
