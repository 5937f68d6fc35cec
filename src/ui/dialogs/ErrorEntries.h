#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace vidmill {

class LangMgr;

// One failure of the error list: what failed (a file, usually) and why.
struct ErrorEntry {
    QString object;
    QString info;
};

// Splits a failure text at the first separator: the object before it, the information
// after it; without a separator the whole text is the information.
ErrorEntry SplitErrorEntry(const QString& text, QChar separator);

// Appends the file that failed and the reason to the list (kept apart, so a file name
// may hold any character).
void AddErrorEntry(const QString& reason, const QString& path, QList<ErrorEntry>& list);
// Shows the error list with the entries, modally; nothing when the list is empty.
void ShowErrorList(const QList<ErrorEntry>& list, const LangMgr& languages, QWidget* parent);

}  // namespace vidmill
