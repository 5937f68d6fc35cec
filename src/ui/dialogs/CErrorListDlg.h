#pragma once

#include "ErrorEntries.h"

#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace vidmill {

class LangMgr;

// Lists failures in two columns (what failed, and why), sortable by either column by
// clicking its header (again: the other way round). Resizable; the list grows with it.
// The file column is as wide as its longest entry needs (within bounds) and cuts paths in
// the middle; the reason column takes the rest and cuts at the end.
class CErrorListDlg : public QDialog {
    Q_OBJECT
public:
    CErrorListDlg(const LangMgr& languages, const QList<ErrorEntry>& entries, QWidget* parent = nullptr);
    // Each text split at its first separator (SplitErrorEntry).
    CErrorListDlg(const LangMgr& languages, const QStringList& texts, QChar separator = QLatin1Char(','),
                  QWidget* parent = nullptr);

    QTableWidget* List() const { return list_; }
    // Sorts by the column as a click on its header does.
    void SortByColumn(int column);

private:
    QTableWidget* list_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace vidmill
