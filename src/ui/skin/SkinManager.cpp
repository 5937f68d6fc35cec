/*
 * Holds the current look and applies it to the whole application. Apply builds a SkinColors with
 * MakeSkinColors, stores it in the shared state, turns it into a palette with MakePalette and asks
 * all widgets to repaint. Every look runs on the same Fusion style, so looks differ only in
 * colours. Code that paints by itself reads the stored set through Colors, which also works before
 * the first Apply.
 */
#include "SkinManager.h"

#include "HlsColor.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vidmill {

namespace {

// The colours start out invalid, and Colors takes an invalid window colour to mean that no look
// has been applied yet.
struct SkinState {
    std::string style = "normal";
    SkinColors colors;
};

SkinState& State() {
    static SkinState state;
    return state;
}

// Created once and kept for the process. After setStyle the application owns the object, so other
// code must not install a different style: that would delete the one this pointer still names.
QStyle* PlainStyle() {
    static QStyle* style = QStyleFactory::create("Fusion");
    return style;
}

// Reads the style's standard palette, not the application's, so a look applied earlier cannot leak
// into the plain colours. Fusion has no bar gradient, so the two ends are derived from the window
// colour, a little lighter and a little darker.
SkinColors PlainColors() {
    const QPalette palette = PlainStyle()->standardPalette();
    SkinColors c;
    c.window = palette.color(QPalette::Window);
    c.windowText = palette.color(QPalette::WindowText);
    c.base = palette.color(QPalette::Base);
    c.alternateBase = palette.color(QPalette::AlternateBase);
    c.text = palette.color(QPalette::Text);
    c.button = palette.color(QPalette::Button);
    c.buttonText = palette.color(QPalette::ButtonText);
    c.highlight = palette.color(QPalette::Highlight);
    c.highlightedText = palette.color(QPalette::HighlightedText);
    c.border = palette.color(QPalette::Mid);
    c.barTop = c.window.lighter(106);
    c.barBottom = c.window.darker(104);
    c.menuBar = c.window;
    c.toolTipBase = palette.color(QPalette::ToolTipBase);
    c.toolTipText = palette.color(QPalette::ToolTipText);
    c.link = palette.color(QPalette::Link);
    c.placeholderText = palette.color(QPalette::PlaceholderText);
    return c;
}

// The window text colour has to be set before the other texts, which copy it.
SkinColors BlueColors() {
    SkinColors c;
    c.window = QColor(0xDC, 0xE8, 0xF5);
    c.windowText = QColor(0x1B, 0x2B, 0x3F);
    c.base = QColor(0xFF, 0xFF, 0xFF);
    c.alternateBase = QColor(0xF1, 0xF6, 0xFC);
    c.text = c.windowText;
    c.button = QColor(0xE6, 0xEF, 0xFA);
    c.buttonText = c.windowText;
    c.highlight = QColor(0x3B, 0x78, 0xC3);
    c.highlightedText = QColor(0xFF, 0xFF, 0xFF);
    c.border = QColor(0x8F, 0xB0, 0xD8);
    c.barTop = QColor(0xF2, 0xF7, 0xFE);
    c.barBottom = QColor(0xC6, 0xDA, 0xF2);
    c.menuBar = QColor(0xE6, 0xEF, 0xFA);
    c.toolTipBase = QColor(0xF7, 0xFA, 0xFF);
    c.toolTipText = c.windowText;
    c.link = QColor(0x1F, 0x5F, 0xB0);
    c.placeholderText = QColor(0x70, 0x80, 0x94);
    return c;
}

SkinColors AquaColors() {
    SkinColors c;
    c.window = QColor(0xDA, 0xEF, 0xEE);
    c.windowText = QColor(0x12, 0x36, 0x36);
    c.base = QColor(0xFF, 0xFF, 0xFF);
    c.alternateBase = QColor(0xEF, 0xF9, 0xF8);
    c.text = c.windowText;
    c.button = QColor(0xE3, 0xF4, 0xF3);
    c.buttonText = c.windowText;
    c.highlight = QColor(0x22, 0x93, 0x93);
    c.highlightedText = QColor(0xFF, 0xFF, 0xFF);
    c.border = QColor(0x84, 0xC0, 0xBE);
    c.barTop = QColor(0xF1, 0xFB, 0xFB);
    c.barBottom = QColor(0xB9, 0xE0, 0xDE);
    c.menuBar = QColor(0xE3, 0xF4, 0xF3);
    c.toolTipBase = QColor(0xF5, 0xFD, 0xFC);
    c.toolTipText = c.windowText;
    c.link = QColor(0x14, 0x6E, 0x6E);
    c.placeholderText = QColor(0x60, 0x84, 0x84);
    return c;
}

// Works on its own copy and returns it. The list names every field of SkinColors; a new field must
// be added here too, or it keeps its untinted colour. In the blue look the window has lightness
// 219, which tint 8 turns into 208 without saturation, the grey 221.
SkinColors Tinted(SkinColors c, const MonochromeFilter& filter) {
    for (QColor* color : {&c.window, &c.windowText, &c.base, &c.alternateBase, &c.text, &c.button, &c.buttonText,
                          &c.highlight, &c.highlightedText, &c.border, &c.barTop, &c.barBottom, &c.menuBar,
                          &c.toolTipBase, &c.toolTipText, &c.link, &c.placeholderText}) {
        *color = filter.Apply(*color);
    }
    return c;
}

}  // namespace

