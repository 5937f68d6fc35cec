#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

namespace vidmill {

class CInStylMenuButton;

// A custom-drawn list of the profile chooser: items of a fixed height with a picture, a
// bold underlined title and a word-wrapped description (or a single title line with a
// submenu sign when there is no room for a description). The item under the mouse is
// the hot one; scroll buttons appear at the edges where the content continues.
class CStyleMenu : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QPixmap image;
        QString title;
        QString description;
        QString extra;
    };

    static constexpr int kScrollButtonHeight = 16;
    static constexpr int kWheelStep = 9;
    static constexpr int kHoverStep = 3;

    explicit CStyleMenu(int itemHeight = 50, QWidget* parent = nullptr);

    // Appends an item; a picture that cannot be read leaves the item without one.
    void AddItem(const QString& imagePath, const QString& title, const QString& description,
                 const QString& extra = {});
    void RemoveAll();
    // Makes the index hot (without reporting it) and scrolls it into view.
    void SelectIndex(int index);

    int Count() const { return static_cast<int>(items_.size()); }
    const Item& ItemAt(int index) const { return items_.at(static_cast<size_t>(index)); }
    int ItemHeight() const { return itemHeight_; }
    int HotIndex() const { return hot_; }
    int ScrollOffset() const { return offset_; }
    int TotalHeight() const { return Count() * itemHeight_; }
    // The width that shows every title of a single-line list in full.
    int PreferredWidth() const;
    // Moves the content by the pixels (positive: further down the list), within bounds.
    void ScrollBy(int pixels);
    // The Up and Down keys move the hot item (wrapping around); Return chooses it.
    bool HandleKey(int key);
    CInStylMenuButton* ScrollButton(bool top) const { return top ? top_ : bottom_; }

    static QColor BackgroundColour() { return {243, 254, 255}; }
    static QColor HighlightColour() { return {40, 159, 212}; }
    static QColor TextColour() { return {40, 61, 81}; }

signals:
    // The hot index changed (also to -1, reported on every move over no item).
    void hotChanged(int index);
    // The user clicked (or pressed Return) while that item was hot.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetHot(int index);
    void ScrollIntoView(int index);
    void UpdateScrollButtons();
    bool ShowsDescriptions() const;
    // Where an item's title and description go.
    QRect TextArea(int index) const;
    bool DescriptionFits(int index) const;
    void PaintItem(QPainter& painter, int index, const QRect& area) const;

    int itemHeight_;
    int hot_ = -1;
    int offset_ = 0;
    std::vector<Item> items_;
    CInStylMenuButton* top_;
    CInStylMenuButton* bottom_;
};

}  // namespace vidmill
