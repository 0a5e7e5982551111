#pragma once
#include "foundation/controls/UQORLabel.h"

// Shows its text as HTML with live links: the pointer becomes a hand over a
// link, and a click on a web ("://") or mail ("mailto:") link opens it through
// the shell, which opens only http, https and mailto addresses. The text is
// shown as given: text from data must be escaped by whoever builds it.
class TQORHTLabel : public TQORLabel {
    Q_OBJECT
public:
    explicit TQORHTLabel(QWidget* Parent = nullptr);

Q_SIGNALS:
    // After every link click, whatever the link, opened or not.
    void OnHyperLinkClick(const QString& LinkText);

private:
    void linkClicked(const QString& LinkText);
};
