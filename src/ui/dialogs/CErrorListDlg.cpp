/*
 * Turns a list of failures into a read-only table with a warning picture and an OK button. Raw
 * texts are first split into entries; both constructors then fill the same table, measuring each
 * entry on the way so that the widths can follow the longest texts. Rows keep the order of the
 * input until a header click reaches SortByColumn, which remembers the last column and direction
 * to know when to reverse.
 */
#include "CErrorListDlg.h"

#include "ErrorEntries.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vidmill {

namespace {

constexpr int kObjectColumnWidth = 150;
constexpr int kInfoColumnWidth = 300;
constexpr int kWidestObjectColumn = 420;
constexpr int kWidestDialog = 1000;
constexpr int kCellPadding = 16;
constexpr int kPictureSize = 32;

// Reasons are sentences: cut at the end, so their start stays readable.
class ElideAtEnd : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Replaces the middle elision set on the whole table, for the column this delegate serves. The
    // change must follow the base call, which fills in the option first.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

QList<ErrorEntry> SplitAll(const QStringList& texts, QChar separator) {
    QList<ErrorEntry> entries;
    for (const QString& text : texts) {
        entries.append(SplitErrorEntry(text, separator));
    }
    return entries;
}

// Leaving out Qt::ItemIsEditable makes the cell read-only. The tooltip carries the full text,
// which the cell itself may show cut.
QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

CErrorListDlg::CErrorListDlg(const LangMgr& languages, const QStringList& texts, QChar separator, QWidget* parent)
    : CErrorListDlg(languages, SplitAll(texts, separator), parent) {}

CErrorListDlg::CErrorListDlg(const LangMgr& languages, const QList<ErrorEntry>& entries, QWidget* parent)
    : QDialog(parent), list_(new QTableWidget(static_cast<int>(entries.size()), 2, this)) {
    setObjectName(QStringLiteral("ErrorListDialog"));
    setWindowTitle(LangText(languages, "err_title"));
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kPictureSize));
    auto* tip = new QLabel(LangText(languages, "err_tip"), this);
    tip->setObjectName(QStringLiteral("1309"));
    tip->setWordWrap(true);

    list_->setObjectName(QStringLiteral("1306"));
    list_->setHorizontalHeaderLabels({LangText(languages, "err_list_obj"), LangText(languages, "err_list_info")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 8);
    QHeaderView* header = list_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    // The table does not take ownership of a column delegate; the parent passed here deletes it.
    list_->setItemDelegateForColumn(1, new ElideAtEnd(list_));
    int objectWidth = kObjectColumnWidth;
    int infoWidth = kInfoColumnWidth;
    for (int row = 0; row < entries.size(); ++row) {
        const ErrorEntry& entry = entries.at(row);
        list_->setItem(row, 0, Cell(entry.object));
        list_->setItem(row, 1, Cell(entry.info));
        // A path 200 pixels wide asks for 216 with the padding; one of 100 asks for 116, and the
        // column stays at its starting 150.
        objectWidth = std::max(objectWidth, list_->fontMetrics().horizontalAdvance(entry.object) + kCellPadding);
        infoWidth = std::max(infoWidth, list_->fontMetrics().horizontalAdvance(entry.info) + kCellPadding);
    }
    // Only the object column is capped: a path of 500 pixels gets 420, not 516. The reason width
    // has no cap of its own, but the dialog's limit below bounds the opening width.
    objectWidth = std::min(objectWidth, kWidestObjectColumn);
    list_->setColumnWidth(0, objectWidth);
    list_->setColumnWidth(1, infoWidth);
    connect(header, &QHeaderView::sectionClicked, this, &CErrorListDlg::SortByColumn);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(LangText(languages, "idok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Enter closes the list; no cell looks picked out when it opens.
    ok->setDefault(true);
    ok->setFocus();

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(tip, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    setSizeGripEnabled(true);
    const QSize initial = DialogUnits(320, 212);
    // Wide enough for both columns' texts, within reason.
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right() + 2 * list_->frameWidth() +
                        list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With columns of 216 and 600 pixels and 50 for the margins the dialog asks for 866; a reason
    // column of 900 would ask for 1166 and gets 1000.
    resize(std::min(std::max(initial.width(), objectWidth + infoWidth + margins), kWidestDialog), initial.height());
    // The opening size is also the smallest, so resizing can only enlarge the dialog.
    setMinimumSize(size());
}

void CErrorListDlg::SortByColumn(int column) {
    // Compares with the previous column, so it must run before sortColumn_ changes. Three clicks
    // on column 0 give ascending, descending, ascending; a click on column 1 then starts with
    // ascending. The initial -1 matches no column, so the first click sorts ascending.
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    list_->sortItems(column, sortOrder_);
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->horizontalHeader()->setSortIndicator(column, sortOrder_);
}

}  // namespace vidmill
