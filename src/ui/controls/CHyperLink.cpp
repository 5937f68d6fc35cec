/*
 * Draws a text as a link and opens its target on a click. Open passes the target to opener_ and
 * judges the number that comes back: above 32 is success, anything else is an error code that
 * HyperlinkErrorText puts into words. OpenWithDesktop returns numbers of this kind. Changes to
 * text, underline or alignment go through Fit, which resizes the control while automatic sizing is
 * on.
 */
#include "CHyperLink.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace vidmill {

// The codes follow the convention of the Windows ShellExecute call. Of these, OpenWithDesktop
// itself returns only 2, 3 and 31, and Open uses 0 when no opener_ is set; a code without its own
// text, such as 7, gives "Unknown Error (7) occurred."
QString HyperlinkErrorText(int code) {
    switch (code) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\n"
                              "were being processed.");
    case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

int OpenWithDesktop(const QString& target) {
    constexpr int kOpened = 33;
    constexpr int kFileNotFound = 2;
    constexpr int kPathNotFound = 3;
    constexpr int kNoAssociation = 31;
    // Text without a scheme is taken as a file path, not as a web address.
    const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
    if (url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        if (!file.exists()) {
            // A missing "/v/a.pdf" gives 2 when the folder "/v" exists and 3 when it does not.
            return QFileInfo(file.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
        }
    }
    // Success means the desktop accepted the request; whatever goes wrong at this point is
    // reported as 31.
    return url.isValid() && QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

CHyperLink::CHyperLink(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CHyperLink::SetText(const QString& text) {
    text_ = text;
    Fit();
    update();
}

void CHyperLink::SetTarget(const QString& target) {
    target_ = target;
    setToolTip(target);
}

void CHyperLink::SetColours(const QColor& link, const QColor& visited, const QColor& hover) {
    link_ = link;
    visited_colour_ = visited;
    hover_colour_ = hover;
    update();
}

void CHyperLink::SetUnderline(bool underline) {
    underline_ = underline;
    // The underline is part of the font that sizeHint measures, so the size is worked out again.
    Fit();
    update();
}

void CHyperLink::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    Fit();
}

void CHyperLink::SetAutoSize(bool fit) {
    fit_ = fit;
    Fit();
}

QSize CHyperLink::sizeHint() const {
    QFont font = this->font();
    font.setUnderline(underline_);
    const QFontMetrics metrics(font);
    // Leaves two spare pixels in each direction around the measured text.
    return QSize(metrics.horizontalAdvance(text_) + 2, metrics.height() + 2);
}

// Resizes to the text, keeping the left, centre or right edge (by the alignment of the
// text within the control) and the vertical centre.
void CHyperLink::Fit() {
    if (!fit_) {
        return;
    }
    const QRect old = geometry();
    // Starting at the old top left, left-aligned text needs no sideways move. With old left 10 and
    // width 100, a new width of 60 puts the left edge at 10 for left, 29 for centre and 50 for
    // right alignment.
    QRect fitted(old.topLeft(), sizeHint());
    fitted.moveTop(old.center().y() - fitted.height() / 2);
    if (alignment_ & Qt::AlignRight) {
        fitted.moveRight(old.right());
    } else if (alignment_ & Qt::AlignHCenter) {
        fitted.moveLeft(old.center().x() - fitted.width() / 2);
    }
    setGeometry(fitted);
}

QColor CHyperLink::CurrentColour() const {
    if (hover_) {
        // Hovering outranks visited; an invalid hover colour falls back to the palette's
        // highlight.
        return hover_colour_.isValid() ? hover_colour_ : palette().color(QPalette::Highlight);
    }
    return visited_ ? visited_colour_ : link_;
}

bool CHyperLink::Open() {
    // Without an opener the result is 0, which takes the failure path below.
    const int result = opener_ ? opener_(target_) : 0;
    if (result > 32) {
        visited_ = true;
        update();
        return true;
    }
    QApplication::beep();
    // Replaces the clipboard's content, so the user can paste the address elsewhere after the
    // failure.
    QApplication::clipboard()->setText(target_);
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Unable to open hyperlink:\n\n") +
                                                         HyperlinkErrorText(result),
                    QMessageBox::Ok, window());
    box.exec();
    return false;
}

void CHyperLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = this->font();
    // Must match the font set up in sizeHint, or the fitted size would not suit the drawn text.
    font.setUnderline(underline_);
    painter.setFont(font);
    painter.setPen(CurrentColour());
    // Only the horizontal bits of alignment_ are used, so a vertical flag in it cannot conflict
    // with the fixed vertical centring.
    painter.drawText(rect(), Qt::AlignVCenter | (alignment_ & Qt::AlignHorizontal_Mask), text_);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release within the control, so sliding off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Open();
    }
}

void CHyperLink::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void CHyperLink::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

}  // namespace vidmill
