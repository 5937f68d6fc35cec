/*
 * Shows the log text of one task row, fetched through a callback each time ShowTaskLog runs. The
 * close button and Escape both go through close(), so they end in closeEvent, which posts a
 * message to the owner. The language table is kept by reference and must outlive the window.
 */
#include "CLogDialog.h"

#include "controls/DialogUnits.h"
#include "controls/LangText.h"
#include "frame/FrameEvents.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace vidmill {

namespace {

constexpr int kMargin = 10;
constexpr QSize kCloseButtonSize(96, 28);

}  // namespace

CLogDialog::CLogDialog(const LangMgr& languages, LogTextSource source, QWidget* owner)
    : CResizableDialog(DialogUnits(316, 180), nullptr),
      languages_(languages),
      source_(std::move(source)),
      text_(new QPlainTextEdit(this)),
      close_(new QPushButton(this)) {
    setObjectName(QStringLiteral("LogDialog"));
    // A window of its own, kept above and closed with its owner.
    setParent(owner, Qt::Dialog);
    text_->setObjectName(QStringLiteral("1237"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    close_->setObjectName(QStringLiteral("2"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    const QSize area = size();
    close_->setGeometry(area.width() - kMargin - kCloseButtonSize.width(),
                        area.height() - kMargin - kCloseButtonSize.height(), kCloseButtonSize.width(),
                        kCloseButtonSize.height());
    // The box ends one margin above the button: in an area 300 high the button starts at 262 and
    // the box runs from 10 to 252.
    text_->setGeometry(kMargin, kMargin, area.width() - 2 * kMargin, close_->y() - 2 * kMargin);
    AddAnchor(text_, anchor::kTopLeft, anchor::kBottomRight);
    AddAnchor(close_, anchor::kBottomRight, anchor::kBottomRight);
    ApplyLanguage();
}

void CLogDialog::ApplyLanguage() {
    setWindowTitle(LangText(languages_, "log_dlgtitle"));
    close_->setText(LangText(languages_, "idclose"));
}

void CLogDialog::ShowTaskLog(int row) {
    QScrollBar* bar = text_->verticalScrollBar();
    // New text of the same row keeps a reader's place unless they were at the end.
    const bool follow = row != shownRow_ || bar->value() == bar->maximum();
    // Read before the text is replaced, since setPlainText resets the scroll position.
    const int place = bar->value();
    // The starting value -2 matches neither a row nor -1, so the first call scrolls to the end.
    shownRow_ = row;
    text_->setPlainText(source_ ? source_(row) : QString());
    // The newest lines are the ones a user looks for.
    bar->setValue(follow ? bar->maximum() : place);
}

void CLogDialog::closeEvent(QCloseEvent* event) {
    CResizableDialog::closeEvent(event);
    if (QWidget* owner = parentWidget()) {
        // Posted, not sent: the owner handles it after this handler has returned and may then
        // destroy the dialog. The event queue owns the message.
        QCoreApplication::postEvent(owner, new FrameMessage(msg::kLogWindow, 0));
    }
}

void CLogDialog::keyPressEvent(QKeyEvent* event) {
    // Escape goes through close() so that closeEvent runs and the owner is told.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

}  // namespace vidmill
