/*
 * Tests for a clickable link label: its link colours and hand cursor, its inherited font, how
 * setting an address fills the caption, the hover underline and colour swap, and which mail or web
 * address a click hands to the launcher. A RecordingLauncher set up inside each test records what
 * would open, and the expected lists are compared with its "address||verb" summaries, so no real
 * program is started.
 */
#include "widgets/url_label.h"

#include "common/shell.h"

#include <QEnterEvent>
#include <QTest>

#include "support/recording_launcher.h"

#include <gtest/gtest.h>

namespace tessel::widgets {
namespace {

TEST(TURLLabel, LooksLikeALink)
{
    QWidget parent;
    QFont parentFont = parent.font();
    parentFont.setPointSize(17);
    parent.setFont(parentFont);
    TURLLabel label(&parent);
    EXPECT_EQ(label.textColor(), QColor(56, 120, 190));
    EXPECT_EQ(label.HighlightFontColor(), QColor(255, 0, 0));
    EXPECT_TRUE(label.ColorChange());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // The label keeps the parent's 17-point font rather than setting a size of its own.
    EXPECT_EQ(label.font().pointSize(), 17);
}

TEST(TURLLabel, SettingTheAddressFillsOnlyAnUntouchedCaption)
{
    TURLLabel blank;
    blank.setURL(QStringLiteral("https://example.org"));
    EXPECT_EQ(blank.text(), QStringLiteral("https://example.org"));

    // A caption equal to the object name counts as untouched, so setURL still replaces it.
    TURLLabel named;
    named.setObjectName(QStringLiteral("URLLabel1"));
    named.setText(QStringLiteral("URLLabel1"));
    named.setURL(QStringLiteral("https://example.org"));
    EXPECT_EQ(named.text(), QStringLiteral("https://example.org"));

    TURLLabel captioned;
    captioned.setText(QStringLiteral("Visit our site"));
    captioned.setURL(QStringLiteral("https://example.org"));
    EXPECT_EQ(captioned.text(), QStringLiteral("Visit our site"));
    EXPECT_EQ(captioned.URL(), QStringLiteral("https://example.org"));
}

TEST(TURLLabel, HoverUnderlinesAndHighlights)
{
    TURLLabel label;
    label.setText(QStringLiteral("link"));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);

    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.textColor(), QColor(255, 0, 0));
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(label.textColor(), QColor(56, 120, 190));

    // With colour change off, hover still underlines the text, but the colour stays the link blue.
    label.setColorChange(false);
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.textColor(), QColor(56, 120, 190));
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.font().underline());
}

TEST(TURLLabel, ClickOpensMailOrWebLinks)
{
    struct Case
    {
        const char *email;
        const char *subject;
        const char *url;
        QStringList opened;
    };
    // A usable mail address wins over the URL. An address in the URL field also becomes a mailto
    // link. The subject is percent-encoded, so "Q&A #1" becomes Q%26A%20%231. An unusable address
    // falls back to the URL, and with no URL nothing opens.
    const Case cases[] = {
        {"someone@example.org",
         "Tessel Backup 1.85",
         "https://example.org",
         {"mailto:someone@example.org?subject=Tessel%20Backup%201.85||open"}},
        {"someone@example.org", "", "", {"mailto:someone@example.org||open"}},
        {"", "Q&A #1", "someone@example.org", {"mailto:someone@example.org?subject=Q%26A%20%231||open"}},
        {"", "", "https://example.org/tessel", {"https://example.org/tessel||open"}},
        // Not usable as a mail address: no full stop, or "@" or "." first.
        {"someone@localhost", "", "", {}},
        {"@example.org", "", "", {}},
        {".someone@example", "", "https://example.org", {"https://example.org||open"}},
        {"", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email + std::string(" / ") + c.url);
        test::RecordingLauncher launcher;
        // The launcher fails every open, yet each expected list holds exactly one attempt, so the
        // label neither retries nor raises on the failure.
        launcher.error = QStringLiteral("ignored failure");
        TURLLabel label;
        label.setEmailAddress(QString::fromUtf8(c.email));
        label.setEmailSubject(QString::fromUtf8(c.subject));
        label.setURL(QString::fromUtf8(c.url));
        label.Click();
        EXPECT_EQ(launcher.OpenedSummaries(), c.opened);
    }
}

TEST(TURLLabel, ListenersHearTheClickBeforeTheLinkOpens)
{
    test::RecordingLauncher launcher;
    TURLLabel label;
    label.setText(QStringLiteral("Home page"));
    label.setURL(QStringLiteral("https://example.org"));
    label.resize(100, 20);
    // -1 stays only if the clicked signal never fires.
    qsizetype openedWhenClicked = -1;
    QObject::connect(&label, &TURLLabel::clicked,
                     [&] { openedWhenClicked = qsizetype(launcher.opened.size()); });

    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    // 0 shows that clicked is emitted before the launcher is asked to open the link.
    EXPECT_EQ(openedWhenClicked, 0);
    EXPECT_EQ(launcher.opened.size(), 1u);

    // A press that is dragged off the label and released elsewhere is no click.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    // x 500 lies outside the 100-pixel-wide label, so this release ends the press without a click.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_EQ(launcher.opened.size(), 1u);
}

} // namespace
} // namespace tessel::widgets
