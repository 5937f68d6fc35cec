/*
 * Checks the skin colour arithmetic from the bottom up: conversion between RGB and HLS, the tint
 * filter built on it, then the colour sets made for each look. Qt Test runs each _data slot before
 * the slot it is named after, which then runs once per row. The last test also applies a look to
 * the running application and unloads it again.
 */
#include "skin/HlsColor.h"
#include "skin/SkinManager.h"

#include <QApplication>
#include <QTest>

namespace vidmill {

class SkinTest : public QObject {
    Q_OBJECT
private slots:
    void rgbToHls_data();
    void rgbToHls();
    void monochromeFilter_data();
    void monochromeFilter();
    void looksAndTints();
};

void SkinTest::rgbToHls_data() {
    QTest::addColumn<QColor>("rgb");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("lightness");
    QTest::addColumn<int>("saturation");
    QTest::newRow("red") << QColor(255, 0, 0) << 0 << 120 << 240;
    QTest::newRow("green") << QColor(0, 255, 0) << 80 << 120 << 240;
    QTest::newRow("blue") << QColor(0, 0, 255) << 160 << 120 << 240;
    // Greys have no hue of their own; the conversion must report 160 with saturation 0 for them.
    QTest::newRow("white") << QColor(255, 255, 255) << 160 << 240 << 0;
    QTest::newRow("black") << QColor(0, 0, 0) << 160 << 0 << 0;
    // All three parts run from 0 to 240. Here the largest and smallest channels are 168 and 88:
    // lightness 256 / 510 x 240 = 120.5, kept as 120, and saturation 80 / 256 x 240 = 75.
    QTest::newRow("tint 4") << QColor(112, 168, 88) << 68 << 120 << 75;
    QTest::newRow("tint 6") << QColor(225, 3, 78) << 226 << 107 << 234;
}

void SkinTest::rgbToHls() {
    QFETCH(QColor, rgb);
    const Hls hls = RgbToHls(rgb);
    QTEST(hls.hue, "hue");
    QTEST(hls.lightness, "lightness");
    QTEST(hls.saturation, "saturation");
    // Fully saturated and grey colours come back exactly.
    if (hls.saturation == 0 || hls.saturation == 240) {
        // The two tint rows, with saturations 75 and 234, skip this check, since whole-number HLS
        // parts can lose a little in rounding.
        QCOMPARE(HlsToRgb(hls), rgb);
    }
}

void SkinTest::monochromeFilter_data() {
    QTest::addColumn<int>("skincolor");
    QTest::addColumn<QColor>("input");
    QTest::addColumn<QColor>("expected");
    // Black tint: greys at 0.95 of the lightness. White (240) -> 228 -> 242.
    QTest::newRow("black tint on white") << 8 << QColor(255, 255, 255) << QColor(242, 242, 242);
    // Pure red has lightness 120: 0.95 x 120 = 114, and 114 x 255 / 240 gives grey 121.
    QTest::newRow("black tint on red") << 8 << QColor(255, 0, 0) << QColor(121, 121, 121);
    // Green tint (hue 68, lightness 120, saturation 75): lightness 0.95 x 240 + 6 = 234.
    QTest::newRow("green tint on white") << 4 << QColor(255, 255, 255) << QColor(248, 251, 247);
    // Black has lightness 0, so only the tint's share of 6 is left: a very dark green instead of
    // black.
    QTest::newRow("green tint on black") << 4 << QColor(0, 0, 0) << QColor(5, 9, 4);
}

void SkinTest::monochromeFilter() {
    QFETCH(int, skincolor);
    QFETCH(QColor, input);
    QTEST(MonochromeFilter(TintColor(skincolor)).Apply(input), "expected");
}

void SkinTest::looksAndTints() {
    // The plain look takes no tint; the themes differ and take it.
    const SkinColors plain = MakeSkinColors("normal", 5);
    QCOMPARE(plain.window, MakeSkinColors("normal", 0).window);
    const SkinColors blue = MakeSkinColors("aroma", 0);
    const SkinColors aqua = MakeSkinColors("simple", 0);
    QVERIFY(blue.window != aqua.window && blue.window != plain.window);
    QVERIFY(blue.highlight.blue() > blue.highlight.red());
    for (int color = 1; color <= 8; ++color) {
        const SkinColors tinted = MakeSkinColors("aroma", color);
        // Only lightness is compared, with the untinted highlight passed through the same filter.
        QCOMPARE(RgbToHls(tinted.highlight).lightness, RgbToHls(MonochromeFilter(TintColor(color)).Apply(blue.highlight)).lightness);
        // Text stays dark on a light window whatever the tint.
        QVERIFY(RgbToHls(tinted.window).lightness - RgbToHls(tinted.windowText).lightness > 120);
    }
    // Valid tints are 1 to 8; 0 means untinted.
    QVERIFY(!TintColor(0).isValid());
    QVERIFY(!TintColor(9).isValid());

    // Apply changes the palette of the whole application, so Unload must bring back the plain one.
    SkinManager::Apply("simple", 2);
    QCOMPARE(QApplication::palette().color(QPalette::Window), MakeSkinColors("simple", 2).window);
    QCOMPARE(SkinManager::Colors().barTop, MakeSkinColors("simple", 2).barTop);
    SkinManager::Unload();
    QCOMPARE(SkinManager::Style(), std::string("normal"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), plain.window);
}

}  // namespace vidmill

QTEST_MAIN(vidmill::SkinTest)
#include "SkinTest.moc"
