#pragma once
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>

#include "foundation/controls/UParamsFrame.h"
#include "foundation/controls/UQORForm.h"

class QPushButton;
class QWidget;
class TForm_ApliParams;
class TFormStorage;
class TFrame_FormulWindow;

// The dialog a page (or section) stands in, none outside it.
TForm_ApliParams* ParamsDialogOf(const TParamsFrame* Frame);

// Puts Frame on a new tab of the dialog captioned Caption.
void AddParamsPage(TForm_ApliParams* Dialog, TParamsFrame* Frame, const QString& Caption);

// The page control; its current tab is kept as "TabIndex".
class TParamsPageControl : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ currentIndex WRITE setCurrentIndex)
public:
    using QTabWidget::QTabWidget;
};

// "Właściwości programu": one tab per registered page, OK, "Zastosuj" and "Anuluj".
class TForm_ApliParams : public TQORForm {
    Q_OBJECT
public:
    using TApplyCallback = std::function<void(TForm_ApliParams* Sender)>;

    explicit TForm_ApliParams(QWidget* Owner = nullptr);
    ~TForm_ApliParams() override;

    TParamsPageControl* PageControl = nullptr;
    QWidget* p_bottom = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Use = nullptr;
    QPushButton* b_Cancel = nullptr;
    TFormStorage* FormStorage1 = nullptr;

    // Pages and sections in the order they store.
    const QList<QPointer<TParamsFrame>>& Pages() const { return m_Pages; }
    void AppendPage(TParamsFrame* Frame) { m_Pages.append(Frame); }

    void SetOnApply(TApplyCallback Callback) { m_OnApply = std::move(Callback); }
    // The tab of the first page of exactly that class; nothing when there is none.
    void SelectPage(const QMetaObject* PageClass);
    // Every page stores, the parameters are saved, the callback runs. Throws what a page
    // throws (nothing after it has run then), and EQORError when saving failed.
    void Apply();

    void b_UseClick();
    void b_OKClick();
    void b_CancelClick();
    void done(int Result) override;

private:
    void FormCreate();

    QList<QPointer<TParamsFrame>> m_Pages;
    TApplyCallback m_OnApply;
};

// The dialog while it exists.
TForm_ApliParams* ApliParamsDialog();
// Makes the dialog when there is none, sets the callback, opens on the page of PageClass
// (none: the tab kept from last time) and shows it modally; true after OK.
bool ShowParamsDialog(const QMetaObject* PageClass, TForm_ApliParams::TApplyCallback OnApply);
// The same without waiting, applying to every window through Frame ("Właściwości
// programu").
void ShowParamsDialogFor(TFrame_FormulWindow* Frame);
// Repaints every page of every document window (after a change of the drawing settings).
void RepaintAllDocumentViews();
