/*
 * Builds the entries of the error list and shows them in a modal dialog.
 */
#include "ErrorEntries.h"

#include "CErrorListDlg.h"

namespace vidmill {

ErrorEntry SplitErrorEntry(const QString& text, QChar separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return {QString(), text};
    }
    // With a comma, "a.avi,No audio, no video" gives "a.avi" and "No audio, no video"; the
    // separator itself is dropped.
    return {text.left(at), text.mid(at + 1)};
}

void AddErrorEntry(const QString& reason, const QString& path, QList<ErrorEntry>& list) {
    list.append({path, reason});
}

void ShowErrorList(const QList<ErrorEntry>& list, const LangMgr& languages, QWidget* parent) {
    if (list.isEmpty()) {
        return;
    }
    CErrorListDlg dialog(languages, list, parent);
    dialog.exec();
}

}  // namespace vidmill
