#pragma once
#include "foundation/controls/UParamsFrame.h"

class TProxySettingsPage;

// The proxy settings as a section at the end of the "Internet" page of the options dialog.
class TFrame_ProxyParams : public TParamsFrame {
    Q_OBJECT
public:
    explicit TFrame_ProxyParams(QWidget* Owner);
    bool OnUse() override;

    TProxySettingsPage* Page = nullptr;
};

void RegisterProxyParamsSection();
