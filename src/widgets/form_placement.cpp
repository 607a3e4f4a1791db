/*
 * Computes window positions as plain rectangle arithmetic and applies them to widgets on the
 * screen each one is on. The QRect overloads do the clamping and centring. The QWidget overloads
 * find the screen, do nothing for a null widget or an empty screen, and move the frame's top-left
 * corner. It also derives a scale factor from the primary screen's logical resolution and switches
 * fonts to an installed family.
 */
#include "widgets/form_placement.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tessel::widgets {
namespace {

// At 144 logical dots per inch ScaleFactor gives 144 / 96 = 1.5.
constexpr double kDesignDotsPerInch = 96.0;

QRect ScreenArea(const QWidget *form)
{
    // Without a widget screen or a primary screen the result is an empty rect, which makes every
    // caller leave the form where it is.
    const QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

QRect KeepRectOnScreen(const QRect &form, const QRect &screen)
{
    QRect placed = form;
    if (placed.left() < screen.left())
        placed.moveLeft(screen.left());
    if (placed.top() < screen.top())
        placed.moveTop(screen.top());
    // left + width is one past the last pixel, unlike right(). Example: screen at 0 with width
    // 1920, form at left 1800 with width 300: 2100 > 1920, so left becomes 1620.
    if (placed.left() + placed.width() > screen.left() + screen.width())
        placed.moveLeft(screen.left() + screen.width() - placed.width());
    if (placed.top() + placed.height() > screen.top() + screen.height())
        placed.moveTop(screen.top() + screen.height() - placed.height());
    return placed;
}

int LeftKeepingRightEdgeOnScreen(int left, int width, const QRect &screen)
{
    // This only ever moves the form left; a left edge before the screen stays. Example: min(1800,
    // 1920 - 300) = 1620.
    return std::min(left, screen.left() + screen.width() - width);
}

QRect CenterRectOnScreen(const QRect &form, const QRect &screen)
{
    QRect placed = form;
    // Example: a 1920x1080 screen at 0,0 and a 501x300 form give x = 960 - 250 = 710 and y = 540 -
    // 150 = 390.
    placed.moveTopLeft(QPoint(screen.left() + screen.width() / 2 - form.width() / 2,
                              screen.top() + screen.height() / 2 - form.height() / 2));
    return placed;
}

void KeepFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect screen = ScreenArea(form);
    if (screen.isEmpty())
        return;
    // Both frameGeometry and move() refer to the frame, title bar included, so the clamped rect
    // and the move agree.
    form->move(KeepRectOnScreen(form->frameGeometry(), screen).topLeft());
}

void CenterFormOnScreen(QWidget *form)
{
    if (!form)
        return;
    const QRect screen = ScreenArea(form);
    if (screen.isEmpty())
        return;
    form->move(CenterRectOnScreen(form->frameGeometry(), screen).topLeft());
}

int LeftKeepingRightEdgeOnScreen(const QWidget *onScreenOf, int left, int width)
{
    const QRect screen = onScreenOf ? ScreenArea(onScreenOf) : QRect();
    return screen.isEmpty() ? left : LeftKeepingRightEdgeOnScreen(left, width, screen);
}

double ScaleFactor()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    const double dotsPerInch = screen->logicalDotsPerInch();
    // The negated comparison also rejects NaN, as well as zero and negative values.
    if (!(dotsPerInch > 0))
        return 1.0;
    return dotsPerInch / kDesignDotsPerInch;
}

void UseFontFamilyIfInstalled(QFont &font, const QString &family)
{
    // Returning here keeps a second call on the same font from adding another 2 points.
    if (font.family().compare(family, Qt::CaseInsensitive) == 0)
        return;
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return;
    // A font sized in pixels reports -1 here and keeps its size; only the family changes.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 2);
    font.setFamily(family);
}

void UseCalibri(QFont &font)
{
    UseFontFamilyIfInstalled(font, QStringLiteral("Calibri"));
}

} // namespace tessel::widgets
