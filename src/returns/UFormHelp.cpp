/*
 * Checks what a help page needs before asking the service for it, and turns a std::exception from
 * the service into the same notice as a missing page.
 */
#include "returns/UFormHelp.h"

#include <exception>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "platform/HelpService.h"

void ShowFormHelp(QWidget* Owner, const TFormulData* Doc, const QString& Anchor)
{
    const auto& show = HelpService().ShowPage;
    if (!Doc || Doc->HelpFileName().isEmpty() || !show) {
        ShowTextNotAvailable();
        return;
    }
    try {
        show(Owner, Doc->HelpFileName(), Doc->HelpIndexPage(), Anchor);
    } catch (const std::exception&) {
        ShowTextNotAvailable();
    }
}
