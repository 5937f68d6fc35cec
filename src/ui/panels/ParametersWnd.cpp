/*
 * Runs a popup with two lists, groups at the left and the hot group's profiles at the right.
 * Preselect sets the starting items, Open places and shows the window, and Exec also waits until
 * it closes. Moving over a group refills the right list; choosing a profile records its index and
 * closes the popup. Closing ends in hideEvent, which emits closed. keyList_ names the list that
 * gets the keys and forwarded wheel events.
 */
#include "ParametersWnd.h"

#include "CStyleMenu.h"
#include "ChooserPictures.h"
#include "controls/LangText.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace vidmill {

namespace {

QColor BorderColour() { return {120, 152, 178}; }

}  // namespace

QString ProfileTitle(const LangMgr& languages, const ConvertSetting& profile) {
    // Both texts go into one arg call, so a "%2" inside a name is not taken for a placeholder. A
    // name shown as "Video" with the extension "avi" gives "Video(*.avi)".
    return QStringLiteral("%1(*.%2)").arg(QString::fromStdString(DisplayText(languages, profile.name)),
                                          QString::fromStdString(profile.extname));
}

ParametersWnd::ParametersWnd(const Catalogue& catalogue, const LangMgr& languages, QWidget* parent)
    : QWidget(parent, Qt::Popup),
      catalogue_(catalogue),
      languages_(languages),
      left_(new CStyleMenu(kGroupItemHeight, this)),
      right_(new CStyleMenu(kProfileItemHeight, this)),
      keyList_(right_) {
    setObjectName(QStringLiteral("ParametersWnd"));
    // The window survives closing, so it can be opened again and its choice read afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    left_->setObjectName(QStringLiteral("GroupList"));
    right_->setObjectName(QStringLiteral("ProfileList"));
    // The lists receive the mouse events themselves; the filter lets this window see which one the
    // mouse is in.
    left_->installEventFilter(this);
    right_->installEventFilter(this);
    resize(kMinimumWidth, kHeight);
    for (const LeftShowItem& group : catalogue_) {
        left_->AddItem(CataloguePicturePath(group.icon), QString::fromStdString(DisplayText(languages_, group.name)),
                       LangText(languages_, group.desc));
    }
    // Wide enough for the longest group name, within bounds.
    leftWidth_ = std::clamp(left_->PreferredWidth(), kLeftWidth, kMaximumLeftWidth);
    connect(left_, &CStyleMenu::hotChanged, this, &ParametersWnd::OnGroupHot);
    connect(right_, &CStyleMenu::chosen, this, [this](int index) {
        // Recorded before closing, because Close emits closed and ends the wait in Exec.
        chosenProfile_ = index;
        Close();
    });
    // Another window or program taking the focus closes the popup.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget means that no widget here has the focus; leaving the program is handled by
        // the application state below.
        if (open_ && now != nullptr && now != this && !isAncestorOf(now)) {
            Close();
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            Close();
        }
    });
}

void ParametersWnd::Preselect(int group, int profile) {
    // SelectIndex does not emit hotChanged, so the profiles are filled explicitly here.
    left_->SelectIndex(group);
    chosenGroup_ = group;
    // The preselected profile is only highlighted; it does not count as chosen until the user
    // picks it.
    chosenProfile_ = -1;
    FillProfiles(group, profile);
}

void ParametersWnd::OnGroupHot(int group) {
    chosenGroup_ = group;
    chosenProfile_ = -1;
    FillProfiles(group, -1);
}

void ParametersWnd::FillProfiles(int group, int select) {
    // An index out of range, such as the -1 reported over no item, leaves the profiles as they
    // are.
    if (group < 0 || group >= static_cast<int>(catalogue_.size())) {
        return;
    }
    right_->RemoveAll();
    for (const ConvertSetting& profile : catalogue_[static_cast<size_t>(group)].profiles) {
        right_->AddItem(CataloguePicturePath(profile.icon), ProfileTitle(languages_, profile),
                        LangText(languages_, profile.desc));
    }
    // Comes after the items are added, since the scroll limit depends on their number.
    right_->SelectIndex(select);
}

