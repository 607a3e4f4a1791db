/*
 * Builds Qt's own file dialogs for picking a folder or an existing file and runs them modally
 * behind a ChooserPort. Each port method creates its dialog through the public factory functions
 * and hands ownership to SelectedPath, which shows it and returns the first chosen path or an
 * empty string. Every dialog belongs to the window OwnerForNewWindow picks, so it can be destroyed
 * with that owner while exec() is still running. A filter string of names and patterns separated
 * by '|' becomes Qt name filters through DialogNameFilters.
 */
#include "widgets/file_choosers.h"

#include "widgets/modal_windows.h"

#include <QPointer>

namespace tessel::widgets {
namespace {

// The chooser may go with its owner while it is open; then nothing was chosen.
QString SelectedPath(std::unique_ptr<QFileDialog> dialog)
{
    // The QPointer is taken before exec() because the parent may be deleted inside the nested
    // event loop, leaving the unique_ptr pointing at a freed dialog.
    const QPointer<QFileDialog> alive(dialog.get());
    const int result = dialog->exec();
    // In that case the pointer is released, not reset, so the dialog is not deleted a second time.
    if (!alive) {
        (void)dialog.release(); // already destroyed with its owner
        return {};
    }
    // Cancel, Escape or the close box give an empty path, the same as an empty selection.
    if (result != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog->selectedFiles();
    // Only the first entry counts; both modes used here select a single entry.
    return chosen.isEmpty() ? QString() : chosen.front();
}

class FileChooserPort final : public ChooserPort
{
public:
    QString BrowseForFolder(const QString &title, const QString &initialFolder, bool allowNewFolder) override
    {
        return SelectedPath(CreateFolderDialog(title, initialFolder, allowNewFolder));
    }

    QString ChooseFileToOpen(const QString &title, const QString &filter,
                             const QString &initialFolder) override
    {
        return SelectedPath(CreateOpenFileDialog(title, filter, initialFolder));
    }
};

// This is the shared setup for both factories. DontUseNativeDialog forces Qt's widget dialog,
// which the case rule for patterns relies on.
std::unique_ptr<QFileDialog> CreateDialog(const QString &title, const QString &initialFolder)
{
    auto dialog = std::make_unique<QFileDialog>(OwnerForNewWindow(), title, initialFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

} // namespace

std::unique_ptr<ChooserPort> CreateFileChooserPort()
{
    return std::make_unique<FileChooserPort>();
}

QStringList DialogNameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in name and pattern pairs, and a trailing name without patterns is dropped.
    // Example: "INI files|*.INI|All files|*.*" splits into 4 parts, taking i = 0 and i = 2, and
    // gives "INI files (*.INI)" and "All files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Patterns separated by ';' are joined with spaces, as Qt's filter syntax expects; empty
        // pieces from ";;" are skipped.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

std::unique_ptr<QFileDialog> CreateFolderDialog(const QString &title, const QString &initialFolder,
                                                bool allowNewFolder)
{
    auto dialog = CreateDialog(title, initialFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A read-only dialog has no way to make a folder.
    dialog->setOption(QFileDialog::ReadOnly, !allowNewFolder);
    return dialog;
}

std::unique_ptr<QFileDialog> CreateOpenFileDialog(const QString &title, const QString &filter,
                                                  const QString &initialFolder)
{
    auto dialog = CreateDialog(title, initialFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = DialogNameFilters(filter);
    // An empty string, or one without a complete pair, leaves the dialog's own default filter in
    // place.
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return dialog;
}

} // namespace tessel::widgets
