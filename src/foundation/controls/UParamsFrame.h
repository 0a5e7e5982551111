#pragma once
#include <QFrame>

#include <functional>
#include <vector>

struct QMetaObject;

// A settings page of the options dialog, or a section added to one. Made with its
// owner, it loads its controls from the application parameters; reading OnUse stores
// them there. The dialog lives above this room; pages and sections of any room
// register here and the dialog makes them.
class TParamsFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool OnUse READ OnUse)
public:
    explicit TParamsFrame(QWidget* Owner);

    virtual bool OnUse() = 0;
    // Puts a section at the end of the page.
    virtual void AddSection(TParamsFrame* Section);
};

// Makes one page (or section) with the given owner.
using TParamsFrameMaker = std::function<TParamsFrame*(QWidget* Owner)>;

// Appends a page class to the pages of the dialog; its tab comes in this order.
void RegisterParamsPage(const QMetaObject* FrameClass, TParamsFrameMaker Make);
template <class T>
void RegisterParamsPage()
{
    RegisterParamsPage(&T::staticMetaObject, [](QWidget* Owner) -> TParamsFrame* { return new T(Owner); });
}
// Appends a section to every page of the class named PageClassName: made inside the
// page, at its end, and stored right after it. By name, so that a room need not know
// the page's class to add to it.
void RegisterParamsSection(const char* PageClassName, TParamsFrameMaker Make);
template <class Page, class T>
void RegisterParamsSection()
{
    RegisterParamsSection(Page::staticMetaObject.className(),
                          [](QWidget* Owner) -> TParamsFrame* { return new T(Owner); });
}
// Forgets every page and section (tests).
void ClearParamsPages();

// What was registered, in order: the dialog's pages, and the sections with the class
// name of their page.
struct TRegisteredParamsPage {
    const QMetaObject* Class = nullptr;
    TParamsFrameMaker Make;
};
struct TRegisteredParamsSection {
    const char* PageClassName = nullptr;
    TParamsFrameMaker Make;
};
const std::vector<TRegisteredParamsPage>& RegisteredParamsPages();
const std::vector<TRegisteredParamsSection>& RegisteredParamsSections();
