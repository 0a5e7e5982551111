#pragma once
#include <QString>

#include <vector>

#include "foundation/controls/UQORForm.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TFormulData;
class TFrame_FormulWindow;

// Chooses the main document an attachment joins and the alias it takes there.
class TForm_SelectMainData : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_SelectMainData(QWidget* Owner = nullptr);

    // Candidates: documents with aliases; only those that accept Attached are listed.
    void SetData(const std::vector<TFormulData*>& Candidates, TFormulData* Attached);
    // The selected main document, nullptr when none.
    TFormulData* SelectedMain() const;
    // The alias of the marked item, empty when none is marked.
    QString SelectedAlias() const;

    QListWidget* MainDataListBox() const { return m_Mains; }
    QListWidget* AliasListBox() const { return m_Aliases; }
    QPushButton* OkButton() const { return m_Ok; }
    QLabel* PanelInfo1() const { return m_Info; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void fillAliases();
    void aliasChanged(QListWidgetItem* Item);
    void updateOk();

    QListWidget* m_Mains = nullptr;
    QListWidget* m_Aliases = nullptr;
    QPushButton* m_Ok = nullptr;
    QLabel* m_Info = nullptr;
    std::vector<TFormulData*> m_Listed;
    TFormulData* m_Attached = nullptr;
    bool m_Filling = false;
};

// The main document chosen for the first of Documents, nullptr when cancelled or
// nothing can take it; Alias is what it attaches under.
TFormulData* SelectMainData(TFrame_FormulWindow* Window, const std::vector<TFormulData*>& Documents, QString& Alias);