// Names are compared exactly, and any unknown name falls back to the plain look, where skincolor
// has no effect. Only computes colours; the current look stays as it is.
SkinColors MakeSkinColors(const std::string& skinstyle, int skincolor) {
    if (skinstyle != "aroma" && skinstyle != "simple") {
        return PlainColors();
    }
    const SkinColors colors = skinstyle == "aroma" ? BlueColors() : AquaColors();
    const QColor tint = TintColor(skincolor);
    return tint.isValid() ? Tinted(colors, MonochromeFilter(tint)) : colors;
}

// Starts from Fusion's palette, so roles not set here keep its colours. The bar gradients and the
// menu bar face have no palette role and reach painters only through SkinManager::Colors.
QPalette MakePalette(const SkinColors& c) {
    QPalette palette(PlainStyle()->standardPalette());
    // Active and inactive get the same colour, so a window looks alike with and without the focus.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    };
    set(QPalette::Window, c.window);
    set(QPalette::WindowText, c.windowText);
    set(QPalette::Base, c.base);
    set(QPalette::AlternateBase, c.alternateBase);
    set(QPalette::Text, c.text);
    set(QPalette::Button, c.button);
    set(QPalette::ButtonText, c.buttonText);
    set(QPalette::Highlight, c.highlight);
    set(QPalette::HighlightedText, c.highlightedText);
    set(QPalette::ToolTipBase, c.toolTipBase);
    set(QPalette::ToolTipText, c.toolTipText);
    set(QPalette::Link, c.link);
    set(QPalette::PlaceholderText, c.placeholderText);
    set(QPalette::Light, c.button.lighter(150));
    set(QPalette::Midlight, c.button.lighter(115));
    set(QPalette::Mid, c.border);
    set(QPalette::Dark, c.border.darker(130));
    set(QPalette::Shadow, c.border.darker(200));
    // Disabled texts keep the look's hue, faded towards the window.
    const QColor faded = QColor::fromRgbF((c.windowText.redF() + 2 * c.window.redF()) / 3,
                                          (c.windowText.greenF() + 2 * c.window.greenF()) / 3,
                                          (c.windowText.blueF() + 2 * c.window.blueF()) / 3);
    // The faded colour is one part text to two parts window: in the blue look red is (27 + 2 x
    // 220) / 3, about 156. Base takes the window colour, so disabled fields blend into their
    // surroundings.
    palette.setColor(QPalette::Disabled, QPalette::Window, c.window);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.button);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.window);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    palette.setColor(QPalette::Disabled, QPalette::Text, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
    return palette;
}

void SkinManager::Apply(const std::string& skinstyle, int skincolor) {
    SkinState& state = State();
    // The state is stored before the palette is set, so a handler that reads Colors during the
    // palette change already gets the new look.
    state.style = skinstyle;
    state.colors = MakeSkinColors(skinstyle, skincolor);
    // The style goes first because switching styles can reset the application's palette. Later
    // calls find it in place and change only the colours.
    if (QApplication::style() != PlainStyle()) {
        QApplication::setStyle(PlainStyle());
    }
    QApplication::setPalette(MakePalette(state.colors));
    // Widgets that paint from Colors would not notice a change outside the palette, such as the
    // bar gradients. The call only schedules the painting.
    for (QWidget* widget : QApplication::allWidgets()) {
        widget->update();
    }
}

void SkinManager::Unload() { Apply("normal", 0); }

// The reference points into the shared state, so its contents change with the next Apply; copy the
// set to keep it.
const SkinColors& SkinManager::Colors() {
    SkinState& state = State();
    if (!state.colors.window.isValid()) {
        state.colors = PlainColors();
    }
    return state.colors;
}

const std::string& SkinManager::Style() { return State().style; }

}  // namespace vidmill

