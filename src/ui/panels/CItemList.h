#pragma once

#include <QColor>
#include <QStringList>
#include <QTreeWidget>

namespace vidmill {

// What every task list row carries besides its texts; it lives and dies with the row.
struct AppendData {
    int rowIndex = 0;         // the row's index when it was added
    int progressColumn = 4;   // the column that draws the progress bar
    QColor barColour{0x64, 0x87, 0xB4};
    bool progressShown = false;
    float progress = 0.0f;    // percent
    int taskId = 0;
    bool checked = false;     // the check box as last reported, to tell check changes apart
    int shownState = -1;      // the task state the row last showed
};

// One row of the task list.
class CItemRow : public QTreeWidgetItem {
public:
    AppendData data;
    // Rows sort by the sorted column's text, numbers inside it by their value.
    bool operator<(const QTreeWidgetItem& other) const override;
};

// Text order for people: case ignored, runs of digits by their value ("clip2" before
// "clip10").
bool NaturalLess(const QString& a, const QString& b);

// The task list control: seven columns, check boxes, whole-row selection, the status
// icon in the first column and the progress bar drawn in the progress column. It takes
// dropped files and folders, and tells its panel about the Delete key, header clicks
// and context menu requests.
class CItemList : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { kName, kLength, kProfile, kOutputSize, kStatus, kTimeLeft, kPath, kColumnCount };

    explicit CItemList(QWidget* parent);

    // Sets the column titles, widening a column whose title would not fit.
    void SetColumnTitles(const QStringList& titles);
    int RowCount() const { return topLevelItemCount(); }
    CItemRow* Row(int row) const;
    int RowOf(const QTreeWidgetItem* item) const { return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)); }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    // Repaints one row (after its progress changed).
    void RepaintRow(int row);
    // Stops and resumes painting around changes of many rows.
    void SuspendDrawing();
    void ResumeDrawing();

signals:
    void deletePressed();
    void filesDropped(const QStringList& paths);
    void headerClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Rows selected one at a time add a range each to the selection, and every look at
    // it (each cell painted asks) goes through them all: with thousands of rows it is
    // made again of one range per run of selected rows once it has grown past twice
    // the runs it had then, and a few more.
    static constexpr qsizetype kLooseRanges = 64;
    void CompactSelection();

    int drawingSuspended_ = 0;
    qsizetype compactRanges_ = 0;
};

}  // namespace vidmill
