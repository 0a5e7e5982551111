/*
 * Sends each activated link of a rich-text label through one handler, which opens web and mail
 * links and then reports the click by signal.
 */
#include "foundation/controls/UQORHTLabel.h"
#include "foundation/UCommand.h"

#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"

TQORHTLabel::TQORHTLabel(QWidget* Parent) : TQORLabel(Parent)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // If this were on, QLabel would open links itself instead of emitting linkActivated.
    setOpenExternalLinks(false);
    connectCommand(this, &QLabel::linkActivated, this, &TQORHTLabel::linkClicked);
}

void TQORHTLabel::linkClicked(const QString& LinkText)
{
    if (LinkText.contains(QLatin1String("://")) || UpperCasePL(LinkText).contains(QLatin1String("MAILTO:"))) {
        TWaitCursor wait;
        ShellOpen(LinkText);
    }
    Q_EMIT OnHyperLinkClick(LinkText);
}
