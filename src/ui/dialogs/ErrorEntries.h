#pragma once

#include <QString>
#include <QStringList>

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

// Appends reason + "|" + path to the list.
void AddErrorEntry(const QString& reason, const QString& path, QStringList& list);
// Shows the error list with the entries ("|" separated), modally; nothing when the
// list is empty.
void ShowErrorList(const QStringList& list, const LangMgr& languages, QWidget* parent);

}  // namespace vidmill
