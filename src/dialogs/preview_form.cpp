/*
 * Builds the preview window for a planned run: a summary text, a filter combo and a sortable table
 * over a PreviewModel that reads the plan the form holds. PreviewSummaryLines turns the plan's
 * per-kind counts and bytes, the guard-held items and the stopped flag into the summary text. The
 * combo's choice goes to the model's ShowOnly. ShowPreview runs the form modally and reports
 * whether Run was pressed, leaving the run itself to the caller.
 */
#include "dialogs/preview_form.h"

#include "common/text_format.h"
#include "dialogs/form_helpers.h"
#include "dialogs/preview_model.h"
#include "dialogs/results_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessel::dialogs {

using engine::PlannedKind;

namespace {

bool HasBytes(PlannedKind kind)
{
    // Removed folders and unreadable entries carry no byte total, so their lines show only a
    // count.
    return kind != PlannedKind::RemovedFolder && kind != PlannedKind::Unreadable;
}

} // namespace

QStringList PreviewSummaryLines(const engine::PlannedActions &plan)
{
    QStringList lines;
    // Kinds come in the table's fixed order, and kinds with no actions are skipped.
    for (const PlannedKindWords &words : PlannedKindsInOrder()) {
        const PlannedKind kind = words.kind;
        const quint64 count = plan.Count(kind);
        if (count == 0)
            continue;
        QString line = QString::fromUtf8(words.summary) + QStringLiteral(": ") + FormatNumber(double(count));
        if (HasBytes(kind))
            line += QStringLiteral(" (") + QLocale().formattedDataSize(qint64(plan.Bytes(kind))) +
                    QStringLiteral(")");
        lines << line;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("Nothing would be copied, linked or deleted.");
    for (const engine::PlannedItem &item : plan.items()) {
        // One line per item held by the deletion guard, such as "Docs" would delete 600 of 1000
        // files.
        if (item.guardHeld)
            lines << QStringLiteral("\"") + item.title + QStringLiteral("\" would delete ") +
                         FormatNumber(double(item.filesToTrash)) + QStringLiteral(" of ") +
                         FormatNumber(double(item.filesInBackup)) +
                         QStringLiteral(" files in the backup: the run asks before deleting them.");
    }
    // The stopped notice comes last, after any guard lines.
    if (plan.stopped)
        lines << QStringLiteral("The preview was stopped: the list is not complete.");
    return lines;
}

Tpreviewform::Tpreviewform(const QString &what, engine::PlannedActions plan, QWidget *parent)
    : QDialog(parent)
    , summarylabel(new QLabel(this))
    , showlabel(new QLabel(QStringLiteral("&Show:"), this))
    , showcombo(new QComboBox(this))
    , actionsview(new QTableView(this))
    , runbutton(new QPushButton(QStringLiteral("&Run"), this))
    , closebutton(new QPushButton(QStringLiteral("&Close"), this))
    , plan_(std::move(plan))
    , model_(new PreviewModel(plan_, this))
{
    setObjectName(QStringLiteral("previewform"));
    setWindowTitle(QStringLiteral("Preview of ") + what);

    summarylabel->setText(PreviewSummaryLines(plan_).join(QLatin1Char('\n')));
    summarylabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summarylabel->setWordWrap(true);

    // The first entry carries no data, which ShowChosenKind reads as showing everything.
    showcombo->addItem(QStringLiteral("Everything (") + FormatNumber(double(plan_.actions().size())) +
                       QStringLiteral(")"));
    for (const PlannedKindWords &words : PlannedKindsInOrder()) {
        const quint64 count = plan_.Count(words.kind);
        // Each further entry carries its kind as an int, only for kinds the plan holds, so the
        // combo never offers an empty list.
        if (count > 0)
            showcombo->addItem(QString::fromUtf8(words.filter) + QStringLiteral(" (") +
                                   FormatNumber(double(count)) + QStringLiteral(")"),
                               int(words.kind));
    }
    showlabel->setBuddy(showcombo);
    // Any change of entry rebuilds the model's rows.
    connect(showcombo, &QComboBox::currentIndexChanged, this, [this] { ShowChosenKind(); });

    actionsview->setModel(model_);
    // Until a column is clicked the list stays in the walk's order.
    actionsview->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting makes the view sort once by the indicator's column, here -1, which the
    // model's comparison treats as no column, so rows fall back to plan order.
    actionsview->setSortingEnabled(true);
    actionsview->setSelectionBehavior(QAbstractItemView::SelectRows);
    actionsview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    actionsview->setWordWrap(false);
    actionsview->verticalHeader()->hide();
    // A fixed row height keeps a list of a million rows quick to scroll.
    actionsview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 6 pixels.
    actionsview->verticalHeader()->setDefaultSectionSize(actionsview->fontMetrics().height() + 6);
    // The file column takes the spare width; kind and size start at fixed widths.
    actionsview->horizontalHeader()->setSectionResizeMode(PreviewModel::FileColumn, QHeaderView::Stretch);
    actionsview->setColumnWidth(PreviewModel::KindColumn, 150);
    actionsview->setColumnWidth(PreviewModel::SizeColumn, 90);
    actionsview->setAccessibleName(QStringLiteral("What the run would do"));
    // Tab leaves the list for the buttons instead of walking its cells.
    actionsview->setTabKeyNavigation(false);

    auto *filter = new QHBoxLayout;
    filter->addWidget(showlabel);
    filter->addWidget(showcombo);
    filter->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runbutton);
    buttons->addWidget(closebutton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summarylabel);
    layout->addLayout(filter);
    layout->addWidget(actionsview, 1);
    layout->addLayout(buttons);

    runbutton->setAutoDefault(true);
    runbutton->setToolTip(QStringLiteral("Run the backup now, as it is shown here"));
    // Both buttons are auto-default, so whichever has focus takes Enter; with neither focused,
    // Close does.
    closebutton->setAutoDefault(true);
    closebutton->setDefault(true);
    // Run accepts and Close rejects; ShowPreview reports only that result.
    connect(runbutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebutton, &QPushButton::clicked, this, &QDialog::reject);
    NameControlsForScreenReaders(this);
    resize(780, 520);
}

Tpreviewform::~Tpreviewform() = default;

bool ShowPreview(QWidget *owner, const QString &what, engine::PlannedActions plan, int fontsize)
{
    // The form lives on the stack for the length of the modal run, and the plan moves into it.
    Tpreviewform form(what, std::move(plan), owner);
    SetWindowFontSize(&form, fontsize);
    return form.exec() == QDialog::Accepted;
}

void Tpreviewform::ShowChosenKind()
{
    const QVariant kind = showcombo->currentData();
    // An entry without data, the first, clears the filter; the stored int is turned back into the
    // kind it came from.
    model_->ShowOnly(kind.isValid() ? std::optional<PlannedKind>(PlannedKind(kind.toInt())) : std::nullopt);
}

} // namespace tessel::dialogs
