#pragma once

#include "controls/CBaseWnd.h"
#include "media/player/FrameSink.h"

#include <QImage>
#include <memory>
#include <mutex>

namespace vidmill {

class CPlayerView;

// The player's frame sink for one view. The player's thread hands pictures in; the
// newest one waits here until the view (on the window thread) takes it. The view may
// go away before the player lets go of the sink: it detaches first, and pictures
// arriving later are dropped.
class PlayerFrameSink : public IFrameSink {
public:
    explicit PlayerFrameSink(CPlayerView* view) : view_(view) {}

    ScreenSize GetScreenSize() override;
    void ShowPicture(const PlayerPicture& picture) override;

    // Window thread: the size pictures are fitted into; forgetting the view.
    void SetScreenSize(ScreenSize size);
    void Detach();
    // Window thread: the newest picture not yet taken (null when there is none).
    QImage TakePicture();

private:
    std::mutex mutex_;           // guards every field below
    CPlayerView* view_;          // written by the window thread, read by the player's
    ScreenSize screen_;
    QImage pending_;
};

// The player panel's video area: the still picture while stopped, the player's
// pictures while playing, each fitted to the area with its shape kept.
class CPlayerView : public CBaseWnd {
    Q_OBJECT
public:
    explicit CPlayerView(QWidget* parent);
    ~CPlayerView() override;

    const std::shared_ptr<PlayerFrameSink>& Sink() const { return sink_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<PlayerFrameSink> sink_;
};

}  // namespace vidmill
