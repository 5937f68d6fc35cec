#pragma once

#include <QEvent>
#include <QString>
#include <QtGlobal>
#include <string>

namespace vidmill {

// Notifications posted to the main frame, with their fixed numbers.
namespace msg {
constexpr int kTrayCallback = 0x07B9;   // lParam: the mouse message below
constexpr int kListSelect = 0x1519;     // wParam row, lParam 1 when selected
constexpr int kListCheck = 0x1520;      // a row's check box changed
constexpr int kParamChange = 0x1522;    // parameter panel -> task list
constexpr int kParamChange2 = 0x1523;   // parameter panel -> task list
constexpr int kLogWindow = 0x1533;      // wParam 1 open, 0 closed
constexpr int kDownloadDone = 0x2401;   // wParam: the download's result
constexpr int kDownloadStep = 0x2402;   // wParam, lParam: progress values
constexpr int kComeForward = 0x2812;    // a second copy asks this one to come forward
constexpr int kTaskText = 0x2813;       // a line of conversion text for a task

// Mouse messages carried by kTrayCallback.
constexpr int kMouseMove = 0x0200;
constexpr int kLeftButtonUp = 0x0202;
constexpr int kRightButtonUp = 0x0205;
constexpr int kBalloonClick = 0x0405;
}  // namespace msg

// A numbered notification with its two values.
class FrameMessage : public QEvent {
public:
    FrameMessage(int message, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam) {}
    qintptr wParam() const { return wParam_; }
    qintptr lParam() const { return lParam_; }

private:
    qintptr wParam_;
    qintptr lParam_;
};

// A parameter change of the parameter panel for the selected tasks (0x1522 with a new
// text, 0x1523 with a list index), relayed by the frame to the task list.
class ParamChangeEvent : public FrameMessage {
public:
    ParamChangeEvent(std::string key, std::string text)
        : FrameMessage(msg::kParamChange), key_(std::move(key)), text_(std::move(text)) {}
    ParamChangeEvent(std::string key, int index)
        : FrameMessage(msg::kParamChange2, 0, index), key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    const std::string& text() const { return text_; }
    int index() const { return static_cast<int>(lParam()); }

private:
    std::string key_;
    std::string text_;
};

// A line of conversion text for the task with the job id; the event owns the text.
class TaskTextEvent : public QEvent {
public:
    TaskTextEvent(int jobId, QString text)
        : QEvent(static_cast<QEvent::Type>(msg::kTaskText)), jobId_(jobId), text_(std::move(text)) {}
    int jobId() const { return jobId_; }
    const QString& text() const { return text_; }

private:
    int jobId_;
    QString text_;
};

}  // namespace vidmill
