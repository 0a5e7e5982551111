#pragma once
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TStringList.h"

class TFormulPanel;

// One form page placed on a printer sheet. Positions are 0.1 mm from the top
// left corner of the paper; Left and Top are pixels of the on-screen sheet.
class TPagesRec : public TObject {
public:
    TPagesRec(int Id, double Angle, int PageNo);

    double Angle = 0;   // degrees, [0, 360)
    bool Selected = false;   // kept while no panel is attached
    int Id = 0;   // 1, 2, 3 … over the whole page set, in text order
    int PageNo = 0;   // the form page; 0 is a blank page
    int X = 0;
    int Y = 0;
    int Left = 0;
    int Top = 0;
    int BaseX = 0;
    int BaseY = 0;
    bool Placed = false;

    void SetAngle(double Value);
    // The panel showing the page; it is not owned and reads nullptr once it is gone.
    TFormulPanel* Panel() const;
    void SetPanel(TFormulPanel* Value);
    bool GetSelected() const;
    void SetSelected(bool Value);
    void ResetPosition();

private:
    TGuardedPtr<TFormulPanel> FPanel;
};

class TPagesList {
public:
    int Count() const { return int(FItems.size()); }
    TPagesRec* GetPage(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    // The first page with that Id; nullptr when none.
    TPagesRec* FindPage(int Id) const;
    TPagesRec* Add(std::unique_ptr<TPagesRec> Page);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TPagesRec>> FItems;
};

// Adjustments pending on a sheet; each runs when the sheet is next shown or
// printed and then clears its bit.
enum : int {
    ssFitWidth = 0,
    ssFitHeight = 1,
    ssFitPage = 2,
    ssArrangeLeftToRight = 3,
    ssArrangeTopToBottom = 4,
    ssMoveLeft = 5,
    ssMoveRight = 6,
    ssMoveTop = 7,
    ssNoAdjustment = 8,
    ssFitProportional = 9,
};

// One printer sheet of a page set.
class TLogPagesRec : public TObject {
public:
    TLogPagesRec(int Number, const QList<int>& PageIds);

    int Number = 0;   // 1 for the first sheet, in text order
    QList<int> PageIds;   // the Ids of its pages in their order on the sheet
    bool Wait = false;   // the "S" mark: printing pauses before going on past this sheet
    double Scale = 100;
    double ScaleHeight = 100;
    std::uint16_t States = 0;

    void SetState(int Bit);
    void ClearState(int Bit);
    bool HasState(int Bit) const { return Bit >= 0 && Bit < 16 && (States & (1u << Bit)) != 0; }
};

// Which form pages go onto which printer sheet, with their turns and the
// sheets before which printing pauses. Text form: "[1,2],[5,6],S [3,4],[7,8]".
class TLogPagesList {
public:
    TLogPagesList();
    ~TLogPagesList();
    TLogPagesList(const TLogPagesList&) = delete;
    TLogPagesList& operator=(const TLogPagesList&) = delete;

    int Count() const { return int(FSheets.size()); }
    TLogPagesRec* GetSheet(int Index) const { return FSheets.at(std::size_t(Index)).get(); }
    // The first sheet with that Number; nullptr when none.
    TLogPagesRec* FindSheet(int Number) const;
    TLogPagesRec* Add(std::unique_ptr<TLogPagesRec> Sheet);
    TPagesList& Pages() { return FPages; }
    const TPagesList& Pages() const { return FPages; }
    // The upper-case copy of the text last parsed; empty after Clear.
    const QString& Text() const { return FText; }

    void Clear();
    // Parses Text unless it is the text parsed last.
    void SetText(const QString& Text);
    void GetText(QString& Text) const;
    QString GetText() const;

private:
    QString FText;
    TPagesList FPages;
    std::vector<std::unique_ptr<TLogPagesRec>> FSheets;
};

// Items of Text as a delimited list: blanks around items are skipped, a blank
// between two items separates them like Separator, and a Separator at the end
// gives an empty last item. An empty text has no items. With BracketsHold a
// blank between "[" and "]" belongs to its item.
QStringList SplitDelimited(const QString& Text, QChar Separator, bool BracketsHold = false);
