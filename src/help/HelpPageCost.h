#pragma once
#include <QByteArrayView>
#include <QtGlobal>

// What the help viewer builds of a page or a style sheet and the time it takes, counted
// from its text before anything is built, so that a page is charged to its load first.
// The text is read as bytes of ASCII markup: a page in a wide encoding is scanned as the
// UTF-8 of what it decodes to.

// A page: each byte, tag, word, list item, table inside a table and the heights its
// lengths may lay it out to. Tags is set to its tags and Lines to the most lines it may
// make, which a style sheet it reads is tried on.
qint64 ShownPageCost(QByteArrayView Page, qint64& Tags, qint64& Lines);
// A style sheet read by a page of Tags tags and Lines lines: each rule is tried on each
// tag, and its lengths may stand on each.
qint64 StyleSheetCost(QByteArrayView Css, qint64 Tags, qint64 Lines);
