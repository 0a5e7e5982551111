/*
 * Checks the background rule of the plain label and the link handling of the hyperlink label,
 * using synthetic mouse events instead of a real pointer. The fixture replaces the desktop opener
 * with a recorder, so a click can leave two traces: one from the label's signal and one from the
 * opener. Its tests set a link, aim at points worked out from the font metrics, and compare those
 * traces or the cursor shape. The opener and the allowed folders live outside the fixture and are
 * reset after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include "foundation/controls/UQORHTLabel.h"
#include "foundation/controls/UQORLabel.h"
#include "platform/ShellServices.h"

using namespace Qt::StringLiterals;

TEST(QORLabel, OpaqueUnlessTransparent)
{
    TQORLabel label;
    EXPECT_FALSE(label.Transparent());
    EXPECT_TRUE(label.autoFillBackground());
    label.SetTransparent(true);
    EXPECT_TRUE(label.Transparent());
    EXPECT_FALSE(label.autoFillBackground());
}

namespace {
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint pos)
{
    // Qt's last button argument is the state after the event, so the press reports the left button
    // held and the release reports none.
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void move(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// A label whose text starts with one link followed by plain text, shown and
// with the desktop's opener replaced by a recorder.
class HTLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder captures this, so TearDown must replace it before the fixture is destroyed.
        ShellServices::setOpener([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        // A file the shell would open, so that only the label's own rule keeps it shut.
        ASSERT_TRUE(dir.isValid());
        localFile = dir.filePath(u"pomoc.htm"_s);
        QFile f(localFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ShellServices::setAllowedFolders({dir.path()});
        label.resize(500, 40);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.show();
        QObject::connect(&label, &TQORHTLabel::OnHyperLinkClick, [this](const QString& l) { clicked.append(l); });
    }
    void TearDown() override
    {
        ShellServices::setOpener({});
        ShellServices::setAllowedFolders({});
    }

    void setLink(const QString& href)
    {
        label.setText(u"<a href=\""_s + href + u"\">LINKLINKLINK</a> zwyk\u0142y tekst bez odno\u015bnika"_s);
    }
    // Six pixels into the first link letter's side of the text and half a line down; this relies
    // on the left and top alignment set in SetUp.
    QPoint onLink() const { return {label.contentsRect().left() + 6, label.fontMetrics().height() / 2}; }
    QPoint onPlainText() const
    {
        // Measuring the link text plus the start of the next word puts the point inside plain text
        // whatever the font.
        return {label.contentsRect().left() + label.fontMetrics().horizontalAdvance(u"LINKLINKLINK zwyk"_s),
                label.fontMetrics().height() / 2};
    }

    QTemporaryDir dir;
    QString localFile;
    QStringList opened;
    QStringList clicked;
    // Declared last and so destroyed first, while the lists its click handler writes to still
    // exist.
    TQORHTLabel label;
};
}

// Reporting and opening are separate: each link reaches clicked, but an anchor or a bare file path
// is not opened. The same file given as a file URL is.
TEST_F(HTLabelTest, ClickOnWebOrMailLinkOpensItAndReportsEveryLink)
{
    struct Case {
        QString href;
        bool opens;
    };
    const Case cases[] = {
        {u"https://www.example.org/opp"_s, true},
        {u"mailto:biuro@example.org"_s, true},
        {u"MAILTO:biuro@example.org"_s, true},
        {u"#rozdzial2"_s, false},
        {localFile, false},
        {QUrl::fromLocalFile(localFile).toString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href.toStdString());
        opened.clear();
        clicked.clear();
        setLink(c.href);
        click(&label, onLink());
        EXPECT_EQ(clicked, QStringList{c.href});
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens && !opened.isEmpty()) {
            // QUrl lowercases the scheme, so MAILTO: comes back as mailto: and an exact comparison
            // would fail.
            EXPECT_EQ(opened.first().compare(c.href, Qt::CaseInsensitive), 0) << opened.first().toStdString();
        }
    }
}

TEST_F(HTLabelTest, ClickOutsideLinkOpensNothing)
{
    setLink(u"https://www.example.org/"_s);
    click(&label, onPlainText());
    click(&label, QPoint(480, 35));
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HTLabelTest, HandCursorOnlyOverLink)
{
    setLink(u"https://www.example.org/"_s);
    move(&label, onPlainText());
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
    move(&label, onLink());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // Leaving the link must actively restore the arrow; the first move only shows that the hand
    // was not there to begin with.
    move(&label, onPlainText());
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
}
