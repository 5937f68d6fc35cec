/*
 * Carries pictures from the player's thread to the widget on the window thread. ShowPicture copies
 * each picture onto a black screen-sized image, stores it under the mutex and posts an event; the
 * view's event handler then takes the image out and displays it. The view's size travels the other
 * way through the same sink, updated on resize and read by the player. The view's destructor
 * detaches the sink, since the player may still hold it.
 */
#include "CPlayerView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <cstring>
#include <utility>

namespace vidmill {

namespace {

// Posted to the view when a new picture waits in its sink.
const QEvent::Type kPictureReady = static_cast<QEvent::Type>(QEvent::registerEventType());

// The picture on its screen: black around the rectangle the player filled.
QImage ScreenImage(const PlayerPicture& picture) {
    const ScreenSize screen = picture.screen.width > 0 && picture.screen.height > 0
                                  ? picture.screen
                                  : ScreenSize{picture.rect.width, picture.rect.height};
    QImage image(screen.width, screen.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Clipping guards the copy when the rectangle reaches past the screen. With a left edge of -10
    // the target starts at 0, and the source pointer below skips 10 pixels, or 40 bytes, in each
    // row.
    const QRect target = QRect(picture.rect.left, picture.rect.top, picture.rect.width, picture.rect.height)
                             .intersected(image.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const uint8_t* from = picture.pixels + static_cast<std::ptrdiff_t>(y - picture.rect.top) * picture.stride +
                              static_cast<std::ptrdiff_t>(target.left() - picture.rect.left) * 4;
        std::memcpy(image.scanLine(y) + static_cast<std::ptrdiff_t>(target.left()) * 4, from,
                    static_cast<size_t>(target.width()) * 4);
    }
    return image;
}

}  // namespace

ScreenSize PlayerFrameSink::GetScreenSize() {
    std::lock_guard lock(mutex_);
    return screen_;
}

void PlayerFrameSink::ShowPicture(const PlayerPicture& picture) {
    if (picture.pixels == nullptr) {
        return;
    }
    // The pixels are copied before the lock is taken, so the window thread does not wait for the
    // copying, and the player's buffer is not needed after this call.
    QImage image = ScreenImage(picture);
    std::lock_guard lock(mutex_);
    if (view_ == nullptr) {
        return;
    }
    // One notice is enough while a picture waits: the view takes the newest.
    const bool notify = pending_.isNull();
    pending_ = std::move(image);
    if (notify) {
        // Posting while the lock is held keeps Detach from clearing the view between the null
        // check and this call. Qt takes ownership of the event.
        QCoreApplication::postEvent(view_, new QEvent(kPictureReady));
    }
}

void PlayerFrameSink::SetScreenSize(ScreenSize size) {
    std::lock_guard lock(mutex_);
    screen_ = size;
}

void PlayerFrameSink::Detach() {
    std::lock_guard lock(mutex_);
    view_ = nullptr;
    pending_ = QImage();
}

QImage PlayerFrameSink::TakePicture() {
    std::lock_guard lock(mutex_);
    // Leaving a null image behind is what lets the next ShowPicture post a notice again.
    return std::exchange(pending_, QImage());
}

CPlayerView::CPlayerView(QWidget* parent) : CBaseWnd(parent), sink_(std::make_shared<PlayerFrameSink>(this)) {
    setObjectName(QStringLiteral("PlayerView"));
}

CPlayerView::~CPlayerView() { sink_->Detach(); }

bool CPlayerView::event(QEvent* event) {
    if (event->type() == kPictureReady) {
        QImage picture = sink_->TakePicture();
        // The notice can outlive its picture: stopping the player empties the sink while the event
        // is still queued.
        if (!picture.isNull()) {
            SetPicture(picture);
        }
        return true;
    }
    return CBaseWnd::event(event);
}

void CPlayerView::resizeEvent(QResizeEvent* event) {
    sink_->SetScreenSize({width(), height()});
    CBaseWnd::resizeEvent(event);
}

}  // namespace vidmill
