#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// Picks the lines of a clipboard text to paste into a form, and optionally the
// field to start from. The caller fills it, shows it and reads it after OK.
class TForm_PasteData : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PasteData(QWidget* Owner = nullptr);
    ~TForm_PasteData() override;

    QLabel* Label1 = nullptr;
    QListWidget* lb_Text = nullptr;
    QCheckBox* cb_WithoutNumbers = nullptr;
    QLabel* l_Field = nullptr;
    QComboBox* lb_Field = nullptr;
    QPushButton* b_All = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancel = nullptr;

    void SetFieldList(const QString& Text);
    void SelectField(const QString& Text);
    void SetDataText(const QString& Text);
    // The selected data lines in list order, each followed by a line break.
    void GetSelectedText(QString& Text) const;
    bool GetPasteWithoutNumbers() const;
    void GetStartField(QString& Text) const;

private:
    void OKClick();
};
