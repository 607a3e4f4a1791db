/*
 * Decides when a mirror's deletions for an item are held back and words the three messages about
 * it, which share the "would delete N of M files in the backup" phrase built by WouldDelete with
 * numbers formatted by FormatNumber.
 */
#include "engine/deletion_guard.h"

#include "common/text_format.h"

namespace tessel::engine {
namespace {

QString Count(quint64 n)
{
    return FormatNumber(double(n));
}

QString WouldDelete(quint64 toTrash, quint64 inBackup)
{
    return QStringLiteral("would delete ") + Count(toTrash) + QStringLiteral(" of ") + Count(inBackup) +
           QStringLiteral(" files in the backup");
}

} // namespace

bool DeletionGuardHolds(quint64 toTrash, quint64 inBackup, int percent, quint64 leastFiles)
{
    // A percent of zero or less turns the guard off, and fewer than leastFiles deletions never
    // trip it. For toTrash 30, inBackup 100, percent 25: 3000 > 2500, so it holds; at toTrash 25,
    // 2500 is not above 2500, so it does not.
    if (percent <= 0 || toTrash < leastFiles)
        return false;
    // In whole numbers: toTrash / inBackup > percent / 100, without overflow for any real count.
    return toTrash * 100 > inBackup * quint64(percent);
}

QString DeletionGuardQuestion(const QString &itemTitle, quint64 toTrash, quint64 inBackup)
{
    // \r\r separates the question's paragraphs.
    return QStringLiteral("The item \"") + itemTitle + QStringLiteral("\" ") +
           WouldDelete(toTrash, inBackup) +
           QStringLiteral(
               ", moving them to the trash.\r\rIs its source there and the right folder? A drive that is not "
               "mounted, a renamed folder or another disk in the same place looks like a source whose files "
               "were deleted.\r\rNothing has been deleted yet; the item's copies are made either way.");
}

QString DeletionGuardFailure(const QString &itemTitle, quint64 toTrash, quint64 inBackup)
{
    // For an unattended run: names the item and tells the user to run it from the window to
    // confirm.
    return QStringLiteral("Item \"") + itemTitle + QStringLiteral("\": the mirror ") +
           WouldDelete(toTrash, inBackup) +
           QStringLiteral(
               "; nothing deleted. Check that its source is there and is the right folder, then run "
               "the item from the window to confirm the deletions.");
}

QString DeletionGuardKeptLine(const QString &itemTitle, quint64 toTrash, quint64 inBackup)
{
    // Logged when the user answered Keep or Preview in the window.
    return QStringLiteral("Item \"") + itemTitle + QStringLiteral("\": the mirror ") +
           WouldDelete(toTrash, inBackup) + QStringLiteral("; nothing deleted, as chosen.");
}

} // namespace tessel::engine
