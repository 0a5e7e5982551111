#include "update/UProxyParams.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "foundation/UQORUtils.h"
#include "update/UProxySettings.h"

using namespace Qt::StringLiterals;

TFrame_ProxyParams::TFrame_ProxyParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_ProxyParams"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(u"Serwer proxy"_s, this);
    auto* inner = new QVBoxLayout(box);
    Page = static_cast<TProxySettingsPage*>(CreateProxySettingsPage(box));
    inner->addWidget(Page);
    layout->addWidget(box);
}

// A refused entry keeps the dialog open: the page has already said why.
bool TFrame_ProxyParams::OnUse()
{
    if (Page->Modified() && !Page->Apply())
        throw EAbort();
    return true;
}

void RegisterProxyParamsSection()
{
    // At the end of the options dialog's "Internet" page.
    RegisterParamsSection("TFrame_InternetParams", [](QWidget* Owner) -> TParamsFrame* {
        return new TFrame_ProxyParams(Owner);
    });
}