void ParametersWnd::Open(const QRect& anchor) {
    anchor_ = anchor;
    // The 2 is for the border above and below the lists.
    const int height = std::clamp(left_->TotalHeight() + 2, kHeight, kMaximumHeight);
    // A group list wider than kLeftWidth widens the window by the same amount, so the profiles
    // keep their room.
    const int width = std::max({anchor.width(), kMinimumWidth, leftWidth_ + kMinimumWidth - kLeftWidth});
    QRect placed(anchor.left(), anchor.top() - height, width, height);
    // Kept on the screen: below the button when there is no room above it.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = this->screen();
    }
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        if (placed.top() < area.top()) {
            placed.moveTop(anchor.bottom() + 1);
        }
        if (placed.right() > area.right()) {
            placed.moveRight(area.right());
        }
        // Done last, so the left edge stays visible when the window is wider than the screen.
        placed.moveLeft(std::max(placed.left(), area.left()));
    }
    setGeometry(placed);
    // The highlighted items scrolled into view at the final size.
    left_->SelectIndex(left_->HotIndex());
    right_->SelectIndex(right_->HotIndex());
    // Set before show(), so that a hide during showing already counts as closing.
    open_ = true;
    show();
}

void ParametersWnd::Exec(const QRect& anchor) {
    Open(anchor);
    // If showing led straight to closing, closed has already been emitted and the loop below would
    // never end.
    if (!open_) {
        return;
    }
    QEventLoop loop;
    connect(this, &ParametersWnd::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void ParametersWnd::Close() {
    // Only hides the window; hideEvent does the rest, so a hide by Qt itself ends the same way.
    if (open_) {
        hide();
    }
}

void ParametersWnd::hideEvent(QHideEvent*) {
    if (open_) {
        // Cleared before the signal, so one opening reports closed once.
        open_ = false;
        emit closed();
    }
}

void ParametersWnd::resizeEvent(QResizeEvent*) {
    // Inside the one-pixel border, parted by a line.
    const int inner = height() - 2;
    // With a left width of 100 in a window of 400, the left list covers 1 to 100, the line is at
    // 101 and the right list covers 102 to 398.
    left_->setGeometry(1, 1, leftWidth_, inner);
    right_->setGeometry(leftWidth_ + 2, 1, width() - leftWidth_ - 3, inner);
}

bool ParametersWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        keyList_ = watched == left_ ? left_ : right_;
    }
    // The event is only observed; the list still gets it.
    return QWidget::eventFilter(watched, event);
}

void ParametersWnd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        Close();
        return;
    // Left and Right move the keys between the groups and the profiles.
    case Qt::Key_Left:
        keyList_ = left_;
        return;
    case Qt::Key_Right:
        keyList_ = right_;
        return;
    default:
        // Keys the list does not use go on to QWidget.
        if (!keyList_->HandleKey(event->key())) {
            QWidget::keyPressEvent(event);
        }
    }
}

// Serves wheel turns that reach the window itself rather than a list.
void ParametersWnd::wheelEvent(QWheelEvent* event) { QCoreApplication::sendEvent(keyList_, event); }

void ParametersWnd::mousePressEvent(QMouseEvent* event) {
    // An open popup also receives presses outside its own area, so the position has to be tested.
    if (!rect().contains(event->position().toPoint())) {
        // A click on the chooser button only closes the popup: it must not open it again.
        if (anchor_.contains(event->globalPosition().toPoint())) {
            setAttribute(Qt::WA_NoMouseReplay);
        }
        Close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ParametersWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CStyleMenu::BackgroundColour());
    painter.setPen(BorderColour());
    // An outline drawn with drawRect reaches one pixel past the rectangle's size, hence the - 1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Falls in the one-pixel gap that resizeEvent leaves between the lists.
    painter.drawLine(leftWidth_ + 1, 1, leftWidth_ + 1, height() - 2);
}

}  // namespace vidmill
