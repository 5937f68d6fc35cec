#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vidmill {

// Where a picture goes in an area: scaled to fit with its aspect kept (the scaled side
// rounded, then made even), centred.
QRect FitPictureRect(const QSize& picture, const QSize& area);

// A picture area: its background colour, and one picture drawn fitted and centred.
class CBaseWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBaseWnd(QWidget* parent = nullptr);

    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const { return background_; }
    // Replaces the picture with the file's (its twin drawn at twice the size on a scaled
    // screen); false (and no picture) when it cannot be read.
    bool LoadBitmap(const QString& path);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_{Qt::black};
    QImage picture_;
};

}  // namespace vidmill
