/*
 * Lays out the about box by hand at fixed pixel positions and fills it from a TkxAboutDialog's
 * settings. The constructor places every widget on a 420 by 304 box with 16-pixel margins.
 * CreateForm then sets the texts, hides the version or mail line when it is blank, and calls
 * HideDataPath when there is no path, which lifts the bevel and OK button and shrinks the box.
 * execute builds the form, runs it modally and frees it when the unique_ptr leaves scope.
 */
#include "widgets/about_dialog.h"

#include "common/project_links.h"
#include "widgets/form_placement.h"
#include "widgets/url_label.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tessel::widgets {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 304;
constexpr int kMargin = 16;
// The height taken away when the folder line goes. The bevel moves from y 248 to 198, the OK
// button from 260 to 210, and the box shrinks from 304 to 254.
constexpr int kWithoutPath = 50;

QLabel *Caption(QWidget *parent, const QString &text, int x, int y, int width)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignHCenter);
    label->setGeometry(x, y, width, 20);
    return label;
}

TURLLabel *Link(QWidget *parent, const QString &caption, int x, int y, int width)
{
    auto *label = new TURLLabel(parent);
    label->setText(caption);
    label->setAccessibleName(caption);
    label->setAlignment(Qt::AlignHCenter);
    label->setGeometry(x, y, width, 20);
    return label;
}

QFont ArialPixels(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(kWidth, kHeight);
    // inner is 420 − 2 × 16 = 388 and half is 194, so the two link columns start at x 16 and x
    // 210.
    const int inner = kWidth - 2 * kMargin;
    const int half = inner / 2;

    productname = new QLabel(this);
    productname->setFont(ArialPixels(24));
    productname->setAlignment(Qt::AlignCenter);
    productname->setGeometry(kMargin, 14, inner, 34);
    version = new QLabel(this);
    version->setFont(ArialPixels(13));
    version->setAlignment(Qt::AlignCenter);
    version->setGeometry(kMargin, 50, inner, 20);

    Label1 = Caption(this, QStringLiteral("Software page:"), kMargin, 84, half);
    pagelabel = Link(this, QStringLiteral("Tessel Backup manual"), kMargin, 104, half);
    pagelabel->setURL(SoftwarePageURL());
    Label2 = Caption(this, QStringLiteral("Philosophy page:"), kMargin + half, 84, half);
    page2label = Link(this, QStringLiteral("Keeping your data safe"), kMargin + half, 104, half);
    page2label->setURL(PhilosophyPageURL());
    Label3 = Caption(this, QStringLiteral("Email:"), kMargin, 136, inner);
    emaillabel = Link(this, QString(), kMargin, 156, inner);

    datalocationlabel = new QLabel(this);
    // The label is 44 pixels narrower than the line, ending at x 360. This leaves room for the two
    // 20-pixel arrows at x 364 and 384, which end at 404, the right margin.
    datalocationlabel->setGeometry(kMargin, 190, inner - 44, 20);
    UpDownLeft = new QToolButton(this);
    UpDownLeft->setArrowType(Qt::LeftArrow);
    UpDownLeft->setAccessibleName(QStringLiteral("Show the beginning of the folder"));
    UpDownLeft->setGeometry(kWidth - kMargin - 40, 190, 20, 18);
    UpDownRight = new QToolButton(this);
    UpDownRight->setArrowType(Qt::RightArrow);
    UpDownRight->setAccessibleName(QStringLiteral("Show the end of the folder"));
    UpDownRight->setGeometry(kWidth - kMargin - 20, 190, 20, 18);
    pathedit = new QLineEdit(this);
    pathedit->setReadOnly(true);
    pathedit->setGeometry(kMargin, 212, inner, 24);
    QPalette dark = pathedit->palette();
    dark.setColor(QPalette::Base, QColor(57, 55, 54));
    dark.setColor(QPalette::Text, QColor(184, 182, 179));
    pathedit->setPalette(dark);
    datalocationlabel->setBuddy(pathedit);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(kMargin, 248, inner, 4);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // (420 − 90) / 2 = 165 centres the 90-pixel button.
    OKButton->setGeometry((kWidth - 90) / 2, 260, 90, 32);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // With false, home and end move the cursor without selecting, which scrolls the read-only line
    // to its start or end.
    connect(UpDownLeft, &QToolButton::clicked, this, [this] { pathedit->home(false); });
    connect(UpDownRight, &QToolButton::clicked, this, [this] { pathedit->end(false); });
}

void TAboutForm::HideDataPath()
{
    pathedit->hide();
    datalocationlabel->hide();
    UpDownLeft->hide();
    UpDownRight->hide();
    // The moves are relative to the current place and size, so each call takes off another 50
    // pixels; CreateForm calls it at most once per form.
    Bevel1->move(Bevel1->x(), Bevel1->y() - kWithoutPath);
    OKButton->move(OKButton->x(), OKButton->y() - kWithoutPath);
    setFixedSize(width(), height() - kWithoutPath);
}

std::unique_ptr<TAboutForm> TkxAboutDialog::CreateForm() const
{
    auto form = std::make_unique<TAboutForm>(owner_);
    form->setWindowTitle(Title);
    // A version made only of spaces counts as none. Its label is hidden, but nothing below moves
    // up into its place.
    if (!VersionString.trimmed().isEmpty())
        form->version->setText(VersionString);
    else
        form->version->hide();
    form->setAttribute(Qt::WA_AlwaysShowToolTips, ShowHint);
    form->productname->setText(ProgramName);
    form->datalocationlabel->setText(FilesLocationText + QLatin1Char(':'));
    // The link gets text, a name, an address and a subject only when an address is set; otherwise
    // it keeps the empty text the constructor gave it and is hidden.
    if (!EmailAddress.trimmed().isEmpty()) {
        form->emaillabel->setText(EmailAddress);
        form->emaillabel->setAccessibleName(EmailAddress);
        form->emaillabel->setEmailAddress(EmailAddress);
        form->emaillabel->setEmailSubject(EmailSubject);
    } else {
        form->emaillabel->hide();
    }
    if (!DataPath.isEmpty()) {
        form->pathedit->setText(DataPath);
        // Setting the text leaves the cursor at the end, so it is moved back to show the start of
        // a long path.
        form->pathedit->home(false); // the beginning shows; the right arrow shows the end
    } else {
        form->HideDataPath();
    }
    // FormLeft and FormTop are used only when PositionCentered is false.
    if (PositionCentered)
        CenterFormOnScreen(form.get());
    else
        form->move(FormLeft, FormTop);
    form->OKButton->setFocus();
    return form;
}

void TkxAboutDialog::execute() const
{
    const std::unique_ptr<TAboutForm> form = CreateForm();
    form->exec();
}

} // namespace tessel::widgets
