#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace vidmill {

// The message of an open failure with that code, as the hyperlink shows it.
QString HyperlinkErrorText(int code);

// Opens a web address or a local file or folder with the desktop's handler. Returns a
// value above 32 on success, else an error code of HyperlinkErrorText.
int OpenWithDesktop(const QString& target);

// A clickable label that opens its target. Drawn in the colour of its state (mouse
// over, then visited, then link), underlined and fitted to its text unless told not to.
class CHyperLink : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<int(const QString& target)>;

    explicit CHyperLink(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return text_; }
    void SetTarget(const QString& target);
    QString Target() const { return target_; }
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    void SetUnderline(bool underline);
    void SetAutoSize(bool fit);
    // Which edge (left, centre, right) stays put when the control fits itself.
    void SetAlignment(Qt::Alignment alignment);
    bool Visited() const { return visited_; }
    // Replaces the desktop opener (tests).
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

    // Opens the target. On failure: a beep, the message box, and the target on the
    // clipboard.
    bool Open();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Fit();
    QColor CurrentColour() const;

    QString text_;
    QString target_;
    QColor link_{0, 0, 238};
    QColor visited_colour_{85, 26, 139};
    QColor hover_colour_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool underline_ = true;
    bool fit_ = true;
    bool visited_ = false;
    bool hover_ = false;
    Opener opener_ = OpenWithDesktop;
};

}  // namespace vidmill
