/*
 * Sets up the task list view and keeps its selection, checks and repainting cheap and tolerant of
 * bad row numbers. Row checks the index for the methods that take a row, so an index out of range
 * does nothing or reads as false. SetRowSelected changes the selection one row at a time and hands
 * over to CompactSelection when the ranges pile up. Input is only translated: Delete, header
 * clicks and dropped files leave as signals, and no row is added, removed or sorted here.
 */
#include "CItemList.h"

#include "ProgressCell.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <array>

namespace vidmill {

namespace {

struct ColumnLayout {
    int width;
    Qt::Alignment alignment;
};

// The entries stand in the order of CItemList::Column, because the constructor looks them up by
// column number. An entry too few would still compile and give its column width 0.
constexpr std::array<ColumnLayout, CItemList::kColumnCount> kColumns = {{
    {135, Qt::AlignCenter},
    {72, Qt::AlignCenter},
    {90, Qt::AlignCenter},
    {90, Qt::AlignCenter},
    {90, Qt::AlignCenter},
    {80, Qt::AlignCenter},
    {40, Qt::AlignLeft | Qt::AlignVCenter},  // stretched over the rest of the width
}};

// The local files among dropped addresses.
QStringList LocalPaths(const QMimeData* mime) {
    // Addresses that are not local are left out, so a mixed drop yields just its local part, and
    // an empty list means there is nothing to take.
    QStringList paths;
    if (mime == nullptr) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

}  // namespace

bool CItemRow::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return NaturalLess(text(column), other.text(column));
}

// Walks both texts with an index each. For "clip2" and "clip10" the four letters match, then the
// runs "2" and "10" have one and two digits, so "clip2" is less.
bool NaturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Runs of digits compare by value: fewer digits (without leading zeros) is less.
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit()) {
                ++endA;
            }
            while (endB < b.size() && b[endB].isDigit()) {
                ++endB;
            }
            qsizetype startA = i;
            qsizetype startB = j;
            // The last digit always stays, so "000" is compared as "0" and not as an empty run.
            while (startA + 1 < endA && a[startA] == QLatin1Char('0')) {
                ++startA;
            }
            while (startB + 1 < endB && b[startB] == QLatin1Char('0')) {
                ++startB;
            }
            // Comparing lengths and then digits needs no conversion to a number, so a run of any
            // length cannot overflow.
            if (endA - startA != endB - startB) {
                return endA - startA < endB - startB;
            }
            const int order = QStringView(a).mid(startA, endA - startA).compare(QStringView(b).mid(startB, endB - startB));
            if (order != 0) {
                return order < 0;
            }
            // Equal values may differ in length: after "007" and "7" one index moves by three and
            // the other by one.
            i = endA;
            j = endB;
            continue;
        }
        const int order = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (order != 0) {
            return order < 0;
        }
        ++i;
        ++j;
    }
    // One text is used up here, and the one with less left comes first: "clip" before "clip2".
    // Texts equal to the end give false both ways, as sorting requires.
    return a.size() - i < b.size() - j;
}

CItemList::CItemList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("1004"));
    setColumnCount(kColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new ProgressCell(this));
    setTextElideMode(Qt::ElideRight);

    QHeaderView* head = header();
    head->setStretchLastSection(true);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(false);
    head->setDefaultAlignment(Qt::AlignCenter);
    head->setHighlightSections(false);
    for (int column = 0; column < kColumnCount; ++column) {
        setColumnWidth(column, kColumns[static_cast<size_t>(column)].width);
    }
    connect(head, &QHeaderView::sectionClicked, this, &CItemList::headerClicked);
}

void CItemList::SetColumnTitles(const QStringList& titles) {
    setHeaderLabels(titles);
    // A column is at least as wide as its title in the language and font of the day;
    // the last one takes what is left of the width.
    QHeaderView* head = header();
    // Widths only grow: a column of 72 whose title needs 95 becomes 95 and stays so when a later
    // title needs 60.
    for (int column = 0; column + 1 < kColumnCount; ++column) {
        const int needed = head->sectionSizeHint(column);
        if (columnWidth(column) < needed) {
            setColumnWidth(column, needed);
        }
    }
}

CItemRow* CItemList::Row(int row) const {
    // The cast relies on every top-level item being a CItemRow, so nothing else may be added to
    // this tree.
    return row < 0 || row >= topLevelItemCount() ? nullptr : static_cast<CItemRow*>(topLevelItem(row));
}

bool CItemList::IsChecked(int row) const {
    const CItemRow* item = Row(row);
    return item != nullptr && item->checkState(kName) == Qt::Checked;
}

void CItemList::SetChecked(int row, bool checked) {
    if (CItemRow* item = Row(row)) {
        item->setCheckState(kName, checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool CItemList::IsRowSelected(int row) const {
    const CItemRow* item = Row(row);
    return item != nullptr && item->isSelected();
}

void CItemList::SetRowSelected(int row, bool selected) {
    CItemRow* item = Row(row);
    if (item == nullptr) {
        return;
    }
    const QModelIndex index = indexFromItem(item);
    const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                       QItemSelectionModel::Rows;
    selectionModel()->select(index, flags);
    if (selected) {
        // NoUpdate moves the current row without touching the selection, so rows selected before
        // stay selected.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (currentIndex().row() == row) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // With compactRanges_ at 0 this first happens at 65 ranges. If 40 runs remain, the next time
    // is at 145, so the full walk over the rows stays rare.
    if (selectionModel()->selection().size() > 2 * compactRanges_ + kLooseRanges) {
        CompactSelection();
    }
}

// Selected rows 2, 3, 4 and 7 become two ranges, 2 to 4 and 7 to 7. Each spans all columns, so
// whole rows stay selected.
void CItemList::CompactSelection() {
    QItemSelection runs;
    const int last = columnCount() - 1;
    for (int row = 0; row < RowCount();) {
        if (!IsRowSelected(row)) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < RowCount() && IsRowSelected(end + 1)) {
            ++end;
        }
        runs.select(model()->index(row, 0), model()->index(end, last));
        row = end + 1;
    }
    // The old selection is replaced only after the walk, which reads it through IsRowSelected.
    selectionModel()->select(runs, QItemSelectionModel::ClearAndSelect);
    compactRanges_ = runs.size();
}

void CItemList::RepaintRow(int row) {
    // Nothing is lost by skipping, since ResumeDrawing repaints the whole viewport.
    if (drawingSuspended_ > 0) {
        return;
    }
    if (CItemRow* item = Row(row)) {
        const QRect first = visualItemRect(item);
        viewport()->update(QRect(0, first.top(), viewport()->width(), first.height()));
    }
}

void CItemList::SuspendDrawing() {
    // Calls nest, and only the outermost pair switches painting, so each call needs its
    // ResumeDrawing.
    if (drawingSuspended_++ == 0) {
        setUpdatesEnabled(false);
    }
}

void CItemList::ResumeDrawing() {
    if (drawingSuspended_ > 0 && --drawingSuspended_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void CItemList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deletePressed();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CItemList::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CItemList::dragMoveEvent(QDragMoveEvent* event) {
    // The base class is not asked, because it judges a drag by the model's own item format and not
    // by files.
    if (!LocalPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CItemList::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

}  // namespace vidmill
