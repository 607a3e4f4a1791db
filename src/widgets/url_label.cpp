/*
 * A clickable link label that shows a web or mail address as plain text, underlines itself and can
 * swap to a highlight colour while hovered, and opens the link on a left click. The constructor
 * fixes the plain-text format, the parent's point size and the link colour; setURL stores the
 * target and may also set the caption. Hover state moves through enterEvent and leaveEvent, which
 * share FOrigFontColor: enter saves the current colour and leave puts it back. A left release
 * inside the label calls Click, which emits clicked and then hands a mailto: or plain address to
 * ShellOpen.
 */
#include "widgets/url_label.h"

#include "common/shell.h"

#include <QMouseEvent>
#include <QUrl>

namespace tessel::widgets {

TURLLabel::TURLLabel(QWidget *parent)
    : QLabel(parent)
{
    // Links must never be read as markup: an address is shown as it is.
    setTextFormat(Qt::PlainText);
    // Without a parent the label keeps its default font size.
    if (parentWidget()) {
        QFont ownFont = font();
        ownFont.setPointSizeF(parentWidget()->font().pointSizeF());
        setFont(ownFont);
    }
    // The colour lives in the palette's WindowText role, so textColor reads back the same value.
    setTextColor(QColor(kLinkColor));
    setCursor(Qt::PointingHandCursor);
}

void TURLLabel::setURL(const QString &url)
{
    Furl = url;
    // A caption the caller has already set is kept; only an empty caption or one equal to a
    // non-empty objectName is replaced by the address.
    if (text().isEmpty() || (!objectName().isEmpty() && text() == objectName()))
        setText(url);
}

QColor TURLLabel::textColor() const
{
    // Reads the palette, so it returns whatever setTextColor last stored there.
    return palette().color(QPalette::WindowText);
}

void TURLLabel::setTextColor(const QColor &color)
{
    // The palette is copied, changed in one role and set back, so the other roles stay as they
    // were.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

void TURLLabel::setUnderline(bool underline)
{
    // Only the underline flag changes; family and size stay as the constructor set them.
    QFont styled = font();
    styled.setUnderline(underline);
    setFont(styled);
}

bool TURLLabel::LooksLikeMailAddress(const QString &address)
{
    // The dot may be anywhere after the first character, even before "@": "a.b@c" gives at 3 and
    // dot 1 and passes, while "@x.y" fails because at is 0.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const qsizetype dot = address.indexOf(QLatin1Char('.'));
    return at > 0 && dot > 0;
}

void TURLLabel::Click()
{
    // Listeners hear of the click before any program is opened.
    emit clicked();
    // Encoded, so that a subject holding "&", "#" or "?" still arrives whole.
    const QString subject =
        FEmailSubject.isEmpty()
            ? QString()
            : QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(FEmailSubject));
    // The e-mail field wins over the URL when both are set; the subject is added only to mailto:
    // targets.
    if (LooksLikeMailAddress(Femail)) {
        ShellOpen({.file = QStringLiteral("mailto:") + Femail + subject});
    } else if (!Furl.isEmpty()) {
        // A URL that passes the mail test is also opened as mailto:, with the subject.
        if (LooksLikeMailAddress(Furl))
            ShellOpen({.file = QStringLiteral("mailto:") + Furl + subject});
        else
            ShellOpen({.file = Furl});
    }
}

void TURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setUnderline(true);
    if (Fcolorchange) {
        // The current colour is saved at each enter, so a colour set while the mouse was away is
        // what leave restores.
        FOrigFontColor = textColor();
        setTextColor(FhighlightFontcolor);
    }
}

void TURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setUnderline(false);
    // FOrigFontColor is invalid until the first enter with colour change on, so no colour is
    // restored before then.
    if (Fcolorchange && FOrigFontColor.isValid())
        setTextColor(FOrigFontColor);
}

void TURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label's rectangle is not a click, so pressing and dragging away
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

} // namespace tessel::widgets
