/*
 * Keeps two program-wide lists, one of settings pages and one of sections to add to them, each
 * with the function that makes it. Registration appends in call order, and the dialog reads the
 * lists back through the const accessors.
 */
#include "foundation/controls/UParamsFrame.h"

#include <QBoxLayout>
#include <QVBoxLayout>

namespace {
std::vector<TRegisteredParamsPage>& pages()
{
    // Created at the first call, so registering during static initialisation works in whatever
    // order the source files are initialised.
    static std::vector<TRegisteredParamsPage> list;
    return list;
}

std::vector<TRegisteredParamsSection>& sections()
{
    static std::vector<TRegisteredParamsSection> list;
    return list;
}
}   // namespace

TParamsFrame::TParamsFrame(QWidget* Owner) : QFrame(Owner) {}

void TParamsFrame::AddSection(TParamsFrame* Section)
{
    auto* box = qobject_cast<QBoxLayout*>(layout());
    if (!box) {
        box = new QVBoxLayout(this);
    }
    // Before a closing stretch, so that the section stands under the page's controls.
    int at = box->count();
    if (at > 0 && box->itemAt(at - 1)->spacerItem())
        --at;
    box->insertWidget(at, Section);
}

void RegisterParamsPage(const QMetaObject* FrameClass, TParamsFrameMaker Make)
{
    if (FrameClass && Make)
        pages().push_back({FrameClass, std::move(Make)});
}

void RegisterParamsSection(const char* PageClassName, TParamsFrameMaker Make)
{
    // Null names and empty makers are dropped silently. The name is kept as a pointer, so its text
    // must outlive the registration.
    if (PageClassName && Make)
        sections().push_back({PageClassName, std::move(Make)});
}

void ClearParamsPages()
{
    pages().clear();
    sections().clear();
}

const std::vector<TRegisteredParamsPage>& RegisteredParamsPages()
{
    return pages();
}

const std::vector<TRegisteredParamsSection>& RegisteredParamsSections()
{
    return sections();
}
