#include "update/UProxyParams.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "foundation/UQORUtils.h"
#include "shell/InternetParams_Frame.h"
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

void RegisterProxyParamsSection() { RegisterParamsSection<TFrame_InternetParams, TFrame_ProxyParams>(); }
